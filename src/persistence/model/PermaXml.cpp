/*
 * Converts persistent objects between the framework's binary stream form and an XML text form, and
 * reads and writes objects directly in XML. Numbers get fixed text forms: shortest round-trip
 * floats and currency parsed to ten-thousandths with rounding. TPermaXMLProducer writes UTF-8
 * tags, data and entities with optional CRLF indentation, into a stream or straight into a growing
 * byte array. It keeps the names of open elements in one byte buffer plus an array of end offsets.
 * TPermaXMLProcessor loads the rest of a stream as little-endian UTF-16 text and scans tags with a
 * one-tag cache. The converters and TPermaXMLObjectReader walk class infos on top of these,
 * guarding against deep nesting.
 */
#include "PermaXml.h"

#include "PermaMessages.h"
#include "PermaUtils.h"
#include "Reflection.h"
#include "TextBytes.h"
#include "TextCodecs.h"

#include <QLocale>
#include <QScopeGuard>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace corvix {

// Each producer copies this at construction. Zero turns off both line breaks and indentation,
// since every layout choice tests indentationSize_ > 0.
quint8 XmlIndentationSize = 2;

namespace {

// Objects nested deeper than this are taken for broken input.
constexpr size_t kMaxClassDepth = 256;
// Bounds how many characters ReadEntity collects while looking for the ';' of an entity.
constexpr int kMaxEntityLength = 32;

// Indexed by the TPermaXMLToken value, so the order must stay xtNone, xtStartTag, xtEndTag,
// xtAnyTag, xtData.
const char* const kTokenNames[] = {"xtNone", "xtStartTag", "xtEndTag", "xtAnyTag", "xtData"};

[[noreturn]] void InvalidToken(TPermaXMLToken token)
{
    throw EPermaError(PermaMessage(permamsg::SInvalidToken, QLatin1String(kTokenNames[token])));
}

[[noreturn]] void InvalidValueType(const QString& what)
{
    throw EPermaStreamError(PermaMessage(permamsg::SInvalidValueType, what));
}

// Any code up to 32 counts, control characters included, not only space, tab and line breaks.
bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

// Short texts read last, one per slot of their hash: a value that recurs (the table name in
// every field, a type's description, a flag) shares one string instead of a copy per object.
// Strings share their text on copy, so sharing changes nothing that reads or writes them.
class TRecentTexts {
public:
    // Masking the hash with kSlots - 1 needs kSlots to be a power of two. A different text with
    // the same slot simply replaces the one kept there. Empty texts and those over kLongest
    // characters are returned as fresh strings and never kept.
    QString Shared(QStringView text)
    {
        if (text.isEmpty() || text.size() > kLongest)
            return text.toString();
        QString& slot = slots_[qHash(text) & (kSlots - 1)];
        if (slot.size() != text.size() || QStringView(slot) != text)
            slot = text.toString();
        return slot;
    }

private:
    static constexpr qsizetype kLongest = 40;
    static constexpr size_t kSlots = 4096;
    std::array<QString, kSlots> slots_;
};

// thread_local: each thread has its own table, so no locking is needed.
QString SharedText(QStringView text)
{
    thread_local TRecentTexts recent;
    return recent.Shared(text);
}

}  // namespace

// E.g. StartTagText("Item") is "<Item>", in the form PeekTag gives for comparison.
QString StartTagText(const QString& name)
{
    return QLatin1Char('<') + name + QLatin1Char('>');
}

// E.g. EndTagText("Item") is "</Item>", as TPermaCollectionInfo compares it case-insensitively
// with PeekTag.
QString EndTagText(const QString& name)
{
    return QStringLiteral("</") + name + QLatin1Char('>');
}

// Numbers

namespace {

// Writes a magnitude of at most four decimals whose digits stay well inside a double's (a whole
// number, an amount) as those decimals, and gives the end; null for any other. They are its
// shortest digits: below 2^50 the doubles near it lie closer together than a quarter of its last
// decimal's step, so of the decimals of each length only the nearest can read back as it, and the
// whole digits divided by the power of ten are rounded as reading them is. The fewest decimals
// that read back as it are the shortest.
char* FewDecimalsToChars(double magnitude, char* text, char* end)
{
    // Tries 0 to 4 decimals and stops at the first that reads back exactly. For 12.5: with 0
    // decimals, 12.5 rounds to 13, and 13 != 12.5; with 1 decimal, 125 / 10 == 12.5, so "12" is
    // written, then ".", then the 1 fraction digit "5". Fraction digits are filled from the right,
    // so 0.05 keeps its zero: "0.05".
    static constexpr double kScales[] = {1, 10, 100, 1000, 10000};
    static constexpr quint64 kPowers[] = {1, 10, 100, 1000, 10000};
    // Written as a negated range check so a NaN, whose comparisons are all false, is also refused.
    if (!(magnitude >= 1e-4 && magnitude < 1e15))
        return nullptr;
    for (int decimals = 0; decimals < 5; ++decimals) {
        const double scaled = magnitude * kScales[decimals];
        // Beyond 2^50 the reasoning in the comment above no longer holds, so the caller's general
        // conversion is used.
        if (scaled >= 0x1p50)
            return nullptr;
        const double whole = std::floor(scaled + 0.5);  // exact: the step of the doubles here is 1/8 at most
        if (whole / kScales[decimals] != magnitude)
            continue;
        const auto digits = static_cast<quint64>(whole);
        char* at = std::to_chars(text, end, digits / kPowers[decimals]).ptr;
        if (decimals > 0) {
            *at++ = '.';
            quint64 fraction = digits % kPowers[decimals];
            for (int i = decimals; i > 0; --i, fraction /= 10)
                at[i - 1] = char('0' + fraction % 10);
            at += decimals;
        }
        return at;
    }
    return nullptr;
}

}  // namespace

// Fills text without a closing null and returns the number of characters written; text must be
// kFloatXmlChars long.
qsizetype FloatToXmlChars(double value, char (&text)[kFloatXmlChars])
{
    const auto copy = [&](std::string_view word) {
        std::memcpy(text, word.data(), word.size());
        return qsizetype(word.size());
    };
    if (std::isnan(value))
        return copy("NAN");
    if (std::isinf(value))
        return copy(value < 0 ? "-INF" : "INF");
    if (value == 0)  // negative zero too
        return copy("0");
    // The shortest digits that read back as the value, plainly from 1E-5 to below 1E15, else as
    // digits and a power of ten without padding ("1.5E-7", "2E15"). The shortest digits of a
    // double at or past the double nearest a bound are at or past the bound, so the double tells
    // the form.
    char* const end = text + kFloatXmlChars;
    const double magnitude = std::fabs(value);
    // Magnitudes from 1E-5 up to 1E-4, and values needing more than 4 decimals, fall to to_chars'
    // shortest fixed form.
    if (magnitude >= 1e-5 && magnitude < 1e15) {
        // The first character is left free for the sign, written only after the digits were found
        // to fit the few-decimals form.
        char* const digits = text + (value < 0 ? 1 : 0);
        if (char* at = FewDecimalsToChars(magnitude, digits, end)) {
            if (value < 0)
                text[0] = '-';
            return at - text;
        }
        return std::to_chars(text, end, value, std::chars_format::fixed).ptr - text;
    }
    // to_chars writes e.g. "1.5e-07" or "2e+15". The exponent is read back as a number, without
    // "+" and leading zeros, and written again after an upper-case E, giving "1.5E-7" and "2E15".
    char* at = std::to_chars(text, end, value, std::chars_format::scientific).ptr;
    char* const e = std::find(text, at, 'e');
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), at, exponent);
    *e = 'E';
    return std::to_chars(e + 1, end, exponent).ptr - text;
}

QString FloatToXmlText(double value)
{
    char text[kFloatXmlChars];
    return QString::fromLatin1(text, FloatToXmlChars(value, text));
}

// Accepts a comma as the decimal point: "1,5" reads as 1.5. NAN, INF and -INF are accepted in any
// case.
double XmlTextToFloat(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const QString upper = t.toUpper();
    if (upper == QLatin1String("NAN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (upper == QLatin1String("INF") || upper == QLatin1String("-INF"))
        return upper.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::infinity()
                                                  : std::numeric_limits<double>::infinity();
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || upper.contains(QLatin1String("INF")) || upper.contains(QLatin1String("NAN")))
        throw EConvertError(PermaMessage(permamsg::SInvalidFloat, text));
    return value;
}

QString CurrencyToXmlText(Currency value)
{
    return value.ToString();
}

// Parses the value digit by digit into an integer of ten-thousandths and rounds half up on the
// fifth decimal. Later decimals are ignored. E.g. "-12.34567" gives 123456 after four decimals;
// the fifth, 7, rounds up to 123457, which is passed on as -123457. "3" is padded to 30000.
Currency XmlTextToCurrency(const QString& text)
{
    const auto fail = [&]() -> Currency { throw EConvertError(PermaMessage(permamsg::SInvalidFloat, text)); };
    const QString t = text.trimmed();
    qsizetype i = 0;
    const bool negative = i < t.size() && t[i] == u'-';
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    quint64 scaled = 0;
    int fractionDigits = -1;  // -1 before the separator
    bool anyDigit = false;
    bool roundUp = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if ((c == u'.' || c == u',') && fractionDigits < 0) {
            fractionDigits = 0;
            continue;
        }
        // Refuses non-ASCII digits, a second separator, a sign after the start, and blanks inside
        // the number.
        if (!c.isDigit() || c.unicode() > '9')
            return fail();
        anyDigit = true;
        const int digit = c.unicode() - '0';
        if (fractionDigits >= 4) {
            if (fractionDigits++ == 4)
                roundUp = digit >= 5;
            continue;
        }
        // Keeps scaled * 10 + digit at most 2^63, the magnitude of the most negative amount. The
        // exact limit for the sign is checked at the end.
        if (scaled > (static_cast<quint64>(std::numeric_limits<qint64>::max()) + 1 - digit) / 10)
            return fail();
        scaled = scaled * 10 + digit;
        if (fractionDigits >= 0)
            ++fractionDigits;
    }
    if (!anyDigit)
        return fail();
    for (int d = std::max(fractionDigits, 0); d < 4; ++d) {
        if (scaled > (static_cast<quint64>(std::numeric_limits<qint64>::max()) + 1) / 10)
            return fail();
        scaled *= 10;
    }
    // The round-up can pass the limit, which is why the range check comes after it.
    scaled += roundUp ? 1 : 0;
    // The negative range holds one more amount than the positive one.
    const quint64 limit = static_cast<quint64>(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    if (scaled > limit)
        return fail();
    // Subtracting from 0 in unsigned arithmetic and converting gives the negative amount,
    // including -2^63 itself.
    return Currency::FromScaled(negative ? static_cast<qint64>(0 - scaled) : static_cast<qint64>(scaled));
}

// TPermaXMLProducer

namespace {

// The entity of a character the XML form writes as one, or null.
constexpr const char* EntityOf(char16_t c)
{
    // The five characters written as named entities; ReadEntity maps the same five names back.
    switch (c) {
    case u'"': return "&quot;";
    case u'&': return "&amp;";
    case u'\'': return "&apos;";
    case u'<': return "&lt;";
    case u'>': return "&gt;";
    default: return nullptr;
    }
}

}  // namespace

// Copies text into out, one byte per character, when every character is printable ASCII with no
// entity, or tab, line feed or carriage return. out must hold text.size() bytes. On false, out may
// be partly written.
bool NarrowPlainXml(char* out, QStringView text)
{
    static constexpr auto kPlain = [] {
        std::array<bool, 128> plain{};
        for (char16_t c = 0x20; c < 0x7F; ++c)
            plain[c] = !EntityOf(c);
        plain[0x09] = plain[0x0A] = plain[0x0D] = true;
        return plain;
    }();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80 || !kPlain[c])
            return false;
        out[i] = char(c);
    }
    return true;
}

// A stream producer writes through the buffered writer_, so Flush is needed before the stream's
// own position or bytes are used.
TPermaXMLProducer::TPermaXMLProducer(TStream* stream) : stream_(stream), indentationSize_(XmlIndentationSize)
{
    writer_.emplace(stream);
}

// A byte-array producer appends straight to bytes and has no writer_.
TPermaXMLProducer::TPermaXMLProducer(QByteArray* bytes) : bytes_(bytes), indentationSize_(XmlIndentationSize) {}

// The array grows by exactly size bytes and the data is copied to its end.
void TPermaXMLProducer::PutGrowing(const char* data, qsizetype size)
{
    if (!bytes_) {
        writer_->Write(data, size);
        return;
    }
    const qsizetype at = bytes_->size();
    bytes_->resize(at + size);
    std::memcpy(bytes_->data() + at, data, size_t(size));
}

// Works in chunks of 256 characters. At the first chunk that is not all 7-bit, the whole rest of
// the text from that chunk's start is encoded to UTF-8 in one piece.
void TPermaXMLProducer::PutUtf8(QStringView text)
{
    // 7-bit text is its own UTF-8, a byte a character; from the first other character on the
    // text goes through the encoder.
    char chunk[256];
    for (qsizetype at = 0; at < text.size();) {
        const QStringView piece = text.mid(at, std::min<qsizetype>(text.size() - at, sizeof chunk));
        if (!NarrowAscii(chunk, piece)) {
            const QByteArray utf8 = text.mid(at).toUtf8();
            Put(utf8.constData(), utf8.size());
            return;
        }
        Put(chunk, piece.size());
        at += piece.size();
    }
}

// Throws a list index error with index -1 when no element is open; tagEnds_ holds one entry per
// open element.
void TPermaXMLProducer::RequireOpenElement() const
{
    if (tagEnds_.isEmpty())
        throw EListError(PermaMessage(permamsg::SListIndexError, -1));
}

// compose must write exactly size bytes. With a byte array that is not shared and has room for the
// piece plus its closing null, the piece is built in place at the array's end. Otherwise it is
// built in a 256-byte stack buffer, or in a heap string when larger, and then passed to Put.
template <class Compose>
void TPermaXMLProducer::PutComposed(qsizetype size, Compose&& compose)
{
    if (bytes_) {
        QByteArray::DataPointer& d = bytes_->data_ptr();
        // One byte more than the piece, for the closing null.
        if (!d.needsDetach() && d.freeSpaceAtEnd() > size) {
            char* at = d.data() + d.size;
            compose(at);
            d.size += size;
            at[size] = '\0';
            return;
        }
    }
    if (char piece[256]; size <= qsizetype(sizeof piece)) {
        compose(piece);
        Put(piece, size);
        return;
    }
    std::string piece(size_t(size), '\0');
    compose(piece.data());
    Put(piece.data(), size);
}

namespace {

// What goes before a tag on its line: the line break an open start tag still owes, and the
// indentation.
struct TTagLead {
    // Break is 0 or 2, the length of the "\r\n" written before the lead.
    qsizetype Break = 0;
    qsizetype Spaces = 0;
    qsizetype Size() const { return Break + Spaces; }
    // Writes the line break, then Spaces blanks, and gives the position after them.
    char* Put(char* at) const
    {
        std::memcpy(at, "\r\n", size_t(Break));
        std::memset(at + Break, ' ', size_t(Spaces));
        return at + Break + Spaces;
    }
};

// A start tag ("<") or end tag ("</") of the name, with its ">"; where it ends.
char* PutTag(char* at, std::string_view open, QByteArrayView tag)
{
    // Writes open, the tag bytes and '>' with no checks: the caller's size must count open.size()
    // + tag.size() + 1.
    std::memcpy(at, open.data(), open.size());
    at += open.size();
    std::memcpy(at, tag.data(), size_t(tag.size()));
    at += tag.size();
    *at = '>';
    return at + 1;
}

}  // namespace

// Short all-ASCII tags (up to 64) are narrowed on the stack. Other tags are encoded to UTF-8 once.
// Tags with a character of 0x80 or more are also kept whole in wideTags_, under their depth, so
// CurrentTag can give them back as text rather than decoding their UTF-8 bytes as Latin-1.
void TPermaXMLProducer::WriteStartTag(const QString& tag)
{
    if (char narrow[64]; tag.size() <= qsizetype(sizeof narrow) && NarrowAscii(narrow, tag)) {
        WriteAsciiStartTag(QByteArrayView(narrow, tag.size()));
        return;
    }
    // The tag is made into bytes once, for its start and end tag.
    const QByteArray utf8 = tag.toUtf8();
    if (std::any_of(tag.begin(), tag.end(), [](QChar c) { return c.unicode() >= 0x80; }))
        wideTags_.emplace_back(tagEnds_.size(), tag);
    WriteAsciiStartTag(utf8);
}

// A start tag does not end its line. The next tag adds the break owed, and the indentation is
// depth × indentationSize_. With size 2, "<A>" followed by "<B>" gives "<A>\r\n  <B>". The name is
// then appended to tagBytes_, and its end offset to tagEnds_, for WriteEndTag.
void TPermaXMLProducer::WriteAsciiStartTag(QByteArrayView tag)
{
    const bool indented = indentationSize_ > 0;
    const TTagLead lead{indented && last_ == xtStartTag ? 2 : 0, indented ? tagEnds_.size() * indentationSize_ : 0};
    PutComposed(lead.Size() + tag.size() + 2, [&](char* at) { PutTag(lead.Put(at), "<", tag); });
    tagBytes_.append(tag.data(), size_t(tag.size()));
    tagEnds_.append(qsizetype(tagBytes_.size()));
    last_ = xtStartTag;
}

// Writes "<tag>data</tag>" on its own line. The count 5 is "<", ">", "</" and ">". data goes out
// as given, unescaped. last_ becomes xtEndTag because the line is already ended.
void TPermaXMLProducer::WriteAsciiElement(QByteArrayView tag, QByteArrayView data)
{
    const bool indented = indentationSize_ > 0;
    const TTagLead lead{indented && last_ == xtStartTag ? 2 : 0, indented ? tagEnds_.size() * indentationSize_ : 0};
    const qsizetype lineEnd = indented ? 2 : 0;
    PutComposed(lead.Size() + 2 * tag.size() + 5 + data.size() + lineEnd, [&](char* at) {
        at = PutTag(lead.Put(at), "<", tag);
        std::memcpy(at, data.data(), size_t(data.size()));
        at = PutTag(at + data.size(), "</", tag);
        std::memcpy(at, "\r\n", size_t(lineEnd));
    });
    last_ = xtEndTag;
}

// The closed name is read back from tagBytes_ between the previous end offset and its own.
// tagBytes_ is truncated only after the tag has been written, because the view points into it.
void TPermaXMLProducer::WriteEndTag()
{
    RequireOpenElement();
    const qsizetype end = tagEnds_.last();
    tagEnds_.removeLast();
    const qsizetype start = tagEnds_.isEmpty() ? 0 : tagEnds_.last();
    // Entries are keyed by the depth the element was opened at, which equals tagEnds_.size() once
    // it is popped.
    if (!wideTags_.empty() && wideTags_.back().first == tagEnds_.size())
        wideTags_.pop_back();
    const bool indented = indentationSize_ > 0;
    // An end tag right after content stands where the content ends.
    const bool onItsLine = last_ == xtStartTag || last_ == xtEndTag;
    const TTagLead lead{indented && last_ == xtStartTag ? 2 : 0,
                        indented && onItsLine ? tagEnds_.size() * indentationSize_ : 0};
    const qsizetype lineEnd = indented ? 2 : 0;
    const QByteArrayView tag(tagBytes_.data() + start, end - start);
    PutComposed(lead.Size() + tag.size() + 3 + lineEnd, [&](char* at) {
        at = PutTag(lead.Put(at), "</", tag);
        std::memcpy(at, "\r\n", size_t(lineEnd));
    });
    tagBytes_.resize(size_t(start));
    last_ = xtEndTag;
}

// Writes a complete element text as given, with the same lead and line end as a one-line element.
void TPermaXMLProducer::WriteKeptElement(QStringView xml)
{
    const bool indented = indentationSize_ > 0;
    const TTagLead lead{indented && last_ == xtStartTag ? 2 : 0, indented ? tagEnds_.size() * indentationSize_ : 0};
    if (lead.Size() > 0)
        PutComposed(lead.Size(), [&](char* at) { lead.Put(at); });
    PutUtf8(xml);
    if (indented)
        Put("\r\n", 2);
    last_ = xtEndTag;
}

// Writes the data unescaped; the caller vouches that it holds nothing needing an entity.
void TPermaXMLProducer::WriteData(QStringView data)
{
    PutUtf8(data);
    last_ = xtData;
}

void TPermaXMLProducer::WriteAsciiData(QByteArrayView data)
{
    Put(data.data(), data.size());
    last_ = xtData;
}

// Throws naming the value and the offending character when FindNonXmlChar reports a position in
// text.
void CheckXmlValue(QStringView text, const QString& name)
{
    const qsizetype at = FindNonXmlChar(text);
    if (at >= 0)
        throw EPermaError(PermaMessage(permamsg::SCharacterNotInXml, name, NonXmlCharName(text, at)));
}

void TPermaXMLProducer::WriteEscapedData(QStringView data)
{
    // Refused before the text is written: the file would no longer be XML. Data belongs in an
    // element.
    RequireOpenElement();
    // Short 7-bit text that has nothing to escape, the most common, goes in one pass.
    if (char plain[64]; data.size() <= qsizetype(sizeof plain) && NarrowPlainXml(plain, data)) {
        Put(plain, data.size());
        last_ = xtData;
        return;
    }
    // The whole text is checked before any of it is written, so a refused value leaves no partial
    // data.
    if (const qsizetype at = FindNonXmlChar(data); at >= 0)
        throw EPermaError(PermaMessage(permamsg::SCharacterNotInXml, CurrentTag(), NonXmlCharName(data, at)));
    // Runs between entities go as they are.
    qsizetype run = 0;
    // E.g. "a<b" goes out as "a", "&lt;", "b".
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (const char* entity = EntityOf(data[i].unicode())) {
            PutUtf8(data.mid(run, i - run));
            Put(entity, qsizetype(std::strlen(entity)));
            run = i + 1;
        }
    }
    PutUtf8(data.mid(run));
    last_ = xtData;
}

// The name of the innermost open element: the kept text for a wide tag, else the stored bytes,
// which are then ASCII.
QString TPermaXMLProducer::CurrentTag() const
{
    RequireOpenElement();
    const qsizetype depth = tagEnds_.size() - 1;
    if (!wideTags_.empty() && wideTags_.back().first == depth)
        return wideTags_.back().second;
    const qsizetype start = depth == 0 ? 0 : tagEnds_[depth - 1];
    return QString::fromLatin1(tagBytes_.data() + start, tagEnds_[depth] - start);
}

// For a byte array the position is its size. Otherwise it is the writer's position, which counts
// buffered bytes too.
qint64 TPermaXMLProducer::Position() const
{
    return bytes_ ? bytes_->size() : writer_->Position();
}

// On a byte array this truncates or extends the array to value bytes.
void TPermaXMLProducer::SetPosition(qint64 value)
{
    if (bytes_)
        bytes_->resize(value);
    else
        writer_->SetPosition(value);
}

void TPermaXMLProducer::Flush()
{
    if (writer_)
        writer_->FlushBuffer();
}

// A byte array is always at its end. For a stream, the buffer is flushed so the writer's and the
// stream's positions can be compared.
bool TPermaXMLProducer::Eof()
{
    if (bytes_)
        return true;
    writer_->FlushBuffer();
    return writer_->Position() == stream_->Position();
}

// TPermaXMLProcessor

TPermaXMLProcessor::TPermaXMLProcessor(TStream* stream) : stream_(stream) {}

// Flush hands the stream back positioned just after what was read. Exceptions are dropped because
// a destructor must not throw.
TPermaXMLProcessor::~TPermaXMLProcessor()
{
    try {
        Flush();
    } catch (...) {
    }
}

// The processor reads from a given text: no stream, already loaded.
TPermaXMLProcessor::TPermaXMLProcessor(const QString& text) : stream_(nullptr), text_(text), loaded_(true) {}

// Reads all bytes from the stream's position to its end as little-endian UTF-16; an odd last byte
// is dropped (count / 2). A memory stream is read from its own buffer without copying, and its
// position is moved to the end. lastTagAt_ = -1 drops the tag cache, whose offsets belong to the
// old text.
void TPermaXMLProcessor::Load() const
{
    if (loaded_)
        return;
    base_ = stream_->Position();
    const qint64 count = std::max<qint64>(0, stream_->Size() - base_);
    QByteArray read;
    const char* bytes = nullptr;
    if (auto* memory = dynamic_cast<TMemoryStream*>(stream_)) {
        bytes = memory->Memory().constData() + base_;
        memory->SetPosition(base_ + count);
    } else {
        read = stream_->ReadBytes(count);
        bytes = read.constData();
    }
    text_ = QString(count / 2, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text_.data());
    // Big-endian hosts assemble each unit from its low and high byte, so the text is the same on
    // both.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        std::memcpy(out, bytes, static_cast<size_t>(text_.size()) * 2);
    } else {
        const auto* in = reinterpret_cast<const uchar*>(bytes);
        for (qsizetype i = 0; i < text_.size(); ++i)
            out[i] = static_cast<char16_t>(in[2 * i] | (in[2 * i + 1] << 8));
    }
    at_ = 0;
    lastTagAt_ = -1;
    loaded_ = true;
}

// While loaded, a character is two bytes from base_, so the stream position is base_ + 2 × at_.
qint64 TPermaXMLProcessor::Position() const
{
    return loaded_ || !stream_ ? base_ + 2 * at_ : stream_->Position();
}

// A position inside the loaded text, at an even distance from base_, only moves at_. Any other
// position unloads the text and seeks the stream, so the next Load rereads from there. Without a
// stream there is nothing to seek and a read error is thrown.
void TPermaXMLProcessor::SetPosition(qint64 value)
{
    const qint64 offset = value - base_;
    if ((loaded_ || !stream_) && offset >= 0 && offset % 2 == 0 && offset / 2 <= text_.size()) {
        at_ = offset / 2;
        return;
    }
    if (!stream_)
        throw EReadError(PermaMessage(permamsg::SStreamReadError));
    loaded_ = false;
    stream_->SetPosition(value);
}

bool TPermaXMLProcessor::Eof() const
{
    Load();
    return at_ >= text_.size();
}

// Puts the stream at the exact position read up to and drops the text, so the stream's next reader
// continues there.
void TPermaXMLProcessor::Flush()
{
    if (!loaded_ || !stream_)
        return;
    stream_->SetPosition(Position());
    loaded_ = false;
    text_.clear();
}

QChar TPermaXMLProcessor::ReadChar()
{
    const QChar c = PeekChar();
    ++at_;
    return c;
}

// Reading past the text's end throws a read error rather than giving a null character.
QChar TPermaXMLProcessor::PeekChar()
{
    if (Eof())
        throw EReadError(PermaMessage(permamsg::SStreamReadError));
    return text_.at(at_);
}

void TPermaXMLProcessor::SkipBlanks()
{
    Load();
    while (at_ < text_.size() && IsBlank(text_.at(at_)))
        ++at_;
}

// stops is a null-terminated list. The function returns how many characters were passed, with at_
// on the stop. When no stop comes, at_ is left at the text's end and a read error is thrown.
qsizetype TPermaXMLProcessor::SkipTo(const char16_t* stops)
{
    Load();
    const qsizetype start = at_;
    const QStringView rest = QStringView(text_).mid(at_);
    for (QChar c : rest) {
        for (const char16_t* stop = stops; *stop; ++stop)
            if (c == *stop)
                return at_ - start;
        ++at_;
    }
    throw EReadError(PermaMessage(permamsg::SStreamReadError));
}

// Looks ahead without consuming: position saved, blanks skipped, next character classified,
// position restored. Start and end tags both give xtAnyTag.
TPermaXMLToken TPermaXMLProcessor::Token()
{
    const qint64 position = Position();
    SkipBlanks();
    const TPermaXMLToken token = Eof() ? xtNone : PeekChar() == u'<' ? xtAnyTag : xtData;
    SetPosition(position);
    return token;
}

// Moves past the next tag; answers where it starts and the length of its '<' and name.
std::pair<qsizetype, qsizetype> TPermaXMLProcessor::PassTag()
{
    // E.g. for "<Name a='1'>" the length is 5, for "<Name", and at_ ends after the '>'. When no
    // tag comes, at_ is restored and the error names xtNone (end of text) or xtData.
    Load();
    const qsizetype from = at_;
    SkipBlanks();
    if (at_ >= text_.size() || text_.at(at_) != u'<') {
        const TPermaXMLToken token = at_ >= text_.size() ? xtNone : xtData;
        at_ = from;
        InvalidToken(token);
    }
    const qsizetype start = at_++;
    while (at_ < text_.size() && text_.at(at_) != u'>' && !IsBlank(text_.at(at_)))
        ++at_;
    const qsizetype length = at_ - start;
    SkipTo(u">");
    ++at_;
    return {start, length};
}

// A one-entry cache keyed by the position the scan starts from, blanks included: repeated peeks at
// the same place scan once. The cached texts are reset to null so PeekTag and PeekTagName rebuild
// them lazily. at_ is put back, since scanning consumes nothing.
void TPermaXMLProcessor::ScanTag()
{
    Load();
    const qsizetype from = at_;
    if (from == lastTagAt_)
        return;
    const auto [start, length] = PassTag();
    lastTagAt_ = from;
    lastTagEnd_ = at_;
    lastTagStart_ = start;
    lastTagLength_ = length;
    lastTag_.clear();
    lastTagName_.clear();
    at_ = from;
}

// Consumes the tag just peeked, using the end the scan recorded.
QString TPermaXMLProcessor::ReadTag()
{
    const QString tag = PeekTag();
    at_ = lastTagEnd_;
    return tag;
}

void TPermaXMLProcessor::SkipTag()
{
    ScanTag();
    at_ = lastTagEnd_;
}

QString TPermaXMLProcessor::ReadTagName()
{
    const QString name = PeekTagName();
    at_ = lastTagEnd_;
    return name;
}

// Builds the tag without its attributes: "<Item id='3'>" gives "<Item>", the form StartTagText and
// EndTagText make for comparison.
QString TPermaXMLProcessor::PeekTag()
{
    ScanTag();
    if (lastTag_.isNull()) {
        const QStringView text(text_);
        lastTag_ = text[lastTagStart_ + lastTagLength_] == u'>'
                       ? text.mid(lastTagStart_, lastTagLength_ + 1).toString()
                       : text.mid(lastTagStart_, lastTagLength_).toString() + QLatin1Char('>');
    }
    return lastTag_;
}

QString TPermaXMLProcessor::PeekTagName()
{
    ScanTag();
    if (lastTagName_.isNull())
        lastTagName_ = ScannedTagName().toString();
    return lastTagName_;
}

// The view points into text_ and holds only while the text is not reloaded or cleared.
QStringView TPermaXMLProcessor::ReadTagNameView()
{
    ScanTag();
    at_ = lastTagEnd_;
    return ScannedTagName();
}

QStringView TPermaXMLProcessor::PeekTagNameView()
{
    ScanTag();
    return ScannedTagName();
}

// The name must be "/" followed by name in any letter case.
bool TPermaXMLProcessor::AtEndTagOf(QStringView name)
{
    const QStringView tag = PeekTagNameView();
    return tag.size() == name.size() + 1 && tag[0] == u'/' && tag.mid(1).compare(name, Qt::CaseInsensitive) == 0;
}

// Called with the '&' already consumed; reads up to ';'. Accepts the five named entities, or a
// decimal ("#65") or hexadecimal ("#x41") code from 1 to 0x10FFFF outside the surrogates. Such a
// code may become two UTF-16 units. Anything else throws, naming what was read.
QString TPermaXMLProcessor::ReadEntity()
{
    QString name;
    for (QChar c = ReadChar(); c != u';'; c = ReadChar()) {
        name += c;
        if (name.size() > kMaxEntityLength)
            break;
    }
    static const QHash<QString, QChar> named = {{QStringLiteral("quot"), u'"'},
                                                {QStringLiteral("amp"), u'&'},
                                                {QStringLiteral("apos"), u'\''},
                                                {QStringLiteral("lt"), u'<'},
                                                {QStringLiteral("gt"), u'>'}};
    if (const auto it = named.find(name); it != named.end())
        return *it;
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
        const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
            const char32_t ucs4 = code;
            return QString::fromUcs4(&ucs4, 1);
        }
    }
    throw EPermaError(PermaMessage(permamsg::SInvalidEntity, name));
}

// Text that reaches '<' with no '&' is returned through SharedText, so recurring short values
// share one string. Otherwise the run is read again, piece by piece, with each entity replaced.
// Data is not trimmed, and text with no '<' after it throws a read error.
QString TPermaXMLProcessor::ReadData()
{
    const qsizetype first = at_;
    if (const qsizetype length = SkipTo(u"<&"); text_.at(at_) == u'<')
        return SharedText(QStringView(text_).mid(first, length));
    at_ = first;
    QString data;
    for (;;) {
        const qsizetype start = at_;
        const qsizetype length = SkipTo(u"<&");
        data += QStringView(text_).mid(start, length);
        if (text_.at(at_) == u'<')
            return data;
        ++at_;
        data += ReadEntity();
    }
}

// Each UTF-16 unit of the data goes to the stream as two little-endian bytes.
void TPermaXMLProcessor::ReadData(TStream* stream)
{
    const TPermaXMLToken token = Token();
    if (token != xtData)
        InvalidToken(token);
    const QString data = ReadData();
    for (QChar c : data)
        stream->WriteLE<quint16>(c.unicode());
}

// Consumes one whole element. An end tag here is unexpected and throws. A name ending in '/' or
// starting with '?' or '!' has no content. Otherwise start tags of the same name deepen and
// matching end tags close, compared with exact case, until depth 0; data between them is passed by
// SkipTo.
void TPermaXMLProcessor::Skip()
{
    // A view of the text read: the text stays as it is while the element is passed over.
    const QStringView name = ReadTagNameView();
    if (name.startsWith(u'/'))
        throw EPermaError(PermaMessage(permamsg::SUnexpectedTag, name.toString()));
    if (name.endsWith(u'/') || name.startsWith(u'?') || name.startsWith(u'!'))
        return;
    for (int depth = 1; depth > 0;) {
        SkipTo(u"<");
        const QStringView tag = ReadTagNameView();
        if (tag == name)
            ++depth;
        else if (tag.size() == name.size() + 1 && tag.startsWith(u'/') && tag.mid(1) == name)
            --depth;
    }
}

// Gives the skipped element's text from its first non-blank character to after its end tag. The
// result is empty when the processor no longer holds the text.
QString TPermaXMLProcessor::SkipKept()
{
    SkipBlanks();
    const qint64 from = Position();
    Skip();
    if (!loaded_ && stream_)
        return QString();
    return text_.mid(qsizetype((from - base_) / 2), qsizetype((Position() - from) / 2));
}

// Passes an XML declaration such as "<?xml ...?>" when one comes next; otherwise nothing is
// consumed.
void TPermaXMLProcessor::SkipProcessingInstruction()
{
    if (PeekTagNameView().startsWith(u'?'))
        SkipTag();
}

// Converters

TPermaConverter::ClassScope::ClassScope(TPermaConverter& converter, TClass cls) : converter_(converter)
{
    // Refuses to open a class when kMaxClassDepth classes are already open.
    if (converter_.classes_.size() >= kMaxClassDepth)
        throw EPermaStreamError(PermaMessage(permamsg::SNestedTooDeeply));
    converter_.classes_.push_back(cls);
}

// With an output stream the converter makes and owns its producer; the other constructor writes
// through a producer it is given.
TPermaBinaryToTextConverter::TPermaBinaryToTextConverter(TStream* input, TStream* output)
    : reader_(input), ownProducer_(std::in_place, output), producer_(&*ownProducer_)
{}

TPermaBinaryToTextConverter::TPermaBinaryToTextConverter(TStream* input, TPermaXMLProducer* producer)
    : reader_(input), producer_(producer)
{}

void TPermaBinaryToTextConverter::Flush()
{
    producer_->Flush();
    reader_.FlushBuffer();
}

// The binary form is the class name, the content and a list end marker. The XML form is an element
// named by the class around the content.
void TPermaBinaryToTextConverter::DoConvert()
{
    const QString name = reader_.ReadStr();
    const TPermaClassInfo& info = PermaClassInfoNamed(name);
    ClassScope scope(*this, info.ClassType());
    producer_->WriteStartTag(name);
    info.BinaryToXmlContent(this);
    reader_.ReadListEnd();
    producer_->WriteEndTag();
}

// Writes one element per property: integers as decimals, floats in the shortest round-trip form,
// strings, identifiers and sets (joined with ", ") escaped, booleans as TRUE or FALSE. Any other
// value type throws.
void TPermaBinaryToTextConverter::DoConvertProperties()
{
    while (!reader_.EndOfList()) {
        producer_->WriteStartTag(reader_.ReadStr());
        switch (const TValueType type = reader_.NextValue()) {
        case vaInt8:
        case vaInt16:
        case vaInt32:
        case vaInt64: producer_->WriteData(QString::number(reader_.ReadInt64())); break;
        case vaExtended: producer_->WriteData(FloatToXmlText(reader_.ReadFloat())); break;
        case vaString:
        case vaLString:
        case vaWString:
        case vaUTF8String: producer_->WriteEscapedData(reader_.ReadString()); break;
        case vaIdent: producer_->WriteEscapedData(reader_.ReadIdent()); break;
        case vaFalse:
        case vaTrue:
            // The boolean is held by the value type alone; ReadValue only consumes it.
            reader_.ReadValue();
            producer_->WriteData(type == vaTrue ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            break;
        case vaSet: producer_->WriteEscapedData(reader_.ReadSet().join(QStringLiteral(", "))); break;
        case vaCurrency: producer_->WriteData(CurrencyToXmlText(reader_.ReadCurrency())); break;
        case vaDate: producer_->WriteData(DateTimeToCompactText(reader_.ReadDate())); break;
        default: InvalidValueType(ValueTypeName(type));
        }
        producer_->WriteEndTag();
    }
    reader_.ReadListEnd();
}

TPermaTextToBinaryConverter::TPermaTextToBinaryConverter(TStream* input, TStream* output)
    : processor_(input), writer_(output)
{}

TPermaTextToBinaryConverter::TPermaTextToBinaryConverter(const QString& input, TStream* output)
    : processor_(input), writer_(output)
{}

// The writer is flushed first, then the processor gives the input stream back at the end of what
// was read.
void TPermaTextToBinaryConverter::Flush()
{
    writer_.FlushBuffer();
    processor_.Flush();
}

// The binary form gets info.ClassName() rather than the tag's text. The end tag is consumed before
// the binary list end is written.
void TPermaTextToBinaryConverter::DoConvert()
{
    const QString name = processor_.ReadTagName();
    const TPermaClassInfo& info = PermaClassInfoNamed(name);
    ClassScope scope(*this, info.ClassType());
    writer_.WriteStr(info.ClassName());
    info.XmlToBinaryContent(this);
    processor_.SkipTag();
    writer_.WriteListEnd();
}

void TPermaTextToBinaryConverter::ConvertProperties(const QString& stopTag)
{
    // Elements whose path does not resolve to a writable property of ObjectClass() are skipped
    // whole. An end tag other than stopTag reaches Skip, which throws.
    while (processor_.PeekTag().compare(stopTag, Qt::CaseInsensitive) != 0) {
        const QString name = processor_.PeekTagName();
        const TPropInfo* prop = name.startsWith(QLatin1Char('/')) ? nullptr : ResolvePathProperty(ObjectClass(), name);
        if (prop && prop->Writable)
            ConvertProperty(prop);
        else
            processor_.Skip();
    }
    writer_.WriteListEnd();
}

// Writes the element's name, then its data converted for the property's kind, then consumes its
// end tag. Kinds other than text, integer, enumeration, float and set throw before anything is
// read.
void TPermaTextToBinaryConverter::ConvertProperty(const TPropInfo* prop)
{
    const bool text = prop->Kind == tkChar || prop->Kind == tkWChar || prop->Kind == tkString ||
                      prop->Kind == tkLString || prop->Kind == tkWString || prop->Kind == tkUString;
    const bool integer = prop->Kind == tkInteger || prop->Kind == tkInt64;
    if (!text && !integer && prop->Kind != tkEnumeration && prop->Kind != tkFloat && prop->Kind != tkSet)
        InvalidValueType(QStringLiteral("%1 (%2)").arg(prop->Name, QString::fromLatin1(prop->TypeName)));
    const QString name = processor_.ReadTagName();
    // An empty element gives empty data, which a text property keeps and an integer refuses.
    const QString data = processor_.ReadData();
    writer_.WriteStr(name);
    if (integer) {
        bool ok = false;
        const qint64 value = data.trimmed().toLongLong(&ok);
        // A tkInteger value must also fit in 32 bits.
        if (!ok || (prop->Kind == tkInteger &&
                    (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())))
            throw EConvertError(PermaMessage(permamsg::SInvalidInteger, data));
        writer_.WriteInteger(value);
    } else if (text) {
        writer_.WriteString(data);
    } else if (prop->Kind == tkEnumeration) {
        writer_.WriteIdent(data);
    } else if (prop->Kind == tkSet) {
        QStringList names;
        // "a, ,b" gives the two members a and b: members are trimmed and empty ones dropped.
        for (const QString& member : data.split(QLatin1Char(',')))
            if (!member.trimmed().isEmpty())
                names.append(member.trimmed());
        writer_.WriteSet(names);
    } else if (prop->FloatType == TFloatType::ftCurr) {
        writer_.WriteCurrency(XmlTextToCurrency(data));
    } else if (prop->IsDateTime) {
        writer_.WriteDate(CompactTextToDateTime(data.trimmed()));
    } else {
        writer_.WriteFloat(XmlTextToFloat(data));
    }
    processor_.SkipTag();
}

// Flush sends the producer's buffered bytes to output and settles input's position.
void ConvertBinaryToXml(TStream* input, TStream* output)
{
    TPermaBinaryToTextConverter converter(input, output);
    converter.Convert();
    converter.Flush();
}

namespace {

// An XML declaration before the root element is passed first.
void ConvertXmlToBinary(TPermaTextToBinaryConverter& converter)
{
    converter.Processor()->SkipProcessingInstruction();
    converter.Convert();
    converter.Flush();
}

}  // namespace

void ConvertXmlToBinary(TStream* input, TStream* output)
{
    TPermaTextToBinaryConverter converter(input, output);
    ConvertXmlToBinary(converter);
}

// Starts at a byte position in the text, two bytes per character, and returns the position after
// the converted element, so the caller can continue reading from there.
qint64 ConvertXmlToBinary(const QString& input, TStream* output, qint64 position)
{
    TPermaTextToBinaryConverter converter(input, output);
    converter.Processor()->SetPosition(position);
    ConvertXmlToBinary(converter);
    return converter.Processor()->Position();
}

// Content conversion of the framework's own kinds

void TPermaCollectionItemInfo::XmlToBinaryContent(TPermaTextToBinaryConverter* converter) const
{
    // A collection item's content is just its property elements.
    converter->ConvertProperties();
}

void TPermaCollectionItemInfo::BinaryToXmlContent(TPermaBinaryToTextConverter* converter) const
{
    converter->ConvertProperties();
}

// Converts nested objects until the collection's end tag, matched in any letter case. That end tag
// is left for DoConvert to consume.
void TPermaCollectionInfo::XmlToBinaryContent(TPermaTextToBinaryConverter* converter) const
{
    const QString end = EndTagText(converter->ObjectClassName());
    while (converter->Processor()->PeekTag().compare(end, Qt::CaseInsensitive) != 0)
        converter->Convert();
    converter->Writer()->WriteListEnd();
}

// Nested objects continue until the binary list end, which is consumed here.
void TPermaCollectionInfo::BinaryToXmlContent(TPermaBinaryToTextConverter* converter) const
{
    while (!converter->Reader()->EndOfList())
        converter->Convert();
    converter->Reader()->ReadListEnd();
}

// TPermaXMLObjectReader

TPersistent* TPermaXMLObjectReader::ReadObject(TPersistent* obj, void* arg, TClass expected)
{
    // The guard lowers depth_ again on every exit, exceptions included.
    if (depth_ >= kMaxClassDepth)
        throw EPermaStreamError(PermaMessage(permamsg::SNestedTooDeeply));
    ++depth_;
    const auto leave = qScopeGuard([this] { --depth_; });
    // Saved before the start tag is read, so the binary fallback can convert the whole element.
    const qint64 start = processor_.Position();
    const TPermaClassInfo& info = PermaClassInfoNamed(processor_.ReadTagName());
    if (!info.ReadsXml()) {
        // The class reads only the binary form: its element is converted on its own.
        TMemoryStream binary;
        // The element is converted from the reader's own text, and the processor moves to where
        // that conversion ended.
        processor_.SetPosition(ConvertXmlToBinary(text_, &binary, start));
        binary.SetPosition(0);
        TPermaReader reader(&binary);
        return reader.ReadObject(obj, arg, expected);
    }
    const TClass cls = info.ClassType();
    std::unique_ptr<TPersistent> made;
    if (obj) {
        // The class named in the XML must inherit from the given object's class, or from expected
        // when a new object is made.
        if (!ClassInheritsFrom(cls, obj->ClassType()))
            throw EPermaStreamError(PermaMessage(permamsg::SUnexpectedClass, info.ClassName(), obj->ClassName()));
    } else {
        if (expected && !ClassInheritsFrom(cls, expected))
            throw EPermaStreamError(PermaMessage(permamsg::SUnexpectedClass, info.ClassName(), ClassNameOf(expected)));
        obj = info.MakeInstance(arg);
        auto* item = dynamic_cast<TCollectionItem*>(obj);
        // A new object is destroyed if reading fails, unless it is an item that already belongs to
        // a collection.
        if (!item || !item->Collection())
            made.reset(obj);
    }
    info.ReadXmlContent(this, obj);
    processor_.SkipTag();
    // Reading succeeded, so the object is handed to the caller.
    made.release();
    return obj;
}

QString TPermaXMLObjectReader::ReadText()
{
    // Gives an empty string when a tag comes next.
    return processor_.Token() == xtData ? processor_.ReadData() : QString();
}

bool TPermaXMLObjectReader::AtEndTag()
{
    return processor_.PeekTagNameView().startsWith(u'/');
}

// Reads "<Class><Id>value</Id>...</Class>" into the class name and the id. The Id element is
// optional and found in any letter case; the id is empty without it. All other child elements are
// skipped.
std::pair<QString, QString> TPermaXMLObjectReader::ReadReference()
{
    const TPermaClassInfo& info = PermaClassInfoNamed(processor_.ReadTagName());
    QString id;
    if (processor_.PeekTagNameView().compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0) {
        processor_.SkipTag();
        id = processor_.ReadData();
        processor_.SkipTag();
    }
    while (!AtEndTag())
        processor_.Skip();
    processor_.SkipTag();
    return {info.ClassName(), id};
}

TPersistent* ReadObjectInFormat(TStream* stream, TPermaStreamFormat format, TPersistent* obj, void* arg)
{
    switch (format) {
    case sfBinary: return ReadObjectFromStream(stream, obj, arg);
    case sfXML: {
        // A null stream gives no object for XML; an unknown format also gives null.
        if (!stream)
            return nullptr;
        TPermaXMLObjectReader reader(ReadUtf8Rest(stream));
        reader.Processor()->SkipProcessingInstruction();
        return reader.ReadObject(obj, arg);
    }
    }
    return nullptr;
}

TPersistent* ReadObjectFromXml(QByteArrayView utf8, QString& text, TPersistent* obj, void* arg)
{
    // Decoded as QString::fromUtf8 decodes: a byte-order mark is kept as a character.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    // UTF-8 never yields more UTF-16 units than bytes, so one character per byte is enough room;
    // the text is then cut to what was decoded.
    text.resize(utf8.size());
    const QChar* end = decoder.appendToBuffer(text.data(), utf8);
    text.truncate(end - text.constData());
    TPermaXMLObjectReader reader(text);
    reader.Processor()->SkipProcessingInstruction();
    return reader.ReadObject(obj, arg);
}

void AppendObjectXml(QByteArray& bytes, TPersistent* obj)
{
    const QString name = obj->ClassName();
    const TPermaClassInfo* info = FindPermaClassInfo(name);
    // Writes directly only when the class info writes XML for this object and the name is at most
    // 255 / 3 characters, the same bound StreamedName uses. Otherwise the object goes through the
    // binary form and is converted.
    if (info && info->WritesXml(obj) && name.size() * 3 <= 255) {
        // An object that cannot be written leaves nothing of it.
        const qsizetype start = bytes.size();
        auto cut = qScopeGuard([&] { bytes.truncate(start); });
        TPermaXMLProducer producer(&bytes);
        producer.WriteStartTag(name);
        info->WriteXmlContent(&producer, obj);
        producer.WriteEndTag();
        cut.dismiss();
        return;
    }
    TMemoryStream binary;
    WriteObjectToStream(&binary, obj);
    binary.SetPosition(0);
    TMemoryStream xml;
    ConvertBinaryToXml(&binary, &xml);
    bytes += xml.Memory();
}

namespace {

// Whether the text may differ once through the binary form: too long for a name, or holding a
// surrogate, which may be a lone one.
bool MayChangeInStream(const QString& text, qsizetype longest)
{
    // Only texts over the length or holding a surrogate go the slow way.
    if (text.size() > longest)
        return true;
    for (const QChar c : text)
        if (c.isSurrogate())
            return true;
    return false;
}

}  // namespace

// The name as reading it back from the binary form gives it. Names that cannot change are returned
// without a round trip.
QString StreamedName(const QString& name)
{
    if (!MayChangeInStream(name, 255 / 3))
        return name;
    TMemoryStream binary;
    TAbstractWriter(&binary).WriteStr(name);
    binary.SetPosition(0);
    return TAbstractReader(&binary).ReadStr();
}

// No text exceeds the length bound, so only texts holding a surrogate go through the round trip.
QString StreamedText(const QString& text)
{
    if (!MayChangeInStream(text, std::numeric_limits<qsizetype>::max()))
        return text;
    TMemoryStream binary;
    TAbstractWriter(&binary).WriteString(text);
    binary.SetPosition(0);
    return TAbstractReader(&binary).ReadString();
}

void WriteObjectInFormat(TStream* stream, TPermaStreamFormat format, TPersistent* obj)
{
    switch (format) {
    case sfBinary: WriteObjectToStream(stream, obj); return;
    // The whole XML is built in memory and written with one call. A null stream writes nothing.
    case sfXML: {
        if (!stream)
            return;
        QByteArray bytes;
        AppendObjectXml(bytes, obj);
        stream->WriteBuffer(bytes.constData(), bytes.size());
        return;
    }
    }
}

}  // namespace corvix
