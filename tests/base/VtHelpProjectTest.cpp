/*
 * Exercises the help-project functions. A project file is a list of CRLF-ended lines in ANSI
 * encoding, built here by ProjectLines from a head of settings, the topics, and then windows,
 * contexts and link definitions. The tests read such a file into THelpPrjOptions and write it back
 * with topics ordered by ID. They also reject malformed counts, add and replace topics and context
 * lines, and check how line breaks, non-Latin characters and the shared RTF fragments are written.
 */
#include "VtHelpProject.h"

#include "Files.h"
#include "TestUtils.h"
#include "TextCodecs.h"
#include "VtMultiLanguage.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// Each topic in file order holds its ID, context, title, keywords, blanks, the status, more
// blanks, a boolean field, the row count and then that many RTF rows. The second topic's group
// opens in one row and closes in the next, giving two rows; the first has one. ID 20 is listed
// before ID 10 so that the writer's sorting shows.
const QStringList SecondTopic = {"20",    "IDH_20", "Second",         "k2", "", "", "", "Writing", "", "", "",
                                 "FALSE", "2",      "{\\rtf1 second", "}"};
const QStringList FirstTopic = {"10",      "IDH_10", "First", "k1", "",      "",  "",
                                "Writing", "",       "",      "",   "FALSE", "1", "{\\rtf1 first}"};

// A project as the authoring tool writes it, one link and two topics, in the given order.
QStringList ProjectLines(const QStringList& topics = SecondTopic + FirstTopic)
{
    // Forty-six head lines run from the help file name, through the title at index 5, to settings
    // such as the HTML background at index 19 and the window height at 31. Topics follow from
    // index 46, so the first listed topic's row count sits at index 58.
    const QStringList head = {"Project.hlp", "8", "...", "0", "1", "My help", "", "Cit", "(c) Me", "FALSE", "0x410", "",
                              // configuration and baggage
                              "1", "BrowseButtons()", "0",
                              // generate include ... favourite tabs
                              "FALSE", "out", "TRUE", "PNG", "16777215", "0", "255", "128", "255", "", "TRUE", "FALSE",
                              "TRUE",
                              // window position, flags, format
                              "10", "20", "300", "400", "TRUE", "FALSE", "1", "TRUE", "FALSE", "Contents",
                              "Contents of", "Index", "Index of", "Next", "Previous", "FALSE", "", "2"};
    // After the topics come one window line, two dummy values, two context lines and one link
    // definition, whose last field, 8, reads back as HelpLink8.
    const QStringList tail = {// windows, dummies, contents
                              "1", "main=,,,,", "0", "0", "2", "1 Tables=IDH_10", "2 Fields",
                              // links
                              "1", "Link", "3", "Arial", "1", "10", "2", "B", "3", "4", "5", "6", "7", "8"};
    return head + topics + tail;
}

QString ProjectText(const QStringList& lines)
{
    // Every line, including the last one, ends with CRLF.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QStringList WrittenLines(const test::TempFolder& folder, const QString& name)
{
    // Decodes the written bytes as ANSI, checks for the trailing CRLF and drops it before
    // splitting, so the result lines up with ProjectLines without an empty last entry.
    QString text = DecodeText(folder.Read(name), TEncoding::ANSI);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

// A topic's rows joined with the RTF head, and whether its braces are balanced.
bool BalancedRtf(const QStringList& rows)
{
    // Counts group depth across the text. A backslash skips the character after it, so \{ and \}
    // are not counted, and a closing brace met before its opening one fails at once.
    int depth = 0;
    const QString text = RtfHeader + RtfColorTable + rows.join(QString());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\') {
            ++i;  // an escaped brace is no group
            continue;
        }
        depth += text[i] == u'{' ? 1 : text[i] == u'}' ? -1 : 0;
        if (depth < 0)
            return false;
    }
    return depth == 1;  // the topic's own "{\rtf1" group stays open across the head
}

}  // namespace

TEST(HelpProject, ReadsAndWritesBackWithTopicsSortedById)
{
    test::TempFolder folder;
    // The project is stored as ANSI bytes, the encoding the reader decodes.
    folder.Write(QStringLiteral("in.hsc"), EncodeText(ProjectText(ProjectLines()), TEncoding::ANSI));
    THelpPrjOptions project;
    // Topics keep file order after reading, so ID 20 comes first, with its two rows counted.
    ReadHelpProject(project, folder.File(QStringLiteral("in.hsc")));
    EXPECT_EQ(project.Title, QStringLiteral("My help"));
    EXPECT_EQ(project.Html_Background, 16777215);
    EXPECT_EQ(project.HTML_Help_Win_Pos_H, 400);
    ASSERT_EQ(project.Topics.size(), 2);
    EXPECT_EQ(project.Topics[0].ID, 20);
    EXPECT_EQ(project.Topics[0].RowCount, 2);
    EXPECT_EQ(project.Context_Lines, QStringList({"1 Tables=IDH_10", "2 Fields"}));
    ASSERT_EQ(project.Link_defs.size(), 1);
    EXPECT_EQ(project.Link_defs[0].HelpLink8, 8);

    // Writing empties the topic list, as the next check shows.
    WriteHelpProject(project, folder.File(QStringLiteral("out.hsc")));
    EXPECT_TRUE(project.Topics.isEmpty());  // emptied, and usable again
    // Adding a topic after the write shows the record can be filled again; the file written above,
    // compared next, does not change.
    AddHelpTopic(1, {QStringLiteral("{x}")}, project, QStringLiteral("IDH_"), {}, {}, {}, {});

    // The written lines equal the input with the two topics swapped, because the writer orders
    // topics by ID.
    EXPECT_EQ(WrittenLines(folder, QStringLiteral("out.hsc")), ProjectLines(FirstTopic + SecondTopic));

    // What was written reads back to the same project.
    THelpPrjOptions again;
    ReadHelpProject(again, folder.File(QStringLiteral("out.hsc")));
    EXPECT_EQ(again.Topics[0].ID, 10);
    // HelpProjectText of the re-read project equals the file's text exactly, so the text builder
    // and the writer produce the same format.
    EXPECT_EQ(HelpProjectText(again), DecodeText(folder.Read(QStringLiteral("out.hsc")), TEncoding::ANSI));
}

TEST(HelpProject, BadFilesRaiseAndKeepWhatWasRead)
{
    struct Case {
        int line;
        QString replacement;
    } cases[] = {{1, QStringLiteral("eight")}, {58, QStringLiteral("2x")}};
    for (const Case& c : cases) {
        QStringList lines = ProjectLines();
        lines[c.line] = c.replacement;  // the number of lines after the title, or of a topic's rows
        THelpPrjOptions project;
        // Reading from text needs no file; a count that is not a number raises EInOutError.
        EXPECT_THROW(ReadHelpProjectText(project, ProjectText(lines)), EInOutError) << c.line;
    }
    THelpPrjOptions project;
    // The first 70 lines are the 46 head lines, the 15 lines of topic 20 and 9 of the 14 lines of
    // topic 10, so the file ends inside the second topic.
    QStringList cut = ProjectLines().mid(0, 70);
    try {
        ReadHelpProjectText(project, ProjectText(cut));
        FAIL() << "a file ending early raises";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Read beyond end of file"));
    }
    // Reading does not roll back: whatever was parsed before the end stays in the record.
    EXPECT_EQ(project.Title, QStringLiteral("My help"));
    EXPECT_EQ(project.Topics.size(), 2);  // the second one partly read
}

TEST(HelpProject, AddingTopicsAndContents)
{
    THelpPrjOptions project;
    // After the rows come the context prefix, title, keywords, a sequence text and the A keywords;
    // the context becomes prefix plus ID, IDH_5.
    AddHelpTopic(5, {QStringLiteral("{\\rtf1 a"), QStringLiteral("b")}, project, QStringLiteral("IDH_"),
                 QStringLiteral("Five"), QStringLiteral("kw"), QStringLiteral("seq"), QStringLiteral("ak"));
    AddHelpTopic(3, {QStringLiteral("{\\rtf1 c}")}, project, QStringLiteral("IDH_"), QStringLiteral("Three"), {}, {},
                 {});
    ASSERT_EQ(project.Topics.size(), 2);
    const THelpTopic& five = project.Topics[0];
    EXPECT_EQ(five.Context, QStringLiteral("IDH_5"));
    EXPECT_EQ(five.Status, QStringLiteral("Writing"));
    EXPECT_EQ(five.Bool, QStringLiteral("FALSE"));
    EXPECT_EQ(five.A_Keywords, QStringLiteral("ak"));
    EXPECT_EQ(five.Rows.last(), RtfFmtNormal + QStringLiteral("\\par  }"));  // closing row added
    // The two given rows leave the {\rtf1 group open, so a closing row is appended and counted,
    // giving 3.
    EXPECT_EQ(five.RowCount, 3);
    EXPECT_EQ(project.Topics[1].RowCount, 1);  // its last row closes the group
    EXPECT_TRUE(BalancedRtf(five.Rows));

    // The same ID keeps its place and takes the new fields and rows.
    AddHelpTopic(5, {QStringLiteral("{\\rtf1 new}")}, project, QStringLiteral("P"), QStringLiteral("Again"), {}, {},
                 {});
    // Adding ID 5 again replaces that topic in place instead of appending, and any field not
    // passed is now empty.
    ASSERT_EQ(project.Topics.size(), 2);
    EXPECT_EQ(project.Topics[0].Title, QStringLiteral("Again"));
    EXPECT_EQ(project.Topics[0].Keywords, QString());
    QStringList rows;
    GetHelpTopicText(5, project, rows);
    // Only the new rows come back; balanced input gets no closing row.
    EXPECT_EQ(rows, QStringList{QStringLiteral("{\\rtf1 new}")});

    // No rows: refused before the project changes.
    EXPECT_THROW(AddHelpTopic(7, {}, project, {}, {}, {}, {}, {}), EStringListError);
    EXPECT_EQ(project.Topics.size(), 2);
    {
        // The language is held at English inside this block so the error text can be compared word
        // for word.
        test::Override<TAppLanguage> english(GetCurrentLanguage, SetCurrentLanguage, mlEnglish);
        // TextOrError gives the raised exception as its class name followed by its message.
        EXPECT_EQ(test::TextOrError([&] {
                      GetHelpTopicText(9, project, rows);
                      return QString();
                  }),
                  QStringLiteral("EStringListError: Error: help page 9 not found"));
    }

    // The last argument is the topic ID: 5 produces "1 Tables=IDH_5", while 0 leaves the line
    // without a target.
    AddHelpContext(project, 1, QStringLiteral("Tables"), QStringLiteral("IDH_"), 5);
    AddHelpContext(project, 2, QStringLiteral("Fields"), QStringLiteral("IDH_"), 0);
    EXPECT_EQ(project.Context_Lines, QStringList({"1 Tables=IDH_5", "2 Fields"}));
}

TEST(HelpProject, LineBreaksAndForeignCharactersNeverShiftTheFile)
{
    test::TempFolder folder;
    THelpPrjOptions project;
    // A single-line field with a line break, to check it cannot split into two file lines.
    project.Title = QStringLiteral("Two\r\nlines");
    // Rows mix a Windows-1252 letter, a CJK character and a character outside the BMP, and one row
    // has both CRLF and bare LF breaks.
    AddHelpTopic(1, {QStringLiteral("{\\rtf1 è \u4E2D\U0001F600"), QStringLiteral("one\r\ntwo\nthree}")}, project,
                 QStringLiteral("IDH_"), QStringLiteral("T"), {}, {}, {});
    WriteHelpProject(project, folder.File(QStringLiteral("p.hsc")));
    const QByteArray bytes = folder.Read(QStringLiteral("p.hsc"));
    EXPECT_TRUE(bytes.contains("{\\rtf1 \xE8 \\u20013?\\u-10179?\\u-8704?\r\none\r\ntwo\r\nthree}\r\n"));

    THelpPrjOptions back;
    ReadHelpProject(back, folder.File(QStringLiteral("p.hsc")));
    // The title's line break comes back as two spaces, so the title stays on one line.
    EXPECT_EQ(back.Title, QStringLiteral("Two  lines"));
    ASSERT_EQ(back.Topics.size(), 1);
    // The breaks split the second row into three lines, which read back as separate rows: 1 + 3 =
    // 4.
    EXPECT_EQ(back.Topics[0].RowCount, 4);
    EXPECT_EQ(back.Topics[0].Rows.last(), QStringLiteral("three}"));
    // No link definitions were added, and none are read back.
    EXPECT_TRUE(back.Link_defs.isEmpty());

    // A single-line value that Windows-1252 cannot hold is refused; the old file stays.
    back.Title = QStringLiteral("\u4E2D");
    // A title that Windows-1252 cannot encode makes the write raise EWriteError.
    EXPECT_THROW(WriteHelpProject(back, folder.File(QStringLiteral("p.hsc"))), EWriteError);
    // The existing file's bytes are unchanged by the failed write.
    EXPECT_EQ(folder.Read(QStringLiteral("p.hsc")), bytes);
    EXPECT_EQ(back.Topics.size(), 1);  // a failed write leaves the record as it was
}

TEST(HelpProject, RtfPiecesHaveBothNames)
{
    EXPECT_TRUE(RtfHeader.startsWith(QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans")));
    EXPECT_TRUE(RtfHeader.contains(QStringLiteral("{\\F4\\froman Times New Roman;}")));
    EXPECT_TRUE(RtfColorTable.endsWith(QStringLiteral("\\red255\\green255\\blue255;}")));
    EXPECT_EQ(RtfColorTable.count(QStringLiteral("\\red")), 16);
    EXPECT_EQ(RtfSeparatorLine, QStringLiteral("\\par \\plain\\f4\\fs16\\cf9\\cf9 \\plain\\f1\\fs16"));
    // Comparing addresses shows the two names refer to one object, not two equal copies.
    EXPECT_EQ(&RtfHeaderRow, &RtfHeader);
    EXPECT_EQ(&RtfSmallStyle, &RtfFmtRedTimes);
    EXPECT_EQ(RtfLabelStyle, QStringLiteral("\\plain\\f1\\fs18\\b"));
    EXPECT_EQ(RtfSectionStyle, QStringLiteral("\\plain\\f1\\fs20\\cf9\\b"));
}

// Initialising a record empties it; the footer row it goes with carries no footer text.
TEST(HelpProject, InitialisedRecordAndItsEmptyFooter)
{
    THelpPrjOptions options;
    AddHelpTopic(7, {QStringLiteral("row")}, options, QStringLiteral("P"), QStringLiteral("T"), {}, {}, {});
    AddHelpContext(options, 1, QStringLiteral("Name"), QStringLiteral("P"), 7);
    // Clears the topic and context lists and resets both counts to zero after a topic and a
    // context were added.
    InitHelpPrjOptions(options);
    EXPECT_EQ(options.Topic_Count, 0);
    EXPECT_TRUE(options.Topics.isEmpty());
    EXPECT_EQ(options.Context_Count, 0);
    EXPECT_TRUE(options.Context_Lines.isEmpty());
    // IndexOfTopic answers -1 for an ID not in the list.
    EXPECT_EQ(options.IndexOfTopic(7), -1);
    // The footer row is a paragraph break, the small style, colour 9 and the normal style, with no
    // text of its own.
    EXPECT_EQ(RtfFooterRow, QStringLiteral("\\par ") + RtfSmallStyle + QStringLiteral("\\cf9 ") + RtfNormalStyle);
}
