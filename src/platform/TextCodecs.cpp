/*
 * Converts between QString and bytes in the platform's encodings: UTF-8 and UTF-16 LE through Qt's
 * codecs, Windows-1252 and ASCII by hand, with a 32-entry table for the bytes 0x80-0x9F. Default
 * is treated as Windows-1252 throughout. Encoding either builds a new byte array (EncodeText) or
 * appends to one (AppendEncoded, which TTextBytes builds on), and characters an encoding lacks
 * become "?". Byte-order marks are detected here, texts are checked for characters XML cannot
 * hold, and bytes of unknown origin are decoded as UTF-8 with Windows-1252 as the fallback.
 */
#include "TextCodecs.h"
#include "TextBytes.h"

#include "Exceptions.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <charconv>

namespace corvix {

namespace {

// Windows-1252 code points of the bytes 0x80-0x9F (undefined bytes map to themselves).
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeCp1252(const QByteArray& bytes)
{
    // Sized once to the byte count, since each byte decodes to exactly one UTF-16 unit; only
    // 0x80-0x9F go through the table, every other byte keeps its Latin-1 code point.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *p++ = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

// The byte of a character, or -1 when Windows-1252 has none.
int Cp1252Byte(char16_t u)
{
    // Code points Latin-1 shares with Windows-1252 are their own byte; the rest are searched for
    // in the table, so a character maps back to 0x80-0x9F only where the table holds it.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == u)
            return 0x80 + i;
    return -1;
}

char EncodeCp1252Char(char16_t u)
{
    const int byte = Cp1252Byte(u);
    return byte < 0 ? '?' : static_cast<char>(byte);
}

// Appends one byte per character: the character itself below `limit`, else `encode`'s byte.
template <class Encode>
void AppendBytes(QByteArray& out, QStringView text, char16_t limit, Encode encode)
{
    const qsizetype start = out.size();
    // Grows the array once by one byte per character and writes in place, so it serves single-byte
    // encodings only.
    out.resize(start + text.size());
    char* p = out.data() + start;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *p++ = u < limit ? static_cast<char>(u) : encode(u);
    }
}

}  // namespace

QString DecodeText(const QByteArray& bytes, TEncoding encoding)
{
    switch (encoding) {
    case TEncoding::UTF8: return QString::fromUtf8(bytes);
    case TEncoding::Unicode: return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes);
    case TEncoding::ASCII: {
        // Latin-1 keeps one character per byte; each byte above 0x7F then becomes '?'.
        QString out = QString::fromLatin1(bytes);
        for (QChar& c : out)
            if (c.unicode() > 0x7F)
                c = QLatin1Char('?');
        return out;
    }
    case TEncoding::Default:
    case TEncoding::ANSI: return DecodeCp1252(bytes);
    }
    return {};
}

QByteArray EncodeText(const QString& text, TEncoding encoding)
{
    switch (encoding) {
    case TEncoding::UTF8: return text.toUtf8();
    case TEncoding::Unicode: return QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    case TEncoding::ASCII:
    case TEncoding::Default:
    case TEncoding::ANSI: {
        QByteArray out;
        AppendEncoded(out, text, encoding);
        return out;
    }
    }
    return {};
}

void AppendEncoded(QByteArray& out, QStringView text, TEncoding encoding)
{
    switch (encoding) {
    case TEncoding::UTF8: {
        // ASCII runs are copied; the rest goes through the UTF-8 encoder.
        qsizetype ascii = 0;
        // Counts only the leading ASCII run: from the first non-ASCII character on, the whole tail
        // goes to toUtf8, so "abc€d" copies 3 bytes and encodes "€d".
        while (ascii < text.size() && text[ascii].unicode() < 0x80)
            ++ascii;
        // Every character of the run is below the limit, so the '?' encoder is never called here.
        AppendBytes(out, text.first(ascii), 0x80, [](char16_t) { return '?'; });
        if (ascii < text.size())
            out += text.sliced(ascii).toUtf8();
        return;
    }
    case TEncoding::Unicode: out += QStringEncoder(QStringEncoder::Utf16LE).encode(text); return;
    case TEncoding::ASCII: AppendBytes(out, text, 0x80, [](char16_t) { return '?'; }); return;
    case TEncoding::Default:
    case TEncoding::ANSI: {
        const qsizetype start = out.size();
        // WriteAnsiBytes writes exactly one byte per character, which fills the room just made.
        out.resize(start + text.size());
        WriteAnsiBytes(out.data() + start, text);
        return;
    }
    }
}

// The caller must provide one byte per character; the result points just past the last byte
// written.
char* WriteAnsiBytes(char* out, QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *out++ = u < 0x80 ? static_cast<char>(u) : EncodeCp1252Char(u);
    }
    return out;
}

TTextBytes::TTextBytes(TEncoding encoding) : encoding_(encoding)
{
    // Pieces of another encoding would be copied as they stand.
    Q_ASSERT(encoding != TEncoding::Unicode);
}

TTextBytes& TTextBytes::operator<<(qint64 number)
{
    // 24 bytes hold any qint64 in decimal with its sign (at most 20 characters), so to_chars
    // cannot run out of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    bytes_.append(digits, end - digits);
    return *this;
}

bool CanEncodeText(const QString& text, TEncoding encoding)
{
    switch (encoding) {
    case TEncoding::UTF8:
    case TEncoding::Unicode: return true;
    case TEncoding::ASCII: return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    case TEncoding::Default:
    case TEncoding::ANSI:
        return std::all_of(text.begin(), text.end(), [](QChar c) { return Cp1252Byte(c.unicode()) >= 0; });
    }
    return false;
}

TEncoding DetectEncoding(const QByteArray& bytes, TEncoding fallback, int* bomLength)
{
    // UTF-8's mark is tried before UTF-16's; bomLength tells the caller how many bytes to skip, 0
    // when no mark matched.
    for (const TEncoding encoding : {TEncoding::UTF8, TEncoding::Unicode}) {
        const QByteArray bom = Preamble(encoding);
        if (bytes.startsWith(bom)) {
            if (bomLength)
                *bomLength = static_cast<int>(bom.size());
            return encoding;
        }
    }
    if (bomLength)
        *bomLength = 0;
    return fallback;
}

QByteArray Preamble(TEncoding encoding)
{
    switch (encoding) {
    case TEncoding::UTF8: return QByteArrayLiteral("\xEF\xBB\xBF");
    case TEncoding::Unicode: return QByteArrayLiteral("\xFF\xFE");
    default: return {};
    }
}

qsizetype FindNonXmlChar(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Controls below 0x20 other than tab, LF and CR, and the noncharacters U+FFFE and U+FFFF,
        // are reported.
        if ((c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF)
            return i;
        // A well-formed surrogate pair is stepped over as one; a lone high or low surrogate is
        // reported at its own index.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        else if (QChar::isSurrogate(c))
            return i;
    }
    return -1;
}

QString NonXmlCharName(QStringView text, qsizetype index)
{
    // Pads the upper-case hex code to four digits: 0x1F gives "U+001F".
    return QStringLiteral("U+%1").arg(QString::number(text[index].unicode(), 16).toUpper(), 4, QLatin1Char('0'));
}

void CheckXmlText(QStringView text, const QString& what)
{
    const qsizetype at = FindNonXmlChar(text);
    if (at >= 0)
        throw EConvertError(
            QStringLiteral("%1 holds the character %2, which XML cannot hold").arg(what, NonXmlCharName(text, at)));
}

QString DecodeUtf8OrAnsi(const QByteArray& bytes)
{
    int bomLength = 0;
    const TEncoding marked = DetectEncoding(bytes, TEncoding::Default, &bomLength);
    // A byte-order mark decides the encoding outright; without one a stateless UTF-8 decode is
    // tried, and any invalid sequence sends the whole text to Windows-1252 instead.
    if (bomLength > 0)
        return DecodeText(bytes.mid(bomLength), marked);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? DecodeText(bytes, TEncoding::ANSI) : text;
}

}  // namespace corvix
