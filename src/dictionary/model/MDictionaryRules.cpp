// The rules of indexes, relations, triggers, scripts and layouts: the fields they may name, the
// one primary key of a table, their default names, and the system triggers' bodies. Every check
// runs before anything changes, so that a refused value leaves the object as it was.
#include "MDictionary.h"

#include "DictionaryObjects.h"
#include "Formats.h"
#include "UTrgUtils.h"

#include <array>
#include <functional>

namespace corvix {

using namespace dictionary;

namespace {

const QString kGeneric = QStringLiteral("GEN");
const QString kAutoClassFields = QStringLiteral("ACF");
const QString kAudit = QStringLiteral("SSA");
const QString kAutoContainers = QStringLiteral("AMC");

TArrayOfString FieldNames(const QString& list)
{
    TArrayOfString names;
    SplitStringToArray(QStringLiteral(";"), list, names, true);
    return names;
}

// The first name of the list that is no field of the table raises EPermaError with message, the
// name, the part's name and the table's class name.
void CheckFieldsExist(TDictTable* table, const QString& list, const TMessageFormat<QString, QString, QString>& message,
                      const QString& partName)
{
    for (const QString& name : FieldNames(list))
        if (!table->GetFieldByPhName(name))
            throw EPermaError(message(name, partName, table->GetTabLgName()));
}

// The stored table of that physical name, one count held; raises the lookup-table message
// naming the part when there is none.
TPermaHolder<TDictTable> LookupTable(TPermaConnector* connector, const QString& phName, const QString& partName)
{
    TPermaHolder<TDictTable> table(TDictTable::RetrieveByPhName(connector, phName));
    if (!table)
        throw EPermaError(WexgGlobal::MsgErrTabellaLookupRelNonEsiste()(phName, partName));
    return table;
}

// The name of a table's system trigger of that type.
QString SystemTriggerName(const TDictTable* table, const QString& typeId)
{
    return (table ? table->GetTabPhName() : QString()) + u'_' + typeId;
}

// A name derived by a setter is checked before the value that derives it is stored. The setters
// of a script's name and of the primary key's leave a name as it is without a check.
void CheckDerivedName(TPermaObject* object, const QString& name, const QString& current)
{
    if (name != current)
        CheckObjectName(object, name);
}

// The four systems that have a trigger body, in the order their bodies are generated.
constexpr std::array kBodySystems = {TSQLFirebird, TSQLMsSQL, TSQLOracle, TSQLDb2};

TVtPermaMemo* BodyOf(const TDictTrigger* trigger, TSQLType sqlType)
{
    switch (sqlType) {
    case TSQLFirebird: return trigger->TrgIb_;
    case TSQLMsSQL: return trigger->TrgMsSql_;
    case TSQLOracle: return trigger->TrgOracle_;
    case TSQLDb2: return trigger->TrgDb2_;
    default: return nullptr;
    }
}

QString AuditTrigger(TSQLType sqlType, int position, bool raiseIfMissing)
{
    const WexgGlobal::TProgramSettings& settings = Settings();
    return BuildServerSideAuditTrigger(sqlType, position, settings.AuditCreationTimeStampField,
                                       settings.AuditCreationUserIdField, settings.AuditLastUpdateTimeStampField,
                                       settings.AuditLastUpdateUserIdField, raiseIfMissing);
}

// The table's system trigger of that type for the database build: its own, else one built.
template <class Build>
void SystemTrigger(TDictTable* table, const QString& typeId, TSQLType sqlType, QString& triggerName, QString& trgBody,
                   Build build)
{
    triggerName = SystemTriggerName(table, typeId);
    trgBody.clear();
    if (TDictTrigger* trigger = table->GetTriggerByName(triggerName))
        trgBody = trigger->GetTrgBody(sqlType);
    else
        trgBody = build();
}

}  // namespace

// --- TDictIndex ----------------------------------------------------------------------------------

namespace {

QString PrimaryKeyName(TDictIndex* index)
{
    return QStringLiteral("PK_") + index->GetKeyLgTab();
}

void CheckKeyFields(TDictIndex* index, const QString& list)
{
    if (TDictTable* table = index->OwnerTable())
        CheckFieldsExist(table, list, WexgGlobal::MsgErrCampoDellIndiceNonEsiste(), index->GetKeyLgName());
}

}  // namespace

void TDictIndex::SetKeyLgName(const QString& value)
{
    CheckObjectName(this, value);
    const bool makesPrimary = !GetKeyPrimary() && SameName(value, PrimaryKeyName(this));
    if (makesPrimary)
        CheckKeyFields(this, GetKeyFlds());
    KeyLgName_->SetValue(StorageCase(value));
    if (makesPrimary)
        SetKeyPrimary(true);
}

void TDictIndex::SetKeyFlds(const QString& value)
{
    CheckKeyFields(this, value);
    KeyFlds_->SetValue(value);
}

void TDictIndex::SetKeyPrimary(bool value)
{
    const QString name = PrimaryKeyName(this);
    if (value) {
        CheckKeyFields(this, GetKeyFlds());
        CheckDerivedName(this, name, GetKeyLgName());
        if (TDictTable* table = OwnerTable()) {
            for (int i = 0; i < table->DictIndexeCount(); ++i)
                if (table->GetDictIndexes(i)->GetKeyPrimary())
                    table->GetDictIndexes(i)->SetKeyPrimary(false);
            for (const QString& field : GetIndexFieldNames())
                table->GetFieldByPhName(field)->SetFldRqd(true);
        }
        SetKeyUnique(true);
    }
    KeyPrimary_->SetValue(value);
    // With STORAGEUPPERCASE the stored name differs from the typed one, and the rename runs again.
    if (value && GetKeyLgName() != name)
        SetKeyLgName(name);
}

void TDictIndex::SetKeyUnique(bool value)
{
    if (!value && GetKeyPrimary())
        throw EPermaError(WexgGlobal::MsgErrNoTogliereUniqueAPrimaryKey());
    KeyUnique_->SetValue(value);
}

TArrayOfString TDictIndex::GetIndexFieldNames() const
{
    return FieldNames(GetKeyFlds());
}

// --- TDictRelation -------------------------------------------------------------------------------

namespace {

void CheckMode(const QString& mode, const QString& message)
{
    if (mode != u"C" && mode != u"B")
        throw EPermaError(message);
}

// The referenced table's physical name and fields joined by "_"; empty without either.
QString DefaultRelationName(const QString& lookTab, const QString& lookFields)
{
    if (lookTab.isEmpty() || lookFields.isEmpty())
        return {};
    return lookTab + u'_' + FieldNames(lookFields).join(u'_');
}

}  // namespace

void TDictRelation::SetRelUpdMode(const QString& value)
{
    CheckMode(value, WexgGlobal::MsgErrModAggiornamentoRelazioneErrata());
    RelUpdMode_->SetValue(value);
}

void TDictRelation::SetRelDelMode(const QString& value)
{
    CheckMode(value, WexgGlobal::MsgErrModCancellazioneRelazioneErrata());
    RelDelMode_->SetValue(value);
}

void TDictRelation::SetRelLgTFlds(const QString& value)
{
    if (TDictTable* table = OwnerTable())
        CheckFieldsExist(table, value, WexgGlobal::MsgErrCampoDellaRelazioneNonEsiste(), GetRelName());
    RelLgTFlds_->SetValue(value);
}

void TDictRelation::SetRelLookTab(const QString& value)
{
    if (!value.isEmpty())
        LookupTable(Connector(), value, GetRelName());
    const QString name = DefaultRelationName(value, GetRelLkTFlds());
    CheckObjectName(this, name);
    RelLookTab_->SetValue(value);
    RelName_->SetValue(StorageCase(name));
}

void TDictRelation::SetRelLkTFlds(const QString& value)
{
    // The referenced table is only read: its fields' own flags are the designer's business.
    if (!GetRelLookTab().isEmpty()) {
        TPermaHolder<TDictTable> table = LookupTable(Connector(), GetRelLookTab(), GetRelName());
        CheckFieldsExist(table.Get(), value, WexgGlobal::MsgErrCampoDellaRelazioneNonEsiste(), GetRelName());
    }
    const QString name = DefaultRelationName(GetRelLookTab(), value);
    CheckObjectName(this, name);
    RelLkTFlds_->SetValue(value);
    RelName_->SetValue(StorageCase(name));
}

TArrayOfString TDictRelation::GetRelationKeyFieldNames() const
{
    return FieldNames(GetRelLgTFlds());
}

TArrayOfString TDictRelation::GetRelationLookupFieldNames() const
{
    return FieldNames(GetRelLkTFlds());
}

void TDictRelation::AfterCreate()
{
    TVtPermaObject::AfterCreate();
    RelUpdMode_->SetValue(QStringLiteral("B"));
    RelDelMode_->SetValue(QStringLiteral("C"));
    RelActive_->SetValue(false);
}

// --- TDictTrigger --------------------------------------------------------------------------------

void TDictTrigger::SetTrgAuto(TDictTriggerType* value)
{
    const bool system = value && value->Id() != kGeneric;
    const QString name = system ? SystemTriggerName(OwnerTable(), value->Id()) : QString();
    if (system)
        CheckObjectName(this, name);
    TrgAuto_->SetValue(value);
    if (value && GetDescription().isEmpty())
        SetDescription(value->GetDescription());
    if (system)
        TrgName_->SetValue(StorageCase(name));
    UpdateSystemTrigger();
}

void TDictTrigger::SetTrgStLgTab(const QString& value)
{
    if (!value.isEmpty() && !RetrieveStored<TDictTable>(Connector(), value))
        throw EPermaError(WexgGlobal::MsgErrTabellaTriggerStoricoNonEsiste()(value, GetTrgName()));
    TrgStLgTab_->SetValue(value);
}

void TDictTrigger::SetTrgStFld(const QString& value)
{
    if (TDictTable* table = OwnerTable())
        CheckFieldsExist(table, value, WexgGlobal::MsgErrCampoDelTriggerNonEsiste(), GetTrgName());
    TrgStFld_->SetValue(value);
}

QString TDictTrigger::GetTrgBody(TSQLType sqlType) const
{
    TVtPermaMemo* body = BodyOf(this, sqlType);
    return body ? body->Value() : QString();
}

void TDictTrigger::UpdateSystemTrigger()
{
    TDictTriggerType* type = GetTrgAuto();
    TDictTable* table = OwnerTable();
    if (!type || !table)
        return;
    std::function<QString(TSQLType)> build;
    const QString id = type->Id();
    const int position = GetPosition();
    if (id == kAutoClassFields && table->ContainsReferencesNullable())
        build = [&](TSQLType s) { return BuildAutoClassFieldsTrigger(s, table, position, false); };
    else if (id == kAudit && table->HasAuditingFields())
        build = [&](TSQLType s) { return AuditTrigger(s, position, false); };
    else if (id == kAutoContainers && table->ContainsMasterReferences())
        build = [&](TSQLType s) { return BuildAutoContainersTrigger(s, table, position, false); };
    if (!build)
        return;
    // The owner qualifies, so a body is empty only when the system's template is missing: the
    // body generated where it was found stays.
    for (TSQLType sqlType : kBodySystems) {
        const QString body = build(sqlType);
        if (!body.isEmpty())
            BodyOf(this, sqlType)->SetValue(body);
    }
}

// --- TDictTable ----------------------------------------------------------------------------------

void TDictTable::GetTriggerForAutoClassFields(TSQLType sqlType, QString& triggerName, QString& trgBody)
{
    SystemTrigger(this, kAutoClassFields, sqlType, triggerName, trgBody,
                  [&] { return BuildAutoClassFieldsTrigger(sqlType, this, 0, true); });
}

void TDictTable::GetTriggerForAutoContainers(TSQLType sqlType, QString& triggerName, QString& trgBody)
{
    SystemTrigger(this, kAutoContainers, sqlType, triggerName, trgBody,
                  [&] { return BuildAutoContainersTrigger(sqlType, this, 0, true); });
}

void TDictTable::GetTriggerForAudit(TSQLType sqlType, QString& triggerName, QString& trgBody)
{
    SystemTrigger(this, kAudit, sqlType, triggerName, trgBody, [&] { return AuditTrigger(sqlType, 0, true); });
}

bool TDictTable::ContainsReferencesNullable()
{
    for (int i = 0; i < DictFieldCount(); ++i)
        if (IsAutoClassField(GetDictFields(i)))
            return true;
    return false;
}

bool TDictTable::ContainsMasterReferences()
{
    for (int i = 0; i < DictFieldCount(); ++i)
        if (IsAutoContainerField(GetDictFields(i)))
            return true;
    return false;
}

bool TDictTable::HasAuditingFields()
{
    const WexgGlobal::TProgramSettings& settings = Settings();
    const auto pair = [this](const QString& timeStamp, const QString& userId) {
        return GetFieldByPhName(timeStamp) && GetFieldByPhName(userId);
    };
    return (settings.AddTriggersForAudit &&
            pair(settings.AuditCreationTimeStampField, settings.AuditCreationUserIdField)) ||
           pair(settings.AuditLastUpdateTimeStampField, settings.AuditLastUpdateUserIdField);
}

// --- TDictScript ---------------------------------------------------------------------------------

namespace {

bool IsTableScript(const TDictScriptType* type)
{
    return type && (type->Id() == u"BCT" || type->Id() == u"ACT");
}

// The type Id + "_" + the object upper-cased; empty (the name stays) without either.
QString DefaultScriptName(const TDictScriptType* type, const QString& object)
{
    return type && !object.isEmpty() ? type->Id() + u'_' + object.toUpper() : QString();
}

}  // namespace

void TDictScript::SetScriptType(TDictScriptType* value)
{
    if (value == GetScriptType())
        return;
    const QString object = IsTableScript(value) ? GetScriptObject() : QString();
    const QString name = DefaultScriptName(value, object);
    if (!name.isEmpty())
        CheckDerivedName(this, name, GetScLgName());
    ScriptType_->SetValue(value);
    if (!IsTableScript(value))
        SetScriptObject(QString());
    if (!name.isEmpty())
        SetScLgName(name);
}

void TDictScript::SetScriptObject(const QString& value)
{
    if (!value.isEmpty())
        LookupTable(Connector(), value, GetScLgName());
    const QString name = DefaultScriptName(GetScriptType(), value);
    if (!name.isEmpty())
        CheckDerivedName(this, name, GetScLgName());
    ScriptObject_->SetValue(value);
    if (!name.isEmpty())
        SetScLgName(name);
}

// --- TDictLayout ---------------------------------------------------------------------------------

void TDictLayout::SetLayObject(const QString& value)
{
    if (value != u"M" && value != u"E")
        throw EPermaError(WexgGlobal::MsgErrLayoutObjMappaErrato());
    const QString owner = OwnerTable() ? OwnerTable()->GetTabLgName() : QString();
    const QString previous = GetLayObject();
    LayObject_->SetValue(value);
    // A name typed by hand is kept.
    if (GetLayLgName().isEmpty() || GetLayLgName() == owner + u'_' + previous)
        SetLayLgName(owner + u'_' + value);
}

void TDictLayout::SetLayStdType(const QString& value)
{
    if (value != u"L" && value != u"T" && value != u"C")
        throw EPermaError(WexgGlobal::MsgErrLayoutStdErrato());
    LayStdType_->SetValue(value);
}

void TDictLayout::SetLayLgName(const QString& value)
{
    const bool describedByName = GetDescription() == GetLayLgName();
    LayLgName_->SetValue(value);
    if (describedByName || GetDescription().isEmpty())
        SetDescription(value);
}

}  // namespace corvix
