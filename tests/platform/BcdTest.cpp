/*
 * Tests of TBcd, a decimal number that is parsed from text, rounded half away from zero to a given
 * count of fraction digits, and written back without trailing zeros. Values compare as numbers and
 * convert to and from Currency, double, QVariant and 64-bit scaled integers. Bcd parses a literal;
 * on failure it records a failed expectation naming the text and returns a default TBcd, so the
 * case goes on and fails visibly.
 */
#include "Bcd.h"
#include "Exceptions.h"

#include <gtest/gtest.h>
#include <QVariant>

#include <cmath>
#include <limits>

using namespace corvix;

namespace {

TBcd Bcd(const char* text)
{
    TBcd value;
    EXPECT_TRUE(TBcd::TryParse(QString::fromLatin1(text), value)) << text;
    return value;
}

}  // namespace

TEST(BcdTest, ParsesRoundsAndWritesExactly)
{
    struct Case {
        const char* text;
        int scale;
        const char* rounded;
    };
    // At scale 6, -0.0000015 rounds its seventh digit 5 away from zero to -0.000002. 9.9999995
    // carries through every 9 up to 10. The last case has 21 integer digits, which is more than a
    // 64-bit integer holds.
    const Case cases[] = {
        {"123456789012.123456", 6, "123456789012.123456"},
        {"-0.0000015", 6, "-0.000002"},  // half away from zero
        {"0.0000004", 6, "0"},           // no negative zero
        {"-0.0000004", 6, "0"},
        {"9.9999995", 6, "10"},  // the carry runs into the integer part
        {"+007.2500", 2, "7.25"},
        {".5", 0, "1"},
        {"12.", 3, "12"},
        {"99999999999999999999.99", 1, "100000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bcd(c.text).Rounded(c.scale).ToString().toStdString(), c.rounded) << c.text;
    // Rejected inputs are empty text, a lone sign or point, two points, an exponent, trailing
    // letters and a space after the sign.
    for (const char* bad : {"", "-", ".", "1.2.3", "1e5", "12a", "- 1"}) {
        TBcd value;
        EXPECT_FALSE(TBcd::TryParse(QString::fromLatin1(bad), value)) << bad;
    }
    TBcd comma;
    // The trailing argument sets the decimal separator, both for reading and for writing.
    ASSERT_TRUE(TBcd::TryParse(QStringLiteral("-3,75"), comma, u','));
    EXPECT_EQ(comma.ToString(u','), "-3,75");
}

TEST(BcdTest, ComparesAndConvertsAsNumbers)
{
    EXPECT_LT(Bcd("-2"), Bcd("-1.5"));
    EXPECT_LT(Bcd("-1.5"), Bcd("0"));
    EXPECT_LT(Bcd("0.05"), Bcd("0.5"));
    EXPECT_LT(Bcd("9.99"), Bcd("10"));
    EXPECT_EQ(Bcd("1.50"), Bcd("1.5"));
    // Currency keeps four fraction digits, so .123456 rounds to .1235, giving 1234567890121235
    // scaled. 10^15 lies beyond Currency's largest value of about 9.22e14, so the conversion
    // raises.
    EXPECT_EQ(Bcd("123456789012.123456").ToCurrency(), Currency::FromScaled(1234567890121235LL));
    EXPECT_THROW(Bcd("1000000000000000").ToCurrency(), EConvertError);
    // The binary error in the double 0.1 lies far past the sixth digit, so rounding to scale 6
    // removes it.
    EXPECT_EQ(TBcd::FromDouble(0.1, 6).ToString(), "0.1");
    EXPECT_EQ(TBcd::FromDouble(2.0 / 3.0, 6).ToString(), "0.666667");
    EXPECT_THROW(TBcd::FromDouble(std::nan(""), 6), EConvertError);
    const QVariant variant = QVariant::fromValue(Bcd("-12.5"));
    EXPECT_EQ(variant.toDouble(), -12.5);
    EXPECT_EQ(variant.toString(), "-12.5");
}

TEST(BcdTest, ScaledIntegersOfColumnsConvertBothWays)
{
    struct Case {
        qint64 scaled;
        int scale;
        const char* text;
    };
    // With scale 3, 1500 reads as 1.5 because trailing zeros are dropped. The qint64 minimum
    // round-trips even though its magnitude is one more than the qint64 maximum.
    const Case cases[] = {
        {999999999999999999LL, 0, "999999999999999999"},
        {-999999999999999999LL, 2, "-9999999999999999.99"},
        {123456789012123456LL, 6, "123456789012.123456"},
        {-1, 8, "-0.00000001"},
        {1500, 3, "1.5"},
        {0, 4, "0"},
        {std::numeric_limits<qint64>::min(), 0, "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TBcd::FromScaled(c.scaled, c.scale).ToString().toStdString(), c.text);
        qint64 back = 0;
        ASSERT_TRUE(Bcd(c.text).ToScaled(c.scale, back)) << c.text;
        EXPECT_EQ(back, c.scaled) << c.text;
    }
    qint64 value = 0;
    // -0.125 times 100 is -12.5, which becomes -13.
    EXPECT_TRUE(Bcd("-0.125").ToScaled(2, value));  // rounded half away from zero
    EXPECT_EQ(value, -13);
    // ToScaled returns false instead of raising when the result leaves qint64. 2^63 is one past
    // the maximum, and 99999999999999999.99 times 100 is about 10^19.
    EXPECT_FALSE(Bcd("9223372036854775808").ToScaled(0, value));
    EXPECT_FALSE(Bcd("99999999999999999.99").ToScaled(2, value));
}
