/*
 * Builds small pieces of XML text, re-indents one-line XML by scanning for markup characters, and
 * runs XSL stylesheets through one process-wide TXslRendering. FormatXml is a single template that
 * serves both QString and UTF-8 QByteArray through the CodeAt and AppendBreak overloads, so both
 * forms break at the same places. The file form of the transformation reads the stylesheet as
 * UTF-8, hands it to ApplyXslToXml, adds the file name to any Exception and then makes every line
 * end CR LF.
 */
#include "VtXslRendering.h"

#include "Exceptions.h"
#include "Files.h"
#include "TextCodecs.h"
#include "VtCommonMessages.h"
#include "Xslt.h"

#include <algorithm>

namespace corvix {

QString XmlIndent(int n)
{
    return n > 0 ? QString(n, QLatin1Char(' ')) : QString();
}

QString XmlElement(const QString& name, const QString& value)
{
    // Both parts pass CheckXmlText before they are joined; the value's label names its element, as
    // in "Element Title".
    CheckXmlText(name, QStringLiteral("The element name"));
    CheckXmlText(value, QStringLiteral("Element %1").arg(name));
    return QLatin1Char('<') + name + QLatin1Char('>') + value + QLatin1String("</") + name + QLatin1Char('>');
}

QString XmlDeclaration(int encoding)
{
    // Every code but 1, 2 and 3, negatives included, falls back to UTF-8; 3, for example, gives
    // <?xml version="1.0" encoding="ISO-8859-1"?>.
    const char* name = "UTF-8";
    if (encoding == 1 || encoding == 2)
        name = "UTF-16";
    else if (encoding == 3)
        name = "ISO-8859-1";
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(name));
}

namespace {

// The characters of a text as UTF-16 codes; the bytes of UTF-8 text as bytes, which is the same for
// the ASCII marks the formatter looks for (no byte of a longer sequence is ASCII).
char16_t CodeAt(const QString& text, qsizetype i)
{
    return text.constData()[i].unicode();
}

char16_t CodeAt(const QByteArray& text, qsizetype i)
{
    // The cast through uchar turns bytes 0x80 to 0xFF into 128 to 255 rather than sign-extending
    // them, so no byte of a multi-byte sequence can equal an ASCII mark.
    return static_cast<uchar>(text.constData()[i]);
}

void AppendBreak(QString& out, int indent)
{
    out += QLatin1String("\r\n");
    out += XmlIndent(indent);
}

void AppendBreak(QByteArray& out, int indent)
{
    out += "\r\n";
    if (indent > 0)
        out.append(indent, ' ');
}

// The characters the formatter reacts to.
bool IsMark(char16_t c)
{
    switch (c) {
    case u'<':
    case u'>':
    case u'/':
    case u'?':
    case u'-':
    case u']': return true;
    default: return false;
    }
}

// Copies the text with a break after each ">" that directly meets "<", keeping the runs between
// breaks whole.
template <class Text>
Text FormatXml(const Text& text, int indentSize)
{
    const qsizetype n = text.size();
    if (n == 0)
        return {};
    // Past the end at() gives 0, so lookahead and startsAt near the end of the text fail to match
    // instead of reading out of range.
    auto at = [&](qsizetype i) -> char16_t { return i < n ? CodeAt(text, i) : char16_t(0); };
    auto startsAt = [&](qsizetype i, const char* s) {
        for (; *s; ++s, ++i)
            if (at(i) != static_cast<char16_t>(*s))
                return false;
        return true;
    };
    Text out;
    // A quarter extra is reserved up front for the CR LF pairs and indents the breaks add.
    out.reserve(n + n / 4);
    qsizetype copied = 0;
    // Grows by doubling: an append past the capacity would reallocate only what it needs.
    auto reserveFor = [&](qsizetype extra) {
        if (out.size() + extra > out.capacity())
            out.reserve(std::max(out.capacity() * 2, out.size() + extra));
    };
    auto breakAfter = [&](qsizetype i, int level) {
        // Room for the pending run up to and including i, the CR LF and the indent; a negative
        // indent counts as zero, as AppendBreak writes none.
        reserveFor(i + 1 - copied + 2 + std::max(level * indentSize, 0));
        out.append(text.constData() + copied, i + 1 - copied);
        copied = i + 1;
        AppendBreak(out, level * indentSize);
    };
    // depth counts the elements opened before the current mark; closed tells whether the last tag
    // seen ended an element; the in-flags mark constructs inside which no break is made.
    int depth = 0;
    bool closed = true, inComment = false, inInstruction = false, inDeclaration = false, inCData = false;
    // The scan stops one character early because each step reads the next one; the last character
    // is copied by the tail append.
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const char16_t c = at(i);
        if (!IsMark(c))
            continue;
        const char16_t next = at(i + 1);
        if (c == u'<') {
            if (startsAt(i + 1, "!--"))
                inComment = true;
            if (startsAt(i + 1, "!D"))
                inDeclaration = true;
            if (next == u'?')
                inInstruction = true;
            if (next != u'/' && !inComment && !inInstruction && !inDeclaration && !inCData) {
                ++depth;
                closed = false;
            }
            if (next == u'/' && !inComment) {
                --depth;
                closed = true;
            }
        } else if (c == u'/' && next == u'>' && !inComment) {
            --depth;
            closed = true;
        } else if (c == u'?' && next == u'>' && !inComment) {
            inInstruction = false;
        } else if (c == u'-' && startsAt(i + 1, "->")) {
            inComment = false;
        } else if (c == u']') {
            if (next == u'>')
                inDeclaration = false;
            if (startsAt(i + 1, "]>"))
                inCData = false;
        }
        // Example, indentSize 2, "<a><b/></a>": at index 2 depth is 1 and "b" follows, so "<a>"
        // ends a line and "<b/>" is indented 2; at index 6 closed is true and "/" follows, so
        // "<b/>" breaks at depth 0, giving "<a>\r\n  <b/>\r\n</a>". Text between tags is never
        // split.
        if (c == u'>' && next == u'<') {
            inDeclaration = false;
            if (startsAt(i + 1, "<![C"))
                inCData = true;
            const char16_t afterTag = at(i + 2);
            // "<a></a>" stays on one line: after "<a>" closed is false, so the ">" before "</a>"
            // makes no break.
            if (afterTag != u'/' && !inComment && !inDeclaration && !inCData)
                breakAfter(i, depth);
            else if (afterTag == u'/' && closed && !inComment && !inDeclaration)
                breakAfter(i, depth - 1);
        }
    }
    // Whatever follows the last break, including the final character the loop never visits, is
    // copied as it stands.
    reserveFor(n - copied);
    out.append(text.constData() + copied, n - copied);
    return out;
}

}  // namespace

QString FormatXmlText(const QString& text, int indentSize)
{
    return FormatXml(text, indentSize);
}

QByteArray FormatXmlBytes(const QByteArray& utf8, int indentSize)
{
    return FormatXml(utf8, indentSize);
}

QString TXslRendering::ApplyXslToXml(const QString& xmlText, const QString& xslText, TXslOutput) const
{
    // The requested output kind plays no part here; the stylesheet alone decides the form of the
    // result.
    if (!useMSXML_)
        throw Exception(VtCommonMessages::SLibXML2NotIncluded());
    return ApplyXslt(xmlText, xslText);
}

QString TXslRendering::ApplyXslFileToXml(const QString& xmlText, const QString& xslFileName, TXslOutput xslOutput) const
{
    if (!FileExists(xslFileName))
        throw Exception(QStringLiteral("XSL file \"%1\" not found").arg(xslFileName));
    const QString xslText = QString::fromUtf8(ReadFileBytes(xslFileName));
    QString result;
    try {
        result = ApplyXslToXml(xmlText, xslText, xslOutput);
    } catch (const Exception& e) {
        throw Exception(e.Message() + QLatin1String(" in file ") + xslFileName);
    }
    // The order matters: CR LF first becomes LF so the lone-CR step cannot double it, then every
    // LF becomes CR LF; "a\r\nb\rc\n" gives "a\r\nb\r\nc\r\n".
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    result.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return result;
}

TXslRendering& XslRendering()
{
    // A function-local static, built on the first call; C++ makes that first construction happen
    // once even with concurrent callers.
    static TXslRendering instance;
    return instance;
}

}  // namespace corvix
