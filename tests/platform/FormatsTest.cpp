/*
 * Tests formatting and parsing of integers, floats, currency, dates and times. Each FormatsTest
 * case runs with the invariant settings in force: full-stop decimals, comma thousands, "-" dates
 * and the generic sign "¤". Calls given ItalianLike, or settings read from a QLocale, show that
 * separators, date order and names follow the settings passed. Errors are EConvertError with a
 * fixed message naming the text or format.
 */
#include "Exceptions.h"
#include "Formats.h"
#include "Variants.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// Comma decimals, full-stop thousands, day/month/year: the settings of an Italian desktop.
TFormatSettings ItalianLike()
{
    TFormatSettings s = InvariantFormatSettings();
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'.';
    s.DateSeparator = u'/';
    s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    s.CurrencyString = QStringLiteral("EUR");
    // With these two values a negative amount reads "-1.234,50 EUR", as a later test shows.
    s.CurrencyFormat = 3;
    s.NegCurrFormat = 8;
    return s;
}

class FormatsTest : public ::testing::Test {
protected:
    // Each test starts with the invariant settings installed for its whole run.
    TScopedFormatSettings scoped{InvariantFormatSettings()};
};

}  // namespace

TEST_F(FormatsTest, FormatSpecifiers)
{
    struct Case {
        const char* fmt;
        QVariantList args;
        const char* expected;
    };
    // %u of -1 prints the unsigned 32-bit value, %x is uppercase and %.4x pads with zeros. %f
    // gives 2.3 for 2.25 and 3 for 2.5, while 1.005 gives 1.00 because its double lies just below.
    // "%1:s" picks argument 1 and a later plain specifier continues from there, so "%1:s %0:s %s"
    // gives "b a b". "*" takes width or precision from the next argument: 4 pads 7 to "   7".
    const Case cases[] = {
        {"%s-%d", {QStringLiteral("a"), 5}, "a-5"},
        {"%5d|%-5d|%.3d", {42, 42, -7}, "   42|42   |-007"},
        {"%x %.4x %u", {255, 10, -1}, "FF 000A 4294967295"},
        {"%d", {qint64(-9000000000)}, "-9000000000"},
        {"%f %.1f %.0f", {1.005, 2.25, 2.5}, "1.00 2.3 3"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%g %g %g", {0.1, 1e20, 1.0 / 3}, "0.1 1E020 0.333333333333333"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%m", {QVariant::fromValue(Currency::FromScaled(-12345000))}, "-\u00A41,234.50"},
        {"%1:s %0:s %s", {QStringLiteral("a"), QStringLiteral("b")}, "b a b"},
        {"%*d|%-*.*f", {4, 7, 6, 1, 3.14159}, "   7|3.1   "},
        {"%.2s%%", {QStringLiteral("abc")}, "ab%"},
        {"no args", {}, "no args"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.fmt), c.args), QString::fromUtf8(c.expected)) << c.fmt;
}

TEST_F(FormatsTest, FormatRefusesBadFormatsAndArguments)
{
    struct Case {
        const char* fmt;
        QVariantList args;
    };
    // Argument kinds must match: a string for %s, an integer for %d, a float for %f. A Boolean, a
    // null, an unknown letter and a lone "%" at the end are refused.
    const Case cases[] = {
        {"%d", {QStringLiteral("x")}},
        {"%s", {5}},
        {"%f", {5}},
        {"%d", {1.5}},
        {"%s", {Null()}},
        {"%q", {1}},
        {"50%", {}},
        {"%d", {true}},
    };
    for (const Case& c : cases) {
        try {
            Format(QString::fromLatin1(c.fmt), c.args);
            ADD_FAILURE() << c.fmt;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Format '%1' invalid or incompatible with argument").arg(c.fmt));
        }
    }
    EXPECT_THROW(Format(QStringLiteral("%d %d"), {1}), EConvertError);
    // A width argument taken for an argument index must not point before the arguments.
    EXPECT_THROW(Format(QStringLiteral("%6:d%*:d"), {0, 1, 2, 3, 4, 5, 6, -1, 8}), EConvertError);
    // A width of 2000000000 is refused rather than padded.
    EXPECT_THROW(Format(QStringLiteral("%*d"), {2000000000, 1}), EConvertError);
    // "*" before ":" takes the next argument, 0, as the index, so the output is argument 1 then
    // argument 0: "10".
    EXPECT_EQ(Format(QStringLiteral("%1:d%*:d"), {0, 1, 0}), QStringLiteral("10"));
}

TEST_F(FormatsTest, FormatFloatPatterns)
{
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    };
    // 0.125 rounds to "0.13" and ±2.5 to ±3. A "#" place is dropped when zero, so 0.5 with "#.##"
    // gives ".5". Quoted text and a "-" between digit places are copied. Sections split by ";"
    // give positive, negative and zero forms, and the zero form applies after rounding, so 0.01
    // with one decimal is "zero". An empty pattern gives the general form.
    const Case cases[] = {
        {"0.00", 1234.567, "1234.57"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0", -1234, "-1,234"},
        {"0.0000", 1.0 / 3, "0.3333"},
        {"0.00", 0.125, "0.13"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"#.##", 0.5, ".5"},
        {"0.##", 1, "1"},
        {"0.0#", 1.5, "1.5"},
        {"0.0#", 1.256, "1.26"},
        {"000", 7, "007"},
        {"00-00", 1234, "12-34"},
        {"\"$\"#,##0.00", 5, "$5.00"},
        {"0.00E+00", 1234.5, "1.23E+03"},
        {"0.0E-0", 0.00012, "1.2E-4"},
        {"0.00E+00", 0, "0.00E+00"},
        {"0;(0);'zero'", -5, "(5)"},
        {"0;(0);'zero'", 0, "zero"},
        {"0.0;(0.0);'zero'", 0.01, "zero"},
        {"0.00", -0.001, "0.00"},
        {"'x'0'y'", 3, "x3y"},
        {"", 1.5, "1.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.expected))
            << c.pattern << " " << c.value;
    // "," and "." in the pattern stay place markers, and the output uses the settings' separators.
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5, ItalianLike()), "1.234,50");
}

TEST_F(FormatsTest, FloatToStrAndFloatToStrF)
{
    struct Case {
        double value;
        TFloatFormat f;
        int precision;
        int digits;
        const char* expected;
    };
    // ffGeneral switches to exponent form for 1e20 and 1.5e-7 but not for 0.0001, and precision
    // counts significant digits: -123.456 at 4 is "-123.5". For ffExponent the digits value 2
    // gives "E+02".
    const Case cases[] = {
        {0.1, TFloatFormat::ffGeneral, 15, 0, "0.1"},
        {1e20, TFloatFormat::ffGeneral, 15, 0, "1E20"},
        {1.5e-7, TFloatFormat::ffGeneral, 15, 0, "1.5E-7"},
        {0.0001, TFloatFormat::ffGeneral, 15, 0, "0.0001"},
        {-123.456, TFloatFormat::ffGeneral, 4, 0, "-123.5"},
        {123.456, TFloatFormat::ffExponent, 4, 2, "1.235E+02"},
        {1234.5, TFloatFormat::ffFixed, 15, 2, "1234.50"},
        {1234.5, TFloatFormat::ffNumber, 15, 1, "1,234.5"},
        {-1234.5, TFloatFormat::ffCurrency, 15, 2, "-\u00A41,234.50"},
        {0, TFloatFormat::ffFixed, 15, 2, "0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.f, c.precision, c.digits), QString::fromUtf8(c.expected)) << c.value;
    EXPECT_EQ(FloatToStr(1.0 / 3), "0.333333333333333");
    EXPECT_EQ(FloatToStr(2.5, ItalianLike()), "2,5");
    EXPECT_EQ(FloatToStrF(-1234.5, TFloatFormat::ffCurrency, 15, 2, ItalianLike()), "-1.234,50 EUR");
    EXPECT_EQ(FloatToStr(std::nan("")), "NAN");
}

TEST_F(FormatsTest, CurrencyTexts)
{
    // Currency counts ten-thousandths, so FromScaled(125000) prints 12.5 and "0.1" parses to 1000.
    EXPECT_EQ(CurrToStr(Currency::FromScaled(125000)), "12.5");
    EXPECT_EQ(CurrToStr(Currency::FromScaled(125000), ItalianLike()), "12,5");
    EXPECT_EQ(FormatCurr(QStringLiteral("0.0000"), Currency::FromScaled(-1)), "-0.0001");
    EXPECT_EQ(FormatCurr(QStringLiteral("#,##0.00"), Currency::FromScaled(9223372036854775807LL)),
              "922,337,203,685,477.58");
    EXPECT_EQ(StrToCurr(QStringLiteral("0.1")).Value, 1000);
    // Parsing keeps four decimals, sending the tie -12345.5 to -12346. The most negative 64-bit
    // value is reachable exactly, 922337203685478 lies beyond the range, and "1,5" fails because
    // the invariant decimal separator is ".".
    EXPECT_EQ(StrToCurr(QStringLiteral("-1,23455"), ItalianLike()).Value, -12346);
    EXPECT_EQ(StrToCurr(QStringLiteral("1.5E3")).Value, 15000000);
    EXPECT_EQ(StrToCurr(QStringLiteral("-922337203685477.5808")).Value, std::numeric_limits<qint64>::min());
    EXPECT_THROW(StrToCurr(QStringLiteral("922337203685478")), EConvertError);
    EXPECT_THROW(StrToCurr(QStringLiteral("1,5")), EConvertError);
    // Zero, however written or reached by rounding, whatever its exponent.
    for (const char* zero : {"0", "-0.000", "0e99999", "0.00004", "1e-99999"})
        EXPECT_EQ(StrToCurr(QString::fromLatin1(zero)).Value, 0) << zero;
}

TEST_F(FormatsTest, InvariantFloatTextRoundTrips)
{
    // For these values the text reads back as the same double, 5e-324 included, and holds no
    // comma.
    for (double v : {0.0, 0.1, -2.5, 1.0 / 3, 1e20, 1.5e-7, 123456789.0, 1e300, 5e-324}) {
        const QString text = FloatToStrInvariant(v);
        EXPECT_EQ(StrToFloatInvariant(text), v) << text.toStdString();
        EXPECT_FALSE(text.contains(u',')) << text.toStdString();
    }
    EXPECT_EQ(FloatToStrInvariant(0.1), "0.1");
    EXPECT_EQ(FloatToStrInvariant(123456789.0), "123456789");
    // Exponent form here writes "E+20", unlike the "1E20" of FloatToStrF's general form.
    EXPECT_EQ(FloatToStrInvariant(1e20), "1E+20");
    // The invariant functions give the same text under other settings.
    TScopedFormatSettings italian(ItalianLike());
    EXPECT_EQ(FloatToStrInvariant(-2.5), "-2.5");
    EXPECT_EQ(StrToFloatInvariant(QStringLiteral("-2.5")), -2.5);
}

TEST_F(FormatsTest, IntegerTexts)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // "$" and "0x" take hex, and "$FFFFFFFF" wraps to -1 as 32 bits, while a decimal past the int
    // range fails. Leading spaces pass but trailing ones do not, and a sign or prefix with no
    // digits fails.
    const Case cases[] = {
        {"42", true, 42},
        {"  -17", true, -17},
        {"+8", true, 8},
        {"$FF", true, 255},
        {"0x1f", true, 31},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<int>::min()},
        {"2147483648", false, 0},
        {"12 ", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"1.5", false, 0},
        {"$", false, 0},
        {"1 2", false, 0},
    };
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(TryStrToInt(QString::fromLatin1(c.text), value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    EXPECT_EQ(StrToInt64(QStringLiteral("-9000000000")), -9000000000LL);
    EXPECT_EQ(StrToIntDef(QStringLiteral("x"), 7), 7);
    try {
        StrToInt(QStringLiteral("abc"));
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
    }
    // IntToHex pads to at least the given digits, and a negative value fills its type: 8 digits
    // for int, 16 for qint64.
    EXPECT_EQ(IntToStr(-5), "-5");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(qint64(-1), 2), "FFFFFFFFFFFFFFFF");
}

TEST_F(FormatsTest, FloatTexts)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Surrounding spaces and a bare leading or trailing point pass. A comma, a "$", an exponent
    // without digits and 1e999, which overflows double, are refused.
    const Case cases[] = {
        {"1.5", true, 1.5},   {" -2.5e3 ", true, -2500}, {".5", true, 0.5},     {"5.", true, 5},
        {"1E-2", true, 0.01}, {"1,5", false, 0},         {"1,000.5", false, 0}, {"", false, 0},
        {"e5", false, 0},     {"1e", false, 0},          {"1e999", false, 0},   {"$10", false, 0},
    };
    for (const Case& c : cases) {
        double value = 0;
        EXPECT_EQ(TryStrToFloat(QString::fromLatin1(c.text), value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("1,5"), ItalianLike()), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloatDef(QStringLiteral("x"), 3), 3);
    try {
        StrToFloat(QStringLiteral("x"));
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'x' is not a valid floating point value");
    }
}

TEST_F(FormatsTest, FormatDateTimeLetters)
{
    const TDateTime v = EncodeDateTime(2022, 10, 4, 15, 7, 5, 23);
    struct Case {
        const char* pattern;
        const char* expected;
    };
    // "/" prints the DateSeparator, "-" under invariant settings. "m" after "h" is minutes and "n"
    // always is. "zzz" pads milliseconds to three digits. "am/pm" and "a/p" give a 12-hour clock
    // in the pattern's case. "ddddd", "t", "tt" and "c" give short date, short time, long time and
    // both. Quoted text is copied, and an empty pattern acts as "c".
    const Case cases[] = {
        {"d/m/yy", "4-10-22"},
        {"dd/mm/yyyy", "04-10-2022"},
        {"ddd dddd", "Tue Tuesday"},
        {"mmm mmmm", "Oct October"},
        {"h:m:s", "15:7:5"},
        {"hh:mm:ss.zzz", "15:07:05.023"},
        {"hh:nn z", "15:07 23"},
        {"h:nn am/pm", "3:07 pm"},
        {"h:nn AM/PM", "3:07 PM"},
        {"h a/p", "3 p"},
        {"hh ampm", "03 PM"},
        {"ddddd", "2022-10-04"},
        {"t|tt", "15:07|15:07:05"},
        {"c", "2022-10-04 15:07:05"},
        {"'dd' \"mm\" dd", "dd mm 04"},
        {"yyyymmdd", "20221004"},
        {"", "2022-10-04 15:07:05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromLatin1(c.pattern), v), QString::fromLatin1(c.expected)) << c.pattern;
    // Hour 0 shows as 12 on the 12-hour clock.
    EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn am/pm"), EncodeTime(0, 30, 0, 0)), "12:30 am");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2022, 10, 4)), "2022-10-04");
    EXPECT_EQ(DateToStr(v, ItalianLike()), "04/10/2022");
    EXPECT_EQ(TimeToStr(v), "15:07:05");
    // The whole part counts days back from day zero while the fraction still runs forward, so
    // -1.25 is the day before at 06:00.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), -1.25), "1899-12-29 06:00");
}

TEST_F(FormatsTest, DateAndTimeTexts)
{
    const TFormatSettings it = ItalianLike();
    // Days and months need no padding and surrounding spaces pass. The ISO form reads under the
    // invariant settings, and a missing year takes the current one.
    EXPECT_DOUBLE_EQ(StrToDate(QStringLiteral("04/10/2022"), it), EncodeDate(2022, 10, 4));
    EXPECT_DOUBLE_EQ(StrToDate(QStringLiteral(" 4/10/2022 "), it), EncodeDate(2022, 10, 4));
    EXPECT_DOUBLE_EQ(StrToDate(QStringLiteral("2022-10-04")), EncodeDate(2022, 10, 4));
    EXPECT_DOUBLE_EQ(StrToDate(QStringLiteral("4/10"), it), EncodeDate(QDate::currentDate().year(), 10, 4));
    // Day and month order follows ShortDateFormat.
    TFormatSettings us = it;
    us.ShortDateFormat = QStringLiteral("m/d/yyyy");
    EXPECT_DOUBLE_EQ(StrToDate(QStringLiteral("10/4/2022"), us), EncodeDate(2022, 10, 4));

    // An impossible day, the wrong separator, trailing text, an empty text and a missing part are
    // refused.
    for (const char* bad : {"31/02/2022", "04-10-2022", "04/10/2022x", "", "4//2022"}) {
        TDateTime d = 0;
        EXPECT_FALSE(TryStrToDate(QString::fromLatin1(bad), d, it)) << bad;
    }
    try {
        StrToDate(QStringLiteral("x"));
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'x' is not a valid date");
    }

    struct TimeCase {
        const char* text;
        bool ok;
        int h, m, s, ms;
    };
    // Without a marker, hours run 0 to 23; with am or pm they run 1 to 12 and 12 am is midnight.
    // One fraction digit means tenths, so ".5" is 500 ms.
    const TimeCase times[] = {
        {"15:30", true, 15, 30, 0, 0},  {"15:30:45.123", true, 15, 30, 45, 123},
        {"3:05 PM", true, 15, 5, 0, 0}, {"12:00 am", true, 0, 0, 0, 0},
        {"12", true, 12, 0, 0, 0},      {"1:02:03.5", true, 1, 2, 3, 500},
        {"24:00", false, 0, 0, 0, 0},   {"13:00 PM", false, 0, 0, 0, 0},
        {"15:", false, 0, 0, 0, 0},     {"", false, 0, 0, 0, 0},
    };
    for (const TimeCase& c : times) {
        TDateTime t = 0;
        EXPECT_EQ(TryStrToTime(QString::fromLatin1(c.text), t), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(t, EncodeTime(c.h, c.m, c.s, c.ms)) << c.text;
        }
    }
    EXPECT_THROW(StrToTime(QStringLiteral("x")), EConvertError);

    // A date, a time, or both separated by a space are accepted.
    EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("04/10/2022 15:30"), it), EncodeDateTime(2022, 10, 4, 15, 30, 0, 0));
    EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("04/10/2022"), it), EncodeDate(2022, 10, 4));
    EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("15:30"), it), EncodeTime(15, 30, 0, 0));
    EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("29/12/1899 06:00"), it), -1.25);
    try {
        StrToDateTime(QStringLiteral("04/10/2022 x"), it);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'04/10/2022 x' is not a valid date and time");
    }
    // Our own texts read back.
    const TDateTime v = EncodeDateTime(2022, 10, 4, 15, 30, 45, 0);
    EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(v, it), it), v);
}

TEST_F(FormatsTest, TwoDigitYearsFollowTheCenturyWindow)
{
    // With window W and current year Y the result lies from Y - W to Y - W + 99: with 50, 76 goes
    // back a century and 75 forward. A window of 0 keeps the current century, and four digits such
    // as "0022" are taken as written.
    EXPECT_EQ(ExpandTwoDigitYear(30, 50, 2026), 2030);
    EXPECT_EQ(ExpandTwoDigitYear(80, 50, 2026), 1980);
    EXPECT_EQ(ExpandTwoDigitYear(76, 50, 2026), 1976);
    EXPECT_EQ(ExpandTwoDigitYear(75, 50, 2026), 2075);
    EXPECT_EQ(ExpandTwoDigitYear(99, 0, 2026), 2099);
    TFormatSettings it = ItalianLike();
    it.TwoDigitYearCenturyWindow = 0;
    const int century = QDate::currentDate().year() / 100 * 100;
    EXPECT_DOUBLE_EQ(StrToDate(QStringLiteral("04/10/22"), it), EncodeDate(century + 22, 10, 4));
    EXPECT_DOUBLE_EQ(StrToDate(QStringLiteral("04/10/0022"), it), EncodeDate(22, 10, 4));
}

TEST_F(FormatsTest, SettingsComeFromTheLocaleAndCanBeOverridden)
{
    // German uses "." as its date separator, while ShortDateFormat keeps "/" as the place of that
    // separator.
    const TFormatSettings it = TFormatSettings::FromLocale(QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(it.DecimalSeparator, u',');
    EXPECT_EQ(it.ThousandSeparator, u'.');
    EXPECT_EQ(it.DateSeparator, u'/');
    EXPECT_EQ(it.ShortDateFormat.left(5), "dd/mm");
    EXPECT_EQ(it.LongMonthNames.value(0).toLower(), "gennaio");
    EXPECT_EQ(it.ShortDayNames.size(), 7);
    const TFormatSettings de = TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.DateSeparator, u'.');
    EXPECT_TRUE(de.ShortDateFormat.startsWith("dd/mm/")) << de.ShortDateFormat.toStdString();
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), EncodeDate(2022, 10, 4), de).left(6), "04.10.");
    EXPECT_EQ(de.CurrencyFormat, 3);

    // The scoped settings apply inside the block, and the earlier ones are back after it.
    const TFormatSettings before = GetFormatSettings();
    {
        TScopedFormatSettings scoped(it);
        EXPECT_EQ(FloatToStr(2.5), "2,5");
    }
    EXPECT_EQ(GetFormatSettings().DecimalSeparator, before.DecimalSeparator);
}

TEST_F(FormatsTest, QuotedStrDoublesQuotes)
{
    // Each inner quote is doubled, single for QuotedStr and double for QuotedIdentifier, so the
    // text stays one SQL literal or identifier.
    EXPECT_EQ(QuotedStr(QString()), QStringLiteral("''"));
    EXPECT_EQ(QuotedStr(QStringLiteral("it's")), QStringLiteral("'it''s'"));
    EXPECT_EQ(QuotedIdentifier(QStringLiteral("order lines")), QStringLiteral("\"order lines\""));
    EXPECT_EQ(QuotedIdentifier(QStringLiteral("a\"; DROP TABLE T; --")), QStringLiteral("\"a\"\"; DROP TABLE T; --\""));
}
