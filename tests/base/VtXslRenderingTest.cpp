/*
 * Tests the XML text helpers and the XSL stylesheet wrapper. The helpers covered are element
 * building with character checks, indent and declaration strings, and the pretty-printing of
 * one-line XML with CR LF breaks. Stylesheets are applied both as text and from a file. Each case
 * compares the returned text against an exact string, or compares the message that test::ErrorOf
 * takes from a thrown exception. Failure cases expect an exception whose message begins with its
 * class name, such as EOleError or EConvertError, rather than an empty result. The last test
 * switches the MSXML flag through test::Override to check the message given when no engine is
 * available.
 */
#include "VtXslRendering.h"

#include "Exceptions.h"
#include "TestUtils.h"
#include "VtCommonMessages.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// An identity transform copies every attribute and node and omits the XML declaration, so the
// output repeats the input markup.
const QString Identity = QStringLiteral(
    "<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\">"
    "<xsl:output method=\"xml\" omit-xml-declaration=\"yes\"/>"
    "<xsl:template match=\"@*|node()\"><xsl:copy><xsl:apply-templates "
    "select=\"@*|node()\"/></xsl:copy></xsl:template>"
    "</xsl:stylesheet>");

// Wraps template markup in a stylesheet with text output, so results hold only the text the
// templates produce, with no markup and no declaration.
QString Stylesheet(const QString& body)
{
    return QStringLiteral(
               "<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\">"
               "<xsl:output method=\"text\"/>%1</xsl:stylesheet>")
        .arg(body);
}

}  // namespace

TEST(VtXslRenderingTest, TextTools)
{
    EXPECT_EQ(XmlElement(QStringLiteral("a"), QString()), QStringLiteral("<a></a>"));
    EXPECT_EQ(XmlElement(QStringLiteral("a"), QStringLiteral("<b/>")), QStringLiteral("<a><b/></a>"));
    // The message names the element and the code point that XML does not allow.
    EXPECT_EQ(test::ErrorOf([] { XmlElement(QStringLiteral("a"), QString(QChar(0xFFFE))); }),
              QStringLiteral("EConvertError: Element a holds the character U+FFFE, which XML cannot hold"));
    // A bad character in the name itself is reported as being in "the element name" rather than
    // under the element's name.
    EXPECT_EQ(test::ErrorOf([] { XmlElement(QString(QChar(0)), QString()); }),
              QStringLiteral("EConvertError: The element name holds the character U+0000, which XML cannot hold"));
    EXPECT_EQ(XmlIndent(3), QStringLiteral("   "));
    // A negative width gives an empty string instead of failing.
    EXPECT_EQ(XmlIndent(-1), QString());
    // The number picks the encoding named in the declaration; 0, 2 and 3 give the three names
    // checked here.
    EXPECT_EQ(XmlDeclaration(0), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ(XmlDeclaration(2), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"));
    EXPECT_EQ(XmlDeclaration(3), QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
}

TEST(VtXslRenderingTest, FormatsAOneLinePacket)
{
    const QString packet = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><DATAPACKET "
        "Version=\"2.0\"><METADATA>"
        "<FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA><ROWDATA>"
        "<ROW A=\"1\"/><ROW A=\"2\"/></ROWDATA></DATAPACKET>");
    const QStringList expected = {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"),
                                  QStringLiteral("<DATAPACKET Version=\"2.0\">"),
                                  QStringLiteral("  <METADATA>"),
                                  QStringLiteral("    <FIELDS>"),
                                  QStringLiteral("      <FIELD attrname=\"A\" fieldtype=\"i4\"/>"),
                                  QStringLiteral("    </FIELDS>"),
                                  QStringLiteral("    <PARAMS/>"),
                                  QStringLiteral("  </METADATA>"),
                                  QStringLiteral("  <ROWDATA>"),
                                  QStringLiteral("    <ROW A=\"1\"/>"),
                                  QStringLiteral("    <ROW A=\"2\"/>"),
                                  QStringLiteral("  </ROWDATA>"),
                                  QStringLiteral("</DATAPACKET>")};
    // Each element starts its own line, indented two spaces per nesting level, and lines are
    // joined by CR LF. The declaration keeps its standalone attribute and stays on the first line.
    EXPECT_EQ(FormatXmlText(packet, 2), expected.join(QLatin1String("\r\n")));
    // An element holding only text stays on one line, as <b>x</b> does, and width 1 gives one
    // space per level.
    EXPECT_EQ(FormatXmlText(QStringLiteral("<a><b>x</b><c/></a>"), 1),
              QStringLiteral("<a>\r\n <b>x</b>\r\n <c/>\r\n</a>"));
}

TEST(VtXslRenderingTest, FormatLeavesCommentsCDataAndExistingBreaksAlone)
{
    // Angle brackets inside a comment or a CDATA section open no elements, so the comment takes
    // one line and the CDATA stays inside <d>.
    EXPECT_EQ(FormatXmlText(QStringLiteral("<a><!--<b><c>--><d><![CDATA[<x><y>]]></d></a>"), 2),
              QStringLiteral("<a>\r\n  <!--<b><c>-->\r\n  <d><![CDATA[<x><y>]]></d>\r\n</a>"));
    const QString broken = QStringLiteral("<a>\r\n<b/>\r\n</a>");
    // Text that already holds line breaks comes back unchanged.
    EXPECT_EQ(FormatXmlText(broken, 2), broken);
    // Empty text and text with no markup are returned as they are.
    EXPECT_EQ(FormatXmlText(QString(), 2), QString());
    EXPECT_EQ(FormatXmlText(QStringLiteral("x"), 2), QStringLiteral("x"));
}

TEST(VtXslRenderingTest, AppliesStylesheets)
{
    // In xoXML mode the identity transform keeps the non-ASCII character as itself and ends the
    // output with a newline.
    EXPECT_EQ(XslRendering().ApplyXslToXml(QStringLiteral("<a x=\"1\"><b>\u00e8</b></a>"), Identity, xoXML),
              QStringLiteral("<a x=\"1\"><b>\u00e8</b></a>\n"));
    // A text that declares another encoding is read as the text it is.
    EXPECT_EQ(XslRendering().ApplyXslToXml(
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\u20ac</a>"),
                  Stylesheet(QStringLiteral("<xsl:template match=\"/\"><xsl:value-of select=\"a\"/></xsl:template>")),
                  xoDefault),
              QStringLiteral("\u20ac"));
}

TEST(VtXslRenderingTest, FailuresRaiseInsteadOfAnEmptyResult)
{
    const QString xml = QStringLiteral("<a/>");
    // Each case holds the inputs and the start of the expected message; startsWith lets the engine
    // add detail after that start.
    struct Case {
        const char* name;
        QString xml, xsl, error;
    } cases[] = {
        {"broken document", QStringLiteral("<a><b></a>"), Identity, QStringLiteral("EOleError: Invalid XML document")},
        {"empty document", QString(), Identity, QStringLiteral("EOleError: Invalid XML document")},
        {"broken stylesheet", xml, QStringLiteral("<xsl:stylesheet"),
         QStringLiteral("EOleError: Invalid XSL stylesheet")},
        {"not a stylesheet", xml, QStringLiteral("<a/>"), QStringLiteral("EOleError: Invalid XSL stylesheet")},
        {"terminating message", xml,
         Stylesheet(QStringLiteral("<xsl:template match=\"/\"><xsl:message "
                                   "terminate=\"yes\">stop</xsl:message></xsl:template>")),
         QStringLiteral("EOleError: XSL transformation failed")},
    };
    // The call is repeated in the streamed text so that a failing case prints the whole error it
    // raised.
    for (const Case& c : cases)
        EXPECT_TRUE(test::ErrorOf([&] { XslRendering().ApplyXslToXml(c.xml, c.xsl, xoXML); }).startsWith(c.error))
            << c.name << ": "
            << test::ErrorOf([&] { XslRendering().ApplyXslToXml(c.xml, c.xsl, xoXML); }).toStdString();
}

TEST(VtXslRenderingTest, ReachesNoFileThroughEntitiesOrDocuments)
{
    test::TempFolder folder;
    folder.Write(QStringLiteral("secret.txt"), "SECRET");
    const QString url = QStringLiteral("file://") + folder.File(QStringLiteral("secret.txt"));
    const QString entityXml = QStringLiteral("<!DOCTYPE a [<!ENTITY e SYSTEM \"%1\">]><a>&e;</a>").arg(url);
    const QString valueOf =
        Stylesheet(QStringLiteral("<xsl:template match=\"/\"><xsl:value-of select=\"a\"/></xsl:template>"));
    QString result;
    // An exception is accepted here. The only check is that the marker text never reaches the
    // result, which stays empty if the call throws.
    try {
        result = XslRendering().ApplyXslToXml(entityXml, valueOf, xoDefault);
    } catch (const Exception&) {
    }
    EXPECT_FALSE(result.contains(QLatin1String("SECRET")));

    const QString readDocument = Stylesheet(
        QStringLiteral("<xsl:template match=\"/\"><xsl:value-of select=\"document('%1')\"/></xsl:template>").arg(url));
    // A stylesheet that calls document() on the file must raise an EOleError instead of returning
    // the file's contents.
    EXPECT_TRUE(test::ErrorOf([&] {
                    XslRendering().ApplyXslToXml(QStringLiteral("<a/>"), readDocument, xoDefault);
                }).startsWith(QLatin1String("EOleError")));
}

TEST(VtXslRenderingTest, StylesheetFiles)
{
    test::TempFolder folder;
    const QString missing = folder.File(QStringLiteral("none.xsl"));
    // A missing stylesheet file raises a plain Exception that names the path in quotes.
    EXPECT_EQ(test::ErrorOf([&] { XslRendering().ApplyXslFileToXml(QStringLiteral("<a/>"), missing, xoXML); }),
              QStringLiteral("Exception: XSL file \"%1\" not found").arg(missing));

    // Both &#10; and &#13;&#10; in the file come out as CR LF in xoDefault mode, as the expected
    // text shows.
    folder.Write(
        QStringLiteral("lines.xsl"),
        Stylesheet(QStringLiteral("<xsl:template match=\"/\">one&#10;two&#13;&#10;three</xsl:template>")).toUtf8());
    EXPECT_EQ(
        XslRendering().ApplyXslFileToXml(QStringLiteral("<a/>"), folder.File(QStringLiteral("lines.xsl")), xoDefault),
        QStringLiteral("one\r\ntwo\r\nthree"));

    folder.Write(QStringLiteral("bad.xsl"), "<xsl:stylesheet");
    const QString bad = folder.File(QStringLiteral("bad.xsl"));
    // A parse error from a file is raised as Exception, with " in file " and the path added at the
    // end.
    const QString error = test::ErrorOf([&] { XslRendering().ApplyXslFileToXml(QStringLiteral("<a/>"), bad, xoXML); });
    EXPECT_TRUE(error.startsWith(QLatin1String("Exception: Invalid XSL stylesheet"))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QLatin1String(" in file ") + bad)) << error.toStdString();

    // UseMSXML is set to false through its getter and setter. With it off, the call raises
    // Exception carrying the SLibXML2NotIncluded message.
    test::Override<bool> noEngine([] { return XslRendering().UseMSXML(); },
                                  [](bool value) { XslRendering().SetUseMSXML(value); }, false);
    EXPECT_EQ(test::ErrorOf([&] { XslRendering().ApplyXslToXml(QStringLiteral("<a/>"), Identity, xoXML); }),
              QStringLiteral("Exception: ") + VtCommonMessages::SLibXML2NotIncluded());
}
