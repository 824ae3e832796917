#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace corvix {

// Days since 1899-12-30; the fraction is the time of day. Before that day the value is
// negative and the fraction, taken in absolute value, is still the time of day
// (-1.25 is 1899-12-29 06:00).
using TDateTime = double;

inline constexpr double MSecsPerDay = 86400000.0;

// The moments of years 1 to 9999: from 0001-01-01 (-693593) to the end of 9999-12-31.
inline constexpr TDateTime MinDateTime = -693593.0;
inline constexpr TDateTime MaxDateTime = 2958466.0;  // exclusive
// A finite value within years 1 to 9999.
bool IsValidDateTime(TDateTime value);
// EConvertError "Invalid date and time value: <value>" for a value IsValidDateTime refuses.
void CheckDateTime(TDateTime value);

TDateTime EncodeDate(int year, int month, int day);          // EConvertError when impossible
TDateTime EncodeTime(int hour, int min, int sec, int msec);  // EConvertError when impossible
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
int DayOfWeek(TDateTime value);  // 1 = Sunday
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

TDateTime Now();
TDateTime Date();
TDateTime Time();
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);                    // the time of day, never negative
TDateTime IncMonth(TDateTime value, int months = 1);  // keeps the time; clamps the day to the month
TDateTime IncDay(TDateTime value, int days = 1);
int YearOf(TDateTime value);
int MonthOf(TDateTime value);
int DayOf(TDateTime value);
// Whole units between two moments, whatever their order.
qint64 DaysBetween(TDateTime a, TDateTime b);
qint64 MinutesBetween(TDateTime a, TDateTime b);
qint64 SecondsBetween(TDateTime a, TDateTime b);
qint64 MilliSecondsBetween(TDateTime a, TDateTime b);

// Local time at the edges; an invalid QDateTime/QDate gives 0 (1899-12-30).
QDateTime DateTimeToQDateTime(TDateTime value);
TDateTime QDateTimeToDateTime(const QDateTime& value);
QDate DateTimeToQDate(TDateTime value);
TDateTime QDateToDateTime(const QDate& value);

}  // namespace corvix
