/*
 * Checks the string, date, number, file, command-line and URI helpers by pinning exact outputs for
 * ordinary, empty, out-of-range and malformed input. Locale-dependent checks sit inside
 * TScopedFormatSettings blocks, so Italian or month-first settings hold only for that scope.
 * Checks that read translated text call SetCurrentLanguage first, and most switch back to Italian
 * when done. File checks build their inputs in a test::TempFolder and read results back through
 * it. Several cases are tables of structs walked by a loop that streams the failing input into the
 * assertion message.
 */
#include "VtStrUtils.h"

#include "Exceptions.h"
#include "Formats.h"
#include "StringList.h"
#include "TestUtils.h"
#include "Variants.h"
#include "VtMd5.h"
#include "VtMultiLanguage.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <array>

using namespace corvix;

using test::ItalianFormatSettings;
using test::MonthFirstFormatSettings;

TEST(VtStrUtilsTest, CharacterRoutines)
{
    // CountChar and CharOccurrences take their arguments in opposite order but count the same
    // three semicolons in "a;b;;c", the adjacent pair included.
    EXPECT_EQ(CountChar(QStringLiteral("a;b;;c"), u';'), 3);
    EXPECT_EQ(CharOccurrences(u';', QStringLiteral("a;b;;c")), 3);
    EXPECT_EQ(CharOccurrences(u'x', QString()), 0);
    // Every occurrence is swapped, not just the first: all three a's of "banana" become b.
    EXPECT_EQ(ReplaceChar(u'a', u'b', QStringLiteral("banana")), QStringLiteral("bbnbnb"));
    EXPECT_EQ(RemoveDashes(QStringLiteral("12-34-5")), QStringLiteral("12345"));
    // Every copy goes, the trailing one included, so "a;b;;c;" shrinks to "abc".
    EXPECT_EQ(RemoveChar(QStringLiteral("a;b;;c;"), u';'), QStringLiteral("abc"));
    EXPECT_EQ(RemoveChar(QStringLiteral("Abc"), u'a'), QStringLiteral("Abc"));  // case counts
    EXPECT_EQ(RemoveChar(QString(), u';'), QString());
    {
        // Under the Italian settings the full stop groups thousands and the comma marks decimals,
        // so only the dots are removed and the decimal comma stays.
        TScopedFormatSettings it(ItalianFormatSettings());
        EXPECT_EQ(RemoveThousandSeparators(QStringLiteral("1.234.567,8")), QStringLiteral("1234567,8"));
    }
    // The set mixes the ten digits with one non-ASCII letter, U+00E9, so non-ASCII members are
    // covered too.
    const TSysCharSet digits = MakeSysCharSet(u"0123456789\u00E9");
    const QString text = QStringLiteral("a1\u00E9b2\u20AC3");
    EXPECT_EQ(KeepCharsInSet(text, digits), QStringLiteral("1\u00E923"));
    EXPECT_EQ(RemoveCharsInSet(text, digits), QStringLiteral("ab\u20AC"));
    // CharInSet compares the whole 16-bit character, so a character whose low byte equals a member
    // is still outside the set.
    EXPECT_FALSE(CharInSet(QChar(0x0131), MakeSysCharSet(u"1")));  // 0x131 & 0xFF == '1'

    EXPECT_EQ(PadLeftChar(QStringLiteral("7"), 3, u'0'), QStringLiteral("007"));
    EXPECT_EQ(PadRightChar(QStringLiteral("ab"), 4, u'.'), QStringLiteral("ab.."));
    // A string already longer than the width comes back unchanged; padding never truncates.
    EXPECT_EQ(PadLeftChar(QStringLiteral("abcd"), 2, u'0'), QStringLiteral("abcd"));
    // A negative count gives an empty string rather than an error.
    EXPECT_EQ(ReplicateChar(u'x', -1), QString());
    // Tabs, spaces, CR and LF are stripped from both ends while the inner space survives;
    // TrimRightText below strips the right end only.
    EXPECT_EQ(TrimText(QStringLiteral("\t a b \r\n")), QStringLiteral("a b"));
    EXPECT_EQ(TrimRightText(QStringLiteral("\t a b \r\n")), QStringLiteral("\t a b"));
}

TEST(VtStrUtilsTest, CopyRoutinesFollowOneBasedPositions)
{
    const QString t = QStringLiteral("abcdef");
    // CopyLeft clamps its count: 99 returns the whole string and -1 returns an empty one.
    EXPECT_EQ(CopyLeft(t, 2), QStringLiteral("ab"));
    EXPECT_EQ(CopyLeft(t, 99), t);
    EXPECT_EQ(CopyLeft(t, -1), QString());
    // CopyRange takes 1-based inclusive bounds, so positions 2 to 4 of "abcdef" give "bcd"; a From
    // after To gives nothing.
    EXPECT_EQ(CopyRange(t, 2, 4), QStringLiteral("bcd"));
    EXPECT_EQ(CopyRange(t, 4, 2), QString());
    // A From of 0 behaves like 1, so the range 0..2 still yields "ab".
    EXPECT_EQ(CopyRange(t, 0, 2), QStringLiteral("ab"));
    // CopyToEnd starts at 1-based position 5, giving "ef"; position 7 lies past the six
    // characters, so the result is empty.
    EXPECT_EQ(CopyToEnd(t, 5), QStringLiteral("ef"));
    EXPECT_EQ(CopyToEnd(t, 7), QString());
    // Only the text after the last dot is kept; without any dot the whole string returns.
    EXPECT_EQ(CopyAfterLastChar(QStringLiteral("a.b.c"), u'.'), QStringLiteral("c"));
    EXPECT_EQ(CopyAfterLastChar(QStringLiteral("abc"), u'.'), QStringLiteral("abc"));
}

TEST(VtStrUtilsTest, CaseInsensitiveSearchFoldsOnlyAsciiLetters)
{
    EXPECT_TRUE(SameTextNoCase(QStringLiteral("Hello"), QStringLiteral("hELLO")));
    // U+00C8 and U+00E8 differ only by case, yet they do not match, because only ASCII letters are
    // folded.
    EXPECT_FALSE(SameTextNoCase(QStringLiteral("\u00C8"), QStringLiteral("\u00E8")));
    // Only the first three characters are compared, ignoring case; the shorter "ab" cannot supply
    // three, so the next check is false.
    EXPECT_TRUE(SameTextPrefix(QStringLiteral("ABCx"), QStringLiteral("abcy"), 3));
    EXPECT_FALSE(SameTextPrefix(QStringLiteral("ab"), QStringLiteral("abc"), 3));

    // Each row searches sub in text with case sensitivity cs, starting at the 1-based position
    // from; pos is the expected 1-based hit or 0 for none.
    const struct {
        const char16_t* sub;
        const char16_t* text;
        bool cs;
        int from;
        int pos;
    } cases[] = {
        {u"b", u"abcb", true, 1, 2},  {u"b", u"abcb", true, 3, 4},   {u"B", u"abcb", true, 1, 0},
        {u"B", u"abcb", false, 1, 2}, {u"CB", u"abcb", false, 0, 3}, {u"\u00C8", u"x\u00E8", false, 1, 0},
        {u"", u"abc", false, 1, 0},   {u"bcd", u"abc", true, 1, 0},  {u"c", u"abc", true, 9, 0},
    };
    // The rows show that from 0 acts as 1, an empty sub or one longer than the text gives 0, and a
    // start past the end gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(PosTextFrom(QString::fromUtf16(c.sub), QString::fromUtf16(c.text), c.cs, c.from), c.pos)
            << QString::fromUtf16(c.sub).toStdString() << " in " << QString::fromUtf16(c.text).toStdString();
    // A case-insensitive search from position 3 skips the 'b' at 2 and finds the one at 4.
    EXPECT_EQ(PosCharFrom(u'B', QStringLiteral("abcb"), false, 3), 4);
    EXPECT_EQ(PosCharFrom(u'B', QStringLiteral("abcb"), true, 1), 0);
}

TEST(VtStrUtilsTest, SubstringReplacement)
{
    // Matching ignores case from position 2, so the "ab" at position 1 lies before From and stays,
    // while the one at 4 is removed.
    EXPECT_EQ(DeleteSubString(QStringLiteral("AB"), QStringLiteral("abXab"), false, 2), QStringLiteral("abX"));
    EXPECT_EQ(DeleteSubString(QStringLiteral("zz"), QStringLiteral("abc"), false, 1), QStringLiteral("abc"));
    // Text before From kept; the inserted text is never searched again.
    EXPECT_EQ(ReplaceSubString(QStringLiteral("a"), QStringLiteral("aa"), QStringLiteral("aXaXa"), true, 2),
              QStringLiteral("aXaaXaa"));
    // A case-insensitive search lets "X" replace both lowercase x's.
    EXPECT_EQ(ReplaceSubString(QStringLiteral("X"), QStringLiteral("-"), QStringLiteral("axbx"), false, 1),
              QStringLiteral("a-b-"));
    // An empty search string leaves the text as it is.
    EXPECT_EQ(ReplaceSubString(QString(), QStringLiteral("-"), QStringLiteral("ab"), false, 1), QStringLiteral("ab"));
    // Each quote becomes two; the inserted pair is not searched again, so "it's" gains exactly one
    // extra quote.
    EXPECT_EQ(StrReplaceAll(QStringLiteral("it's o'k"), QStringLiteral("'"), QStringLiteral("''")),
              QStringLiteral("it''s o''k"));
    EXPECT_EQ(StrReplaceAll(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
    // StrReplaceAll matches case-sensitively, so only the lowercase a is replaced.
    EXPECT_EQ(StrReplaceAll(QStringLiteral("aA"), QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("bA"));
    // A true fourth argument replaces only the first match and a false fifth one ignores case, so
    // the lowercase 'a' at position 1 is the one that goes.
    EXPECT_EQ(StrReplace(QStringLiteral("aAa"), QStringLiteral("A"), QStringLiteral("x"), true, false),
              QStringLiteral("xAa"));
    // With both flags false every match of any case is replaced.
    EXPECT_EQ(StrReplace(QStringLiteral("aAa"), QStringLiteral("A"), QStringLiteral("x"), false, false),
              QStringLiteral("xxx"));
    // A true fifth argument makes matching case-sensitive, so only the uppercase A in the middle
    // changes.
    EXPECT_EQ(StrReplace(QStringLiteral("aAa"), QStringLiteral("A"), QStringLiteral("x"), false, true),
              QStringLiteral("axa"));
    EXPECT_EQ(StrReplace(QStringLiteral("ab"), QString(), QStringLiteral("x"), false, true), QStringLiteral("ab"));
}

TEST(VtStrUtilsTest, TextToBoolAndXmlEscape)
{
    // Accepted words start with t or y in either case, as "T", "true", "y" and "Yes" show.
    for (const char* t : {"T", "true", "y", "Yes"})
        EXPECT_TRUE(TextToBool(QString::fromLatin1(t))) << t;
    // A leading space is not trimmed, so " yes" is false, and "1" is not taken as true either.
    for (const char* t : {"", "1", "False", " yes", "n"})
        EXPECT_FALSE(TextToBool(QString::fromLatin1(t))) << t;
    // An existing "&amp;" is left as it is, while the incomplete "&am" has its ampersand escaped;
    // the apostrophe is never escaped.
    EXPECT_EQ(XmlEscapeText(QStringLiteral("a<b>\"c\" & d &amp; e'f&am")),
              QStringLiteral("a&lt;b&gt;&quot;c&quot; &amp; d &amp; e'f&amp;am"));
    // A character XML cannot hold, not even escaped, is refused.
    EXPECT_EQ(test::ErrorOf([] { XmlEscapeText(QStringLiteral("a") + QChar(0x1B)); }),
              QStringLiteral("EConvertError: The text holds the character U+001B, which XML cannot hold"));
    // A lone low surrogate, U+DFFF, is refused in the same way as a control character.
    EXPECT_EQ(test::ErrorOf([] { XmlEscapeText(QString(QChar(0xDFFF))); }),
              QStringLiteral("EConvertError: The text holds the character U+DFFF, which XML cannot hold"));
    // Tab, CR, LF and a supplementary character stored as a valid surrogate pair all pass through
    // unchanged.
    EXPECT_EQ(XmlEscapeText(QStringLiteral("\t\r\n") + QString::fromUcs4(U"\U0001F600")),
              QStringLiteral("\t\r\n") + QString::fromUcs4(U"\U0001F600"));
}

TEST(VtStrUtilsTest, BoolToYesNoFollowsTheLanguage)
{
    SetCurrentLanguage(mlEnglish);
    EXPECT_EQ(BoolToYesNo(true), QStringLiteral("Yes"));
    EXPECT_EQ(BoolToYesNo(false), QStringLiteral("No"));
    SetCurrentLanguage(mlItalian);
    // Only the true text differs by language; "No" is the same in English and Italian.
    EXPECT_EQ(BoolToYesNo(true), QStringLiteral("S\u00EC"));
    EXPECT_EQ(BoolToYesNo(false), QStringLiteral("No"));
}

TEST(VtStrUtilsTest, SplitStringByChar)
{
    std::array<QString, 4> parts;
    // A trailing separator adds no piece: "a|b|" counts 2.
    EXPECT_EQ(SplitStringByChar(u'|', QStringLiteral("a|b|"), parts), 2);
    EXPECT_EQ(parts[0], QStringLiteral("a"));
    EXPECT_EQ(parts[1], QStringLiteral("b"));
    EXPECT_EQ(parts[2], QString());

    parts.fill(QStringLiteral("old"));
    // Empty input returns 0 and clears only the first slot; slot 1 keeps "old".
    EXPECT_EQ(SplitStringByChar(u'|', QString(), parts), 0);
    EXPECT_EQ(parts[0], QString());
    EXPECT_EQ(parts[1], QStringLiteral("old"));

    // Overflow: pieces beyond the array are dropped, the last one included; the result shows it.
    std::array<QString, 2> small;
    // Four pieces into two slots returns 3, one more than the array holds, rather than the true
    // count of 4.
    EXPECT_EQ(SplitStringByChar(u',', QStringLiteral("1,2,3,4"), small), 3);
    EXPECT_EQ(small[0], QStringLiteral("1"));
    EXPECT_EQ(small[1], QStringLiteral("2"));
}

TEST(VtStrUtilsTest, SplitStringToArrayAndJoin)
{
    // Stale content is replaced, not appended to.
    TArrayOfString parts{QStringLiteral("stale")};
    // With trimming on, the spaces around each piece are removed, and unlike SplitStringByChar the
    // trailing separator yields a third, empty piece.
    EXPECT_EQ(SplitStringToArray(QStringLiteral(";"), QStringLiteral("one ;two ;"), parts, true), 3);
    EXPECT_EQ(parts, (QStringList{QStringLiteral("one"), QStringLiteral("two"), QString()}));

    // The multi-character separator matches case-insensitively, so " and " splits as well as " AND
    // ".
    EXPECT_EQ(SplitStringToArray(QStringLiteral(" AND "), QStringLiteral("a and b AND c"), parts, false), 3);
    EXPECT_EQ(parts, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

    EXPECT_EQ(SplitStringToArray(QStringLiteral(";"), QString(), parts, true), 0);
    EXPECT_TRUE(parts.isEmpty());

    // Empty entries are skipped, so the separator appears only between "a" and "b"; a list of only
    // empty entries gives an empty string.
    EXPECT_EQ(JoinNonEmpty({QString(), QStringLiteral("a"), QString(), QStringLiteral("b")}, QStringLiteral(", ")),
              QStringLiteral("a, b"));
    EXPECT_EQ(JoinNonEmpty({QString()}, QStringLiteral(",")), QString());
}

TEST(VtStrUtilsTest, DateFormatsFollowTheLocale)
{
    {
        TScopedFormatSettings it(ItalianFormatSettings());
        // Italian settings give a day-first format with slashes and a four-digit year.
        EXPECT_EQ(BuildDateFormat(), QStringLiteral("dd/mm/yyyy"));
        EXPECT_EQ(BuildDateTimeFormat(), QStringLiteral("dd/mm/yyyy hh:mm:ss"));
        EXPECT_EQ(BuildDateShortTimeFormat(), QStringLiteral("dd/mm/yyyy hh:mm"));
        // Each mask replaces every digit position of its format with a space and keeps the
        // separators, so "dd/mm/yyyy" becomes "  /  /    ".
        EXPECT_EQ(EmptyDateMask(), QStringLiteral("  /  /    "));
        EXPECT_EQ(EmptyDateLongTimeMask(), QStringLiteral("  /  /       :  :  "));
        // The millisecond mask adds a third separator and three spaces after the seconds.
        EXPECT_EQ(EmptyTimeMsMask(), QStringLiteral("  :  :  :   "));
        EXPECT_EQ(ZeroLongTime(), QStringLiteral("00:00:00"));

        const TDateTime value = EncodeDateTime(2024, 3, 7, 9, 5, 42, 0);
        // 7 March 2024 09:05:42 shown with the short time loses its seconds; the full forms keep
        // them.
        EXPECT_EQ(DateShortTimeToStr(value), QStringLiteral("07/03/2024 09:05"));
        EXPECT_EQ(DateTimeToStrFull(value), QStringLiteral("07/03/2024 09:05:42"));
        EXPECT_EQ(ShortTimeToStr(value), QStringLiteral("09:05"));
        EXPECT_EQ(TimeToStrFull(value), QStringLiteral("09:05:42"));
    }
    {
        TScopedFormatSettings us(MonthFirstFormatSettings());
        // Month-first settings give dashes, a two-digit year and a full stop as the time
        // separator.
        EXPECT_EQ(BuildDateFormat(), QStringLiteral("mm-dd-yy"));
        EXPECT_EQ(BuildShortTimeFormat(), QStringLiteral("hh.mm"));
        EXPECT_EQ(EmptyDateShortTimeMask(), QStringLiteral("  -  -       .  "));
        EXPECT_EQ(ZeroShortTime(), QStringLiteral("00.00"));
        const TDateTime value = EncodeDateTime(2024, 3, 7, 21, 15, 0, 0);
        // 21:15 stays in 24-hour form as "21.15", and 2024 shrinks to "24".
        EXPECT_EQ(DateShortTimeToStr(value), QStringLiteral("03-07-24 21.15"));
        EXPECT_EQ(TimeToStrFull(value), QStringLiteral("21.15.00"));
    }
}

TEST(VtStrUtilsTest, FixedDateTexts)
{
    // Null, Unassigned and an empty string all give eight spaces, the width of YYYYMMDD.
    EXPECT_EQ(DateToYYYYMMDD(Null()), QString(8, u' '));
    EXPECT_EQ(DateToYYYYMMDD(Unassigned()), QString(8, u' '));
    EXPECT_EQ(DateToYYYYMMDD(QString()), QString(8, u' '));
    // The date-time form gives fourteen spaces, the width of YYYYMMDDHHNNSS.
    EXPECT_EQ(DateTimeToYYYYMMDDHHNNSS(Null()), QString(14, u' '));
    const TDateTime value = EncodeDateTime(2023, 12, 31, 23, 59, 58, 0);
    EXPECT_EQ(DateToYYYYMMDD(VarFromDateTime(value)), QStringLiteral("20231231"));
    EXPECT_EQ(DateTimeToYYYYMMDDHHNNSS(VarFromDateTime(value)), QStringLiteral("20231231235958"));
}

TEST(VtStrUtilsTest, YYYYMMDDToDate)
{
    // Blank or empty text yields Null instead of an error.
    EXPECT_TRUE(VarIsNull(YYYYMMDDToDate(QStringLiteral("   "))));
    EXPECT_TRUE(VarIsNull(YYYYMMDDToDate(QString())));
    // 29 February is accepted in the leap year 2024; the same day in 2023 throws further down.
    EXPECT_EQ(VarToDateTime(YYYYMMDDToDate(QStringLiteral("20240229"))), EncodeDate(2024, 2, 29));
    SetCurrentLanguage(mlEnglish);
    // Letters inside, too few digits and a single letter all fail with the same English message
    // naming the bad text.
    for (const char* text : {"2024AB01", "202401", "x"}) {
        try {
            YYYYMMDDToDate(QString::fromLatin1(text));
            ADD_FAILURE() << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(
                e.Message(),
                QStringLiteral("The string \"%1\" is not in the format \"AAAAMMGG\"").arg(QString::fromLatin1(text)));
        }
    }
    SetCurrentLanguage(mlItalian);
    EXPECT_THROW(YYYYMMDDToDate(QStringLiteral("20230229")), EConvertError);  // impossible date
    EXPECT_THROW(YYYYMMDDToDate(QStringLiteral("20231301")), EConvertError);
    // Dashes make the text fail even though it is eight characters long.
    EXPECT_THROW(YYYYMMDDToDate(QStringLiteral("2024-1-1")), EConvertError);
}

TEST(VtStrUtilsTest, InsertDecimalSeparator)
{
    TScopedFormatSettings it(ItalianFormatSettings());
    // Each row gives the text, the number of implied decimals and the expected Italian result;
    // text with any non-digit besides separators and sign turns into "0".
    const struct {
        const char* text;
        int decimals;
        const char* result;
    } cases[] = {
        {"12345", 2, "123,45"}, {"1.234,5", 2, "123,45"}, {"5", 2, ",5"},  {"-120", 2, "-1,20"}, {"abc", 2, "0"},
        {"", 2, "0"},           {"..,", 2, "0"},          {"12a", 1, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsertDecimalSeparator(QString::fromLatin1(c.text), c.decimals), QString::fromLatin1(c.result))
            << c.text;
}

TEST(VtStrUtilsTest, NumbersWithAFullStopInEveryLocale)
{
    // FloatToStrDot writes a full stop and four decimals in both locales, with no thousands
    // grouping.
    for (const TFormatSettings& settings : {ItalianFormatSettings(), InvariantFormatSettings()}) {
        TScopedFormatSettings scoped(settings);
        EXPECT_EQ(FloatToStrDot(1.0 / 3), QStringLiteral("0.3333"));
        EXPECT_EQ(FloatToStrDot(-1234567.891), QStringLiteral("-1234567.8910"));
        // The 8 variant rounds to eight decimals: 2/3 gives 0.66666667.
        EXPECT_EQ(FloatToStrDot8(2.0 / 3), QStringLiteral("0.66666667"));
        EXPECT_EQ(CurrToStrDot(Currency::FromDouble(1234.5)), QStringLiteral("1234.5000"));
        EXPECT_DOUBLE_EQ(StrToFloatAnySep(QStringLiteral("12.5")), 12.5);
        EXPECT_EQ(StrToCurrAnySep(QStringLiteral("0.25")), Currency::FromDouble(0.25));
        EXPECT_THROW(StrToFloatAnySep(QStringLiteral("1x")), EConvertError);
        // An empty string is a conversion error, not zero.
        EXPECT_THROW(StrToCurrAnySep(QString()), EConvertError);
    }
    TScopedFormatSettings it(ItalianFormatSettings());
    // Under Italian settings the comma is accepted as well as the full stop.
    EXPECT_DOUBLE_EQ(StrToFloatAnySep(QStringLiteral("12,5")), 12.5);
}

TEST(VtStrUtilsTest, FormatMoney)
{
    TScopedFormatSettings it(ItalianFormatSettings());
    const Currency v = Currency::FromDouble(1234.5);
    // The arguments are the decimal and thousands separators; with a space as the thousands
    // separator no grouping appears, as "1234,50" shows.
    EXPECT_EQ(FormatMoney(v, u',', u' '), QStringLiteral("1234,50"));
    EXPECT_EQ(FormatMoney(v, u'.', u','), QStringLiteral("1,234.50"));
    // The amount is rounded to two decimals (.891 to 89) and grouped in threes after the sign.
    EXPECT_EQ(FormatMoney(Currency::FromDouble(-1234567.891), u',', u'.'), QStringLiteral("-1.234.567,89"));
    EXPECT_EQ(FormatMoney(v, u'|', u'\''), QStringLiteral("1'234|50"));
}

TEST(VtStrUtilsTest, FileNameHelpers)
{
    // Only the extension of the last path part is removed; the dot in folder "a.b" is kept.
    EXPECT_EQ(RemoveFileExt(QStringLiteral("/a.b/c.txt")), QStringLiteral("/a.b/c"));
    EXPECT_EQ(RemoveFileExt(QStringLiteral("/a.b/c")), QStringLiteral("/a.b/c"));
    EXPECT_FALSE(GetExeNameNoExt().isEmpty());
    // A trailing slash is added and backslashes become slashes; an empty path stays empty.
    EXPECT_EQ(NormalizeFolderPath(QStringLiteral("/data/img")), QStringLiteral("/data/img/"));
    EXPECT_EQ(NormalizeFolderPath(QStringLiteral("dict\\x\\")), QStringLiteral("dict/x/"));
    EXPECT_EQ(NormalizeFolderPath(QString()), QString());
    // With true the degree sign is replaced and the space is kept; with false the space is
    // replaced.
    EXPECT_EQ(ReplaceInvalidFileNameChars(QStringLiteral("a/b:c*d?e\"f<g>h|i\\j\u00B0k l"), u'_', true),
              QStringLiteral("a_b_c_d_e_f_g_h_i_j_k l"));
    EXPECT_EQ(ReplaceInvalidFileNameChars(QStringLiteral("k l"), u'_', false), QStringLiteral("k_l"));
}

TEST(VtStrUtilsTest, SameFileNameResolvesPathsAndLinks)
{
    test::TempFolder dir;
    dir.Write(QStringLiteral("a.txt"), "x");
    ASSERT_TRUE(QFile::link(dir.File(QStringLiteral("a.txt")), dir.File(QStringLiteral("link.txt"))));
    // The "sub/.." step resolves even though sub does not exist, and the link and the trailing
    // slash are resolved as well.
    EXPECT_TRUE(SameFileName(dir.File(QStringLiteral("a.txt")), dir.Path() + QStringLiteral("/sub/../a.txt")));
    EXPECT_TRUE(SameFileName(dir.File(QStringLiteral("link.txt")), dir.File(QStringLiteral("a.txt"))));
    EXPECT_TRUE(SameFileName(dir.Path(), NormalizeFolderPath(dir.Path())));
    // Names differing only by case are different files here.
    EXPECT_FALSE(SameFileName(dir.File(QStringLiteral("a.txt")), dir.File(QStringLiteral("A.txt"))));
}

TEST(VtStrUtilsTest, ListFiles)
{
    test::TempFolder dir;
    dir.Write(QStringLiteral("b.xml"), "");
    dir.Write(QStringLiteral("A.XML"), "");
    dir.Write(QStringLiteral("c.txt"), "");
    QDir(dir.Path()).mkdir(QStringLiteral("d.xml"));
    TStringList list;
    list.Add(QStringLiteral("stale"));
    // Stale entries are cleared, only bare names come back, the extension matches in any case, and
    // the folder d.xml is left out.
    ListFiles(list, dir.Path() + QStringLiteral("/*.xml"));
    EXPECT_EQ(list.ToStringList(), (QStringList{QStringLiteral("A.XML"), QStringLiteral("b.xml")}));
    // TFindKind::All also counts the d.xml folder, giving 3.
    ListFiles(list, dir.Path() + QStringLiteral("/*.xml"), TFindKind::All);
    EXPECT_EQ(list.Count(), 3);
    // ListFilesWithPath returns full paths with the "/./" step cleaned away.
    ListFilesWithPath(list, dir.Path() + QStringLiteral("/./*.txt"));
    EXPECT_EQ(list.ToStringList(), QStringList{QDir::cleanPath(dir.File(QStringLiteral("c.txt")))});
    // A missing folder gives an empty list rather than an error.
    ListFiles(list, dir.Path() + QStringLiteral("/missing/*.*"));
    EXPECT_EQ(list.Count(), 0);
}

TEST(VtStrUtilsTest, TextFiles)
{
    test::TempFolder dir;
    dir.Write(QStringLiteral("mixed.txt"), "one\r\ntwo\nthree\rfour");
    // CR, LF and CRLF endings all become CRLF, and a final CRLF is added to the last line.
    EXPECT_EQ(LoadTextFromFile(dir.File(QStringLiteral("mixed.txt")), true),
              QStringLiteral("one\r\ntwo\r\nthree\r\nfour\r\n"));
    dir.Write(QStringLiteral("bom.txt"), "\xEF\xBB\xBF\xC3\xA8\n\n");
    // With true the byte order mark is dropped and the two-byte sequence decodes to one character.
    EXPECT_EQ(LoadTextFromFile(dir.File(QStringLiteral("bom.txt")), true), QStringLiteral("\u00E8\r\n\r\n"));
    // With false each of the five leading bytes comes back as '?'.
    EXPECT_EQ(LoadTextFromFile(dir.File(QStringLiteral("bom.txt")), false), QStringLiteral("?????\r\n\r\n"));
    dir.Write(QStringLiteral("empty.txt"), "");
    // An empty file gives an empty string, with no CRLF added.
    EXPECT_EQ(LoadTextFromFile(dir.File(QStringLiteral("empty.txt")), true), QString());
    EXPECT_THROW(LoadTextFromFile(dir.File(QStringLiteral("missing.txt")), true), EFOpenError);

    const QString text = QStringLiteral("Citt\u00E0\r\n\u20AC");
    SaveTextToFile(text, dir.File(QStringLiteral("u.txt")), true);
    // The UTF-8 save writes exactly toUtf8() bytes, with no byte order mark and the CRLF left as
    // it is.
    EXPECT_EQ(dir.Read(QStringLiteral("u.txt")), text.toUtf8());
    SaveTextToFile(text, dir.File(QStringLiteral("a.txt")), false);
    // The non-UTF-8 save writes one byte per character, as the expected bytes show.
    EXPECT_EQ(dir.Read(QStringLiteral("a.txt")), QByteArray("Citt\xE0\r\n\x80"));
    EXPECT_THROW(SaveTextToFile(text, dir.File(QStringLiteral("no/such/folder.txt")), true), EFCreateError);
}

TEST(VtStrUtilsTest, CopyFileChecked)
{
    test::TempFolder dir;
    QDir(dir.Path()).mkdir(QStringLiteral("out"));
    dir.Write(QStringLiteral("a.txt"), "new");
    const QString source = dir.File(QStringLiteral("a.txt"));
    const QString target = dir.File(QStringLiteral("out/a.txt"));

    CopyFileChecked(source, target, true);
    EXPECT_EQ(dir.Read(QStringLiteral("out/a.txt")), QByteArray("new"));
    // Same name and content: nothing to copy, so an existing target is no error.
    CopyFileChecked(source, target, true);
    // Copying a file onto itself is also no error.
    CopyFileChecked(source, source, true);

    dir.Write(QStringLiteral("out/a.txt"), "old");
    SetCurrentLanguage(mlEnglish);
    try {
        // With true, an existing target of different content is refused with a plain Exception
        // naming both files, and the target keeps "old".
        CopyFileChecked(source, target, true);
        ADD_FAILURE() << "copied over an existing file";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.ClassName(), "Exception");
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot copy file \"%1\" as \"%2\"").arg(source, target));
    }
    SetCurrentLanguage(mlItalian);
    EXPECT_EQ(dir.Read(QStringLiteral("out/a.txt")), QByteArray("old"));
    // With false the existing target is overwritten.
    CopyFileChecked(source, target, false);
    EXPECT_EQ(dir.Read(QStringLiteral("out/a.txt")), QByteArray("new"));

    EXPECT_THROW(CopyFileChecked(dir.File(QStringLiteral("missing")), target, false), Exception);
    EXPECT_THROW(CopyFileChecked(source, dir.File(QStringLiteral("no/such/a.txt")), false), Exception);
    EXPECT_EQ(QDir(dir.File(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("a.txt")});  // no temporary left behind
}

TEST(VtStrUtilsTest, CommandLineParameters)
{
    test::TempFolder dir;
    // Entries starting with '-' or '/' are switches; the empty string counts as a non-switch
    // parameter.
    const QStringList params{QStringLiteral("-lang=ENG"), QStringLiteral("/DEBUG"),   dir.Path(), QString(),
                             QStringLiteral("second"),    QStringLiteral("/Trace:on")};
    // Non-switch parameters are numbered from 1; index 2 is the empty entry, and 0 or an index
    // past the last gives empty.
    EXPECT_EQ(GetNonSwitchParam(1, params), dir.Path());
    EXPECT_EQ(GetNonSwitchParam(2, params), QString());
    EXPECT_EQ(GetNonSwitchParam(3, params), QStringLiteral("second"));
    EXPECT_EQ(GetNonSwitchParam(4, params), QString());
    EXPECT_EQ(GetNonSwitchParam(0, params), QString());
    // A lone "/" counts as a non-switch parameter.
    EXPECT_EQ(GetNonSwitchParam(1, {QStringLiteral("/")}), QStringLiteral("/"));

    bool found = false;
    // The switch name is matched without case and includes its own '=' or ':'; the text after it
    // is returned.
    EXPECT_EQ(FindSwitchValue(QStringLiteral("LANG="), found, params), QStringLiteral("ENG"));
    EXPECT_TRUE(found);
    EXPECT_EQ(FindSwitchValue(QStringLiteral("trace:"), found, params), QStringLiteral("on"));
    EXPECT_TRUE(found);
    // A switch with no value still sets found.
    EXPECT_EQ(FindSwitchValue(QStringLiteral("debug"), found, params), QString());
    EXPECT_TRUE(found);
    EXPECT_EQ(FindSwitchValue(QStringLiteral("tmp"), found, params), QString());
    EXPECT_FALSE(found);
    // "second" is not a switch, so it is not found even though it is present.
    EXPECT_EQ(FindSwitchValue(QStringLiteral("second"), found, params), QString());
    EXPECT_FALSE(found);
}

TEST(VtStrUtilsTest, Guids)
{
    const QString guid = CreateGuidString();
    // The string is 32 uppercase characters with no braces or dashes, and two calls differ.
    EXPECT_EQ(guid.size(), 32);
    EXPECT_EQ(guid, guid.toUpper());
    EXPECT_NE(guid, CreateGuidString());
    // Braces and dashes are inserted in groups of 8, 4, 4, 4 and 12.
    EXPECT_EQ(FormatGuidString(QStringLiteral("0123456789ABCDEF0123456789ABCDEF")),
              QStringLiteral("{01234567-89AB-CDEF-0123-456789ABCDEF}"));
    EXPECT_TRUE(StringToGUID(FormatGuidString(guid)).toString(QUuid::Id128).toUpper() == guid);
}

TEST(VtStrUtilsTest, MatchWildcardAndParamValue)
{
    // Rows show '*' matches any run including none, '?' exactly one character, a leading '~'
    // negates, '|' accepts any alternative, and matching is case-sensitive.
    const struct {
        const char* value;
        const char* pattern;
        bool match;
    } cases[] = {
        {"abc", "abc", true},
        {"abc", "ABC", false},
        {"", "", true},
        {"", "*", true},
        {"abc", "*", true},
        {"", "a", false},
        {"abc", "", false},
        {"abc", "a*", true},
        {"abc", "*c", true},
        {"abc", "a*c", true},
        {"ac", "a*c", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abcbc", "*bc", true},
        {"abd", "*bc", false},
        {"a", "a**", false},
        {"abc", "~a*", false},
        {"xyz", "~a*", true},
        {"abc", "x|a?c", true},
        {"abc", "x|y", false},
        {"abc", "x|~y", true},
        {"TQxFunction", "TQxFunction|TQxMenuItem", true},
        {"TQxMenuItem", "TQxFunction|TQxMenuItem", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchParamValue(QString::fromLatin1(c.value), QString::fromLatin1(c.pattern)), c.match)
            << c.value << " ~ " << c.pattern;
    // Stays quick on patterns that make plain backtracking explode.
    EXPECT_FALSE(MatchWildcard(QString(200, u'a'), QStringLiteral("*a*a*a*a*a*a*a*a*a*a*b")));
}

TEST(VtStrUtilsTest, QueryStringsAndUrls)
{
    QString query = QStringLiteral("x");
    // Names and values pair by position; the entry with an empty name is dropped together with its
    // value "lost", and the query is appended after "x".
    BuildQueryString({QStringLiteral("Id"), QString(), QStringLiteral("Mode")},
                     {QStringLiteral("5"), QStringLiteral("lost"), QStringLiteral("r")}, false, query);
    EXPECT_EQ(query, QStringLiteral("x?Id=5&Mode=r"));
    query.clear();
    // With true the first pair starts with '&' instead of '?'.
    BuildQueryString({QStringLiteral("A")}, {QStringLiteral("1")}, true, query);
    EXPECT_EQ(query, QStringLiteral("&A=1"));
    query = QStringLiteral("kept");
    // Fewer values than names throws, and the query is left untouched.
    EXPECT_THROW(BuildQueryString({QStringLiteral("A")}, {}, false, query), EAssertionFailed);
    EXPECT_EQ(query, QStringLiteral("kept"));

    EXPECT_EQ(BuildURL(QStringLiteral("model"), QStringLiteral("TQxFunction"), {QStringLiteral("Id")},
                       {QStringLiteral("5")}, false),
              QStringLiteral("model://TQxFunction/?Id=5"));
    // With no parameters no '?' is added.
    EXPECT_EQ(BuildURL(QStringLiteral("model"), QStringLiteral("TQxFunction"), {}, {}, false),
              QStringLiteral("model://TQxFunction/"));
}

TEST(VtStrUtilsTest, UriParts)
{
    // Each row gives a URI and its expected parts; the model rows always report "/" as the path,
    // and "*" can be both host and document.
    const struct {
        const char* uri;
        const char* protocol;
        const char* host;
        const char* port;
        const char* path;
        const char* document;
        const char* params;
    } cases[] = {
        {"model://TQxFunction/?Id=5", "model", "TQxFunction", "", "/", "", "Id=5"},
        {"model://*/*", "model", "*", "", "/", "*", ""},
        {"model://TQxFunction|TQxMenuItem", "model", "TQxFunction|TQxMenuItem", "", "/", "", ""},
        {"http://user:pw@host:8080/a/b/doc.html?x=1#top", "http", "host", "8080", "/a/b/", "doc.html", "x=1"},
        {"http://[::1]:80/", "http", "[::1]", "80", "/", "", ""},
        {"dir/file.txt", "", "", "", "dir/", "file.txt", ""},
    };
    for (const auto& c : cases) {
        const TVtURI uri(QString::fromLatin1(c.uri));
        EXPECT_EQ(uri.Protocol(), QString::fromLatin1(c.protocol)) << c.uri;
        EXPECT_EQ(uri.Host(), QString::fromLatin1(c.host)) << c.uri;
        EXPECT_EQ(uri.Port(), QString::fromLatin1(c.port)) << c.uri;
        EXPECT_EQ(uri.Path(), QString::fromLatin1(c.path)) << c.uri;
        EXPECT_EQ(uri.Document(), QString::fromLatin1(c.document)) << c.uri;
        EXPECT_EQ(uri.Params(), QString::fromLatin1(c.params)) << c.uri;
    }
    const TVtURI full(QStringLiteral("http://user:pw@host:8080/a/doc?x=1#top"));
    EXPECT_EQ(full.Username(), QStringLiteral("user"));
    EXPECT_EQ(full.Password(), QStringLiteral("pw"));
    EXPECT_EQ(full.Bookmark(), QStringLiteral("top"));
    // URI() rebuilds the full original string, credentials and fragment included.
    EXPECT_EQ(full.URI(), QStringLiteral("http://user:pw@host:8080/a/doc?x=1#top"));
}

TEST(VtStrUtilsTest, UriParameters)
{
    // The empty piece between "&&" ends the list, so Late is never read and only three parameters
    // count.
    TVtURI uri(QStringLiteral("model://C/?Id=5&Name=a=b&flag&&Late=1"));
    ASSERT_EQ(uri.ParamCount(), 3);
    // Parameters are indexed from 0; the value is everything after the first '=', and a name
    // without '=' has an empty value.
    EXPECT_EQ(uri.GetParamString(1), QStringLiteral("Name=a=b"));
    EXPECT_EQ(uri.GetParamName(1), QStringLiteral("Name"));
    EXPECT_EQ(uri.GetParamValue(1), QStringLiteral("a=b"));
    EXPECT_EQ(uri.GetParamName(2), QStringLiteral("flag"));
    EXPECT_EQ(uri.GetParamValue(2), QString());
    // Lookup by name ignores case; an unknown name gives an empty string.
    EXPECT_EQ(uri.ParamByName(QStringLiteral("ID")), QStringLiteral("5"));
    EXPECT_EQ(uri.ParamByName(QStringLiteral("Late")), QString());
    // Index 3 is past the three parameters and throws.
    EXPECT_THROW(uri.GetParamString(3), EListError);

    // SetParams accepts a leading '?' and replaces the earlier list; SetURI without a query clears
    // it.
    uri.SetParams(QStringLiteral("?Only=1"));
    EXPECT_EQ(uri.ParamCount(), 1);
    EXPECT_EQ(uri.ParamByName(QStringLiteral("only")), QStringLiteral("1"));
    uri.SetURI(QStringLiteral("model://C/"));
    EXPECT_EQ(uri.ParamCount(), 0);
}

TEST(VtStrUtilsTest, ParamsMatch)
{
    const TVtURI any(QStringLiteral("model://TQxFunction/"));
    const TVtURI id5(QStringLiteral("model://TQxFunction/?Id=5"));
    const TVtURI ids(QStringLiteral("model://TQxFunction/?Id=5|7&Mode=~w*"));
    const TVtURI emptyPattern(QStringLiteral("model://TQxFunction/?Id="));
    const TVtURI req5(QStringLiteral("model://TQxFunction/?Id=5"));
    const TVtURI req6(QStringLiteral("model://TQxFunction/?Id=6"));
    const TVtURI req7r(QStringLiteral("model://TQxFunction/?id=7&mode=read"));
    const TVtURI req7w(QStringLiteral("model://TQxFunction/?Id=7&Mode=write"));
    const TVtURI cls(QStringLiteral("model://TQxFunction/"));
    // A pattern without parameters matches any request.
    EXPECT_TRUE(any.ParamsMatch(req6));
    EXPECT_TRUE(id5.ParamsMatch(req5));
    EXPECT_FALSE(id5.ParamsMatch(req6));
    // A request lacking the pattern's parameter still matches.
    EXPECT_TRUE(id5.ParamsMatch(cls));
    EXPECT_FALSE(id5.ParamsMatch(req7r));  // Mode has no pattern in id5
    // Names compare without case and values by wildcard: 7 fits "5|7" and "read" fits "~w*", while
    // "write" does not.
    EXPECT_TRUE(ids.ParamsMatch(req7r));
    EXPECT_FALSE(ids.ParamsMatch(req7w));
    // An empty value pattern matches no value.
    EXPECT_FALSE(emptyPattern.ParamsMatch(req5));
}

TEST(VtStrUtilsTest, HtmlLinks)
{
    QString target, display;
    // The tag is matched without case and needs a quoted href; an empty target and empty text
    // still parse.
    EXPECT_TRUE(ParseHtmlLink(QStringLiteral("<a href=\"http://x.org\">Site</a>"), target, display));
    EXPECT_EQ(target, QStringLiteral("http://x.org"));
    EXPECT_EQ(display, QStringLiteral("Site"));
    EXPECT_TRUE(ParseHtmlLink(QStringLiteral("<A HREF=\"\"></A>"), target, display));
    EXPECT_EQ(target, QString());
    EXPECT_EQ(display, QString());
    // On failure the target receives the whole input and the display text is cleared; an unquoted
    // href, a missing closing tag or a space before '>' all fail.
    for (const char* text : {"plain", "<A HREF=x>y</A>", "<A HREF=\"x\">y", "<A HREF=\"x\" >y</A>"}) {
        EXPECT_FALSE(ParseHtmlLink(QString::fromLatin1(text), target, display)) << text;
        EXPECT_EQ(target, QString::fromLatin1(text));
        EXPECT_EQ(display, QString());
    }

    // A link becomes "text (target)"; when target and text are equal ignoring case, only the text
    // remains.
    EXPECT_EQ(HtmlLinkToText(QStringLiteral("<A HREF=\"http://x.org\">Site</A>")),
              QStringLiteral("Site (http://x.org)"));
    EXPECT_EQ(HtmlLinkToText(QStringLiteral("<A HREF=\"WWW.X.ORG\">www.x.org</A>")), QStringLiteral("www.x.org"));
    EXPECT_EQ(HtmlLinkToText(QStringLiteral("no link")), QStringLiteral("no link"));

    test::TempFolder dir;
    dir.Write(QStringLiteral("doc.pdf"), "%PDF");
    const QString fileLink = QStringLiteral("<a href=\"%1\">Doc</a>").arg(dir.File(QStringLiteral("doc.pdf")));
    const QString text =
        QStringLiteral("See <A HREF=\"u\">V</A> and ") + fileLink + QStringLiteral(", <A HREF=\"v\">open");
    // With true a link whose target is an existing file is kept as it is; other complete links are
    // converted, and the unclosed one stays.
    EXPECT_EQ(RemoveHtmlLinks(text, true),
              QStringLiteral("See V (u) and ") + fileLink + QStringLiteral(", <A HREF=\"v\">open"));
    EXPECT_EQ(RemoveHtmlLinks(text, false),
              QStringLiteral("See V (u) and Doc (%1), <A HREF=\"v\">open").arg(dir.File(QStringLiteral("doc.pdf"))));
    // A closing tag with no opening tag before it is left in place.
    EXPECT_EQ(RemoveHtmlLinks(QStringLiteral("</A> then <A HREF=\"m\">m</A>"), false), QStringLiteral("</A> then m"));
}
