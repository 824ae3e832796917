/*
 * Declares the field classes that read and write one column of a dataset's active record, and the
 * lists that hold fields, field definitions and index definitions. TField keeps a column's
 * metadata and offers public As* readers that forward to protected virtual GetAs* methods.
 * Subclasses override the conversions they support; the base versions of the others call the
 * [[noreturn]] AccessError. Base writers chain into one another: SetAsLargeInt narrows into
 * SetAsInteger, SetAsCurrency goes through SetAsFloat, and GetAsCurrency is built from GetAsFloat.
 * TFieldDefs and TIndexDefs own their definitions through unique_ptr, and DefaultFieldClasses maps
 * each field type to the meta-object that CreateFieldOfClass builds a field from.
 */
#pragma once

// Field classes: a TField reads and writes one column of the dataset's active record.

#include "Bcd.h"
#include "Component.h"
#include "Currency.h"
#include "DB.h"

#include <QPointer>
#include <QStringList>
#include <bitset>
#include <functional>
#include <memory>
#include <vector>

namespace corvix {

class TField;
class TObjectField;
class TStream;
using TFieldClass = const QMetaObject*;

using TFieldNotifyEvent = std::function<void(TField* sender)>;
using TFieldGetTextEvent = std::function<void(TField* sender, QString& text, bool displayText)>;
using TFieldSetTextEvent = std::function<void(TField* sender, const QString& text)>;

// The set of characters a field accepts while typing (8-bit range); all by default.
using TFieldChars = std::bitset<256>;

class TField : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(QString, FieldName)
    CORVIX_PUBLISHED(QString, DisplayLabel)
    CORVIX_PUBLISHED(int, DisplayWidth)
    CORVIX_PUBLISHED(bool, Visible)
    CORVIX_PUBLISHED(bool, ReadOnly)
    CORVIX_PUBLISHED(bool, Required)
    CORVIX_PUBLISHED(QString, EditMask)
    CORVIX_PUBLISHED(corvix::db_enums::TAlignment, Alignment)
    CORVIX_PUBLISHED(int, Size)
    CORVIX_PUBLISHED_READONLY(corvix::db_enums::TFieldType, DataType)
    CORVIX_PUBLISHED(corvix::db_enums::TFieldKind, FieldKind)
    CORVIX_PUBLISHED_READONLY(int, FieldNo)
    CORVIX_PUBLISHED(int, Index)
    CORVIX_PUBLISHED_READONLY(bool, IsNull)
    CORVIX_PUBLISHED(bool, Calculated)
    CORVIX_PUBLISHED(bool, Lookup)
    CORVIX_PUBLISHED(QString, KeyFields)
    CORVIX_PUBLISHED(QString, LookupKeyFields)
    CORVIX_PUBLISHED(QString, LookupResultField)
    CORVIX_PUBLISHED(bool, LookupCache)
    CORVIX_PUBLISHED(QString, Origin)
    CORVIX_PUBLISHED(corvix::db_enums::TProviderFlags, ProviderFlags)
    CORVIX_PUBLISHED(QString, DefaultExpression)
    CORVIX_PUBLISHED(QString, CustomConstraint)
    CORVIX_PUBLISHED(QString, ConstraintErrorMessage)
    CORVIX_PUBLISHED(QString, AsString)
    CORVIX_PUBLISHED(int, AsInteger)
    CORVIX_PUBLISHED(double, AsFloat)
    CORVIX_PUBLISHED(bool, AsBoolean)
    CORVIX_PUBLISHED(QVariant, Value)
    CORVIX_PUBLISHED(QString, Text)
    CORVIX_PUBLISHED_READONLY(QString, DisplayText)
public:
    // Q_INVOKABLE lets QMetaObject::newInstance build the field from a TFieldClass, which is a
    // QMetaObject pointer. This is how a class taken from DefaultFieldClasses can be instantiated
    // by its meta-object. The owner defaults to null.
    Q_INVOKABLE explicit TField(corvix::TComponent* owner = nullptr);
    ~TField() override;

    TDataSet* DataSet() const;
    void SetDataSet(TDataSet* dataSet);
    TObjectField* ParentField() const { return parentField_; }
    // Only stores the pointer. parentField_ is a raw pointer, not a QPointer, so it is not cleared
    // when the parent field is destroyed.
    void SetParentField(TObjectField* parent) { parentField_ = parent; }

    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& name);
    // The field name qualified by its parent object fields ("Owner.Name").
    QString FullName() const;
    int FieldNo() const { return fieldNo_; }
    void SetFieldNo(int no);
    // The same dataType_ is written by the public SetFieldType and the protected SetDataType.
    TFieldType DataType() const { return dataType_; }
    // Takes the type of the definition a field is made for (one class serves several types).
    void SetFieldType(TFieldType type) { dataType_ = type; }
    TFieldKind FieldKind() const { return fieldKind_; }
    void SetFieldKind(TFieldKind kind);
    bool Calculated() const { return fieldKind_ == fkCalculated; }
    // Calculated and Lookup are two views of fieldKind_. Clearing either one sets fkData whatever
    // the kind was: SetCalculated(false) on a field of kind fkLookup turns it into a data field.
    void SetCalculated(bool value) { SetFieldKind(value ? fkCalculated : fkData); }
    bool Lookup() const { return fieldKind_ == fkLookup; }
    void SetLookup(bool value) { SetFieldKind(value ? fkLookup : fkData); }
    int Size() const { return size_; }
    void SetSize(int size);
    int Index() const;
    void SetIndex(int index);
    // Slot of a calculated or lookup field in the record's calculated values (-1 for others).
    int CalcOffset() const { return calcOffset_; }
    void SetCalcOffset(int offset) { calcOffset_ = offset; }

    // An empty label falls back to the field name. With no label set and the name "CUST_ID", the
    // label reads "CUST_ID", so setting the label to empty restores this fallback.
    QString DisplayLabel() const { return displayLabel_.isEmpty() ? fieldName_ : displayLabel_; }
    void SetDisplayLabel(const QString& label);
    QString DisplayName() const { return DisplayLabel(); }
    // A width of zero or less defers to the class's GetDefaultWidth. The defaults are 10 in the
    // base, Size() for strings, 11 for integers, 15 for largeints, 5 for booleans, 18 for
    // date-times, 10 for dates and 8 for times. For example, a string field of Size 30 with no
    // width set shows 30.
    int DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : GetDefaultWidth(); }
    void SetDisplayWidth(int width);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    bool Required() const { return required_; }
    void SetRequired(bool value) { required_ = value; }
    QString EditMask() const { return editMask_; }
    void SetEditMask(const QString& mask);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    QString KeyFields() const { return keyFields_; }
    void SetKeyFields(const QString& value) { keyFields_ = value; }
    TDataSet* LookupDataSet() const;
    void SetLookupDataSet(TDataSet* dataSet);
    QString LookupKeyFields() const { return lookupKeyFields_; }
    void SetLookupKeyFields(const QString& value) { lookupKeyFields_ = value; }
    QString LookupResultField() const { return lookupResultField_; }
    void SetLookupResultField(const QString& value) { lookupResultField_ = value; }
    bool LookupCache() const { return lookupCache_; }
    void SetLookupCache(bool value) { lookupCache_ = value; }
    QString Origin() const { return origin_; }
    void SetOrigin(const QString& value) { origin_ = value; }
    TProviderFlags ProviderFlags() const { return providerFlags_; }
    void SetProviderFlags(TProviderFlags value) { providerFlags_ = value; }
    QString DefaultExpression() const { return defaultExpression_; }
    void SetDefaultExpression(const QString& value) { defaultExpression_ = value; }
    QString CustomConstraint() const { return customConstraint_; }
    void SetCustomConstraint(const QString& value) { customConstraint_ = value; }
    QString ConstraintErrorMessage() const { return constraintErrorMessage_; }
    void SetConstraintErrorMessage(const QString& value) { constraintErrorMessage_ = value; }
    const TFieldChars& ValidChars() const { return validChars_; }
    void SetValidChars(const TFieldChars& chars) { validChars_ = chars; }
    virtual bool IsValidChar(QChar c) const;

    // Only TBlobField and its subclasses override this to return true.
    virtual bool IsBlob() const { return false; }
    bool IsNull() const;
    bool CanModify() const;
    // True when the field is part of the dataset's current index.
    bool IsIndexField() const { return isIndexField_; }
    void SetIsIndexField(bool value) { isIndexField_ = value; }
    // The storage size each class reports for its type. It is 0 here; overrides give, for example,
    // 4 for TIntegerField, 8 for TLargeintField and Size()+1 for TStringField.
    virtual int DataSize() const { return 0; }

    // The public readers are non-virtual and forward to the protected GetAs* methods, so a
    // subclass changes a reader by overriding the GetAs* method. AsWideString and AsString read
    // the same value.
    QString AsString() const { return GetAsString(); }
    QString AsWideString() const { return GetAsString(); }
    // Same path as SetAsString; there is no separate wide-text writer.
    void SetAsWideString(const QString& value) { SetAsString(value); }
    int AsInteger() const { return GetAsInteger(); }
    // Unless overridden, GetAsLargeInt widens GetAsInteger, so a class that converts only to int
    // still answers this reader.
    qint64 AsLargeInt() const { return GetAsLargeInt(); }
    double AsFloat() const { return GetAsFloat(); }
    // Unless overridden, GetAsCurrency is built from GetAsFloat through Currency::FromDouble.
    Currency AsCurrency() const { return GetAsCurrency(); }
    bool AsBoolean() const { return GetAsBoolean(); }
    double AsDateTime() const { return GetAsDateTime(); }
    QByteArray AsBytes() const { return GetAsBytes(); }
    QVariant AsVariant() const { return GetAsVariant(); }
    void SetAsVariant(const QVariant& value);
    // Value and SetValue are aliases of the variant accessors, so they take the same conversions.
    QVariant Value() const { return GetAsVariant(); }
    void SetValue(const QVariant& value) { SetAsVariant(value); }
    // The value before the current edit (null while inserting), the value being written, and
    // the value the record source holds.
    QVariant OldValue() const { return ValueInState(dsOldValue); }
    QVariant NewValue() const { return ValueInState(dsNewValue); }
    QVariant CurValue() const { return ValueInState(dsCurValue); }
    // The edit text and the display text, through OnGetText when assigned.
    QString Text() const;
    void SetText(const QString& text);
    QString DisplayText() const;
    void Clear();
    void FocusControl();

    // Raw access to the active record's slot; false when the value is null.
    bool GetData(QVariant& value) const;
    void SetData(const QVariant& value);
    // Copies the value of another field (null stays null).
    void AssignValue(const QVariant& value) { SetAsVariant(value); }
    void Validate(const QVariant& value);

    // These are std::function members and stay empty until assigned. OnGetText receives the text
    // by reference, together with whether display text (true) or edit text (false) is wanted.
    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

    // Typed writers; field classes override those they convert.
    virtual void SetAsString(const QString& value);
    // The base writers for unsupported types call AccessError with the type's name, which never
    // returns. For example, SetAsDateTime on a TIntegerField raises with "DateTime", because that
    // class does not override it.
    virtual void SetAsInteger(int) { AccessError(QStringLiteral("Integer")); }
    // Narrows with static_cast<int> before SetAsInteger, so in classes that keep this version
    // values outside int's range do not survive. TIntegerField and TFloatField override it.
    virtual void SetAsLargeInt(qint64 value) { SetAsInteger(static_cast<int>(value)); }
    virtual void SetAsFloat(double) { AccessError(QStringLiteral("Float")); }
    // Goes through a double, so in classes that keep this version an exact Currency amount is
    // reduced to double precision. TFloatField overrides it.
    virtual void SetAsCurrency(Currency value) { SetAsFloat(value.ToDouble()); }
    virtual void SetAsBoolean(bool) { AccessError(QStringLiteral("Boolean")); }
    virtual void SetAsDateTime(double) { AccessError(QStringLiteral("DateTime")); }
    virtual void SetAsBytes(const QByteArray& value);

    // Called by the dataset after the field's value changed.
    virtual void Change();
    // Raises "Field '%s' cannot be modified" style errors naming the field.
    [[noreturn]] void AccessError(const QString& typeName) const;

protected:
    // Does the same as the public SetFieldType; TBlobField's SetBlobType uses it, so BlobType and
    // DataType are always one value.
    void SetDataType(TFieldType type) { dataType_ = type; }
    // Base default width, used by DisplayWidth when no width is set.
    virtual int GetDefaultWidth() const { return 10; }
    virtual QString GetAsString() const;
    // Because AccessError is [[noreturn]], these unsupported readers need no return statement.
    virtual int GetAsInteger() const { AccessError(QStringLiteral("Integer")); }
    virtual qint64 GetAsLargeInt() const { return GetAsInteger(); }
    virtual double GetAsFloat() const { AccessError(QStringLiteral("Float")); }
    // A class that provides only GetAsFloat still yields a Currency, rounded from the double.
    virtual Currency GetAsCurrency() const { return Currency::FromDouble(GetAsFloat()); }
    virtual bool GetAsBoolean() const { AccessError(QStringLiteral("Boolean")); }
    virtual double GetAsDateTime() const { AccessError(QStringLiteral("DateTime")); }
    virtual QByteArray GetAsBytes() const;
    virtual QVariant GetAsVariant() const;
    virtual void SetVarValue(const QVariant& value);
    // By default the same string serves edit and display, because displayText is ignored. The
    // integer, float, date-time and blob classes override this to tell the two apart.
    virtual void GetText(QString& text, bool displayText) const { text = GetAsString(); }
    // Default handling of entered text: it is parsed through the class's SetAsString.
    virtual void SetTextImpl(const QString& text) { SetAsString(text); }
    // The blob, variant and object classes override this with an empty body, so they accept any
    // size.
    virtual void CheckTypeSize(int size) const;
    void PropertyChanged(bool layoutAffected);
    // The shared reader behind OldValue, NewValue and CurValue; each of them passes a different
    // dataset state.
    QVariant ValueInState(TDataSetState state) const;

    // Protected so that subclasses can set their own accepted set. The bitset is indexed by
    // character codes 0 to 255 only.
    TFieldChars validChars_;

private:
    // Lets TDataSet reach the private state below directly.
    friend class TDataSet;
    // QPointer reads as null once the dataset object is destroyed, so DataSet() does not return a
    // dangling pointer.
    QPointer<TDataSet> dataSet_;
    const QVariant* validating_ = nullptr;  // the value OnValidate sees
    TObjectField* parentField_ = nullptr;
    QString fieldName_;
    TFieldType dataType_ = ftUnknown;
    TFieldKind fieldKind_ = fkData;
    int fieldNo_ = 0;
    int size_ = 0;
    // -1 for fields that are neither calculated nor lookup.
    int calcOffset_ = -1;
    QString displayLabel_;
    // Zero means "use GetDefaultWidth".
    int displayWidth_ = 0;
    bool visible_ = true;
    bool readOnly_ = false;
    bool required_ = false;
    bool lookupCache_ = false;
    bool isIndexField_ = false;
    QString editMask_;
    TAlignment alignment_ = taLeftJustify;
    QString keyFields_;
    // A QPointer, so it also reads null after the lookup dataset is destroyed.
    QPointer<TDataSet> lookupDataSet_;
    QString lookupKeyFields_;
    QString lookupResultField_;
    QString origin_;
    // A new field starts with pfInUpdate and pfInWhere set and no other provider flag.
    TProviderFlags providerFlags_ = TProviderFlags(pfInUpdate | pfInWhere);
    QString defaultExpression_;
    QString customConstraint_;
    QString constraintErrorMessage_;
};

// ---------------------------------------------------------------------------------------------
class TStringField : public TField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(bool, FixedChar)
    CORVIX_PUBLISHED(bool, Transliterate)
public:
    Q_INVOKABLE explicit TStringField(corvix::TComponent* owner = nullptr);
    bool FixedChar() const { return fixedChar_; }
    void SetFixedChar(bool value) { fixedChar_ = value; }
    bool Transliterate() const { return transliterate_; }
    void SetTransliterate(bool value) { transliterate_ = value; }
    // One more than the character count: Size 20 reports 21.
    int DataSize() const override { return Size() + 1; }

public:
    // The default width follows the declared length: a Size of 40 displays 40 wide unless
    // DisplayWidth is set.
    int GetDefaultWidth() const override { return Size(); }
    QString GetAsString() const override;
    void SetAsString(const QString& value) override;
    int GetAsInteger() const override;
    // Stores the decimal text, so 42 is written as "42".
    void SetAsInteger(int value) override { SetAsString(QString::number(value)); }
    qint64 GetAsLargeInt() const override;
    double GetAsFloat() const override;
    // Uses up to 15 significant digits in 'g' form: 0.1 is stored as "0.1" and 1e20 as "1e+20".
    void SetAsFloat(double value) override { SetAsString(QString::number(value, 'g', 15)); }
    bool GetAsBoolean() const override;
    // Stores the single letter "T" or "F".
    void SetAsBoolean(bool value) override { SetAsString(value ? QStringLiteral("T") : QStringLiteral("F")); }
    double GetAsDateTime() const override;
    QVariant GetAsVariant() const override;
    void CheckTypeSize(int size) const override;

private:
    bool fixedChar_ = false;
    // Transliterate starts on and FixedChar starts off.
    bool transliterate_ = true;
};

class TWideStringField : public TStringField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TWideStringField(corvix::TComponent* owner = nullptr);
    // Two bytes per unit, terminator included: Size 10 reports 22.
    int DataSize() const override { return (Size() + 1) * 2; }
};

// Adds nothing beyond its constructor; it inherits all of TStringField's conversions.
class TGuidField : public TStringField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TGuidField(corvix::TComponent* owner = nullptr);
};

// ---------------------------------------------------------------------------------------------
class TNumericField : public TField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(QString, DisplayFormat)
    CORVIX_PUBLISHED(QString, EditFormat)
public:
    Q_INVOKABLE explicit TNumericField(corvix::TComponent* owner = nullptr);
    QString DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString& value);
    QString EditFormat() const { return editFormat_; }
    void SetEditFormat(const QString& value);

private:
    QString displayFormat_;
    QString editFormat_;
};

// Integer values pass through qint64. Every integer write is funnelled into SetAsLargeInt, and
// every read comes from GetAsLargeInt.
class TIntegerField : public TNumericField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(qint64, MinValue)
    CORVIX_PUBLISHED(qint64, MaxValue)
public:
    Q_INVOKABLE explicit TIntegerField(corvix::TComponent* owner = nullptr);
    qint64 MinValue() const { return minValue_; }
    void SetMinValue(qint64 value) { minValue_ = value; }
    qint64 MaxValue() const { return maxValue_; }
    void SetMaxValue(qint64 value) { maxValue_ = value; }
    int DataSize() const override { return 4; }

public:
    // Sets the bounds of the type itself, kept apart from the user's MinValue/MaxValue. Nothing
    // here checks that low <= high.
    void SetRange(qint64 low, qint64 high)
    {
        minRange_ = low;
        maxRange_ = high;
    }
    int GetDefaultWidth() const override { return 11; }
    QString GetAsString() const override;
    void SetAsString(const QString& value) override;
    // Narrows the 64-bit value to int with static_cast.
    int GetAsInteger() const override { return static_cast<int>(GetAsLargeInt()); }
    // Widens to qint64 so that both widths share one writer.
    void SetAsInteger(int value) override { SetAsLargeInt(value); }
    qint64 GetAsLargeInt() const override;
    void SetAsLargeInt(qint64 value) override;
    // Exact only up to 2^53 in magnitude; larger values are rounded to the nearest double.
    double GetAsFloat() const override { return static_cast<double>(GetAsLargeInt()); }
    void SetAsFloat(double value) override;
    // Any non-zero value reads as true; true is written as 1 and false as 0.
    bool GetAsBoolean() const override { return GetAsLargeInt() != 0; }
    void SetAsBoolean(bool value) override { SetAsLargeInt(value ? 1 : 0); }
    QVariant GetAsVariant() const override;
    void GetText(QString& text, bool displayText) const override;

private:
    qint64 minValue_ = 0;
    qint64 maxValue_ = 0;
    // By default the type range is that of a 32-bit int, from -2147483648 to 2147483647.
    qint64 minRange_ = -2147483647LL - 1;
    qint64 maxRange_ = 2147483647LL;
};

// The integer subclasses differ here only in DataSize (and TLargeintField in its default width): 2
// for smallint and word, 1 for shortint and byte, 8 for largeint, and the inherited 4 for longword
// and autoinc.
class TSmallintField : public TIntegerField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TSmallintField(corvix::TComponent* owner = nullptr);
    int DataSize() const override { return 2; }
};

class TShortintField : public TIntegerField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TShortintField(corvix::TComponent* owner = nullptr);
    int DataSize() const override { return 1; }
};

class TByteField : public TIntegerField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TByteField(corvix::TComponent* owner = nullptr);
    int DataSize() const override { return 1; }
};

class TWordField : public TIntegerField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TWordField(corvix::TComponent* owner = nullptr);
    int DataSize() const override { return 2; }
};

class TLongWordField : public TIntegerField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TLongWordField(corvix::TComponent* owner = nullptr);
};

class TAutoIncField : public TIntegerField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TAutoIncField(corvix::TComponent* owner = nullptr);
};

class TLargeintField : public TIntegerField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TLargeintField(corvix::TComponent* owner = nullptr);
    int DataSize() const override { return 8; }

public:
    // Wider than TIntegerField's 11, to fit 64-bit values.
    int GetDefaultWidth() const override { return 15; }
};

// A money or fixed-point slot value as Currency or TBcd (of `scale` decimals): slots written by
// fields hold one, others may hold a number.
Currency SlotCurrency(const QVariant& value);
TBcd SlotBcd(const QVariant& value, int scale);

// Floating and fixed-point fields. HoldsCurrency and HoldsBcd choose, by DataType, whether the
// value is held as a double, a Currency or a TBcd.
class TFloatField : public TNumericField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(bool, Currency)
    CORVIX_PUBLISHED(int, Precision)
    CORVIX_PUBLISHED(double, MinValue)
    CORVIX_PUBLISHED(double, MaxValue)
public:
    Q_INVOKABLE explicit TFloatField(corvix::TComponent* owner = nullptr);
    bool Currency() const { return currency_; }
    void SetCurrency(bool value);
    int Precision() const { return precision_; }
    void SetPrecision(int value);
    double MinValue() const { return minValue_; }
    void SetMinValue(double value) { minValue_ = value; }
    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double value) { maxValue_ = value; }
    int DataSize() const override { return 8; }

public:
    QString GetAsString() const override;
    void SetAsString(const QString& value) override;
    int GetAsInteger() const override;
    // Converts to double first: 7 is written as 7.0.
    void SetAsInteger(int value) override { SetAsFloat(value); }
    qint64 GetAsLargeInt() const override;
    // Goes through double, so values above 2^53 lose precision: 9007199254740993 is written as
    // 9007199254740992.
    void SetAsLargeInt(qint64 value) override { SetAsFloat(static_cast<double>(value)); }
    double GetAsFloat() const override;
    void SetAsFloat(double value) override;
    corvix::Currency GetAsCurrency() const override;
    void SetAsCurrency(corvix::Currency value) override;
    // The exact decimal value (zero when null); setting rounds it to the field's scale.
    TBcd GetAsBCD() const;
    void SetAsBCD(const TBcd& value);
    QVariant GetAsVariant() const override;
    void GetText(QString& text, bool displayText) const override;

protected:
    // The value is a Currency rounded to the field's scale (see IsCurrencySlot).
    bool HoldsCurrency() const { return IsCurrencySlot(DataType()); }
    // The value is an exact TBcd rounded to the field's scale (see IsBcdSlot).
    bool HoldsBcd() const { return IsBcdSlot(DataType()); }
    void CheckRange(double value) const;

private:
    bool currency_ = false;
    // The default precision is 15 digits.
    int precision_ = 15;
    double minValue_ = 0;
    double maxValue_ = 0;
};

class TCurrencyField : public TFloatField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TCurrencyField(corvix::TComponent* owner = nullptr);
};

class TExtendedField : public TFloatField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TExtendedField(corvix::TComponent* owner = nullptr);
};

class TSingleField : public TFloatField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TSingleField(corvix::TComponent* owner = nullptr);
    // A 4-byte slot, half of TFloatField's 8.
    int DataSize() const override { return 4; }
};

// Fixed-point fields: the value is rounded to the field's scale (Size, decimals); a BCD field's
// is an exact Currency, an FMTBCD field's an exact TBcd of any number of digits.
class TBCDField : public TFloatField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TBCDField(corvix::TComponent* owner = nullptr);
    // Reports 34 bytes whatever its Size or precision.
    int DataSize() const override { return 34; }

public:
    // Overrides the float writer, so values go through the fixed-point path of this class rather
    // than TFloatField's.
    void SetAsFloat(double value) override;
    void CheckTypeSize(int size) const override;
};

// Adds nothing beyond its constructor; it differs from TBCDField only by the type it is made for.
class TFMTBCDField : public TBCDField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TFMTBCDField(corvix::TComponent* owner = nullptr);
};

// ---------------------------------------------------------------------------------------------
class TBooleanField : public TField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(QString, DisplayValues)
public:
    Q_INVOKABLE explicit TBooleanField(corvix::TComponent* owner = nullptr);
    // "True text;False text".
    QString DisplayValues() const { return displayValues_; }
    void SetDisplayValues(const QString& value);
    // A 2-byte slot.
    int DataSize() const override { return 2; }

public:
    // Five characters, which fits the default "False" text.
    int GetDefaultWidth() const override { return 5; }
    QString GetAsString() const override;
    void SetAsString(const QString& value) override;
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool value) override;
    int GetAsInteger() const override { return GetAsBoolean() ? 1 : 0; }
    void SetAsInteger(int value) override { SetAsBoolean(value != 0); }
    QVariant GetAsVariant() const override;

private:
    QString displayValues_;
    // These texts start as "True" and "False" until display values are set.
    QString trueText_ = QStringLiteral("True");
    QString falseText_ = QStringLiteral("False");
};

// ---------------------------------------------------------------------------------------------
// Date and time values are days since 1899-12-30 in a double (0 is midnight of that day).
class TDateTimeField : public TField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(QString, DisplayFormat)
public:
    Q_INVOKABLE explicit TDateTimeField(corvix::TComponent* owner = nullptr);
    QString DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString& value);
    int DataSize() const override { return 8; }

public:
    int GetDefaultWidth() const override { return 18; }
    QString GetAsString() const override;
    void SetAsString(const QString& value) override;
    double GetAsDateTime() const override;
    void SetAsDateTime(double value) override;
    // The float accessors are the date-time accessors, so AsFloat returns the raw day count.
    double GetAsFloat() const override { return GetAsDateTime(); }
    void SetAsFloat(double value) override { SetAsDateTime(value); }
    QVariant GetAsVariant() const override;
    void GetText(QString& text, bool displayText) const override;

private:
    QString displayFormat_;
};

// A 4-byte slot and a 10-character default width.
class TDateField : public TDateTimeField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TDateField(corvix::TComponent* owner = nullptr);
    int DataSize() const override { return 4; }

public:
    int GetDefaultWidth() const override { return 10; }
};

// A 4-byte slot and an 8-character default width.
class TTimeField : public TDateTimeField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TTimeField(corvix::TComponent* owner = nullptr);
    int DataSize() const override { return 4; }

public:
    int GetDefaultWidth() const override { return 8; }
};

// A 16-byte slot; it keeps TDateTimeField's width of 18.
class TSQLTimeStampField : public TDateTimeField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TSQLTimeStampField(corvix::TComponent* owner = nullptr);
    int DataSize() const override { return 16; }
};

// ---------------------------------------------------------------------------------------------
class TBinaryField : public TField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TBinaryField(corvix::TComponent* owner = nullptr);
    int DataSize() const override { return Size(); }

public:
    QString GetAsString() const override;
    void SetAsString(const QString& value) override;
    QVariant GetAsVariant() const override;
    void CheckTypeSize(int size) const override;
};

class TBytesField : public TBinaryField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TBytesField(corvix::TComponent* owner = nullptr);
};

// Two bytes more than Size: Size 16 reports 18.
class TVarBytesField : public TBytesField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TVarBytesField(corvix::TComponent* owner = nullptr);
    int DataSize() const override { return Size() + 2; }
};

// Blob fields read and write their value through the dataset's blob stream.
class TBlobField : public TField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(corvix::db_enums::TFieldType, BlobType)
public:
    Q_INVOKABLE explicit TBlobField(corvix::TComponent* owner = nullptr);
    bool IsBlob() const override { return true; }
    TFieldType BlobType() const { return DataType(); }
    void SetBlobType(TFieldType type) { SetDataType(type); }
    // Declared here without a body; the size of the current value comes from elsewhere.
    int BlobSize() const;
    bool Modified() const { return modified_; }
    void SetModified(bool value) { modified_ = value; }
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;
    // The whole of stream from its start / the field's bytes at the stream's position.
    void LoadFromStream(TStream* stream);
    void SaveToStream(TStream* stream) const;

public:
    // Accepts any size, because the value's length is not fixed by Size.
    void CheckTypeSize(int) const override {}
    QString GetAsString() const override;
    void SetAsString(const QString& value) override;
    QByteArray GetAsBytes() const override;
    void SetAsBytes(const QByteArray& value) override;
    QVariant GetAsVariant() const override;
    void SetVarValue(const QVariant& value) override;
    void GetText(QString& text, bool displayText) const override;
    // Wide memo text is UTF-16 in the stream; other blobs hold UTF-8 text.
    virtual bool IsWideText() const { return false; }

private:
    bool modified_ = false;
};

class TMemoField : public TBlobField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TMemoField(corvix::TComponent* owner = nullptr);
};

// The only class here whose IsWideText returns true.
class TWideMemoField : public TMemoField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TWideMemoField(corvix::TComponent* owner = nullptr);

public:
    bool IsWideText() const override { return true; }
};

// Adds nothing beyond its constructor; it takes all of TBlobField's handling.
class TGraphicField : public TBlobField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TGraphicField(corvix::TComponent* owner = nullptr);
};

// Stores whatever it is given as a QVariant through SetVarValue. Readers convert GetAsVariant with
// QVariant's own conversions: toInt on "12" gives 12, and on "abc" gives 0.
class TVariantField : public TField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TVariantField(corvix::TComponent* owner = nullptr);

public:
    void CheckTypeSize(int) const override {}
    QString GetAsString() const override;
    void SetAsString(const QString& value) override { SetVarValue(value); }
    int GetAsInteger() const override { return GetAsVariant().toInt(); }
    void SetAsInteger(int value) override { SetVarValue(value); }
    double GetAsFloat() const override { return GetAsVariant().toDouble(); }
    void SetAsFloat(double value) override { SetVarValue(value); }
    bool GetAsBoolean() const override { return GetAsVariant().toBool(); }
    void SetAsBoolean(bool value) override { SetVarValue(value); }
    // The double read here is taken as the day count described for TDateTimeField.
    double GetAsDateTime() const override { return GetAsVariant().toDouble(); }
    void SetAsDateTime(double value) override { SetVarValue(value); }
};

// Overrides no conversion, so its integer, float, boolean and date-time readers raise through the
// base AccessError.
class TInterfaceField : public TField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TInterfaceField(corvix::TComponent* owner = nullptr);
};

class TIDispatchField : public TInterfaceField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TIDispatchField(corvix::TComponent* owner = nullptr);
};

// Fields that hold other fields (object view).
class TObjectField : public TField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TObjectField(corvix::TComponent* owner = nullptr);
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    // Uses QList::at, so the index must be in 0..FieldCount()-1.
    TField* Fields(int index) const { return fields_.at(index); }
    void AddField(TField* field);
    void RemoveField(TField* field);

public:
    void CheckTypeSize(int) const override {}
    QString GetAsString() const override;

private:
    QList<TField*> fields_;
};

class TADTField : public TObjectField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TADTField(corvix::TComponent* owner = nullptr);
};

class TArrayField : public TObjectField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TArrayField(corvix::TComponent* owner = nullptr);
};

// Adds only the name of the referenced table.
class TReferenceField : public TObjectField {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(QString, ReferenceTableName)
public:
    Q_INVOKABLE explicit TReferenceField(corvix::TComponent* owner = nullptr);
    QString ReferenceTableName() const { return referenceTableName_; }
    void SetReferenceTableName(const QString& value) { referenceTableName_ = value; }

private:
    QString referenceTableName_;
};

// A field whose value is a nested dataset; the nested dataset is made on first use with the
// master dataset's nested-dataset class.
class TDataSetField : public TObjectField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TDataSetField(corvix::TComponent* owner = nullptr);
    ~TDataSetField() override;
    TDataSet* NestedDataSet();
    // Called by a dataset that binds itself to this field.
    void AssignNestedDataSet(TDataSet* dataSet);

private:
    QPointer<TDataSet> nested_;
    // Starts false: nothing is held until a nested dataset is made or assigned.
    bool ownsNested_ = false;
};

// ---------------------------------------------------------------------------------------------
// The fields of a dataset, in order; the dataset owns them through its component ownership.
class TFields {
public:
    explicit TFields(TDataSet* dataSet) : dataSet_(dataSet) {}
    int Count() const { return static_cast<int>(list_.size()); }
    TField* operator[](int index) const { return list_.at(index); }
    TField* Fields(int index) const { return list_.at(index); }
    TField* FindField(const QString& name) const;
    TField* FieldByName(const QString& name) const;
    TField* FieldByNumber(int fieldNo) const;
    // The const_cast is needed because QList<TField*>::indexOf takes a TField*. A field not in the
    // list gives -1.
    int IndexOf(const TField* field) const { return list_.indexOf(const_cast<TField*>(field)); }
    void Add(TField* field);
    void Remove(TField* field);
    // Both from and to must be valid indexes into the list.
    void Move(int from, int to) { list_.move(from, to); }
    void Clear();
    QStringList Names() const;
    // Counts the changes of the list and of its fields' numbers and kinds.
    quint64 Version() const { return version_; }
    // If a saved Version() no longer equals the current one, Changed has run since the value was
    // saved.
    void Changed() { ++version_; }
    TDataSet* DataSet() const { return dataSet_; }
    // Lets a range-for loop walk the fields in order.
    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }

private:
    TDataSet* dataSet_;
    QList<TField*> list_;
    quint64 version_ = 0;
};

// ---------------------------------------------------------------------------------------------
class TFieldDefs;

// A value-like description of one column. Each property maps directly to a public member through
// MEMBER, but InternalCalcField is not a property.
class TFieldDef : public TPersistent {
    Q_GADGET
    CORVIX_CLASS
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(corvix::db_enums::TFieldType DataType MEMBER DataType)
    Q_PROPERTY(int Size MEMBER Size)
    Q_PROPERTY(int Precision MEMBER Precision)
    Q_PROPERTY(int FieldNo MEMBER FieldNo)
    Q_PROPERTY(corvix::db_enums::TFieldAttributes Attributes MEMBER Attributes)
public:
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    int Precision = 0;
    int FieldNo = 0;
    TFieldAttributes Attributes;
    bool InternalCalcField = false;

    // Required is the faRequired bit of Attributes rather than a separate member.
    bool Required() const { return Attributes.testFlag(faRequired); }
    void SetRequired(bool value) { Attributes.setFlag(faRequired, value); }
    TFieldDefs* Collection() const { return collection_; }
    // The child definitions of an object-typed definition.
    TFieldDefs& ChildDefs();
    bool HasChildDefs() const;
    // Makes a field of the class the dataset chooses for the type, owned by `owner`.
    TField* CreateField(TComponent* owner, TObjectField* parentField = nullptr, const QString& fieldName = {});
    void Assign(const TPersistent* source) override;

private:
    friend class TFieldDefs;
    // TFieldDefs is a friend so that it can set this back-pointer to the owning collection.
    TFieldDefs* collection_ = nullptr;
    // The child definitions are owned by this definition and destroyed with it.
    std::unique_ptr<TFieldDefs> childDefs_;
};

// Owns its definitions through unique_ptr. Raw pointers from Items or Add stay valid only until
// that definition is deleted or the list is cleared.
class TFieldDefs {
public:
    explicit TFieldDefs(TDataSet* dataSet, TFieldDef* parentDef = nullptr);
    ~TFieldDefs();
    int Count() const { return static_cast<int>(items_.size()); }
    // vector::at throws std::out_of_range for an index outside 0..Count()-1.
    TFieldDef* Items(int index) const { return items_.at(index).get(); }
    TFieldDef* operator[](int index) const { return Items(index); }
    TFieldDef* AddFieldDef();
    TFieldDef* Add(const QString& name, TFieldType type, int size = 0, bool required = false);
    TFieldDef* Find(const QString& name) const;  // raises when missing
    int IndexOf(const QString& name) const;
    void Clear();
    void Delete(int index);
    // Sorts by name, case-insensitively, and renumbers.
    void SortByName();
    // A plain flag: SetUpdated writes it and Updated reads it.
    bool Updated() const { return updated_; }
    void SetUpdated(bool value) { updated_ = value; }
    // Brings the definitions up to date from the dataset.
    void Update();
    void Assign(const TFieldDefs& source);
    TDataSet* DataSet() const { return dataSet_; }
    TFieldDef* ParentDef() const { return parentDef_; }

private:
    TDataSet* dataSet_;
    TFieldDef* parentDef_;
    std::vector<std::unique_ptr<TFieldDef>> items_;
    bool updated_ = false;
};

// ---------------------------------------------------------------------------------------------
class TIndexDefs;

// Describes one index: its name, its key fields, and which of them are descending or
// case-insensitive.
class TIndexDef : public TPersistent {
    Q_GADGET
    CORVIX_CLASS
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString Fields MEMBER Fields)
    Q_PROPERTY(corvix::db_enums::TIndexOptions Options MEMBER Options)
    Q_PROPERTY(QString DescFields MEMBER DescFields)
    Q_PROPERTY(QString CaseInsFields MEMBER CaseInsFields)
    Q_PROPERTY(QString Expression MEMBER Expression)
public:
    QString Name;
    QString Fields;
    TIndexOptions Options;
    QString DescFields;
    QString CaseInsFields;
    QString Expression;
    void Assign(const TPersistent* source) override;
    TIndexDefs* Collection() const { return collection_; }
    // The position in the collection; -1 outside one.
    int Index() const;

private:
    friend class TIndexDefs;
    TIndexDefs* collection_ = nullptr;
};

// Owns its index definitions through unique_ptr in insertion order.
class TIndexDefs {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // vector::at throws std::out_of_range for an index outside 0..Count()-1.
    TIndexDef* Items(int index) const { return items_.at(index).get(); }
    TIndexDef* operator[](int index) const { return Items(index); }
    TIndexDef* AddIndexDef();
    TIndexDef* Add(const QString& name, const QString& fields, TIndexOptions options);
    TIndexDef* Find(const QString& name) const;  // raises when missing
    TIndexDef* FindIndexForFields(const QString& fields) const;
    // The first index on exactly these fields (or starting with them when not exact).
    TIndexDef* GetIndexForFields(const QString& fields, bool caseInsensitive) const;
    int IndexOf(const QString& name) const;
    // Destroys every definition, so pointers obtained earlier from Items or Add dangle afterwards.
    void Clear() { items_.clear(); }
    // The index must be in 0..Count()-1. The erased definition is destroyed, and later ones move
    // down one place.
    void Delete(int index) { items_.erase(items_.begin() + index); }
    void Assign(const TIndexDefs& source);
    bool Updated() const { return updated_; }
    void SetUpdated(bool value) { updated_ = value; }

private:
    std::vector<std::unique_ptr<TIndexDef>> items_;
    bool updated_ = false;
};

// ---------------------------------------------------------------------------------------------
// The field class a dataset makes for each field type; a later library may replace entries.
extern TFieldClass DefaultFieldClasses[FieldTypeCount];
// Makes a field of the class; EDatabaseError for a null class.
TField* CreateFieldOfClass(TFieldClass cls, TComponent* owner);

// Splits "A;B;C" into names (empty parts dropped, spaces trimmed).
QStringList SplitFieldNames(const QString& names);

}  // namespace corvix
