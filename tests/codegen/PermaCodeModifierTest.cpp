/*
 * Tests TPermaCodeModifier, which edits the QString it is built on and keeps a parsed model of the
 * code (classes, members, implementation procs) whose offsets follow each edit. Each test copies a
 * source into its own string, places the cursor with SetCursorPos and then inserts, deletes,
 * replaces or searches from there. The results are checked in the string, in the model's offsets,
 * in the edit log and through UndoTo. ReplaceEach is checked against a second modifier that makes
 * the same changes one ReplaceText call at a time on its own copy of the text.
 */
#include "CodeModelFixtures.h"

using namespace corvix;
using namespace codemodel;

namespace {

// A unit holding one class TA with a single Integer field and CR LF line breaks. Each test copies
// it because the modifier writes into the string it is given.
const QString classUnit =
    Unit(QStringLiteral("type\r\n"
                        "  TA = class(TPermaObject)\r\n"
                        "    X: Integer;\r\n"
                        "  end;\r\n"));

}  // namespace

TEST(PermaCodeModifierTest, InsertionAtAnObjectsEdgesFollowsTheMode)
{
    // atStart puts the cursor on the class's start or end offset; startShift and endShift are how
    // far each offset should move when three characters go in there.
    struct Case {
        bool atStart;
        TPermaCodeInsertMode mode;
        qint64 startShift;
        qint64 endShift;
    };
    // In imBefore a position equal to the cursor is pushed behind the inserted text, and in
    // imAfter it stays put. So at the start, imBefore moves both ends by 3 while imAfter moves
    // only the end (the text lands inside the class). At the end, imBefore moves the end by 3 and
    // imAfter moves nothing.
    const Case cases[] = {
        {true, imBefore, 3, 3},
        {true, imAfter, 0, 3},
        {false, imBefore, 0, 3},
        {false, imAfter, 0, 0},
    };
    for (const Case& c : cases) {
        QString text = classUnit;
        // A fresh modifier for each case, so every case starts from the unedited unit and an empty
        // log.
        TPermaCodeModifier modifier(text);
        TPermaCodeClass* cls = modifier.FindClass(QStringLiteral("TA"));
        const TPermaTextPos start = cls->StartPos();
        const TPermaTextPos end = cls->EndPos();
        modifier.SetInsertMode(c.mode);
        modifier.SetCursorPos(c.atStart ? start.Offset : end.Offset);
        modifier.InsertText(QStringLiteral("abc"));
        EXPECT_EQ(cls->StartPos().Offset, start.Offset + c.startShift);
        EXPECT_EQ(cls->EndPos().Offset, end.Offset + c.endShift);
        // Line and column numbers are not renumbered.
        EXPECT_EQ(cls->StartPos().Line, start.Line);
        // One InsertText call makes exactly one log entry.
        EXPECT_EQ(modifier.EditLog().size(), 1);
    }
}

TEST(PermaCodeModifierTest, DeletionMovesPositionsInsideItToItsStart)
{
    QString text = classUnit;
    TPermaCodeModifier modifier(text);
    TPermaCodeClass* cls = modifier.FindClass(QStringLiteral("TA"));
    TPermaCodeMember* field = cls->Fields()[0];
    const qint64 start = cls->StartPos().Offset;
    const qint64 fieldStart = field->StartPos().Offset;
    // From the class's start: the start stays where it was, behind it all moves back.
    modifier.SetCursorPos(start);
    // Removes the two characters at the class start, which lies on the range's first character, so
    // that offset stays while the field's start moves back by 2.
    modifier.DeleteText(2);
    EXPECT_EQ(cls->StartPos().Offset, start);
    EXPECT_EQ(field->StartPos().Offset, fieldStart - 2);
    // A range holding the field's start: the start goes to the range's start.
    modifier.SetCursorPos(fieldStart - 4);
    modifier.DeleteText(6);
    EXPECT_EQ(field->StartPos().Offset, fieldStart - 4);
    EXPECT_EQ(text.mid(fieldStart - 4, 7), QStringLiteral("nteger;"));
}

TEST(PermaCodeModifierTest, CloseGapRemovesBlankLinesOnly)
{
    struct Case {
        const char* text;
        int cursor;
        int calls;
        const char* result;
    };
    // Each call removes one whole blank or whitespace-only line at the cursor. Two calls clear
    // both blank lines in the first case but leave one of three in the second. A line with code,
    // or a cursor that is not at a line start (the last case, offset 12 sits on the CR after
    // trailing spaces), changes nothing. Offset 12 is the first line start after "library U;\r\n";
    // with LF alone it is 11.
    const Case cases[] = {
        {"library U;\r\n   \r\n\r\nX", 12, 2, "library U;\r\nX"},
        {"library U;\r\n\r\n\r\n\r\nX", 12, 2, "library U;\r\n\r\nX"},
        {"library U;\r\n  X;\r\n", 14, 2, "library U;\r\n  X;\r\n"},
        {"library U;\n  \n\nX", 11, 2, "library U;\nX"},
        {"library U;  \r\nX", 12, 1, "library U;  \r\nX"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.text);
        // A library's text after its heading is not read.
        TPermaCodeModifier modifier(text);
        modifier.SetCursorPos(c.cursor);
        for (int i = 0; i < c.calls; ++i)
            modifier.CloseGap();
        EXPECT_EQ(text, QString::fromLatin1(c.result)) << c.text;
    }
}

TEST(PermaCodeModifierTest, WrappingKeepsLinesWithinColumn80)
{
    struct Case {
        QString line;
        QString insert;
        QString result;
    };
    const QString seventy = QStringLiteral("  ") + QString(67, u'A') + u';';
    // The first line is 70 columns wide; ", Alpha," brings it to 77, and " Beta" would reach 82,
    // so the break comes before Beta and the space before it is dropped. In the second case " +"
    // ends at column 69 and the 14-column string would pass 80, so the string starts the next line
    // whole, with its comment.
    const Case cases[] = {
        // At column 70 the first break comes after ten columns, indented like the line.
        {QStringLiteral("  uses ") + QString(62, u'A') + u';', QStringLiteral(", Alpha, Beta"),
         QStringLiteral("  uses ") + QString(62, u'A') + QStringLiteral(", Alpha,\r\n  Beta;")},
        // Strings and comments are never broken.
        {QStringLiteral("  X := ") + QString(60, u'B') + u';', QStringLiteral(" + 'a b c d e f' {x y}"),
         QStringLiteral("  X := ") + QString(60, u'B') + QStringLiteral(" +\r\n  'a b c d e f' {x y};")},
        // Beyond column 80 every piece still gets a line.
        {QStringLiteral("  ") + QString(90, u'C') + u';', QStringLiteral(", D, E"),
         QStringLiteral("  ") + QString(90, u'C') + QStringLiteral(",\r\n  D, E;")},
    };
    for (const Case& c : cases) {
        // The heading with its CR LF is 12 characters, which is why the body line begins at offset
        // 12.
        QString text = QStringLiteral("library U;\r\n") + c.line + QStringLiteral("\r\n");
        TPermaCodeModifier modifier(text);
        // Places the cursor just before the line's final ';', so the inserted text ends up ahead
        // of it.
        modifier.SetCursorPos(12 + c.line.size() - 1);
        // The second argument asks InsertText to wrap the inserted pieces.
        modifier.InsertText(c.insert, true);
        // Drops the heading and the trailing CR LF, leaving only the wrapped line or lines.
        EXPECT_EQ(text.mid(12).chopped(2), c.result);
    }
}

TEST(PermaCodeModifierTest, FindTextAndEnterCommentBackwards)
{
    QString text = QStringLiteral("library U;\r\n{ TFoo } endd; end;\r\n");
    TPermaCodeModifier modifier(text);
    // "endd;" holds no "end;", so this finds the last "end;" and puts the cursor just behind it.
    modifier.SetCursorPos(text.indexOf(QStringLiteral("end;")) + 4);
    EXPECT_TRUE(modifier.FindText(QStringLiteral("end"), true));
    EXPECT_EQ(modifier.CursorPos(), text.indexOf(QStringLiteral("end;")));
    // Searching backwards from the start of "end;" skips the match at the cursor and finds "endd",
    // so the search ignores case and also matches inside a longer word.
    EXPECT_TRUE(modifier.FindText(QStringLiteral("END"), true));
    EXPECT_EQ(modifier.CursorPos(), text.indexOf(QStringLiteral("endd")));
    const qint64 at = modifier.CursorPos();
    EXPECT_FALSE(modifier.FindText(QStringLiteral("begin"), true));
    EXPECT_EQ(modifier.CursorPos(), at);
    // Backwards from "endd" the nearest comment is "{ TFoo }"; the cursor goes just inside its
    // opening brace.
    EXPECT_TRUE(modifier.EnterComment(true));
    EXPECT_EQ(modifier.CursorPos(), text.indexOf(u'{') + 1);
    modifier.SetCursorPos(5);
    // Offset 5 lies in "library", with no comment before it, so the call fails and the cursor does
    // not move.
    EXPECT_FALSE(modifier.EnterComment(true));
    EXPECT_EQ(modifier.CursorPos(), 5);
}

TEST(PermaCodeModifierTest, LineFeedUnitsGetLineFeedsAndUndoRestoresText)
{
    QString text =
        QStringLiteral("unit U;\ninterface\ntype\n  TA = class(TPermaObject)\n  end;\nimplementation\nend.\n");
    const QString original = text;
    TPermaCodeModifier modifier(text);
    // The line break style is taken from the text, which here uses LF only.
    EXPECT_EQ(modifier.LineBreak(), QStringLiteral("\n"));
    // Offset 8 is the start of the second line, right after "unit U;\n".
    modifier.SetCursorPos(8);
    // The CR LF in the inserted text comes out as LF, matching the unit.
    modifier.InsertText(QStringLiteral("{ a }\r\n"));
    modifier.InsertNewLine(2);
    EXPECT_TRUE(text.startsWith(QStringLiteral("unit U;\n{ a }\n\n\ninterface")));
    modifier.SetCursorPos(0);
    // From offset 0 SkipLine moves to the start of the next line, offset 8.
    EXPECT_TRUE(modifier.SkipLine());
    EXPECT_EQ(modifier.CursorPos(), 8);
    // Replaces the five characters "{ a }" at the cursor with "{ bb }".
    modifier.ReplaceText(5, QStringLiteral("{ bb }"));
    // Keeps only the first logged edit, the insertion, so both the new lines and the replacement
    // are gone.
    modifier.UndoTo(1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("unit U;\n{ a }\ninterface")));
    modifier.UndoTo(0);
    EXPECT_EQ(text, original);
    ExpectFreshSpans(modifier);
}

TEST(PermaCodeModifierTest, ReplaceEachIsReplaceTextAtEachInTurn)
{
    // Six "TA" words: the class name, the field type and the method result in the interface, and
    // the "{ TA }" comment, the "TA." qualifier and the result type in the implementation.
    const QString crlf = Unit(QStringLiteral("type\r\n  TA = class(TPermaObject)\r\n    X: TA;\r\n"
                                             "    function F: TA;\r\n  end;\r\n"),
                              QStringLiteral("{ TA }\r\n\r\nfunction TA.F: TA;\r\nbegin\r\nend;\r\n"));
    QString lf = crlf;
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Every "TA" as a word, in text order.
    const auto words = [](const QString& text) {
        QList<qint64> found;
        for (qsizetype at = text.indexOf(QStringLiteral("TA")); at >= 0;
             at = text.indexOf(QStringLiteral("TA"), at + 1))
            if (!text.at(at - 1).isLetterOrNumber() && !text.at(at + 2).isLetterOrNumber())
                found.append(at);
        return found;
    };
    // Start and end offsets of every class, member and implementation proc in model order, so that
    // two modifiers' models can be compared.
    const auto spans = [](const TPermaCodeModifier& modifier) {
        QList<qint64> list;
        for (int i = 0; i < modifier.Module()->ClassCount(); ++i) {
            TPermaCodeClass* cls = modifier.Module()->Classes(i);
            list << cls->StartPos().Offset << cls->EndPos().Offset;
            for (TPermaCodeMember* member : cls->Members())
                list << member->StartPos().Offset << member->EndPos().Offset;
        }
        TPermaCodeSection* section = modifier.Module()->ImplementationSection();
        for (int i = 0; i < section->ProcCount(); ++i)
            list << section->Procs(i)->StartPos().Offset << section->Procs(i)->EndPos().Offset;
        return list;
    };
    struct Case {
        const char* name;
        bool reversed;
        const char* str;
        TPermaCodeInsertMode mode;
        // Undone where a name is left: the model is read again.
        bool undone;
        // The text alone in a block with room to grow, not shared with the original (which,
        // shared, must stay as it is).
        bool room = false;
    };
    const Case cases[] = {
        {"longer", false, "TLonger", imAfter, true},
        {"longer, inserted before", false, "TLonger", imBefore, true},
        {"longer, in a block with room", false, "TLonger", imAfter, true, true},
        {"shorter", false, "Q", imAfter, true},
        {"shorter, in a block of its own", false, "Q", imAfter, true, true},
        {"emptied", false, "", imBefore, false},
        {"emptied, in a block of its own", false, "", imBefore, false, true},
        {"same length", false, "TB", imAfter, true},
        {"not in order", true, "TLonger", imAfter, true},
        {"line breaks", false, "T\r\nA", imAfter, false},
        {"line breaks, in a block with room", false, "T\r\nA", imAfter, false, true},
    };
    for (const QString& original : {crlf, lf})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (original == lf ? " LF" : " CR LF"));
            QList<qint64> positions = words(original);
            ASSERT_EQ(positions.size(), 6);
            if (c.reversed)
                std::reverse(positions.begin(), positions.end());
            // Built from the raw characters so that it shares no data with original, while text =
            // original does (QString is implicitly shared); the check after ReplaceEach shows that
            // the edits never reach original.
            const QString unshared(original.constData(), original.size());
            QString text = original;
            // Reserving gives text its own buffer with spare capacity, so ReplaceEach works on a
            // string that is no longer shared.
            if (c.room)
                text.reserve(2 * original.size());
            TPermaCodeModifier modifier(text);
            modifier.SetInsertMode(c.mode);
            modifier.ReplaceEach(positions, 2, QString::fromLatin1(c.str));
            EXPECT_EQ(original, unshared);
            // The same made from the back, where each offset holds as found.
            QString expected = original;
            TPermaCodeModifier oneByOne(expected);
            oneByOne.SetInsertMode(c.mode);
            QList<qint64> fromTheBack = positions;
            // Sorting descending means each ReplaceText call changes text only behind the later
            // (lower) offsets, so every offset from words() still holds when it is used.
            std::sort(fromTheBack.rbegin(), fromTheBack.rend());
            for (const qint64 pos : fromTheBack) {
                oneByOne.SetCursorPos(pos);
                oneByOne.ReplaceText(2, QString::fromLatin1(c.str));
            }
            EXPECT_EQ(text, expected);
            EXPECT_EQ(spans(modifier), spans(oneByOne));
            // The log holds each change in list order: undoing all but the first leaves it alone.
            ASSERT_EQ(modifier.EditLog().size(), positions.size());
            // A modifier that makes only the edit for the list's first position; it is what
            // UndoTo(1) must leave.
            QString first = original;
            TPermaCodeModifier firstOnly(first);
            firstOnly.SetCursorPos(positions[0]);
            firstOnly.ReplaceText(2, QString::fromLatin1(c.str));
            // The cursor ends just behind the text put in by the last logged edit.
            EXPECT_EQ(modifier.CursorPos(), modifier.EditLog().last().Pos + modifier.EditLog().last().InsertedLength);
            if (!c.undone)
                continue;
            modifier.UndoTo(1);
            EXPECT_EQ(text, first);
            modifier.UndoTo(0);
            EXPECT_EQ(text, original);
        }
    // Offsets that overlap or leave the text change nothing.
    for (const QList<qint64>& wrong : {QList<qint64>{10, 11}, QList<qint64>{10, qint64(crlf.size()) - 1}}) {
        QString text = crlf;
        TPermaCodeModifier modifier(text);
        EXPECT_THROW(modifier.ReplaceEach(wrong, 2, QStringLiteral("abc")), EPermaCodeError);
        EXPECT_EQ(text, crlf);
        EXPECT_TRUE(modifier.EditLog().isEmpty());
    }
}

// Runs that touch one another (each starts where the one before ends) come out as ReplaceText at
// each gives them, whatever they grow or shrink by: alone, or between runs apart.
TEST(PermaCodeModifierTest, ReplaceEachOfTouchingRunsIsReplaceTextAtEach)
{
    const qint64 at = classUnit.indexOf(QStringLiteral("TPermaObject"));
    const qint64 type = classUnit.indexOf(QStringLiteral("Integer"));
    // Runs of two that touch at +2: three in a row; a touching pair followed by a separate pair; a
    // lone run followed by a pair and then a run apart; and a lone run followed by three touching
    // ones.
    const QList<QList<qint64>> lists{{at, at + 2, at + 4},
                                     {at, at + 2, type, type + 2},
                                     {at, at + 6, at + 8, type},
                                     {at + 4, type, type + 2, type + 4}};
    for (const QList<qint64>& positions : lists)
        for (const char* str : {"Q", "Long", "", "Pe"}) {
            SCOPED_TRACE(std::string(str) + " " + std::to_string(positions.size()));
            QString text = classUnit;
            TPermaCodeModifier modifier(text);
            modifier.ReplaceEach(positions, 2, QString::fromLatin1(str));
            QString expected = classUnit;
            TPermaCodeModifier oneByOne(expected);
            for (auto pos = positions.crbegin(); pos != positions.crend(); ++pos) {
                oneByOne.SetCursorPos(*pos);
                oneByOne.ReplaceText(2, QString::fromLatin1(str));
            }
            EXPECT_EQ(text, expected);
            const qint64 growth = qint64(std::strlen(str)) - 2;
            // The last edit lands at back + (n - 1) * growth and adds 2 + growth characters. For
            // "Long" at at, at + 2 and at + 4 (growth 2) the cursor is at + 4 + 6 + 2 = at + 12,
            // the end of the third "Long".
            EXPECT_EQ(modifier.CursorPos(), positions.back() + positions.size() * growth + 2);
            ExpectFreshSpans(modifier);
            ASSERT_EQ(modifier.EditLog().size(), positions.size());
            for (qsizetype i = 0; i < positions.size(); ++i) {
                // The list is in text order, so entry i sits behind i earlier edits, each of which
                // grew the text by growth.
                EXPECT_EQ(modifier.EditLog()[i].Pos, positions[i] + i * growth) << i;
                EXPECT_EQ(modifier.EditLog()[i].Removed, classUnit.mid(positions[i], 2)) << i;
            }
            modifier.UndoTo(0);
            EXPECT_EQ(text, classUnit);
        }
}

// Out of text order, each removed text is read between edits held already: ahead of them all,
// between two, right behind one's text or right before the next's.
TEST(PermaCodeModifierTest, ReplaceEachOutOfOrderLogsWhatEachTakesOut)
{
    const QString original = Unit(QStringLiteral("type\r\n  TA = class(TPermaObject)\r\n    X: TA;\r\n"
                                                 "    Y: TB;\r\n    Z: TC;\r\n  end;\r\n"),
                                  QString());
    // Offsets of the type names TA, TB and TC, three characters past the field names.
    const qint64 x = original.indexOf(QStringLiteral("X: TA")) + 3;
    const qint64 y = original.indexOf(QStringLiteral("Y: TB")) + 3;
    const qint64 z = original.indexOf(QStringLiteral("Z: TC")) + 3;
    // Orders mixing runs apart with touching runs at x, x + 2 and x + 4, so that later runs fall
    // before, between or right next to runs that are already done.
    const QList<QList<qint64>> orders{{z, x, y},         {y, z, x},         {z, y, x},
                                      {x + 2, x, x + 4}, {x + 4, x, x + 2}, {z, x + 2, y, x}};
    for (const char* str : {"TLonger", "Q", ""})
        for (const QList<qint64>& positions : orders) {
            SCOPED_TRACE(std::string(str) + " " + std::to_string(positions[0] - x) + " " +
                         std::to_string(positions[1] - x));
            QString text = original;
            TPermaCodeModifier modifier(text);
            modifier.ReplaceEach(positions, 2, QString::fromLatin1(str));
            // Each by ReplaceText in list order, where those before it leave it.
            QString expected = original;
            TPermaCodeModifier oneByOne(expected);
            const qint64 delta = qint64(std::strlen(str)) - 2;
            // Each position is moved by delta for every earlier list entry that lies before it in
            // the text. For {z, x, y} with "TLonger" (delta 5), z and x keep their offsets and y
            // moves by 5.
            for (qsizetype i = 0; i < positions.size(); ++i) {
                qint64 pos = positions[i];
                for (qsizetype j = 0; j < i; ++j)
                    if (positions[j] < positions[i])
                        pos += delta;
                oneByOne.SetCursorPos(pos);
                oneByOne.ReplaceText(2, QString::fromLatin1(str));
            }
            EXPECT_EQ(text, expected);
            ASSERT_EQ(modifier.EditLog().size(), oneByOne.EditLog().size());
            for (qsizetype i = 0; i < positions.size(); ++i) {
                EXPECT_EQ(modifier.EditLog()[i].Pos, oneByOne.EditLog()[i].Pos) << i;
                EXPECT_EQ(modifier.EditLog()[i].Removed, oneByOne.EditLog()[i].Removed) << i;
            }
            modifier.UndoTo(0);
            EXPECT_EQ(text, original);
        }
}

// Positions are taken from a second copy so that each logged Removed can be compared with the
// characters that were in the text.
TEST(PermaCodeModifierTest, ReplaceEachLogsEachNameAsItIsWritten)
{
    // The same name in other cases, and a name of the same length that differs, between equal ones.
    const QString original = Unit(QStringLiteral("type\r\n  TA = class(TPermaObject)\r\n    X: TA;\r\n    Y: ta;\r\n"
                                                 "    Z: TA;\r\n    V: Ta;\r\n    W: TB;\r\n    U: TA;\r\n  end;\r\n"),
                                  QString());
    QList<qint64> positions;
    for (const QString& name :
         {QStringLiteral("  TA ="), QStringLiteral("X: "), QStringLiteral("Y: "), QStringLiteral("Z: "),
          QStringLiteral("V: "), QStringLiteral("W: "), QStringLiteral("U: ")})
        positions.append(original.indexOf(name) + (name.startsWith(u' ') ? 2 : 3));
    QString text = original;
    TPermaCodeModifier modifier(text);
    modifier.ReplaceEach(positions, 2, QStringLiteral("TLonger"));
    ASSERT_EQ(modifier.EditLog().size(), positions.size());
    // Each entry holds the exact characters that were replaced, with their own case; the
    // neighbouring "TA" entries do not change what "ta", "Ta" or "TB" log.
    for (qsizetype i = 0; i < positions.size(); ++i)
        EXPECT_EQ(modifier.EditLog()[i].Removed, original.mid(positions[i], 2)) << i;
    modifier.UndoTo(0);
    EXPECT_EQ(text, original);
}

TEST(PermaCodeModifierTest, LoggedRemovedTextsOutliveTheTextTheyWereTakenFrom)
{
    // Removed texts of held edits read from the log only after the text has moved on: by a second
    // pass, by a plain edit between, and by a write to the text from outside.
    const QString original = Unit(QStringLiteral("type\r\n  TA = class(TPermaObject)\r\n    X: TA;\r\n    Y: TB;\r\n"
                                                 "    Z: TC;\r\n  end;\r\n"),
                                  QString());
    // The class name TA and the type TB of field Y.
    const QList<qint64> first{original.indexOf(QStringLiteral("TA =")), original.indexOf(QStringLiteral("TB;"))};
    // What happens between the two ReplaceEach passes: nothing, a read of the log, a logged
    // ReplaceText, or a direct write to the string.
    enum TBetween { bNothing, bLogRead, bPlainEdit, bOutsideWrite };
    // A text with room changes in place, one without goes to a new block.
    for (const bool room : {false, true})
        for (const TBetween between : {bNothing, bLogRead, bPlainEdit, bOutsideWrite}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(room).arg(int(between)).toStdString());
            QString text = original;
            if (room)
                text.reserve(2 * text.size());
            TPermaCodeModifier modifier(text);
            modifier.ReplaceEach(first, 2, QStringLiteral("TLong"));
            // The Removed texts the log must end up with, in order; each case appends what it
            // adds.
            QList<QString> expected{QStringLiteral("TA"), QStringLiteral("TB")};
            const QString afterFirst = modifier.Source();
            if (between == bLogRead) {
                EXPECT_EQ(modifier.EditLog()[1].Removed, QStringLiteral("TB"));
            }
            if (between == bPlainEdit) {
                modifier.SetCursorPos(afterFirst.indexOf(QStringLiteral("TC;")));
                modifier.ReplaceText(2, QStringLiteral("TD"));
                expected.append(QStringLiteral("TC"));
            }
            // Writes a character through Source() without making a log entry, so "TC" becomes
            // "QC".
            if (between == bOutsideWrite)
                modifier.Source()[afterFirst.indexOf(QStringLiteral("TC;"))] = u'Q';
            // The second pass takes out what the first put in, and a name behind it.
            const QString now = modifier.Source();
            // The first run is "TL" of the class name and the second is "TL" of Y's new type, both
            // put in by the first pass. The third is the two characters before the ';' on Z's line
            // ("TC", "TD" or "QC").
            const QList<qint64> second{now.indexOf(QStringLiteral("TLong =")),
                                       now.indexOf(QStringLiteral(";\r\n    Z")) - 5,
                                       now.indexOf(QStringLiteral(";\r\n  end")) - 2};
            modifier.ReplaceEach(second, 2, QStringLiteral("U"));
            // What the second pass removes is read from the text as it stands just before that
            // pass.
            expected << now.mid(second[0], 2) << now.mid(second[1], 2) << now.mid(second[2], 2);
            ASSERT_EQ(modifier.EditLog().size(), expected.size());
            for (qsizetype i = 0; i < expected.size(); ++i)
                EXPECT_EQ(modifier.EditLog()[i].Removed, expected[i]) << i;
            // After the direct write the log holds "QC" as removed, so undoing would bring "QC"
            // back rather than the original "TC", and the undo check is skipped.
            if (between != bOutsideWrite) {
                modifier.UndoTo(0);
                EXPECT_EQ(text, original);
            }
        }
}
