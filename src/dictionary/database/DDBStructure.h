#pragma once

// The program's database manager: the manager over the open dictionary folder, which answers
// what the manager asks of the dictionary; and the whole build of a dictionary's database.

#include "DQxDbManager.h"

#include <functional>
#include <memory>

namespace corvix {

class TDictionaryFolder;
class TPermaConnector;
class TPermaQuery;

class TdmDBStructure : public TdmQxDBManager, public TQxDbDictionary {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TdmDBStructure(corvix::TComponent* owner = nullptr);
    ~TdmDBStructure() override;

    TPermaConnector* DictionaryConnector() const { return dictionaryConnector_; }

    // The base behaviour; the custom object is the dictionary's connector (EInvalidCast otherwise).
    void SetDictionaryParams(const QString& dictionaryDir, const QString& iniFileName,
                             TPermaConnector* dictionaryConnector) override;
    // Always raises ERROR_IMPORT_TABLE.
    void ImportaTabella(const QString& tableName, const QString& moduleName) override;

    // --- The dictionary as the manager reads it (each raises EAssertionFailed before
    // SetDictionaryParams) -----------------------------------------------------------------------
    bool HasDatabaseTable(const QString& physicalName, TDictTable* table) override;
    bool HasView(const QString& name) override;
    bool HasStoredProc(const QString& name) override;
    void LoadTableDefs(const QString& logicalName, TFieldDefs& fieldDefs, TIndexDefs& indexDefs,
                       TStringList& defaultValues, bool forPermaObjects, bool multilanguage, bool blobStreamingXML,
                       const std::function<void(const QString&)>& warn) override;
    bool ForEachTable(const std::function<bool(TQxDbDictTable& table)>& step) override;
    std::unique_ptr<TQxDbDictTable> FindTable(const QString& id) override;
    std::unique_ptr<TQxDbDictTable> FindTableByPhysicalName(const QString& physicalName) override;
    QStringList ViewNames() override;
    QStringList StoredProcNames() override;
    // NexusDB takes Firebird's text.
    bool ViewText(const QString& name, TSQLType sqlType, QString& text) override;
    bool StoredProcText(const QString& name, TSQLType sqlType, QString& text) override;
    // NexusDB has no script text.
    QList<TQxDbScript> Scripts(TSQLType sqlType) override;
    void BeginTriggerPass() override;
    // Within a build the tables' walk reuses one query, each table's relations, references and
    // triggers are worked out once, and views and procedures are told by their Ids read once.
    std::unique_ptr<TQxDbBuildScope::TDictionaryReads> MakeBuildReads() override;
    int TablesCount() override;
    int ViewsCount() override;
    int StoredProcCount() override;
    int ScriptsCount() override;

private:
    // The connector set by SetDictionaryParams (EAssertionFailed before).
    TPermaConnector* DictConnector() const;
    // "SELECT * FROM <class> ORDER BY Id_Help" on the dictionary, open.
    std::unique_ptr<TPermaQuery> OpenDictQuery(TClass cls) const;

    // What the running build has read of the dictionary (see MakeBuildReads); null outside one.
    struct TBuildReads;
    TBuildReads* BuildReads() const;

    TPermaConnector* dictionaryConnector_ = nullptr;
};

// Makes TdmDBStructure the manager class the designer creates.
void InitializeDBStructure();

// The database file named by loaded connection parameters when they reach an embedded Firebird
// database whose file does not exist; empty otherwise. On this system an embedded database is a
// file that must exist before the connection opens.
QString MissingEmbeddedDatabase(const TStrings& params);
// Creates the empty embedded database file of the parameters (their user, password and character
// set, UTF8 without one).
void CreateEmbeddedDatabase(const TStrings& params);

// What BringDatabaseUpToDictionary did.
struct TDictionaryDatabaseBuild {
    QString Database;       // the database of the connection, its macro expanded
    bool Created = false;   // the embedded database file was missing and has been created
    bool UpToDate = false;  // the build succeeded and logged nothing
    QStringList Log;
    int Tables = 0;  // the dictionary's tables held by the database
};

// With a manager of the registered class (EAssertionFailed when none is): opens the database of
// the first connection of the folder's connection file, creating a missing embedded Firebird
// database file first, and brings it up to the open dictionary (tables in the connection's
// upgrade mode, views, procedures, relations, triggers, scripts and data folders).
TDictionaryDatabaseBuild BringDatabaseUpToDictionary(const QString& folder, const TDictionaryFolder& dictionary,
                                                     const QString& iniFileName = QStringLiteral("dbxconnections.ini"));

}  // namespace corvix
