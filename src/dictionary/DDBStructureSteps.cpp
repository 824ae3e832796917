// The build's passes over the dictionary tables' dependents: relations and reference foreign
// keys, triggers (the system ones from the settings, then the table's own), and SQL scripts.

#include "DDBStructure.h"

#include "DictionaryObjects.h"
#include "Formats.h"
#include "MDictionary.h"
#include "PermaConnector.h"
#include "PermaQuery.h"
#include "UTrgUtils.h"
#include "VtDBXpress.h"
#include "WexgGlobal.h"

namespace corvix {

using dictionary::RetrieveStored;
using dictionary::SameName;

// ---- Relations --------------------------------------------------------------------------------

bool TdmDBStructure::ComputeRelations(bool dropRelation, bool createRelation, const TDbBuildOptions& options)
{
    // The progress text follows createRelation alone, so a call with both drop and create reports
    // creation, and a call with neither reports deletion.
    const TMessageFormat<QString> progressText =
        createRelation ? DQxDbManager::MsgCreaRelazioniClasse() : DQxDbManager::MsgEliminaRelazioniClasse();
    // The metadata is reopened before the walk and again only after a complete one; a walk stopped
    // by the progress or by a table returns false without the second reopen.
    ReopenMetadata();
    const bool done = ForEachTable([&](TDictTable* table) {
        if (!Advance(options.ProgressEvent, progressText, table->GetTabLgName()))
            return false;
        // The filters limit the dictionary relations too, so that a build of one table touches
        // only that table's constraints.
        if (!PassesFilters(table, options.SingleTable, options.SingleModule))
            return true;
        // For perma objects, each table that IsDictTable accepts with an empty physical name also
        // gets the foreign keys of its reference fields. That call's answer is not checked, so
        // only the dictionary relations' progress can stop the walk.
        if (options.ForPermaObjects && IsDictTable({}, table))
            ComputePOTableRelations(table, dropRelation, createRelation, options.ExecuteImmediate);
        // The filters are checked before this call, so a filtered-out table still takes its
        // progress step and lets the walk go on.
        return ComputeTableRelations(table, dropRelation, createRelation, options);
    });
    if (!done)
        return false;
    ReopenMetadata();
    return true;
}

bool TdmDBStructure::ComputeTableRelations(TDictTable* table, bool drop, bool create, const TDbBuildOptions& options)
{
    // A table without dictionary relations returns before ReopenMetadata, so the metadata is
    // reopened only for tables that have some.
    if (table->DictRelationCount() == 0)
        return true;
    ReopenMetadata();
    for (int i = 0; i < table->DictRelationCount(); ++i) {
        TDictRelation* relation = table->GetDictRelations(i);
        const QString name = relation->GetRelName();
        // Each relation is its own progress step, named after the relation. A stop here leaves
        // this table's earlier relations already computed.
        if (!Advance(options.ProgressEvent, DQxDbManager::MsgCreaRelazione(), name))
            return false;
        // The detail is the owner's table, whatever its class is called.
        ComputeRelation(drop, create, name, relation->GetRelLookTab(), table->GetTabPhName(), relation->GetRelLkTFlds(),
                        relation->GetRelLgTFlds(), relation->GetRelUpdMode(), relation->GetRelDelMode(),
                        relation->GetRelWithCheck(), options.ExecuteImmediate);
    }
    return true;
}

bool TdmDBStructure::ComputePOTableRelations(TDictTable* table, bool drop, bool create, bool executeImmediate)
{
    const QString phName = table->GetTabPhName();
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* field = table->GetDictFields(i);
        // A reference to an embedded class is one column of this table: no key.
        if (field->GetFldInherited() || !field->IsReferenceField() || field->FieldKind() == fkCalculated)
            continue;
        const QString fieldName = field->GetFldPhName();
        // A field with a container gets the detail form of the key name, and any other field the
        // plain form. Both are built from the table's and the field's physical names.
        const QString constraintName = field->GetFldContainer().isEmpty()
                                           ? WexgGlobal::ForeignKeyName(phName, fieldName)
                                           : WexgGlobal::DetailForeignKeyName(phName, fieldName);
        // The key pairs this table's columns "<field>Class" and "<field>ID" with "Class" and "ID"
        // of the referenced table; for example, a field Owner gives "OwnerClass;OwnerID". Both
        // rule arguments are "B" and the check flag is true.
        ComputeRelation(drop, create, constraintName, field->GetFldLkTable(), phName, QStringLiteral("Class;ID"),
                        fieldName + QStringLiteral("Class;") + fieldName + QStringLiteral("ID"), QStringLiteral("B"),
                        QStringLiteral("B"), true, executeImmediate);
    }
    // No path here answers false, so the PO keys never stop a walk through the progress.
    return true;
}

bool TdmDBStructure::ComputePORelations(const QString& tableName, bool dropRelation, bool createRelation,
                                        const TDbBuildOptions& options)
{
    // The name is looked up among the stored dictionary tables. An unknown one is logged as an
    // error and answers false, while a table outside the filters answers true without computing
    // anything.
    const TPermaHolder<TDictTable> table = RetrieveStored<TDictTable>(Dictionary(), tableName);
    if (!table) {
        AppendError(WexgGlobal::MsgErrTabellaNonEsiste()(tableName));
        return false;
    }
    if (!PassesFilters(table.Get(), options.SingleTable, options.SingleModule))
        return true;
    return ComputePOTableRelations(table.Get(), dropRelation, createRelation, options.ExecuteImmediate);
}

// ---- Triggers ---------------------------------------------------------------------------------

bool TdmDBStructure::ComputeTriggers(bool dropTrigger, bool createTrigger, const TDbBuildOptions& options)
{
    const TMessageFormat<QString> progressText =
        createTrigger ? DQxDbManager::MsgCreaTrigger() : DQxDbManager::MsgEliminaTrigger();
    // Unlike ComputeRelations, the trigger templates are cleared at each call, and the Finally
    // guard reopens the metadata on every exit, including a stop or an exception.
    ClearTriggerTemplates();
    ReopenMetadata();
    const auto reconnect = Finally([this] { ReopenMetadata(); });
    return ForEachTable([&](TDictTable* table) {
        // Tables that IsDictTable rejects are skipped before any progress step, so they never
        // count as steps.
        if (!IsDictTable({}, table))
            return true;
        if (!Advance(options.ProgressEvent, progressText, table->GetTabLgName()))
            return false;
        return !PassesFilters(table, options.SingleTable, options.SingleModule) ||
               ComputeTableTriggers(table, dropTrigger, createTrigger, options);
    });
}

bool TdmDBStructure::ComputeTableTriggers(TDictTable* table, bool drop, bool create, const TDbBuildOptions& options)
{
    const bool executeImmediate = options.ExecuteImmediate;
    // The connection's SQL type is read once per table and chooses the text of both the system
    // triggers and the table's own triggers.
    const TSQLType sqlType = GetConnectionSQLType(SQLMetaData());
    const QString phName = table->GetTabPhName();
    const WexgGlobal::TProgramSettings& settings = WexgGlobal::ProgramSettings();
    // The system triggers come from the settings; a table's own trigger of the same name only
    // gives its text, so each is applied once.
    QStringList systemTriggers;
    // The name is recorded even when the body is empty, so a table trigger with that name is still
    // skipped although no system text was applied.
    const auto applySystem = [&](void (TDictTable::*get)(TSQLType, QString&, QString&)) {
        QString name;
        QString body;
        (table->*get)(sqlType, name, body);
        systemTriggers << name;
        if (body.isEmpty())
            AppendWarning(DQxDbManager::MsgTriggerSistemaSenzaTesto()(name, SQLTypeToStr(sqlType)));
        else
            ComputeTrigger(drop, create, phName, name, body, executeImmediate);
    };
    // The system triggers go in a fixed order (auto class fields, auto containers, audit), each
    // gated by a program setting and a property of the table.
    if (settings.AutoClassFields && table->ContainsReferencesNullable())
        applySystem(&TDictTable::GetTriggerForAutoClassFields);
    if (settings.AddTriggersForAutoContainers && table->ContainsMasterReferences())
        applySystem(&TDictTable::GetTriggerForAutoContainers);
    if (settings.AddTriggersForAudit && table->HasAuditingFields())
        applySystem(&TDictTable::GetTriggerForAudit);

    // This text follows drop, while ComputeTriggers follows createTrigger: when both are true, the
    // table step reports creation and each trigger step reports deletion.
    const TMessageFormat<QString> progressText =
        drop ? DQxDbManager::MsgEliminaTrigger() : DQxDbManager::MsgCreaTrigger();
    for (int i = 0; i < table->DictTriggerCount(); ++i) {
        TDictTrigger* trigger = table->GetDictTriggers(i);
        const QString name = trigger->GetTrgName();
        // The progress step comes before the name check, so triggers that share a system trigger's
        // name still count as steps.
        if (!Advance(options.ProgressEvent, progressText, name))
            return false;
        if (systemTriggers.contains(name, Qt::CaseInsensitive))
            continue;
        const QString body = trigger->GetTrgBody(sqlType);
        // A table trigger with no text for this SQL type is skipped without the warning that
        // system triggers get.
        if (!body.isEmpty())
            ComputeTrigger(drop, create, phName, name, body, executeImmediate);
    }
    return true;
}

// ---- Scripts ----------------------------------------------------------------------------------

bool TdmDBStructure::ExecDictScripts(const QString& code, TDictTable* table, const TDbBuildOptions& options)
{
    const QString& onlyModule = options.SingleModule;
    const QString& onlyTable = options.SingleTable;
    // The scripts are queried afresh on each call, in help-number order.
    const std::unique_ptr<TPermaQuery> scripts = OpenDictQuery(&TDictScript::staticMetaObject);
    for (int i = 0; i < scripts->ObjectCount(); ++i) {
        auto* script = CheckedCast<TDictScript>(scripts->Objects(i));
        const TDictScriptType* type = script->GetScriptType();
        const QString object = script->GetScriptObject();
        if (!type || type->Id() != code)
            continue;
        if (!onlyModule.isEmpty() && !SameName(script->GetModuleName(), onlyModule))
            continue;
        // A script without an object passes the table filter; one with an object must match the
        // single table when that filter is set.
        if (!object.isEmpty() && !onlyTable.isEmpty() && !SameName(object, onlyTable))
            continue;
        // When a table is given, the object must name that table's physical name, so scripts
        // without an object are left out; without a table, scripts tied to tables still run within
        // the filters.
        if (table && !SameName(object, table->GetTabPhName()))
            continue;
        // The progress step is named by the script's Id, not by its logical name.
        if (!Advance(options.ProgressEvent, DQxDbManager::MsgExecScript(), script->Id()))
            return false;
        ExecDictScript(script, options.ExecuteImmediate);
    }
    return true;
}

void TdmDBStructure::ExecDictScript(TDictScript* script, bool executeImmediate)
{
    QString text;
    // The text is chosen by the connection's SQL type; NexusDB has none, so nothing runs for it.
    switch (GetConnectionSQLType(SQLMetaData())) {
    case TSQLFirebird: text = script->GetScIB(); break;
    case TSQLMsSQL: text = script->GetScMsSql(); break;
    case TSQLOracle: text = script->GetScOracle(); break;
    case TSQLDb2: text = script->GetScDb2(); break;
    case TSQLNexusDB: break;
    }
    if (text.isEmpty())
        return;
    // Only EDatabaseError is caught and logged with the script's logical name; any other exception
    // leaves the build.
    try {
        ExecScriptText(text, executeImmediate);
    } catch (const EDatabaseError& e) {
        AppendError(DQxDbManager::MsgExecScriptFallitaConMotivo()(script->GetScLgName(), e.Message()));
    }
}

void TdmDBStructure::ExecScriptText(const QString& text, bool executeImmediate)
{
    TStringList statements;
    // The text is split on the manager's separator, and each statement is added as a separate
    // script entry that carries the executeImmediate flag.
    SplitSQLScript(text, SQLScriptSeparator(), statements);
    for (int i = 0; i < statements.Count(); ++i)
        AddScript(SqlExecScript(SQLMetaData(), statements.Strings(i), executeImmediate));
}

}  // namespace corvix
