#pragma once

#include "Currency.h"
#include "DateTime.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

namespace corvix {

// The separators, patterns and names that screen formats and text conversions use.
// Date patterns take the format letters of FormatDateTime; in them "/" and ":" stand for
// DateSeparator and TimeSeparator.
struct TFormatSettings {
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
    QChar DateSeparator = u'-';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    QString LongDateFormat = QStringLiteral("dddd, d mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString CurrencyString = QStringLiteral("\u00A4");
    int CurrencyFormat = 0;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 1;   // 0..15: "($1)", "-$1", "$-1", "$1-", "(1$)", "-1$", "1-$", "1$-",
                             // "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"
    int CurrencyDecimals = 2;
    QStringList ShortMonthNames;  // 12, January first
    QStringList LongMonthNames;
    QStringList ShortDayNames;  // 7, Sunday first
    QStringList LongDayNames;
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    // A two-digit year falls in the 100 years starting this many years before the current one;
    // 0 puts it in the current century.
    int TwoDigitYearCenturyWindow = 50;

    // Built from a locale's separators, patterns and names.
    static TFormatSettings FromLocale(const QLocale& locale);
};
using FormatSettings = TFormatSettings;

// Invariant settings: ".", ",", "-", ":", "yyyy-mm-dd", "hh:nn:ss", English names.
TFormatSettings InvariantFormatSettings();

// The process-wide settings, read from QLocale::system() at first use.
TFormatSettings& GetFormatSettings();
void SetFormatSettings(const TFormatSettings& settings);

// Replaces the process-wide settings for its lifetime (tests, conversions with fixed formats).
class TScopedFormatSettings {
public:
    explicit TScopedFormatSettings(const TFormatSettings& settings);
    ~TScopedFormatSettings();
    TScopedFormatSettings(const TScopedFormatSettings&) = delete;
    TScopedFormatSettings& operator=(const TScopedFormatSettings&) = delete;

private:
    TFormatSettings saved_;
};

// A number as decimal digits: value = 0.Digits * 10^Exponent. Digits holds no leading or
// trailing zeros and is empty for zero.
struct TFloatRec {
    bool Negative = false;
    int Exponent = 0;
    QString Digits;
    bool IsZero() const { return Digits.isEmpty(); }
};
// Rounds half away from zero to at most Precision significant digits (1..18) and at most
// Decimals digits after the point.
TFloatRec FloatToDecimal(double value, int precision, int decimals);
TFloatRec CurrencyToDecimal(Currency value, int decimals = 4);
// The money value of digits with at most four decimals; false when it does not fit.
bool TryDecimalToCurrency(const TFloatRec& rec, Currency& value);

// --- Format -----------------------------------------------------------------------------
// "%" [index ":"] ["-"] [width] ["." precision] type, type one of d u x e f g n m p s;
// index, width and precision may be "*" (taken from the arguments); "%%" is a "%".
// A bad format or an argument of the wrong type raises EConvertError.
QString Format(const QString& format, const QVariantList& args);
QString Format(const QString& format, const QVariantList& args, const TFormatSettings& settings);

// The text between single quotes, its own quotes doubled (an SQL string literal).
QString QuotedStr(const QString& text);
// The name between double quotes, its own double quotes doubled (an SQL delimited identifier, as
// the standard and Firebird's dialect 3 write it): the one way to put a name read from a catalogue
// or typed by a user into a statement.
QString QuotedIdentifier(const QString& name);

// --- Numbers to text ----------------------------------------------------------------------
enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

QString IntToStr(int value);
QString IntToStr(qint64 value);
QString IntToHex(int value, int digits);     // negative values as 32-bit two's complement
QString IntToHex(qint64 value, int digits);  // negative values as 64-bit two's complement

QString FloatToStr(double value);
QString FloatToStr(double value, const TFormatSettings& settings);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings);
// Pattern of "0", "#", ".", ",", "E+", "E-", quoted text; up to three sections
// (positive;negative;zero) separated by ";".
QString FormatFloat(const QString& pattern, double value);
QString FormatFloat(const QString& pattern, double value, const TFormatSettings& settings);
QString CurrToStr(Currency value);
QString CurrToStr(Currency value, const TFormatSettings& settings);
QString CurrToStrF(Currency value, TFloatFormat format, int digits);
QString CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings);
QString FormatCurr(const QString& pattern, Currency value);
QString FormatCurr(const QString& pattern, Currency value, const TFormatSettings& settings);

// Shortest text that reads back to the same double, always with "." (files and XML).
QString FloatToStrInvariant(double value);
double StrToFloatInvariant(const QString& text);  // EConvertError for text that is no number

// --- Dates to text ------------------------------------------------------------------------
// Letters: c d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz t tt
// am/pm a/p ampm / : "text" 'text'; m or mm right after h or hh is the minute.
QString FormatDateTime(const QString& pattern, TDateTime value);
QString FormatDateTime(const QString& pattern, TDateTime value, const TFormatSettings& settings);
QString DateToStr(TDateTime value);
QString DateToStr(TDateTime value, const TFormatSettings& settings);
QString TimeToStr(TDateTime value);
QString TimeToStr(TDateTime value, const TFormatSettings& settings);
QString DateTimeToStr(TDateTime value);  // the time is left out at midnight
QString DateTimeToStr(TDateTime value, const TFormatSettings& settings);

// --- Text to numbers ----------------------------------------------------------------------
// Integers: optional leading blanks, optional sign, decimal digits or "$"/"0x" and hex digits.
// Trailing blanks are refused. Out-of-range values are refused (hex may use all the bits).
int StrToInt(const QString& text);
qint64 StrToInt64(const QString& text);
int StrToIntDef(const QString& text, int defaultValue);
qint64 StrToInt64Def(const QString& text, qint64 defaultValue);
bool TryStrToInt(const QString& text, int& value);
bool TryStrToInt64(const QString& text, qint64& value);

// Floats: blanks around, optional sign, digits with the decimal separator, optional exponent;
// no thousands separators.
double StrToFloat(const QString& text);
double StrToFloat(const QString& text, const TFormatSettings& settings);
double StrToFloatDef(const QString& text, double defaultValue);
bool TryStrToFloat(const QString& text, double& value);
bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& settings);
Currency StrToCurr(const QString& text);
Currency StrToCurr(const QString& text, const TFormatSettings& settings);
bool TryStrToCurr(const QString& text, Currency& value);
bool TryStrToCurr(const QString& text, Currency& value, const TFormatSettings& settings);

// --- Text to dates ------------------------------------------------------------------------
// Dates: two or three numbers separated by DateSeparator, in the order of d, m and y in
// ShortDateFormat (two numbers: the current year); a year of one or two digits goes through
// TwoDigitYearCenturyWindow. Times: h[:n[:s[.fraction]]] with an optional AM/PM suffix.
TDateTime StrToDate(const QString& text);
TDateTime StrToDate(const QString& text, const TFormatSettings& settings);
TDateTime StrToTime(const QString& text);
TDateTime StrToTime(const QString& text, const TFormatSettings& settings);
TDateTime StrToDateTime(const QString& text);
TDateTime StrToDateTime(const QString& text, const TFormatSettings& settings);
bool TryStrToDate(const QString& text, TDateTime& value);
bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& settings);
bool TryStrToTime(const QString& text, TDateTime& value);
bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& settings);
bool TryStrToDateTime(const QString& text, TDateTime& value);
bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& settings);

// The four-digit year of a one- or two-digit year for a given current year.
int ExpandTwoDigitYear(int year, int window, int currentYear);

}  // namespace corvix
