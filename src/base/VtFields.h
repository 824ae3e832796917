/*
 * Declares the library's field classes, one subclass for each field class of the data-access
 * layer, and the free routines that read their settings from any TField. Each class is assembled
 * from macro pairs: a property macro publishes a property, and the matching *_MEMBERS macro
 * supplies its accessors and storage. String classes keep their editor settings in one
 * TVtStringSettings member and forward every accessor to it. VtFieldClasses maps each field type
 * to its Vt class by direct superclass, and RegisterVtFieldClasses installs that map for the
 * datasets to use.
 */
#pragma once

// The library's field classes: every field class of the data-access layer replaced by one that
// carries the presentation settings editors, grids and automatic layouts read from a field.

#include "Published.h"
#include "StringList.h"
#include "VtClasses.h"
#include "db/DataSet.h"
#include "db/Fields.h"

#include <array>
#include <memory>
#include <optional>

namespace corvix {

namespace vtfields_enums {
// Q_NAMESPACE and Q_ENUM_NS give both enums meta-object names; ExtFieldType's published default is
// written by such a name, "xftNormal".
Q_NAMESPACE

// Editor kind of a string field.
enum TExtFieldType {
    xftNormal,
    // Checked against AllowedValues on entry when OnlyAllowed is on.
    xftComboBox,
    // Sent to CheckAllowedValue like the combo boxes, but no colour box text is refused there.
    xftColorBox,
    // The stored text is the index of the chosen item among AllowedValues; the field counts as
    // multi-line.
    xftRadioGroup,
    // Counts as multi-line.
    xftImageLink,
    xftFileName,
    // Counts as multi-line. With KeyFields set and mcReference content, the field is a
    // multi-reference key field.
    xftMultiValue,
    xftDirectory
};
Q_ENUM_NS(TExtFieldType)

// Content kind of a memo field.
enum TExtMemoFieldType { mftText, mftHTML, mftRichText };
Q_ENUM_NS(TExtMemoFieldType)

}  // namespace vtfields_enums

using namespace vtfields_enums;

// Calls the dataset's OnCalcFields handler after a change of a data field whose
// CalcFieldsOnChange is on, while the dataset does not calculate on its own.
void VtCalcFieldsOnChange(TField* field, bool calcFieldsOnChange);

// ---- shared declarations of the field classes -------------------------------------------------

#define CORVIX_VT_PROP_DEFAULTFORMAT(defaultValue) CORVIX_PUBLISHED_DEFAULT(bool, DefaultFormat, defaultValue)
// Republishes DisplayFormat; CORVIX_VT_DISPLAYFORMAT_MEMBERS supplies the setter that skips
// unchanged values.
#define CORVIX_VT_PROP_DISPLAYFORMAT CORVIX_PUBLISHED(QString, DisplayFormat)
// Off by default. The Change override that CORVIX_VT_CALC_MEMBERS supplies reads
// calcFieldsOnChange_ after each change.
#define CORVIX_VT_PROP_CALC CORVIX_PROPERTY_DEFAULT(bool, CalcFieldsOnChange, calcFieldsOnChange_, false)
// Pairs with CORVIX_VT_CAPTION_MEMBERS, which supplies the getters, the setters and the
// IsEditCaptionStored and IsColumnTitleStored methods named here.
#define CORVIX_VT_PROP_CAPTIONS                     \
    CORVIX_PUBLISHED(QString, EditCaption)          \
    CORVIX_STORED(EditCaption, IsEditCaptionStored) \
    CORVIX_PUBLISHED(QString, ColumnTitle)          \
    CORVIX_STORED(ColumnTitle, IsColumnTitleStored)
// Editable: a hint for editors; the field does not enforce it.
#define CORVIX_VT_PROP_EDITABLE CORVIX_PROPERTY_DEFAULT(bool, Editable, editable_, true)

// DefaultFormat: the class's SetDefaultFormat applies the default format.
#define CORVIX_VT_DEFAULTFORMAT_MEMBERS        \
public:                                        \
    bool DefaultFormat() const                 \
    {                                          \
        return defaultFormat_;                 \
    }                                          \
    virtual void SetDefaultFormat(bool value); \
                                               \
private:                                       \
    bool defaultFormat_ = false;

// The platform's display format, published again; an unchanged value is not written.
#define CORVIX_VT_DISPLAYFORMAT_MEMBERS(Base)   \
public:                                         \
    void SetDisplayFormat(const QString& value) \
    {                                           \
        if (value != DisplayFormat())           \
            Base::SetDisplayFormat(value);      \
    }                                           \
                                                \
private:

// Base::Change runs first; VtCalcFieldsOnChange then decides whether the dataset's OnCalcFields is
// called.
#define CORVIX_VT_CALC_MEMBERS(Base)                     \
public:                                                  \
    void Change() override                               \
    {                                                    \
        Base::Change();                                  \
        VtCalcFieldsOnChange(this, calcFieldsOnChange_); \
    }                                                    \
                                                         \
private:

// EditCaption and ColumnTitle fall back to DisplayLabel and are stored only when they differ
// from it; a new text tells the dataset that the layout changed.
#define CORVIX_VT_CAPTION_MEMBERS                                      \
public:                                                                \
    QString EditCaption() const                                        \
    {                                                                  \
        return editCaption_.isEmpty() ? DisplayLabel() : editCaption_; \
    }                                                                  \
    void SetEditCaption(const QString& value)                          \
    {                                                                  \
        SetCaptionText(editCaption_, value);                           \
    }                                                                  \
    QString ColumnTitle() const                                        \
    {                                                                  \
        return columnTitle_.isEmpty() ? DisplayLabel() : columnTitle_; \
    }                                                                  \
    void SetColumnTitle(const QString& value)                          \
    {                                                                  \
        SetCaptionText(columnTitle_, value);                           \
    }                                                                  \
    Q_INVOKABLE bool IsEditCaptionStored() const                       \
    {                                                                  \
        return IsCaptionStored(editCaption_);                          \
    }                                                                  \
    Q_INVOKABLE bool IsColumnTitleStored() const                       \
    {                                                                  \
        return IsCaptionStored(columnTitle_);                          \
    }                                                                  \
                                                                       \
private:                                                               \
    void SetCaptionText(QString& slot, const QString& value)           \
    {                                                                  \
        if (value == slot)                                             \
            return;                                                    \
        slot = value;                                                  \
        PropertyChanged(true);                                         \
    }                                                                  \
    bool IsCaptionStored(const QString& value) const                   \
    {                                                                  \
        return !value.isEmpty() && value != DisplayLabel();            \
    }                                                                  \
    QString editCaption_;                                              \
    QString columnTitle_;

// ---- string classes -----------------------------------------------------------------------------

// The editor settings of the string classes; the two lists are made on first use.
class TVtStringSettings {
public:
    // Decides which texts CheckAllowedValue refuses and whether the field counts as multi-line.
    TExtFieldType extFieldType = xftNormal;
    // Not published by the string properties. It starts at mcReference, while
    // GetFieldMultiValueContentType answers mcString for fields that are not Vt string fields.
    TMultiValueContentType multiValueContentType = mcReference;
    // On by default, so a combo box accepts only listed values until this is turned off.
    bool onlyAllowed = true;
    // Not published by the string properties; it is reached through the field's accessors or
    // through GetFieldReferenceClassName and SetFieldReferenceClassName.
    QString referenceClassName;
    QString dialogFilter;
    // ccUpperCase upper-cases every text TextToStore returns; any other value leaves the text as
    // typed.
    TVtCharCase charCase = ccNormal;

    // Sorted, case-insensitive.
    TStringList* AllowedValues();
    // Made on the first call, unsorted.
    TStringList* AllowedValueDescriptions();
    // A null source empties the list without freeing it, so pointers handed out earlier stay
    // valid.
    void SetAllowedValues(const TStringList* value);
    void SetAllowedValueDescriptions(const TStringList* value);
    // Raises the database error "Value ... of field ... is wrong" for a text the editor kind
    // does not allow.
    void CheckAllowedValue(const TField* field, const QString& text);
    // The text to store: validated for combo, colour and radio boxes, upper-cased for ccUpperCase.
    QString TextToStore(const TField* field, const QString& text);

private:
    // Owned here and made on demand, which is why the list getters are non-const.
    std::unique_ptr<TStringList> allowedValues_;
    std::unique_ptr<TStringList> allowedValueDescriptions_;
};

// DefaultFormat defaults to "True" here, but the string classes' SetDefaultFormat only records the
// flag.
#define CORVIX_VT_STRING_PROPERTIES                                                            \
    CORVIX_PUBLISHED_DEFAULT(corvix::vtfields_enums::TExtFieldType, ExtFieldType, "xftNormal") \
    CORVIX_VT_PROP_DEFAULTFORMAT("True")                                                       \
    CORVIX_VT_PROP_CALC                                                                        \
    CORVIX_VT_PROP_CAPTIONS                                                                    \
    CORVIX_PUBLISHED_GET(corvix::TStringList*, AllowedValues)                                  \
    CORVIX_PUBLISHED_GET(corvix::TStringList*, AllowedValueDescriptions)                       \
    CORVIX_PUBLISHED_DEFAULT(bool, OnlyAllowed, "True")                                        \
    CORVIX_VT_PROP_EDITABLE                                                                    \
    CORVIX_PUBLISHED(QString, DialogFilter)                                                    \
    CORVIX_PUBLISHED_DEFAULT(corvix::vtclasses_enums::TVtCharCase, CharCase, "ccNormal")

// Every settings accessor forwards to settings_. GetAllowedValues and GetAllowedValueDescriptions
// are non-const because they may create their list. GetAsBoolean, SetAsBoolean and SetAsString are
// defined by CORVIX_VT_STRING_IMPLEMENTATION.
#define CORVIX_VT_STRING_MEMBERS(Base)                                     \
    CORVIX_VT_DEFAULTFORMAT_MEMBERS                                        \
    CORVIX_VT_CALC_MEMBERS(Base)                                           \
    CORVIX_VT_CAPTION_MEMBERS                                              \
public:                                                                    \
    TExtFieldType ExtFieldType() const                                     \
    {                                                                      \
        return settings_.extFieldType;                                     \
    }                                                                      \
    void SetExtFieldType(TExtFieldType value)                              \
    {                                                                      \
        settings_.extFieldType = value;                                    \
    }                                                                      \
    TMultiValueContentType MultiValueContentType() const                   \
    {                                                                      \
        return settings_.multiValueContentType;                            \
    }                                                                      \
    void SetMultiValueContentType(TMultiValueContentType value)            \
    {                                                                      \
        settings_.multiValueContentType = value;                           \
    }                                                                      \
    TStringList* GetAllowedValues()                                        \
    {                                                                      \
        return settings_.AllowedValues();                                  \
    }                                                                      \
    void SetAllowedValues(TStringList* value)                              \
    {                                                                      \
        settings_.SetAllowedValues(value);                                 \
    }                                                                      \
    TStringList* GetAllowedValueDescriptions()                             \
    {                                                                      \
        return settings_.AllowedValueDescriptions();                       \
    }                                                                      \
    void SetAllowedValueDescriptions(TStringList* value)                   \
    {                                                                      \
        settings_.SetAllowedValueDescriptions(value);                      \
    }                                                                      \
    bool OnlyAllowed() const                                               \
    {                                                                      \
        return settings_.onlyAllowed;                                      \
    }                                                                      \
    void SetOnlyAllowed(bool value)                                        \
    {                                                                      \
        settings_.onlyAllowed = value;                                     \
    }                                                                      \
    QString ReferenceClassName() const                                     \
    {                                                                      \
        return settings_.referenceClassName;                               \
    }                                                                      \
    void SetReferenceClassName(const QString& value)                       \
    {                                                                      \
        settings_.referenceClassName = value;                              \
    }                                                                      \
    QString DialogFilter() const                                           \
    {                                                                      \
        return settings_.dialogFilter;                                     \
    }                                                                      \
    void SetDialogFilter(const QString& value)                             \
    {                                                                      \
        settings_.dialogFilter = value;                                    \
    }                                                                      \
    TVtCharCase CharCase() const                                           \
    {                                                                      \
        return settings_.charCase;                                         \
    }                                                                      \
    void SetCharCase(TVtCharCase value)                                    \
    {                                                                      \
        settings_.charCase = value;                                        \
    }                                                                      \
    void CheckAllowedValue(const QString& text)                            \
    {                                                                      \
        settings_.CheckAllowedValue(this, text);                           \
    }                                                                      \
    /* The edit caption (the presentation subsystem calls it directly). */ \
    QString GetEditCaption() const                                         \
    {                                                                      \
        return EditCaption();                                              \
    }                                                                      \
    bool GetAsBoolean() const override;                                    \
    void SetAsBoolean(bool value) override;                                \
    void SetAsString(const QString& value) override;                       \
                                                                           \
private:                                                                   \
    TVtStringSettings settings_;

// Every text stored through SetAsString or SetAsBoolean passes TVtStringSettings::TextToStore; a
// Boolean is stored as "1" or "0" and read back as true from "1".
class TVtStringField : public TStringField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_STRING_PROPERTIES
    CORVIX_VT_STRING_MEMBERS(TStringField)
public:
    Q_INVOKABLE explicit TVtStringField(corvix::TComponent* owner = nullptr);
};

// Behaves as TVtStringField does, over the wide string base.
class TVtWideStringField : public TWideStringField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_STRING_PROPERTIES
    CORVIX_VT_STRING_MEMBERS(TWideStringField)
public:
    Q_INVOKABLE explicit TVtWideStringField(corvix::TComponent* owner = nullptr);
};

// ---- integer classes ----------------------------------------------------------------------------

#define CORVIX_VT_NUMBER_PROPERTIES      \
    CORVIX_VT_PROP_DEFAULTFORMAT("True") \
    CORVIX_VT_PROP_DISPLAYFORMAT         \
    CORVIX_VT_PROP_CALC                  \
    CORVIX_VT_PROP_CAPTIONS              \
    CORVIX_VT_PROP_EDITABLE

// Shared by the number classes and both date-time classes: DefaultFormat, the republished
// DisplayFormat, CalcFieldsOnChange and the captions.
#define CORVIX_VT_NUMBER_MEMBERS(Base)    \
    CORVIX_VT_DEFAULTFORMAT_MEMBERS       \
    CORVIX_VT_DISPLAYFORMAT_MEMBERS(Base) \
    CORVIX_VT_CALC_MEMBERS(Base)          \
    CORVIX_VT_CAPTION_MEMBERS

// Its constructor applies IntegerFormat; SetAsString removes thousand separators before the base
// parses.
class TVtSmallintField : public TSmallintField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_NUMBER_PROPERTIES
    CORVIX_VT_NUMBER_MEMBERS(TSmallintField)
public:
    Q_INVOKABLE explicit TVtSmallintField(corvix::TComponent* owner = nullptr);
    void SetAsString(const QString& value) override;
};

// Its constructor applies IntegerFormat; text goes to the base unchanged.
class TVtWordField : public TWordField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_NUMBER_PROPERTIES
    CORVIX_VT_NUMBER_MEMBERS(TWordField)
public:
    Q_INVOKABLE explicit TVtWordField(corvix::TComponent* owner = nullptr);
};

// Like TVtWordField: IntegerFormat is applied, with no separator handling.
class TVtAutoIncField : public TAutoIncField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_NUMBER_PROPERTIES
    CORVIX_VT_NUMBER_MEMBERS(TAutoIncField)
public:
    Q_INVOKABLE explicit TVtAutoIncField(corvix::TComponent* owner = nullptr);
};

// ForColor: the value is a colour, shown and entered as six hexadecimal digits RRGGBB.
class TVtIntegerField : public TIntegerField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_PROP_DEFAULTFORMAT("True")
    CORVIX_PUBLISHED_GET(QString, DisplayFormat)
    CORVIX_VT_PROP_CALC
    CORVIX_VT_PROP_CAPTIONS
    CORVIX_VT_PROP_EDITABLE
    CORVIX_PUBLISHED_DEFAULT(bool, ForColor, "False")
    CORVIX_VT_DEFAULTFORMAT_MEMBERS
    CORVIX_VT_CALC_MEMBERS(TIntegerField)
    CORVIX_VT_CAPTION_MEMBERS
public:
    // Applies the default format at once. forColor_ is still false then, so a new field starts
    // with IntegerFormat.
    Q_INVOKABLE explicit TVtIntegerField(corvix::TComponent* owner = nullptr);
    // Passes only a changed format on to the base.
    virtual void SetDisplayFormat(const QString& value);
    virtual QString GetDisplayFormat() const { return DisplayFormat(); }
    bool ForColor() const { return forColor_; }
    // Any change also forces DefaultFormat on and rewrites the format: the colour mask and format
    // when colour is turned on, IntegerFormat when it is turned off.
    void SetForColor(bool value);
    // A colour field clears on blank text and parses RRGGBB otherwise; a plain one removes
    // thousand separators first.
    void SetAsString(const QString& value) override;
    // A non-empty colour text is replaced by the RRGGBB form of the stored value.
    void GetText(QString& text, bool displayText) const override;

private:
    bool forColor_ = false;
};

// Has no Vt properties; it gives the class table a Vt class for its base.
class TVtLargeIntField : public TLargeintField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TVtLargeIntField(corvix::TComponent* owner = nullptr);
};

// ---- floating-point and fixed-point classes -----------------------------------------------------

class TVtFloatField : public TFloatField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_NUMBER_PROPERTIES
    CORVIX_VT_NUMBER_MEMBERS(TFloatField)
public:
    // Its constructor applies FloatFormat.
    Q_INVOKABLE explicit TVtFloatField(corvix::TComponent* owner = nullptr);
    void SetAsString(const QString& value) override;
    // Any non-zero value is true; setting true stores 1 and false stores 0.
    bool GetAsBoolean() const override { return GetAsFloat() != 0.0; }
    void SetAsBoolean(bool value) override { SetAsFloat(value ? 1 : 0); }
};

// FloatFormat by default, with thousand separators removed on entry.
class TVtCurrencyField : public TCurrencyField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_NUMBER_PROPERTIES
    CORVIX_VT_NUMBER_MEMBERS(TCurrencyField)
public:
    Q_INVOKABLE explicit TVtCurrencyField(corvix::TComponent* owner = nullptr);
    void SetAsString(const QString& value) override;
};

// Starts with FloatFormat like the float classes, but publishes no DisplayFormat property of its
// own.
class TVtBCDField : public TBCDField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_PROP_DEFAULTFORMAT("True")
    CORVIX_VT_PROP_CALC
    CORVIX_VT_PROP_CAPTIONS
    CORVIX_VT_PROP_EDITABLE
    CORVIX_VT_DEFAULTFORMAT_MEMBERS
    CORVIX_VT_CALC_MEMBERS(TBCDField)
    CORVIX_VT_CAPTION_MEMBERS
public:
    Q_INVOKABLE explicit TVtBCDField(corvix::TComponent* owner = nullptr);
    void SetAsString(const QString& value) override;
};

// Carries only the captions and Editable: no DefaultFormat and no CalcFieldsOnChange, so its
// Change is the base class's.
class TVtFMTBCDField : public TFMTBCDField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_PROP_CAPTIONS
    CORVIX_VT_PROP_EDITABLE
    CORVIX_VT_CAPTION_MEMBERS
public:
    Q_INVOKABLE explicit TVtFMTBCDField(corvix::TComponent* owner = nullptr);
    void SetAsString(const QString& value) override;
};

// ---- Boolean class ------------------------------------------------------------------------------

// The display text is "1" or "0".
class TVtBooleanField : public TBooleanField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_PROP_DEFAULTFORMAT("True")
    CORVIX_VT_PROP_CALC
    CORVIX_VT_PROP_CAPTIONS
    CORVIX_VT_PROP_EDITABLE
    CORVIX_VT_DEFAULTFORMAT_MEMBERS
    CORVIX_VT_CALC_MEMBERS(TBooleanField)
    CORVIX_VT_CAPTION_MEMBERS
public:
    // Its DefaultFormat only stores the flag; no format is applied.
    Q_INVOKABLE explicit TVtBooleanField(corvix::TComponent* owner = nullptr);
    void GetText(QString& text, bool displayText) const override;
};

// ---- date and time classes ----------------------------------------------------------------------

#define CORVIX_VT_PLAIN_PROPERTIES \
    CORVIX_VT_PROP_CALC            \
    CORVIX_VT_PROP_CAPTIONS        \
    CORVIX_VT_PROP_EDITABLE

// Only CalcFieldsOnChange and the captions, with no DefaultFormat, so these classes keep their
// base class's formats.
#define CORVIX_VT_PLAIN_MEMBERS(Base) \
    CORVIX_VT_CALC_MEMBERS(Base)      \
    CORVIX_VT_CAPTION_MEMBERS

// Applies no format of its own; its texts are the base class's.
class TVtDateField : public TDateField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_PLAIN_PROPERTIES
    CORVIX_VT_PLAIN_MEMBERS(TDateField)
public:
    Q_INVOKABLE explicit TVtDateField(corvix::TComponent* owner = nullptr);
};

class TVtTimeField : public TTimeField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_PLAIN_PROPERTIES
    CORVIX_VT_PLAIN_MEMBERS(TTimeField)
public:
    Q_INVOKABLE explicit TVtTimeField(corvix::TComponent* owner = nullptr);
};

#define CORVIX_VT_DATETIME_PROPERTIES     \
    CORVIX_VT_PROP_DEFAULTFORMAT("False") \
    CORVIX_VT_PROP_DISPLAYFORMAT          \
    CORVIX_VT_PROP_CALC                   \
    CORVIX_VT_PROP_CAPTIONS               \
    CORVIX_VT_PROP_EDITABLE               \
    CORVIX_PUBLISHED_DEFAULT(int, DisplayWidth, "19")

// Blank mask texts read as Null; the zero short and long times as the value 0.
class TVtDateTimeField : public TDateTimeField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_DATETIME_PROPERTIES
    CORVIX_VT_NUMBER_MEMBERS(TDateTimeField)
public:
    // DefaultFormat starts off and DisplayWidth is set to 19; turning DefaultFormat on writes the
    // date edit mask and BuildDateFormat().
    Q_INVOKABLE explicit TVtDateTimeField(corvix::TComponent* owner = nullptr);
    // Blank mask text clears the field, a zero short or long time stores 0, and any other text
    // goes to the base parser.
    void SetAsString(const QString& value) override;
    // A required field holding exactly 0 shows the zero time matching its format. Under the
    // date-and-minutes or minutes edit mask, the edit text is padded or cut to a date plus hours
    // and minutes.
    void GetText(QString& text, bool displayText) const override;
};

class TVtSQLTimeStampField : public TSQLTimeStampField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_DATETIME_PROPERTIES
    CORVIX_VT_NUMBER_MEMBERS(TSQLTimeStampField)
public:
    Q_INVOKABLE explicit TVtSQLTimeStampField(corvix::TComponent* owner = nullptr);
    // Blank mask text clears the field; there is no zero-time handling.
    void SetAsString(const QString& value) override;
    // Uses the display form whenever DisplayFormat is set, even for edit text.
    void GetText(QString& text, bool displayText) const override;
};

// ---- binary and blob classes --------------------------------------------------------------------

class TVtBytesField : public TBytesField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_PLAIN_PROPERTIES
    CORVIX_VT_PLAIN_MEMBERS(TBytesField)
public:
    Q_INVOKABLE explicit TVtBytesField(corvix::TComponent* owner = nullptr);
};

class TVtVarBytesField : public TVarBytesField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_PLAIN_PROPERTIES
    CORVIX_VT_PLAIN_MEMBERS(TVarBytesField)
public:
    Q_INVOKABLE explicit TVtVarBytesField(corvix::TComponent* owner = nullptr);
};

// Memo and formatted-memo blobs show a text preview.
class TVtBlobField : public TBlobField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_PLAIN_PROPERTIES
    CORVIX_VT_PLAIN_MEMBERS(TBlobField)
public:
    Q_INVOKABLE explicit TVtBlobField(corvix::TComponent* owner = nullptr);
    // A null blob gives an invalid QVariant.
    QVariant GetAsVariant() const override;
    // The display text of a memo or formatted-memo blob is its first 100 characters, with each CR
    // LF shown as two spaces.
    void GetText(QString& text, bool displayText) const override;
};

class TVtGraphicField : public TGraphicField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_PLAIN_PROPERTIES
    CORVIX_VT_PLAIN_MEMBERS(TGraphicField)
public:
    Q_INVOKABLE explicit TVtGraphicField(corvix::TComponent* owner = nullptr);
};

// ExtMemoFieldType and CharCase are held in the class itself, not in a settings object.
// ExtMemoFieldType is read back by GetFieldExtMemoFieldType; the preview and entry code does not
// depend on it.
#define CORVIX_VT_MEMO_PROPERTIES                                                                                    \
    CORVIX_PROPERTY_DEFAULT(corvix::vtfields_enums::TExtMemoFieldType, ExtMemoFieldType, extMemoFieldType_, mftText) \
    CORVIX_VT_PROP_CALC                                                                                              \
    CORVIX_VT_PROP_CAPTIONS                                                                                          \
    CORVIX_VT_PROP_EDITABLE                                                                                          \
    CORVIX_PROPERTY_DEFAULT(corvix::vtclasses_enums::TVtCharCase, CharCase, charCase_, ccNormal)

// Memos: a text preview as display text, upper-cased entry for ccUpperCase.
#define CORVIX_VT_MEMO_MEMBERS(Base)                              \
    CORVIX_VT_PLAIN_MEMBERS(Base)                                 \
public:                                                           \
    QVariant GetAsVariant() const override;                       \
    void GetText(QString& text, bool displayText) const override; \
    void SetAsString(const QString& value) override;              \
                                                                  \
private:

class TVtMemoField : public TMemoField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_MEMO_PROPERTIES
    CORVIX_VT_MEMO_MEMBERS(TMemoField)
public:
    Q_INVOKABLE explicit TVtMemoField(corvix::TComponent* owner = nullptr);
};

class TVtWideMemoField : public TWideMemoField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_VT_MEMO_PROPERTIES
    CORVIX_VT_MEMO_MEMBERS(TWideMemoField)
public:
    Q_INVOKABLE explicit TVtWideMemoField(corvix::TComponent* owner = nullptr);
};

// ---- classes without additions ------------------------------------------------------------------

class TVtADTField : public TADTField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    // This and the classes below add nothing, but VtFieldClasses picks a Vt class by its direct
    // superclass, so each base needs its own subclass to be replaced in the table.
    Q_INVOKABLE explicit TVtADTField(corvix::TComponent* owner = nullptr) : TADTField(owner) {}
};

class TVtArrayField : public TArrayField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TVtArrayField(corvix::TComponent* owner = nullptr) : TArrayField(owner) {}
};

class TVtReferenceField : public TReferenceField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TVtReferenceField(corvix::TComponent* owner = nullptr) : TReferenceField(owner) {}
};

class TVtDataSetField : public TDataSetField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TVtDataSetField(corvix::TComponent* owner = nullptr) : TDataSetField(owner) {}
};

class TVtVariantField : public TVariantField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TVtVariantField(corvix::TComponent* owner = nullptr) : TVariantField(owner) {}
};

class TVtInterfaceField : public TInterfaceField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TVtInterfaceField(corvix::TComponent* owner = nullptr) : TInterfaceField(owner) {}
};

class TVtIDispatchField : public TIDispatchField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TVtIDispatchField(corvix::TComponent* owner = nullptr) : TIDispatchField(owner) {}
};

class TVtGuidField : public TGuidField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TVtGuidField(corvix::TComponent* owner = nullptr) : TGuidField(owner) {}
};

// ---- the field class table ----------------------------------------------------------------------

// For each field type, the class every dataset of the system makes (null: no class).
const std::array<TFieldClass, FieldTypeCount>& VtFieldClasses();

// Puts VtFieldClasses() into the data-access layer's field-class table, which every dataset's
// GetFieldClass answers from. The base library's start-up calls it.
void RegisterVtFieldClasses();

// ---- free routines (any TField, nullptr included) -----------------------------------------------

// With a layout caption: the field's published string property of that name, or the caption
// itself when there is none or it is empty. Without one: the published string property named
// captionPropertyName, or DisplayLabel. A null field gives an empty text.
QString GetFieldCaption(TField* field, const std::optional<QString>& layoutCaption, const QString& captionPropertyName);
// True only for TVtStringField and TVtWideStringField; a null field gives false.
bool IsVtStringField(const TField* field);
// False for null, calculated and read-only fields; otherwise the published Editable, true
// when the field has none.
bool IsFieldEditable(TField* field);
// Does nothing for a null field or for one without an enumeration-kind Editable property.
void SetFieldEditable(TField* field, bool value);
// A Vt string field whose ExtFieldType is xftMultiValue.
bool IsMultiValueField(const TField* field);
// mcString for any field that is not a Vt string field.
TMultiValueContentType GetFieldMultiValueContentType(const TField* field);
// Null for a field that is not a Vt string field; otherwise the field's list, made if it did not
// exist.
TStringList* GetFieldAllowedValues(TField* field);
TStringList* GetFieldAllowedValueDescriptions(TField* field);
QString GetFieldDialogFilter(const TField* field);
// Ignored for fields that are not Vt string fields.
void SetFieldDialogFilter(TField* field, const QString& value);
QString GetFieldReferenceClassName(const TField* field);
// Ignored for fields that are not Vt string fields.
void SetFieldReferenceClassName(TField* field, const QString& value);
// xftNormal for fields that are not Vt string fields, null included.
TExtFieldType GetFieldExtFieldType(const TField* field);
// mftText for fields that are not Vt memo or wide memo fields.
TExtMemoFieldType GetFieldExtMemoFieldType(const TField* field);
bool IsComboBoxField(const TField* field);
bool IsColorBoxField(const TField* field);
bool IsRadioGroupField(const TField* field);
bool IsImageLinkField(const TField* field);
bool IsFileNameField(const TField* field);
bool IsDirectoryField(const TField* field);
// A non-lookup field with KeyFields set that is not multi-valued.
bool IsReferenceKeyField(const TField* field);
// A non-lookup field with KeyFields set, multi-valued, whose content kind is mcReference.
bool IsMultiReferenceKeyField(const TField* field);
// A TVtIntegerField with ForColor on.
bool IsColorField(const TField* field);
// The part of FieldName before the first ".", the whole name when it has none.
// Blob fields, and Vt string fields shown as radio groups, image links or multiple values.
bool IsMultiLineField(const TField* field);
// The editor's width in characters and its number of lines.
void GetFieldEditSize(const TField* field, int& width, int& lines);
// The character case of a Vt string or memo field; ccNormal for any other field.
TVtCharCase GetFieldCharCase(const TField* field);
// A null field gives an empty text.
QString GetFieldNamePrefix(const TField* field);
// The first maxLength characters of the text, CR LF pairs replaced, cut to maxLength and
// followed by "..." when the replacement made it longer.
QString GetBlobTextPreview(const TBlobField* field, int maxLength, const QString& lineBreakReplacement);

}  // namespace corvix
