/*
 * Builds and checks a database from the dictionary. TdmDBStructure specializes TdmQxDBManager so
 * that the manager's lookups are answered from the dictionary connector set by
 * SetDictionaryParams: which tables are real, their field and index definitions, and the counts of
 * views, procedures and scripts. InitializeDBStructure registers this class, NewDBManager
 * instantiates whatever class is registered, and BringDatabaseUpToDictionary uses that to create a
 * missing embedded Firebird file, open the first connection and upgrade the structure. CreateDB
 * orders a full build: drops, table creation, data imports, then creation of procedures, views,
 * triggers and relations, with dictionary scripts around each phase. Views and procedures pass
 * through ForEachDictObject, which drops in reverse order and creates forwards.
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
#include "VtDBXpress.h"
#include "WexgGlobal.h"
#include "dbx/FirebirdDatabase.h"

#include <QFileInfo>

namespace corvix {

using dictionary::RetrieveStored;
using dictionary::SameName;

// Sets the component name and nothing else.
TdmDBStructure::TdmDBStructure(TComponent* owner) : TdmQxDBManager(owner)
{
    SetName(QStringLiteral("dmDBStructure"));
}

void InitializeDBStructure()
{
    // Must run before NewDBManager, whose Assert fails while no class is registered.
    SetDBManagerClass(&TdmDBStructure::staticMetaObject);
}

// ---- The database of the dictionary -----------------------------------------------------------

namespace {

std::unique_ptr<TdmQxDBManager> NewDBManager()
{
    const QMetaObject* managerClass = GetDBManagerClass();
    Assert(managerClass != nullptr, QStringLiteral("No database manager class is registered"));
    // newInstance builds only through an invokable constructor taking a TComponent*; without one
    // it answers null and the second Assert fails. The unique_ptr owns the object until the typed
    // pointer takes it over after the check.
    std::unique_ptr<QObject> made(managerClass->newInstance(Q_ARG(corvix::TComponent*, nullptr)));
    Assert(qobject_cast<TdmQxDBManager*>(made.get()) != nullptr,
           QStringLiteral("The database manager class cannot be created"));
    return std::unique_ptr<TdmQxDBManager>(static_cast<TdmQxDBManager*>(made.release()));
}

// The first connection of the connection file (EIniFileException ERROR_INI_PARAMS when it has none).
QString FirstConnectionName(const QString& iniFileName)
{
    // The order of sections in the file decides; a file with no sections raises before any
    // connection is tried.
    const QStringList sections = TMemIniFile(iniFileName).ReadSections();
    if (sections.isEmpty())
        throw EIniFileException(DQxDbManager::MsgErrorIniParams()(QString(), iniFileName));
    return sections.first();
}

}  // namespace

QString MissingEmbeddedDatabase(const TStrings& params)
{
    const QString database = params.Values(QStringLiteral("Database"));
    // Embedded means a non-empty Database with no ':' in it. Example: "data/dict.fdb" that does
    // not exist is returned, while "host:/db/dict.fdb" and "C:\db\dict.fdb" both count as not
    // embedded and give empty.
    const bool embedded = !database.isEmpty() && !database.contains(QLatin1Char(':'));
    if (GetDriverSQLType(params.Values(QStringLiteral("DriverName"))) != TSQLFirebird || !embedded ||
        QFileInfo::exists(database))
        return {};
    return database;
}

void CreateEmbeddedDatabase(const TStrings& params)
{
    const QString charSet = params.Values(QStringLiteral("ServerCharSet"));
    // A missing ServerCharSet creates the file with UTF8.
    CreateFirebirdDatabase(params.Values(QStringLiteral("Database")), params.Values(QStringLiteral("User_Name")),
                           params.Values(QStringLiteral("Password")),
                           charSet.isEmpty() ? QStringLiteral("UTF8") : charSet);
}

TDictionaryDatabaseBuild BringDatabaseUpToDictionary(const QString& folder, const TDictionaryFolder& dictionary,
                                                     const QString& iniFileName)
{
    // A fresh manager owned here and freed on return, exceptions included.
    const std::unique_ptr<TdmQxDBManager> manager = NewDBManager();
    // Set first, since the connection file name is read back from the manager afterwards.
    manager->SetDictionaryParams(folder, iniFileName, dictionary.Connector());
    const QString connectionName = FirstConnectionName(manager->ConnectionIniFileName());
    bool blobStreamingXML = false;
    bool useAlterTable = false;
    // Reads the connection's parameters and sets the two flags that both OpenDB and the upgrade
    // use.
    manager->InitDBParams(connectionName, blobStreamingXML, useAlterTable);
    TDictionaryDatabaseBuild result;
    result.Database = manager->SQLMetaData()->Params().Values(QStringLiteral("Database"));
    // Checked and created before OpenDB, so the embedded file exists when it is opened; Created
    // tells the caller the file was made by this call.
    result.Created = !MissingEmbeddedDatabase(manager->SQLMetaData()->Params()).isEmpty();
    if (result.Created)
        CreateEmbeddedDatabase(manager->SQLMetaData()->Params());
    manager->OpenDB(connectionName, blobStreamingXML, useAlterTable, [](TSQLConnection*, TStrings&) {});
    const WexgGlobal::TProgramSettings& settings = WexgGlobal::ProgramSettings();
    // Alter-table mode when the connection asks for it, temporary tables otherwise; multi-language
    // when any data language is set.
    result.UpToDate =
        manager->UpgradeDatabaseStructure(useAlterTable ? umAlterTable : umTempTables, settings.PermaObjectSupport,
                                          !DataLanguages().isEmpty(), blobStreamingXML, true, {}, {}, {});
    result.Log = manager->GetLogResult()->ToStringList();
    // Counts only dictionary tables the manager accepts as real tables, excluding cache,
    // in-memory, view and procedure names.
    for (int i = 0; i < dictionary.Objects()->Count(); ++i)
        if (auto* table = dynamic_cast<TDictTable*>(dictionary.Objects()->Items(i)))
            result.Tables += manager->IsDictTable(QString(), table) ? 1 : 0;
    return result;
}

// ---- Dictionary lookups -----------------------------------------------------------------------

void TdmDBStructure::SetDictionaryParams(const QString& dictionaryDir, const QString& iniFileName,
                                         TObject* customObject)
{
    TdmQxDBManager::SetDictionaryParams(dictionaryDir, iniFileName, customObject);
    // Kept for every lookup below; Dictionary() asserts that it was set.
    dictionaryConnector_ = CheckedCast<TPermaConnector>(customObject, true);
}

TPermaConnector* TdmDBStructure::Dictionary() const
{
    Assert(dictionaryConnector_ != nullptr, QStringLiteral("The dictionary connector is not set"));
    return dictionaryConnector_;
}

std::unique_ptr<TPermaQuery> TdmDBStructure::OpenDictQuery(TClass cls) const
{
    std::unique_ptr<TPermaQuery> query = Dictionary()->CreateQuery();
    // Each query lists the class's records ordered by Id_Help, so ForEachTable and
    // ForEachDictObject walk in that order, and backwards means descending Id_Help.
    query->SetCommand(QStringLiteral("SELECT * FROM ") + ClassNameOf(cls) + QStringLiteral(" ORDER BY Id_Help"));
    query->Open();
    return query;
}

// Stops at the first step that answers false and then answers false itself; an empty dictionary
// answers true.
bool TdmDBStructure::ForEachTable(const std::function<bool(TDictTable*)>& step) const
{
    const std::unique_ptr<TPermaQuery> tables = OpenDictQuery(&TDictTable::staticMetaObject);
    for (int i = 0; i < tables->ObjectCount(); ++i)
        if (!step(CheckedCast<TDictTable>(tables->Objects(i))))
            return false;
    return true;
}

bool TdmDBStructure::Advance(const TVtProgressEvent& progressEvent, const TMessageFormat<QString>& operation,
                             const QString& name)
{
    // Without a progress event every step goes on; with one, each call reports one unit with the
    // operation's text.
    return !progressEvent || progressEvent(operation(name), 1);
}

bool TdmDBStructure::PassesFilters(TDictTable* table, const QString& onlyTable, const QString& onlyModule)
{
    // An empty filter lets every table through; when both are set, both must match.
    return (onlyModule.isEmpty() || SameName(table->GetModuleName(), onlyModule)) &&
           (onlyTable.isEmpty() || SameName(table->GetTabPhName(), onlyTable));
}

bool TdmDBStructure::IsDictTable(const QString& physicalName, TDictTable* table)
{
    TPermaHolder<TDictTable> retrieved;
    // With no table given, the holder keeps the retrieved table alive until the return; an unknown
    // name gives null and false.
    if (!table) {
        retrieved = TPermaHolder<TDictTable>(TDictTable::RetrieveByPhName(Dictionary(), physicalName));
        table = retrieved.Get();
    }
    // A table whose physical name is also the name of a view or a procedure does not count as a
    // table here.
    return table && !table->GetTabCache() && !table->GetTabInMem() && !IsDictView(table->GetTabPhName()) &&
           !IsDictStoredProc(table->GetTabPhName());
}

bool TdmDBStructure::IsDictView(const QString& name)
{
    return bool(RetrieveStored<TDictView>(Dictionary(), name));
}

bool TdmDBStructure::IsDictStoredProc(const QString& name)
{
    return bool(RetrieveStored<TDictStoredProc>(Dictionary(), name));
}

void TdmDBStructure::LoadDictTableDefs(const QString& logicalName, const QString&, TFieldDefs& fieldDefs,
                                       TIndexDefs& indexDefs, TStringList& defaultValues,
                                       const TDbBuildOptions& options)
{
    // Warnings from reading the definitions go into the manager's log through AppendWarning.
    GetDictTableDefs(Dictionary(), logicalName, fieldDefs, indexDefs, defaultValues, options.ForPermaObjects,
                     options.Multilanguage, options.BlobStreamingXML,
                     [this](const QString& warning) { AppendWarning(warning); });
}

int TdmDBStructure::GetTablesCount()
{
    return TDictTable::GetTablesCount(Dictionary());
}

int TdmDBStructure::GetViewsCount()
{
    return TDictView::GetViewsCount(Dictionary());
}

int TdmDBStructure::GetStoredProcCount()
{
    return TDictStoredProc::GetStoredProcCount(Dictionary());
}

int TdmDBStructure::GetScriptsCount()
{
    return TDictScript::GetScriptsCount(Dictionary());
}

void TdmDBStructure::ImportaTabella(const QString& tableName, const QString&)
{
    // Importing a single table always raises, naming the table.
    throw Exception(DQxDbManager::MsgErrorImportTable()(tableName));
}

// ---- The build --------------------------------------------------------------------------------

bool TdmDBStructure::CreateDB(const TDbBuildOptions& options)
{
    // The log and the script of this build begin with its first step, the drops included.
    ClearResults();
    // Reopened so that the metadata reflects the database before the first drop.
    ReopenMetadata();
    const auto scripts = [&](const char* code, TDictTable* table) {
        // With ExecuteScriptSQL off, every script step passes; otherwise a failing script stops
        // the build.
        return !options.ExecuteScriptSQL || ExecDictScripts(QString::fromLatin1(code), table, options);
    };
    if (!scripts("BCD", nullptr))
        return false;
    // Drops run in this order: ordinary procedures, views, system procedures, relations, triggers.
    if (options.UpdateSP && !ComputeStoredProc(true, false, false, options))
        return false;
    if (options.UpdateViews && !ComputeViews(true, false, options))
        return false;
    if (options.UpdateSP && !ComputeStoredProc(true, false, true, options))
        return false;
    if (options.UpdateRelations && !ComputeRelations(true, false, options))
        return false;
    if (options.UpdateTriggers && !ComputeTriggers(true, false, options))
        return false;

    // The metadata is reopened after the table loop on every exit, including an early false.
    const auto reconnect = Finally([this] { ReopenMetadata(); });
    const bool tablesDone = ForEachTable([&](TDictTable* table) {
        const QString phName = table->GetTabPhName();
        if (!Advance(options.ProgressEvent, DQxDbManager::MsgCreaTabella(), phName))
            return false;
        // Skipped tables still count one progress step but run no table scripts.
        if (!IsDictTable({}, table) || !PassesFilters(table, options.SingleTable, options.SingleModule))
            return true;
        if (!scripts("BCT", table))
            return false;
        // A name that is not plain is logged as an error with a message and left untouched; its
        // after-table script still runs.
        if (IsPlainTableName(phName)) {
            UpdateTable(table->GetTabLgName(), phName, {}, options);
        } else {
            AppendError(DQxDbManager::MsgCreaAggiornaTabellaFallita()(phName));
            AppendMsg(WexgGlobal::MsgErrNomeNonValido()(phName));
        }
        return scripts("ACT", table);
    });
    if (!tablesDone)
        return false;

    // A data folder that cannot be imported is logged by the import; the build goes on. The
    // imports leave the relations and triggers to the steps below.
    TDbBuildOptions importOptions = options;
    // Imports run with relations and triggers off, since the steps after them build those.
    importOptions.UpdateRelations = importOptions.UpdateTriggers = false;
    bool imported = true;
    const auto import = [&](bool wanted, const QString& folder, TVtAppendMode appendMode) {
        if (!wanted)
            return;
        // The error count is compared before and after, so an import that logs an error but
        // answers true still marks the build as failed; the later steps run anyway.
        const int errors = Errors();
        if (!ImportXMLTablesIntoDB(folder, appendMode, importOptions) || Errors() != errors)
            imported = false;
    };
    import(options.ExecuteTablesToCopy, GetTablesToCopyPathDelim(), amAppendIfEmpty);
    import(options.ExecuteTablesToReplace, GetTablesToReplacePathDelim(), amReplace);
    import(options.ExecuteTablesTranslated, GetTablesTranslatedPathDelim(), amTranslations);

    // Creation mirrors the drops: system procedures, views, triggers, relations, then ordinary
    // procedures.
    if (options.UpdateSP && !ComputeStoredProc(false, true, true, options))
        return false;
    if (options.UpdateViews && !ComputeViews(false, true, options))
        return false;
    if (options.UpdateTriggers && !ComputeTriggers(false, true, options))
        return false;
    if (options.UpdateRelations && !ComputeRelations(false, true, options))
        return false;
    if (options.UpdateSP && !ComputeStoredProc(false, true, false, options))
        return false;
    if (!scripts("ACD", nullptr))
        return false;
    // A build that gets this far answers false only when some import failed.
    return imported;
}

bool TdmDBStructure::VerifyDB(const TDbBuildOptions& options)
{
    ReopenMetadata();
    // Progress shows the logical name; the module and table filters apply as in CreateDB.
    return ForEachTable([&](TDictTable* table) {
        if (!Advance(options.ProgressEvent, DQxDbManager::MsgVerificaClasse(), table->GetTabLgName()))
            return false;
        if (IsDictTable({}, table) && PassesFilters(table, options.SingleTable, options.SingleModule))
            VerifyTable(table->GetTabLgName(), table->GetTabPhName(), options);
        return true;
    });
}

bool TdmDBStructure::UpdateZeroDatesToNullDB(const TDbBuildOptions& options)
{
    ReopenMetadata();
    // Unlike VerifyDB, no filters apply: every real table is updated.
    return ForEachTable([&](TDictTable* table) {
        const QString phName = table->GetTabPhName();
        if (!Advance(options.ProgressEvent, DQxDbManager::MsgAggiornaCampiDataZero(), phName))
            return false;
        if (IsDictTable({}, table))
            UpdateZeroDatesTable(table->GetTabLgName(), phName, options);
        return true;
    });
}

// ---- Views and stored procedures --------------------------------------------------------------

namespace {

// The text of the connection's system (NexusDB takes Firebird's).
QString SystemText(TSQLType sqlType, const QString& ib, const QString& msSql, const QString& oracle, const QString& db2)
{
    // Firebird and any system not listed fall to the default and take the ib text.
    switch (sqlType) {
    case TSQLMsSQL: return msSql;
    case TSQLOracle: return oracle;
    case TSQLDb2: return db2;
    default: return ib;
    }
}

// A view's or a procedure's name as the statements use it.
QString ObjectName(TPermaObject* object)
{
    if (auto* view = dynamic_cast<TDictView*>(object))
        return view->GetViLgName();
    if (auto* procedure = dynamic_cast<TDictStoredProc*>(object))
        return procedure->GetSpLgName();
    // For an object that is neither a view nor a procedure, its Id is used.
    return object->Id();
}

bool IsSystemProcedure(const QString& name)
{
    // A case-insensitive substring test, so "qxf$Calc" and "MyQxF$X" are both system procedures.
    return name.contains(QLatin1String("QxF$"), Qt::CaseInsensitive);
}

}  // namespace

bool TdmDBStructure::ForEachDictObject(TClass cls, bool backwards, const TMessageFormat<QString>& progressText,
                                       const TMessageFormat<QString>& failureText,
                                       const TVtProgressEvent& progressEvent,
                                       const std::function<void(const QString& name)>& step)
{
    // The metadata is reopened before and after the walk; a stop by progress returns false before
    // the second reopen.
    ReopenMetadata();
    {
        const std::unique_ptr<TPermaQuery> query = OpenDictQuery(cls);
        const int count = query->ObjectCount();
        for (int n = 0; n < count; ++n) {
            // Backwards example: with 3 objects, the indexes run 2, 1, 0.
            const QString name = ObjectName(CheckedCast<TPermaObject>(query->Objects(backwards ? count - 1 - n : n)));
            if (!Advance(progressEvent, progressText, name))
                return false;
            // Only EDatabaseError is caught: it is logged with the failure text and the walk goes
            // on to the next object, while other exceptions leave the loop.
            try {
                step(name);
            } catch (const EDatabaseError& e) {
                AppendError(failureText(name));
                AppendMsg(e.Message());
            }
        }
    }
    ReopenMetadata();
    return true;
}

bool TdmDBStructure::ComputeViews(bool dropView, bool createView, const TDbBuildOptions& options)
{
    using namespace DQxDbManager;
    const bool executeImmediate = options.ExecuteImmediate;
    const TVtProgressEvent& progressEvent = options.ProgressEvent;
    const TClass views = &TDictView::staticMetaObject;
    // Views are dropped in reverse order, and only those DropNeeded reports.
    if (dropView && !ForEachDictObject(views, true, MsgEliminaVista(), MsgEliminazioneVistaFallita(), progressEvent,
                                       [&](const QString& name) {
                                           CheckPlainTableName(name);
                                           if (DropNeeded(TDbObjectKind::View, name))
                                               AddScript(SqlDropView(SQLMetaData(), name, executeImmediate));
                                       }))
        return false;
    // Creation walks forwards; with createView false the answer is true.
    return !createView || ForEachDictObject(views, false, MsgCreaVista(), MsgCreazioneVistaFallita(), progressEvent,
                                            [&](const QString& name) { CreateSingleView(name, executeImmediate); });
}

void TdmDBStructure::CreateSingleView(const QString& viewName, bool executeImmediate)
{
    // A name with no stored view adds nothing.
    const TPermaHolder<TDictView> view = RetrieveStored<TDictView>(Dictionary(), viewName);
    if (!view)
        return;
    const QString text = SystemText(GetConnectionSQLType(SQLMetaData()), view->GetViIb(), view->GetViMsSql(),
                                    view->GetViOracle(), view->GetViDb2());
    AddScript(SqlCreateView(SQLMetaData(), text, executeImmediate));
}

bool TdmDBStructure::ComputeStoredProc(bool dropSP, bool createSP, bool onlySysSP, const TDbBuildOptions& options)
{
    using namespace DQxDbManager;
    const bool executeImmediate = options.ExecuteImmediate;
    const TVtProgressEvent& progressEvent = options.ProgressEvent;
    // System procedures, named with "QxF$", go only with onlySysSP, the others only without it.
    const auto chosen = [onlySysSP](const QString& name) { return IsSystemProcedure(name) == onlySysSP; };
    const TClass procedures = &TDictStoredProc::staticMetaObject;
    if (dropSP && !ForEachDictObject(procedures, true, MsgEliminaSp(), MsgEliminazioneSpFallita(), progressEvent,
                                     [&](const QString& name) {
                                         if (chosen(name)) {
                                             CheckPlainTableName(name);
                                             if (DropNeeded(TDbObjectKind::StoredProc, name))
                                                 AddScript(SqlDropProcedure(SQLMetaData(), name, executeImmediate));
                                         }
                                     }))
        return false;
    return !createSP || ForEachDictObject(procedures, false, MsgCreaSp(), MsgCreazioneSpFallita(), progressEvent,
                                          [&](const QString& name) {
                                              if (chosen(name))
                                                  CreateSingleSP(name, executeImmediate);
                                          });
}

void TdmDBStructure::CreateSingleSP(const QString& spName, bool executeImmediate)
{
    const TPermaHolder<TDictStoredProc> procedure = RetrieveStored<TDictStoredProc>(Dictionary(), spName);
    // A name with no stored procedure adds nothing; CheckPlainTableName runs only after the lookup
    // succeeds.
    if (!procedure)
        return;
    CheckPlainTableName(spName);
    const QString text = SystemText(GetConnectionSQLType(SQLMetaData()), procedure->GetSpIB(), procedure->GetSpMsSql(),
                                    procedure->GetSpOracle(), procedure->GetSpDb2());
    AddScript(SqlCreateProcedure(SQLMetaData(), spName, text, executeImmediate));
}

}  // namespace corvix
