/*
 * Adds business-object behaviour to an object exposer: which fields its definitions include, how
 * fields under references are hidden, labelled and posted, and which field attributes follow the
 * current object. The include options are a named child component of the exposer, which lets
 * VtExposerRulesOf find the rules from an exposer alone, and their changes clear the field
 * definitions. Reference key fields, named "<reference>.Id", are written through
 * SetReferenceByValue and restored by UndoReferences. PassIncludeSettings hands the settings down
 * to nested exposers.
 */
#include "VtExposerRules.h"

#include "PermaElements.h"
#include "PermaExposer.h"
#include "PermaFieldDefs.h"
#include "PermaModel.h"
#include "Reflection.h"
#include "StringList.h"
#include "VtClasses.h"
#include "VtCommonMessages.h"
#include "VtDictionary.h"
#include "VtFields.h"
#include "VtPermaPersistence.h"
#include "db/Fields.h"

#include <QScopedValueRollback>

namespace corvix {

using namespace VtCommonMessages;

namespace {

bool IsBusinessClass(TClass cls)
{
    // Null gives false; otherwise the class must inherit from TVtPermaObject.
    return cls && ClassInheritsFrom(cls, &TVtPermaObject::staticMetaObject);
}

bool IsIdOrDescription(const QString& text)
{
    return text.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0 ||
           text.compare(QLatin1String("Description"), Qt::CaseInsensitive) == 0;
}

// Captions of one property of a business class; later calls override earlier ones.
void ApplyCaptions(TField* field, TClass cls, const QString& propertyName)
{
    if (!IsBusinessClass(cls))
        return;
    const TVtPermaObjectInfo& info = VtPermaObjectInfo(cls);
    // An empty text never overrides, so an earlier caption stays unless a later call has one.
    if (const QString label = info.GetDisplayLabel(propertyName); !label.isEmpty())
        field->SetDisplayLabel(label);
    if (const QString caption = info.GetEditCaption(propertyName); !caption.isEmpty())
        SetStrPropIfPublished(field, QStringLiteral("EditCaption"), caption);
    if (const QString title = info.GetColumnTitle(propertyName); !title.isEmpty())
        SetStrPropIfPublished(field, QStringLiteral("ColumnTitle"), title);
}

// The class a published object property holds, or null.
TClass PropertyClass(TClass cls, const QString& name)
{
    const TPropInfo* prop = cls ? GetPropInfo(cls, name) : nullptr;
    // Null for a missing property and for one that is not object-typed.
    return prop && prop->Kind == tkClass ? prop->PropClass : nullptr;
}

// The id a reference holds; the text of any other attribute.
QString ReferenceText(TPermaAttribute* attribute)
{
    // A reference gives the id it holds, so two references to the same object give equal text.
    if (auto* reference = dynamic_cast<TPermaReference*>(attribute))
        return reference->ObjectId();
    return attribute->GetAsString();
}

QString AfterLastPoint(const QString& name)
{
    // Without a point lastIndexOf gives -1 and the whole name returns: "Owner.Name" gives "Name",
    // "Code" gives "Code".
    return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
}

const TPropInfo* PublishedOf(TObject* object, const char* name)
{
    return object ? GetPropInfo(object, QString::fromLatin1(name)) : nullptr;
}

}  // namespace

// --- TVtIncludeFieldOptions ---------------------------------------------------------------------

TVtIncludeFieldOptions::TVtIncludeFieldOptions(TPermaCustomExposer* ownerExposer, TVtExposerRules* rules)
    : TComponent(ownerExposer), ownerExposer_(ownerExposer), rules_(rules)
{
    // VtExposerRulesOf looks the options up by this name among the exposer's components.
    SetName(QStringLiteral("IncludeFieldOptions"));
}

void TVtIncludeFieldOptions::SetReferenceStopLevel(int value)
{
    if (value == referenceStopLevel_)
        return;
    referenceStopLevel_ = value;
    Changed();
}

void TVtIncludeFieldOptions::SetAllDetailFields(bool value)
{
    if (value == allDetailFields_)
        return;
    allDetailFields_ = value;
    Changed();
}

void TVtIncludeFieldOptions::Assign(const TPersistent* source)
{
    // Through the setters, so each changed value clears the owner's definitions.
    if (auto* other = dynamic_cast<const TVtIncludeFieldOptions*>(source)) {
        SetAllDetailFields(other->AllDetailFields());
        SetReferenceStopLevel(other->ReferenceStopLevel());
        return;
    }
    TComponent::Assign(source);
}

void TVtIncludeFieldOptions::Changed()
{
    // The field definitions are made again, with the new depth, at the next opening.
    if (ownerExposer_)
        ownerExposer_->FieldDefs().Clear();
}

// --- TVtExposerRules ----------------------------------------------------------------------------

TVtExposerRules::TVtExposerRules(TPermaCustomExposer* exposer)
    : exposer_(exposer), includeFieldOptions_(new TVtIncludeFieldOptions(exposer, this))
{}

TVtExposerRules* VtExposerRulesOf(TPermaCustomExposer* exposer)
{
    auto* options =
        exposer ? qobject_cast<TVtIncludeFieldOptions*>(exposer->FindComponent(QStringLiteral("IncludeFieldOptions")))
                : nullptr;
    return options ? options->Rules() : nullptr;
}

QString TVtExposerRules::ContentDescriptionText() const
{
    // CRLF is replaced first, so one line end gives one " - " rather than two.
    QString text = ContentDescription;
    text.replace(QLatin1String("\r\n"), QLatin1String(" - "));
    text.replace(QLatin1Char('\n'), QLatin1String(" - "));
    text.replace(QLatin1Char('\r'), QLatin1String(" - "));
    return text;
}

QString TVtExposerRules::VtClassName(TObject* object) const
{
    // The exposer's class name wins, then its class when more specific than TObject, then the
    // object's class.
    if (const QString name = exposer_->ObjectClassName(); !name.isEmpty())
        return name;
    if (const TClass cls = exposer_->ObjectClass(); cls && cls != &TObject::staticMetaObject)
        return ClassNameOf(cls);
    return object ? object->ClassName() : QString();
}

void TVtExposerRules::IncludeField(const QString& fieldName, bool& include) const
{
    if (fieldName.compare(QLatin1String("Self"), Qt::CaseInsensitive) == 0) {
        include = false;
        return;
    }
    int points = 0;
    // Stops at the first decision; a name without points leaves include as the caller set it.
    for (int i = 0; i < fieldName.size(); ++i) {
        if (fieldName[i] == QLatin1Char('.'))
            ++points;
        // Worked: with stop level 1 and AllDetailFields, "Owner.Address.Id" is excluded at its
        // second point while "Owner.Name" stays.
        if (points > includeFieldOptions_->ReferenceStopLevel()) {
            include = false;
            return;
        }
        // On default fields without AllDetailFields the check ends at the first point: "Owner.Id"
        // stays, while "Owner.Name" and "Owner.Address.Id" go.
        if (points > 0 && !includeFieldOptions_->AllDetailFields() && exposer_->IsDefaultFields()) {
            if (!IsIdOrDescription(fieldName.mid(fieldName.indexOf(QLatin1Char('.')) + 1)))
                include = false;
            return;
        }
    }
}

bool TVtExposerRules::BreakClassFieldDef(const QString& fieldName) const
{
    if (!exposer_->OnIncludeField)
        return includeFieldOptions_->ReferenceStopLevel() < fieldName.count(QLatin1Char('.'));
    // A handler that leaves include unset stops the expansion.
    bool include = false;
    exposer_->OnIncludeField(exposer_, fieldName, include);
    return !include;
}

void TVtExposerRules::InitFieldDef(TFieldDef* fieldDef) const
{
    // Overrides the size set from the metadata for a field named Id in any case.
    if (fieldDef->Name.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0)
        fieldDef->Size = 32;
}

void TVtExposerRules::InitField(TField* field) const
{
    const QString name = field->FieldName();
    TPermaAttributeMetadata* metadata = FieldAttributeMetadata(exposer_->ObjectClass(), name);
    if (metadata && metadata->AttributeType() == atReference) {
        field->SetVisible(false);
        if (TField* idField = exposer_->FindField(name + QStringLiteral(".Id")))
            idField->SetKeyFields(exposer_->ObjectClassName().left(3) + metadata->ObjectClassName().mid(1));
        return;
    }
    // Fields below a reference are hidden unless the rest after the first point is Id or
    // Description.
    if (const int point = name.indexOf(QLatin1Char('.')); point >= 0 && !IsIdOrDescription(name.mid(point + 1)))
        field->SetVisible(false);
}

void TVtExposerRules::UpdateFieldsDescriptions() const
{
    const TClass root = exposer_->ObjectClass();
    for (TField* field : exposer_->Fields()) {
        const QString path = field->FieldName();
        if (!path.contains(QLatin1Char('.'))) {
            ApplyCaptions(field, root, path);
            continue;
        }
        TClass cls = root;
        QString rest = path;
        // cls holds head at each step; a missing class or property ends the walk without captions.
        while (true) {
            const int point = rest.indexOf(QLatin1Char('.'));
            const QString head = rest.left(point);
            TClass next = PropertyClass(cls, head);
            if (!cls || !GetPropInfo(cls, head))
                break;
            rest = rest.mid(point + 1);
            if (rest.contains(QLatin1Char('.'))) {
                cls = next;
                continue;
            }
            // For "Owner.Id" the captions of Owner on its holding class; for "Owner.Name" those of
            // Name on Owner's class.
            if (path.endsWith(QLatin1String(".Id"), Qt::CaseInsensitive))
                ApplyCaptions(field, cls, head);
            else
                ApplyCaptions(field, next, rest);
            // The root's captions for the full path come last and win where not empty.
            ApplyCaptions(field, root, path);
            break;
        }
    }
}

void TVtExposerRules::LoadDictionaryAttributes(const QString& className)
{
    // The flag is set only at the end, so a failure leaves it unset and the next call tries again.
    if (DictionaryAttrUpdated || className.isEmpty())
        return;
    TVtDictionary* dictionary = TVtDictionary::GetDefaultDictionary();
    if (!dictionary)
        throw EComponentError(ERR_DEFAULT_DICT_NOT_FOUND());
    dictionary->Connect(true);
    QString dictionaryClass = className;
    // Field properties are read only when AdjustClassName succeeds; it may rewrite the name.
    if (dictionary->AdjustClassName(dictionaryClass)) {
        dictionary->GetFieldsProperties(exposer_, dictionaryClass, ntClassName, ntClassName);
        if (!LayoutRefreshList().isEmpty())
            ExposerFieldsUpdate();
    }
    UpdateFieldsDescriptions();
    if (TClass cls = GetClass(className); IsBusinessClass(cls)) {
        const TVtPermaObjectInfo& info = VtPermaObjectInfo(cls);
        for (TField* field : exposer_->Fields()) {
            // Selection lists and filters are asked of this exposer's class by the last name, so
            // "Owner.Status" uses "Status".
            const QString property = AfterLastPoint(field->FieldName());
            if (GetFieldExtFieldType(field) == xftComboBox) {
                if (TStringList* values = GetFieldAllowedValues(field)) {
                    // Values are emptied before the class fills them; descriptions are passed as
                    // they are.
                    values->Clear();
                    info.UpdateSelectionList(property, values);
                }
                if (TStringList* descriptions = GetFieldAllowedValueDescriptions(field))
                    info.UpdateSelectionListDescriptions(property, descriptions);
            } else if (GetFieldExtFieldType(field) == xftFileName) {
                QString filter = GetFieldDialogFilter(field);
                if (filter.isEmpty())
                    filter = ALL_FILES_FILTER();
                info.GetDialogFilter(property, filter);
                SetFieldDialogFilter(field, filter);
            }
        }
    }
    DictionaryAttrUpdated = true;
}

QString TVtExposerRules::LayoutRefreshList() const
{
    QString list = RefreshLayoutFields;
    if (auto* object = dynamic_cast<TVtPermaObject*>(exposer_->CurrentObject())) {
        const QString own = VtPermaObjectInfo(object->ClassType()).RefreshLayoutAttributes();
        if (!own.isEmpty())
            list += QLatin1Char(';') + own;
    }
    return list;
}

void TVtExposerRules::ExposerFieldsUpdate()
{
    auto* object = dynamic_cast<TVtPermaObject*>(exposer_->CurrentObject());
    if (!object)
        return;
    bool changed = false;
    {
        // The flag stays true for the whole loop and is restored even if a property read throws.
        QScopedValueRollback ignore(updatingFieldsAttributes_, true);
        for (TField* field : exposer_->Fields()) {
            const QString name = field->FieldName();
            // Fields two references deep are always read-only.
            if (name.count(QLatin1Char('.')) >= 2) {
                changed = changed || !field->ReadOnly();
                field->SetReadOnly(true);
                continue;
            }
            const QString prefix = GetFieldNamePrefix(field);
            TPermaAttribute* attribute = object->GetAttribute(prefix);
            if (!attribute) {
                if (prefix.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0) {
                    // ReadOnly equal to UserCanChangeId means the next line flips it.
                    changed = changed || field->ReadOnly() == object->UserCanChangeId();
                    field->SetReadOnly(!object->UserCanChangeId());
                }
                continue;
            }
            const TPermaAttributeType type = attribute->Metadata() ? attribute->Metadata()->AttributeType() : atUnknown;
            const bool reference = type == atReference || type == atReferences;
            // The field of the reference attribute itself keeps its settings.
            if (reference && attribute->Name() == name)
                continue;
            // A snapshot before applying, to tell whether the layout changed.
            const bool required = field->Required(), visible = field->Visible(), readOnly = field->ReadOnly();
            const int width = field->DisplayWidth();
            const QVariant format =
                PublishedOf(field, "DisplayFormat") ? GetPropValue(field, QStringLiteral("DisplayFormat")) : QVariant();
            // Copies one published property of the attribute; an attribute without it leaves the
            // field untouched.
            auto take = [&](const char* property, auto apply) {
                if (const TPropInfo* prop = PublishedOf(attribute, property))
                    apply(GetPropValue(attribute, prop));
            };
            if (qobject_cast<TNumericField*>(field))
                take("DisplayFormat", [&](const QVariant& value) {
                    if (!value.toString().isEmpty() && PublishedOf(field, "DisplayFormat"))
                        SetPropValue(field, QStringLiteral("DisplayFormat"), value);
                });
            const bool idField = IsIdField(field);
            // Plain attributes and a reference's Id field take every setting, a display size only
            // when positive and never for an Id field.
            if ((idField && reference) || (!reference && !name.contains(QLatin1Char('.')))) {
                take("Required", [&](const QVariant& value) { field->SetRequired(value.toBool()); });
                if (!idField)
                    take("DisplaySize", [&](const QVariant& value) {
                        if (value.toInt() > 0)
                            field->SetDisplayWidth(value.toInt());
                    });
                take("Visible", [&](const QVariant& value) { field->SetVisible(value.toBool()); });
                take("ReadOnly", [&](const QVariant& value) { field->SetReadOnly(value.toBool()); });
                if (PublishedOf(field, "CharCase"))
                    take("CharCase",
                         [&](const QVariant& value) { SetPropValue(field, QStringLiteral("CharCase"), value); });
            } else if (reference) {
                // Other fields of a reference take visibility and read-only state, and Required
                // only as sub-descriptions.
                if (IsSubDescriptionField(field))
                    take("Required", [&](const QVariant& value) { field->SetRequired(value.toBool()); });
                take("Visible", [&](const QVariant& value) { field->SetVisible(value.toBool()); });
                take("ReadOnly", [&](const QVariant& value) { field->SetReadOnly(value.toBool()); });
            }
            const QVariant formatNow =
                PublishedOf(field, "DisplayFormat") ? GetPropValue(field, QStringLiteral("DisplayFormat")) : QVariant();
            changed = changed || required != field->Required() || visible != field->Visible() ||
                      readOnly != field->ReadOnly() || width != field->DisplayWidth() || format != formatNow;
        }
    }
    // One layout event at the end, none when nothing changed.
    if (changed)
        exposer_->DataEvent(deLayoutChange, 0);
}

QString TVtExposerRules::ReferencedClassName(TField* field) const
{
    const QString keyFields = field->KeyFields();
    const QString resolved = VtResolveChildClassName(keyFields);
    if (!resolved.isEmpty())
        return resolved;
    // The composed name fits the child classes only ("TQx..."); the class of the reference
    // attribute itself is the one meant for every other class.
    const QString referenceName = field->FieldName().left(field->FieldName().size() - 3);
    // "Owner.Id" gives "Owner" by dropping its last three characters.
    if (TPermaAttributeMetadata* metadata = FieldAttributeMetadata(exposer_->ObjectClass(), referenceName))
        return VtResolveChildClassName(metadata->ObjectClassName());
    return {};
}

bool TVtExposerRules::PostReferenceField(TField* field, TPermaConnector* connector) const
{
    auto* object = dynamic_cast<TVtPermaObject*>(exposer_->CurrentObject());
    if (!object)
        return false;
    QString className;
    // A class name stored on a string field serves one post and is cleared at once;
    // multi-reference key fields never use it.
    if (IsVtStringField(field) && !GetFieldReferenceClassName(field).isEmpty() && !IsMultiReferenceKeyField(field)) {
        className = GetFieldReferenceClassName(field);
        SetFieldReferenceClassName(field, QString());
    }
    if (className.isEmpty() && IsReferenceKeyField(field)) {
        className = ReferencedClassName(field);
        // A reference key field without a class stops the post rather than writing an unresolved
        // value.
        if (className.isEmpty())
            throw EPermaError(QStringLiteral("Field '%1': no class found for the reference '%2'")
                                  .arg(field->FieldName(), field->AsString()));
    }
    // No class: the field is not a reference and is left to the ordinary write.
    if (className.isEmpty())
        return false;
    QString value = field->AsString();
    if (!value.isEmpty()) {
        // The field shows the reformatted id only when it differs.
        value = VtReformatObjectId(value.toUpper(), className);
        if (value != field->AsString())
            field->SetAsString(value);
    }
    object->SetReferenceByValue(value, field->FieldName().left(field->FieldName().size() - 3), className, connector);
    return true;
}

void TVtExposerRules::UndoReferences(TPermaRecordBuffer* buffer, TPermaConnector* connector)
{
    // Raised for the whole undo and restored on any exit; SkipsWrite answers true meanwhile.
    QScopedValueRollback undo(UndoInProgress, true);
    auto* object = dynamic_cast<TVtPermaObject*>(buffer->Subject());
    if (!object)
        return;
    // Last buffer first, so a field recorded twice ends with its earliest recorded value.
    for (int i = buffer->FieldBufferCount() - 1; i >= 0; --i) {
        const TPermaFieldBuffer& recorded = buffer->FieldBuffers(i);
        TField* field = recorded.Field;
        if (!field || !field->FieldName().contains(QLatin1Char('.')) || !IsReferenceKeyField(field))
            continue;
        const QString before =
            recorded.ClonedAttr ? ReferenceText(recorded.ClonedAttr.get()) : recorded.PropertyValue.toString();
        const QString now = recorded.Attribute ? ReferenceText(recorded.Attribute) : field->AsString();
        if (before == now)
            continue;
        object->SetReferenceByValue(before, field->FieldName().left(field->FieldName().size() - 3),
                                    ReferencedClassName(field), connector);
    }
}

void TVtExposerRules::AfterPostField(TField* field)
{
    // Case-insensitive match against the ";"-separated list.
    if (LayoutRefreshList().toUpper().split(QLatin1Char(';')).contains(field->FieldName().toUpper()))
        ExposerFieldsUpdate();
}

void TVtExposerRules::AfterScroll()
{
    if (!LayoutRefreshList().isEmpty())
        ExposerFieldsUpdate();
}

void TVtExposerRules::AfterCancel()
{
    auto* object = dynamic_cast<TVtPermaObject*>(exposer_->CurrentObject());
    if (!object)
        return;
    // Only a persistent object with changes is refreshed; a new one is left as it is.
    if (object->IsPersistent() && object->IsChanged())
        object->Refresh();
    if (!LayoutRefreshList().isEmpty()) {
        object->UpdateInternalAttributes();
        ExposerFieldsUpdate();
    }
}

void TVtExposerRules::BeforePost() const
{
    if (auto* object = dynamic_cast<TVtPermaObject*>(exposer_->CurrentObject()))
        object->BeforePost();
}

bool TVtExposerRules::SkipsWrite(TField* field) const
{
    // Reference key fields always answer true; during an undo every field does.
    return UndoInProgress || IsReferenceKeyField(field);
}

int TVtExposerRules::ChangeCount() const
{
    // With eoAutoApply no object is looked at.
    if (exposer_->Options().testFlag(eoAutoApply))
        return 0;
    int count = 0;
    // CheckedCast requires each object to be a TPermaObject.
    for (int i = 0; i < exposer_->ObjectCount(); ++i)
        if (CheckedCast<TPermaObject>(exposer_->Objects(i))->IsChanged())
            ++count;
    return count;
}

bool TVtExposerRules::UpdatesPending() const
{
    return !exposer_->Options().testFlag(eoAutoApply) && ChangeCount() >= 1;
}

void TVtExposerRules::ApplyAllChanges()
{
    if (!exposer_->Active())
        exposer_->Open();
    const TBookmark bookmark = exposer_->GetBookmark();
    exposer_->DisableControls();
    // Runs even when ApplyChanges throws; the bookmark is restored only if still valid.
    const auto restore = Finally([&] {
        if (exposer_->BookmarkValid(bookmark))
            exposer_->GotoBookmark(bookmark);
        exposer_->EnableControls();
    });
    for (exposer_->First(); !exposer_->Eof(); exposer_->Next())
        exposer_->ApplyChanges();
}

void TVtExposerRules::PassIncludeSettings() const
{
    for (TField* field : exposer_->Fields()) {
        // Only dataset fields whose nested dataset is an exposer with rules are followed.
        auto* dataSetField = qobject_cast<TDataSetField*>(field);
        auto* nested = dataSetField ? dynamic_cast<TPermaCustomExposer*>(dataSetField->NestedDataSet()) : nullptr;
        TVtExposerRules* rules = nested ? VtExposerRulesOf(nested) : nullptr;
        if (!rules)
            continue;
        rules->GetDictionaryAttributes = GetDictionaryAttributes;
        // A handler takes the place of the options; the options are copied only without one,
        // clearing the nested definitions where a value changed.
        if (exposer_->OnIncludeField)
            nested->OnIncludeField = exposer_->OnIncludeField;
        else
            rules->IncludeFieldOptions()->Assign(includeFieldOptions_);
        // Recursion carries the settings through every level of nesting.
        rules->PassIncludeSettings();
    }
}

}  // namespace corvix
