#pragma once

// XML text tools (elements, declarations, indenting) and the XSL transformation service.

#include <QByteArray>
#include <QString>

namespace corvix {

// The kind of output a caller expects; the stylesheet's own output element decides the form.
enum TXslOutput { xoHTML, xoXML, xoFO, xoDefault };

// N blanks (none for N <= 0).
QString XmlIndent(int n);
// "<Name>Value</Name>"; the value is not escaped (see XmlEscapeText).
QString XmlElement(const QString& name, const QString& value);
// The XML declaration with encoding 0 "UTF-8", 1 and 2 "UTF-16", 3 "ISO-8859-1".
QString XmlDeclaration(int encoding);
// Breaks a one-line XML text into one element per line (CR LF), indenting each by IndentSize
// per level; breaks go only where ">" directly meets "<", never inside comments, document-type
// declarations or CDATA sections.
QString FormatXmlText(const QString& text, int indentSize);
// The same on UTF-8 text, byte for byte what FormatXmlText gives for its decoded text.
QByteArray FormatXmlBytes(const QByteArray& utf8, int indentSize);

class TXslRendering {
public:
    // Without the engine (false) every transformation raises SLibXML2NotIncluded.
    bool UseMSXML() const { return useMSXML_; }
    void SetUseMSXML(bool value) { useMSXML_ = value; }

    // The stylesheet applied to the XML text; a malformed text or stylesheet, or a failing
    // transformation, raises.
    QString ApplyXslToXml(const QString& xmlText, const QString& xslText, TXslOutput xslOutput) const;
    // The same with the stylesheet read from a UTF-8 file; errors name the file, and the
    // output's line breaks are CR LF.
    QString ApplyXslFileToXml(const QString& xmlText, const QString& xslFileName, TXslOutput xslOutput) const;

private:
    bool useMSXML_ = true;
};

// The process-wide instance.
TXslRendering& XslRendering();

}  // namespace corvix
