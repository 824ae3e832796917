#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace corvix {

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

inline constexpr double MSecsPerDay = 86400000.0;

TDateTime EncodeDate(int year, int month, int day);            // EConvertError when impossible
TDateTime EncodeTime(int hour, int min, int sec, int msec);    // EConvertError when impossible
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
TDateTime TimeOf(TDateTime value);
TDateTime IncMonth(TDateTime value, int months = 1);

QDateTime DateTimeToQDateTime(TDateTime value);
TDateTime QDateTimeToDateTime(const QDateTime& value);
QDate DateTimeToQDate(TDateTime value);
TDateTime QDateToDateTime(const QDate& value);

}  // namespace corvix
