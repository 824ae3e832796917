/*
 * Implements the Vt field classes and the free routines that read their settings from any TField.
 * String fields send every stored text through a TVtStringSettings, which checks it against the
 * editor kind and applies the character case. The numeric, date-time and memo classes adjust the
 * text going into and out of the platform's classes, mostly by stripping thousand separators,
 * recognising blank mask texts and shortening display texts. VtFieldClasses builds, once, the
 * table that maps each field type to its Vt class, and RegisterVtFieldClasses writes it into
 * DefaultFieldClasses. The free routines test the field's class with qobject_cast, so a null or
 * foreign field gets a neutral answer.
 */
#include "VtFields.h"

#include "Formats.h"
#include "Reflection.h"
#include "VtCommonMessages.h"
#include "VtStrUtils.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace corvix {

namespace {

// The default display formats and edit masks that the SetDefaultFormat implementations apply.
// TVtDateTimeField::GetText recognises the date-and-minutes and minutes masks only by comparing
// EditMask with these exact texts.
const QString IntegerFormat = QStringLiteral("###0");
const QString ColorEditMask = QStringLiteral(">aaaaaa;1; ");
const QString ColorDisplayFormat = QStringLiteral("$#######0");
const QString FloatFormat = QStringLiteral("#,##0.00");
const QString DateEditMask = QStringLiteral("!99/99/9999;1; ");
const QString DateShortTimeEditMask = QStringLiteral("!99/99/9999 99:99;1; ");
const QString ShortTimeEditMask = QStringLiteral("!99:99;1; ");
const QString LongTimeEditMask = QStringLiteral("!99:99:99;1; ");

// The texts an edit with a date or time mask shows when nothing is typed.
bool IsBlankMaskText(const QString& text)
{
    // SetAsString clears the field when it gets any of these texts, so an untouched date or time
    // edit never reaches the base class's parser as mask text.
    return text == EmptyDateMask() || text == EmptyDateShortTimeMask() || text == EmptyDateLongTimeMask() ||
           text == EmptyTimeMsMask() || text == EmptyShortTimeMask() || text == EmptyLongTimeMask();
}

// The value a date-time field's record holds is exactly 0 (the platform reads it as null).
bool HoldsZeroDateTime(const TField* field)
{
    // The raw record value is read with GetFieldData so that a stored 0 can be told apart from a
    // real null.
    TDataSet* dataSet = field->DataSet();
    QVariant value;
    return dataSet && dataSet->GetFieldData(const_cast<TField*>(field), value) && !value.isNull() &&
           value.toDouble() == 0.0;
}

// Applies read to a Vt string or wide string field; fallback for any other field.
template <typename Result, typename Read>
Result ReadVtString(const TField* field, Result fallback, Read read)
{
    // The const_cast lets read call non-const members such as GetAllowedValues, which makes its
    // list on first use.
    if (auto* f = qobject_cast<const TVtStringField*>(field))
        return read(*const_cast<TVtStringField*>(f));
    if (auto* f = qobject_cast<const TVtWideStringField*>(field))
        return read(*const_cast<TVtWideStringField*>(f));
    return fallback;
}

// Only Vt string and wide string fields are written; any other field, null included, is left
// untouched.
template <typename Write>
void WriteVtString(TField* field, Write write)
{
    if (auto* f = qobject_cast<TVtStringField*>(field))
        write(*f);
    else if (auto* f = qobject_cast<TVtWideStringField*>(field))
        write(*f);
}

}  // namespace

// The handler is called by hand only when the dataset would not call it: AutoCalcFields must be
// off, and only fkData fields trigger it, so calculated and lookup fields never do.
void VtCalcFieldsOnChange(TField* field, bool calcFieldsOnChange)
{
    if (!calcFieldsOnChange || field->FieldKind() != fkData)
        return;
    TDataSet* dataSet = field->DataSet();
    if (dataSet && !dataSet->AutoCalcFields() && dataSet->OnCalcFields)
        dataSet->OnCalcFields(dataSet);
}

// ---- string classes -----------------------------------------------------------------------------

TStringList* TVtStringSettings::AllowedValues()
{
    // Made on the first call, so a field that never uses allowed values never owns a list.
    if (!allowedValues_) {
        allowedValues_ = std::make_unique<TStringList>();
        allowedValues_->SetCaseSensitive(false);
        allowedValues_->SetSorted(true);
    }
    return allowedValues_.get();
}

TStringList* TVtStringSettings::AllowedValueDescriptions()
{
    // Unlike AllowedValues, this list is made without sorting or case rules.
    if (!allowedValueDescriptions_)
        allowedValueDescriptions_ = std::make_unique<TStringList>();
    return allowedValueDescriptions_.get();
}

void TVtStringSettings::SetAllowedValues(const TStringList* value)
{
    // A null source empties the list rather than freeing it, so AllowedValues keeps returning the
    // same object.
    if (value)
        AllowedValues()->Assign(value);
    else
        AllowedValues()->Clear();
}

void TVtStringSettings::SetAllowedValueDescriptions(const TStringList* value)
{
    if (value)
        AllowedValueDescriptions()->Assign(value);
    else
        AllowedValueDescriptions()->Clear();
}

void TVtStringSettings::CheckAllowedValue(const TField* field, const QString& text)
{
    // Only combo boxes and radio groups can be refused. A colour box reaches the default case, so
    // the check TextToStore runs for it never refuses its text.
    bool refused = false;
    switch (extFieldType) {
    // With OnlyAllowed off, any text passes; with it on, a text missing from AllowedValues is
    // refused.
    case xftComboBox: refused = onlyAllowed && AllowedValues()->IndexOf(text) < 0; break;
    case xftRadioGroup: {
        // The text is the index of the chosen item.
        int index = 0;
        // With three allowed values, "2" passes, "3" is refused because 3 > 2, and "x" is refused
        // because it does not parse as an integer.
        refused = !TryStrToInt(text, index) || index > AllowedValues()->Count() - 1;
        break;
    }
    default: break;
    }
    // DatabaseError raises, so when TextToStore calls this the base SetAsString never runs. The
    // message gets the text and the field's DisplayLabel.
    if (refused)
        DatabaseError(Format(VtCommonMessages::VALORE_CAMPO_ERRATO(), {text, field->DisplayLabel()}));
}

QString TVtStringSettings::TextToStore(const TField* field, const QString& text)
{
    // An empty text skips the check, so clearing a combo, colour or radio field is never refused
    // here.
    if (!text.isEmpty() &&
        (extFieldType == xftComboBox || extFieldType == xftColorBox || extFieldType == xftRadioGroup))
        CheckAllowedValue(field, text);
    // Upper-casing comes after the check, so CheckAllowedValue sees the text as typed.
    return charCase == ccUpperCase ? text.toUpper() : text;
}

// Shared body of the two string classes. Every entry through SetAsString, SetAsBoolean included,
// passes TextToStore, so a combo box with OnlyAllowed on refuses true when "1" is not among its
// values. SetDefaultFormat applies no format to a string field and only records the flag.
#define CORVIX_VT_STRING_IMPLEMENTATION(Class, Base)                                  \
    Class::Class(TComponent* owner) : Base(owner)                                     \
    {                                                                                 \
        SetDefaultFormat(true);                                                       \
    }                                                                                 \
    void Class::SetDefaultFormat(bool value)                                          \
    {                                                                                 \
        defaultFormat_ = value;                                                       \
    }                                                                                 \
    void Class::SetAsString(const QString& value)                                     \
    {                                                                                 \
        Base::SetAsString(settings_.TextToStore(this, value));                        \
    }                                                                                 \
    /* "1", as AsBoolean stores it, reads back as true. */                            \
    bool Class::GetAsBoolean() const                                                  \
    {                                                                                 \
        return Base::GetAsBoolean() || GetAsString().trimmed() == QLatin1String("1"); \
    }                                                                                 \
    void Class::SetAsBoolean(bool value)                                              \
    {                                                                                 \
        SetAsString(value ? QStringLiteral("1") : QStringLiteral("0"));               \
    }

CORVIX_VT_STRING_IMPLEMENTATION(TVtStringField, TStringField)
CORVIX_VT_STRING_IMPLEMENTATION(TVtWideStringField, TWideStringField)

// ---- integer classes ----------------------------------------------------------------------------

// A constructor that applies the default format, and the switch between it and the field's own.
#define CORVIX_VT_DEFAULT_FORMAT_IMPLEMENTATION(Class, Base, Format) \
    Class::Class(TComponent* owner) : Base(owner)                    \
    {                                                                \
        SetDefaultFormat(true);                                      \
    }                                                                \
    void Class::SetDefaultFormat(bool value)                         \
    {                                                                \
        if (value)                                                   \
            SetDisplayFormat(Format);                                \
        defaultFormat_ = value;                                      \
    }

#define CORVIX_VT_INTEGER_IMPLEMENTATION(Class, Base) \
    CORVIX_VT_DEFAULT_FORMAT_IMPLEMENTATION(Class, Base, IntegerFormat)

CORVIX_VT_INTEGER_IMPLEMENTATION(TVtSmallintField, TSmallintField)
CORVIX_VT_INTEGER_IMPLEMENTATION(TVtWordField, TWordField)
CORVIX_VT_INTEGER_IMPLEMENTATION(TVtAutoIncField, TAutoIncField)

void TVtSmallintField::SetAsString(const QString& value)
{
    // Thousand separators are removed before the base parses the text. TVtWordField and
    // TVtAutoIncField have no such override and pass text to their base unchanged.
    TSmallintField::SetAsString(RemoveThousandSeparators(value));
}

// Not built from the shared macro, because its default format depends on forColor_.
TVtIntegerField::TVtIntegerField(TComponent* owner) : TIntegerField(owner)
{
    SetDefaultFormat(true);
}

void TVtIntegerField::SetDefaultFormat(bool value)
{
    // Turning the default off keeps whatever mask and format are already set; only turning it on
    // writes them. A colour field gets the hexadecimal edit mask as well as a display format,
    // while a plain integer gets IntegerFormat alone.
    if (value) {
        if (forColor_) {
            SetEditMask(ColorEditMask);
            SetDisplayFormat(ColorDisplayFormat);
        } else {
            SetDisplayFormat(IntegerFormat);
        }
    }
    defaultFormat_ = value;
}

void TVtIntegerField::SetDisplayFormat(const QString& value)
{
    // An unchanged format is not passed to the base, so setting the same value again does nothing
    // there.
    if (value != DisplayFormat())
        TIntegerField::SetDisplayFormat(value);
}

void TVtIntegerField::SetForColor(bool value)
{
    // Any real change forces DefaultFormat on: SetDefaultFormat(true) writes the colour mask and
    // format when colour is turned on, or IntegerFormat when it is turned off.
    if (value == forColor_)
        return;
    forColor_ = value;
    SetDefaultFormat(true);
    if (!value)
        SetDisplayFormat(IntegerFormat);
}

void TVtIntegerField::SetAsString(const QString& value)
{
    // Plain integers have their separators removed, then the base parses the text.
    if (!forColor_) {
        TIntegerField::SetAsString(RemoveThousandSeparators(value));
        return;
    }
    // Colour entry: a blank or all-space text clears the field; any other text is read as RRGGBB
    // by RGBHexToColor.
    const QString text = value.trimmed();
    if (text.isEmpty())
        Clear();
    else
        SetAsInteger(VtCommonMessages::RGBHexToColor(text));
}

void TVtIntegerField::GetText(QString& text, bool displayText) const
{
    // An empty base text is kept as it is; otherwise a colour field replaces the base text with
    // the RRGGBB form of the stored integer.
    TIntegerField::GetText(text, displayText);
    if (forColor_ && !text.trimmed().isEmpty())
        text = VtCommonMessages::ColorToRGBHex(GetAsInteger());
}

TVtLargeIntField::TVtLargeIntField(TComponent* owner) : TLargeintField(owner) {}

// ---- floating-point and fixed-point classes -----------------------------------------------------

#define CORVIX_VT_FLOAT_IMPLEMENTATION(Class, Base)                   \
    CORVIX_VT_DEFAULT_FORMAT_IMPLEMENTATION(Class, Base, FloatFormat) \
    void Class::SetAsString(const QString& value)                     \
    {                                                                 \
        Base::SetAsString(RemoveThousandSeparators(value));           \
    }

// Float, currency and BCD fields start with FloatFormat and parse entries after removing thousand
// separators.
CORVIX_VT_FLOAT_IMPLEMENTATION(TVtFloatField, TFloatField)
CORVIX_VT_FLOAT_IMPLEMENTATION(TVtCurrencyField, TCurrencyField)
CORVIX_VT_FLOAT_IMPLEMENTATION(TVtBCDField, TBCDField)

TVtFMTBCDField::TVtFMTBCDField(TComponent* owner) : TFMTBCDField(owner) {}

// TVtFMTBCDField has no DefaultFormat, so the separator removal is its only change to the base
// class.
void TVtFMTBCDField::SetAsString(const QString& value)
{
    TFMTBCDField::SetAsString(RemoveThousandSeparators(value));
}

// ---- Boolean class ------------------------------------------------------------------------------

TVtBooleanField::TVtBooleanField(TComponent* owner) : TBooleanField(owner)
{
    SetDefaultFormat(true);
}

// Records the flag only; GetText shows "1" or "0" whatever it holds.
void TVtBooleanField::SetDefaultFormat(bool value)
{
    defaultFormat_ = value;
}

void TVtBooleanField::GetText(QString& text, bool displayText) const
{
    if (displayText)
        text = GetAsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    else
        TBooleanField::GetText(text, displayText);
}

// ---- date and time classes ----------------------------------------------------------------------

TVtDateField::TVtDateField(TComponent* owner) : TDateField(owner) {}

TVtTimeField::TVtTimeField(TComponent* owner) : TTimeField(owner) {}

// In this family DefaultFormat starts off: the constructor applies no mask, so the field uses the
// base class's format until DefaultFormat is set true. Setting it true writes DateEditMask and
// BuildDateFormat().
#define CORVIX_VT_DATETIME_IMPLEMENTATION(Class, Base) \
    Class::Class(TComponent* owner) : Base(owner)      \
    {                                                  \
        SetDefaultFormat(false);                       \
        SetDisplayWidth(19);                           \
    }                                                  \
    void Class::SetDefaultFormat(bool value)           \
    {                                                  \
        if (value) {                                   \
            SetEditMask(DateEditMask);                 \
            SetDisplayFormat(BuildDateFormat());       \
        }                                              \
        defaultFormat_ = value;                        \
    }

CORVIX_VT_DATETIME_IMPLEMENTATION(TVtDateTimeField, TDateTimeField)
CORVIX_VT_DATETIME_IMPLEMENTATION(TVtSQLTimeStampField, TSQLTimeStampField)

void TVtDateTimeField::SetAsString(const QString& value)
{
    // Order matters. Blank mask texts are tested first and clear the field; the zero short and
    // long times come next and store 0 rather than null; only other texts reach the base parser.
    if (IsBlankMaskText(value))
        Clear();
    else if (value == ZeroShortTime() || value == ZeroLongTime())
        SetAsDateTime(0);
    else
        TDateTimeField::SetAsString(value);
}

void TVtDateTimeField::GetText(QString& text, bool displayText) const
{
    // A required field whose record holds exactly 0 gets a zero-time text instead of the base
    // class's text for that value.
    if (Required() && HoldsZeroDateTime(this)) {
        // Display text is matched by comparing DisplayFormat with the built time formats, and edit
        // text by comparing EditMask with the time masks. A match gives that zero-time text; any
        // other format falls back to the base class's display text, even when edit text was asked
        // for.
        const QString format = displayText ? DisplayFormat() : EditMask();
        if (format == (displayText ? BuildShortTimeFormat() : ShortTimeEditMask))
            text = ZeroShortTime();
        else if (format == (displayText ? BuildTimeFormat() : LongTimeEditMask))
            text = ZeroLongTime();
        else
            TDateTimeField::GetText(text, true);
        return;
    }
    TDateTimeField::GetText(text, displayText);
    // Only edit text under the date-and-minutes or minutes mask is reshaped. A 10-character date
    // gains " 00", the time separator and "00", which makes 16 characters; a 19-character date and
    // time loses its last 3 characters, also ending at 16. Texts of any other length pass
    // unchanged.
    if (displayText || (EditMask() != DateShortTimeEditMask && EditMask() != ShortTimeEditMask))
        return;
    // The edit shows date and minutes: a date alone gets midnight, seconds are dropped.
    if (text.size() == 10)
        text += QStringLiteral(" 00") + GetFormatSettings().TimeSeparator + QStringLiteral("00");
    else if (text.size() == 19)
        text.chop(3);
}

void TVtSQLTimeStampField::SetAsString(const QString& value)
{
    // The same blank-mask handling as TVtDateTimeField, without the zero-time cases.
    if (IsBlankMaskText(value))
        Clear();
    else
        TSQLTimeStampField::SetAsString(value);
}

void TVtSQLTimeStampField::GetText(QString& text, bool displayText) const
{
    // Once DisplayFormat is set, edit text uses the display form as well; only with an empty
    // DisplayFormat does edit text come from the base class's edit form.
    TSQLTimeStampField::GetText(text, displayText || !DisplayFormat().isEmpty());
}

// ---- binary and blob classes --------------------------------------------------------------------

TVtBytesField::TVtBytesField(TComponent* owner) : TBytesField(owner) {}

TVtVarBytesField::TVtVarBytesField(TComponent* owner) : TVarBytesField(owner) {}

TVtBlobField::TVtBlobField(TComponent* owner) : TBlobField(owner) {}

// A field whose IsNull is true gives an invalid QVariant instead of the base class's value.
QVariant TVtBlobField::GetAsVariant() const
{
    return IsNull() ? QVariant() : TBlobField::GetAsVariant();
}

void TVtBlobField::GetText(QString& text, bool displayText) const
{
    // Only memo and formatted-memo blobs get the 100-character preview, with each CR LF pair shown
    // as two spaces; other blob types, and all edit text, use the base class.
    if (displayText && (BlobType() == ftMemo || BlobType() == ftFmtMemo))
        text = GetBlobTextPreview(this, 100, QStringLiteral("  "));
    else
        TBlobField::GetText(text, displayText);
}

TVtGraphicField::TVtGraphicField(TComponent* owner) : TGraphicField(owner) {}

// Memo classes preview their display text whatever ExtMemoFieldType holds. Their SetAsString
// upper-cases for ccUpperCase and checks no allowed values.
#define CORVIX_VT_MEMO_IMPLEMENTATION(Class, Base)                             \
    Class::Class(TComponent* owner) : Base(owner) {}                           \
    QVariant Class::GetAsVariant() const                                       \
    {                                                                          \
        return IsNull() ? QVariant() : Base::GetAsVariant();                   \
    }                                                                          \
    void Class::GetText(QString& text, bool displayText) const                 \
    {                                                                          \
        if (displayText)                                                       \
            text = GetBlobTextPreview(this, 100, QStringLiteral("  "));        \
        else                                                                   \
            Base::GetText(text, displayText);                                  \
    }                                                                          \
    void Class::SetAsString(const QString& value)                              \
    {                                                                          \
        Base::SetAsString(charCase_ == ccUpperCase ? value.toUpper() : value); \
    }

CORVIX_VT_MEMO_IMPLEMENTATION(TVtMemoField, TMemoField)
CORVIX_VT_MEMO_IMPLEMENTATION(TVtWideMemoField, TWideMemoField)

// ---- the field class table ----------------------------------------------------------------------

const std::array<TFieldClass, FieldTypeCount>& VtFieldClasses()
{
    // Each Vt class stands in for the data-access layer's class it derives from, for every type
    // that layer makes of it; the types of the classes without a Vt form keep theirs, but for
    // ftSingle, which the system's datasets leave without a class.
    static const std::array<TFieldClass, FieldTypeCount> table = [] {
        // Each entry is matched against the layer's classes by its direct superclass; a Vt class
        // whose base is not in DefaultFieldClasses is never placed in the table.
        static const TFieldClass vtClasses[] = {
            &TVtStringField::staticMetaObject,    &TVtWideStringField::staticMetaObject,
            &TVtSmallintField::staticMetaObject,  &TVtWordField::staticMetaObject,
            &TVtAutoIncField::staticMetaObject,   &TVtIntegerField::staticMetaObject,
            &TVtLargeIntField::staticMetaObject,  &TVtFloatField::staticMetaObject,
            &TVtCurrencyField::staticMetaObject,  &TVtBCDField::staticMetaObject,
            &TVtFMTBCDField::staticMetaObject,    &TVtBooleanField::staticMetaObject,
            &TVtDateField::staticMetaObject,      &TVtTimeField::staticMetaObject,
            &TVtDateTimeField::staticMetaObject,  &TVtSQLTimeStampField::staticMetaObject,
            &TVtBytesField::staticMetaObject,     &TVtVarBytesField::staticMetaObject,
            &TVtBlobField::staticMetaObject,      &TVtGraphicField::staticMetaObject,
            &TVtMemoField::staticMetaObject,      &TVtWideMemoField::staticMetaObject,
            &TVtADTField::staticMetaObject,       &TVtArrayField::staticMetaObject,
            &TVtReferenceField::staticMetaObject, &TVtDataSetField::staticMetaObject,
            &TVtVariantField::staticMetaObject,   &TVtInterfaceField::staticMetaObject,
            &TVtIDispatchField::staticMetaObject, &TVtGuidField::staticMetaObject,
        };
        std::array<TFieldClass, FieldTypeCount> result{};
        // For each type, the result is the Vt class whose superClass() is that type's default
        // class, else the default class itself. A null default stays null, because the lambda
        // refuses to match it.
        for (int type = 0; type < FieldTypeCount; ++type) {
            const TFieldClass own = DefaultFieldClasses[type];
            const auto vt = std::find_if(std::begin(vtClasses), std::end(vtClasses),
                                         [own](TFieldClass cls) { return own && cls->superClass() == own; });
            result[type] = vt == std::end(vtClasses) ? own : *vt;
        }
        // ftSingle is cleared after the loop, whatever the loop put there.
        result[ftSingle] = nullptr;
        return result;
    }();
    // The table is built once, on the first call, from DefaultFieldClasses as it stands at that
    // moment; later changes to that table do not reach it.
    return table;
}

void RegisterVtFieldClasses()
{
    // VtFieldClasses() runs, and so reads the layer's table, before the copy overwrites it; a
    // second call copies the same cached table again.
    std::copy(VtFieldClasses().begin(), VtFieldClasses().end(), std::begin(DefaultFieldClasses));
}

// ---- free routines ------------------------------------------------------------------------------

QString GetFieldCaption(TField* field, const std::optional<QString>& layoutCaption, const QString& captionPropertyName)
{
    if (!field)
        return {};
    // The layout caption serves first as a property name and second as fallback text:
    // "ColumnTitle" on a Vt field yields its ColumnTitle, while on a field without that published
    // property the text "ColumnTitle" itself comes back.
    if (layoutCaption) {
        const QString caption = VtCommonMessages::GetStrPropIfPublished(field, *layoutCaption);
        return caption.isEmpty() ? *layoutCaption : caption;
    }
    const QString caption = VtCommonMessages::GetStrPropIfPublished(field, captionPropertyName);
    return caption.isEmpty() ? field->DisplayLabel() : caption;
}

bool IsVtStringField(const TField* field)
{
    return qobject_cast<const TVtStringField*>(field) || qobject_cast<const TVtWideStringField*>(field);
}

namespace {

const TPropInfo* EditableProp(const TField* field)
{
    // A property named Editable counts only when its kind is tkEnumeration; one of any other kind
    // is treated as absent.
    const TPropInfo* prop = GetPropInfo(field, QStringLiteral("Editable"));
    return prop && prop->Kind == tkEnumeration ? prop : nullptr;
}

}  // namespace

bool IsFieldEditable(TField* field)
{
    if (!field || field->FieldKind() == fkCalculated || field->ReadOnly())
        return false;
    const TPropInfo* prop = EditableProp(field);
    // An ordinal value of 0 reads as not editable, and any other value as editable.
    return !prop || GetOrdProp(field, prop) != 0;
}

void SetFieldEditable(TField* field, bool value)
{
    // Null fields, and fields without an enumeration-kind Editable, are left as they are. True is
    // written as ordinal 1.
    if (const TPropInfo* prop = field ? EditableProp(field) : nullptr)
        SetOrdProp(field, prop, value ? 1 : 0);
}

bool IsMultiValueField(const TField* field)
{
    return GetFieldExtFieldType(field) == xftMultiValue;
}

TMultiValueContentType GetFieldMultiValueContentType(const TField* field)
{
    // A field that is not a Vt string field answers mcString, although a Vt string field starts at
    // mcReference.
    return ReadVtString(field, mcString, [](auto& f) { return f.MultiValueContentType(); });
}

TStringList* GetFieldAllowedValues(TField* field)
{
    // For a Vt string field, the call makes the list if it does not exist yet.
    return ReadVtString(field, static_cast<TStringList*>(nullptr), [](auto& f) { return f.GetAllowedValues(); });
}

TStringList* GetFieldAllowedValueDescriptions(TField* field)
{
    return ReadVtString(field, static_cast<TStringList*>(nullptr),
                        [](auto& f) { return f.GetAllowedValueDescriptions(); });
}

QString GetFieldDialogFilter(const TField* field)
{
    return ReadVtString(field, QString(), [](auto& f) { return f.DialogFilter(); });
}

void SetFieldDialogFilter(TField* field, const QString& value)
{
    WriteVtString(field, [&](auto& f) { f.SetDialogFilter(value); });
}

QString GetFieldReferenceClassName(const TField* field)
{
    return ReadVtString(field, QString(), [](auto& f) { return f.ReferenceClassName(); });
}

void SetFieldReferenceClassName(TField* field, const QString& value)
{
    WriteVtString(field, [&](auto& f) { f.SetReferenceClassName(value); });
}

TExtFieldType GetFieldExtFieldType(const TField* field)
{
    return ReadVtString(field, xftNormal, [](auto& f) { return f.ExtFieldType(); });
}

TExtMemoFieldType GetFieldExtMemoFieldType(const TField* field)
{
    if (auto* f = qobject_cast<const TVtMemoField*>(field))
        return f->ExtMemoFieldType();
    if (auto* f = qobject_cast<const TVtWideMemoField*>(field))
        return f->ExtMemoFieldType();
    return mftText;
}

bool IsComboBoxField(const TField* field)
{
    return GetFieldExtFieldType(field) == xftComboBox;
}

bool IsColorBoxField(const TField* field)
{
    return GetFieldExtFieldType(field) == xftColorBox;
}

bool IsRadioGroupField(const TField* field)
{
    return GetFieldExtFieldType(field) == xftRadioGroup;
}

bool IsImageLinkField(const TField* field)
{
    return GetFieldExtFieldType(field) == xftImageLink;
}

bool IsFileNameField(const TField* field)
{
    return GetFieldExtFieldType(field) == xftFileName;
}

bool IsDirectoryField(const TField* field)
{
    return GetFieldExtFieldType(field) == xftDirectory;
}

bool IsReferenceKeyField(const TField* field)
{
    // A key field must not be a lookup, must have KeyFields set and must not be multi-valued.
    // IsMultiReferenceKeyField takes the multi-valued case, and only when its content is
    // mcReference.
    return field && field->FieldKind() != fkLookup && !field->KeyFields().isEmpty() && !IsMultiValueField(field);
}

bool IsMultiReferenceKeyField(const TField* field)
{
    return field && field->FieldKind() != fkLookup && !field->KeyFields().isEmpty() && IsMultiValueField(field) &&
           GetFieldMultiValueContentType(field) == mcReference;
}

bool IsColorField(const TField* field)
{
    // Only TVtIntegerField can be a colour field; qobject_cast gives null for any other class and
    // for a null field.
    const auto* f = qobject_cast<const TVtIntegerField*>(field);
    return f && f->ForColor();
}

bool IsMultiLineField(const TField* field)
{
    if (!field)
        return false;
    // Blobs are tested before the string test, so any blob counts as multi-line whatever its
    // editor kind.
    if (field->IsBlob())
        return true;
    if (!IsVtStringField(field))
        return false;
    const TExtFieldType type = GetFieldExtFieldType(field);
    return type == xftRadioGroup || type == xftImageLink || type == xftMultiValue;
}

void GetFieldEditSize(const TField* field, int& width, int& lines)
{
    width = 0;
    lines = 0;
    if (!field)
        return;
    // Starts from GetFieldDisplaySize. A single-line editor keeps that width, minus 2 for ftDate
    // fields and minus 1 for other date fields.
    width = GetFieldDisplaySize(field);
    if (!IsMultiLineField(field)) {
        lines = 1;
        if (field->DataType() == ftDate)
            width -= 2;
        else if (IsDateField(field))
            width -= 1;
        return;
    }
    // Multi-line editors take a shape from the square root. A display size of 50 gives root 7,
    // width 14 and 3 lines; a size of 0 is taken as 200, giving root 14, width 28 and 7 lines. The
    // max calls keep both values at least 1, so a size of 1 gives width 2 and 1 line.
    const int root = int(std::sqrt(double(width == 0 ? 200 : width)));
    width = std::max(1, 2 * root);
    lines = std::max(1, root / 2);
}

TVtCharCase GetFieldCharCase(const TField* field)
{
    if (const auto* f = qobject_cast<const TVtStringField*>(field))
        return f->CharCase();
    if (const auto* f = qobject_cast<const TVtWideStringField*>(field))
        return f->CharCase();
    if (const auto* f = qobject_cast<const TVtMemoField*>(field))
        return f->CharCase();
    if (const auto* f = qobject_cast<const TVtWideMemoField*>(field))
        return f->CharCase();
    return ccNormal;
}

QString GetFieldNamePrefix(const TField* field)
{
    return field ? field->FieldName().section(QLatin1Char('.'), 0, 0) : QString();
}

QString GetBlobTextPreview(const TBlobField* field, int maxLength, const QString& lineBreakReplacement)
{
    // A null field gives an empty preview.
    if (!field)
        return {};
    QString text = field->AsString().left(maxLength);
    text.replace(QStringLiteral("\r\n"), lineBreakReplacement);
    if (text.size() > maxLength)
        text = text.left(maxLength) + QStringLiteral("...");
    return text;
}

}  // namespace corvix
