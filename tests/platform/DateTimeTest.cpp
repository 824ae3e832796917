/*
 * Tests of TDateTime, a count of days from 1899-12-30 whose fraction is the time of day, and of
 * Currency, a 64-bit integer scaled by 10^4. Dates before the base day are negative, with the
 * fraction still meaning the time. So -1.25 is 1899-12-29 at 06:00, and functions that split or
 * move a value work on the day and the time separately.
 */
#include "Currency.h"
#include "DateTime.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

using namespace corvix;

TEST(DateTimeTest, EncodeAndDecodeRoundTrip)
{
    struct Case {
        int y, mo, d, h, mi, s, ms;
        double expectedDays;
    };
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0, 0, 0},
        {1900, 1, 1, 12, 0, 0, 0, 2.5},
        {2022, 10, 4, 15, 30, 45, 123, 44838},
        {1899, 12, 29, 6, 0, 0, 0, -1.25},  // before the base day the time is subtracted
        {1600, 2, 29, 23, 59, 59, 999, -109512},
        {9999, 12, 31, 0, 0, 0, 0, 2958465},
    };
    for (const Case& c : cases) {
        const TDateTime v = EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
        EXPECT_EQ(std::trunc(v), std::trunc(c.expectedDays)) << c.y << "-" << c.mo << "-" << c.d;
        // 06:00 and 12:00 are exact binary fractions (0.25 and 0.5), so only those cases compare
        // the full value; the others compare the day.
        if (c.h == 6 || c.h == 12) {
            EXPECT_DOUBLE_EQ(v, c.expectedDays);
        }
        int y, mo, d, h, mi, s, ms;
        DecodeDate(v, y, mo, d);
        DecodeTime(v, h, mi, s, ms);
        EXPECT_EQ(QList<int>({y, mo, d, h, mi, s, ms}), QList<int>({c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms}));
    }
}

TEST(DateTimeTest, ImpossibleValuesRaise)
{
    // The rejected inputs are 29 February in a non-leap year, month 13, year 0, hour 24, minute 60
    // and millisecond 1000.
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2023, 13, 1), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    try {
        EncodeDate(2023, 2, 29);
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains("2023"));
    }
    EXPECT_NO_THROW(EncodeDate(2024, 2, 29));
    // 2000 is divisible by 400, so it is a leap year; 1900 is divisible by 100 only, so it is not.
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
}

TEST(DateTimeTest, PartsOfNegativeValues)
{
    EXPECT_DOUBLE_EQ(DateOf(-1.25), -1);
    EXPECT_DOUBLE_EQ(TimeOf(-1.25), 0.25);
    // The expected values count days from Sunday as 1, so Tuesday is 3 and Friday is 6.
    EXPECT_EQ(DayOfWeek(EncodeDate(2022, 10, 4)), 3);  // a Tuesday
    EXPECT_EQ(DayOfWeek(-1), 6);                       // 1899-12-29 was a Friday
    // 1899-12-29 23:00 to 1899-12-30 06:00 is seven hours, across the sign change. IncDay(-1.25,
    // 2) moves day -1 to day 1 at 06:00, which gives 1.25 and not -1.25 + 2 = 0.75.
    EXPECT_EQ(MinutesBetween(EncodeDateTime(1899, 12, 29, 23, 0, 0, 0), 0.25), 7 * 60);
    EXPECT_EQ(DaysBetween(0, 10.75), 10);
    EXPECT_DOUBLE_EQ(IncDay(-1.25, 2), 1.25);
}

TEST(DateTimeTest, IncMonthClampsTheDayAndKeepsTheTime)
{
    const TDateTime jan31 = EncodeDateTime(2023, 1, 31, 10, 30, 0, 0);
    // The day is clamped to the length of the target month: 31 January becomes 28 February 2023,
    // and after 13 months 29 February 2024 in a leap year.
    EXPECT_DOUBLE_EQ(IncMonth(jan31), EncodeDateTime(2023, 2, 28, 10, 30, 0, 0));
    EXPECT_DOUBLE_EQ(IncMonth(jan31, 13), EncodeDateTime(2024, 2, 29, 10, 30, 0, 0));
    EXPECT_DOUBLE_EQ(IncMonth(jan31, -2), EncodeDateTime(2022, 11, 30, 10, 30, 0, 0));
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDateTime(1899, 11, 30, 6, 0, 0, 0)), EncodeDateTime(1899, 12, 30, 6, 0, 0, 0));
    EXPECT_EQ(YearOf(jan31), 2023);
    EXPECT_EQ(MonthOf(jan31), 1);
    EXPECT_EQ(DayOf(jan31), 31);
}

TEST(DateTimeTest, QtConversionsAtLocalTime)
{
    const TDateTime v = EncodeDateTime(2022, 10, 4, 15, 30, 45, 123);
    const QDateTime q = DateTimeToQDateTime(v);
    EXPECT_EQ(q, QDateTime(QDate(2022, 10, 4), QTime(15, 30, 45, 123)));
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(q), v);
    EXPECT_EQ(DateTimeToQDate(v), QDate(2022, 10, 4));
    EXPECT_DOUBLE_EQ(QDateToDateTime(QDate(2022, 10, 4)), DateOf(v));
    // An invalid QDateTime converts to 0. Now must agree with Qt's current local time to within
    // one second, 1/86400 of a day.
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(QDateTime()), 0);
    const TDateTime now = Now();
    EXPECT_LT(std::fabs(now - QDateTimeToDateTime(QDateTime::currentDateTime())), 1.0 / 86400);
    EXPECT_DOUBLE_EQ(Date(), DateOf(now));
}

TEST(CurrencyTest, FromDoubleRoundsHalfAwayFromZero)
{
    struct Case {
        double in;
        qint64 scaled;
    };
    // Rounding happens at the fourth fraction digit, half away from zero: ±0.00005 becomes ±1 and
    // 2.00015 becomes 20002. Values beyond the qint64 range, and NaN, raise.
    const Case cases[] = {{12.5, 125000},   {0.00005, 1}, {-0.00005, -1}, {2.00015, 20002},
                          {1.23454, 12345}, {-3, -30000}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Currency::FromDouble(c.in).Value, c.scaled) << c.in;
    EXPECT_THROW(Currency::FromDouble(1e300), EConvertError);
    EXPECT_THROW(Currency::FromDouble(std::nan("")), EConvertError);
}

TEST(CurrencyTest, ToStringUsesAFullStopWithoutTrailingZeros)
{
    EXPECT_EQ(Currency::FromScaled(125000).ToString(), "12.5");
    EXPECT_EQ(Currency::FromScaled(-30000).ToString(), "-3");
    EXPECT_EQ(Currency::FromScaled(1).ToString(), "0.0001");
    // The most negative value prints its full magnitude, which has no positive counterpart in
    // qint64.
    EXPECT_EQ(Currency::FromScaled(std::numeric_limits<qint64>::min()).ToString(), "-922337203685477.5808");
}
