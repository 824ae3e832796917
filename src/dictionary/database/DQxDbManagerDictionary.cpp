// The manager's operations over the dictionary: the build, the verification, the zero dates,
// and the passes over views, stored procedures, relations and reference keys, triggers and
// scripts. What they know of the dictionary they ask through TQxDbDictionary.

#include "DQxDbManager.h"

#include "VtDBXpress.h"
#include "WexgGlobal.h"

#include <QScopedValueRollback>

namespace corvix {

namespace {

bool SameName(const QString& a, const QString& b)
{
    // The comparison ignores case, so "Sales" and "SALES" match.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsSystemProcedure(const QString& name)
{
    // "QxF$" may stand anywhere in the name, in any case. For example both "qxf$Calc" and
    // "MY_QXF$X" count as system procedures.
    return name.contains(QLatin1String("QxF$"), Qt::CaseInsensitive);
}

}  // namespace

// ---- Questions to the dictionary --------------------------------------------------------------

TQxDbDictionary& TdmQxDBManager::Dict() const
{
    // Every question to the dictionary passes through here. Without an attached dictionary, each
    // of them throws EAbstractError.
    if (!dictionary_)
        throw EAbstractError(QStringLiteral("Abstract Error"));
    return *dictionary_;
}

bool TdmQxDBManager::IsDictTable(const QString& physicalName, TDictTable* table)
{
    return Dict().HasDatabaseTable(physicalName, table);
}

bool TdmQxDBManager::IsDictView(const QString& name)
{
    return Dict().HasView(name);
}

bool TdmQxDBManager::IsDictStoredProc(const QString& name)
{
    return Dict().HasStoredProc(name);
}

// The physical name is ignored. Only the logical name and three of the options reach the
// dictionary, and its warnings are forwarded to AppendWarning.
void TdmQxDBManager::LoadDictTableDefs(const QString& logicalName, const QString&, TFieldDefs& fieldDefs,
                                       TIndexDefs& indexDefs, TStringList& defaultValues,
                                       const TDbBuildOptions& options)
{
    Dict().LoadTableDefs(logicalName, fieldDefs, indexDefs, defaultValues, options.ForPermaObjects,
                         options.Multilanguage, options.BlobStreamingXML,
                         [this](const QString& warning) { AppendWarning(warning); });
}

int TdmQxDBManager::GetTablesCount()
{
    return Dict().TablesCount();
}

int TdmQxDBManager::GetViewsCount()
{
    return Dict().ViewsCount();
}

int TdmQxDBManager::GetStoredProcCount()
{
    return Dict().StoredProcCount();
}

int TdmQxDBManager::GetScriptsCount()
{
    return Dict().ScriptsCount();
}

bool TdmQxDBManager::Advance(const TVtProgressEvent& progressEvent, const TMessageFormat<QString>& operation,
                             const QString& name)
{
    // With no handler this always continues. A handler returning false cancels the caller's pass.
    // Each call reports one step, with the operation text formatted around the name.
    return !progressEvent || progressEvent(operation(name), 1);
}

bool TdmQxDBManager::PassesFilters(const TQxDbDictTable& table, const TDbBuildOptions& options)
{
    // An empty filter matches everything, and both filters must match. For example, SingleModule
    // "Sales" with no SingleTable accepts every table of that module.
    return (options.SingleModule.isEmpty() || SameName(table.ModuleName(), options.SingleModule)) &&
           (options.SingleTable.isEmpty() || SameName(table.PhysicalName(), options.SingleTable));
}

// ---- The build --------------------------------------------------------------------------------

bool TdmQxDBManager::CreateDB(const TDbBuildOptions& options)
{
    TQxDbDictionary& dictionary = Dict();
    // The log and the script of this build begin with its first step, the drops included.
    ClearResults();
    ReopenMetadata();
    // A CreateDB reached while a build is already running reuses that build's scope. Only the
    // outermost call creates the scope and removes it.
    const bool outermost = !buildScope_;
    if (outermost) {
        // The scope is script-only when nothing is executed. AddCatalogueScript then never patches
        // its lists.
        buildScope_ = std::make_unique<TQxDbBuildScope>(!options.ExecuteImmediate, dictionary.MakeBuildReads());
        dictionary.SetBuildScope(buildScope_.get());
    }
    const auto endRun = Finally([&] {
        if (outermost) {
            dictionary.SetBuildScope(nullptr);
            buildScope_.reset();
        }
    });
    // With ExecuteScriptSQL off, every script hook succeeds without running anything.
    const auto scripts = [&](const char* code, const TQxDbDictTable* table) {
        return !options.ExecuteScriptSQL || ExecDictScripts(QString::fromLatin1(code), table, options);
    };
    if (!scripts("BCD", nullptr))
        return false;
    // The drops run from the dependent objects down: ordinary procedures, then views, then system
    // procedures, then relations, then triggers. The creates after the tables run the other way
    // round: system procedures, views, triggers, relations and ordinary procedures.
    if (options.UpdateSP && !ComputeStoredProc(true, false, false, options))
        return false;
    if (options.UpdateViews && !ComputeViews(true, false, options))
        return false;
    if (options.UpdateSP && !ComputeStoredProc(true, false, true, options))
        return false;
    // What an earlier operation dropped to make again is not the build's to make.
    idAloneDropped_.clear();
    if (options.UpdateRelations) {
        // buildDropPass_ is true only during this drop pass and is restored afterwards. It sends
        // relations on the ID alone down the rekeying path, and BuildRekeysTable answers only
        // while it is set.
        const QScopedValueRollback dropPass(buildDropPass_, true);
        if (!ComputeRelations(true, false, options))
            return false;
    }
    if (options.UpdateTriggers && !ComputeTriggers(true, false, options))
        return false;

    // The metadata is reopened after the table loop, whether the build then finishes, fails or is
    // cancelled.
    const auto reconnect = Finally([this] { ReopenMetadata(); });
    const bool tablesDone = dictionary.ForEachTable([&](TQxDbDictTable& table) {
        const QString phName = table.PhysicalName();
        // Progress is reported before the filters, so every table counts as a step, even one that
        // is skipped.
        if (!Advance(options.ProgressEvent, DQxDbManager::MsgCreaTabella(), phName))
            return false;
        if (!table.InDatabase() || !PassesFilters(table, options))
            return true;
        if (!scripts("BCT", &table))
            return false;
        // A table whose name fails the check is logged as an error and not touched. Its "ACT"
        // scripts still run.
        if (IsPlainTableName(phName)) {
            UpdateTable(table.LogicalName(), phName, {}, options);
        } else {
            AppendError(DQxDbManager::MsgCreaAggiornaTabellaFallita()(phName));
            AppendMsg(WexgGlobal::MsgErrNomeNonValido()(phName));
        }
        return scripts("ACT", &table);
    });
    if (!tablesDone)
        return false;

    // A data folder that cannot be imported is logged by the import; the build goes on. The
    // imports leave the relations and triggers to the steps below.
    TDbBuildOptions importOptions = options;
    // Importing tables must not build relations or triggers. The later create steps do that for
    // the whole database.
    importOptions.UpdateRelations = importOptions.UpdateTriggers = false;
    bool imported = true;
    const auto import = [&](bool wanted, const QString& folder, TVtAppendMode appendMode) {
        if (!wanted)
            return;
        // An import counts as failed when it returns false or logs any new error, for example
        // errors going from 3 to 4. The build continues, and the failure only changes the final
        // result.
        const int errors = Errors();
        if (!ImportXMLTablesIntoDB(folder, appendMode, importOptions) || Errors() != errors)
            imported = false;
    };
    import(options.ExecuteTablesToCopy, GetTablesToCopyPathDelim(), amAppendIfEmpty);
    import(options.ExecuteTablesToReplace, GetTablesToReplacePathDelim(), amReplace);
    import(options.ExecuteTablesTranslated, GetTablesTranslatedPathDelim(), amTranslations);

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
    // This is false only when an import failed. The earlier returns cover a cancel or a failed
    // step.
    return imported;
}

bool TdmQxDBManager::VerifyDB(const TDbBuildOptions& options)
{
    TQxDbDictionary& dictionary = Dict();
    ReopenMetadata();
    // This returns false only when the progress handler cancels. Verification problems are logged
    // by VerifyTable.
    return dictionary.ForEachTable([&](TQxDbDictTable& table) {
        if (!Advance(options.ProgressEvent, DQxDbManager::MsgVerificaClasse(), table.LogicalName()))
            return false;
        if (table.InDatabase() && PassesFilters(table, options))
            VerifyTable(table.LogicalName(), table.PhysicalName(), options);
        return true;
    });
}

bool TdmQxDBManager::UpdateZeroDatesToNullDB(const TDbBuildOptions& options)
{
    TQxDbDictionary& dictionary = Dict();
    ReopenMetadata();
    // Unlike VerifyDB, this pass does not apply the module or table filters.
    return dictionary.ForEachTable([&](TQxDbDictTable& table) {
        const QString phName = table.PhysicalName();
        if (!Advance(options.ProgressEvent, DQxDbManager::MsgAggiornaCampiDataZero(), phName))
            return false;
        if (table.InDatabase())
            UpdateZeroDatesTable(table.LogicalName(), phName, options);
        return true;
    });
}

// ---- Views and stored procedures --------------------------------------------------------------

bool TdmQxDBManager::ForEachDictObject(const QStringList& names, bool backwards,
                                       const TMessageFormat<QString>& progressText,
                                       const TMessageFormat<QString>& failureText,
                                       const TVtProgressEvent& progressEvent,
                                       const std::function<void(const QString& name)>& step)
{
    ReopenMetadata();
    // Drops walk the names backwards, so an object later in the dictionary's order is dropped
    // before the earlier ones. For example, with 3 names and backwards set, index 2 goes first.
    const qsizetype count = names.size();
    for (qsizetype n = 0; n < count; ++n) {
        const QString& name = names[backwards ? count - 1 - n : n];
        if (!Advance(progressEvent, progressText, name))
            return false;
        // One object's failure is logged and the loop moves on to the next name.
        try {
            step(name);
        } catch (const EDatabaseError& e) {
            AppendError(failureText(name));
            AppendMsg(e.Message());
        }
    }
    ReopenMetadata();
    // A cancel returns false above and skips this second reopen.
    return true;
}

bool TdmQxDBManager::ComputeViews(bool dropView, bool createView, const TDbBuildOptions& options)
{
    using namespace DQxDbManager;
    TQxDbDictionary& dictionary = Dict();
    const bool executeImmediate = options.ExecuteImmediate;
    const TVtProgressEvent& progressEvent = options.ProgressEvent;
    if (dropView && !ForEachDictObject(dictionary.ViewNames(), true, MsgEliminaVista(), MsgEliminazioneVistaFallita(),
                                       progressEvent, [&](const QString& name) {
                                           CheckPlainTableName(name);
                                           // DropNeeded is called without executeImmediate here,
                                           // so its declared default decides which of its paths is
                                           // taken.
                                           if (DropNeeded(TDbObjectKind::View, name)) {
                                               AddCatalogueScript(
                                                   TDbObjectKind::View, name, false, executeImmediate,
                                                   [&] { return SqlDropView(SQLMetaData(), name, executeImmediate); });
                                           }
                                       }))
        return false;
    return !createView ||
           ForEachDictObject(dictionary.ViewNames(), false, MsgCreaVista(), MsgCreazioneVistaFallita(), progressEvent,
                             [&](const QString& name) { CreateSingleView(name, executeImmediate); });
}

void TdmQxDBManager::CreateSingleView(const QString& viewName, bool executeImmediate)
{
    QString text;
    // A view with no text for the connected SQL type is silently skipped.
    if (Dict().ViewText(viewName, GetConnectionSQLType(SQLMetaData()), text))
        AddScript(SqlCreateView(SQLMetaData(), text, executeImmediate));
}

bool TdmQxDBManager::ComputeStoredProc(bool dropSP, bool createSP, bool onlySysSP, const TDbBuildOptions& options)
{
    using namespace DQxDbManager;
    TQxDbDictionary& dictionary = Dict();
    const bool executeImmediate = options.ExecuteImmediate;
    const TVtProgressEvent& progressEvent = options.ProgressEvent;
    // System procedures, named with "QxF$", go only with onlySysSP, the others only without it.
    const auto chosen = [onlySysSP](const QString& name) { return IsSystemProcedure(name) == onlySysSP; };
    if (dropSP && !ForEachDictObject(dictionary.StoredProcNames(), true, MsgEliminaSp(), MsgEliminazioneSpFallita(),
                                     progressEvent, [&](const QString& name) {
                                         // Names not chosen still count as progress steps but are
                                         // otherwise skipped.
                                         if (chosen(name)) {
                                             CheckPlainTableName(name);
                                             if (DropNeeded(TDbObjectKind::StoredProc, name)) {
                                                 AddCatalogueScript(
                                                     TDbObjectKind::StoredProc, name, false, executeImmediate, [&] {
                                                         return SqlDropProcedure(SQLMetaData(), name, executeImmediate);
                                                     });
                                             }
                                         }
                                     }))
        return false;
    return !createSP || ForEachDictObject(dictionary.StoredProcNames(), false, MsgCreaSp(), MsgCreazioneSpFallita(),
                                          progressEvent, [&](const QString& name) {
                                              if (chosen(name))
                                                  CreateSingleSP(name, executeImmediate);
                                          });
}

void TdmQxDBManager::CreateSingleSP(const QString& spName, bool executeImmediate)
{
    QString text;
    // A procedure with no text for this SQL type is skipped before its name is checked.
    if (!Dict().StoredProcText(spName, GetConnectionSQLType(SQLMetaData()), text))
        return;
    CheckPlainTableName(spName);
    AddCatalogueScript(TDbObjectKind::StoredProc, spName, true, executeImmediate,
                       [&] { return SqlCreateProcedure(SQLMetaData(), spName, text, executeImmediate); });
}

// ---- Relations --------------------------------------------------------------------------------

bool TdmQxDBManager::ComputeRelations(bool dropRelation, bool createRelation, const TDbBuildOptions& options)
{
    TQxDbDictionary& dictionary = Dict();
    // Only createRelation decides the progress text, so a call with both flags set shows the
    // create text.
    const TMessageFormat<QString> progressText =
        createRelation ? DQxDbManager::MsgCreaRelazioniClasse() : DQxDbManager::MsgEliminaRelazioniClasse();
    ReopenMetadata();
    const bool done = dictionary.ForEachTable([&](TQxDbDictTable& table) {
        if (!Advance(options.ProgressEvent, progressText, table.LogicalName()))
            return false;
        // The filters limit the dictionary relations too, so that a build of one table touches
        // only that table's constraints.
        if (!PassesFilters(table, options))
            return true;
        // Reference keys are built only for persistence builds, and only for tables present in the
        // database. The dictionary relations below are computed for every table that passes the
        // filters.
        if (options.ForPermaObjects && table.InDatabase())
            ComputeReferenceKeys(table, dropRelation, createRelation, options.ExecuteImmediate);
        // Returning false stops the walk of the tables, and ComputeRelations then returns false.
        return ComputeTableRelations(table, dropRelation, createRelation, options);
    });
    if (!done)
        return false;
    ReopenMetadata();
    return true;
}

bool TdmQxDBManager::ComputeTableRelations(TQxDbDictTable& table, bool drop, bool create,
                                           const TDbBuildOptions& options)
{
    const QList<TQxDbRelation> relations = table.Relations();
    if (relations.isEmpty())
        return true;
    ReopenMetadata();
    for (const TQxDbRelation& relation : relations) {
        if (!Advance(options.ProgressEvent, DQxDbManager::MsgCreaRelazione(), relation.Name))
            return false;
        // With the persistence support the tables' keys are on CLASS and ID, so a relation to the
        // ID alone has no key to refer to (a reference field's own key is built on its columns): it
        // is not created. One an earlier build made without the support is dropped by a build only
        // before the upgrade that changes its master's key to CLASS and ID, which it would block
        // (and it cannot be made again); any other operation that drops the relations to make them
        // again (emptying the database, importing tables) makes it again as the user had it.
        const bool idAlone =
            options.ForPermaObjects && relation.MasterFields.trimmed().compare(u"ID", Qt::CaseInsensitive) == 0;
        if (!idAlone) {
            // The detail is the owner's table, whatever its class is called.
            ComputeRelation(drop, create, relation.Name, relation.MasterTable, table.PhysicalName(),
                            relation.MasterFields, relation.DetailFields, relation.UpdateRule, relation.DeleteRule,
                            relation.WithCheck, options.ExecuteImmediate);
            continue;
        }
        // In the build's drop pass such a relation is dropped only when its master is about to be
        // rekeyed. In any other drop it is dropped and recorded, so that the create can make it
        // again.
        if (drop && buildDropPass_)
            DropRelationBeforeRekeying(table, relation, options);
        else if (drop)
            DropRelationToMakeAgain(table, relation, options);
        // remove returns true only when this operation dropped the relation, and then it is made
        // again. Otherwise the create is skipped with a warning. The names are kept in upper case,
        // so the match ignores case.
        if (create && idAloneDropped_.remove(relation.Name.toUpper()))
            ComputeRelation(false, true, relation.Name, relation.MasterTable, table.PhysicalName(),
                            relation.MasterFields, relation.DetailFields, relation.UpdateRule, relation.DeleteRule,
                            relation.WithCheck, options.ExecuteImmediate);
        else if (create)
            AppendWarning(WexgGlobal::MsgRelazioneSuSoloId()(relation.Name, relation.MasterTable));
    }
    return true;
}

void TdmQxDBManager::DropRelationToMakeAgain(TQxDbDictTable& table, const TQxDbRelation& relation,
                                             const TDbBuildOptions& options)
{
    // The relation is recorded only when it existed and its drop logged no new error.
    if (DropNeeded(TDbObjectKind::Constraint, relation.Name, options.ExecuteImmediate) &&
        DropRelation(table, relation, options))
        idAloneDropped_.insert(relation.Name.toUpper());
}

bool TdmQxDBManager::DropRelation(TQxDbDictTable& table, const TQxDbRelation& relation, const TDbBuildOptions& options)
{
    // Success is judged by the error count, because ComputeRelation logs failures instead of
    // throwing them.
    const int errors = Errors();
    ComputeRelation(true, false, relation.Name, relation.MasterTable, table.PhysicalName(), relation.MasterFields,
                    relation.DetailFields, relation.UpdateRule, relation.DeleteRule, relation.WithCheck,
                    options.ExecuteImmediate);
    return Errors() == errors;
}

void TdmQxDBManager::DropRelationBeforeRekeying(TQxDbDictTable& table, const TQxDbRelation& relation,
                                                const TDbBuildOptions& options)
{
    try {
        // The catalogue is consulted only when the master will be rekeyed. A failure in either
        // check is logged as a failed drop.
        if (!BuildRekeysTable(relation.MasterTable, options) ||
            !DropNeeded(TDbObjectKind::Constraint, relation.Name, options.ExecuteImmediate))
            return;
    } catch (const EDatabaseError& e) {
        AppendError(DQxDbManager::MsgEliminazioneRelazioneFallita()(relation.Name));
        AppendMsg(e.Message());
        return;
    }
    // This drop is not recorded in idAloneDropped_. The create pass therefore warns instead of
    // making the relation again.
    if (DropRelation(table, relation, options))
        AppendWarning(WexgGlobal::MsgRelazioneSuSoloIdEliminata()(relation.Name, relation.MasterTable));
}

bool TdmQxDBManager::BuildRekeysTable(const QString& tableName, const TDbBuildOptions& options)
{
    // Outside the build's drop pass no table is considered about to be rekeyed.
    if (!buildDropPass_)
        return false;
    const std::unique_ptr<TQxDbDictTable> table = Dict().FindTableByPhysicalName(tableName);
    // A master that is not in the dictionary, not in the database, or outside the filters is not
    // rebuilt by this build.
    if (!table || !table->InDatabase() || !PassesFilters(*table, options))
        return false;
    // Without a primary key the relation refers to another key, which the build keeps.
    const QStringList key = PrimaryKeyColumns(tableName);
    // The comparison is exact, in case and in order. A key of {"ID"} gives true, while {"CLASS",
    // "ID"} or an empty key gives false.
    return !key.isEmpty() && key != QStringList({QStringLiteral("CLASS"), QStringLiteral("ID")});
}

void TdmQxDBManager::ComputeReferenceKeys(TQxDbDictTable& table, bool drop, bool create, bool executeImmediate)
{
    const QString phName = table.PhysicalName();
    for (const TQxDbReference& reference : table.References()) {
        const QString& fieldName = reference.FieldName;
        // The detail flag chooses which name builder forms the constraint's name.
        const QString constraintName = reference.Detail ? WexgGlobal::DetailForeignKeyName(phName, fieldName)
                                                        : WexgGlobal::ForeignKeyName(phName, fieldName);
        // For a field named Owner, the detail columns are "OwnerClass;OwnerID" against the
        // master's "Class;ID". Both rules are "B", and withCheck is true.
        ComputeRelation(drop, create, constraintName, reference.MasterTable, phName, QStringLiteral("Class;ID"),
                        fieldName + QStringLiteral("Class;") + fieldName + QStringLiteral("ID"), QStringLiteral("B"),
                        QStringLiteral("B"), true, executeImmediate);
    }
}

bool TdmQxDBManager::ComputePORelations(const QString& tableName, bool dropRelation, bool createRelation,
                                        const TDbBuildOptions& options)
{
    const std::unique_ptr<TQxDbDictTable> table = Dict().FindTable(tableName);
    // An unknown table is reported, and false is returned without any drop or create.
    if (!table) {
        AppendError(WexgGlobal::MsgErrTabellaNonEsiste()(tableName));
        return false;
    }
    // A table outside the filters is left alone, and the call still succeeds.
    if (PassesFilters(*table, options))
        ComputeReferenceKeys(*table, dropRelation, createRelation, options.ExecuteImmediate);
    return true;
}

// ---- Triggers ---------------------------------------------------------------------------------

bool TdmQxDBManager::ComputeTriggers(bool dropTrigger, bool createTrigger, const TDbBuildOptions& options)
{
    TQxDbDictionary& dictionary = Dict();
    const TMessageFormat<QString> progressText =
        createTrigger ? DQxDbManager::MsgCreaTrigger() : DQxDbManager::MsgEliminaTrigger();
    // The dictionary is told that a trigger pass starts before any table is asked for its
    // triggers.
    dictionary.BeginTriggerPass();
    ReopenMetadata();
    const auto reconnect = Finally([this] { ReopenMetadata(); });
    return dictionary.ForEachTable([&](TQxDbDictTable& table) {
        // Tables not in the database are skipped before progress is reported, so they do not count
        // as steps.
        if (!table.InDatabase())
            return true;
        if (!Advance(options.ProgressEvent, progressText, table.LogicalName()))
            return false;
        // A filtered-out table counts as done. Only a cancel inside ComputeTableTriggers stops the
        // walk.
        return !PassesFilters(table, options) || ComputeTableTriggers(table, dropTrigger, createTrigger, options);
    });
}

bool TdmQxDBManager::ComputeTableTriggers(TQxDbDictTable& table, bool drop, bool create, const TDbBuildOptions& options)
{
    const bool executeImmediate = options.ExecuteImmediate;
    const TSQLType sqlType = GetConnectionSQLType(SQLMetaData());
    const QString phName = table.PhysicalName();
    // A table's own trigger of a system trigger's name only gives its text, so each is applied
    // once.
    QStringList systemTriggers;
    // The system triggers go first. A name is recorded even when its body is empty, so the table's
    // own trigger of that name is still skipped below.
    for (const TQxDbTrigger& trigger : table.SystemTriggers(sqlType)) {
        systemTriggers << trigger.Name;
        if (trigger.Body.isEmpty())
            AppendWarning(DQxDbManager::MsgTriggerSistemaSenzaTesto()(trigger.Name, SQLTypeToStr(sqlType)));
        else
            ComputeTrigger(drop, create, phName, trigger.Name, trigger.Body, executeImmediate);
    }

    const TMessageFormat<QString> progressText =
        drop ? DQxDbManager::MsgEliminaTrigger() : DQxDbManager::MsgCreaTrigger();
    for (const TQxDbTrigger& trigger : table.Triggers(sqlType)) {
        if (!Advance(options.ProgressEvent, progressText, trigger.Name))
            return false;
        // The match ignores case, so "trg_a" among the table triggers is skipped when "TRG_A" is a
        // system trigger.
        if (systemTriggers.contains(trigger.Name, Qt::CaseInsensitive))
            continue;
        // A trigger with an empty body is skipped without a warning.
        if (!trigger.Body.isEmpty())
            ComputeTrigger(drop, create, phName, trigger.Name, trigger.Body, executeImmediate);
    }
    return true;
}

// ---- Scripts ----------------------------------------------------------------------------------

bool TdmQxDBManager::ExecDictScripts(const QString& code, const TQxDbDictTable* table, const TDbBuildOptions& options)
{
    const QString& onlyModule = options.SingleModule;
    const QString& onlyTable = options.SingleTable;
    // On Firebird, the statements that only read or change rows share one transaction, begun at
    // the first of them and committed ahead of any other statement and at the end: each other
    // statement still runs and is committed on its own, as its successors may need. A failed
    // statement is undone alone and the transaction goes on, so what ran before it stands as
    // when each statement was committed on its own. The other systems run each on its own.
    TVtSQLConnection* connection = SQLMetaData();
    // Statements share a transaction only when they are executed on Firebird and no transaction is
    // already open on the connection. A caller's open transaction is never joined or committed
    // here.
    const bool mayShare =
        options.ExecuteImmediate && GetConnectionSQLType(connection) == TSQLFirebird && !connection->InTransaction();
    bool shared = false;
    QString sharedBy;
    const auto commitShared = [&] {
        if (std::exchange(shared, false))
            connection->Commit();
    };
    // A statement other than SELECT, INSERT, UPDATE, DELETE or MERGE first commits any shared
    // transaction. A row statement starts one if none is open. For example, in the order INSERT,
    // UPDATE, CREATE, SELECT: the first two share a transaction, it is committed before CREATE,
    // and SELECT begins a new one.
    const auto beforeStatement = [&](const QString& statement, const QString& scriptName) {
        if (!mayShare)
            return;
        if (!StartsWithWord(statement,
                            {QLatin1StringView("SELECT"), QLatin1StringView("INSERT"), QLatin1StringView("UPDATE"),
                             QLatin1StringView("DELETE"), QLatin1StringView("MERGE")})) {
            commitShared();
        } else if (!shared) {
            connection->StartTransaction();
            shared = true;
        }
        // This remembers which script last ran a statement, for the message if the final commit
        // fails.
        sharedBy = scriptName;
    };
    // A cancel or an unexpected exception still commits what the shared transaction holds.
    auto commitLeft = Finally(commitShared);
    QList<TQxDbScript> readNow;
    // A script must have exactly this code and pass the module filter. Its object is compared with
    // SingleTable only when both are set. At table level the object must also name that table.
    for (const TQxDbScript& script : DictScripts(readNow)) {
        if (script.Code.isEmpty() || script.Code != code)
            continue;
        if (!onlyModule.isEmpty() && !SameName(script.ModuleName, onlyModule))
            continue;
        if (!script.Object.isEmpty() && !onlyTable.isEmpty() && !SameName(script.Object, onlyTable))
            continue;
        if (table && !SameName(script.Object, table->PhysicalName()))
            continue;
        // Progress is reported before the empty-text check, so an empty script still counts as a
        // step.
        if (!Advance(options.ProgressEvent, DQxDbManager::MsgExecScript(), script.Id))
            return false;
        if (script.Text.isEmpty())
            continue;
        try {
            // A failing script is logged, and the next script still runs.
            ExecScriptText(script.Text, options.ExecuteImmediate,
                           [&](const QString& statement) { beforeStatement(statement, script.Name); });
        } catch (const EDatabaseError& e) {
            AppendError(DQxDbManager::MsgExecScriptFallitaConMotivo()(script.Name, e.Message()));
        }
    }
    // The guard is dismissed and the commit is made here, so that a failed commit is logged and
    // not thrown.
    commitLeft.Dismiss();
    try {
        commitShared();
    } catch (const EDatabaseError& e) {
        AppendError(DQxDbManager::MsgExecScriptFallitaConMotivo()(sharedBy, e.Message()));
    }
    // This returns false only when the progress handler cancels.
    return true;
}

const QList<TQxDbScript>& TdmQxDBManager::DictScripts(QList<TQxDbScript>& readNow)
{
    const TSQLType sqlType = GetConnectionSQLType(SQLMetaData());
    // Outside a build the scripts are read on every call into the caller's list, and a reference
    // to that list is returned.
    if (!buildScope_) {
        readNow = Dict().Scripts(sqlType);
        return readNow;
    }
    // Within a build they are read once. Later calls reuse the list read at the first one.
    if (!buildScope_->Scripts)
        buildScope_->Scripts = Dict().Scripts(sqlType);
    return *buildScope_->Scripts;
}

void TdmQxDBManager::ExecScriptText(const QString& text, bool executeImmediate,
                                    const std::function<void(const QString& statement)>& beforeStatement)
{
    TStringList statements;
    // The text is split on the connection's script separator, and each statement is handled in
    // turn.
    SplitSQLScript(text, SQLScriptSeparator(), statements);
    for (int i = 0; i < statements.Count(); ++i) {
        const QString statement = statements.Strings(i);
        // The hook runs only when statements are executed. In script mode no transaction is opened
        // or committed.
        if (executeImmediate)
            beforeStatement(statement);
        AddScript(SqlExecScript(SQLMetaData(), statement, executeImmediate));
    }
}

}  // namespace corvix
