/*
 * Tests the RTF reader RtfToDocument, the writer DocumentToRtf and the IsRtfText check. Read turns
 * an RTF text into a fresh QTextDocument and then into the compact text of DescribeDocument, so
 * each table case compares two strings. One table covers the subset of RTF the reader handles, and
 * another covers errors with their 1-based positions. A sample document built through a cursor is
 * written, read back and written again to check the round trip. The external unrtf tool then reads
 * the written file, to check that another reader accepts it.
 */
#include "RichText.h"
#include "RichTextDescription.h"
#include "TestUtils.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

using namespace corvix;
using corvix::test::DescribeDocument;
using corvix::test::TempFolder;

namespace {

// Each call starts from an empty document, so no case can see what an earlier one read.
QString Read(const QByteArray& rtf)
{
    QTextDocument document;
    RtfToDocument(rtf, document);
    return DescribeDocument(document);
}

}  // namespace

TEST(RichText, ReadsTheSubset)
{
    struct Case {
        const char* rtf;
        const char* document;
    };
    // In the expected text each run is quoted with its format in braces, paragraphs are joined by
    // " / ", and paragraph properties such as alignment, indents, tab stops and list marks come
    // before a colon.
    const Case cases[] = {
        {R"({\rtf1 Hello})", R"("Hello")"},
        // character formats and their resets
        {R"({\rtf1 a{\b b}\i c\i0\ul d\ulnone e\b\ul f\plain g\strike h})",
         R"("a" "b"{b} "c"{i} "d"{u} "e" "f"{b u} "g" "h"{s})"},
        {R"({\rtf1\fs20 x\fs17 y})", R"("x"{fs20} "y"{fs17})"},
        {R"({\rtf1\ansi\deff1{\fonttbl{\f0\froman Times;}{\f1\fswiss\fcharset0 Arial;}}x\f0 y\plain z})",
         R"("x"{Arial} "y"{Times} "z"{Arial})"},
        // an entry without its own group, and the capital F older help headers write
        {R"({\rtf1{\fonttbl\f0 Courier;{\F4\froman Times New Roman;}}\f4 a\f0 b})",
         R"("a"{Times New Roman} "b"{Courier})"},
        {R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue0;}a\cf1 b\cf2 c\cf0 d\cf9 e})",
         R"("a" "b"{#ff0000} "c"{#000000} "de")"},
        // paragraphs: alignment, indents in twips, tab stops; \pard resets them
        {R"({\rtf1\qc a\par\pard\qr\li720\fi-360\ri144 b\par\pard\qj c\par\pard\ql d})",
         R"(centre: "a" / right li720 fi-360 ri144: "b" / justify: "c" / "d")"},
        {R"({\rtf1\pard\tx1440\tx3000 a\tab b\par next\par\pard c})",
         R"(tx1440,3000: "a\tb" / tx1440,3000: "next" / "c")"},
        {"{\\rtf1 one\\line two\\\r\nthree}", R"("one\ntwo" / "three")"},
        // the last \par is the document's last paragraph mark
        {R"({\rtf1 a\par})", R"("a")"},
        {R"({\rtf1 a\par\par})", R"("a" / "")"},
        {R"({\rtf1})", R"("")"},
        {R"({\rtf1\plain\f1\fs16\par  })", R"("" / " "{fs16})"},
        // bullets: the numbering group marks the paragraph until \pard; \pntext is dropped
        {R"({\rtf1{\pntext\f0\'b7\tab}{\*\pn\pnlvlblt\pnf0\pnindent0{\pntxtb\'b7}}\fi-360\li720 one\par)"
         R"({\pntext\'b7\tab}two\par\pard three})",
         R"(li720 fi-360 bullet: "one" / li720 fi-360 bullet: "two" / "three")"},
        {R"({\rtf1{\pntext 1.\tab}{\*\pn\pnlvlbody\pndec{\pntxta .}}a\par b})", R"(numbered: "a" / numbered: "b")"},
        {R"({\rtf1{\listtext\'b7\tab}\ls1\ilvl0 a\par\pard b})", R"(bullet: "a" / "b")"},
        // characters through the code page, and \u with \uc
        {R"({\rtf1\ansi caf\'e8 \'80\'96})", "\"caf\u00E8 \u20AC\u2013\""},
        {R"({\rtf1\ansi\ansicpg1250 \'e8})", "\"\u010D\""},
        {R"({\rtf1{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset238 Arial CE;}}\f0\'e8\f1\'e8})",
         "\"\u00E8\"{Arial} \"\u010D\"{Arial CE}"},
        {R"({\rtf1 \u8364?\u-3913?x})", "\"\u20AC\uF0B7x\""},
        {R"({\rtf1\uc0\u8364 x\uc2\u8364\'80\'80y{\uc1\u937?}?})", "\"\u20ACx\u20ACy\u03A9?\""},
        {R"({\rtf1 \u-10179?\u-8704?})", "\"\U0001F600\""},
        {R"({\rtf1 a\'zb})", R"("azb")"},  // a \' without its digits is no character
        // escapes and special characters
        {R"({\rtf1 \{keepn\} a\\b\~c\tab d\emdash\bullet})", "\"{keepn} a\\b\u00A0c\\td\u2014\u2022\""},
        // hidden text is left out, a tab inside it too; \v0, \plain and the group's end show again
        {R"({\rtf1\pard\tx1000 a{\v \{linkID=1\}\tab}\tab b\v c\v0 d\v e\plain f})", R"(tx1000: "a\tbdf")"},
        // destinations that are dropped, words that are skipped
        {R"({\rtf1{\stylesheet{\s0 Normal;}}{\info{\title T}}{\*\generator W;}{\*\unknown hidden}a\foo7 b})",
         R"("ab")"},
        {R"({\rtf1 a{\pict\wmetafile8 0123abcd}{\*\shppict{\pict 00}}b{\field{\*\fldinst HYPERLINK x}{\fldrslt c}}})",
         R"("abc")"},
        {"{\\rtf1 a{\\*\\blob\\bin4 }}{x}b}", R"("ab")"},
        // a table's text is kept: a cell ends with a tab, a row with a paragraph
        {R"({\rtf1\trowd\cellx1000\cellx2000\intbl a\cell b\cell\row\pard c})", R"("a\tb\t" / "c")"},
        // blanks and anything but braces may follow the document
        {"  \r\n{\\rtf1 a}\r\nx", R"("a")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.rtf).toStdString(), c.document) << c.rtf;
}

TEST(RichText, ErrorsNameThePositionAndKeepTheDocument)
{
    struct Case {
        const char* rtf;
        const char* error;
    };
    // Positions are 1-based and leading blanks are skipped first: in "\r\n {\rt}" the brace is the
    // fourth character, so position 4 is reported. For an unclosed group, the innermost open brace
    // is named: in "{\rtf1 {\b a\par" that is the brace at 8. A brace of either kind after the
    // final "}" is an error, while other text there is ignored.
    const Case cases[] = {
        {"", "The text is not RTF: \"{\\rtf\" expected at position 1"},
        {"Hello {\\rtf1}", "The text is not RTF: \"{\\rtf\" expected at position 1"},
        {"\r\n {\\rt}", "The text is not RTF: \"{\\rtf\" expected at position 4"},
        {"\x89PNG\r\n", "The text is not RTF: \"{\\rtf\" expected at position 1"},
        {"{\\rtf1 {\\b a}", "Unbalanced braces in the RTF text: the \"{\" at position 1 is never closed"},
        {"{\\rtf1 {\\b a\\par", "Unbalanced braces in the RTF text: the \"{\" at position 8 is never closed"},
        {"{\\rtf1 a}}", "Unbalanced braces in the RTF text: the \"}\" at position 10 stands after the document's end"},
        {"{\\rtf1 a} {b}",
         "Unbalanced braces in the RTF text: the \"{\" at position 11 stands after the document's end"},
    };
    for (const Case& c : cases) {
        QTextDocument document;
        // The document holds text and is marked modified beforehand, so the checks below show that
        // a failed read changes neither.
        document.setPlainText(QStringLiteral("kept"));
        document.setModified(true);
        try {
            RtfToDocument(c.rtf, document);
            ADD_FAILURE() << "no error for " << c.rtf;
        } catch (const ERtfError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.error));
        }
        EXPECT_EQ(document.toPlainText(), QStringLiteral("kept")) << c.rtf;
        EXPECT_TRUE(document.isModified()) << c.rtf;
    }
    // Like the reader, IsRtfText skips leading blanks; "{\rt" is too short to hold the "{\rtf"
    // that both require.
    EXPECT_TRUE(IsRtfText(" \r\n{\\rtf1}"));
    EXPECT_FALSE(IsRtfText("{\\rt"));
}

namespace {

// A document with every part of the subset, built through the cursor as the editor does.
void FillSample(QTextDocument& document)
{
    // The default font matches the plain format, so plain runs carry the same family and size as
    // the document.
    document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    QTextCursor cursor(&document);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Arial")});
    plain.setFontPointSize(10);
    QTextCharFormat title = plain;
    title.setFontPointSize(14);
    title.setFontWeight(QFont::Bold);
    title.setForeground(QColor(0, 0, 255));
    QTextCharFormat other = plain;
    other.setFontFamilies({QStringLiteral("Times New Roman")});
    other.setFontItalic(true);
    other.setFontUnderline(true);
    other.setFontStrikeOut(true);

    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    // The braces and the backslash in this text must be escaped by the writer to read back as
    // text.
    cursor.insertText(QStringLiteral("Title {keepn} \\ back"), title);
    QTextBlockFormat indented;
    indented.setLeftMargin(48);
    indented.setTextIndent(-24);
    indented.setRightMargin(12);
    indented.setAlignment(Qt::AlignRight);
    indented.setTabPositions(
        {QTextOption::Tab(200, QTextOption::LeftTab), QTextOption::Tab(400, QTextOption::LeftTab)});
    cursor.insertBlock(indented);
    cursor.insertText(QStringLiteral("col\tumns "), plain);
    // Covers a code-page letter, the euro sign, a character from the 16-bit range outside the code
    // page, one beyond 16 bits, and U+2028, the character Qt uses for a line break inside a
    // paragraph.
    cursor.insertText(QString::fromUtf8("Sì € Ω 漢 😀\u2028next line"), other);
    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    cursor.insertBlock(justified);
    cursor.insertText(QStringLiteral("bullet one"), plain);
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    // createList makes the current "bullet one" block the first item, and the next insertBlock
    // continues the same list.
    cursor.createList(bullets);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("bullet two"), plain);
    // A default block format leaves the bullet list, and createList then starts a decimal list for
    // "first".
    cursor.insertBlock(QTextBlockFormat());
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    cursor.createList(numbers);
    cursor.insertText(QStringLiteral("first"), plain);
    // A final empty paragraph with the title format, making six blocks: title, indented, two
    // bullets, the numbered one and this one.
    cursor.insertBlock(QTextBlockFormat(), title);
}

}  // namespace

TEST(RichText, WriterAndReaderKeepTheDocument)
{
    QTextDocument document;
    FillSample(document);
    const QString expected = DescribeDocument(document);
    ASSERT_EQ(document.blockCount(), 6);

    const QByteArray rtf = DocumentToRtf(document);
    // The writer's output must be plain ASCII; everything else goes out as escapes.
    for (char c : rtf)
        ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\u-10179?\\u-8704?"));  // a character beyond 16 bits, as its two halves
    EXPECT_TRUE(rtf.contains("S\\'ec \\'80 \\u937?"));

    QTextDocument again;
    // Both documents then start from the same default font, so runs that rely on it describe the
    // same way.
    again.setDefaultFont(document.defaultFont());
    RtfToDocument(rtf, again);
    EXPECT_EQ(DescribeDocument(again).toStdString(), expected.toStdString());
    // Reading must leave no undo step behind.
    EXPECT_FALSE(again.isUndoAvailable());
    // a second pass writes the same text
    EXPECT_EQ(DocumentToRtf(again).toStdString(), rtf.toStdString());
}

TEST(RichText, UnrtfReadsWhatWeWrite)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    ASSERT_FALSE(unrtf.isEmpty()) << "unrtf is in scripts/packages.txt";
    QTextDocument document;
    FillSample(document);
    TempFolder folder;
    folder.Write(QStringLiteral("sample.rtf"), DocumentToRtf(document));
    // Runs unrtf in the given mode on the written file and waits at most 30 seconds; a non-zero
    // exit prints its error output.
    auto run = [&](const char* mode) {
        QProcess process;
        process.start(unrtf, {QString::fromLatin1(mode), folder.File(QStringLiteral("sample.rtf"))});
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const QString text = run("--text");
    // "col" and "umns" are checked apart because the tab between them may come out differently.
    for (const char* words : {"Title {keepn} \\ back", "col", "umns", "bullet one", "bullet two", "first", "next line"})
        EXPECT_TRUE(text.contains(QLatin1String(words))) << words << "\n" << text.toStdString();
    const QString html = run("--html");
    const qsizetype title = html.indexOf(QStringLiteral("Title {keepn} \\ back"));
    // The bold title must sit between "<b>" and "</b>".
    EXPECT_LT(html.indexOf(QStringLiteral("<b>")), title) << html.toStdString();
    EXPECT_GT(html.indexOf(QStringLiteral("</b>")), title) << html.toStdString();
    // The title's blue (0, 0, 255) must come through as a font colour.
    EXPECT_TRUE(html.contains(QStringLiteral("color=\"#0000ff\""))) << html.toStdString();
    // The euro sign must come through to the HTML as an entity.
    EXPECT_TRUE(html.contains(QStringLiteral("&euro;"))) << html.toStdString();
}
