/*
 * Checks the text, identifier, memory and date helpers: quoting and unquoting, ASCII-only case
 * comparison beside full case folding, searching from the right, delimited fields and joins,
 * character sets, identifier and number syntax, GUID-based ids, zeroed blocks, SQL engine table
 * hints and the compact date-time text. Each test pins edge cases such as empty input, indexes out
 * of range and characters beyond 8 bits.
 */
#include "PermaUtils.h"

#include "PermaBase.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QSet>

using namespace corvix;

TEST(PermaTextTest, EmbraceQuoteAndUnquote)
{
    // Two delimiter characters open and close the name, one character goes on both sides, and an
    // empty delimiter leaves the name as it is.
    EXPECT_EQ(EmbraceText("Name", "[]"), "[Name]");
    EXPECT_EQ(EmbraceText("Name", "\""), "\"Name\"");
    EXPECT_EQ(EmbraceText("Name", "'|'"), "'Name'");  // not two characters: the first twice
    EXPECT_EQ(EmbraceText("Name", ""), "Name");

    // The quote character is doubled inside the text and placed around it, so empty text gives two
    // quotes.
    EXPECT_EQ(QuoteText("it's", '\''), "'it''s'");
    EXPECT_EQ(QuoteText("", '"'), "\"\"");
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case unquoted[] = {
        {"'it''s'", "it's"},
        {"'open", "open"},           // no closing quote: the rest
        {"'a'tail", "a"},            // text after the closing quote is dropped
        {"plain 'x'", "plain 'x'"},  // not beginning with the quote: unchanged
        {"", ""},
        {"''", ""},
    };
    for (const Case& c : unquoted)
        EXPECT_EQ(UnquoteText(c.text, '\''), c.expected) << c.text;
}

TEST(PermaTextTest, CaseFoldingIsAsciiOnly)
{
    // Only A to Z fold when case is ignored: é and É stay different, and texts of different
    // lengths do not match.
    EXPECT_TRUE(SameChar('a', 'A', true));
    EXPECT_FALSE(SameChar('a', 'A', false));
    EXPECT_FALSE(SameChar(QChar(0xE9), QChar(0xC9), true));  // é, É
    EXPECT_TRUE(TextsEqual("Dict", "dICT", true));
    EXPECT_FALSE(TextsEqual("Dict", "dICT", false));
    EXPECT_FALSE(TextsEqual("Dict", "Dicts", true));
    EXPECT_FALSE(TextsEqual(QString::fromUtf8("Perché"), QString::fromUtf8("PERCHÉ"), true));
}

TEST(PermaTextTest, CaseFoldedTextIsTheFullFolding)
{
    // 7-bit texts with and without capitals, and texts past 7 bits whose folding differs from A-Z
    // lowering (or whose length changes), each against the full folding.
    const QString texts[] = {"",
                             "TBenchItem.ITEM000123.1.xml",
                             "already folded @[`{",
                             "AZ@[`{az",
                             QString::fromUtf8("Straße.XML"),
                             QString::fromUtf8("ÉCOLE.xml"),
                             QString::fromUtf8("KELVIN \u212A and İ"),
                             QString::fromUtf8("ΣΊΣΥΦΟΣ"),
                             QStringLiteral("A") + QChar(0xD801) + QChar(0xDC00)};
    // Each sample, the surrogate pair at the end included, is compared with QString::toCaseFolded,
    // so any quicker path for 7-bit text must give the same result.
    for (const QString& text : texts)
        EXPECT_EQ(CaseFoldedText(text), text.toCaseFolded()) << text.toStdString();
}

TEST(PermaTextTest, RightPos)
{
    // The result is the 1-based position of the last occurrence, or 0 when there is none; the last
    // '.' of "a.b.c" is its fourth character.
    EXPECT_EQ(RightPos(".", "a.b.c", false), 4);
    EXPECT_EQ(RightPos("ab", "abb", false), 1);
    // True ignores case, so "AB" matches the final "ab" of "xabyab" at position 5.
    EXPECT_EQ(RightPos("AB", "xabyab", true), 5);
    EXPECT_EQ(RightPos("AB", "xabyab", false), 0);
    // An empty search text, or one longer than the text, gives 0.
    EXPECT_EQ(RightPos("", "abc", false), 0);
    EXPECT_EQ(RightPos("abcd", "abc", false), 0);
    EXPECT_EQ(RightPos("abc", "abc", false), 1);
}

TEST(PermaTextTest, DelimitedFieldsAndJoin)
{
    // Fields count from 1; an empty field between two delimiters and a field past the last both
    // give an empty string.
    EXPECT_EQ(DelimitedField("a;b;;d", 2, ';'), "b");
    EXPECT_EQ(DelimitedField("a;b;;d", 3, ';'), "");
    EXPECT_EQ(DelimitedField("a;b;;d", 4, ';'), "d");
    EXPECT_EQ(DelimitedField("a;b;;d", 5, ';'), "");
    // Indexes below 1 give the first field.
    EXPECT_EQ(DelimitedField("a;b", 0, ';'), "a");
    EXPECT_EQ(DelimitedField("a;b", -3, ';'), "a");
    EXPECT_EQ(DelimitedField("", 1, ';'), "");

    EXPECT_EQ(JoinTexts({"a", "b", "c"}, ','), "a,b,c");
    EXPECT_EQ(JoinTexts({"", "", "a", "", "b"}, ','), "a,,b");  // no delimiter while still empty
    EXPECT_EQ(JoinTexts({}, ','), "");
}

TEST(PermaTextTest, CharSets)
{
    // The set holds one bit per character code up to 255, so the code 255 fits.
    const TPermaCharSet set = MakeCharSet(QString::fromUtf8(",;\u00FF"));
    EXPECT_TRUE(CharInCharSet(',', set));
    EXPECT_TRUE(CharInCharSet(QChar(0xFF), set));
    EXPECT_FALSE(CharInCharSet('a', set));
    TPermaCharSet all;
    all.set();
    EXPECT_FALSE(CharInCharSet(QChar(0x100), all));                // above 255 never belongs
    EXPECT_FALSE(CharInCharSet(QChar(0x012C), MakeCharSet(",")));  // 0x12C folds to no byte
}

TEST(PermaIdTest, IdentifiersAndNumbers)
{
    // Identifiers take ASCII letters, digits and '_' and must not start with a digit. Letters
    // beyond ASCII are refused, unlike in the reader's ReadIdent.
    for (const char* valid : {"Name", "_x", "a1_b2", "_"})
        EXPECT_TRUE(IsValidIdentifier(valid)) << valid;
    for (const char* invalid : {"", "1abc", "a.b", "a b", "a-b", "città"})
        EXPECT_FALSE(IsValidIdentifier(QString::fromUtf8(invalid))) << invalid;

    // Numbers may have a sign, a point with digits on either side, an exponent with digits and
    // surrounding blanks. Commas, hex, a second sign or point, and a lone point are refused.
    for (const char* number : {"0", "-12", "+3.5", "1.", ".5", "1e10", "2.5E-3", " 7 "})
        EXPECT_TRUE(IsNumericText(number)) << number;
    for (const char* text : {"", "abc", "1,5", "1e", "--1", "1.2.3", ".", "0x10"})
        EXPECT_FALSE(IsNumericText(text)) << text;
}

TEST(PermaIdTest, NewObjectGuidIdIsThirtyTwoUpperHexDigits)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{32}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString id = NewObjectGuidId();
        EXPECT_TRUE(hex.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // Fifty calls gave fifty different ids.
    EXPECT_EQ(seen.size(), 50);
    // Storage order: the first field little-endian, so the version nibble (in the third
    // field's high byte) is the 16th digit.
    EXPECT_EQ(NewObjectGuidId()[14], QLatin1Char('4'));
}

TEST(PermaUtilsTest, MemoryBlocksAndTableHints)
{
    // PermaAllocMem returns zero-filled memory, which is released with PermaFreeMem.
    auto* block = static_cast<unsigned char*>(PermaAllocMem(64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(block[i], 0);
    PermaFreeMem(block);

    // The MSSQL hint begins with a blank so it can follow a table alias directly, as in the
    // translation tests; the other engines get an empty string.
    EXPECT_EQ(SqlEngineTableHint(TPermaSQLEngine::seMSSQL), " WITH(NOLOCK)");
    for (auto engine : {TPermaSQLEngine::seGenericSQL, TPermaSQLEngine::seFirebird, TPermaSQLEngine::seSybase})
        EXPECT_EQ(SqlEngineTableHint(engine), "");
}

TEST(PermaDateTextTest, CompactTexts)
{
    // Seventeen digits: four for the year, two each for month, day, hour, minute and second, and
    // three for the milliseconds.
    const TDateTime moment = EncodeDate(2022, 10, 4) + EncodeTime(15, 30, 45, 123);
    EXPECT_EQ(DateTimeToCompactText(moment), "20221004153045123");
    EXPECT_EQ(CompactTextToDateTime("20221004153045123"), moment);
    // Eight digits are read as a date alone and nine as a time alone.
    EXPECT_EQ(CompactTextToDateTime("20221004"), EncodeDate(2022, 10, 4));
    EXPECT_EQ(CompactTextToDateTime("153045123"), EncodeTime(15, 30, 45, 123));
    EXPECT_EQ(DateTimeToCompactText(0), "18991230000000000");

    // Before 1899-12-30 the time of day counts away from zero; the text goes there and back.
    const TDateTime early = EncodeDateTime(1850, 3, 1, 6, 0, 0, 0);
    EXPECT_EQ(DateTimeToCompactText(early), "18500301060000000");
    EXPECT_EQ(CompactTextToDateTime("18500301060000000"), early);

    // A part that is no number counts as 0; impossible values fail in the encoding.
    EXPECT_EQ(CompactTextToDateTime("15xx45123"), EncodeTime(15, 0, 45, 123));
    // A month of 13 or an hour of 25 has the right length but is rejected with EConvertError when
    // encoded.
    EXPECT_THROW(CompactTextToDateTime("20221304"), EConvertError);
    EXPECT_THROW(CompactTextToDateTime("250000000"), EConvertError);
    // Ten digits make neither a full stamp nor a date nor a time, so they raise
    // EPermaConversionError naming the text; so does empty text.
    try {
        CompactTextToDateTime("2022100415");
        FAIL() << "no error";
    } catch (const EPermaConversionError& e) {
        EXPECT_EQ(e.Message(), "Date/time non valido: 2022100415");
    }
    EXPECT_THROW(CompactTextToDateTime(""), EPermaConversionError);
}

TEST(PermaDateTextTest, DateAndTimeParts)
{
    // DateOnly cuts toward zero and TimeOnly keeps the signed rest, so -3.25 splits into -3 and
    // -0.25, and the two parts add back to the value.
    EXPECT_EQ(DateOnly(44838.75), 44838.0);
    EXPECT_EQ(TimeOnly(44838.75), 0.75);
    EXPECT_EQ(DateOnly(-3.25), -3.0);  // toward zero
    EXPECT_EQ(TimeOnly(-3.25), -0.25);
}
