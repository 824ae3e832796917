#pragma once

// The program's database manager: every dictionary operation of the manager answered from the
// open dictionary folder, and the whole build of a database from it (tables, views, stored
// procedures, relations, triggers, scripts and data folders).

#include "DQxDbManager.h"

#include <functional>
#include <memory>

namespace corvix {

class TDictScript;
class TDictTable;
class TDictionaryFolder;
class TPermaConnector;
class TPermaQuery;

class TdmDBStructure : public TdmQxDBManager {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TdmDBStructure(corvix::TComponent* owner = nullptr);

    TPermaConnector* DictionaryConnector() const { return dictionaryConnector_; }

    // The forms with one argument per option stay in view beside the overrides.
    using TdmQxDBManager::ComputePORelations;
    using TdmQxDBManager::ComputeRelations;
    using TdmQxDBManager::ComputeStoredProc;
    using TdmQxDBManager::ComputeTriggers;
    using TdmQxDBManager::ComputeViews;
    using TdmQxDBManager::CreateDB;
    using TdmQxDBManager::LoadDictTableDefs;
    using TdmQxDBManager::UpdateZeroDatesToNullDB;
    using TdmQxDBManager::VerifyDB;

    bool IsDictTable(const QString& physicalName, TDictTable* table) override;
    void LoadDictTableDefs(const QString& logicalName, const QString& physicalName, TFieldDefs& fieldDefs,
                           TIndexDefs& indexDefs, TStringList& defaultValues, const TDbBuildOptions& options) override;
    bool IsDictView(const QString& name) override;
    bool IsDictStoredProc(const QString& name) override;
    // The base behaviour; the custom object is the dictionary's connector (EInvalidCast otherwise).
    void SetDictionaryParams(const QString& dictionaryDir, const QString& iniFileName, TObject* customObject) override;
    // Always raises ERROR_IMPORT_TABLE.
    void ImportaTabella(const QString& tableName, const QString& moduleName) override;
    bool VerifyDB(const TDbBuildOptions& options) override;
    bool UpdateZeroDatesToNullDB(const TDbBuildOptions& options) override;
    bool ComputeViews(bool dropView, bool createView, const TDbBuildOptions& options) override;
    bool ComputeStoredProc(bool dropSP, bool createSP, bool onlySysSP, const TDbBuildOptions& options) override;
    // Clears the log and the script, then: scripts before the drops, the drops of procedures,
    // views, system procedures, relations and triggers, each table with its scripts, the data
    // folders, and the creations in the opposite order. False when the progress stopped it or a
    // data folder could not be imported (the build then goes on).
    bool CreateDB(const TDbBuildOptions& options) override;
    bool ComputeRelations(bool dropRelation, bool createRelation, const TDbBuildOptions& options) override;
    bool ComputeTriggers(bool dropTrigger, bool createTrigger, const TDbBuildOptions& options) override;
    // The foreign keys of the references of the table with that Id; an unknown Id is logged.
    bool ComputePORelations(const QString& tableName, bool dropRelation, bool createRelation,
                            const TDbBuildOptions& options) override;
    void CreateSingleView(const QString& viewName, bool executeImmediate) override;
    void CreateSingleSP(const QString& spName, bool executeImmediate) override;
    int GetTablesCount() override;
    int GetViewsCount() override;
    int GetStoredProcCount() override;
    int GetScriptsCount() override;

private:
    // The connector set by SetDictionaryParams (EAssertionFailed before).
    TPermaConnector* Dictionary() const;
    // "SELECT * FROM <class> ORDER BY Id_Help" on the dictionary, open.
    std::unique_ptr<TPermaQuery> OpenDictQuery(TClass cls) const;
    // For each view or procedure in help-number order (backwards: the other way round): the
    // progress step (progressText with its name), then the step on its name, whose data-access
    // error is logged with failureText and the error. False when the progress stopped; otherwise
    // reconnects.
    bool ForEachDictObject(TClass cls, bool backwards, const TMessageFormat<QString>& progressText,
                           const TMessageFormat<QString>& failureText, const TVtProgressEvent& progressEvent,
                           const std::function<void(const QString& name)>& step);
    // Each dictionary table in help-number order until the step answers false (then false).
    bool ForEachTable(const std::function<bool(TDictTable*)>& step) const;
    // The progress step of the operation on the name; false when the callback stops the work.
    static bool Advance(const TVtProgressEvent& progressEvent, const TMessageFormat<QString>& operation,
                        const QString& name);
    // The table passes the module and the table filters (empty filters pass everything).
    static bool PassesFilters(TDictTable* table, const QString& onlyTable, const QString& onlyModule);
    bool ComputeTableRelations(TDictTable* table, bool drop, bool create, const TDbBuildOptions& options);
    bool ComputePOTableRelations(TDictTable* table, bool drop, bool create, bool executeImmediate);
    bool ComputeTableTriggers(TDictTable* table, bool drop, bool create, const TDbBuildOptions& options);
    // The scripts of the code within the options' filters (and of the table, when given).
    bool ExecDictScripts(const QString& code, TDictTable* table, const TDbBuildOptions& options);
    void ExecDictScript(TDictScript* script, bool executeImmediate);
    void ExecScriptText(const QString& text, bool executeImmediate);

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
