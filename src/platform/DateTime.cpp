/*
 * Converts between TDateTime, a double counting days from 1899-12-30 whose fraction is the time of
 * day, and calendar parts and Qt date types. Every decoding step goes through Split, which rounds
 * to the millisecond and yields a truncated day number and a non-negative time of day. Days map to
 * QDate through Julian day numbers. Before the base date the fraction counts away from zero, so
 * day arithmetic uses a straight millisecond timeline, and FromParts restores the sign rule.
 */
#include "DateTime.h"

#include "Exceptions.h"

#include <cmath>
#include <cstdlib>

namespace corvix {

bool IsValidDateTime(TDateTime value)
{
    // Before 1899-12-30 the fraction counts away from zero: 0001-01-01 12:00 is -693593.5.
    return std::isfinite(value) && value > MinDateTime - 1 && value < MaxDateTime;
}

void CheckDateTime(TDateTime value)
{
    if (!IsValidDateTime(value))
        throw EConvertError(QStringLiteral("Invalid date and time value: %1").arg(value, 0, 'g', 17));
}

namespace {

constexpr qint64 MsPerDay = 86400000;

qint64 BaseJulianDay()
{
    static const qint64 base = QDate(1899, 12, 30).toJulianDay();
    return base;
}

// Splits a value into its day number (truncated towards zero) and the time of day in ms.
void Split(TDateTime value, qint64& days, qint64& timeMs)
{
    // Example: -1.25 is -108000000 ms. Division truncates towards zero, so the day is -1, and the
    // time is taken from the magnitude as 21600000 ms, which is 06:00.
    const qint64 ms = std::llround(value * MSecsPerDay);
    days = ms / MsPerDay;
    timeMs = std::llabs(ms) % MsPerDay;
}

// Milliseconds on a straight time line (day number * ms per day + time of day).
qint64 ToTimeline(TDateTime value)
{
    qint64 days = 0, timeMs = 0;
    Split(value, days, timeMs);
    // For -1.25 this is -86400000 + 21600000 = -64800000, which is 18 hours before the base.
    return days * MsPerDay + timeMs;
}

TDateTime FromParts(qint64 days, qint64 timeMs)
{
    const double time = static_cast<double>(timeMs) / MSecsPerDay;
    // A negative day subtracts the time, so day -1 at 06:00 becomes -1.25, not -0.75.
    return days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
}

TDateTime FromTimeline(qint64 ms)
{
    qint64 days = ms / MsPerDay;
    qint64 timeMs = ms % MsPerDay;
    // The day is floored so the time stays non-negative. For example, -64800000 first gives day 0
    // and time -64800000, which is corrected to day -1 and 21600000; FromParts turns that back
    // into -1.25.
    if (timeMs < 0) {
        timeMs += MsPerDay;
        --days;
    }
    return FromParts(days, timeMs);
}

QDate DayToQDate(qint64 days)
{
    return QDate::fromJulianDay(BaseJulianDay() + days);
}

qint64 QDateToDay(const QDate& date)
{
    return date.toJulianDay() - BaseJulianDay();
}

}  // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    // The year range is checked, and the day against the month's length, before any QDate is
    // built.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    result = static_cast<double>(QDateToDay(QDate(year, month, day)));
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(QStringLiteral("Invalid date: year %1, month %2, day %3").arg(year).arg(month).arg(day));
    return result;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result)
{
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
    // The largest value, 23:59:59.999, is 86399999 ms, well inside int.
    result = static_cast<double>(((hour * 60 + min) * 60 + sec) * 1000 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime result = 0;
    if (!TryEncodeTime(hour, min, sec, msec, result))
        throw EConvertError(QStringLiteral("Invalid time: %1:%2:%3.%4").arg(hour).arg(min).arg(sec).arg(msec));
    return result;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec)
{
    const TDateTime date = EncodeDate(year, month, day);
    const TDateTime time = EncodeTime(hour, min, sec, msec);
    // This follows the sign rule: 1899-12-29 at 06:00 is -1 - 0.25 = -1.25.
    return date >= 0 ? date + time : date - time;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    DateTimeToQDate(value).getDate(&year, &month, &day);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec)
{
    qint64 days = 0, timeMs = 0;
    Split(value, days, timeMs);
    msec = static_cast<int>(timeMs % 1000);
    sec = static_cast<int>(timeMs / 1000 % 60);
    min = static_cast<int>(timeMs / 60000 % 60);
    hour = static_cast<int>(timeMs / 3600000);
}

int DayOfWeek(TDateTime value)
{
    // Shifts to Sunday = 1 ... Saturday = 7. For example, Sunday gives 7 % 7 + 1 = 1 and Monday
    // gives 1 % 7 + 1 = 2.
    return DateTimeToQDate(value).dayOfWeek() % 7 + 1;  // Qt: Monday = 1 ... Sunday = 7
}

TDateTime Now()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

TDateTime Date()
{
    return DateOf(Now());
}

TDateTime Time()
{
    return TimeOf(Now());
}

TDateTime DateOf(TDateTime value)
{
    qint64 days = 0, timeMs = 0;
    Split(value, days, timeMs);
    // For -1.25 this gives -1, and TimeOf gives 0.25.
    return static_cast<double>(days);
}

TDateTime TimeOf(TDateTime value)
{
    qint64 days = 0, timeMs = 0;
    Split(value, days, timeMs);
    return static_cast<double>(timeMs) / MSecsPerDay;
}

TDateTime IncMonth(TDateTime value, int months)
{
    qint64 days = 0, timeMs = 0;
    Split(value, days, timeMs);
    int year = 0, month = 0, day = 0;
    DayToQDate(days).getDate(&year, &month, &day);
    // Counts whole months from year 0. For example, 2024-01-31 plus one month gives 24289, which
    // is year 2024 and month 2; the day is then clamped to 29, and the time of day is kept through
    // FromParts.
    const int total = year * 12 + (month - 1) + months;
    year = total / 12;
    month = total % 12 + 1;
    day = qMin(day, DaysInAMonth(year, month));
    const TDateTime date = EncodeDate(year, month, day);
    return FromParts(static_cast<qint64>(date), timeMs);
}

TDateTime IncDay(TDateTime value, int days)
{
    // Moves along the timeline, so crossing the base keeps the time. For example, -1.25 plus one
    // day is 21600000 ms, which FromTimeline turns into 0.25.
    return FromTimeline(ToTimeline(value) + static_cast<qint64>(days) * MsPerDay);
}

int YearOf(TDateTime value)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    return y;
}

int MonthOf(TDateTime value)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    return m;
}

int DayOf(TDateTime value)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    return d;
}

qint64 MilliSecondsBetween(TDateTime a, TDateTime b)
{
    // The difference is absolute, so argument order does not matter. The coarser units below
    // truncate to whole seconds, minutes or days.
    return std::llabs(ToTimeline(a) - ToTimeline(b));
}

qint64 SecondsBetween(TDateTime a, TDateTime b)
{
    return MilliSecondsBetween(a, b) / 1000;
}

qint64 MinutesBetween(TDateTime a, TDateTime b)
{
    return MilliSecondsBetween(a, b) / 60000;
}

qint64 DaysBetween(TDateTime a, TDateTime b)
{
    return MilliSecondsBetween(a, b) / MsPerDay;
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    qint64 days = 0, timeMs = 0;
    Split(value, days, timeMs);
    return QDateTime(DayToQDate(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(timeMs)));
}

TDateTime QDateTimeToDateTime(const QDateTime& value)
{
    if (!value.isValid())
        return 0;
    // Converted to local time first, matching DateTimeToQDateTime, which builds a local QDateTime
    // from the parts.
    const QDateTime local = value.toLocalTime();
    return FromParts(QDateToDay(local.date()), local.time().msecsSinceStartOfDay());
}

QDate DateTimeToQDate(TDateTime value)
{
    qint64 days = 0, timeMs = 0;
    Split(value, days, timeMs);
    return DayToQDate(days);
}

TDateTime QDateToDateTime(const QDate& value)
{
    if (!value.isValid())
        return 0;
    return static_cast<double>(QDateToDay(value));
}

}  // namespace corvix
