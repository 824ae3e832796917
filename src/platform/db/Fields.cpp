/*
 * Implements the field objects that read and write one column of a dataset's current record, the
 * field and index definition collections, and the table that picks a field class for each field
 * type. Each typed getter and setter converts between its C++ type and a QVariant, then goes
 * through GetData or SetData, which call the owning dataset's GetFieldData or SetFieldData and
 * apply the state checks, string truncation, validation and zero-date-as-null rules. Text entry
 * tries the process-wide format settings first and then a locale-free form. TFieldDef::CreateField
 * builds a field from a definition and attaches it to its parent object field and its dataset. An
 * attached field sits in its dataset's TFields list and leaves that list and its parent when
 * destroyed.
 */
#include "Fields.h"

#include "DataSet.h"
#include "Formats.h"
#include "Streams.h"

#include "DateTime.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <cmath>

namespace corvix {

namespace {

// The function-local static is built once on first use and shared by every conversion, so the base
// point is never rebuilt per call.
const QDateTime& DateTimeBase()
{
    static const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    return base;
}

// Converts to the day-number form used for date-time slots: whole days from the base point plus
// the time of day as a fraction. For a negative day count the fraction is subtracted, so the time
// still moves the value away from zero. For example, one day before the base at 06:00 gives -1 -
// 0.25 = -1.25.
double FromQDateTime(const QDateTime& value)
{
    const qint64 days = DateTimeBase().date().daysTo(value.date());
    const double frac = value.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + frac : days - frac;
}

// Display and edit texts of date-time values in the process-wide format settings.
QString DateTimeText(const QString& format, double value, TFieldType type)
{
    // An explicit format always wins, and the field type only chooses among the default date, time
    // or date-time texts.
    if (!format.isEmpty())
        return FormatDateTime(format, value);
    switch (type) {
    case ftDate: return DateToStr(value);
    case ftTime: return TimeToStr(value);
    default: return DateTimeToStr(value);
    }
}

// The ISO forms ("2024-03-05", "2024-03-05T14:30:00", "14:30:00") that texts written by
// programs use, whatever the locale.
bool ReadIsoDateTime(const QString& text, double& value)
{
    // Three attempts are made in turn: a full date-time, then a date alone at midnight, then a
    // time alone.
    const QString t = text.trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    if (!dt.isValid()) {
        const QTime tm = QTime::fromString(t, Qt::ISODateWithMs);
        if (!tm.isValid())
            return false;
        // A time alone becomes a bare day fraction with no date part. For example, "06:00:00"
        // gives 21600000 / 86400000 = 0.25.
        value = tm.msecsSinceStartOfDay() / 86400000.0;
        return true;
    }
    value = FromQDateTime(dt);
    return true;
}

// Date-time entry: the locale form of the process-wide format settings, else the ISO form.
bool ReadDateTime(const QString& text, TFieldType type, double& value)
{
    // The locale reader matching the field type is tried first, so a date field does not accept a
    // time text in the locale form.
    TDateTime result = 0;
    bool ok = false;
    switch (type) {
    case ftDate: ok = TryStrToDate(text, result); break;
    case ftTime: ok = TryStrToTime(text, result); break;
    default: ok = TryStrToDateTime(text, result); break;
    }
    if (ok) {
        value = result;
        return true;
    }
    // Only when the locale form fails is the ISO form tried. A locale text that also parses as ISO
    // therefore keeps its locale meaning.
    return ReadIsoDateTime(text, value);
}

// Number entry: the decimal separator of the process-wide settings, else a full stop (the
// form AsString gives).
bool ReadFloat(const QString& text, double& value)
{
    return TryStrToFloat(text, value) || TryStrToFloat(text, value, InvariantFormatSettings());
}

// Works like ReadFloat: the process-wide settings are tried first, then the invariant settings.
bool ReadCurrency(const QString& text, Currency& value)
{
    return TryStrToCurr(text, value) || TryStrToCurr(text, value, InvariantFormatSettings());
}

// Exact decimal entry: the decimal separator of the process-wide settings, else a full stop.
bool ReadBcd(const QString& text, TBcd& value)
{
    return TBcd::TryParse(text, value, GetFormatSettings().DecimalSeparator) || TBcd::TryParse(text, value);
}

// Rounds half away from zero to `scale` decimals (4 and more: unchanged).
Currency RoundToScale(Currency value, int scale)
{
    // Value carries four implied decimals, so a scale of 4 or more, or a negative one, needs no
    // rounding.
    if (scale >= 4 || scale < 0)
        return value;
    // The factor is 10^(4 - scale). For example, scale 2 gives 100, and Value 12345 (1.2345)
    // becomes (12345 + 50) / 100 * 100 = 12300, that is 1.23.
    qint64 factor = 1;
    for (int i = scale; i < 4; ++i)
        factor *= 10;
    // Rounding is done on the magnitude and the sign is put back afterwards, so -12355 becomes
    // -12400. Rounding a negative value directly would move halves toward zero.
    const qint64 magnitude = value.Value < 0 ? -value.Value : value.Value;
    const qint64 rounded = (magnitude + factor / 2) / factor * factor;
    return Currency{value.Value < 0 ? -rounded : rounded};
}

// These are the types whose slot holds a day number, and GetData treats them as null when
// ZeroDateTimeIsNull is set.
bool IsDateType(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp || type == ftOraTimeStamp;
}

// Builds a per-byte membership set from a character list. Only the character codes listed are set.
TFieldChars CharsOf(const char* chars)
{
    TFieldChars set;
    for (const char* p = chars; *p; ++p)
        set.set(static_cast<unsigned char>(*p));
    return set;
}

}  // namespace

// Accepts a slot that holds either a Currency or any value QVariant can turn into a double. A
// double is converted with Currency::FromDouble.
Currency SlotCurrency(const QVariant& value)
{
    if (value.typeId() == qMetaTypeId<Currency>())
        return value.value<Currency>();
    return Currency::FromDouble(value.toDouble());
}

// A stored TBcd is returned as it is. A Currency converts exactly, and anything else goes through
// a double at the given scale.
TBcd SlotBcd(const QVariant& value, int scale)
{
    if (value.typeId() == qMetaTypeId<TBcd>())
        return value.value<TBcd>();
    if (value.typeId() == qMetaTypeId<Currency>())
        return TBcd::FromCurrency(value.value<Currency>());
    return TBcd::FromDouble(value.toDouble(), scale);
}

// Splits a semicolon list of field names, trimming each part and dropping empty ones. For example,
// "A; ;B;" gives ["A", "B"].
QStringList SplitFieldNames(const QString& names)
{
    QStringList result;
    for (const QString& part : names.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            result << name;
    }
    return result;
}

// =============================================================================================
// TField

TField::TField(TComponent* owner) : TComponent(owner)
{
    // Every character is allowed by default. Numeric subclasses replace the set with their own
    // characters.
    validChars_.set();
}

TField::~TField()
{
    // Detaches from both the dataset list and the parent object field, so neither keeps a pointer
    // to a deleted field. TFields::Remove skips its layout event for a field whose IsDestroying()
    // is set.
    Destroying();
    if (dataSet_)
        dataSet_->Fields().Remove(this);
    if (parentField_)
        parentField_->RemoveField(this);
}

TDataSet* TField::DataSet() const
{
    return dataSet_;
}

TDataSet* TField::LookupDataSet() const
{
    return lookupDataSet_;
}

void TField::SetLookupDataSet(TDataSet* dataSet)
{
    lookupDataSet_ = dataSet;
}

void TField::SetDataSet(TDataSet* dataSet)
{
    // Both the old and the new dataset must be closed, since changing the field list of an open
    // dataset would change the layout of every record.
    if (dataSet == dataSet_)
        return;
    if (dataSet_)
        dataSet_->CheckInactive();
    if (dataSet) {
        dataSet->CheckInactive();
        TField* other = dataSet->FindField(fieldName_);
        // Only a named field can clash, so any number of unnamed fields may join the same dataset.
        if (other && !fieldName_.isEmpty())
            DatabaseError(DbMessage(dbmsg::SDuplicateFieldName, fieldName_), dataSet);
    }
    // The field is removed from the old list only after all the checks pass, so a failed check
    // leaves it attached where it was.
    if (dataSet_)
        dataSet_->Fields().Remove(this);
    dataSet_ = dataSet;
    if (dataSet)
        dataSet->Fields().Add(this);
}

void TField::SetFieldName(const QString& name)
{
    if (name == fieldName_)
        return;
    // The clash check skips the field itself. A rename of this field to an equal name therefore
    // does not fail.
    if (dataSet_) {
        TField* other = dataSet_->FindField(name);
        if (other && other != this)
            DatabaseError(DbMessage(dbmsg::SDuplicateFieldName, name), dataSet_);
    }
    fieldName_ = name;
    PropertyChanged(true);
}

QString TField::FullName() const
{
    QString name = fieldName_;
    // Walks up the parent object fields and prefixes each name, building "Parent.Child" paths. For
    // example, a field "X" inside "Point" gives "Point.X".
    for (const TObjectField* p = parentField_; p; p = p->ParentField())
        name = p->FieldName() + QLatin1Char('.') + name;
    return name;
}

void TField::SetFieldKind(TFieldKind kind)
{
    if (kind == fieldKind_)
        return;
    // The kind can only change while the dataset is closed. Fields().Changed() is then called so
    // that the list sees the new kind.
    if (dataSet_)
        dataSet_->CheckInactive();
    fieldKind_ = kind;
    if (dataSet_)
        dataSet_->Fields().Changed();
}

void TField::SetFieldNo(int no)
{
    if (no == fieldNo_)
        return;
    fieldNo_ = no;
    if (dataSet_)
        dataSet_->Fields().Changed();
}

void TField::SetSize(int size)
{
    // The base class accepts only size 0. Subclasses override CheckTypeSize to allow their own
    // ranges, and a rejected size leaves size_ unchanged.
    if (dataSet_)
        dataSet_->CheckInactive();
    CheckTypeSize(size);
    size_ = size;
}

void TField::CheckTypeSize(int size) const
{
    if (size != 0)
        DatabaseError(DbMessage(dbmsg::SInvalidFieldSize));
}

int TField::Index() const
{
    return dataSet_ ? dataSet_->Fields().IndexOf(this) : -1;
}

void TField::SetIndex(int index)
{
    if (!dataSet_)
        return;
    TFields& fields = dataSet_->Fields();
    const int current = fields.IndexOf(this);
    // The target is clamped into the list. For example, with 5 fields, an index of 9 becomes 4 and
    // -3 becomes 0.
    index = qBound(0, index, fields.Count() - 1);
    if (current < 0 || current == index)
        return;
    fields.Move(current, index);
    PropertyChanged(true);
}

void TField::SetDisplayLabel(const QString& label)
{
    // A label equal to the field name is stored as empty, so the label keeps following later
    // renames of the field.
    const QString value = label == fieldName_ ? QString() : label;
    if (value == displayLabel_)
        return;
    displayLabel_ = value;
    PropertyChanged(true);
}

void TField::SetDisplayWidth(int width)
{
    if (width == displayWidth_)
        return;
    displayWidth_ = width;
    PropertyChanged(true);
}

void TField::SetVisible(bool value)
{
    if (value == visible_)
        return;
    visible_ = value;
    PropertyChanged(true);
}

void TField::SetReadOnly(bool value)
{
    if (value == readOnly_)
        return;
    readOnly_ = value;
    PropertyChanged(false);
}

void TField::SetEditMask(const QString& mask)
{
    if (mask == editMask_)
        return;
    editMask_ = mask;
    PropertyChanged(false);
}

void TField::SetAlignment(TAlignment value)
{
    if (value == alignment_)
        return;
    alignment_ = value;
    PropertyChanged(false);
}

void TField::PropertyChanged(bool layoutAffected)
{
    // Nothing is sent while the dataset is closed. Changes that affect layout send deLayoutChange,
    // and the others send deDataSetChange.
    if (dataSet_ && dataSet_->Active())
        dataSet_->DataEvent(layoutAffected ? deLayoutChange : deDataSetChange, 0);
}

bool TField::IsValidChar(QChar c) const
{
    // Characters past the byte range are allowed only when the set allows every byte, which is the
    // unrestricted default.
    const ushort code = c.unicode();
    if (code > 255)
        return validChars_.all();
    return validChars_.test(code);
}

bool TField::IsNull() const
{
    // A field is null exactly when GetData finds no value, so the zero-date rule applies here too.
    QVariant value;
    return !GetData(value);
}

bool TField::CanModify() const
{
    if (readOnly_ || !dataSet_)
        return false;
    // Only data, internal-calculated and lookup fields can be written. Calculated and other kinds
    // are never modifiable.
    if (fieldKind_ != fkData && fieldKind_ != fkInternalCalc && fieldKind_ != fkLookup)
        return false;
    if (fieldKind_ == fkLookup) {
        // A lookup field is modifiable only if each of its key fields exists and is modifiable
        // itself. It also needs a non-empty key list.
        for (const QString& name : SplitFieldNames(keyFields_)) {
            TField* key = dataSet_->FindField(name);
            if (!key || !key->CanModify())
                return false;
        }
        return !keyFields_.isEmpty() && dataSet_->CanModify();
    }
    return dataSet_->CanModify();
}

bool TField::GetData(QVariant& value) const
{
    value = QVariant();
    if (!dataSet_)
        DatabaseError(QStringLiteral("Field '%1' has no dataset").arg(DisplayName()));
    // While an OnValidate handler runs, reads return the value about to be written instead of what
    // the record holds.
    if (validating_)
        value = *validating_;
    else if (!dataSet_->GetFieldData(const_cast<TField*>(this), value))
        value = QVariant();
    if (value.isNull()) {
        value = QVariant();
        return false;
    }
    // With ZeroDateTimeIsNull set, a date-time slot holding day 0 reads as null.
    if (IsDateType(dataType_) && dataSet_->ZeroDateTimeIsNull() && value.toDouble() == 0.0) {
        value = QVariant();
        return false;
    }
    // Long text is cut to Size characters. For example, with Size 5, "abcdefgh" reads as "abcde".
    if (IsStringType(dataType_) && size_ > 0 && value.toString().size() > size_)
        value = value.toString().left(size_);  // a record buffer holds no more than the size
    return true;
}

void TField::SetData(const QVariant& value)
{
    if (!dataSet_)
        DatabaseError(QStringLiteral("Field '%1' has no dataset").arg(DisplayName()));
    const TDataSetState state = dataSet_->State();
    // Writes are accepted only in editing, key-setting and calculation states. Any other state,
    // including browse, raises an error.
    switch (state) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue:
    case dsInternalCalc: break;
    default: DatabaseError(DbMessage(dbmsg::SNotEditing), dataSet_);
    }
    // ReadOnly blocks writes only for data fields in edit, insert or new-value states. Calculated
    // values, key and filter buffers can still be written.
    if (readOnly_ && fieldKind_ == fkData && state != dsSetKey && state != dsCalcFields && state != dsFilter &&
        state != dsInternalCalc)
        DatabaseError(DbMessage(dbmsg::SFieldReadOnly, DisplayName()), dataSet_);
    QVariant data = value;
    // A string longer than Size is cut before validation, so the handler already sees the value
    // that will be stored.
    if (!data.isNull() && IsStringType(dataType_) && size_ > 0) {
        const QString text = data.toString();
        if (text.size() > size_)
            data = text.left(size_);
    }
    // Validation runs before the dataset write. A handler that throws therefore leaves the record
    // unchanged.
    Validate(data);
    dataSet_->SetFieldData(this, data);
}

void TField::Validate(const QVariant& value)
{
    if (!OnValidate)
        return;
    // While the handler runs the field reads the value about to be written.
    QScopedValueRollback<const QVariant*> reading(validating_, &value);
    OnValidate(this);
}

void TField::Change()
{
    if (OnChange)
        OnChange(this);
}

void TField::AccessError(const QString& typeName) const
{
    DatabaseError(DbMessage(dbmsg::SFieldAccessError, DisplayName(), typeName));
}

QString TField::GetAsString() const
{
    QVariant value;
    return GetData(value) ? value.toString() : QString();
}

void TField::SetAsString(const QString& value)
{
    // The base class accepts no string. Subclasses that can take text override SetAsString.
    AccessError(QStringLiteral("String"));
}

QByteArray TField::GetAsBytes() const
{
    QVariant value;
    return GetData(value) ? value.toByteArray() : QByteArray();
}

void TField::SetAsBytes(const QByteArray& value)
{
    SetData(value);
}

QVariant TField::GetAsVariant() const
{
    QVariant value;
    return GetData(value) ? value : QVariant();
}

void TField::SetAsVariant(const QVariant& value)
{
    // A null or invalid variant clears the field. Any other value is sent to the typed setter that
    // matches its type.
    if (value.isNull() || !value.isValid())
        Clear();
    else
        SetVarValue(value);
}

void TField::SetVarValue(const QVariant& value)
{
    // Currency is a user-registered type with no fixed QMetaType value, so it is checked before
    // the switch.
    if (value.typeId() == qMetaTypeId<Currency>()) {
        SetAsCurrency(value.value<Currency>());
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool: SetAsBoolean(value.toBool()); break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: SetAsInteger(value.toInt()); break;
    // Unsigned int and all 64-bit kinds go through SetAsLargeInt, because their values may not fit
    // in an int.
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong: SetAsLargeInt(value.toLongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: SetAsFloat(value.toDouble()); break;
    case QMetaType::QByteArray: SetAsBytes(value.toByteArray()); break;
    case QMetaType::QDateTime: SetAsDateTime(FromQDateTime(value.toDateTime())); break;
    case QMetaType::QDate: SetAsDateTime(FromQDateTime(QDateTime(value.toDate(), QTime(0, 0)))); break;
    default: SetAsString(value.toString()); break;
    }
}

QVariant TField::ValueInState(TDataSetState state) const
{
    if (!dataSet_)
        return {};
    // The dataset reads in the given state, and the Finally guard restores the previous state even
    // if the read throws.
    const TDataSetState saved = dataSet_->SetTempState(state);
    auto restore = Finally([&] { dataSet_->RestoreState(saved); });
    return GetAsVariant();
}

QString TField::Text() const
{
    QString text;
    // An OnGetText handler fully replaces the field's own text formatting. The false flag asks for
    // the edit form.
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, false);
    else
        GetText(text, false);
    return text;
}

void TField::SetText(const QString& text)
{
    // An OnSetText handler fully replaces the field's own text parsing.
    if (OnSetText)
        OnSetText(this, text);
    else
        SetTextImpl(text);
}

QString TField::DisplayText() const
{
    QString text;
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, true);
    else
        GetText(text, true);
    return text;
}

void TField::Clear()
{
    SetData(QVariant());
}

void TField::FocusControl()
{
    if (dataSet_ && dataSet_->Active()) {
        TField* field = this;
        // The event info is the address of a local pointer that holds this field, not the field
        // pointer itself.
        dataSet_->DataEvent(deFocusControl, reinterpret_cast<qintptr>(&field));
    }
}

// =============================================================================================
// Strings

TStringField::TStringField(TComponent* owner) : TField(owner)
{
    SetDataType(ftString);
    // The default size is 20 characters. It is set after the data type, so
    // TStringField::CheckTypeSize applies to it.
    SetSize(20);
}

void TStringField::CheckTypeSize(int size) const
{
    // Any non-negative size is accepted. Zero means no length limit, because GetData and SetData
    // truncate only when Size is above 0.
    if (size < 0)
        DatabaseError(DbMessage(dbmsg::SInvalidFieldSize));
}

QString TStringField::GetAsString() const
{
    QVariant value;
    return GetData(value) ? value.toString() : QString();
}

void TStringField::SetAsString(const QString& value)
{
    SetData(value);
}

int TStringField::GetAsInteger() const
{
    // Reads the text as a 64-bit number and truncates it to int, with no range check.
    return static_cast<int>(GetAsLargeInt());
}

qint64 TStringField::GetAsLargeInt() const
{
    const QString text = GetAsString().trimmed();
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

double TStringField::GetAsFloat() const
{
    const QString text = GetAsString().trimmed();
    double value = 0;
    if (!ReadFloat(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

bool TStringField::GetAsBoolean() const
{
    const QString text = GetAsString();
    // Only the first character decides: T, t, Y or y gives true, and anything else, including an
    // empty text, gives false.
    return !text.isEmpty() && QStringLiteral("TtYy").contains(text[0]);
}

double TStringField::GetAsDateTime() const
{
    const QString text = GetAsString();
    double value = 0;
    // An empty or null text reads as day 0 instead of raising an error.
    if (text.isEmpty())
        return 0;
    if (!ReadDateTime(text, ftDateTime, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return value;
}

QVariant TStringField::GetAsVariant() const
{
    QVariant value;
    return GetData(value) ? QVariant(value.toString()) : QVariant();
}

TWideStringField::TWideStringField(TComponent* owner) : TStringField(owner)
{
    SetDataType(ftWideString);
}

TGuidField::TGuidField(TComponent* owner) : TStringField(owner)
{
    SetDataType(ftGuid);
    // The size is 38 characters.
    SetSize(38);
}

// =============================================================================================
// Numbers

TNumericField::TNumericField(TComponent* owner) : TField(owner)
{
    SetAlignment(taRightJustify);
    // Only digits and signs are allowed as input characters. TFloatField widens this set to allow
    // a decimal point and an exponent.
    validChars_ = CharsOf("+-0123456789");
}

void TNumericField::SetDisplayFormat(const QString& value)
{
    if (value == displayFormat_)
        return;
    displayFormat_ = value;
    // Display formats affect text only, not layout, so the event is deDataSetChange.
    PropertyChanged(false);
}

void TNumericField::SetEditFormat(const QString& value)
{
    if (value == editFormat_)
        return;
    editFormat_ = value;
    PropertyChanged(false);
}

TIntegerField::TIntegerField(TComponent* owner) : TNumericField(owner)
{
    SetDataType(ftInteger);
}

QString TIntegerField::GetAsString() const
{
    QVariant value;
    return GetData(value) ? QString::number(value.toLongLong()) : QString();
}

void TIntegerField::SetAsString(const QString& value)
{
    const QString text = value.trimmed();
    // A blank text clears the field instead of raising an error.
    if (text.isEmpty()) {
        Clear();
        return;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok)
        throw EConvertError(DbMessage(dbmsg::SInvalidIntegerValue, value, DisplayName()));
    SetAsLargeInt(number);
}

qint64 TIntegerField::GetAsLargeInt() const
{
    QVariant value;
    return GetData(value) ? value.toLongLong() : 0;
}

void TIntegerField::SetAsLargeInt(qint64 value)
{
    // A user range is in force when either bound is non-zero. It is checked together with the
    // type's built-in range. For example, a SmallInt given 40000 fails against -32768..32767, and
    // with a user range of 1..10 the value 11 fails as well.
    const bool userRange = minValue_ != 0 || maxValue_ != 0;
    if (value < minRange_ || value > maxRange_ || (userRange && (value < minValue_ || value > maxValue_))) {
        const qint64 low = userRange ? minValue_ : minRange_;
        const qint64 high = userRange ? maxValue_ : maxRange_;
        DatabaseError(DbMessage(dbmsg::SValueOutOfRange, value, DisplayName(), low, high));
    }
    // Only these two types store a 64-bit slot. All others store an int, which the range checks
    // above keep in bounds for the fixed-size types.
    if (DataType() == ftLargeint || DataType() == ftLongWord)  // values past the int range
        SetData(QVariant::fromValue<qint64>(value));
    else
        SetData(static_cast<int>(value));
}

void TIntegerField::SetAsFloat(double value)
{
    // A number past the 64-bit range (or none) is out of range, never the wrapped llround result.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    // The value is rounded first, so 2.5 becomes 3 and -2.5 becomes -3. NaN fails both comparisons
    // and is reported as out of range.
    const double rounded = std::round(value);
    if (!(rounded >= -kTwoTo63 && rounded < kTwoTo63)) {
        const bool userRange = minValue_ != 0 || maxValue_ != 0;
        DatabaseError(DbMessage(dbmsg::SValueOutOfRange, value, DisplayName(), userRange ? minValue_ : minRange_,
                                userRange ? maxValue_ : maxRange_));
    }
    SetAsLargeInt(static_cast<qint64>(rounded));
}

QVariant TIntegerField::GetAsVariant() const
{
    QVariant value;
    if (!GetData(value))
        return QVariant();
    if (DataType() == ftLargeint || DataType() == ftLongWord)
        return QVariant::fromValue<qint64>(value.toLongLong());
    return value.toInt();
}

void TIntegerField::GetText(QString& text, bool displayText) const
{
    QVariant value;
    if (!GetData(value)) {
        text.clear();
        return;
    }
    // Display text uses DisplayFormat. Edit text uses EditFormat when it is set; otherwise it is a
    // plain number, even if a DisplayFormat exists.
    const QString format = displayText || EditFormat().isEmpty() ? DisplayFormat() : EditFormat();
    if (!format.isEmpty() && (displayText || !EditFormat().isEmpty()))
        text = FormatFloat(format, static_cast<double>(value.toLongLong()));
    else
        text = QString::number(value.toLongLong());
}

TSmallintField::TSmallintField(TComponent* owner) : TIntegerField(owner)
{
    SetDataType(ftSmallint);
    // The built-in range is set for a 16-bit signed value. TShortintField, TByteField, TWordField
    // and TLongWordField do the same for their own sizes.
    SetRange(-32768, 32767);
}

TShortintField::TShortintField(TComponent* owner) : TIntegerField(owner)
{
    SetDataType(ftShortint);
    SetRange(-128, 127);
}

TByteField::TByteField(TComponent* owner) : TIntegerField(owner)
{
    SetDataType(ftByte);
    SetRange(0, 255);
}

TWordField::TWordField(TComponent* owner) : TIntegerField(owner)
{
    SetDataType(ftWord);
    SetRange(0, 65535);
}

TLongWordField::TLongWordField(TComponent* owner) : TIntegerField(owner)
{
    SetDataType(ftLongWord);
    SetRange(0, 4294967295LL);
}

TAutoIncField::TAutoIncField(TComponent* owner) : TIntegerField(owner)
{
    SetDataType(ftAutoInc);
}

TLargeintField::TLargeintField(TComponent* owner) : TIntegerField(owner)
{
    SetDataType(ftLargeint);
    // The full 64-bit range is used, so only a user range can reject a value.
    SetRange(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

TFloatField::TFloatField(TComponent* owner) : TNumericField(owner)
{
    SetDataType(ftFloat);
    // Adds the decimal separators and exponent letters to the numeric characters.
    validChars_ = CharsOf("+-0123456789.,Ee");
}

void TFloatField::SetCurrency(bool value)
{
    if (value == currency_)
        return;
    currency_ = value;
    PropertyChanged(false);
}

void TFloatField::SetPrecision(int value)
{
    // A float shows at most 15 digits; a fixed-point number holds up to 32.
    const bool fixedPoint = DataType() == ftBCD || DataType() == ftFMTBcd;
    // The precision is clamped. For example, 20 becomes 15 for a float, 20 stays 20 for BCD or
    // FMTBcd, and 1 becomes 2 for both.
    value = qBound(2, value, fixedPoint ? 32 : 15);
    if (value == precision_)
        return;
    precision_ = value;
    PropertyChanged(false);
}

QString TFloatField::GetAsString() const
{
    QVariant value;
    if (!GetData(value))
        return QString();
    if (HoldsBcd())
        return SlotBcd(value, Size()).ToString();
    // Plain floats use 15 significant digits with a full stop, which is the form ReadFloat accepts
    // back through its invariant fallback.
    return HoldsCurrency() ? SlotCurrency(value).ToString() : QString::number(value.toDouble(), 'g', 15);
}

void TFloatField::SetAsString(const QString& value)
{
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        Clear();
        return;
    }
    // Text is parsed into the field's own storage type, so Currency and BCD values do not pass
    // through a double.
    if (HoldsCurrency()) {
        corvix::Currency amount;
        if (!ReadCurrency(text, amount))
            throw EConvertError(DbMessage(dbmsg::SInvalidFloatValue, value, DisplayName()));
        SetAsCurrency(amount);
        return;
    }
    if (HoldsBcd()) {
        TBcd exact;
        if (!ReadBcd(text, exact))
            throw EConvertError(DbMessage(dbmsg::SInvalidFloatValue, value, DisplayName()));
        SetAsBCD(exact);
        return;
    }
    double number = 0;
    if (!ReadFloat(text, number))
        throw EConvertError(DbMessage(dbmsg::SInvalidFloatValue, value, DisplayName()));
    SetAsFloat(number);
}

int TFloatField::GetAsInteger() const
{
    // Rounds half away from zero, as std::llround does, before narrowing to int.
    return static_cast<int>(std::llround(GetAsFloat()));
}

qint64 TFloatField::GetAsLargeInt() const
{
    return std::llround(GetAsFloat());
}

double TFloatField::GetAsFloat() const
{
    QVariant value;
    return GetData(value) ? value.toDouble() : 0.0;
}

void TFloatField::CheckRange(double value) const
{
    // The check applies only when a bound is non-zero. A value equal to a bound is accepted.
    if ((minValue_ != 0 || maxValue_ != 0) && (value < minValue_ || value > maxValue_))
        DatabaseError(DbMessage(dbmsg::SValueOutOfRange, value, DisplayName(), minValue_, maxValue_));
}

void TFloatField::SetAsFloat(double value)
{
    // A float given to a Currency-holding field goes through SetAsCurrency, so it is rounded to
    // the field's scale there.
    if (HoldsCurrency()) {
        SetAsCurrency(corvix::Currency::FromDouble(value));
        return;
    }
    CheckRange(value);
    SetData(value);
}

corvix::Currency TFloatField::GetAsCurrency() const
{
    QVariant value;
    if (!GetData(value))
        return corvix::Currency{};
    // BCD slots are converted to Currency. Other slots are read by SlotCurrency, which also
    // accepts a plain double.
    return HoldsBcd() ? SlotBcd(value, Size()).ToCurrency() : SlotCurrency(value);
}

TBcd TFloatField::GetAsBCD() const
{
    QVariant value;
    // A Currency-holding field reads at scale 4. Other fields read at Size.
    return GetData(value) ? SlotBcd(value, HoldsCurrency() ? 4 : Size()) : TBcd();
}

void TFloatField::SetAsBCD(const TBcd& value)
{
    // The value is routed to the field's storage type. Only a BCD-holding field stores the TBcd
    // itself, after rounding it to Size decimals.
    if (HoldsCurrency()) {
        SetAsCurrency(value.ToCurrency());
        return;
    }
    if (!HoldsBcd()) {
        SetAsFloat(value.ToDouble());
        return;
    }
    const TBcd rounded = value.Rounded(Size());
    CheckRange(rounded.ToDouble());
    SetData(QVariant::fromValue(rounded));
}

void TFloatField::SetAsCurrency(corvix::Currency value)
{
    if (HoldsBcd()) {
        SetAsBCD(TBcd::FromCurrency(value));
        return;
    }
    if (!HoldsCurrency()) {
        SetAsFloat(value.ToDouble());
        return;
    }
    // A Currency field keeps all four decimals, while other Currency-holding fields round to Size.
    // For example, 1.2355 with Size 2 becomes 1.24.
    value = RoundToScale(value, DataType() == ftCurrency ? 4 : Size());
    CheckRange(value.ToDouble());
    SetData(QVariant::fromValue(value));
}

QVariant TFloatField::GetAsVariant() const
{
    QVariant value;
    if (!GetData(value))
        return QVariant();
    if (HoldsBcd())
        return QVariant::fromValue(SlotBcd(value, Size()));
    return HoldsCurrency() ? QVariant::fromValue(SlotCurrency(value)) : QVariant(value.toDouble());
}

void TFloatField::GetText(QString& text, bool displayText) const
{
    QVariant value;
    if (!GetData(value)) {
        text.clear();
        return;
    }
    QString format = displayText ? DisplayFormat() : EditFormat();
    // A field flagged as currency with no format gets "#,##0.00" for display and "0.00" for
    // editing. For example, 1234.5 displays as 1,234.50 and edits as 1234.50.
    if (format.isEmpty() && currency_)
        format = displayText ? QStringLiteral("#,##0.00") : QStringLiteral("0.00");
    if (HoldsCurrency()) {
        const corvix::Currency amount = SlotCurrency(value);
        text = format.isEmpty() ? CurrToStr(amount) : FormatCurr(format, amount);
    } else if (HoldsBcd() && format.isEmpty()) {
        // BCD text without a format uses the process-wide decimal separator, matching the form
        // that ReadBcd tries first.
        text = SlotBcd(value, Size()).ToString(GetFormatSettings().DecimalSeparator);
    } else {
        text = format.isEmpty() ? FloatToStrF(value.toDouble(), TFloatFormat::ffGeneral, precision_, 0)
                                : FormatFloat(format, value.toDouble());
    }
}

TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner)
{
    SetDataType(ftCurrency);
    SetCurrency(true);
}

TExtendedField::TExtendedField(TComponent* owner) : TFloatField(owner)
{
    SetDataType(ftExtended);
}

TSingleField::TSingleField(TComponent* owner) : TFloatField(owner)
{
    SetDataType(ftSingle);
    // Single precision shows 7 significant digits.
    SetPrecision(7);
}

TBCDField::TBCDField(TComponent* owner) : TFloatField(owner)
{
    SetDataType(ftBCD);
    // A scale of 4 decimals is the default. TFMTBCDField replaces it with 8.
    SetSize(4);
}

void TBCDField::CheckTypeSize(int size) const
{
    // The scale must be between 0 and 32, the same upper limit as the precision of fixed-point
    // fields.
    if (size < 0 || size > 32)
        DatabaseError(DbMessage(dbmsg::SInvalidFieldSize));
}

void TBCDField::SetAsFloat(double value)
{
    // A BCD-holding field converts the double at its own scale, so the value is rounded once, as a
    // decimal.
    if (HoldsBcd())
        SetAsBCD(TBcd::FromDouble(value, Size()));
    else
        TFloatField::SetAsFloat(value);  // Currency rounded to the scale
}

TFMTBCDField::TFMTBCDField(TComponent* owner) : TBCDField(owner)
{
    SetDataType(ftFMTBcd);
    SetSize(8);
}

// =============================================================================================
// Booleans

TBooleanField::TBooleanField(TComponent* owner) : TField(owner)
{
    SetDataType(ftBoolean);
}

void TBooleanField::SetDisplayValues(const QString& value)
{
    displayValues_ = value;
    const int sep = value.indexOf(QLatin1Char(';'));
    // An empty text restores "True"/"False". A text without ';' sets only the true text, leaving
    // the false text empty. For example, "Yes;No" gives "Yes" and "No".
    if (value.isEmpty()) {
        trueText_ = QStringLiteral("True");
        falseText_ = QStringLiteral("False");
    } else if (sep < 0) {
        trueText_ = value;
        falseText_.clear();
    } else {
        trueText_ = value.left(sep);
        falseText_ = value.mid(sep + 1);
    }
    PropertyChanged(false);
}

QString TBooleanField::GetAsString() const
{
    QVariant value;
    if (!GetData(value))
        return QString();
    return value.toBool() ? trueText_ : falseText_;
}

void TBooleanField::SetAsString(const QString& value)
{
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        Clear();
        return;
    }
    // Input is matched as a case-insensitive prefix, with the true text tried first. For example,
    // with "Yes;No", "y" gives true and "n" gives false, and a prefix shared by both texts gives
    // true.
    if (trueText_.startsWith(text, Qt::CaseInsensitive))
        SetAsBoolean(true);
    else if (falseText_.startsWith(text, Qt::CaseInsensitive))
        SetAsBoolean(false);
    else
        throw EConvertError(DbMessage(dbmsg::SInvalidBoolValue, value, DisplayName()));
}

bool TBooleanField::GetAsBoolean() const
{
    QVariant value;
    return GetData(value) && value.toBool();
}

void TBooleanField::SetAsBoolean(bool value)
{
    SetData(value);
}

QVariant TBooleanField::GetAsVariant() const
{
    QVariant value;
    return GetData(value) ? QVariant(value.toBool()) : QVariant();
}

// =============================================================================================
// Dates and times

TDateTimeField::TDateTimeField(TComponent* owner) : TField(owner)
{
    SetDataType(ftDateTime);
}

void TDateTimeField::SetDisplayFormat(const QString& value)
{
    if (value == displayFormat_)
        return;
    displayFormat_ = value;
    PropertyChanged(false);
}

QString TDateTimeField::GetAsString() const
{
    QString text;
    // Without a format, the edit text is the locale date, time or date-time text, so AsString
    // reads the same as the editor text.
    GetText(text, false);
    return text;
}

void TDateTimeField::SetAsString(const QString& value)
{
    if (value.trimmed().isEmpty()) {
        Clear();
        return;
    }
    double number = 0;
    if (!ReadDateTime(value, DataType(), number))
        throw EConvertError(DbMessage(dbmsg::SInvalidDateValue, value, DisplayName()));
    SetAsDateTime(number);
}

double TDateTimeField::GetAsDateTime() const
{
    QVariant value;
    return GetData(value) ? value.toDouble() : 0.0;
}

void TDateTimeField::SetAsDateTime(double value)
{
    // A value that IsValidDateTime rejects raises an error. The value is shown with 17 significant
    // digits so that it appears in full.
    if (!IsValidDateTime(value))
        throw EConvertError(DbMessage(dbmsg::SInvalidDateValue, QString::number(value, 'g', 17), DisplayName()));
    // A date keeps only whole days, and a time keeps only the fraction's magnitude. For example,
    // 2.75 stores as 2 in a date field and as 0.75 in a time field, and -1.25 stores as 0.25 in a
    // time field.
    if (DataType() == ftDate)
        value = std::trunc(value);
    else if (DataType() == ftTime)
        value = std::fabs(value - std::trunc(value));
    SetData(value);
}

QVariant TDateTimeField::GetAsVariant() const
{
    QVariant value;
    return GetData(value) ? QVariant(value.toDouble()) : QVariant();
}

void TDateTimeField::GetText(QString& text, bool displayText) const
{
    QVariant value;
    if (!GetData(value)) {
        text.clear();
        return;
    }
    // Only display text uses DisplayFormat. Edit text always uses the default locale form, so it
    // can be parsed back.
    text = DateTimeText(displayText ? displayFormat_ : QString(), value.toDouble(), DataType());
}

TDateField::TDateField(TComponent* owner) : TDateTimeField(owner)
{
    SetDataType(ftDate);
}

TTimeField::TTimeField(TComponent* owner) : TDateTimeField(owner)
{
    SetDataType(ftTime);
}

TSQLTimeStampField::TSQLTimeStampField(TComponent* owner) : TDateTimeField(owner)
{
    SetDataType(ftTimeStamp);
}

// =============================================================================================
// Binary and blob fields

TBinaryField::TBinaryField(TComponent* owner) : TField(owner)
{
    SetDataType(ftBytes);
    SetSize(16);
}

QString TBinaryField::GetAsString() const
{
    // Latin-1 maps each byte to one character, so the conversion to and from bytes is one-to-one
    // for codes 0-255.
    return QString::fromLatin1(GetAsBytes());
}

void TBinaryField::SetAsString(const QString& value)
{
    SetAsBytes(value.toLatin1());
}

QVariant TBinaryField::GetAsVariant() const
{
    QVariant value;
    return GetData(value) ? QVariant(value.toByteArray()) : QVariant();
}

void TBinaryField::CheckTypeSize(int size) const
{
    if (size < 0)
        DatabaseError(DbMessage(dbmsg::SInvalidFieldSize));
}

TBytesField::TBytesField(TComponent* owner) : TBinaryField(owner)
{
    SetDataType(ftBytes);
}

TVarBytesField::TVarBytesField(TComponent* owner) : TBytesField(owner)
{
    SetDataType(ftVarBytes);
}

TBlobField::TBlobField(TComponent* owner) : TField(owner)
{
    SetDataType(ftBlob);
}

QByteArray TBlobField::GetAsBytes() const
{
    if (!DataSet())
        return {};
    // The read goes through a blob stream from the dataset. If no stream is returned, the result
    // is empty.
    std::unique_ptr<TStream> stream = DataSet()->CreateBlobStream(const_cast<TBlobField*>(this), bmRead);
    if (!stream)
        return {};
    // The stream is rewound so that the whole blob is read, whatever its position was.
    stream->SetPosition(0);
    return stream->ReadBytes(stream->Size());
}

void TBlobField::SetAsBytes(const QByteArray& value)
{
    if (!DataSet())
        return;
    std::unique_ptr<TStream> stream = DataSet()->CreateBlobStream(this, bmWrite);
    if (!stream)
        return;
    stream->WriteBuffer(value);
    // Writes back now, so that a refused value raises here.
    if (auto* blob = dynamic_cast<TBlobStream*>(stream.get()))
        blob->Close();
}

int TBlobField::BlobSize() const
{
    return static_cast<int>(GetAsBytes().size());
}

QString TBlobField::GetAsString() const
{
    const QByteArray bytes = GetAsBytes();
    if (IsWideText())
        return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    return QString::fromUtf8(bytes);
}

void TBlobField::SetAsString(const QString& value)
{
    if (IsWideText())
        SetAsBytes(QByteArray(reinterpret_cast<const char*>(value.constData()), value.size() * 2));
    else
        SetAsBytes(value.toUtf8());
}

QVariant TBlobField::GetAsVariant() const
{
    if (IsNull())
        return QVariant();
    // Memo-like types and wide text return a string. Every other blob returns its raw bytes.
    if (DataType() == ftMemo || DataType() == ftWideMemo || DataType() == ftFmtMemo || IsWideText())
        return GetAsString();
    return GetAsBytes();
}

void TBlobField::SetVarValue(const QVariant& value)
{
    // Only a byte array is stored as raw bytes. Every other type is written as text, in the form
    // SetAsString chooses.
    if (value.typeId() == QMetaType::QByteArray)
        SetAsBytes(value.toByteArray());
    else
        SetAsString(value.toString());
}

void TBlobField::GetText(QString& text, bool displayText) const
{
    if (!displayText) {
        text = GetAsString();
        return;
    }
    QString label;
    switch (DataType()) {
    case ftMemo: label = QStringLiteral("Memo"); break;
    case ftWideMemo: label = QStringLiteral("WideMemo"); break;
    case ftFmtMemo: label = QStringLiteral("FmtMemo"); break;
    case ftGraphic: label = QStringLiteral("Graphic"); break;
    default: label = QStringLiteral("Blob"); break;
    }
    // The type name is lowercase when the blob is null and uppercase when it holds data. For
    // example, a memo shows "(memo)" or "(MEMO)".
    text = QLatin1Char('(') + (IsNull() ? label.toLower() : label.toUpper()) + QLatin1Char(')');
}

void TBlobField::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    SetAsBytes(file.readAll());
}

void TBlobField::LoadFromStream(TStream* stream)
{
    // The whole source stream is loaded from its start, whatever its current position.
    stream->SetPosition(0);
    SetAsBytes(stream->ReadBytes(stream->Size()));
}

void TBlobField::SaveToStream(TStream* stream) const
{
    stream->WriteBuffer(GetAsBytes());
}

void TBlobField::SaveToFile(const QString& fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    file.write(GetAsBytes());
}

TMemoField::TMemoField(TComponent* owner) : TBlobField(owner)
{
    SetDataType(ftMemo);
}

TWideMemoField::TWideMemoField(TComponent* owner) : TMemoField(owner)
{
    SetDataType(ftWideMemo);
}

TGraphicField::TGraphicField(TComponent* owner) : TBlobField(owner)
{
    SetDataType(ftGraphic);
}

TVariantField::TVariantField(TComponent* owner) : TField(owner)
{
    SetDataType(ftVariant);
}

QString TVariantField::GetAsString() const
{
    return GetAsVariant().toString();
}

TInterfaceField::TInterfaceField(TComponent* owner) : TField(owner)
{
    SetDataType(ftInterface);
}

TIDispatchField::TIDispatchField(TComponent* owner) : TInterfaceField(owner)
{
    SetDataType(ftIDispatch);
}

// =============================================================================================
// Object fields

TObjectField::TObjectField(TComponent* owner) : TField(owner)
{
    SetDataType(ftADT);
}

void TObjectField::AddField(TField* field)
{
    // A null or already-present field is ignored, so a field is never listed twice. The field's
    // parent is updated to match.
    if (field && !fields_.contains(field)) {
        fields_.append(field);
        field->SetParentField(this);
    }
}

void TObjectField::RemoveField(TField* field)
{
    // The parent link is cleared only when the field was actually in the list.
    if (fields_.removeAll(field) > 0)
        field->SetParentField(nullptr);
}

QString TObjectField::GetAsString() const
{
    QString label;
    switch (DataType()) {
    case ftArray: label = QStringLiteral("Array"); break;
    case ftDataSet: label = QStringLiteral("DataSet"); break;
    case ftReference: label = QStringLiteral("Reference"); break;
    default: label = QStringLiteral("ADT"); break;
    }
    return QLatin1Char('(') + label + QLatin1Char(')');
}

TADTField::TADTField(TComponent* owner) : TObjectField(owner)
{
    SetDataType(ftADT);
}

TArrayField::TArrayField(TComponent* owner) : TObjectField(owner)
{
    SetDataType(ftArray);
}

TReferenceField::TReferenceField(TComponent* owner) : TObjectField(owner)
{
    SetDataType(ftReference);
}

TDataSetField::TDataSetField(TComponent* owner) : TObjectField(owner)
{
    SetDataType(ftDataSet);
}

TDataSetField::~TDataSetField()
{
    // The nested dataset is detached only while it still points back at this field. A link that
    // was reassigned elsewhere is left alone.
    if (nested_ && nested_->DataSetField() == this)
        nested_->SetDataSetField(nullptr);
}

TDataSet* TDataSetField::NestedDataSet()
{
    // The nested dataset is created lazily by the owning dataset on first access. Without a
    // dataset, the result stays null.
    if (!nested_ && DataSet())
        nested_ = DataSet()->CreateNestedDataSet(this);
    return nested_;
}

void TDataSetField::AssignNestedDataSet(TDataSet* dataSet)
{
    nested_ = dataSet;
}

// =============================================================================================
// TFields

TField* TFields::FindField(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    // Plain names are matched first, ignoring case. Only then are dotted full names of nested
    // fields tried, so a top-level field wins over a nested one with the same path.
    for (TField* field : list_)
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field;
    for (TField* field : list_)
        if (field->ParentField() && field->FullName().compare(name, Qt::CaseInsensitive) == 0)
            return field;
    return nullptr;
}

TField* TFields::FieldByName(const QString& name) const
{
    TField* field = FindField(name);
    if (!field)
        DatabaseError(DbMessage(dbmsg::SFieldNotFound, name), dataSet_);
    return field;
}

TField* TFields::FieldByNumber(int fieldNo) const
{
    for (TField* field : list_)
        if (field->FieldNo() == fieldNo)
            return field;
    return nullptr;
}

void TFields::Add(TField* field)
{
    if (!list_.contains(field)) {
        list_.append(field);
        Changed();
    }
}

void TFields::Remove(TField* field)
{
    // Removing a field that is not in the list does nothing, and no change is signalled.
    if (list_.removeAll(field) == 0)
        return;
    Changed();
    // The field stays its owner's; on an open dataset the controls hear that the list changed.
    if (dataSet_ && dataSet_->Active() && !field->IsDestroying())
        dataSet_->DataEvent(deLayoutChange, 0);
}

void TFields::Clear()
{
    list_.clear();
    Changed();
}

QStringList TFields::Names() const
{
    QStringList names;
    for (TField* field : list_)
        names << field->FieldName();
    return names;
}

// =============================================================================================
// Field definitions

TFieldDefs& TFieldDef::ChildDefs()
{
    if (!childDefs_)
        childDefs_ = std::make_unique<TFieldDefs>(collection_ ? collection_->DataSet() : nullptr, this);
    return *childDefs_;
}

bool TFieldDef::HasChildDefs() const
{
    return childDefs_ && childDefs_->Count() > 0;
}

TField* TFieldDef::CreateField(TComponent* owner, TObjectField* parentField, const QString& fieldName)
{
    TDataSet* dataSet = collection_ ? collection_->DataSet() : nullptr;
    // The dataset can choose its own class for a type. Without a dataset, the default table is
    // used. Types whose table entry is null, such as ftUnknown, raise an error.
    const TFieldClass cls = dataSet ? dataSet->GetFieldClass(DataType) : DefaultFieldClasses[DataType];
    const QString name = fieldName.isEmpty() ? Name : fieldName;
    if (!cls)
        DatabaseError(DbMessage(dbmsg::SUnknownFieldType, name), dataSet);
    TField* field = CreateFieldOfClass(cls, owner);
    try {
        field->SetFieldType(DataType);
        // A size of 0 is applied only to string and BCD types, where it replaces the class default
        // of 20 or 4. For other types a zero size is left alone, because their base check allows
        // only 0.
        if (Size != 0 || DataType == ftString || DataType == ftWideString || DataType == ftFixedChar ||
            DataType == ftFixedWideChar || DataType == ftBCD || DataType == ftFMTBcd)
            field->SetSize(Size);
        field->SetFieldName(name);
        field->SetFieldNo(FieldNo);
        field->SetRequired(Attributes.testFlag(faRequired));
        field->SetReadOnly(Attributes.testFlag(faReadonly));
        field->SetVisible(!Attributes.testFlag(faHiddenCol));
        if (InternalCalcField)
            field->SetFieldKind(fkInternalCalc);
        if (auto* f = qobject_cast<TFloatField*>(field); f && Precision > 0)
            f->SetPrecision(Precision);
        // The field joins its parent before its dataset, so the dataset list sees a field that
        // already has its full dotted name.
        if (parentField)
            parentField->AddField(field);
        if (dataSet)
            field->SetDataSet(dataSet);
        auto* objectField = qobject_cast<TObjectField*>(field);
        // Sub-fields are created recursively only when the dataset uses ObjectView.
        if (objectField && HasChildDefs() && dataSet && dataSet->ObjectView())
            for (int i = 0; i < childDefs_->Count(); ++i)
                childDefs_->Items(i)->CreateField(owner, objectField);
    } catch (...) {
        // If any step throws, the half-built field is deleted, and its destructor detaches it from
        // the dataset and parent it has joined so far.
        delete field;
        throw;
    }
    return field;
}

void TFieldDef::Assign(const TPersistent* source)
{
    const auto* def = dynamic_cast<const TFieldDef*>(source);
    if (!def) {
        TPersistent::Assign(source);
        return;
    }
    Name = def->Name;
    DataType = def->DataType;
    Size = def->Size;
    Precision = def->Precision;
    Attributes = def->Attributes;
    InternalCalcField = def->InternalCalcField;
    // Child definitions are copied only when the source has any.
    if (def->HasChildDefs())
        ChildDefs().Assign(*def->childDefs_);
}

TFieldDefs::TFieldDefs(TDataSet* dataSet, TFieldDef* parentDef) : dataSet_(dataSet), parentDef_(parentDef) {}

TFieldDefs::~TFieldDefs() = default;

TFieldDef* TFieldDefs::AddFieldDef()
{
    auto def = std::make_unique<TFieldDef>();
    def->collection_ = this;
    // Field numbers start at 1 and follow the position in the list.
    def->FieldNo = Count() + 1;
    items_.push_back(std::move(def));
    updated_ = false;
    return items_.back().get();
}

TFieldDef* TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required)
{
    if (name.isEmpty())
        DatabaseError(QStringLiteral("Field name missing"), dataSet_);
    // Names must be non-empty and unique ignoring case, as IndexOf compares them.
    if (IndexOf(name) >= 0)
        DatabaseError(DbMessage(dbmsg::SDuplicateFieldName, name), dataSet_);
    TFieldDef* def = AddFieldDef();
    def->Name = name;
    def->DataType = type;
    def->Size = size;
    def->SetRequired(required);
    return def;
}

TFieldDef* TFieldDefs::Find(const QString& name) const
{
    const int index = IndexOf(name);
    if (index < 0)
        DatabaseError(DbMessage(dbmsg::SFieldNotFound, name), dataSet_);
    return Items(index);
}

int TFieldDefs::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (items_[i]->Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TFieldDefs::Clear()
{
    items_.clear();
    updated_ = false;
}

void TFieldDefs::Delete(int index)
{
    items_.erase(items_.begin() + index);
    // Field numbers are reassigned after the removal, so they stay consecutive from 1.
    for (int i = 0; i < Count(); ++i)
        items_[i]->FieldNo = i + 1;
}

void TFieldDefs::SortByName()
{
    std::stable_sort(items_.begin(), items_.end(),
                     [](const auto& a, const auto& b) { return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0; });
    // After sorting, the stable order keeps equal names in their previous order. The field numbers
    // are then reassigned to match the new positions.
    for (int i = 0; i < Count(); ++i)
        items_[i]->FieldNo = i + 1;
}

void TFieldDefs::Update()
{
    // The dataset fills the definitions once. AddFieldDef and Clear reset the flag, so the next
    // call refreshes them.
    if (!updated_ && dataSet_)
        dataSet_->InitFieldDefs();
    updated_ = true;
}

void TFieldDefs::Assign(const TFieldDefs& source)
{
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        AddFieldDef()->Assign(source.Items(i));
}

// =============================================================================================
// Index definitions

void TIndexDef::Assign(const TPersistent* source)
{
    const auto* def = dynamic_cast<const TIndexDef*>(source);
    if (!def) {
        TPersistent::Assign(source);
        return;
    }
    Name = def->Name;
    Fields = def->Fields;
    Options = def->Options;
    DescFields = def->DescFields;
    CaseInsFields = def->CaseInsFields;
    Expression = def->Expression;
}

TIndexDef* TIndexDefs::AddIndexDef()
{
    items_.push_back(std::make_unique<TIndexDef>());
    items_.back()->collection_ = this;
    return items_.back().get();
}

int TIndexDef::Index() const
{
    if (!collection_)
        return -1;
    for (int i = 0; i < collection_->Count(); ++i)
        if (collection_->Items(i) == this)
            return i;
    return -1;
}

TIndexDef* TIndexDefs::Add(const QString& name, const QString& fields, TIndexOptions options)
{
    TIndexDef* def = AddIndexDef();
    def->Name = name;
    def->Fields = fields;
    def->Options = options;
    return def;
}

int TIndexDefs::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (items_[i]->Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TIndexDef* TIndexDefs::Find(const QString& name) const
{
    const int index = IndexOf(name);
    if (index < 0)
        DatabaseError(DbMessage(dbmsg::SIndexNotFound, name));
    return Items(index);
}

TIndexDef* TIndexDefs::FindIndexForFields(const QString& fields) const
{
    TIndexDef* def = GetIndexForFields(fields, false);
    if (!def)
        DatabaseError(QStringLiteral("No index for fields '%1'").arg(fields));
    return def;
}

TIndexDef* TIndexDefs::GetIndexForFields(const QString& fields, bool caseInsensitive) const
{
    const QStringList wanted = SplitFieldNames(fields);
    auto sameNames = [](const QStringList& a, const QStringList& b, int n) {
        if (a.size() < n || b.size() < n)
            return false;
        for (int i = 0; i < n; ++i)
            if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
                return false;
        return true;
    };
    // The first pass wants an index on exactly these fields. The second pass accepts an index
    // whose leading fields match. For example, "Name" matches an index on "Name;City" only in the
    // second pass.
    for (int exact = 1; exact >= 0; --exact)
        for (const auto& def : items_) {
            // Expression indexes are skipped, and the case-insensitive option must equal the one
            // requested.
            if (def->Options.testFlag(ixExpression))
                continue;
            if (caseInsensitive != def->Options.testFlag(ixCaseInsensitive))
                continue;
            const QStringList names = SplitFieldNames(def->Fields);
            if (exact ? names.size() == wanted.size() && sameNames(names, wanted, wanted.size())
                      : sameNames(names, wanted, wanted.size()))
                return def.get();
        }
    return nullptr;
}

void TIndexDefs::Assign(const TIndexDefs& source)
{
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        AddIndexDef()->Assign(source.Items(i));
}

// =============================================================================================
// Field classes by type

TFieldClass DefaultFieldClasses[FieldTypeCount] = {
    nullptr,                                // ftUnknown
    &TStringField::staticMetaObject,        // ftString
    &TSmallintField::staticMetaObject,      // ftSmallint
    &TIntegerField::staticMetaObject,       // ftInteger
    &TWordField::staticMetaObject,          // ftWord
    &TBooleanField::staticMetaObject,       // ftBoolean
    &TFloatField::staticMetaObject,         // ftFloat
    &TCurrencyField::staticMetaObject,      // ftCurrency
    &TBCDField::staticMetaObject,           // ftBCD
    &TDateField::staticMetaObject,          // ftDate
    &TTimeField::staticMetaObject,          // ftTime
    &TDateTimeField::staticMetaObject,      // ftDateTime
    &TBytesField::staticMetaObject,         // ftBytes
    &TVarBytesField::staticMetaObject,      // ftVarBytes
    &TAutoIncField::staticMetaObject,       // ftAutoInc
    &TBlobField::staticMetaObject,          // ftBlob
    &TMemoField::staticMetaObject,          // ftMemo
    &TGraphicField::staticMetaObject,       // ftGraphic
    &TBlobField::staticMetaObject,          // ftFmtMemo
    &TBlobField::staticMetaObject,          // ftParadoxOle
    &TBlobField::staticMetaObject,          // ftDBaseOle
    &TBlobField::staticMetaObject,          // ftTypedBinary
    nullptr,                                // ftCursor
    &TStringField::staticMetaObject,        // ftFixedChar
    &TWideStringField::staticMetaObject,    // ftWideString
    &TLargeintField::staticMetaObject,      // ftLargeint
    &TADTField::staticMetaObject,           // ftADT
    &TArrayField::staticMetaObject,         // ftArray
    &TReferenceField::staticMetaObject,     // ftReference
    &TDataSetField::staticMetaObject,       // ftDataSet
    &TBlobField::staticMetaObject,          // ftOraBlob
    &TWideMemoField::staticMetaObject,      // ftOraClob
    &TVariantField::staticMetaObject,       // ftVariant
    &TInterfaceField::staticMetaObject,     // ftInterface
    &TIDispatchField::staticMetaObject,     // ftIDispatch
    &TGuidField::staticMetaObject,          // ftGuid
    &TSQLTimeStampField::staticMetaObject,  // ftTimeStamp
    &TFMTBCDField::staticMetaObject,        // ftFMTBcd
    &TWideStringField::staticMetaObject,    // ftFixedWideChar
    &TWideMemoField::staticMetaObject,      // ftWideMemo
    &TSQLTimeStampField::staticMetaObject,  // ftOraTimeStamp
    &TStringField::staticMetaObject,        // ftOraInterval
    &TLongWordField::staticMetaObject,      // ftLongWord
    &TShortintField::staticMetaObject,      // ftShortint
    &TByteField::staticMetaObject,          // ftByte
    &TExtendedField::staticMetaObject,      // ftExtended
    nullptr,                                // ftConnection
    nullptr,                                // ftParams
    nullptr,                                // ftStream
    nullptr,                                // ftTimeStampOffset
    nullptr,                                // ftObject
    &TSingleField::staticMetaObject,        // ftSingle
};

TField* CreateFieldOfClass(TFieldClass cls, TComponent* owner)
{
    if (!cls)
        DatabaseError(QStringLiteral("No field class"));
    // newInstance needs a constructor taking a TComponent* that Qt's meta-object system can call.
    // An object that is not a TField is deleted before the error is raised.
    QObject* object = cls->newInstance(Q_ARG(corvix::TComponent*, owner));
    auto* field = qobject_cast<TField*>(object);
    if (!field) {
        delete object;
        DatabaseError(QStringLiteral("Cannot create a field of class %1").arg(ClassNameOf(cls)));
    }
    return field;
}

}  // namespace corvix
