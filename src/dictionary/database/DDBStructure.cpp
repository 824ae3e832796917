/*
 * Answers the database manager's questions about a dictionary from the dictionary's perma
 * connector: its tables with their relations, references and triggers, and its views, stored
 * procedures and scripts. BringDatabaseUpToDictionary creates a manager of the registered class,
 * points it at a dictionary folder and its first connection, creates a missing embedded Firebird
 * file, opens it, and upgrades its structure with options taken from the settings. While a build
 * scope is open, TBuildReads keeps the table query, the Id sets and each table's lists, so the
 * build's repeated passes read each of them once. Outside a scope, every question reads afresh.
 * SetDictionaryParams must run before any method that reaches DictConnector.
 */
#include "DDBStructure.h"

#include "DictionaryFolder.h"
#include "DictionaryObjects.h"
#include "Formats.h"
#include "IniFiles.h"
#include "MDictionary.h"
#include "MDictionaryDefs.h"
#include "PermaConnector.h"
#include "PermaQuery.h"
#include "PermaXMLBroker.h"
#include "UTrgUtils.h"
#include "VtDBXpress.h"
#include "WexgGlobal.h"
#include "dbx/FirebirdDatabase.h"

#include <QFileInfo>
#include <QSet>
#include <optional>
#include <unordered_map>

namespace corvix {

using dictionary::RetrieveStored;

namespace {

// What the passes of one build ask of a table, answered once.
struct TTableReads {
    // Each list stays empty until the first pass asks for it; KeptOnce then fills it for the rest
    // of the build.
    std::optional<QList<TQxDbRelation>> Relations;
    std::optional<QList<TQxDbReference>> References;
    std::optional<QList<TQxDbTrigger>> SystemTriggers;
    std::optional<QList<TQxDbTrigger>> Triggers;
};

}  // namespace

// Created by MakeBuildReads for each build scope and reached through BuildReads; the table
// pointers that key PerTable come from the objects of the held Tables query.
struct TdmDBStructure::TBuildReads : TQxDbBuildScope::TDictionaryReads {
    // The tables in help-number order, held for every walk of the build.
    std::unique_ptr<TPermaQuery> Tables;
    // The Ids of the views and of the stored procedures, case-folded.
    std::optional<QSet<QString>> Views;
    std::optional<QSet<QString>> StoredProcs;
    // ForEachTable adds an entry the first time it visits a table.
    std::unordered_map<const TDictTable*, TTableReads> PerTable;
};

TdmDBStructure::TdmDBStructure(TComponent* owner) : TdmQxDBManager(owner)
{
    SetName(QStringLiteral("dmDBStructure"));
    // Makes the manager read its dictionary through this object's own overrides.
    SetDictionary(this);
}

TdmDBStructure::~TdmDBStructure() = default;

void InitializeDBStructure()
{
    // Once registered, NewDBManager creates a TdmDBStructure.
    SetDBManagerClass(&TdmDBStructure::staticMetaObject);
}

// ---- The database of the dictionary -----------------------------------------------------------

namespace {

std::unique_ptr<TdmQxDBManager> NewDBManager()
{
    const QMetaObject* managerClass = GetDBManagerClass();
    Assert(managerClass != nullptr, QStringLiteral("No database manager class is registered"));
    // newInstance answers null when the class has no invokable constructor taking a TComponent*;
    // the assertion below catches that case and a class of the wrong kind.
    std::unique_ptr<QObject> made(managerClass->newInstance(Q_ARG(corvix::TComponent*, nullptr)));
    Assert(qobject_cast<TdmQxDBManager*>(made.get()) != nullptr,
           QStringLiteral("The database manager class cannot be created"));
    // Ownership passes to the manager pointer only after the cast has been checked.
    return std::unique_ptr<TdmQxDBManager>(static_cast<TdmQxDBManager*>(made.release()));
}

// The first connection of the connection file (EIniFileException ERROR_INI_PARAMS when it has none).
QString FirstConnectionName(const QString& iniFileName)
{
    // Sections come in file order, and a missing or empty file gives none.
    const QStringList sections = TMemIniFile(iniFileName).ReadSections();
    if (sections.isEmpty())
        throw EIniFileException(DQxDbManager::MsgErrorIniParams()(QString(), iniFileName));
    return sections.first();
}

}  // namespace

QString MissingEmbeddedDatabase(const TStrings& params)
{
    const QString database = params.Values(QStringLiteral("Database"));
    // A path containing ':' counts as a server or drive path: "dict.fdb" is embedded, while
    // "srv:/db/dict.fdb" and "C:\dict.fdb" are not.
    const bool embedded = !database.isEmpty() && !database.contains(QLatin1Char(':'));
    // Answers the path only for a Firebird driver with an embedded path whose file does not exist
    // yet; otherwise answers empty.
    if (GetDriverSQLType(params.Values(QStringLiteral("DriverName"))) != TSQLFirebird || !embedded ||
        QFileInfo::exists(database))
        return {};
    return database;
}

void CreateEmbeddedDatabase(const TStrings& params)
{
    const QString charSet = params.Values(QStringLiteral("ServerCharSet"));
    CreateFirebirdDatabase(params.Values(QStringLiteral("Database")), params.Values(QStringLiteral("User_Name")),
                           params.Values(QStringLiteral("Password")),
                           charSet.isEmpty() ? QStringLiteral("UTF8") : charSet);
}

TDictionaryDatabaseBuild BringDatabaseUpToDictionary(const QString& folder, const TDictionaryFolder& dictionary,
                                                     const QString& iniFileName)
{
    const std::unique_ptr<TdmQxDBManager> manager = NewDBManager();
    manager->SetDictionaryParams(folder, iniFileName, dictionary.Connector());
    // Read from the connection file the manager holds after SetDictionaryParams.
    const QString connectionName = FirstConnectionName(manager->ConnectionIniFileName());
    bool blobStreamingXML = false;
    bool useAlterTable = false;
    // Fills both flags, which then steer OpenDB and the upgrade options.
    manager->InitDBParams(connectionName, blobStreamingXML, useAlterTable);
    TDictionaryDatabaseBuild result;
    result.Database = manager->SQLMetaData()->Params().Values(QStringLiteral("Database"));
    // Checked before OpenDB, so a missing file is created before the connection opens.
    result.Created = !MissingEmbeddedDatabase(manager->SQLMetaData()->Params()).isEmpty();
    if (result.Created)
        CreateEmbeddedDatabase(manager->SQLMetaData()->Params());
    manager->OpenDB(connectionName, blobStreamingXML, useAlterTable, [](TSQLConnection*, TStrings&) {});
    TDbBuildOptions options = TDbBuildOptions::FromSettings(WexgGlobal::ProgramSettings());
    options.UpgradeMode = useAlterTable ? umAlterTable : umTempTables;
    // Multilanguage is on whenever any data language is listed.
    options.Multilanguage = !DataLanguages().isEmpty();
    options.BlobStreamingXML = blobStreamingXML;
    result.UpToDate = manager->UpgradeDatabaseStructure(options);
    result.Log = manager->GetLogResult()->ToStringList();
    // Counts the dictionary objects that are tables and that the manager also reports as
    // dictionary tables.
    for (int i = 0; i < dictionary.Objects()->Count(); ++i)
        if (auto* table = dynamic_cast<TDictTable*>(dictionary.Objects()->Items(i)))
            result.Tables += manager->IsDictTable(QString(), table) ? 1 : 0;
    return result;
}

// ---- The dictionary as the manager reads it ---------------------------------------------------

void TdmDBStructure::SetDictionaryParams(const QString& dictionaryDir, const QString& iniFileName,
                                         TPermaConnector* dictionaryConnector)
{
    TdmQxDBManager::SetDictionaryParams(dictionaryDir, iniFileName, dictionaryConnector);
    // The base call runs first; the connector is kept for every later DictConnector call.
    dictionaryConnector_ = dictionaryConnector;
}

void TdmDBStructure::ImportaTabella(const QString& tableName, const QString&)
{
    // Importing a table from a database always raises here, whatever the name.
    throw Exception(DQxDbManager::MsgErrorImportTable()(tableName));
}

TPermaConnector* TdmDBStructure::DictConnector() const
{
    Assert(dictionaryConnector_ != nullptr, QStringLiteral("The dictionary connector is not set"));
    return dictionaryConnector_;
}

std::unique_ptr<TPermaQuery> TdmDBStructure::OpenDictQuery(TClass cls) const
{
    std::unique_ptr<TPermaQuery> query = DictConnector()->CreateQuery();
    // Every dictionary query is ordered by help number.
    query->SetCommand(QStringLiteral("SELECT * FROM ") + ClassNameOf(cls) + QStringLiteral(" ORDER BY Id_Help"));
    query->Open();
    return query;
}

namespace {

// The text of the system (NexusDB takes Firebird's).
QString SystemText(TSQLType sqlType, const QString& ib, const QString& msSql, const QString& oracle, const QString& db2)
{
    switch (sqlType) {
    case TSQLMsSQL: return msSql;
    case TSQLOracle: return oracle;
    case TSQLDb2: return db2;
    default: return ib;
    }
}

// The list kept in `kept`, made by `make` the first time; with no place to keep it, made each time.
template <class T, class Make>
QList<T> KeptOnce(std::optional<QList<T>>* kept, Make make)
{
    // A null place means the list is made anew on every call; otherwise it is made on the first
    // call and copied out after that, so two Relations calls in one build run MakeRelations once.
    if (!kept)
        return make();
    if (!*kept)
        *kept = make();
    return **kept;
}

// A dictionary table handed to the manager; the owner answers whether it has a database table.
// Within a build (reads given) its lists are made once.
class TDictTableOfBuild : public TQxDbDictTable {
public:
    // Without reads, every list is built on each request.
    TDictTableOfBuild(TdmDBStructure* owner, TDictTable* table, TTableReads* reads = nullptr)
        : owner_(owner), table_(table), reads_(reads)
    {}

    QString LogicalName() const override { return table_->GetTabLgName(); }
    QString PhysicalName() const override { return table_->GetTabPhName(); }
    QString ModuleName() const override { return table_->GetModuleName(); }
    // The empty physical name makes HasDatabaseTable use this table instead of looking one up.
    bool InDatabase() override { return owner_->HasDatabaseTable({}, table_); }

    QList<TQxDbRelation> Relations() override
    {
        return KeptOnce(reads_ ? &reads_->Relations : nullptr, [this] { return MakeRelations(); });
    }

    QList<TQxDbReference> References() override
    {
        return KeptOnce(reads_ ? &reads_->References : nullptr, [this] { return MakeReferences(); });
    }

    // Kept whatever the language: a build asks in its connection's one language.
    QList<TQxDbTrigger> SystemTriggers(TSQLType sqlType) override
    {
        return KeptOnce(reads_ ? &reads_->SystemTriggers : nullptr, [&] { return MakeSystemTriggers(sqlType); });
    }

    QList<TQxDbTrigger> Triggers(TSQLType sqlType) override
    {
        return KeptOnce(reads_ ? &reads_->Triggers : nullptr, [&] { return MakeTriggers(sqlType); });
    }

private:
    QList<TQxDbRelation> MakeRelations() const
    {
        QList<TQxDbRelation> relations;
        for (int i = 0; i < table_->DictRelationCount(); ++i) {
            TDictRelation* relation = table_->GetDictRelations(i);
            // One entry per dictionary relation, in index order.
            relations << TQxDbRelation{relation->GetRelName(),     relation->GetRelLookTab(), relation->GetRelLkTFlds(),
                                       relation->GetRelLgTFlds(),  relation->GetRelUpdMode(), relation->GetRelDelMode(),
                                       relation->GetRelWithCheck()};
        }
        return relations;
    }

    QList<TQxDbReference> MakeReferences() const
    {
        QList<TQxDbReference> references;
        for (int i = 0; i < table_->DictFieldCount(); ++i) {
            TDictField* field = table_->GetDictFields(i);
            // A reference to an embedded class is one column of this table: no key.
            if (field->GetFldInherited() || !field->IsReferenceField() || field->FieldKind() == fkCalculated)
                continue;
            // The last member is true when the field names a container.
            references << TQxDbReference{field->GetFldPhName(), field->GetFldLkTable(),
                                         !field->GetFldContainer().isEmpty()};
        }
        return references;
    }

    QList<TQxDbTrigger> MakeSystemTriggers(TSQLType sqlType) const
    {
        const WexgGlobal::TProgramSettings& settings = WexgGlobal::ProgramSettings();
        QList<TQxDbTrigger> triggers;
        TDictTable* table = table_;
        // Each getter fills the trigger's name and body for the SQL type.
        const auto add = [table, sqlType, &triggers](void (TDictTable::*get)(TSQLType, QString&, QString&)) {
            TQxDbTrigger trigger;
            (table->*get)(sqlType, trigger.Name, trigger.Body);
            triggers << trigger;
        };
        // The order is auto class fields, then auto containers, then audit; each is added only
        // when its setting is on and the table has the matching fields.
        if (settings.AutoClassFields && table_->ContainsReferencesNullable())
            add(&TDictTable::GetTriggerForAutoClassFields);
        if (settings.AddTriggersForAutoContainers && table_->ContainsMasterReferences())
            add(&TDictTable::GetTriggerForAutoContainers);
        if (settings.AddTriggersForAudit && table_->HasAuditingFields())
            add(&TDictTable::GetTriggerForAudit);
        return triggers;
    }

    QList<TQxDbTrigger> MakeTriggers(TSQLType sqlType) const
    {
        QList<TQxDbTrigger> triggers;
        for (int i = 0; i < table_->DictTriggerCount(); ++i) {
            TDictTrigger* trigger = table_->GetDictTriggers(i);
            // The body is the one written for the asked SQL type.
            triggers << TQxDbTrigger{trigger->GetTrgName(), trigger->GetTrgBody(sqlType)};
        }
        return triggers;
    }

    TdmDBStructure* owner_;
    TDictTable* table_;
    TTableReads* reads_;
};

// A table looked up by Id, held while the manager uses it.
class THeldDictTable : public TDictTableOfBuild {
public:
    THeldDictTable(TdmDBStructure* owner, TPermaHolder<TDictTable> table)
        : TDictTableOfBuild(owner, table.Get()), held_(std::move(table))
    {}

private:
    // Holds the table's count for as long as the wrapper lives.
    TPermaHolder<TDictTable> held_;
};

}  // namespace

bool TdmDBStructure::HasDatabaseTable(const QString& physicalName, TDictTable* table)
{
    TPermaHolder<TDictTable> retrieved;
    // With no table given, the table is looked up by physical name and held until return; none
    // found answers false.
    if (!table) {
        retrieved = TPermaHolder<TDictTable>(TDictTable::RetrieveByPhName(DictConnector(), physicalName));
        table = retrieved.Get();
    }
    // Embedded and in-memory classes have no table of their own, and a name used by a view or
    // stored procedure is not a table either.
    return table && !table->GetTabCache() && !table->GetTabInMem() && !HasView(table->GetTabPhName()) &&
           !HasStoredProc(table->GetTabPhName());
}

namespace {

// The Ids of the stored objects of T, case-folded, as a retrieve by Id finds them.
template <class T>
const QSet<QString>& StoredIds(TPermaConnector* connector, std::optional<QSet<QString>>& ids)
{
    // Filled once per build; the visit answers false so that every object is read.
    if (!ids) {
        QSet<QString> read;
        dictionary::ForEachStoredOrLive<T>(connector, [&read](T* object) {
            // Case-folded like the looked-up name, so "Cust" and "CUST" match, as a retrieve by Id
            // does.
            read.insert(object->Id().toCaseFolded());
            return false;
        });
        ids = std::move(read);
    }
    return *ids;
}

}  // namespace

bool TdmDBStructure::HasView(const QString& name)
{
    // Within a build, a set lookup; otherwise one retrieve by Id per question.
    if (TBuildReads* reads = BuildReads())
        return StoredIds<TDictView>(DictConnector(), reads->Views).contains(name.toCaseFolded());
    return bool(RetrieveStored<TDictView>(DictConnector(), name));
}

bool TdmDBStructure::HasStoredProc(const QString& name)
{
    if (TBuildReads* reads = BuildReads())
        return StoredIds<TDictStoredProc>(DictConnector(), reads->StoredProcs).contains(name.toCaseFolded());
    return bool(RetrieveStored<TDictStoredProc>(DictConnector(), name));
}

void TdmDBStructure::LoadTableDefs(const QString& logicalName, TFieldDefs& fieldDefs, TIndexDefs& indexDefs,
                                   TStringList& defaultValues, bool forPermaObjects, bool multilanguage,
                                   bool blobStreamingXML, const std::function<void(const QString&)>& warn)
{
    GetDictTableDefs(DictConnector(), logicalName, fieldDefs, indexDefs, defaultValues, forPermaObjects, multilanguage,
                     blobStreamingXML, warn);
}

bool TdmDBStructure::ForEachTable(const std::function<bool(TQxDbDictTable& table)>& step)
{
    std::unique_ptr<TPermaQuery> ownQuery;
    TPermaQuery* tables = nullptr;
    TBuildReads* reads = BuildReads();
    // Within a build, the query is opened once and reused by every later walk; outside one, it is
    // closed when this call returns.
    if (reads) {
        if (!reads->Tables)
            reads->Tables = OpenDictQuery(&TDictTable::staticMetaObject);
        tables = reads->Tables.get();
    } else {
        ownQuery = OpenDictQuery(&TDictTable::staticMetaObject);
        tables = ownQuery.get();
    }
    for (int i = 0; i < tables->ObjectCount(); ++i) {
        auto* dictTable = CheckedCast<TDictTable>(tables->Objects(i));
        // The wrapper lives only for this step, but the lists it makes stay in the build's
        // per-table entry.
        TDictTableOfBuild table(this, dictTable, reads ? &reads->PerTable[dictTable] : nullptr);
        // A step that answers false ends the walk with false; true means every table was visited.
        if (!step(table))
            return false;
    }
    return true;
}

std::unique_ptr<TQxDbDictTable> TdmDBStructure::FindTable(const QString& id)
{
    TPermaHolder<TDictTable> table = RetrieveStored<TDictTable>(DictConnector(), id);
    if (!table)
        return nullptr;
    // None found answers null; otherwise the wrapper keeps the table's count.
    return std::make_unique<THeldDictTable>(this, std::move(table));
}

std::unique_ptr<TQxDbDictTable> TdmDBStructure::FindTableByPhysicalName(const QString& physicalName)
{
    TPermaHolder<TDictTable> table(TDictTable::RetrieveByPhName(DictConnector(), physicalName));
    if (!table)
        return nullptr;
    return std::make_unique<THeldDictTable>(this, std::move(table));
}

QStringList TdmDBStructure::ViewNames()
{
    const std::unique_ptr<TPermaQuery> query = OpenDictQuery(&TDictView::staticMetaObject);
    QStringList names;
    // Logical names, in help-number order.
    for (int i = 0; i < query->ObjectCount(); ++i)
        names << CheckedCast<TDictView>(query->Objects(i))->GetViLgName();
    return names;
}

QStringList TdmDBStructure::StoredProcNames()
{
    const std::unique_ptr<TPermaQuery> query = OpenDictQuery(&TDictStoredProc::staticMetaObject);
    QStringList names;
    for (int i = 0; i < query->ObjectCount(); ++i)
        names << CheckedCast<TDictStoredProc>(query->Objects(i))->GetSpLgName();
    return names;
}

bool TdmDBStructure::ViewText(const QString& name, TSQLType sqlType, QString& text)
{
    const TPermaHolder<TDictView> view = RetrieveStored<TDictView>(DictConnector(), name);
    // A missing view answers false and leaves text as it was.
    if (view)
        text = SystemText(sqlType, view->GetViIb(), view->GetViMsSql(), view->GetViOracle(), view->GetViDb2());
    return bool(view);
}

bool TdmDBStructure::StoredProcText(const QString& name, TSQLType sqlType, QString& text)
{
    const TPermaHolder<TDictStoredProc> procedure = RetrieveStored<TDictStoredProc>(DictConnector(), name);
    if (procedure)
        text = SystemText(sqlType, procedure->GetSpIB(), procedure->GetSpMsSql(), procedure->GetSpOracle(),
                          procedure->GetSpDb2());
    return bool(procedure);
}

QList<TQxDbScript> TdmDBStructure::Scripts(TSQLType sqlType)
{
    const std::unique_ptr<TPermaQuery> query = OpenDictQuery(&TDictScript::staticMetaObject);
    QList<TQxDbScript> scripts;
    for (int i = 0; i < query->ObjectCount(); ++i) {
        auto* script = CheckedCast<TDictScript>(query->Objects(i));
        const TDictScriptType* type = script->GetScriptType();
        QString text;
        switch (sqlType) {
        case TSQLFirebird: text = script->GetScIB(); break;
        case TSQLMsSQL: text = script->GetScMsSql(); break;
        case TSQLOracle: text = script->GetScOracle(); break;
        case TSQLDb2: text = script->GetScDb2(); break;
        // This type leaves the script text empty.
        case TSQLNexusDB: break;
        }
        // The type Id is empty for a script with no type.
        scripts << TQxDbScript{script->Id(),
                               script->GetScLgName(),
                               type ? type->Id() : QString(),
                               script->GetScriptObject(),
                               script->GetModuleName(),
                               text};
    }
    return scripts;
}

void TdmDBStructure::BeginTriggerPass()
{
    // Each trigger pass starts with no trigger templates kept.
    ClearTriggerTemplates();
}

std::unique_ptr<TQxDbBuildScope::TDictionaryReads> TdmDBStructure::MakeBuildReads()
{
    // A fresh set of reads for each build, so nothing is carried from one build to the next.
    return std::make_unique<TBuildReads>();
}

TdmDBStructure::TBuildReads* TdmDBStructure::BuildReads() const
{
    // Null outside a build scope, which makes callers read directly every time.
    return BuildScope() ? BuildScope()->DictionaryReads<TBuildReads>() : nullptr;
}

int TdmDBStructure::TablesCount()
{
    return TDictTable::GetTablesCount(DictConnector());
}

int TdmDBStructure::ViewsCount()
{
    return TDictView::GetViewsCount(DictConnector());
}

int TdmDBStructure::StoredProcCount()
{
    return TDictStoredProc::GetStoredProcCount(DictConnector());
}

int TdmDBStructure::ScriptsCount()
{
    return TDictScript::GetScriptsCount(DictConnector());
}

}  // namespace corvix
