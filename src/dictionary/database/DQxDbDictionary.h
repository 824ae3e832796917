#pragma once

// What the database manager reads of a dictionary. The manager drives every operation (the
// build, the verification, each pass over tables, views, procedures and scripts); the
// dictionary only answers these questions, and never calls the manager back.

#include "VtDbLib.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace corvix {

class TDictTable;
class TFieldDefs;
class TIndexDefs;
class TStringList;

// The kinds of object a build drops before creating them anew.
enum class TDbObjectKind { View, StoredProc, Constraint, Trigger };

// A foreign key declared by a table (the detail); field lists are ";"-separated.
struct TQxDbRelation {
    QString Name;
    QString MasterTable;
    QString MasterFields;
    QString DetailFields;
    QString UpdateRule;
    QString DeleteRule;
    bool WithCheck = true;
};

// A reference field of a table, which becomes a foreign key on its class and Id columns.
struct TQxDbReference {
    QString FieldName;
    QString MasterTable;
    // Held by a container field: the key takes the detail name format.
    bool Detail = false;
};

// A trigger in the text of one database system (empty body: the system has none).
struct TQxDbTrigger {
    QString Name;
    QString Body;
};

// A script of the dictionary, its text in the language of one database system.
struct TQxDbScript {
    QString Id;
    QString Name;
    // The code of the build step it runs in ("BCD", "BCT", "ACT", "ACD"); empty without a type.
    QString Code;
    // The physical name of its table; empty for a script of the whole database.
    QString Object;
    QString ModuleName;
    QString Text;
};

// One dictionary table, as a walk over the tables hands it.
class TQxDbDictTable {
public:
    virtual ~TQxDbDictTable() = default;

    virtual QString LogicalName() const = 0;
    virtual QString PhysicalName() const = 0;
    virtual QString ModuleName() const = 0;
    // It has a table of its own in the database: neither cached nor held in memory, and no view
    // or stored procedure of the dictionary bears its name.
    virtual bool InDatabase() = 0;
    virtual QList<TQxDbRelation> Relations() = 0;
    // Its own reference fields (not inherited, not calculated) in field order.
    virtual QList<TQxDbReference> References() = 0;
    // The system triggers the settings ask for and the table needs, in the order they are made.
    virtual QList<TQxDbTrigger> SystemTriggers(TSQLType sqlType) = 0;
    // Its own triggers in order.
    virtual QList<TQxDbTrigger> Triggers(TSQLType sqlType) = 0;
};

// What one build reads once and keeps for its whole run. The manager makes it at the build's
// start and drops it at its end, an exception included, so nothing read survives into another
// build: the manager's own reads are here, and the dictionary's in the part it made for the run.
class TQxDbBuildScope {
public:
    // The reads a dictionary keeps for one build (see TQxDbDictionary::MakeBuildReads).
    class TDictionaryReads {
    public:
        virtual ~TDictionaryReads() = default;
    };

    TQxDbBuildScope(bool scriptOnly, std::unique_ptr<TDictionaryReads> dictionaryReads)
        : ScriptOnly(scriptOnly), dictionaryReads_(std::move(dictionaryReads))
    {}

    // Nothing is executed: the database does not change during the run.
    const bool ScriptOnly;
    // The dictionary's scripts, which no step changes.
    std::optional<QList<TQxDbScript>> Scripts;
    // The database's table and view names, case-folded: in a script-only run as first read, in an
    // executed one as last read and kept in step with the build's own table creations, and the
    // count of statements run (StatementsRun) when they were last in step.
    std::optional<QSet<QString>> Tables;
    quint64 TablesInStep = 0;
    // In an executed run, the names the catalogue holds of each kind read (as stored), and the
    // count of statements run (StatementsRun) when they were last in step with the database.
    std::map<TDbObjectKind, QSet<QString>> Catalogue;
    quint64 CatalogueInStep = 0;
    // The pages left by a table whose making was killed have been looked for (see
    // TdmQxDBManager::FreePagesOfUnmadeTables).
    bool UnmadeTablesFreed = false;
    // The tables left without their pages, upper-cased, as first read; each leaves the set as it is
    // dropped (see TdmQxDBManager::DropTablesWithoutPages).
    std::optional<QSet<QString>> TablesWithoutPages;
    // The dictionary's part, as the dictionary made it (null when it keeps none).
    template <class T>
    T* DictionaryReads() const
    {
        return static_cast<T*>(dictionaryReads_.get());
    }

private:
    std::unique_ptr<TDictionaryReads> dictionaryReads_;
};

class TQxDbDictionary {
public:
    virtual ~TQxDbDictionary() = default;

    // The table has a table of its own in the database (the table given, or the one of that
    // physical name).
    virtual bool HasDatabaseTable(const QString& physicalName, TDictTable* table) = 0;
    virtual bool HasView(const QString& name) = 0;
    virtual bool HasStoredProc(const QString& name) = 0;
    // The table's definition as the database should hold it; warnings go to warn.
    virtual void LoadTableDefs(const QString& logicalName, TFieldDefs& fieldDefs, TIndexDefs& indexDefs,
                               TStringList& defaultValues, bool forPermaObjects, bool multilanguage,
                               bool blobStreamingXML, const std::function<void(const QString&)>& warn) = 0;

    // Each table in help-number order until the step answers false (then false).
    virtual bool ForEachTable(const std::function<bool(TQxDbDictTable& table)>& step) = 0;
    // The table with that Id; null when there is none.
    virtual std::unique_ptr<TQxDbDictTable> FindTable(const QString& id) = 0;
    // The table of that physical name (without regard to case); null when there is none.
    virtual std::unique_ptr<TQxDbDictTable> FindTableByPhysicalName(const QString& physicalName) = 0;
    // The names in help-number order.
    virtual QStringList ViewNames() = 0;
    virtual QStringList StoredProcNames() = 0;
    // The text of the view or procedure in the system's language; false when there is none of
    // that name.
    virtual bool ViewText(const QString& name, TSQLType sqlType, QString& text) = 0;
    virtual bool StoredProcText(const QString& name, TSQLType sqlType, QString& text) = 0;
    // Every script in help-number order.
    virtual QList<TQxDbScript> Scripts(TSQLType sqlType) = 0;
    // A pass over the triggers begins: templates are read again from their files.
    virtual void BeginTriggerPass() {}
    // What the dictionary keeps for one build: during a build the dictionary does not change, so
    // what it answers may be read once. Null: it keeps nothing.
    virtual std::unique_ptr<TQxDbBuildScope::TDictionaryReads> MakeBuildReads() { return nullptr; }
    // The running build's scope, set by the manager for the run; null outside a build.
    TQxDbBuildScope* BuildScope() const { return buildScope_; }
    void SetBuildScope(TQxDbBuildScope* scope) { buildScope_ = scope; }

    virtual int TablesCount() = 0;
    virtual int ViewsCount() = 0;
    virtual int StoredProcCount() = 0;
    virtual int ScriptsCount() = 0;

private:
    TQxDbBuildScope* buildScope_ = nullptr;
};

}  // namespace corvix
