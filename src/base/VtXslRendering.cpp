#include "VtXslRendering.h"

#include "Exceptions.h"
#include "Files.h"
#include "TextCodecs.h"
#include "VtCommonMessages.h"
#include "Xslt.h"

namespace corvix {

QString XmlIndent(int n)
{
    return n > 0 ? QString(n, QLatin1Char(' ')) : QString();
}

QString XmlElement(const QString& name, const QString& value)
{
    CheckXmlText(name, QStringLiteral("The element name"));
    CheckXmlText(value, QStringLiteral("Element %1").arg(name));
    return QLatin1Char('<') + name + QLatin1Char('>') + value + QLatin1String("</") + name + QLatin1Char('>');
}

QString XmlDeclaration(int encoding)
{
    const char* name = "UTF-8";
    if (encoding == 1 || encoding == 2)
        name = "UTF-16";
    else if (encoding == 3)
        name = "ISO-8859-1";
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(name));
}

QString FormatXmlText(const QString& text, int indentSize)
{
    const qsizetype n = text.size();
    if (n == 0)
        return {};
    const QStringView view(text);
    auto startsAt = [&](qsizetype i, QStringView s) { return view.mid(i).startsWith(s); };
    auto at = [&](qsizetype i) { return i < n ? text.at(i) : QChar(); };
    auto newLine = [&](QString& out, int level) {
        out += QLatin1String("\r\n");
        out += XmlIndent(level * indentSize);
    };

    QString out;
    out.reserve(n + n / 4);
    int depth = 0;
    bool closed = true, inComment = false, inInstruction = false, inDeclaration = false, inCData = false;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QChar c = text.at(i);
        const QChar next = text.at(i + 1);
        if (c == u'<') {
            if (startsAt(i + 1, u"!--"))
                inComment = true;
            if (startsAt(i + 1, u"!D"))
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
        } else if (c == u'-' && startsAt(i + 1, u"->")) {
            inComment = false;
        } else if (c == u']') {
            if (next == u'>')
                inDeclaration = false;
            if (startsAt(i + 1, u"]>"))
                inCData = false;
        }
        out += c;
        if (c == u'>' && next == u'<') {
            inDeclaration = false;
            if (startsAt(i + 1, u"<![C"))
                inCData = true;
            const QChar afterTag = at(i + 2);
            if (afterTag != u'/' && !inComment && !inDeclaration && !inCData)
                newLine(out, depth);
            else if (afterTag == u'/' && closed && !inComment && !inDeclaration)
                newLine(out, depth - 1);
        }
    }
    out += text.at(n - 1);
    return out;
}

QString TXslRendering::ApplyXslToXml(const QString& xmlText, const QString& xslText, TXslOutput) const
{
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
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    result.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return result;
}

TXslRendering& XslRendering()
{
    static TXslRendering instance;
    return instance;
}

}  // namespace corvix
