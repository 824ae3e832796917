/*
 * Exercises the UTF-16 text reader and writer over an in-memory string stream. It checks how a
 * TPermaTextPos of column, line and offset follows CR and LF when reading, stepping back, peeking
 * and restoring. It checks how ReadToken splits words, quoted strings, numbers and symbols, and
 * how the identifier, match, terminator and goto scanners move the position when they succeed or
 * fail. Pos builds expected positions, Tokens drains a reader, and PrintTo lets gtest show
 * positions in failure messages. The last test reads back with a reader what a writer put into the
 * same stream.
 */
#include "PermaBase.h"
#include "PermaStringStream.h"
#include "PermaTextFiler.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// Arguments go in the field order of TPermaTextPos, column first. A fresh reader is at Pos(1, 1,
// 0), so columns and lines count from 1 and offsets from 0.
TPermaTextPos Pos(int column, int line, qint64 offset)
{
    return TPermaTextPos{column, line, offset};
}

// The tokens of text up to its end.
QStringList Tokens(const QString& text)
{
    TPermaTextReader reader(text);
    QStringList tokens;
    // ReadToken skips blanks itself and returns an empty string only at the end, so the loop stops
    // there and blank-only text gives no tokens.
    for (QString t = reader.ReadToken(); !t.isEmpty(); t = reader.ReadToken())
        tokens << t;
    return tokens;
}

}  // namespace

namespace corvix {
// Declared in corvix beside TPermaTextPos so that gtest finds it by argument-dependent lookup and
// prints positions readably when an EXPECT_EQ on them fails.
static void PrintTo(const TPermaTextPos& p, std::ostream* os)
{
    *os << "(col " << p.Column << ", line " << p.Line << ", offset " << p.Offset << ")";
}
}  // namespace corvix

TEST(PermaStringStreamTest, HoldsUtf16LEWithoutByteOrderMark)
{
    // The stream stores the text as UTF-16 little-endian code units: three characters, one of them
    // outside the basic plane, make four units and eight bytes.
    TPermaStringStream stream(QString::fromUtf8("aé\xF0\x9F\x98\x80"));  // a, é, one surrogate pair
    // Each unit is stored low byte first, and the memory begins directly with 'a', with no byte
    // order mark before it.
    EXPECT_EQ(stream.Memory(), QByteArray("a\0\xE9\0\x3D\xD8\x00\xDE", 8));
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(stream.DataString(), QString::fromUtf8("aé\xF0\x9F\x98\x80"));
    EXPECT_EQ(TPermaStringStream().Size(), 0);
}

TEST(PermaTextFilerTest, CreationAndOwnership)
{
    try {
        // A null stream is refused at construction with EPermaError and this exact message;
        // reaching FAIL would mean nothing was thrown.
        TPermaTextReader reader(nullptr, false);
        FAIL() << "no error";
    } catch (const EPermaError& e) {
        EXPECT_EQ(e.Message(), "Stream non assegnato");
    }

    TPermaStringStream stream("ab");
    // The stream is left at its end on purpose, to show that the reader rewinds it when created.
    stream.SetPosition(2);
    {
        TPermaTextReader reader(&stream, false);
        // Passing false leaves the stream with the caller. ConstAware is on unless it is turned
        // off, as in TokensWithoutConstAwareness.
        EXPECT_FALSE(reader.FreeStream());
        EXPECT_TRUE(reader.ConstAware());
        EXPECT_EQ(stream.Position(), 0);  // reset on creation
        EXPECT_EQ(reader.ReadChar(), u'a');
    }
    // Size counts bytes, two per character. The stream outlives the reader because the reader did
    // not own it.
    EXPECT_EQ(stream.Size(), 4);  // not owned: still usable
    // Nothing here deletes the new stream: with true the reader takes it over, which FreeStream
    // reports.
    TPermaTextReader owner(new TPermaStringStream("x"), true);
    EXPECT_TRUE(owner.FreeStream());
}

TEST(PermaTextFilerTest, PositionFollowsLineEnds)
{
    struct Case {
        const char* text;
        int reads;
        TPermaTextPos expected;
    };
    const Case cases[] = {
        {"ab\r\nc", 2, Pos(3, 1, 2)}, {"ab\r\nc", 4, Pos(1, 2, 4)},
        {"ab\r\nc", 5, Pos(2, 2, 5)}, {"ab\ncd", 4, Pos(4, 2, 4)},  // a bare line feed keeps the column
        {"\r\r", 2, Pos(1, 1, 2)},
    };
    for (const Case& c : cases) {
        TPermaTextReader reader(c.text);
        for (int i = 0; i < c.reads; ++i)
            reader.ReadChar();
        EXPECT_EQ(reader.Position(), c.expected) << c.text << " after " << c.reads;
    }
}

TEST(PermaTextFilerTest, BackCharAndSavedPositions)
{
    TPermaTextReader reader("ab\r\nc");
    EXPECT_TRUE(reader.Bof());
    EXPECT_EQ(reader.BackChar(), QChar());  // nothing before the start
    EXPECT_EQ(reader.Position(), Pos(1, 1, 0));
    for (int i = 0; i < 4; ++i)
        reader.ReadChar();
    const TPermaTextPos saved = reader.Position();
    // Stepping back over LF takes away the line added on reading it and keeps the column 1 that
    // the CR set.
    EXPECT_EQ(reader.BackChar(), QChar(10));
    EXPECT_EQ(reader.Position(), Pos(1, 1, 3));
    EXPECT_EQ(reader.BackChar(), QChar(13));
    // Backing up thus gives a position different from the (3, 1, 2) reached by reading forward. To
    // return to a known place, save Position and call SetPosition, as below.
    EXPECT_EQ(reader.Position(), Pos(0, 1, 2));  // stepping back over CR gives column 0
    EXPECT_EQ(reader.NextChar(), QChar(13));
    EXPECT_EQ(reader.Position(), Pos(0, 1, 2));  // NextChar does not move

    // SetPosition restores column, line and offset together, here (1, 2, 4), just before 'c'.
    reader.SetPosition(saved);
    EXPECT_EQ(reader.ReadChar(), u'c');
    EXPECT_TRUE(reader.Eof());
    // At the end ReadChar yields a null QChar without moving, so the position is still the one
    // after 'c'.
    EXPECT_EQ(reader.ReadChar(), QChar());
    EXPECT_EQ(reader.Position(), Pos(2, 2, 5));
    reader.Reset();
    EXPECT_EQ(reader.Position(), Pos(1, 1, 0));
    EXPECT_EQ(reader.NextChar(), u'a');
}

TEST(PermaTextFilerTest, DanglingOddByteIsNoCharacter)
{
    // Three bytes make one whole UTF-16 unit, 'a', plus a trailing odd byte. The reader rewinds on
    // creation, so the stream need not be rewound after writing.
    auto* stream = new TMemoryStream();
    stream->WriteBuffer(QByteArray("a\0b", 3));
    TPermaTextReader reader(stream, true);
    // The odd byte counts as the end of the text, not as a character, so after "a" the reader is
    // at its end.
    EXPECT_EQ(reader.ReadToken(), "a");
    EXPECT_TRUE(reader.Eof());
    EXPECT_EQ(reader.ReadToken(), "");
}

TEST(PermaTextReaderTest, Tokens)
{
    struct Case {
        const char* text;
        QStringList tokens;
    };
    // Word tokens take ASCII letters, digits, '_' and '#'. A quoted string stays one token with
    // its quotes and doubled quotes. A number takes an optional fraction, also after a bare
    // leading point, but no exponent, so 1e5 splits into two tokens. Other symbols, '>' and '='
    // included, are tokens of one character. Blanks, tabs, CR and LF only separate tokens.
    const Case cases[] = {
        {"  a_1#b+2", {"a_1#b", "+", "2"}},
        {"'it''s' x", {"'it''s'", "x"}},
        {"\"say \"\"hi\"\"\"", {"\"say \"\"hi\"\"\""}},
        {"'open", {"'open"}},  // an unterminated string runs to the end
        {".a", {".", "a"}},
        {"12.5+.5", {"12.5", "+", ".5"}},
        {"12 + 3", {"12", "+", "3"}},  // a number takes no trailing blank
        {"1e5", {"1", "e5"}},
        {"x>=y", {"x", ">", "=", "y"}},
        {"caf\xC3\xA9", {"caf", "\xC3\xA9"}},  // letters beyond ASCII are no word characters
        {" \t\r\n ", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(QString::fromUtf8(c.text)), c.tokens) << c.text;
}

TEST(PermaTextReaderTest, TokensWithoutConstAwareness)
{
    TPermaTextReader reader("'a' 12.5");
    // With ConstAware off, quotes and decimal points are ordinary one-character symbols, so
    // neither strings nor fractional numbers stay whole.
    reader.SetConstAware(false);
    QStringList tokens;
    for (QString t = reader.ReadToken(); !t.isEmpty(); t = reader.ReadToken())
        tokens << t;
    EXPECT_EQ(tokens, QStringList({"'", "a", "'", "12", ".", "5"}));
}

TEST(PermaTextReaderTest, UnreadAndNextToken)
{
    TPermaTextReader reader("ab\r\n  cd ef");
    // ReadToken has to read the CR to see that the word ends, and then it puts the CR back.
    EXPECT_EQ(reader.ReadToken(), "ab");
    // The character put back is a CR: the position is the one read before it.
    EXPECT_EQ(reader.Position(), Pos(3, 1, 2));
    // NextToken reads ahead and then steps back to the start of the token, but the blanks it
    // skipped stay skipped.
    EXPECT_EQ(reader.NextToken(), "cd");
    EXPECT_EQ(reader.Position(), Pos(3, 2, 6));  // after the blanks, before "cd"
    EXPECT_EQ(reader.ReadToken(), "cd");
    // UnreadToken steps back to before the token last read, so the same token comes again.
    reader.UnreadToken();
    EXPECT_EQ(reader.ReadToken(), "cd");
    EXPECT_EQ(reader.ReadToken(), "ef");
    EXPECT_TRUE(reader.Eof());
    // At the end nothing is put back: the reader stays there.
    EXPECT_EQ(reader.NextToken(), "");
    EXPECT_TRUE(reader.Eof());
    EXPECT_EQ(reader.Position(), Pos(8, 2, 11));
}

TEST(PermaTextReaderTest, StringsAndNumbersKeepThePositionWhenAbsent)
{
    TPermaTextReader reader("  abc");
    // When the next token is not a quoted string or a number, ReadString and ReadNumeric return
    // empty and restore the position from before the blanks. ReadIdent instead keeps the blanks
    // skipped.
    EXPECT_EQ(reader.ReadString(), "");
    EXPECT_EQ(reader.ReadNumeric(), "");
    EXPECT_EQ(reader.Position(), Pos(1, 1, 0));
    TPermaTextReader numbers("  42x 'q'");
    // ReadNumeric skips the leading blanks and stops before the 'x', which follows with no blank
    // in between.
    EXPECT_EQ(numbers.ReadNumeric(), "42");
    EXPECT_EQ(numbers.ReadString(), "");
    EXPECT_EQ(numbers.ReadIdent(false), "x");
    // ReadString skips the blank before the string and returns it with its quotes.
    EXPECT_EQ(numbers.ReadString(), "'q'");
}

TEST(PermaTextReaderTest, Identifiers)
{
    struct Case {
        const char* text;
        bool allowDots;
        const char* ident;
        qint64 offsetAfter;
    };
    // The offset after each read shows where the reader is left. Before a leading digit nothing is
    // consumed, but leading blanks stay skipped. With dots allowed, "Obj.Attr.Name" is one
    // identifier of 13 characters; without them, reading stops at the first dot. Unlike ReadToken,
    // ReadIdent accepts letters beyond ASCII.
    const Case cases[] = {
        {"Obj.Attr.Name x", true, "Obj.Attr.Name", 13},
        {"Obj.Attr.Name x", false, "Obj", 3},
        {"  _a1", false, "_a1", 5},
        {"\xC3\xA8t\xC3\xA0 ", false, "\xC3\xA8t\xC3\xA0", 3},  // any Unicode letter
        {"1abc", false, "", 0},
        {"  +", false, "", 2},  // position kept after the blanks
        {"   ", false, "", 3},
    };
    for (const Case& c : cases) {
        TPermaTextReader reader(QString::fromUtf8(c.text));
        EXPECT_EQ(reader.ReadIdent(c.allowDots), QString::fromUtf8(c.ident)) << c.text;
        EXPECT_EQ(reader.Position().Offset, c.offsetAfter) << c.text;
    }
}

TEST(PermaTextReaderTest, ReadMatching)
{
    struct Case {
        const char* text;
        const char* str;
        bool matches;
        qint64 offsetAfter;
    };
    // ReadMatching compares with case. It consumes the text only on a full match and otherwise
    // returns to where it was, even when the text ends mid-match. An empty string matches without
    // moving.
    const Case cases[] = {
        {"SELECT x", "SELECT", true, 6}, {"select x", "SELECT", false, 0},  // compared exactly
        {"END", "END", true, 3},                                            // at the very end of the text
        {"EN", "END", false, 0},         {"abc", "", true, 0},
    };
    for (const Case& c : cases) {
        TPermaTextReader reader(c.text);
        EXPECT_EQ(reader.ReadMatching(c.str), c.matches) << c.text << " / " << c.str;
        EXPECT_EQ(reader.Position().Offset, c.offsetAfter) << c.text << " / " << c.str;
    }
    TPermaTextReader atEnd("END");
    // A match that ends exactly at the end of the text leaves the reader at Eof.
    EXPECT_TRUE(atEnd.ReadMatching("END"));
    EXPECT_TRUE(atEnd.Eof());
}

TEST(PermaTextReaderTest, ReadNext)
{
    struct Case {
        const char* text;
        const char* terminator;
        bool stopBefore;
        const char* result;
        qint64 offsetAfter;
    };
    // ReadNext returns the text through the terminator even when stopBefore is set. stopBefore
    // only leaves the reader at the start of the terminator, offset 2 in "a**)b". Letters in the
    // terminator match in either case while the result keeps the text's own case, and quoted parts
    // are skipped. Without a terminator in the text, the rest is returned and the reader stays at
    // the end. An empty terminator returns nothing and does not move.
    const Case cases[] = {
        {"a**)b", "*)", false, "a**)", 4},  // the terminator preceded by its own first character
        {"a**)b", "*)", true, "a**)", 2},
        {"x END y", "end", false, "x END", 5},      // letters compared without regard to case
        {"x ';' y; z", ";", false, "x ';' y;", 8},  // not inside quotes
        {"x 'a;", ";", false, "x 'a;", 5},          // an unterminated string runs to the end
        {"no end", ";", false, "no end", 6},
        {"abc", "", false, "", 0},
    };
    for (const Case& c : cases) {
        TPermaTextReader reader(c.text);
        EXPECT_EQ(reader.ReadNext(c.terminator, c.stopBefore), c.result) << c.text << " / " << c.terminator;
        EXPECT_EQ(reader.Position().Offset, c.offsetAfter) << c.text << " / " << c.terminator;
    }
    TPermaTextReader lines("a\r\n*)");
    lines.ReadNext("*)", true);
    EXPECT_EQ(lines.Position(), Pos(1, 2, 3));
}

TEST(PermaTextReaderTest, GotoToken)
{
    TPermaTextReader reader("SELECT * FROM TDictField WHERE x = 1");
    // The second argument makes the comparison case-sensitive and the third puts the found token
    // back, so "from" finds "FROM" and leaves it to be read.
    EXPECT_TRUE(reader.GotoToken("from", false, true));
    EXPECT_EQ(reader.ReadToken(), "FROM");  // put back
    // Case-sensitive and not put back, so the next token is the one after WHERE.
    EXPECT_TRUE(reader.GotoToken("WHERE", true, false));
    EXPECT_EQ(reader.ReadToken(), "x");  // skipped
    // A token that is not found consumes the rest of the text.
    EXPECT_FALSE(reader.GotoToken("x", true, false));
    EXPECT_TRUE(reader.Eof());

    TPermaTextReader exact("where WHERE");
    // Case-sensitive: the lower-case "where" is passed over, and the match is the last token,
    // which leaves the reader at the end.
    EXPECT_TRUE(exact.GotoToken("WHERE", true, false));
    EXPECT_TRUE(exact.Eof());
}

TEST(PermaTextWriterTest, WritesCharactersAndPosition)
{
    TPermaStringStream stream;
    TPermaTextWriter writer(&stream, false);
    // An empty stream is at both its beginning and its end.
    EXPECT_TRUE(writer.Bof());
    EXPECT_TRUE(writer.Eof());
    writer.WriteString("ab\r\n");
    writer.WriteChar(u'\u00E8');
    EXPECT_FALSE(writer.Bof());
    EXPECT_FALSE(writer.Eof());
    EXPECT_EQ(writer.Position(), Pos(2, 2, 5));
    EXPECT_EQ(stream.DataString(), QString::fromUtf8("ab\r\n\xC3\xA8"));
    // Ten bytes: five UTF-16 units of two bytes each.
    EXPECT_EQ(stream.Size(), 10);

    // What a writer writes, a reader reads back.
    TPermaTextReader reader(&stream, false);
    // The new reader rewinds the shared stream, so it starts at "ab". Since è is not an ASCII
    // letter, it comes back as a token of its own.
    EXPECT_EQ(reader.ReadToken(), "ab");
    EXPECT_EQ(reader.ReadToken(), QString::fromUtf8("\xC3\xA8"));
}
