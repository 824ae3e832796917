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

bool TdmDBStructure::ComputeRelations(bool dropRelation, bool createRelation, bool forPermaObjects,
                                      bool executeImmediate, const QString& onlyTable, const QString& onlyModule,
                                      const TVtProgressEvent& progressEvent)
{
    const TMessageFormat<QString> progressText =
        createRelation ? DQxDbManager::MsgCreaRelazioniClasse() : DQxDbManager::MsgEliminaRelazioniClasse();
    ReopenMetadata();
    const bool done = ForEachTable([&](TDictTable* table) {
        if (!Advance(progressEvent, progressText, table->GetTabLgName()))
            return false;
        // The filters limit the dictionary relations too, so that a build of one table touches
        // only that table's constraints.
        if (!PassesFilters(table, onlyTable, onlyModule))
            return true;
        if (forPermaObjects && IsDictTable({}, table))
            ComputePOTableRelations(table, dropRelation, createRelation, executeImmediate);
        return ComputeTableRelations(table, dropRelation, createRelation, executeImmediate, progressEvent);
    });
    if (!done)
        return false;
    ReopenMetadata();
    return true;
}

bool TdmDBStructure::ComputeTableRelations(TDictTable* table, bool drop, bool create, bool executeImmediate,
                                           const TVtProgressEvent& progressEvent)
{
    if (table->DictRelationCount() == 0)
        return true;
    ReopenMetadata();
    for (int i = 0; i < table->DictRelationCount(); ++i) {
        TDictRelation* relation = table->GetDictRelations(i);
        const QString name = relation->GetRelName();
        if (!Advance(progressEvent, DQxDbManager::MsgCreaRelazione(), name))
            return false;
        // The detail is the owner's table, whatever its class is called.
        ComputeRelation(drop, create, name, relation->GetRelLookTab(), table->GetTabPhName(), relation->GetRelLkTFlds(),
                        relation->GetRelLgTFlds(), relation->GetRelUpdMode(), relation->GetRelDelMode(),
                        relation->GetRelWithCheck(), executeImmediate);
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
        const QString constraintName = field->GetFldContainer().isEmpty()
                                           ? WexgGlobal::ForeignKeyName(phName, fieldName)
                                           : WexgGlobal::DetailForeignKeyName(phName, fieldName);
        ComputeRelation(drop, create, constraintName, field->GetFldLkTable(), phName, QStringLiteral("Class;ID"),
                        fieldName + QStringLiteral("Class;") + fieldName + QStringLiteral("ID"), QStringLiteral("B"),
                        QStringLiteral("B"), true, executeImmediate);
    }
    return true;
}

bool TdmDBStructure::ComputePORelations(const QString& tableName, bool dropRelation, bool createRelation,
                                        bool executeImmediate, const QString& onlyTable, const QString& onlyModule)
{
    const TPermaHolder<TDictTable> table = RetrieveStored<TDictTable>(Dictionary(), tableName);
    if (!table) {
        AppendError(WexgGlobal::MsgErrTabellaNonEsiste()(tableName));
        return false;
    }
    if (!PassesFilters(table.Get(), onlyTable, onlyModule))
        return true;
    return ComputePOTableRelations(table.Get(), dropRelation, createRelation, executeImmediate);
}

// ---- Triggers ---------------------------------------------------------------------------------

bool TdmDBStructure::ComputeTriggers(bool dropTrigger, bool createTrigger, bool executeImmediate,
                                     const QString& onlyTable, const QString& onlyModule,
                                     const TVtProgressEvent& progressEvent)
{
    const TMessageFormat<QString> progressText =
        createTrigger ? DQxDbManager::MsgCreaTrigger() : DQxDbManager::MsgEliminaTrigger();
    ClearTriggerTemplates();
    ReopenMetadata();
    const auto reconnect = Finally([this] { ReopenMetadata(); });
    return ForEachTable([&](TDictTable* table) {
        if (!IsDictTable({}, table))
            return true;
        if (!Advance(progressEvent, progressText, table->GetTabLgName()))
            return false;
        return !PassesFilters(table, onlyTable, onlyModule) ||
               ComputeTableTriggers(table, dropTrigger, createTrigger, executeImmediate, progressEvent);
    });
}

bool TdmDBStructure::ComputeTableTriggers(TDictTable* table, bool drop, bool create, bool executeImmediate,
                                          const TVtProgressEvent& progressEvent)
{
    const TSQLType sqlType = GetConnectionSQLType(SQLMetaData());
    const QString phName = table->GetTabPhName();
    const WexgGlobal::TProgramSettings& settings = WexgGlobal::ProgramSettings();
    // The system triggers come from the settings; a table's own trigger of the same name only
    // gives its text, so each is applied once.
    QStringList systemTriggers;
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
    if (settings.AutoClassFields && table->ContainsReferencesNullable())
        applySystem(&TDictTable::GetTriggerForAutoClassFields);
    if (settings.AddTriggersForAutoContainers && table->ContainsMasterReferences())
        applySystem(&TDictTable::GetTriggerForAutoContainers);
    if (settings.AddTriggersForAudit && table->HasAuditingFields())
        applySystem(&TDictTable::GetTriggerForAudit);

    const TMessageFormat<QString> progressText =
        drop ? DQxDbManager::MsgEliminaTrigger() : DQxDbManager::MsgCreaTrigger();
    for (int i = 0; i < table->DictTriggerCount(); ++i) {
        TDictTrigger* trigger = table->GetDictTriggers(i);
        const QString name = trigger->GetTrgName();
        if (!Advance(progressEvent, progressText, name))
            return false;
        if (systemTriggers.contains(name, Qt::CaseInsensitive))
            continue;
        const QString body = trigger->GetTrgBody(sqlType);
        if (!body.isEmpty())
            ComputeTrigger(drop, create, phName, name, body, executeImmediate);
    }
    return true;
}

// ---- Scripts ----------------------------------------------------------------------------------

bool TdmDBStructure::ExecDictScripts(const QString& code, const QString& onlyModule, const QString& onlyTable,
                                     TDictTable* table, bool executeImmediate, const TVtProgressEvent& progressEvent)
{
    const std::unique_ptr<TPermaQuery> scripts = OpenDictQuery(&TDictScript::staticMetaObject);
    for (int i = 0; i < scripts->ObjectCount(); ++i) {
        auto* script = CheckedCast<TDictScript>(scripts->Objects(i));
        const TDictScriptType* type = script->GetScriptType();
        const QString object = script->GetScriptObject();
        if (!type || type->Id() != code)
            continue;
        if (!onlyModule.isEmpty() && !SameName(script->GetModuleName(), onlyModule))
            continue;
        if (!object.isEmpty() && !onlyTable.isEmpty() && !SameName(object, onlyTable))
            continue;
        if (table && !SameName(object, table->GetTabPhName()))
            continue;
        if (!Advance(progressEvent, DQxDbManager::MsgExecScript(), script->Id()))
            return false;
        ExecDictScript(script, executeImmediate);
    }
    return true;
}

void TdmDBStructure::ExecDictScript(TDictScript* script, bool executeImmediate)
{
    QString text;
    switch (GetConnectionSQLType(SQLMetaData())) {
    case TSQLFirebird: text = script->GetScIB(); break;
    case TSQLMsSQL: text = script->GetScMsSql(); break;
    case TSQLOracle: text = script->GetScOracle(); break;
    case TSQLDb2: text = script->GetScDb2(); break;
    case TSQLNexusDB: break;
    }
    if (text.isEmpty())
        return;
    try {
        ExecScriptText(text, executeImmediate);
    } catch (const EDatabaseError& e) {
        AppendError(DQxDbManager::MsgExecScriptFallitaConMotivo()(script->GetScLgName(), e.Message()));
    }
}

void TdmDBStructure::ExecScriptText(const QString& text, bool executeImmediate)
{
    TStringList statements;
    SplitSQLScript(text, SQLScriptSeparator(), statements);
    for (int i = 0; i < statements.Count(); ++i)
        AddScript(SqlExecScript(SQLMetaData(), statements.Strings(i), executeImmediate));
}

}  // namespace corvix
