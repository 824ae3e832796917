/*
 * Lets data-aware code ask a data dictionary for field presentation properties and stored layouts,
 * passing every such request to an assigned resolver. Any request with no resolver assigned throws
 * EComponentError. One dictionary at a time can be the process-wide default, held in a
 * function-local static that the destructor clears. Connect and Disconnect set the active flag
 * from the resolver's answers, and changing the path or the resolver disconnects first. Field
 * properties make a round trip: InitAttributeAndFieldProperties copies a field's current values,
 * the resolver overwrites what it knows, and UpdateFieldProperties writes back only the values
 * that differ.
 */
#include "VtDictionary.h"

#include "Files.h"
#include "Formats.h"
#include "VtCommonMessages.h"
#include "db/DataSet.h"
#include "db/Fields.h"

namespace corvix {

namespace {

// Returns a reference so SetisDefault can assign through it. It is null until some dictionary
// makes itself the default.
TVtDictionary*& DefaultDictionary()
{
    static TVtDictionary* dictionary = nullptr;
    return dictionary;
}

// The first cast that matches wins, and any other field type is ignored. The lambda is generic, so
// one body serves both string field classes.
template <class F>
void ForStringField(TField* field, F&& apply)
{
    if (auto* string = dynamic_cast<TVtStringField*>(field))
        apply(string);
    else if (auto* wide = dynamic_cast<TVtWideStringField*>(field))
        apply(wide);
}

// Same dispatch as ForStringField, over the two memo field classes.
template <class F>
void ForMemoField(TField* field, F&& apply)
{
    if (auto* memo = dynamic_cast<TVtMemoField*>(field))
        apply(memo);
    else if (auto* wide = dynamic_cast<TVtWideMemoField*>(field))
        apply(wide);
}

}  // namespace

TVtDictionary::TVtDictionary(TComponent* owner) : TComponent(owner) {}

// Clearing the default here keeps the static from pointing at a destroyed dictionary.
// SetisDefault(false) clears it only when this dictionary is the current default.
TVtDictionary::~TVtDictionary()
{
    Destroying();
    SetisDefault(false);
}

// Every request passes through here, so each one, including Connect, throws when no resolver is
// assigned. The message names the property and this component.
TVtDictionaryResolver* TVtDictionary::Resolver() const
{
    if (!resolver_)
        throw EComponentError(Format(QStringLiteral("La proprietà \"%s\" del componente \"%s\" non è stata assegnata"),
                                     {QStringLiteral("DictionaryResolver"), Name()}));
    return resolver_;
}

void TVtDictionary::SetPathName(const QString& value)
{
    // For example, "C:\data\dict.db", not a folder, becomes "C:\data\", and an existing folder
    // "C:\data" also becomes "C:\data\". Comparing after this step means two spellings of the same
    // folder cause no disconnect.
    const QString folder = DirectoryExists(value) ? IncludeTrailingPathDelimiter(value) : ExtractFilePath(value);
    if (folder == pathName_)
        return;
    // The resolver is never left connected to the old folder. Nothing reconnects afterwards, so
    // the dictionary stays inactive until Connect or SetActive(true).
    Disconnect();
    pathName_ = folder;
}

void TVtDictionary::SetActive(bool value)
{
    // Activating always asks the resolver to cache the dictionary classes.
    if (value)
        Connect(true);
    else
        Disconnect();
}

bool TVtDictionary::isDefault() const
{
    return DefaultDictionary() == this;
}

void TVtDictionary::SetisDefault(bool value)
{
    // True silently takes the default from any other dictionary. False clears it only if this one
    // holds it, so another dictionary's default survives.
    if (value)
        DefaultDictionary() = this;
    else if (isDefault())
        DefaultDictionary() = nullptr;
}

void TVtDictionary::SetDictionaryResolver(TVtDictionaryResolver* resolver)
{
    // Assigning the same resolver again does not disconnect.
    if (resolver == resolver_)
        return;
    Disconnect();
    // Registers for free notification so Notification hears when the resolver is destroyed.
    if (resolver_)
        resolver_->RemoveFreeNotification(this);
    resolver_ = resolver;
    if (resolver_)
        resolver_->FreeNotification(this);
}

void TVtDictionary::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // The resolver is going away, so the pointer and flag are dropped without calling its
    // Disconnect.
    if (operation == TOperation::opRemove && component == resolver_) {
        resolver_ = nullptr;
        active_ = false;
    }
}

TVtDictionary* TVtDictionary::GetDefaultDictionary()
{
    return DefaultDictionary();
}

void TVtDictionary::Connect(bool cacheDictionaryClasses)
{
    active_ = Resolver()->Connect(pathName_, cacheDictionaryClasses);
}

void TVtDictionary::Disconnect()
{
    // An inactive dictionary returns early and does not throw even with no resolver. A false
    // answer from the resolver leaves the dictionary active.
    if (active_ && Resolver()->Disconnect())
        active_ = false;
}

int TVtDictionary::GetFieldsProperties(TDataSet* dataSet, const QString& className, TNameType nameType,
                                       TNameType fieldNameType)
{
    // Fetched before the loop, so a missing resolver throws before any field is touched.
    TVtDictionaryResolver* resolver = Resolver();
    int found = 0;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TField* field = dataSet->Fields()[i];
        // Pre-filled with the field's own values, so whatever the resolver leaves unset is written
        // back unchanged. Fields the resolver does not know are skipped and not counted.
        TAttributeAndFieldProperties properties = InitAttributeAndFieldProperties(field);
        if (!resolver->GetAttributeAndFieldProperties(properties, className, field->FieldName(), nameType,
                                                      fieldNameType, 0, 0))
            continue;
        UpdateFieldProperties(field, properties);
        ++found;
    }
    return found;
}

TAttributeAndFieldProperties TVtDictionary::GetAttributeProperties(const QString& className,
                                                                   const QString& attributeName)
{
    TAttributeAndFieldProperties properties;
    // Both name kinds are class names. A miss throws rather than returning defaults.
    if (!Resolver()->GetAttributeAndFieldProperties(properties, className, attributeName, ntClassName, ntClassName, 0,
                                                    0))
        throw EComponentError(
            Format(QStringLiteral("Attributo \"%s\" di \"%s\" non trovato!"), {attributeName, className}));
    return properties;
}

TAttributeAndFieldProperties TVtDictionary::InitAttributeAndFieldProperties(TField* field)
{
    TAttributeAndFieldProperties p;
    ForStringField(field, [&](auto* f) {
        p.ExtFieldType = f->ExtFieldType();
        p.MultiValueContentType = f->MultiValueContentType();
        p.OnlyAllowed = f->OnlyAllowed();
    });
    ForMemoField(field, [&](auto* f) { p.ExtMemoFieldType = f->ExtMemoFieldType(); });
    p.FieldName = field->FieldName();
    p.Origin = field->Origin();
    p.EditCaption = VtCommonMessages::GetStrPropIfPublished(field, QStringLiteral("EditCaption"));
    p.ColumnTitle = VtCommonMessages::GetStrPropIfPublished(field, QStringLiteral("ColumnTitle"));
    // The date-time check comes first. Only numeric fields carry an EditFormat.
    if (auto* dateTime = dynamic_cast<TDateTimeField*>(field)) {
        p.DisplayFormat = dateTime->DisplayFormat();
    } else if (auto* numeric = dynamic_cast<TNumericField*>(field)) {
        p.DisplayFormat = numeric->DisplayFormat();
        p.EditFormat = numeric->EditFormat();
    }
    p.DisplayLabel = field->DisplayLabel();
    p.DisplayWidth = field->DisplayWidth();
    p.Editable = IsFieldEditable(field);
    p.EditMask = field->EditMask();
    p.KeyFields = field->KeyFields();
    p.Required = field->Required();
    p.Visible = field->Visible();
    return p;
}

// Sets only what differs, so a field's own defaults stay as they were.
void TVtDictionary::UpdateFieldProperties(TField* field, const TAttributeAndFieldProperties& p)
{
    if (field->DisplayLabel() != p.DisplayLabel)
        field->SetDisplayLabel(p.DisplayLabel);
    // Both published string properties share one compare-and-set path, with the value picked by
    // the property name.
    for (const QString& name : {QStringLiteral("EditCaption"), QStringLiteral("ColumnTitle")}) {
        const QString& value = name == u"EditCaption" ? p.EditCaption : p.ColumnTitle;
        if (VtCommonMessages::GetStrPropIfPublished(field, name) != value)
            VtCommonMessages::SetStrPropIfPublished(field, name, value);
    }
    if (field->Visible() != p.Visible)
        field->SetVisible(p.Visible);
    if (field->Required() != p.Required)
        field->SetRequired(p.Required);
    // Key fields change only while the dataset is closed or absent, and an empty dictionary value
    // never clears them.
    const bool closed = !field->DataSet() || !field->DataSet()->Active();
    if (!p.KeyFields.isEmpty() && closed && field->KeyFields() != p.KeyFields)
        field->SetKeyFields(p.KeyFields);
    if (IsFieldEditable(field) != p.Editable)
        SetFieldEditable(field, p.Editable);
    if (field->DisplayWidth() != p.DisplayWidth)
        field->SetDisplayWidth(p.DisplayWidth);
    if (field->EditMask() != p.EditMask)
        field->SetEditMask(p.EditMask);
    ForStringField(field, [&](auto* f) {
        if (f->ExtFieldType() != p.ExtFieldType)
            f->SetExtFieldType(p.ExtFieldType);
        if (f->MultiValueContentType() != p.MultiValueContentType)
            f->SetMultiValueContentType(p.MultiValueContentType);
        if (f->OnlyAllowed() != p.OnlyAllowed)
            f->SetOnlyAllowed(p.OnlyAllowed);
    });
    ForMemoField(field, [&](auto* f) {
        if (f->ExtMemoFieldType() != p.ExtMemoFieldType)
            f->SetExtMemoFieldType(p.ExtMemoFieldType);
    });
    if (auto* dateTime = dynamic_cast<TDateTimeField*>(field)) {
        if (dateTime->DisplayFormat() != p.DisplayFormat)
            dateTime->SetDisplayFormat(p.DisplayFormat);
    } else if (auto* numeric = dynamic_cast<TNumericField*>(field)) {
        if (numeric->DisplayFormat() != p.DisplayFormat)
            numeric->SetDisplayFormat(p.DisplayFormat);
        // ForColor applies only to TVtIntegerField, inside the numeric branch.
        if (auto* integer = dynamic_cast<TVtIntegerField*>(field); integer && integer->ForColor() != p.ForColor)
            integer->SetForColor(p.ForColor);
    }
    if (field->Origin() != p.Origin)
        field->SetOrigin(p.Origin);
}

// Standard list layout code, for example "Customer" becomes "Customer_E".
QString TVtDictionary::GetCodiceLayoutElencoStd(const QString& className)
{
    return className + QStringLiteral("_E");
}

// Standard map layout code, for example "Customer" becomes "Customer_M".
QString TVtDictionary::GetCodiceLayoutMappaStd(const QString& className)
{
    return className + QStringLiteral("_M");
}

bool TVtDictionary::GetStandardLayout(const QString& className, const QString& codiceLayout, QString& dictLayout)
{
    // Cleared first, so a resolver that writes nothing leaves the caller with an empty layout
    // instead of its old text.
    dictLayout.clear();
    return Resolver()->GetStandardLayout(className, codiceLayout, dictLayout);
}

void TVtDictionary::SaveStandardLayout(const QString& className, const QString& codiceLayout, const QString& dictLayout,
                                       const QString& layoutObj)
{
    Resolver()->SaveStandardLayout(className, codiceLayout, dictLayout, layoutObj);
}

// This and the requests below pass straight to the resolver, and each throws EComponentError when
// none is assigned.
int TVtDictionary::GetHelpContext(const QString& className, const QString& propertyName)
{
    return Resolver()->GetHelpContext(className, propertyName);
}

bool TVtDictionary::AdjustClassName(QString& className)
{
    return Resolver()->AdjustClassName(className);
}

void TVtDictionary::CheckPath()
{
    Resolver()->CheckPath();
}

QObject* TVtDictionary::GetConnectionObject()
{
    return Resolver()->GetConnectionObject();
}

void TVtDictionary::ComputeDictClasses(const TDictionaryClassEvent& handler)
{
    Resolver()->ComputeDictClasses(handler);
}

void TVtDictionary::GetDictClasses(TStringList* classList)
{
    Resolver()->GetDictClasses(classList);
}

}  // namespace corvix
