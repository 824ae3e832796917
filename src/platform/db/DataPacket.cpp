/*
 * Reads and writes data packets in two forms, an XML text and a binary QDataStream layout, with
 * the same fields, indexes, rows and change states. A table of type codes maps each field type to
 * its XML fieldtype, an optional SUBTYPE and a value kind, and that kind decides how each value
 * becomes text or stream data and back. The XML writer builds the head with QXmlStreamWriter,
 * leaving ROWDATA empty, and then appends the rows as escaped UTF-8 bytes between the ROWDATA
 * tags. The XML reader decodes the bytes to text unless they are plain UTF-8, parses metadata and
 * rows, and then links changed rows to their originals. The binary reader checks the stream after
 * each part, and any malformed input raises the invalid-packet error.
 */
#include "DataPacket.h"
#include "XmlPacketRows.h"

#include "Bcd.h"
#include "DateTime.h"
#include "Fields.h"
#include "Formats.h"
#include "TextCodecs.h"

#include <QDataStream>
#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace corvix {

namespace {

// Every reading fault ends here, raising the invalid-packet database error with the detail
// appended; being [[noreturn]], callers need no value or return after calling it.
[[noreturn]] void PacketError(const QString& detail)
{
    DatabaseError(DbMessage(dbmsg::SInvalidDataPacket, detail));
}

// ---- field type codes -------------------------------------------------------------------------

enum class TValueKind {
    // The kind decides how ValueText, ParseValue, WriteValue and ReadValue convert a value;
    // several field types share one kind, and money and BCD fields bypass the kind altogether (see
    // SlotOf).
    String,
    WideString,
    Int,
    Int64,
    Bool,
    Float,
    Date,
    Time,
    DateTime,
    Bytes,
    Blob,
    Memo,
    WideMemo
};

// One row of the type table. Several rows share a Code, so a reader tells them apart by SUBTYPE
// and, for "bin.hex", by whether the field has a WIDTH.
struct TTypeCode {
    TFieldType Type;
    const char* Code;
    const char* SubType;  // empty: none
    TValueKind Kind;
};

// Blob types are "bin.hex" without a width; byte fields have one.
const TTypeCode TypeCodes[] = {
    {ftString, "string", "", TValueKind::String},
    {ftFixedChar, "string", "FixedChar", TValueKind::String},
    {ftGuid, "string", "Guid", TValueKind::String},
    {ftWideString, "string.uni", "", TValueKind::WideString},
    {ftFixedWideChar, "string.uni", "FixedChar", TValueKind::WideString},
    {ftShortint, "i1", "", TValueKind::Int},
    {ftSmallint, "i2", "", TValueKind::Int},
    {ftInteger, "i4", "", TValueKind::Int},
    {ftAutoInc, "i4", "Autoinc", TValueKind::Int},
    {ftLargeint, "i8", "", TValueKind::Int64},
    {ftByte, "ui1", "", TValueKind::Int},
    {ftWord, "ui2", "", TValueKind::Int},
    {ftLongWord, "ui4", "", TValueKind::Int64},
    {ftBoolean, "boolean", "", TValueKind::Bool},
    {ftFloat, "r8", "", TValueKind::Float},
    {ftCurrency, "r8", "Money", TValueKind::Float},
    {ftSingle, "r4", "", TValueKind::Float},
    {ftBCD, "fixed", "", TValueKind::Float},
    {ftFMTBcd, "fixedFMT", "", TValueKind::Float},
    {ftDate, "date", "", TValueKind::Date},
    {ftTime, "time", "", TValueKind::Time},
    {ftDateTime, "dateTime", "", TValueKind::DateTime},
    {ftTimeStamp, "SQLdateTime", "", TValueKind::DateTime},
    {ftBytes, "bin.hex", "", TValueKind::Bytes},
    {ftVarBytes, "bin.hex", "Binary", TValueKind::Bytes},
    {ftBlob, "bin.hex", "Binary", TValueKind::Blob},
    {ftMemo, "bin.hex", "Text", TValueKind::Memo},
    {ftWideMemo, "bin.hex", "WideText", TValueKind::WideMemo},
    {ftGraphic, "bin.hex", "Graphics", TValueKind::Blob},
    {ftFmtMemo, "bin.hex", "Formatted", TValueKind::Memo},
    {ftParadoxOle, "bin.hex", "Ole", TValueKind::Blob},
    {ftDBaseOle, "bin.hex", "dBASEOle", TValueKind::Blob},
    {ftTypedBinary, "bin.hex", "TypedBinary", TValueKind::Blob},
    {ftOraBlob, "bin.hex", "HBinary", TValueKind::Blob},
    {ftOraClob, "bin.hex", "HMemo", TValueKind::Memo},
};

// The blob kinds are the "bin.hex" types written without a WIDTH, while Bytes fields carry one;
// TypeOfCode relies on this split.
bool IsBlobKind(TValueKind kind)
{
    return kind == TValueKind::Blob || kind == TValueKind::Memo || kind == TValueKind::WideMemo;
}

// Linear search returning the first row for the type; each field type has one row. A type with no
// row gives nullptr, which RequireCode turns into an error.
const TTypeCode* CodeOfType(TFieldType type)
{
    for (const TTypeCode& code : TypeCodes)
        if (code.Type == type)
            return &code;
    return nullptr;
}

// Three passes, all case-insensitive. First an exact code and subtype match, skipping "bin.hex"
// rows whose blob kind disagrees with hasWidth: "bin.hex"/"Binary" with a WIDTH gives ftVarBytes
// and without one gives ftBlob. Then the code's row with no subtype, so "bin.hex" with a WIDTH and
// an unknown subtype gives ftBytes. Last, "bin.hex" without a WIDTH falls back to ftBlob. An
// unknown code gives nullptr.
const TTypeCode* TypeOfCode(const QString& code, const QString& subType, bool hasWidth)
{
    for (const TTypeCode& entry : TypeCodes) {
        if (code.compare(QLatin1String(entry.Code), Qt::CaseInsensitive) != 0)
            continue;
        if (code.compare(QLatin1String("bin.hex"), Qt::CaseInsensitive) == 0 && IsBlobKind(entry.Kind) == hasWidth)
            continue;
        if (subType.compare(QLatin1String(entry.SubType), Qt::CaseInsensitive) == 0)
            return &entry;
    }
    // An unknown subtype of a known code reads as the plain code.
    for (const TTypeCode& entry : TypeCodes)
        if (code.compare(QLatin1String(entry.Code), Qt::CaseInsensitive) == 0 && !*entry.SubType &&
            !(code.compare(QLatin1String("bin.hex"), Qt::CaseInsensitive) == 0 && !hasWidth))
            return &entry;
    if (code.compare(QLatin1String("bin.hex"), Qt::CaseInsensitive) == 0 && !hasWidth)
        return CodeOfType(ftBlob);
    return nullptr;
}

// Used by the writers so that a field type with no XML code fails with the field's name before any
// output is made.
const TTypeCode& RequireCode(const TPacketField& field)
{
    const TTypeCode* code = CodeOfType(field.DataType);
    if (!code)
        DatabaseError(DbMessage(dbmsg::SFieldTypeNotInPacket, field.Name));
    return *code;
}

// ---- date-time texts --------------------------------------------------------------------------

const qint64 DayZero = QDate(1899, 12, 30).toJulianDay();

// A date-time double counts whole days from DayZero, and the magnitude of its fraction is the time
// of day whatever the sign: -1.25 gives day -1 at 06:00. When rounding to milliseconds reaches a
// full day (0.9999999999 rounds to 86400000), the time wraps to 0 and the date moves one day away
// from zero.
void SplitDateTime(double value, QDate& date, int& msecs)
{
    const double days = std::trunc(value);
    date = QDate::fromJulianDay(DayZero + static_cast<qint64>(days));
    msecs = static_cast<int>(std::llround(std::fabs(value - days) * 86400000.0));
    if (msecs >= 86400000) {
        msecs -= 86400000;
        date = date.addDays(value < 0 ? -1 : 1);
    }
}

// The milliseconds follow the seconds with no separator, so 12:34:56 and 7 ms give "12:34:56007".
// msecs stays below one day because SplitDateTime wraps it.
QString TimeText(int msecs)
{
    const QTime time = QTime::fromMSecsSinceStartOfDay(msecs);
    return time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
}

// Keeps only the digits so that any separators are accepted: "12:34:56" gives "123456".
QString Digits(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c.isDigit())
            digits += c;
    return digits;
}

// Needs exactly eight digits read as year, month and day; an impossible date fails. The result is
// counted in days from DayZero, as SplitDateTime reads it.
bool ParseDate(const QString& text, qint64& days)
{
    const QString digits = Digits(text);
    if (digits.size() != 8)
        return false;
    const QDate date(digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt());
    if (!date.isValid())
        return false;
    days = date.toJulianDay() - DayZero;
    return true;
}

// Accepts 4 digits (hours and minutes, seconds padded to 00), 6 (to the second) or 9 (three more
// for milliseconds), so "12:34:56007" from TimeText reads back as 12:34:56.007. An invalid time
// such as 25:00 fails.
bool ParseTime(const QString& text, int& msecs)
{
    QString digits = Digits(text);
    if (digits.size() != 6 && digits.size() != 9 && digits.size() != 4)
        return false;
    if (digits.size() == 4)
        digits += QStringLiteral("00");
    const QTime time(digits.left(2).toInt(), digits.mid(2, 2).toInt(), digits.mid(4, 2).toInt(),
                     digits.size() == 9 ? digits.mid(6, 3).toInt() : 0);
    if (!time.isValid())
        return false;
    msecs = time.msecsSinceStartOfDay();
    return true;
}

// The inverse of SplitDateTime for days not zero: for a negative day the fraction is subtracted,
// so day -1 at 06:00 gives -1.25.
double Combine(qint64 days, int msecs)
{
    const double fraction = msecs / 86400000.0;
    return days < 0 ? days - fraction : days + fraction;
}

// ---- values -----------------------------------------------------------------------------------

QByteArray MemoToPacketBytes(const QByteArray& utf8)
{
    // Memo slots hold UTF-8. The packet gets the 8-bit code page bytes when the text survives a
    // round trip through that code page, otherwise the UTF-8 bytes unchanged.
    const QString text = QString::fromUtf8(utf8);
    const QByteArray ansi = EncodeText(text, TEncoding::ANSI);
    return DecodeText(ansi, TEncoding::ANSI) == text ? ansi : utf8;
}

// The reverse of MemoToPacketBytes: bytes that decode as UTF-8 without error are kept, and any
// others are read in the 8-bit code page and turned into UTF-8.
QByteArray MemoFromPacketBytes(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        return bytes;
    return DecodeText(bytes, TEncoding::ANSI).toUtf8();
}

// Wide memo slots hold the text's UTF-16 code units as raw bytes, two per character (an odd last
// byte is dropped); they are re-encoded with EncodeText's Unicode encoding.
QByteArray WideMemoToPacketBytes(const QByteArray& slot)
{
    const QString text(reinterpret_cast<const QChar*>(slot.constData()), slot.size() / 2);
    return EncodeText(text, TEncoding::Unicode);
}

// Stores the decoded text back as raw code units, two bytes per character, the slot layout
// WideMemoToPacketBytes reads.
QByteArray WideMemoFromPacketBytes(const QByteArray& bytes)
{
    const QString text = DecodeText(bytes, TEncoding::Unicode);
    return QByteArray(reinterpret_cast<const char*>(text.constData()), text.size() * 2);
}

// How a field's values are held: money and BCD values are exact Currency amounts, FMTBCD values
// exact TBcd numbers.
enum class TSlot { Plain, Money, Bcd };

// A currency slot is tested before a BCD slot; every other field is Plain and is handled by its
// value kind.
TSlot SlotOf(const TPacketField& field)
{
    if (IsCurrencySlot(field.DataType))
        return TSlot::Money;
    return IsBcdSlot(field.DataType) ? TSlot::Bcd : TSlot::Plain;
}

// An integer outside its field type's range is refused as the field's setter refuses it.
QVariant CheckedInteger(qint64 value, const TPacketField& field)
{
    // Fails with the field's range in the message. Only ftLargeint and ftLongWord, the types of
    // Int64 kind, keep a qint64; every other type is narrowed to int once the range check has
    // passed.
    const auto [low, high] = IntegerRange(field.DataType);
    if (value < low || value > high)
        PacketError(DbMessage(dbmsg::SValueOutOfRange, value, field.Name, low, high));
    if (field.DataType == ftLargeint || field.DataType == ftLongWord)
        return QVariant::fromValue<qint64>(value);
    return static_cast<int>(value);
}

// Seventeen significant digits put the exact double into the message.
QVariant CheckedDateTime(double value, const TPacketField& field)
{
    if (!IsValidDateTime(value))
        PacketError(DbMessage(dbmsg::SInvalidDateValue, QString::number(value, 'g', 17), field.Name));
    return value;
}

// The XML text of a value. Money and BCD slots use their exact ToString whatever the kind; floats
// use the shortest text that reads back to the same double; flags are TRUE or FALSE; dates use the
// packet date texts; byte data is Base64 after the memo conversions.
QString ValueText(const QVariant& value, const TTypeCode& code, const TPacketField& field)
{
    switch (SlotOf(field)) {
    case TSlot::Money: return SlotCurrency(value).ToString();
    case TSlot::Bcd: return SlotBcd(value, field.Size).ToString();
    case TSlot::Plain: break;
    }
    switch (code.Kind) {
    case TValueKind::String:
    case TValueKind::WideString: return value.toString();
    case TValueKind::Int:
    case TValueKind::Int64: return QString::number(value.toLongLong());
    case TValueKind::Bool: return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TValueKind::Float: return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case TValueKind::Date: return PacketDateText(value.toDouble());
    case TValueKind::Time: return PacketTimeText(value.toDouble());
    case TValueKind::DateTime: return PacketDateTimeText(value.toDouble());
    case TValueKind::Bytes:
    case TValueKind::Blob: return QString::fromLatin1(value.toByteArray().toBase64());
    case TValueKind::Memo: return QString::fromLatin1(MemoToPacketBytes(value.toByteArray()).toBase64());
    case TValueKind::WideMemo: return QString::fromLatin1(WideMemoToPacketBytes(value.toByteArray()).toBase64());
    }
    return {};
}

// Strict decoding: surrounding whitespace is trimmed, and any other character outside Base64
// clears ok.
QByteArray Base64(const QString& text, bool& ok)
{
    auto result = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    ok = static_cast<bool>(result);
    return result.decoded;
}

// The inverse of ValueText. Most failures only clear ok, and ReadRow turns that into an error, but
// an integer outside its type's range raises at once through CheckedInteger. Numbers are trimmed;
// string values are kept exactly, spaces included.
QVariant ParseValue(QStringView text, const TTypeCode& code, const TPacketField& field, bool& ok)
{
    ok = true;
    switch (SlotOf(field)) {
    case TSlot::Money: {
        Currency amount;
        ok = TryStrToCurr(text.trimmed().toString(), amount, InvariantFormatSettings());
        return QVariant::fromValue(amount);
    }
    case TSlot::Bcd: {
        TBcd exact;
        ok = TBcd::TryParse(text.toString(), exact);
        // The parsed number is rounded to the field's Size, its count of decimals.
        return QVariant::fromValue(exact.Rounded(field.Size));
    }
    case TSlot::Plain: break;
    }
    switch (code.Kind) {
    case TValueKind::String:
    case TValueKind::WideString: return text.toString();
    case TValueKind::Int:
    case TValueKind::Int64: {
        const qint64 value = text.trimmed().toLongLong(&ok);
        return ok ? CheckedInteger(value, field) : QVariant();
    }
    case TValueKind::Bool: {
        const QString t = text.trimmed().toString().toUpper();
        // Flags accept TRUE, FALSE, 1 or 0 in any case; any other text clears ok and reads as
        // false.
        ok = t == QLatin1String("TRUE") || t == QLatin1String("FALSE") || t == QLatin1String("1") ||
             t == QLatin1String("0");
        return t == QLatin1String("TRUE") || t == QLatin1String("1");
    }
    case TValueKind::Float: return text.trimmed().toDouble(&ok);
    case TValueKind::Date:
    case TValueKind::Time:
    case TValueKind::DateTime: {
        double value = 0;
        // The field type rather than the kind picks the date, time or date-time parse; on failure
        // value stays 0 with ok false.
        ok = ParsePacketDateTime(text.toString(), code.Type, value);
        return value;
    }
    case TValueKind::Bytes:
    case TValueKind::Blob: return Base64(text.toString(), ok);
    case TValueKind::Memo: return MemoFromPacketBytes(Base64(text.toString(), ok));
    case TValueKind::WideMemo: return WideMemoFromPacketBytes(Base64(text.toString(), ok));
    }
    // Reached only for a kind value the switch does not name.
    ok = false;
    return {};
}

// Attribute names must be XML names; others are written under a made-up name with the real one
// in "fieldname".
bool IsXmlName(const QString& name)
{
    // A letter or underscore first, then letters, digits, "_", "." or "-". "RowState" in any case
    // is refused as well, since rows use that attribute for their state.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.\\-]*$"));
    return pattern.match(name).hasMatch() && name.compare(QLatin1String("RowState"), Qt::CaseInsensitive) != 0;
}

// A field whose name is no XML name gets FIELD plus its 1-based position: a third field named "2nd
// total" is written as FIELD3.
QStringList AttributeNames(const QList<TPacketField>& fields)
{
    QStringList names;
    for (int i = 0; i < fields.size(); ++i)
        names << (IsXmlName(fields[i].Name) ? fields[i].Name : QStringLiteral("FIELD%1").arg(i + 1));
    return names;
}

// The 1-based positions of the listed fields, space separated and in the list's order, as
// PRIMARY_KEY holds them: with fields ID, NAME, CODE, the list CODE then ID gives "3 1". Names
// without a field add nothing.
QString FieldNumbers(const TDataPacket& packet, const QString& fieldNames)
{
    QStringList numbers;
    for (const QString& name : SplitFieldNames(fieldNames))
        for (int i = 0; i < packet.Fields.size(); ++i)
            if (packet.Fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
                numbers << QString::number(i + 1);
    return numbers.join(QLatin1Char(' '));
}

// ---- XML reading ------------------------------------------------------------------------------

// The declared encoding of an XML text, lower-case; empty when none.
QString DeclaredEncoding(const QByteArray& bytes)
{
    // Only the XML declaration is searched, up to "?>" or, when that is missing, within the first
    // 200 bytes. The name is lower-cased so the callers can compare it directly.
    if (!bytes.startsWith("<?xml"))
        return {};
    const int end = bytes.indexOf("?>");
    static const QRegularExpression pattern(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    const auto match = pattern.match(QString::fromLatin1(bytes.left(end < 0 ? 200 : end)));
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

// Well-formed UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF): what the decoder
// reads without a fault.
bool IsWellFormedUtf8(const QByteArray& bytes)
{
    // Walks the bytes one sequence at a time and fails at the first byte that cannot start or
    // continue a well-formed sequence.
    const auto* at = reinterpret_cast<const uchar*>(bytes.constData());
    const uchar* const end = at + bytes.size();
    while (at < end) {
        // Eight ASCII bytes at a time.
        if (end - at >= 8) {
            quint64 word = 0;
            // memcpy reads the eight bytes with no alignment requirement.
            std::memcpy(&word, at, 8);
            // No byte of the eight has its high bit set, so all are ASCII.
            if ((word & 0x8080808080808080ULL) == 0) {
                at += 8;
                continue;
            }
        }
        const uchar lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        // Lead bytes C2 to DF start two-byte sequences, which shuts out the overlong C0 and C1; E0
        // to EF start three bytes and F0 to F4 four bytes. Continuation bytes and stray bytes of
        // 80 and above fail here.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the bytes fails.
        if (end - at < length)
            return false;
        for (int i = 1; i < length; ++i) {
            // Each continuation byte must have the 10xxxxxx form; its six low bits are added to
            // the code point.
            if ((at[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (at[i] & 0x3F);
        }
        // Three-byte forms below U+0800 are overlong and D800 to DFFF are surrogates; four-byte
        // forms must lie between U+10000 and U+10FFFF.
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        at += length;
    }
    return true;
}

// A packet in UTF-8 as it stands (no byte order mark, UTF-8 or no encoding declared, well
// formed): the XML reader takes its bytes as they are.
bool IsPlainUtf8Packet(const QByteArray& bytes)
{
    // A byte order mark, or a zero byte in either of the first two places, marks UTF-16 or another
    // form, which needs decoding.
    int bom = 0;
    DetectEncoding(bytes, TEncoding::Default, &bom);
    if (bom > 0 || (bytes.size() >= 2 && (bytes[0] == 0 || bytes[1] == 0)))
        return false;
    const QString encoding = DeclaredEncoding(bytes);
    return (encoding.isEmpty() || encoding == QLatin1String("utf-8")) && IsWellFormedUtf8(bytes);
}

}  // namespace

// Decoding order: a byte order mark decides first, and the bytes after it are decoded in the
// detected encoding. Then a zero in either of the first two bytes means UTF-16 without a mark,
// big-endian when the first byte is zero ("<" as 00 3C). Then the declared encoding: a declared
// UTF-8 that does not decode raises, while an undeclared one falls back to the 8-bit code page.
// Any other name goes to QStringDecoder, and a name it does not know raises.
QString XmlPacketText(const QByteArray& bytes)
{
    int bom = 0;
    const TEncoding detected = DetectEncoding(bytes, TEncoding::Default, &bom);
    if (bom > 0)
        return DecodeText(bytes.mid(bom), detected);
    if (bytes.size() >= 2 && (bytes[0] == 0 || bytes[1] == 0)) {
        QStringDecoder decoder(bytes[0] == 0 ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE);
        return decoder.decode(bytes);
    }
    const QString encoding = DeclaredEncoding(bytes);
    QString text;
    if (encoding.isEmpty() || encoding == QLatin1String("utf-8") || encoding == QLatin1String("utf8")) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder.decode(bytes);
        // 8-bit packets are written without a declared encoding: such a text that is no UTF-8
        // is read as Windows-1252.
        if (decoder.hasError()) {
            if (!encoding.isEmpty())
                PacketError(QStringLiteral("the text is not valid UTF-8"));
            text = DecodeText(bytes, TEncoding::ANSI);
        }
    } else if (encoding == QLatin1String("windows-1252") || encoding == QLatin1String("cp1252") ||
               encoding == QLatin1String("us-ascii") || encoding == QLatin1String("ascii")) {
        text = DecodeText(bytes, TEncoding::ANSI);
    } else if (encoding == QLatin1String("iso-8859-1") || encoding == QLatin1String("latin1")) {
        text = QString::fromLatin1(bytes);
    } else {
        QStringDecoder decoder(encoding.toLatin1().constData());
        if (!decoder.isValid())
            PacketError(QStringLiteral("unsupported encoding \"%1\"").arg(encoding));
        text = decoder.decode(bytes);
    }
    // The reader gets decoded text: drop the declaration's encoding so that it is not applied twice.
    static const QRegularExpression declaration(
        QStringLiteral("^(<\\?xml[^?]*?)\\s+encoding\\s*=\\s*[\"'][^\"']*[\"']"));
    text.replace(declaration, QStringLiteral("\\1"));
    return text;
}

namespace {

// A case-insensitive lookup of the first attribute with the name; an absent attribute and an empty
// one both give an empty string, and HasAttr tells them apart.
QString Attr(const QXmlStreamAttributes& attributes, const char* name)
{
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return a.value().toString();
    return {};
}

bool HasAttr(const QXmlStreamAttributes& attributes, const char* name)
{
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Parses one packet per instance: Read consumes the stream and moves the packet out. It takes
// either decoded text or raw UTF-8 bytes. attrNames_ maps each attrname to its field's position,
// codes_ runs parallel to packet_.Fields, and changeLog_ holds the PARAMS change log until all
// rows are read.
class TXmlPacketReader {
public:
    explicit TXmlPacketReader(const QString& text) : xml_(text) {}
    explicit TXmlPacketReader(const QByteArray& utf8) : xml_(utf8) {}

    // The root must be DATAPACKET with a Version starting with "2.", and METADATA must come before
    // ROWDATA because rows need the fields. Unknown elements are skipped. The change log is
    // applied last because it names rows by their position.
    TDataPacket Read()
    {
        if (!xml_.readNextStartElement())
            Fail(QStringLiteral("no root element"));
        if (xml_.name() != QLatin1String("DATAPACKET"))
            PacketError(QStringLiteral("the root element is <%1>, not <DATAPACKET>").arg(xml_.name()));
        const QString version = Attr(xml_.attributes(), "Version");
        if (!version.startsWith(QLatin1String("2.")))
            PacketError(QStringLiteral("unsupported version \"%1\"").arg(version));
        bool metadata = false;
        while (xml_.readNextStartElement()) {
            if (xml_.name() == QLatin1String("METADATA")) {
                ReadMetadata();
                metadata = true;
            } else if (xml_.name() == QLatin1String("ROWDATA")) {
                if (!metadata)
                    PacketError(QStringLiteral("<ROWDATA> before <METADATA>"));
                ReadRows();
            } else {
                xml_.skipCurrentElement();
            }
        }
        // readNextStartElement also stops on a parse error, so the loop's end does not show
        // whether the document was whole; this check does, and reports the line.
        if (xml_.hasError())
            Fail(xml_.errorString());
        if (!metadata)
            PacketError(QStringLiteral("no <METADATA>"));
        ApplyChangeLog();
        return std::move(packet_);
    }

private:
    [[noreturn]] void Fail(const QString& message)
    {
        PacketError(QStringLiteral("%1 (line %2)").arg(message).arg(xml_.lineNumber()));
    }

    void ReadMetadata()
    {
        while (xml_.readNextStartElement()) {
            if (xml_.name() == QLatin1String("FIELDS"))
                ReadFields();
            else if (xml_.name() == QLatin1String("PARAMS"))
                ReadParams();
            else
                xml_.skipCurrentElement();
        }
        // An empty field list is reported only when no parse error is pending; Read then reports
        // that error with its line instead.
        if (packet_.Fields.isEmpty() && !xml_.hasError())
            PacketError(QStringLiteral("no fields"));
    }

    void ReadFields()
    {
        while (xml_.readNextStartElement()) {
            if (xml_.name() != QLatin1String("FIELD")) {
                xml_.skipCurrentElement();
                continue;
            }
            ReadField();
        }
    }

    // attrname is required and unique, and fieldname gives the real name when attrname is a
    // made-up one. WIDTH means bytes for wide strings (WIDTH 40 gives Size 20), precision for BCD,
    // whose DECIMALS gives Size, and the size for strings and bytes; other kinds ignore it. The
    // position goes into attrNames_ before the field is appended, so it equals the field's index.
    void ReadField()
    {
        const QXmlStreamAttributes a = xml_.attributes();
        const QString attrName = Attr(a, "attrname");
        const QString name = HasAttr(a, "fieldname") ? Attr(a, "fieldname") : attrName;
        if (attrName.isEmpty())
            Fail(QStringLiteral("a field without attrname"));
        if (attrNames_.contains(attrName))
            Fail(QStringLiteral("duplicate field \"%1\"").arg(attrName));
        const QString typeCode = Attr(a, "fieldtype");
        const bool hasWidth = HasAttr(a, "WIDTH");
        const TTypeCode* code = TypeOfCode(typeCode, Attr(a, "SUBTYPE"), hasWidth);
        if (!code)
            Fail(QStringLiteral("field \"%1\" has the unknown type \"%2\"").arg(name, typeCode));
        TPacketField field;
        field.Name = name;
        field.DataType = code->Type;
        const int width = Attr(a, "WIDTH").toInt();
        if (code->Kind == TValueKind::WideString)
            field.Size = width / 2;
        else if (code->Type == ftBCD || code->Type == ftFMTBcd) {
            field.Precision = width;
            field.Size = Attr(a, "DECIMALS").toInt();
        } else if (code->Kind == TValueKind::String || code->Kind == TValueKind::Bytes) {
            field.Size = width;
        }
        if (Attr(a, "required").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            field.Attributes |= faRequired;
        if (Attr(a, "readonly").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            field.Attributes |= faReadonly;
        attrNames_.insert(attrName, packet_.Fields.size());
        codes_.push_back(code);
        packet_.Fields << field;
        // Nested datasets (inner FIELDS) are not held by our packets.
        while (xml_.readNextStartElement()) {
            if (xml_.name() == QLatin1String("FIELDS"))
                Fail(QStringLiteral("field \"%1\" holds a nested dataset").arg(name));
            xml_.skipCurrentElement();
        }
    }

    // Turns PRIMARY_KEY's 1-based numbers into field names joined by ';': with fields ID, NAME,
    // CODE, "1 3" gives "ID;CODE". A number out of range, or text that is no number (read as 0),
    // fails.
    QString IndexFieldNames(const QString& numbers)
    {
        QStringList names;
        for (const QString& number : numbers.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int index = number.toInt() - 1;
            if (index < 0 || index >= packet_.Fields.size())
                Fail(QStringLiteral("a key names field number %1").arg(number));
            names << packet_.Fields[index].Name;
        }
        return names.join(QLatin1Char(';'));
    }

    // Only attributes are read here. The primary key becomes an index named DEFAULT_ORDER that is
    // both primary and unique; the DEFAULT_ORDER attribute that the writer also emits is not read.
    void ReadParams()
    {
        const QXmlStreamAttributes a = xml_.attributes();
        changeLog_ = Attr(a, "CHANGE_LOG").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        packet_.Lcid = Attr(a, "LCID").toInt();
        if (HasAttr(a, "PRIMARY_KEY")) {
            const QString fields = IndexFieldNames(Attr(a, "PRIMARY_KEY"));
            if (!fields.isEmpty())
                packet_.Indexes << TPacketIndex{
                    QStringLiteral("DEFAULT_ORDER"), fields, TIndexOptions(ixPrimary | ixUnique), {}, {}};
        }
        // PARAMS' contents are skipped, leaving the reader after its end tag for ReadMetadata's
        // loop.
        xml_.skipCurrentElement();
    }

    void ReadRows()
    {
        while (xml_.readNextStartElement()) {
            if (xml_.name() != QLatin1String("ROW")) {
                xml_.skipCurrentElement();
                continue;
            }
            ReadRow();
            // ReadRow reads only the attributes and leaves the reader on the ROW start tag, so the
            // element is skipped here to its end.
            xml_.skipCurrentElement();
        }
    }

    // The field an attribute of a row names: kRowState, kNoField or the field's index. Rows name
    // their attributes in the same order as a rule, so the names of the last row are tried first
    // by position, with no text made for the name.
    static constexpr int kRowState = -2;
    static constexpr int kNoField = -1;
    // A cache hit compares the attribute name with the one stored at that position, with no string
    // made. A miss looks the name up and stores name and result at that position, so later rows
    // with the same attribute order hit. An unknown attribute gives kNoField and is ignored.
    int AttributeField(qsizetype position, QStringView name)
    {
        if (position < qsizetype(lastNames_.size()) && lastNames_[position].first == name)
            return lastNames_[position].second;
        const QString text = name.toString();
        int field = kNoField;
        if (text.compare(QLatin1String("RowState"), Qt::CaseInsensitive) == 0)
            field = kRowState;
        else if (const auto found = attrNames_.constFind(text); found != attrNames_.constEnd())
            field = *found;
        if (position >= qsizetype(lastNames_.size()))
            lastNames_.resize(position + 1);
        lastNames_[position] = {text, field};
        return field;
    }

    void ReadRow()
    {
        // Values start null, so an attribute a row leaves out reads as a null value.
        TPacketRow row;
        row.Values.resize(packet_.Fields.size());
        const QXmlStreamAttributes attributes = xml_.attributes();
        for (qsizetype position = 0; position < attributes.size(); ++position) {
            const QXmlStreamAttribute& a = attributes[position];
            const int field = AttributeField(position, a.name());
            if (field == kRowState) {
                bool ok = false;
                row.State = a.value().toInt(&ok);
                if (!ok)
                    Fail(QStringLiteral("RowState \"%1\"").arg(a.value()));
                continue;
            }
            if (field == kNoField)
                continue;
            bool ok = false;
            const QVariant value = ParseValue(a.value(), *codes_[field], packet_.Fields[field], ok);
            if (!ok)
                Fail(QStringLiteral("\"%1\" is no value for field \"%2\"")
                         .arg(a.value().left(40).toString(), packet_.Fields[field].Name));
            row.Values[field] = value;
        }
        packet_.Rows.push_back(std::move(row));
    }

    // Links modified rows to their originals: through the change log's triples (row, original
    // row, state), else to the nearest original row before them.
    void ApplyChangeLog()
    {
        auto& rows = packet_.Rows;
        for (int i = 0; i + 2 < changeLog_.size(); i += 3) {
            const int row = changeLog_[i].toInt() - 1;
            const int original = changeLog_[i + 1].toInt() - 1;
            if (row < 0 || row >= static_cast<int>(rows.size()) || original >= static_cast<int>(rows.size()))
                PacketError(QStringLiteral("the change log names a row that does not exist"));
            // An original comes before its changed row (the binary packet holds no other order).
            if (original >= row)
                PacketError(QStringLiteral("the change log names row %1 as the original of row %2")
                                .arg(original + 1)
                                .arg(row + 1));
            if (original >= 0)
                rows[row].OriginalRow = original;
        }
        int lastOriginal = -1;
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            if (rows[i].State & prsOriginal)
                lastOriginal = i;
            else if ((rows[i].State & prsModified) && rows[i].OriginalRow < 0)
                rows[i].OriginalRow = lastOriginal;
        }
    }

    QXmlStreamReader xml_;
    TDataPacket packet_;
    // Case-sensitive, while attribute names elsewhere in the reader are compared without case.
    QHash<QString, int> attrNames_;
    // One entry per attribute position: the last name seen there and the field it named.
    std::vector<std::pair<QString, int>> lastNames_;
    // The type table row of each field, in field order, for ParseValue.
    std::vector<const TTypeCode*> codes_;
    QStringList changeLog_;
};

// ---- binary layout ----------------------------------------------------------------------------

const char BinaryMagic[] = "CXDP";
// Version 1 held money values as doubles; version 2 as Currency (scaled qint64); version 3
// FMTBCD values of more than 4 decimals as their exact decimal text; version 4 every FMTBCD value.
const quint16 BinaryVersion = 4;

// Money goes as the Currency's scaled qint64 and BCD as its exact decimal text. Every integer goes
// as qint64 whatever its width, flags as one byte, dates and floats as doubles, and strings and
// byte data in QDataStream's length-prefixed forms.
void WriteValue(QDataStream& out, const QVariant& value, TValueKind kind, const TPacketField& field)
{
    switch (SlotOf(field)) {
    case TSlot::Money: out << static_cast<qint64>(SlotCurrency(value).Value); return;
    case TSlot::Bcd: out << SlotBcd(value, field.Size).ToString(); return;
    case TSlot::Plain: break;
    }
    switch (kind) {
    case TValueKind::String:
    case TValueKind::WideString: out << value.toString(); break;
    case TValueKind::Int:
    case TValueKind::Int64: out << static_cast<qint64>(value.toLongLong()); break;
    case TValueKind::Bool: out << static_cast<quint8>(value.toBool()); break;
    case TValueKind::Float:
    case TValueKind::Date:
    case TValueKind::Time:
    case TValueKind::DateTime: out << value.toDouble(); break;
    case TValueKind::Bytes:
    case TValueKind::Blob:
    case TValueKind::Memo:
    case TValueKind::WideMemo: out << value.toByteArray(); break;
    }
}

// The value of one field; invalid for a money or fixed-point value that cannot be one.
QVariant ReadValue(QDataStream& in, TValueKind kind, const TPacketField& field, quint16 version)
{
    // The layout of fixed-point values depends on the version the packet was written with, so the
    // version picks the branch before the kind does.
    const TSlot slot = SlotOf(field);
    // A BCD field with at most 4 decimals was written as money before version 4. The recursive
    // call reads it with the type set to ftBCD, which the TSlot comment counts as a money slot: a
    // scaled qint64 from version 2, a double in version 1.
    if (slot == TSlot::Bcd && version < 4 && field.Size <= 4) {
        // Written as money before version 4.
        const QVariant money = ReadValue(in, kind, {field.Name, ftBCD, field.Size}, version);
        return money.isValid() ? QVariant::fromValue(TBcd::FromCurrency(money.value<Currency>())) : money;
    }
    // From version 2 money is the raw scaled integer, so the amount is exact.
    if (slot == TSlot::Money && version >= 2) {
        qint64 scaled = 0;
        in >> scaled;
        return QVariant::fromValue(Currency::FromScaled(scaled));
    }
    // From version 3 the BCD value is its decimal text, rounded to the field's decimals; text that
    // does not parse gives an invalid value.
    if (slot == TSlot::Bcd && version >= 3) {
        QString text;
        in >> text;
        TBcd exact;
        return TBcd::TryParse(text, exact) ? QVariant::fromValue(exact.Rounded(field.Size)) : QVariant();
    }
    // The remaining fixed-point cases were written as doubles: money in version 1, or BCD of more
    // than 4 decimals before version 3. A non-finite double, or money at or beyond the bound,
    // gives an invalid value, which ReadBinaryPacket rejects.
    if (slot != TSlot::Plain) {
        double v = 0;
        in >> v;
        if (!std::isfinite(v) || (slot == TSlot::Money && std::fabs(v) >= 922337203685477.0))
            return {};
        if (slot == TSlot::Bcd)
            return QVariant::fromValue(TBcd::FromDouble(v, field.Size));
        return QVariant::fromValue(Currency::FromDouble(v));
    }
    switch (kind) {
    case TValueKind::String:
    case TValueKind::WideString: {
        QString s;
        in >> s;
        return s;
    }
    case TValueKind::Int:
    case TValueKind::Int64: {
        qint64 v = 0;
        in >> v;
        // An integer outside its type's range raises rather than being narrowed.
        return CheckedInteger(v, field);
    }
    case TValueKind::Bool: {
        quint8 v = 0;
        in >> v;
        return v != 0;
    }
    case TValueKind::Float: {
        double v = 0;
        in >> v;
        return v;
    }
    case TValueKind::Date:
    case TValueKind::Time:
    case TValueKind::DateTime: {
        double v = 0;
        in >> v;
        return CheckedDateTime(v, field);
    }
    case TValueKind::Bytes:
    case TValueKind::Blob:
    case TValueKind::Memo:
    case TValueKind::WideMemo: {
        QByteArray v;
        in >> v;
        return v;
    }
    }
    return {};
}

}  // namespace

// ---- public -----------------------------------------------------------------------------------

QString PacketDateText(double value)
{
    // Only the date part, as yyyyMMdd; the time of day is dropped.
    QDate date;
    int msecs = 0;
    SplitDateTime(value, date, msecs);
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// Only the time of day, in TimeText's form; the date is dropped.
QString PacketTimeText(double value)
{
    QDate date;
    int msecs = 0;
    SplitDateTime(value, date, msecs);
    return TimeText(msecs);
}

// Date and time joined by 'T': 1.5 gives the day after DayZero followed by "T12:00:00000".
QString PacketDateTimeText(double value)
{
    QDate date;
    int msecs = 0;
    SplitDateTime(value, date, msecs);
    return date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T') + TimeText(msecs);
}

// The field type picks the form. A date reads only the text before any 'T', and a time reads the
// text after a 'T' when there is one. Every other type reads a date with an optional time after
// 'T', and without one the time is midnight. A failure returns false and leaves value unchanged.
bool ParsePacketDateTime(const QString& text, TFieldType type, double& value)
{
    const QString t = text.trimmed();
    qint64 days = 0;
    int msecs = 0;
    if (type == ftDate) {
        if (!ParseDate(t.section(QLatin1Char('T'), 0, 0), days))
            return false;
        value = static_cast<double>(days);
        return true;
    }
    if (type == ftTime) {
        if (!ParseTime(t.contains(QLatin1Char('T')) ? t.section(QLatin1Char('T'), 1) : t, msecs))
            return false;
        value = msecs / 86400000.0;
        return true;
    }
    const int sep = t.indexOf(QLatin1Char('T'));
    if (!ParseDate(sep < 0 ? t : t.left(sep), days))
        return false;
    if (sep >= 0 && !ParseTime(t.mid(sep + 1), msecs))
        return false;
    value = Combine(days, msecs);
    return true;
}

namespace {

// Appends the attribute value in UTF-8, escaped as the XML stream writer escapes attribute values.
void AppendAttributeValue(QByteArray& out, QStringView text)
{
    // Plain ASCII, the usual text, goes in as one byte a character; the rest from the first
    // character that needs more.
    const qsizetype start = out.size();
    // The fast path sizes the array for one byte per character and writes the plain ASCII prefix
    // straight into it.
    out.resize(start + text.size());
    char* bytes = out.data() + start;
    qsizetype plain = 0;
    for (; plain < text.size(); ++plain) {
        const char16_t c = text[plain].unicode();
        // The prefix ends at the first character that needs escaping or more than one byte.
        if (c >= 0x80 || c < 0x20 || c == u'<' || c == u'>' || c == u'&' || c == u'"')
            break;
        bytes[plain] = static_cast<char>(c);
    }
    // The array is cut back to the bytes actually written; the rest of the text is appended below.
    out.resize(start + plain);
    for (qsizetype i = plain; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'<': out += "&lt;"; continue;
        case u'>': out += "&gt;"; continue;
        case u'&': out += "&amp;"; continue;
        case u'"': out += "&quot;"; continue;
        // Newlines, returns and tabs are written as character references, since an XML reader
        // turns literal ones in attribute values into spaces.
        case u'\n': out += "&#10;"; continue;
        case u'\r': out += "&#13;"; continue;
        case u'\t': out += "&#9;"; continue;
        default: break;
        }
        // Any other character below 0x80 is one byte in UTF-8.
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // A surrogate pair is whole: the text passed FindNonXmlChar.
        const qsizetype length = QChar::isHighSurrogate(c) ? 2 : 1;
        out += text.mid(i, length).toUtf8();
        i += length - 1;
    }
}

// The test lets AppendValue skip the code page conversion, since ASCII bytes are the same in UTF-8
// and in the 8-bit code page.
bool IsAscii(const QByteArray& bytes)
{
    for (const char c : bytes)
        if (static_cast<uchar>(c) >= 0x80)
            return false;
    return true;
}

// std::to_chars writes the decimal text with no locale; 24 characters are more than any qint64
// needs.
void AppendInteger(QByteArray& out, qint64 value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end - digits);
}

// Appends `count` decimal digits of value, zeros in front.
char* PutDigits(char* at, int value, int count)
{
    for (int i = count - 1; i >= 0; --i, value /= 10)
        at[i] = static_cast<char>('0' + value % 10);
    return at + count;
}

// What PacketDateText, PacketTimeText and PacketDateTimeText give, written as bytes; years outside
// 1 to 9999 through the texts.
void AppendDateTime(QByteArray& out, double value, TValueKind kind)
{
    // Years outside 1 to 9999 go through the text functions, since PutDigits would drop a fifth
    // digit and cannot write a negative year. The time is written as TimeText writes it.
    QDate date;
    int msecs = 0;
    SplitDateTime(value, date, msecs);
    if (kind != TValueKind::Time && (date.year() < 1 || date.year() > 9999)) {
        out += (kind == TValueKind::Date ? PacketDateText(value) : PacketDateTimeText(value)).toLatin1();
        return;
    }
    char text[24];
    char* at = text;
    if (kind != TValueKind::Time) {
        at = PutDigits(at, date.year(), 4);
        at = PutDigits(at, date.month(), 2);
        at = PutDigits(at, date.day(), 2);
    }
    if (kind == TValueKind::DateTime)
        *at++ = 'T';
    if (kind != TValueKind::Date) {
        const int seconds = msecs / 1000;
        at = PutDigits(at, seconds / 3600, 2);
        *at++ = ':';
        at = PutDigits(at, seconds / 60 % 60, 2);
        *at++ = ':';
        at = PutDigits(at, seconds % 60, 2);
        at = PutDigits(at, msecs % 1000, 3);
    }
    out.append(text, at - text);
}

// Appends what ValueText gives for the value, escaped: the texts that need no escaping and no
// check (integers, flags, dates, Base64) straight as bytes.
void AppendValue(QByteArray& out, const QVariant& value, const TTypeCode& code, const TPacketField& field)
{
    // Only Plain slots take the fast paths; floats, wide memos and the money and BCD slots go
    // through ValueText and the full escaping below.
    if (SlotOf(field) == TSlot::Plain) {
        switch (code.Kind) {
        case TValueKind::String:
        case TValueKind::WideString: {
            const QString text = value.toString();
            // String values are checked for characters XML cannot hold before writing, and raise
            // with the field's name.
            if (FindNonXmlChar(text) >= 0)
                DatabaseError(DbMessage(dbmsg::SNotXmlText, field.Name));
            AppendAttributeValue(out, text);
            return;
        }
        case TValueKind::Int:
        case TValueKind::Int64: AppendInteger(out, value.toLongLong()); return;
        case TValueKind::Bool: out += value.toBool() ? "TRUE" : "FALSE"; return;
        case TValueKind::Date:
        case TValueKind::Time:
        case TValueKind::DateTime: AppendDateTime(out, value.toDouble(), code.Kind); return;
        case TValueKind::Bytes:
        case TValueKind::Blob: out += value.toByteArray().toBase64(); return;
        case TValueKind::Memo: {
            // ASCII text is the same in the 8-bit code page.
            const QByteArray utf8 = value.toByteArray();
            out += (IsAscii(utf8) ? utf8 : MemoToPacketBytes(utf8)).toBase64();
            return;
        }
        default: break;
        }
    }
    // Reached by the fixed-point slots and by the kinds the switch leaves to its default.
    const QString text = ValueText(value, code, field);
    if (FindNonXmlChar(text) >= 0)
        DatabaseError(DbMessage(dbmsg::SNotXmlText, field.Name));
    AppendAttributeValue(out, text);
}

// Keeps room ahead of a text appended in small pieces: the array grows by doubling (growing past
// its capacity by an append reallocates only what that append needs).
void ReserveAhead(QByteArray& out)
{
    // Keeps at least 64 KiB free ahead, doubling the capacity when less is left, so the many small
    // appends do not each reallocate.
    constexpr qsizetype ahead = 64 * 1024;
    if (out.capacity() - out.size() < ahead)
        out.reserve(std::max(out.capacity() * 2, out.size() + ahead));
}

// Appends the ROW elements of the packet, `separator` between one and the next.
void AppendXmlRows(QByteArray& out, const TDataPacket& packet, const std::vector<const TTypeCode*>& codes,
                   const QStringList& attrNames, QByteArrayView separator)
{
    // Each field's opening, a space, the attribute name and =", is built once and reused on every
    // row.
    const qsizetype fieldCount = packet.Fields.size();
    std::vector<QByteArray> openings;
    for (const QString& name : attrNames)
        openings.push_back(' ' + name.toUtf8() + "=\"");
    const qsizetype rowCount = static_cast<qsizetype>(packet.Rows.size());
    // A first estimate of 16 bytes, the separator and 24 bytes a field for each row; ReserveAhead
    // grows the array beyond it when needed.
    out.reserve(out.size() + rowCount * (16 + separator.size() + 24 * fieldCount));
    for (qsizetype r = 0; r < rowCount; ++r) {
        ReserveAhead(out);
        const TPacketRow& row = packet.Rows[r];
        if (r > 0)
            out += separator;
        out += "<ROW";
        // Unmodified rows carry no RowState, and ReadRow leaves such rows at their default state.
        if (row.State != prsUnmodified)
            out += " RowState=\"" + QByteArray::number(row.State) + '"';
        // Null values are left out, so the reader sees them as null; a row with fewer values than
        // fields writes only the ones it has.
        for (qsizetype i = 0; i < fieldCount && i < row.Values.size(); ++i) {
            const QVariant& value = row.Values[i];
            if (value.isNull())
                continue;
            out += openings[i];
            AppendValue(out, value, *codes[i], packet.Fields[i]);
            out += '"';
        }
        out += "/>";
    }
}

}  // namespace

namespace {

// The packet with its ROWDATA element empty: written `<ROWDATA/>`, or as a start and an end tag
// when `rows` (the rows go between them).
QByteArray WriteXmlPacketWithoutRows(const TDataPacket& packet, const std::vector<const TTypeCode*>& codes,
                                     const QStringList& attrNames, bool rows)
{
    // The head is written on one line, standalone, with no auto-formatting.
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(false);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("DATAPACKET"));
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("METADATA"));
    xml.writeStartElement(QStringLiteral("FIELDS"));
    for (int i = 0; i < packet.Fields.size(); ++i) {
        const TPacketField& field = packet.Fields[i];
        const TTypeCode& code = *codes[i];
        if (FindNonXmlChar(field.Name) >= 0)
            DatabaseError(DbMessage(dbmsg::SNotXmlText, field.Name));
        xml.writeStartElement(QStringLiteral("FIELD"));
        // fieldname is written only when the attribute name differs from the field's name.
        if (attrNames[i] != field.Name)
            xml.writeAttribute(QStringLiteral("fieldname"), field.Name);
        xml.writeAttribute(QStringLiteral("attrname"), attrNames[i]);
        xml.writeAttribute(QStringLiteral("fieldtype"), QLatin1String(code.Code));
        if (field.Attributes.testFlag(faRequired))
            xml.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
        if (field.Attributes.testFlag(faReadonly))
            xml.writeAttribute(QStringLiteral("readonly"), QStringLiteral("true"));
        // For BCD types WIDTH holds the precision and DECIMALS the size; their kind is Float, so
        // the WIDTH branch below writes no second WIDTH.
        if (field.DataType == ftBCD || field.DataType == ftFMTBcd) {
            xml.writeAttribute(QStringLiteral("DECIMALS"), QString::number(field.Size));
            xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(field.Precision));
        }
        if (*code.SubType)
            xml.writeAttribute(QStringLiteral("SUBTYPE"), QLatin1String(code.SubType));
        // Blob kinds get no WIDTH, which is how TypeOfCode tells them from byte fields on reading.
        if (code.Kind == TValueKind::String || code.Kind == TValueKind::Bytes)
            xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(field.Size));
        else if (code.Kind == TValueKind::WideString)
            xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(field.Size * 2));
        xml.writeEndElement();
    }
    xml.writeEndElement();  // FIELDS

    // Triples of the 1-based row, its OriginalRow plus one (0 for none) and the state without
    // prsOriginal. Rows that are only originals are not listed.
    QStringList changeLog;
    for (int i = 0; i < static_cast<int>(packet.Rows.size()); ++i) {
        const TPacketRow& row = packet.Rows[i];
        if (row.State & (prsDeleted | prsInserted | prsModified))
            changeLog << QString::number(i + 1) << QString::number(row.OriginalRow + 1)
                      << QString::number(row.State & ~prsOriginal);
    }
    xml.writeStartElement(QStringLiteral("PARAMS"));
    if (!changeLog.isEmpty())
        xml.writeAttribute(QStringLiteral("CHANGE_LOG"), changeLog.join(QLatin1Char(' ')));
    // Only the first primary index whose fields all resolve to no empty list is written, as both
    // DEFAULT_ORDER and PRIMARY_KEY.
    for (const TPacketIndex& index : packet.Indexes) {
        if (!index.Options.testFlag(ixPrimary))
            continue;
        const QString numbers = FieldNumbers(packet, index.Fields);
        if (numbers.isEmpty())
            continue;
        xml.writeAttribute(QStringLiteral("DEFAULT_ORDER"), numbers);
        xml.writeAttribute(QStringLiteral("PRIMARY_KEY"), numbers);
        break;
    }
    // A zero Lcid is written as a fixed default.
    xml.writeAttribute(QStringLiteral("LCID"), QString::number(packet.Lcid ? packet.Lcid : 1033));
    xml.writeEndElement();  // PARAMS
    xml.writeEndElement();  // METADATA

    xml.writeStartElement(QStringLiteral("ROWDATA"));
    // Writing empty characters closes the ROWDATA start tag, so the element ends in a separate end
    // tag, and the bytes then end with PacketTail for the callers to cut off.
    if (rows)
        xml.writeCharacters(QString());
    xml.writeEndElement();  // ROWDATA
    xml.writeEndElement();  // DATAPACKET
    xml.writeEndDocument();
    if (xml.hasError())
        PacketError(QStringLiteral("the XML packet could not be written"));
    // One line, as the format's writers produce it.
    bytes.replace("?>\n<", "?><");
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    return bytes;
}

// WriteXmlPacket and WriteXmlPacketFrame cut off this many bytes, which is right only because the
// head ends with exactly these end tags.
const QByteArray& PacketTail()
{
    static const QByteArray tail("</ROWDATA></DATAPACKET>");
    return tail;
}

// Raises at the first field type without a code, before any output is made.
std::vector<const TTypeCode*> RequireCodes(const TDataPacket& packet)
{
    std::vector<const TTypeCode*> codes;
    for (const TPacketField& field : packet.Fields)
        codes.push_back(&RequireCode(field));
    return codes;
}

}  // namespace

// A packet with no rows is left as written, with <ROWDATA/>. Otherwise the end tags are cut off,
// the rows appended with no separator and the end tags put back.
QByteArray WriteXmlPacket(const TDataPacket& packet)
{
    const std::vector<const TTypeCode*> codes = RequireCodes(packet);
    const QStringList attrNames = AttributeNames(packet.Fields);
    QByteArray bytes = WriteXmlPacketWithoutRows(packet, codes, attrNames, !packet.Rows.empty());
    if (packet.Rows.empty())
        return bytes;
    // The rows go between the ROWDATA tags.
    bytes.chop(PacketTail().size());
    AppendXmlRows(bytes, packet, codes, attrNames, {});
    bytes += PacketTail();
    return bytes;
}

// The head, up to and including the ROWDATA start tag, and the end tags, so that rows can go
// between them in pieces made with AppendXmlPacketRows.
TXmlPacketFrame WriteXmlPacketFrame(const TDataPacket& packet)
{
    QByteArray head = WriteXmlPacketWithoutRows(packet, RequireCodes(packet), AttributeNames(packet.Fields), true);
    head.chop(PacketTail().size());
    return {head, PacketTail()};
}

// The separator goes only between this call's rows, nothing before the first, so two calls in a
// row join their rows with none between them.
void AppendXmlPacketRows(QByteArray& out, const TDataPacket& packet, QByteArrayView separator)
{
    AppendXmlRows(out, packet, RequireCodes(packet), AttributeNames(packet.Fields), separator);
}

// Whitespace-only input raises at once. Plain UTF-8 goes to the reader as bytes; anything else is
// decoded first by XmlPacketText.
TDataPacket ReadXmlPacket(const QByteArray& bytes)
{
    if (bytes.trimmed().isEmpty())
        PacketError(QStringLiteral("the packet is empty"));
    // Decoded text would be encoded again for the reader: UTF-8 goes to it as it stands.
    if (IsPlainUtf8Packet(bytes)) {
        TXmlPacketReader reader(bytes);
        return reader.Read();
    }
    TXmlPacketReader reader(XmlPacketText(bytes));
    return reader.Read();
}

// Layout: the four magic bytes, the version, the LCID, the field count and each field (name, type,
// size, precision, attributes), the index count and each index, the row count, then each row as
// its state byte, its OriginalRow and, for every field, a presence byte with the value after a 1.
QByteArray WriteBinaryPacket(const TDataPacket& packet)
{
    std::vector<const TTypeCode*> codes;
    for (const TPacketField& field : packet.Fields)
        codes.push_back(&RequireCode(field));
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A fixed stream version keeps the encoding of the values the same whatever Qt's default is.
    out.setVersion(QDataStream::Qt_6_0);
    out.writeRawData(BinaryMagic, 4);
    out << BinaryVersion << static_cast<qint32>(packet.Lcid);
    out << static_cast<quint32>(packet.Fields.size());
    for (const TPacketField& field : packet.Fields)
        out << field.Name << static_cast<quint16>(field.DataType) << static_cast<qint32>(field.Size)
            << static_cast<qint32>(field.Precision) << static_cast<quint32>(field.Attributes.toInt());
    out << static_cast<quint32>(packet.Indexes.size());
    for (const TPacketIndex& index : packet.Indexes)
        out << index.Name << index.Fields << static_cast<quint32>(index.Options.toInt()) << index.DescFields
            << index.CaseInsFields;
    out << static_cast<quint32>(packet.Rows.size());
    for (const TPacketRow& row : packet.Rows) {
        out << static_cast<quint8>(row.State) << static_cast<qint32>(row.OriginalRow);
        for (int i = 0; i < packet.Fields.size(); ++i) {
            // A position beyond the row's values gives a null QVariant, so it is written as
            // absent.
            const QVariant value = row.Values.value(i);
            out << static_cast<quint8>(value.isNull() ? 0 : 1);
            if (!value.isNull())
                WriteValue(out, value, codes[i]->Kind, packet.Fields[i]);
        }
    }
    return bytes;
}

// Reads the layout WriteBinaryPacket writes, for every version from 1 to BinaryVersion.
TDataPacket ReadBinaryPacket(const QByteArray& bytes)
{
    if (!IsBinaryPacket(bytes))
        PacketError(QStringLiteral("not a binary data packet"));
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    in.skipRawData(4);
    // Raises when the condition fails or the stream has gone bad, for instance by reading past the
    // end; check(true, …) tests the stream alone.
    auto check = [&in](bool condition, const char* what) {
        if (!condition || in.status() != QDataStream::Ok)
            PacketError(QStringLiteral("the binary packet is broken (%1)").arg(QLatin1String(what)));
    };
    quint16 version = 0;
    qint32 lcid = 0;
    in >> version >> lcid;
    check(version >= 1 && version <= BinaryVersion, "version");
    TDataPacket packet;
    packet.Lcid = lcid;
    quint32 count = 0;
    in >> count;
    // The field count must lie between 1 and 99999; the index count below must be under 100000.
    check(count > 0 && count < 100000, "field count");
    std::vector<const TTypeCode*> codes;
    for (quint32 i = 0; i < count; ++i) {
        TPacketField field;
        quint16 type = 0;
        qint32 size = 0, precision = 0;
        quint32 attributes = 0;
        in >> field.Name >> type >> size >> precision >> attributes;
        // The type must be below FieldTypeCount and have a row in the type table.
        check(type < FieldTypeCount && CodeOfType(TFieldType(type)), "field type");
        // Sizes the XML form can hold: a wide string's width is twice its size.
        const qint32 maxSize = CodeOfType(TFieldType(type))->Kind == TValueKind::WideString
                                   ? std::numeric_limits<qint32>::max() / 2
                                   : std::numeric_limits<qint32>::max();
        check(size >= 0 && size <= maxSize && precision >= 0, "field size");
        field.DataType = TFieldType(type);
        field.Size = size;
        field.Precision = precision;
        field.Attributes = TFieldAttributes(static_cast<int>(attributes));
        codes.push_back(CodeOfType(field.DataType));
        packet.Fields << field;
    }
    in >> count;
    check(count < 100000, "index count");
    for (quint32 i = 0; i < count; ++i) {
        TPacketIndex index;
        quint32 options = 0;
        in >> index.Name >> index.Fields >> options >> index.DescFields >> index.CaseInsFields;
        index.Options = TIndexOptions(static_cast<int>(options));
        packet.Indexes << index;
    }
    in >> count;
    // The row count has no bound of its own, but every row read after it is checked against the
    // stream.
    check(true, "row count");
    for (quint32 r = 0; r < count; ++r) {
        TPacketRow row;
        quint8 state = 0;
        qint32 original = -1;
        in >> state >> original;
        // An original must be an earlier row, or -1 for none; the XML reader keeps the same rule.
        check(original >= -1 && original < static_cast<qint32>(r), "original row");
        row.State = state;
        row.OriginalRow = original;
        row.Values.resize(packet.Fields.size());
        for (int i = 0; i < packet.Fields.size(); ++i) {
            quint8 present = 0;
            in >> present;
            if (present) {
                row.Values[i] = ReadValue(in, codes[i]->Kind, packet.Fields[i], version);
                // A money or BCD value that ReadValue could not form comes back invalid and fails
                // here.
                check(SlotOf(packet.Fields[i]) == TSlot::Plain || row.Values[i].isValid(), "fixed-point value");
            }
        }
        check(true, "row data");
        packet.Rows.push_back(std::move(row));
    }
    // Bytes left after the last row mean the layout did not match.
    check(in.atEnd(), "trailing data");
    return packet;
}

// The C string comparison takes the four magic characters, without the terminating zero.
bool IsBinaryPacket(const QByteArray& bytes)
{
    return bytes.startsWith(BinaryMagic);
}

// Anything that does not start with the binary magic is read as XML.
TDataPacket ReadDataPacket(const QByteArray& bytes)
{
    return IsBinaryPacket(bytes) ? ReadBinaryPacket(bytes) : ReadXmlPacket(bytes);
}

}  // namespace corvix
