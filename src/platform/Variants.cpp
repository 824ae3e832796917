/*
 * Maps QVariant values onto the platform's variant type codes, converts them to dates and texts,
 * and handles GUIDs as text and bytes. An invalid QVariant is the unassigned value, and a valid
 * one whose isNull() is true is Null. VarType classifies a value by testing invalid, then null,
 * then the two registered custom types, then the Qt metatype. The VarIs* predicates, VarToDateTime
 * and VarToStr all branch on that code, so a change to its mapping reaches them all. The GUID
 * functions move between braced upper-case text, QUuid, and 16 bytes whose first three fields are
 * little-endian.
 */
#include "Variants.h"

#include "Exceptions.h"
#include "Formats.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace corvix {

QVariant Null()
{
    // A valid variant holding std::nullptr_t, so VarIsNull is true for it and VarIsEmpty is false.
    return QVariant(QMetaType::fromType<std::nullptr_t>());
}

QVariant Unassigned()
{
    return QVariant();
}

bool VarIsNull(const QVariant& v)
{
    return v.isValid() && v.isNull();
}

bool VarIsEmpty(const QVariant& v)
{
    return !v.isValid();
}

bool VarIsClear(const QVariant& v)
{
    return !v.isValid();
}

bool VarIsNullOrEmpty(const QVariant& v)
{
    return v.isNull();  // an invalid QVariant is null as well
}

int VarType(const QVariant& v)
{
    if (!v.isValid())
        return varEmpty;
    // This test comes before the type switch, so a valid variant whose isNull() is true reports
    // varNull whatever type it holds.
    if (v.isNull())
        return varNull;
    const int t = v.typeId();
    // Currency and VarDate have ids known only at run time, so they cannot be case labels and are
    // tested first.
    if (t == qMetaTypeId<Currency>())
        return varCurrency;
    if (t == qMetaTypeId<VarDate>())
        return varDate;
    switch (t) {
    case QMetaType::Short: return varSmallint;
    case QMetaType::Int: return varInteger;
    case QMetaType::Float: return varSingle;
    case QMetaType::Double: return varDouble;
    case QMetaType::Bool: return varBoolean;
    case QMetaType::Char:
    case QMetaType::SChar: return varShortInt;
    case QMetaType::UChar: return varByte;
    case QMetaType::UShort: return varWord;
    case QMetaType::UInt: return varLongWord;
    // Long and ULong join the 64-bit codes whatever their width on the platform.
    case QMetaType::LongLong:
    case QMetaType::Long: return varInt64;
    case QMetaType::ULongLong:
    case QMetaType::ULong: return varUInt64;
    case QMetaType::QString:
    case QMetaType::QChar: return varUString;
    case QMetaType::QByteArray: return varString;
    // Arrays report the combined code, and VarToStr matches that combined value to refuse them.
    case QMetaType::QVariantList: return varArray | varVariant;
    default: return varUnknown;
    }
}

bool VarIsStr(const QVariant& v)
{
    const int t = VarType(v);
    return t == varUString || t == varString || t == varOleStr;
}

bool VarIsOrdinal(const QVariant& v)
{
    switch (VarType(v)) {
    case varSmallint:
    case varInteger:
    // Boolean counts as ordinal and so as numeric; VarToDateTime has to exclude it by name.
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64: return true;
    default: return false;
    }
}

bool VarIsFloat(const QVariant& v)
{
    const int t = VarType(v);
    return t == varSingle || t == varDouble || t == varCurrency;
}

bool VarIsNumeric(const QVariant& v)
{
    return VarIsOrdinal(v) || VarIsFloat(v);
}

bool VarIsArray(const QVariant& v)
{
    return v.typeId() == QMetaType::QVariantList;
}

QVariant VarArrayOf(const QVariantList& values)
{
    return QVariant(values);
}

int VarArrayHighBound(const QVariant& v)
{
    if (!VarIsArray(v))
        throw EVariantError(QStringLiteral("Variant is not an array"));
    // A three-element list gives 2, and an empty list gives -1.
    return static_cast<int>(v.toList().size()) - 1;
}

QVariant VarFromDateTime(TDateTime value)
{
    return QVariant::fromValue(VarDate{value});
}

QVariant VarFromCurrency(Currency value)
{
    return QVariant::fromValue(value);
}

TDateTime VarToDateTime(const QVariant& v)
{
    const int type = VarType(v);
    // The tests run in order: VarDate, Currency as a double, QDateTime, QDate, plain numbers taken
    // as the date value, then text parsed by StrToDateTime.
    if (type == varDate)
        return v.value<VarDate>().Value;
    if (type == varCurrency)
        return v.value<Currency>().ToDouble();
    if (v.typeId() == QMetaType::QDateTime)
        return QDateTimeToDateTime(v.toDateTime());
    if (v.typeId() == QMetaType::QDate)
        return QDateToDateTime(v.toDate());
    // Booleans pass VarIsNumeric but are refused here, so they reach the error below.
    if (VarIsNumeric(v) && type != varBoolean)
        return v.toDouble();
    if (VarIsStr(v))
        return StrToDateTime(VarToStr(v));
    throw EVariantError(QStringLiteral("Could not convert variant of type (%1) into type (Date)")
                            .arg(QString::fromLatin1(v.typeName() ? v.typeName() : "Empty")));
}

QString VarToStr(const QVariant& v)
{
    switch (VarType(v)) {
    case varEmpty:
    case varNull: return {};
    case varDate: return DateTimeToStr(v.value<VarDate>().Value);
    case varCurrency: return CurrToStr(v.value<Currency>());
    case varSingle:
    case varDouble: return FloatToStr(v.toDouble());
    case varBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // A QByteArray is read as UTF-8.
    case varString: return QString::fromUtf8(v.toByteArray());
    case varArray | varVariant: throw EVariantError(QStringLiteral("Invalid variant type conversion"));
    // Integers and anything reported as varUnknown use QVariant::toString.
    default: return v.toString();
    }
}

TGUID CreateGUID()
{
    return QUuid::createUuid();
}

QString GUIDToString(const TGUID& guid)
{
    return guid.toString(QUuid::WithBraces).toUpper();
}

TGUID StringToGUID(const QString& text)
{
    // Checks for 38 characters with braces at 0 and 37; the loop expects hyphens at 9, 14, 19 and
    // 24 (groups of 8-4-4-4-12 hex digits).
    bool ok = text.size() == 38 && text.front() == u'{' && text.back() == u'}';
    for (int i = 1; ok && i < 37; ++i) {
        const QChar c = text[i];
        if (i == 9 || i == 14 || i == 19 || i == 24)
            ok = c == u'-';
        else
            ok = (c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f');
    }
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(text));
    // The text is checked first, so a malformed text raises EConvertError instead of becoming a
    // null QUuid.
    return QUuid::fromString(text);
}

namespace {

// Turns Data1, Data2 and Data3 between big-endian (RFC 4122) and little-endian order.
QByteArray SwapGUIDFields(QByteArray bytes)
{
    // Bytes 0-3, 4-5 and 6-7 are reversed and bytes 8-15 stay. Swapping twice restores the input,
    // so this one helper serves both directions.
    std::reverse(bytes.begin(), bytes.begin() + 4);
    std::reverse(bytes.begin() + 4, bytes.begin() + 6);
    std::reverse(bytes.begin() + 6, bytes.begin() + 8);
    return bytes;
}

}  // namespace

QByteArray GUIDToBytes(const TGUID& guid)
{
    return SwapGUIDFields(guid.toRfc4122());
}

TGUID BytesToGUID(const QByteArray& bytes)
{
    // The length is checked before the swap, so the swap only ever sees 16 bytes.
    if (bytes.size() != 16)
        throw EConvertError(QStringLiteral("A GUID needs 16 bytes, not %1").arg(bytes.size()));
    return QUuid::fromRfc4122(SwapGUIDFields(bytes));
}

}  // namespace corvix
