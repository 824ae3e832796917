/*
 * The exposer leaves its dictionary-aware behavior to its TVtExposerRules member, and each hook
 * calls the base exposer and the rules in a fixed order. When it opens with no fields yet, a
 * nested exposer first copies its dictionary-aware master's settings, then passes them on and
 * resets the dictionary flag so the attributes load again. Posting a field lets the rules point a
 * typed ".Id" reference at its object, and restoring a record buffer undoes references before
 * values. Data events are dropped while the rules update field attributes.
 */
#include "VtPermaExposer.h"

#include "PermaBlobStream.h"
#include "PermaObject.h"
#include "PermaRegistry.h"
#include "VtFields.h"
#include "VtPermaPersistence.h"
#include "db/Fields.h"

namespace corvix {

namespace {

// Null for a null object or for one that is not a TPermaObject.
TPermaConnector* ConnectorOf(TObject* object)
{
    auto* persistent = dynamic_cast<TPermaObject*>(object);
    return persistent ? persistent->Connector() : nullptr;
}

}  // namespace

// Under a TDataSetField the reference stop level is 0. The exposer takes the master's
// OnIncludeField handler only when the master is dictionary-aware and has one; otherwise it takes
// the master's field options without foRecurseNesting.
TVtPermaExposer::TVtPermaExposer(TComponent* owner) : TPermaExposer(owner), rules_(this)
{
    SetNestedDataSetClass(&TVtPermaExposer::staticMetaObject);
    if (auto* field = qobject_cast<TDataSetField*>(owner)) {
        rules_.IncludeFieldOptions()->SetReferenceStopLevel(0);
        if (auto* master = dynamic_cast<TPermaCustomExposer*>(field->DataSet())) {
            if (VtExposerRulesOf(master) && master->OnIncludeField)
                OnIncludeField = master->OnIncludeField;
            else
                SetFieldOptions(master->FieldOptions() & ~TPermaExposerFieldOptions(foRecurseNesting));
        }
    }
    // The options become exactly eoAutoApply and eoSyncEdit.
    SetOptions(TPermaExposerOptions(eoAutoApply) | eoSyncEdit);
}

TVtPermaExposer::~TVtPermaExposer()
{
    Destroying();
    Close();
}

void TVtPermaExposer::SetGetDictionaryAttributes(bool value)
{
    // An unchanged value returns early, so nested datasets are not walked again.
    if (value == rules_.GetDictionaryAttributes)
        return;
    rules_.GetDictionaryAttributes = value;
    rules_.PassIncludeSettings();
}

QString TVtPermaExposer::VtClassName()
{
    return rules_.VtClassName(Subject());
}

void TVtPermaExposer::SetSubject(TObject* value)
{
    // The handler sees the new subject before the base exposer takes it.
    if (OnChangingSubject)
        OnChangingSubject(this, value);
    TPermaExposer::SetSubject(value);
}

void TVtPermaExposer::LoadDictionaryAttributes()
{
    QString className;
    // The current object's class is used only outside content mode; with none of the three sources
    // the name stays empty.
    if (ObjectClass())
        className = ClassNameOf(ObjectClass());
    else if (!ObjectClassName().isEmpty())
        className = ObjectClassName();
    else if (!InContent() && CurrentObject())
        className = CurrentObject()->ClassName();
    rules_.LoadDictionaryAttributes(className);
}

std::unique_ptr<TStream> TVtPermaExposer::CreateBlobStream(TField* field, TBlobStreamMode mode)
{
    return std::make_unique<TVtPermaBlobStream>(field, mode);
}

void TVtPermaExposer::DataEvent(TDataEvent event, qintptr info)
{
    // Attribute updates by the rules would otherwise raise data events of their own.
    if (rules_.IgnoringDataEvents())
        return;
    TPermaExposer::DataEvent(event, info);
}

void TVtPermaExposer::DoIncludeField(const QString& fieldName, bool& include)
{
    // A handler, when set, replaces the depth rule entirely.
    if (OnIncludeField)
        TPermaExposer::DoIncludeField(fieldName, include);
    else
        rules_.IncludeField(fieldName, include);
}

bool TVtPermaExposer::DoAddClassFieldDef(const QString& fieldName)
{
    // The property is skipped when either the base exposer or the depth break says so.
    return TPermaExposer::DoAddClassFieldDef(fieldName) || rules_.BreakClassFieldDef(fieldName);
}

void TVtPermaExposer::InitFieldDef(TFieldDef* fieldDef)
{
    TPermaExposer::InitFieldDef(fieldDef);
    rules_.InitFieldDef(fieldDef);
}

void TVtPermaExposer::InitField(TField* field)
{
    TPermaExposer::InitField(field);
    rules_.InitField(field);
}

void TVtPermaExposer::InternalOpen()
{
    // Master settings are copied only while no fields exist, so fields already defined keep their
    // own settings.
    const bool hadFields = FieldCount() > 0;
    if (!hadFields) {
        // A nested exposer takes over the settings of its dictionary-aware master.
        auto* master = DataSetField() ? dynamic_cast<TPermaCustomExposer*>(DataSetField()->DataSet()) : nullptr;
        if (TVtExposerRules* masterRules = VtExposerRulesOf(master)) {
            rules_.GetDictionaryAttributes = masterRules->GetDictionaryAttributes;
            rules_.IncludeFieldOptions()->Assign(masterRules->IncludeFieldOptions());
        }
    }
    TPermaExposer::InternalOpen();
    if (!hadFields) {
        rules_.PassIncludeSettings();
        // Cleared so that the load below reads the attributes of the new fields.
        rules_.DictionaryAttrUpdated = false;
    }
    if (rules_.GetDictionaryAttributes)
        LoadDictionaryAttributes();
}

void TVtPermaExposer::PostFieldValue(TField* field)
{
    TPermaExposer::PostFieldValue(field);
    // Runs after the base post so the rules see the posted value.
    rules_.PostReferenceField(field, ReferenceConnector());
}

void TVtPermaExposer::WriteFieldValue(TField* field, TObject* object, const QVariant& value)
{
    if (rules_.SkipsWrite(field))
        return;
    TPermaExposer::WriteFieldValue(field, object, value);
}

void TVtPermaExposer::RestoreRecordBuffer(TPermaRecordBuffer* buffer)
{
    // References go back to the recorded ids before the base exposer restores the recorded values.
    rules_.UndoReferences(buffer, ReferenceConnector());
    TPermaExposer::RestoreRecordBuffer(buffer);
}

TPermaConnector* TVtPermaExposer::ReferenceConnector()
{
    if (TPermaConnector* connector = ConnectorOf(Subject()))
        return connector;
    if (TPermaConnector* connector = ConnectorOf(CurrentObject()))
        return connector;
    // The master link is consulted only when a master source is set.
    return MasterSource() ? ConnectorOf(MasterLink()->Subject()) : nullptr;
}

void TVtPermaExposer::DoAfterPostField(TField* field)
{
    // The rules react before the base exposer raises its event.
    rules_.AfterPostField(field);
    TPermaExposer::DoAfterPostField(field);
}

void TVtPermaExposer::DoAfterScroll()
{
    rules_.AfterScroll();
    TPermaExposer::DoAfterScroll();
}

void TVtPermaExposer::DoAfterCancel()
{
    rules_.AfterCancel();
    TPermaExposer::DoAfterCancel();
}

void TVtPermaExposer::DoBeforePost()
{
    TPermaExposer::DoBeforePost();
    // Here the base exposer runs first and the rules check afterwards.
    rules_.BeforePost();
}

}  // namespace corvix
