/*
 * Converts numbers, currency amounts and date-times to text and back, following a TFormatSettings
 * that is either passed in or taken from one shared instance built from the system locale on first
 * use. Numbers are first turned into a TFloatRec, a sign plus significant decimal digits plus an
 * exponent, by FloatToDecimal or CurrencyToDecimal. RecToText then renders that record in one of
 * the fixed layouts, and ApplySection renders it through a user pattern such as "#,##0.00".
 * Format() parses printf-like specifiers and sends each argument to these converters. Dates are
 * written by a recursive walk over pattern letters and read back by a small Scanner. Every
 * overload without a settings argument reads Current(), which TScopedFormatSettings swaps out and
 * restores.
 */
#include "Formats.h"

#include "Exceptions.h"
#include "Variants.h"

#include <cmath>
#include <functional>
#include <limits>

namespace corvix {

// ---------------------------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------------------------

namespace {

// Returns twelve names with index 0 for January, since QLocale numbers months 1 to 12; callers
// look up month - 1.
QStringList MonthNames(const QLocale& locale, QLocale::FormatType type)
{
    QStringList names;
    for (int m = 1; m <= 12; ++m)
        names << locale.monthName(m, type);
    return names;
}

// QLocale numbers days 1 (Monday) to 7 (Sunday), so mapping d == 0 to 7 gives a list running
// Sunday to Saturday; AppendDateTime indexes it with DayOfWeek(value) - 1.
QStringList DayNames(const QLocale& locale, QLocale::FormatType type)
{
    QStringList names;
    for (int d = 0; d < 7; ++d)
        names << locale.dayName(d == 0 ? 7 : d, type);  // Sunday first
    return names;
}

// Returns the first character outside quotes that is neither a letter, a digit nor a space, e.g.
// '.' for "dd.MM.yyyy". Each apostrophe flips the quoted state, so a doubled "''" leaves it
// unchanged. The fallback is used when the pattern has no such character.
QChar FirstSeparator(const QString& qtPattern, QChar fallback)
{
    bool quoted = false;
    for (QChar c : qtPattern) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && !c.isLetterOrNumber() && !c.isSpace())
            return c;
    }
    return fallback;
}

// Turns a locale pattern into our format letters; the separator characters become "/" and ":".
QString FromQtPattern(const QString& qt, QChar dateSep, QChar timeSep, bool numericMonth)
{
    QString out;
    // Runs of one character are taken together, and count is the run length, so "MMM" is handled
    // once with count 3.
    for (int i = 0; i < qt.size();) {
        const QChar c = qt[i];
        int count = 1;
        while (i + count < qt.size() && qt[i + count] == c)
            ++count;
        // Quoted text, quotes included, is copied unchanged up to the closing quote, or to the end
        // if it is not closed. The run count is ignored here.
        if (c == u'\'') {
            const int end = qt.indexOf(u'\'', i + 1);
            const int stop = end < 0 ? qt.size() : end + 1;
            out += qt.mid(i, stop - i);
            i = stop;
            continue;
        }
        switch (c.unicode()) {
        case 'd': out += QString(count, u'd'); break;
        // In numeric patterns a month run is capped at two letters. Long date patterns keep
        // "MMM"/"MMMM" as "mmm"/"mmmm", which AppendDateTime prints as names.
        case 'M': out += QString(numericMonth ? qMin(count, 2) : count, u'm'); break;
        case 'y': out += count <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"); break;
        case 'h':
        // Both clocks map to "h"/"hh". AppendDateTime decides on the 12-hour clock only when it
        // finds an am/pm marker later in the pattern.
        case 'H': out += QString(qMin(count, 2), u'h'); break;
        // Locale minutes become "n", because "m" in our letters means the month. AppendDateTime
        // also reads "m" after "h" as minutes.
        case 'm': out += QString(qMin(count, 2), u'n'); break;
        case 's': out += QString(qMin(count, 2), u's'); break;
        case 'z': out += count >= 3 ? QStringLiteral("zzz") : QStringLiteral("z"); break;
        case 'A':
        // Each run of 'a' or 'A' becomes the single marker "ampm", which prints the settings'
        // TimeAMString/TimePMString.
        case 'a': out += QStringLiteral("ampm"); break;
        case 't': break;  // time zone
        default:
            // A null dateSep or timeSep matches no real character, so those patterns keep their
            // own punctuation.
            if (c == dateSep)
                out += QString(count, u'/');
            else if (c == timeSep)
                out += QString(count, u':');
            else
                out += QString(count, c);
        }
        i += count;
    }
    // Trimming removes spaces left at either end, e.g. from a dropped time zone in "h:mm:ss t".
    return out.trimmed();
}

// A function-local static, built once from the system locale on first call. The reference is
// returned, so assignments through it change the settings every later default-settings call sees.
TFormatSettings& Current()
{
    static TFormatSettings settings = TFormatSettings::FromLocale(QLocale::system());
    return settings;
}

}  // namespace

TFormatSettings TFormatSettings::FromLocale(const QLocale& locale)
{
    // The C locale gives the same settings as InvariantFormatSettings.
    if (locale.language() == QLocale::C)
        return InvariantFormatSettings();
    TFormatSettings s;
    s.DecimalSeparator = locale.decimalPoint().isEmpty() ? u'.' : locale.decimalPoint()[0];
    // An empty group separator leaves a null QChar, which Group and ApplySection take to mean "no
    // grouping".
    s.ThousandSeparator = locale.groupSeparator().isEmpty() ? QChar() : locale.groupSeparator()[0];
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    s.DateSeparator = FirstSeparator(shortDate, u'/');
    s.TimeSeparator = FirstSeparator(shortTime, u':');
    // Only the short date maps its separator to "/", and the times map theirs to ":". The long
    // date keeps its literal punctuation and its month names.
    s.ShortDateFormat = FromQtPattern(shortDate, s.DateSeparator, QChar(), true);
    s.LongDateFormat = FromQtPattern(locale.dateFormat(QLocale::LongFormat), QChar(), QChar(), false);
    s.ShortTimeFormat = FromQtPattern(shortTime, QChar(), s.TimeSeparator, true);
    s.LongTimeFormat = FromQtPattern(locale.timeFormat(QLocale::LongFormat), QChar(), s.TimeSeparator, true);
    s.ShortMonthNames = MonthNames(locale, QLocale::ShortFormat);
    s.LongMonthNames = MonthNames(locale, QLocale::LongFormat);
    s.ShortDayNames = DayNames(locale, QLocale::ShortFormat);
    s.LongDayNames = DayNames(locale, QLocale::LongFormat);
    // The am/pm strings are replaced only when the locale provides them; otherwise the
    // TFormatSettings defaults stay.
    if (!locale.amText().isEmpty())
        s.TimeAMString = locale.amText();
    if (!locale.pmText().isEmpty())
        s.TimePMString = locale.pmText();

    s.CurrencyString = locale.currencySymbol();
    // The currency layout is inferred by formatting 1.0 and finding the symbol relative to the
    // first digit; digit becomes sample.size() when no digit exists.
    const QString sample = locale.toCurrencyString(1.0);
    const int symbol = s.CurrencyString.isEmpty() ? -1 : sample.indexOf(s.CurrencyString);
    int digit = 0;
    while (digit < sample.size() && !sample[digit].isDigit())
        ++digit;
    if (symbol >= 0) {
        const bool before = symbol < digit;
        // Any whitespace between symbol and number marks a spaced layout. For a symbol after the
        // number, the span includes the decimals, e.g. "1,00 €" checks ",00 ".
        const QString between =
            before ? sample.mid(symbol + s.CurrencyString.size(), digit - symbol - s.CurrencyString.size())
                   : sample.mid(digit + 1, symbol - digit - 1);
        bool spaced = false;
        for (QChar c : between)
            spaced = spaced || c.isSpace();
        // The result indexes ApplyCurrency's positive forms: "$1" 0, "1$" 1, "$ 1" 2, "1 $" 3.
        // neg[] picks the matching minus-first negative form, e.g. 3 maps to 8, "-1 $". If the
        // symbol is not found, both formats keep their defaults.
        s.CurrencyFormat = before ? (spaced ? 2 : 0) : (spaced ? 3 : 1);
        static const int neg[] = {1, 5, 9, 8};
        s.NegCurrFormat = neg[s.CurrencyFormat];
    }
    // Currency decimals are the digits after the decimal separator in the sample, e.g. "$1.00"
    // gives 2. With no separator the default stays.
    const int point = sample.indexOf(s.DecimalSeparator);
    if (point >= 0) {
        int decimals = 0;
        while (point + 1 + decimals < sample.size() && sample[point + 1 + decimals].isDigit())
            ++decimals;
        s.CurrencyDecimals = decimals;
    }
    return s;
}

TFormatSettings InvariantFormatSettings()
{
    // Only names and the long time format are set; every other field keeps the TFormatSettings
    // default, so the result does not depend on the system locale.
    TFormatSettings s;
    const QLocale c = QLocale::c();
    s.ShortMonthNames = MonthNames(c, QLocale::ShortFormat);
    s.LongMonthNames = MonthNames(c, QLocale::LongFormat);
    s.ShortDayNames = DayNames(c, QLocale::ShortFormat);
    s.LongDayNames = DayNames(c, QLocale::LongFormat);
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    return s;
}

// Returns the shared instance itself, so changes made through it persist for all later calls that
// use the default settings.
TFormatSettings& GetFormatSettings()
{
    return Current();
}

void SetFormatSettings(const TFormatSettings& settings)
{
    Current() = settings;
}

// A copy of the current settings is kept, and the destructor puts it back. Any change made to the
// shared settings while the object lives is therefore discarded, and nested scopes unwind in
// reverse order.
TScopedFormatSettings::TScopedFormatSettings(const TFormatSettings& settings) : saved_(Current())
{
    Current() = settings;
}

TScopedFormatSettings::~TScopedFormatSettings()
{
    Current() = saved_;
}

// ---------------------------------------------------------------------------------------------
// Decimal digits
// ---------------------------------------------------------------------------------------------

namespace {

// The record means 0.Digits × 10^Exponent, so Exponent counts the integer digits. keep is the
// number of significant digits that satisfies both the precision and `decimals` places after the
// point. Rounding is half up on the first dropped digit. Example: Digits "123456", Exponent 3
// (123.456), precision 18, decimals 2 gives keep 5; Digits[5] is '6', so the result is "12346",
// i.e. 123.46. qint64 avoids overflow when callers pass 9999 for "no decimal limit".
void RoundRec(TFloatRec& r, int precision, qint64 decimals)
{
    const qint64 keep = qMin<qint64>(precision, r.Exponent + decimals);
    // Fewer than zero digits kept means the value lies below half of the last kept place, e.g.
    // 0.0006 rounded to 2 decimals (Exponent -3, keep -1), so it becomes zero.
    if (keep < 0) {
        r = TFloatRec{};
        return;
    }
    if (keep < r.Digits.size()) {
        const bool up = r.Digits[keep] >= u'5';
        r.Digits.truncate(keep);
        // The carry turns trailing 9s into 0s. If it runs off the front, a '1' is prepended and
        // the exponent grows. Example: 0.6 with 0 decimals has keep 0, the digits are emptied, the
        // carry gives "1" with Exponent 1, so the value is 1.
        if (up) {
            int i = static_cast<int>(keep) - 1;
            while (i >= 0 && r.Digits[i] == u'9')
                r.Digits[i--] = u'0';
            if (i < 0) {
                r.Digits.prepend(u'1');
                ++r.Exponent;
            } else {
                r.Digits[i] = QChar(r.Digits[i].unicode() + 1);
            }
        }
    }
    // Trailing zeros are stripped, so a non-empty Digits never ends in '0'. An empty result is
    // reset to the default record, which callers test with IsZero.
    while (!r.Digits.isEmpty() && r.Digits.back() == u'0')
        r.Digits.chop(1);
    if (r.Digits.isEmpty())
        r = TFloatRec{};
}

// Digits and exponent of a non-zero finite double, from its text in exponent form.
TFloatRec RecFromExponentText(const QString& s, bool negative)
{
    TFloatRec r;
    r.Negative = negative;
    const int e = s.indexOf(u'e');
    r.Digits = s.left(e).remove(u'.');
    // The +1 converts from d.ddd×10^e to the 0.dddd form. "1.2345e+02" gives Digits "12345" and
    // Exponent 3, i.e. 123.45.
    r.Exponent = s.mid(e + 1).toInt() + 1;
    while (!r.Digits.isEmpty() && r.Digits.back() == u'0')
        r.Digits.chop(1);
    return r;
}

}  // namespace

// Zero and non-finite values give the empty record. The 'e' text with 17 decimals supplies 18
// significant digits, and precision is clamped to 1..18 before rounding.
TFloatRec FloatToDecimal(double value, int precision, int decimals)
{
    if (value == 0 || !std::isfinite(value))
        return {};
    TFloatRec r = RecFromExponentText(QString::number(std::fabs(value), 'e', 17), value < 0);
    RoundRec(r, qBound(1, precision, 18), decimals);
    return r;
}

// Value holds the amount times 10000, so the digit count minus 4 is the number of integer digits:
// 12345 gives "12345" with Exponent 1, i.e. 1.2345. Negating through quint64 also handles the most
// negative qint64. A precision of 19 keeps every digit, so only `decimals` rounds.
TFloatRec CurrencyToDecimal(Currency value, int decimals)
{
    if (value.Value == 0)
        return {};
    TFloatRec r;
    r.Negative = value.Value < 0;
    const quint64 magnitude = r.Negative ? 0 - static_cast<quint64>(value.Value) : static_cast<quint64>(value.Value);
    r.Digits = QString::number(magnitude);
    r.Exponent = static_cast<int>(r.Digits.size()) - 4;
    RoundRec(r, 19, decimals);
    return r;
}

bool TryDecimalToCurrency(const TFloatRec& r, Currency& value)
{
    if (r.IsZero()) {
        value = Currency{};
        return true;
    }
    // shift is the number of zeros to append to reach the four implied decimals. Example: Digits
    // "15", Exponent 1 (1.5) gives shift 3, so 15000. Callers round to at most 4 decimals first,
    // so shift is not negative.
    const int shift = r.Exponent + 4 - static_cast<int>(r.Digits.size());
    // More than 19 digits cannot fit a qint64, and the __int128 below holds any 19-digit value
    // exactly.
    if (r.Digits.size() + shift > 19)
        return false;
    __int128 scaled = 0;
    for (QChar c : r.Digits)
        scaled = scaled * 10 + c.digitValue();
    for (int k = 0; k < shift; ++k)
        scaled *= 10;
    // The magnitude may reach qint64 max, or one more when negative so that the minimum value is
    // accepted.
    if (scaled > static_cast<__int128>(std::numeric_limits<qint64>::max()) + (r.Negative ? 1 : 0))
        return false;
    value = Currency::FromScaled(static_cast<qint64>(r.Negative ? -scaled : scaled));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Numbers to text
// ---------------------------------------------------------------------------------------------

namespace {

using RecMaker = std::function<TFloatRec(int precision, int decimals)>;

// Inserts the separator before each group of three digits counted from the right: "1234567" with
// ',' gives "1,234,567". A null separator returns the digits unchanged.
QString Group(const QString& digits, QChar separator)
{
    if (separator.isNull())
        return digits;
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        out += digits[i];
        const int remaining = static_cast<int>(digits.size()) - 1 - i;
        if (remaining > 0 && remaining % 3 == 0)
            out += separator;
    }
    return out;
}

// The integer digits padded with zeros up to Exponent: Digits "12", Exponent 4 gives "1200".
// Values below 1 give an empty string.
QString IntPart(const TFloatRec& r)
{
    if (r.Exponent <= 0)
        return {};
    return r.Digits.left(r.Exponent).leftJustified(r.Exponent, u'0');
}

// Positions outside Digits read as '0'. This supplies the leading zeros of small fractions and the
// padding after the last significant digit: for 0.05 (Digits "5", Exponent -1) the first decimal
// reads index -1.
QChar DigitAt(const TFloatRec& r, int index)
{
    return index >= 0 && index < r.Digits.size() ? r.Digits[index] : u'0';
}

// Writes exactly `decimals` places and does no rounding of its own; the record must already be
// rounded to that many places.
QString FixedText(const TFloatRec& r, int decimals, bool thousands, const TFormatSettings& s)
{
    QString integer = IntPart(r);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    QString out = thousands ? Group(integer, s.ThousandSeparator) : integer;
    if (decimals > 0) {
        out += s.DecimalSeparator;
        for (int i = 0; i < decimals; ++i)
            out += DigitAt(r, r.Exponent + i);
    }
    return out;
}

// Writes "E", a sign (minus always, plus only when asked) and at least `digits` digits: exponent
// 5, plus, 3 digits gives "E+005". A width of 0 means no padding.
QString ExponentPart(int exponent, bool plus, int digits)
{
    QString out = QStringLiteral("E");
    if (exponent < 0)
        out += u'-';
    else if (plus)
        out += u'+';
    return out + QString::number(std::abs(exponent)).rightJustified(digits, u'0');
}

// One digit before the separator, then mantissaDigits - 1 more, padded with zeros. The exponent is
// Exponent - 1 because of the 0.ddd form: 123.45 with 5 digits gives "1.2345E+2".
QString ScientificText(const TFloatRec& r, int mantissaDigits, bool plus, int expDigits, const TFormatSettings& s)
{
    const int count = qMax(mantissaDigits, 1);
    QString out = DigitAt(r, 0);
    if (count > 1) {
        out += s.DecimalSeparator;
        for (int i = 1; i < count; ++i)
            out += DigitAt(r, i);
    }
    return out + ExponentPart(r.IsZero() ? 0 : r.Exponent - 1, plus, expDigits);
}

// In the forms, '$' stands for CurrencyString and '1' for the unsigned number; the indexes are
// clamped to the table sizes. NegCurrFormat 8, "€" and "1,50" give "-1,50 €".
QString ApplyCurrency(const QString& number, bool negative, const TFormatSettings& s)
{
    static const char* const positive[] = {"$1", "1$", "$ 1", "1 $"};
    static const char* const negativeForms[] = {"($1)", "-$1",  "$-1",  "$1-",  "(1$)", "-1$",  "1-$",   "1$-",
                                                "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
    const char* form =
        negative ? negativeForms[qBound(0, s.NegCurrFormat, 15)] : positive[qBound(0, s.CurrencyFormat, 3)];
    QString out;
    for (const char* p = form; *p; ++p) {
        if (*p == '$')
            out += s.CurrencyString;
        else if (*p == '1')
            out += number;
        else
            out += QLatin1Char(*p);
    }
    return out;
}

// `make` produces the rounded record for a given precision and number of decimals, so each layout
// asks for exactly the rounding it needs.
QString RecToText(const RecMaker& make, TFloatFormat format, int precision, int digits, const TFormatSettings& s)
{
    switch (format) {
    case TFloatFormat::ffGeneral: {
        // The general layout keeps `precision` significant digits with no decimal limit (9999). It
        // switches to scientific when the integer digits exceed precision or the value is below
        // 0.0001 (Exponent below -3): 0.00001 gives "1E-5". Otherwise it prints just the
        // significant decimals, e.g. 123.45 gives 5 - 3 = 2 places.
        const TFloatRec r = make(precision, 9999);
        if (r.IsZero())
            return QStringLiteral("0");
        const QString sign = r.Negative ? QStringLiteral("-") : QString();
        if (r.Exponent > precision || r.Exponent < -3)
            return sign + ScientificText(r, static_cast<int>(r.Digits.size()), false, qBound(0, digits, 4), s);
        return sign + FixedText(r, qMax(0, static_cast<int>(r.Digits.size()) - r.Exponent), false, s);
    }
    case TFloatFormat::ffExponent: {
        // The exponent layout always writes precision mantissa digits and a signed exponent:
        // 1234.5 with precision 4 and 2 digits rounds to "1235" and prints "1.235E+03".
        const TFloatRec r = make(precision, 9999);
        return (r.Negative ? QStringLiteral("-") : QString()) +
               ScientificText(r, precision, true, qBound(0, digits, 4), s);
    }
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency: {
        // Fixed, Number and Currency round to `digits` places, clamped to 0..18. Currency asks for
        // 19 significant digits. A non-currency value with more integer digits than precision,
        // e.g. 1e20 at 15, falls back to the exponent layout with three exponent digits.
        const int decimals = qBound(0, digits, 18);
        const TFloatRec r = make(format == TFloatFormat::ffCurrency ? 19 : precision, decimals);
        if (format != TFloatFormat::ffCurrency && r.Exponent > precision)
            return RecToText(make, TFloatFormat::ffExponent, precision, 3, s);
        // Number and Currency group thousands. Currency leaves the sign to ApplyCurrency's form
        // instead of a leading minus.
        const QString number = FixedText(r, decimals, format != TFloatFormat::ffFixed, s);
        if (format == TFloatFormat::ffCurrency)
            return ApplyCurrency(number, r.Negative, s);
        return (r.Negative ? QStringLiteral("-") : QString()) + number;
    }
    }
    return {};
}

// Called only for non-finite values. NaN is tested first because comparisons with NaN are false.
QString SpecialFloat(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

RecMaker DoubleMaker(double value)
{
    // Doubles carry at most 18 significant digits, so the 19 requested for currency is reduced
    // here.
    return [value](int precision, int decimals) { return FloatToDecimal(value, qMin(precision, 18), decimals); };
}

RecMaker CurrencyMaker(Currency value)
{
    // Precision is ignored: every digit of the scaled integer is kept and only the number of
    // decimals rounds.
    return [value](int, int decimals) { return CurrencyToDecimal(value, decimals); };
}

// --- FormatFloat patterns ---

struct Section {
    // The raw section text, quotes included, walked again by ApplySection.
    QString text;
    // Count of '0' and '#' placeholders before the decimal point.
    int intCount = 0;
    // Position, among the integer placeholders, of the first '0', or -1 if none; from there on
    // integer digits are forced.
    int firstZeroInt = -1;
    // Count of placeholders after the point.
    int fracCount = 0;
    // Position of the last '0' after the point, or -1; fraction zeros after it are dropped.
    int lastZeroFrac = -1;
    // Set by any ',' outside quotes, wherever it stands.
    bool thousands = false;
    // Set by the first "E+"/"E-" marker, in either letter case.
    bool scientific = false;
    bool hasPlaceholder = false;
};

// Splits on ';' outside single or double quotes; quote characters stay in the text. There is
// always at least one section: "0.00;(0.00);zero" gives three and "" gives one empty one.
QStringList SplitSections(const QString& pattern)
{
    QStringList sections{QString()};
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << QString();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

// Index just after an exponent marker at i ("E+" / "e-" and its zeros), or -1.
int ExponentEnd(const QString& t, int i, int& zeros)
{
    // A marker needs a sign after the letter; a bare "E" stays literal. At most four zeros are
    // counted, so a fifth '0' is left to the caller as a placeholder or literal. i must be inside
    // t.
    if ((t[i] != u'E' && t[i] != u'e') || i + 1 >= t.size() || (t[i + 1] != u'+' && t[i + 1] != u'-'))
        return -1;
    int j = i + 2;
    zeros = 0;
    while (j < t.size() && t[j] == u'0' && zeros < 4) {
        ++zeros;
        ++j;
    }
    return j;
}

// Counts the placeholders that shape the number: "#,##0.00" gives intCount 4, firstZeroInt 3,
// fracCount 2, lastZeroFrac 1 and thousands. Quoted text and the exponent's own zeros are skipped.
Section ScanSection(const QString& text)
{
    Section sec;
    sec.text = text;
    bool point = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        int zeros = 0;
        if (c == u'"' || c == u'\'') {
            const int end = text.indexOf(c, i + 1);
            i = end < 0 ? static_cast<int>(text.size()) : end;
        } else if (c == u'0' || c == u'#') {
            sec.hasPlaceholder = true;
            if (!point) {
                if (c == u'0' && sec.firstZeroInt < 0)
                    sec.firstZeroInt = sec.intCount;
                ++sec.intCount;
            } else {
                if (c == u'0')
                    sec.lastZeroFrac = sec.fracCount;
                ++sec.fracCount;
            }
        } else if (c == u'.') {
            point = true;
        } else if (c == u',') {
            sec.thousands = true;
        } else if (!sec.scientific && ExponentEnd(text, i, zeros) >= 0) {
            sec.scientific = true;
            i = ExponentEnd(text, i, zeros) - 1;
        }
    }
    return sec;
}

QString ApplySection(const Section& sec, const TFloatRec& r, const TFormatSettings& s)
{
    QString intDigits;
    QString fracDigits;
    int exponent = 0;
    // In scientific form the integer placeholders take the leading significant digits, and the
    // exponent is what remains. With 12345 and "00.0E+0" the record has 3 digits ("123", Exponent
    // 5), giving "12", "3" and exponent 3, so "12.3E+3".
    if (sec.scientific) {
        const int count = qMax(sec.intCount, 1);
        intDigits = r.IsZero() ? QString(count, u'0') : r.Digits.left(count).leftJustified(count, u'0');
        for (int j = 0; j < sec.fracCount; ++j)
            fracDigits += DigitAt(r, count + j);
        exponent = r.IsZero() ? 0 : r.Exponent - count;
        // Only a zero value yields leading zeros here; they are trimmed to one unless the first
        // integer placeholder is '0'.
        while (intDigits.size() > 1 && intDigits[0] == u'0' && sec.firstZeroInt != 0)
            intDigits.remove(0, 1);
    } else {
        intDigits = IntPart(r);
        for (int j = 0; j < sec.fracCount; ++j)
            fracDigits += DigitAt(r, r.Exponent + j);
    }
    // Integer digits from the first '0' placeholder onward are forced: "#0.0" shows 0.5 as "0.5",
    // while "#.##" shows it as ".5".
    const int minInt = sec.firstZeroInt < 0 ? 0 : sec.intCount - sec.firstZeroInt;
    if (intDigits.size() < minInt)
        intDigits = intDigits.rightJustified(minInt, u'0');
    // Trailing zero decimals beyond the last '0' placeholder are dropped: "0.0#" turns "50" into
    // "5", so 1.5 prints as "1.5".
    while (fracDigits.size() > sec.lastZeroFrac + 1 && fracDigits.back() == u'0')
        fracDigits.chop(1);

    const QString& t = sec.text;
    const int L = static_cast<int>(intDigits.size());
    QString out;
    // The separator placement counts digits remaining in the whole integer part, so it stays
    // correct when extra digits overflow into the first placeholder.
    auto emitInt = [&](int k) {
        out += intDigits[k];
        const int remaining = L - 1 - k;
        if (sec.thousands && !s.ThousandSeparator.isNull() && remaining > 0 && remaining % 3 == 0)
            out += s.ThousandSeparator;
    };
    int intPos = 0, fracPos = 0;
    bool point = false, exponentDone = false;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        int zeros = 0;
        if (c == u'"' || c == u'\'') {
            const int end = t.indexOf(c, i + 1);
            out += t.mid(i + 1, (end < 0 ? t.size() : end) - i - 1);
            i = end < 0 ? static_cast<int>(t.size()) : end;
        } else if ((c == u'0' || c == u'#') && !point) {
            // The first integer placeholder also prints every digit that has no placeholder of its
            // own, so "#" shows 1234 in full.
            if (intPos == 0)
                for (int k = 0; k < L - sec.intCount; ++k)
                    emitInt(k);
            // Placeholders align with digits from the right; a negative index means this
            // placeholder has no digit and prints nothing.
            const int idx = L - sec.intCount + intPos;
            if (idx >= 0)
                emitInt(idx);
            ++intPos;
        } else if (c == u'0' || c == u'#') {
            if (fracPos < fracDigits.size())
                out += fracDigits[fracPos];
            ++fracPos;
        } else if (c == u'.' && !point) {
            point = true;
            // With no integer placeholders all integer digits go before the point, and the
            // separator is written only when fraction digits remain, so "0.##" shows 2 as "2".
            if (sec.intCount == 0)
                for (int k = 0; k < L; ++k)
                    emitInt(k);
            if (!fracDigits.isEmpty())
                out += s.DecimalSeparator;
        } else if (c == u',') {
        } else if (sec.scientific && !exponentDone && ExponentEnd(t, i, zeros) >= 0) {
            exponentDone = true;
            // The pattern's own letter replaces ExponentPart's "E", so the case is kept. The plus
            // sign appears only when the pattern has "+", and the counted zeros set the minimum
            // exponent width.
            out += ExponentPart(exponent, t[i + 1] == u'+', zeros).mid(1).prepend(t[i]);
            i = ExponentEnd(t, i, zeros) - 1;
        } else {
            out += c;
        }
    }
    return out;
}

// sign picks section 0 for positive, 1 for negative and 2 for zero. A missing or empty section
// falls back to the first.
QString FormatWithPattern(const QString& pattern, double sign, const RecMaker& make, const TFormatSettings& s)
{
    const QStringList sections = SplitSections(pattern);
    auto has = [&](int i) { return i < sections.size() && !sections[i].isEmpty(); };
    int index = sign > 0 ? 0 : sign < 0 ? 1 : 2;
    if (!has(index))
        index = 0;
    Section sec = ScanSection(sections[index]);
    // Scientific sections round to as many significant digits as they have placeholders, at most
    // 18. Fixed ones round to their number of decimals.
    auto makeFor = [&](const Section& x) {
        return x.scientific ? make(qMin(qMax(x.intCount, 1) + x.fracCount, 18), 9999) : make(18, x.fracCount);
    };
    TFloatRec r = makeFor(sec);
    // A value that rounds to zero, e.g. 0.004 with "0.00", switches to a zero section if one
    // exists, and the record is reset to zero for it.
    if (r.IsZero() && index != 2 && has(2)) {
        index = 2;
        sec = ScanSection(sections[2]);
        r = TFloatRec{};
    }
    const QString text = ApplySection(sec, r, s);
    // Only the first section gets an automatic minus; a chosen negative section supplies its own
    // sign, so "0.0;(0.0)" shows -2 as "(2.0)".
    return index == 0 && r.Negative && !r.IsZero() ? QStringLiteral("-") + text : text;
}

}  // namespace

// Doubles each apostrophe and wraps in apostrophes: it's becomes 'it''s'.
QString QuotedStr(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// Same as QuotedStr with double quotes, doubling each embedded double quote.
QString QuotedIdentifier(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString IntToStr(int value)
{
    return QString::number(value);
}
QString IntToStr(qint64 value)
{
    return QString::number(value);
}

// The bits are read as unsigned 32-bit, so -1 gives "FFFFFFFF". digits is a minimum width and
// longer results are kept whole.
QString IntToHex(int value, int digits)
{
    return QString::number(static_cast<quint32>(value), 16).toUpper().rightJustified(digits, u'0');
}

QString IntToHex(qint64 value, int digits)
{
    return QString::number(static_cast<quint64>(value), 16).toUpper().rightJustified(digits, u'0');
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& s)
{
    if (!std::isfinite(value))
        return SpecialFloat(value);
    // Precision is clamped to 1..18 significant digits before RecToText.
    return RecToText(DoubleMaker(value), format, qBound(1, precision, 18), digits, s);
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, Current());
}

QString FloatToStr(double value, const TFormatSettings& s)
{
    // The general layout with 15 significant digits hides binary noise: 0.1 + 0.2 rounds from
    // "300000000000000044" to "3" and prints "0.3".
    return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, s);
}

QString FloatToStr(double value)
{
    return FloatToStr(value, Current());
}

QString FormatFloat(const QString& pattern, double value, const TFormatSettings& s)
{
    if (!std::isfinite(value))
        return SpecialFloat(value);
    // An empty pattern means the general layout.
    if (pattern.isEmpty())
        return FloatToStr(value, s);
    return FormatWithPattern(pattern, value, DoubleMaker(value), s);
}

QString FormatFloat(const QString& pattern, double value)
{
    return FormatFloat(pattern, value, Current());
}

QString CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& s)
{
    // A precision of 19 keeps every digit of the scaled integer; only `digits` decimals round.
    return RecToText(CurrencyMaker(value), format, 19, digits, s);
}

QString CurrToStrF(Currency value, TFloatFormat format, int digits)
{
    return CurrToStrF(value, format, digits, Current());
}

QString CurrToStr(Currency value, const TFormatSettings& s)
{
    // Value 15000 gives Digits "15" with Exponent 1 and prints "1.5".
    return CurrToStrF(value, TFloatFormat::ffGeneral, 0, s);
}

QString CurrToStr(Currency value)
{
    return CurrToStr(value, Current());
}

QString FormatCurr(const QString& pattern, Currency value, const TFormatSettings& s)
{
    if (pattern.isEmpty())
        return CurrToStr(value, s);
    // Only the sign of the scaled value is needed to choose a section; the digits come exactly
    // from CurrencyMaker.
    return FormatWithPattern(pattern, static_cast<double>(value.Value), CurrencyMaker(value), s);
}

QString FormatCurr(const QString& pattern, Currency value)
{
    return FormatCurr(pattern, value, Current());
}

// Uses the shortest digits that read back to the same double and the invariant settings, with no
// grouping. Values of 1e17 and above or below 1e-5 switch to scientific with a signed exponent:
// 1e20 gives "1E+20" and 1e-6 gives "1E-6".
QString FloatToStrInvariant(double value)
{
    if (!std::isfinite(value))
        return SpecialFloat(value);
    if (value == 0)
        return QStringLiteral("0");
    const TFloatRec r =
        RecFromExponentText(QString::number(std::fabs(value), 'e', QLocale::FloatingPointShortest), value < 0);
    const TFormatSettings s = InvariantFormatSettings();
    const QString sign = r.Negative ? QStringLiteral("-") : QString();
    if (r.Exponent > 17 || r.Exponent < -4)
        return sign + ScientificText(r, static_cast<int>(r.Digits.size()), true, 1, s);
    return sign + FixedText(r, qMax(0, static_cast<int>(r.Digits.size()) - r.Exponent), false, s);
}

// ---------------------------------------------------------------------------------------------
// Format
// ---------------------------------------------------------------------------------------------

namespace {

// A null variant of an integer type is rejected, so only real integer values reach the integer
// specifiers.
bool IsIntegerType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong: return !v.isNull();
    default: return false;
    }
}

// These types keep 64 bits for %u and %x; narrower ones are cut to 32 bits, so an int -1 prints as
// "FFFFFFFF".
bool IsWideInteger(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::LongLong || t == QMetaType::ULongLong || t == QMetaType::Long || t == QMetaType::ULong;
}

// Currency and VarDate count as floats, so they are accepted by %e, %f, %g, %n and %m.
bool IsFloatType(const QVariant& v)
{
    const int t = v.typeId();
    return !v.isNull() && (t == QMetaType::Double || t == QMetaType::Float || t == qMetaTypeId<Currency>() ||
                           t == qMetaTypeId<VarDate>());
}

double FloatOf(const QVariant& v)
{
    if (v.typeId() == qMetaTypeId<Currency>())
        return v.value<Currency>().ToDouble();
    if (v.typeId() == qMetaTypeId<VarDate>())
        return v.value<VarDate>().Value;
    return v.toDouble();
}

}  // namespace

// Each specifier has the form %[index:][-][width][.precision]type. A '*' takes a number from the
// next argument, which must be an integer. Numbers above 1,000,000 are rejected and a negative '*'
// is clamped at -1,000,000. Any mismatch throws EConvertError.
QString Format(const QString& format, const QVariantList& args, const TFormatSettings& s)
{
    auto invalid = [&]() -> EConvertError {
        return EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
    };
    QString out;
    int argIndex = 0;
    const int n = static_cast<int>(format.size());
    auto nextArg = [&]() -> const QVariant& {
        if (argIndex >= args.size())
            throw EConvertError(QStringLiteral("No argument for format '%1'").arg(format));
        return args[argIndex++];
    };
    auto readNumber = [&](int& i, int& value) -> bool {
        if (i < n && format[i] == u'*') {
            const QVariant& a = nextArg();
            if (!IsIntegerType(a))
                throw invalid();
            if (a.toLongLong() > 1000000)
                throw invalid();
            value = static_cast<int>(qMax(a.toLongLong(), qint64(-1000000)));
            ++i;
            return true;
        }
        if (i >= n || !format[i].isDigit())
            return false;
        value = 0;
        while (i < n && format[i].isDigit()) {
            value = value * 10 + format[i].digitValue();
            if (value > 1000000)
                throw invalid();
            ++i;
        }
        return true;
    };

    for (int i = 0; i < n;) {
        if (format[i] != u'%') {
            out += format[i++];
            continue;
        }
        if (++i >= n)
            throw invalid();
        if (format[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        int number = -1;
        bool left = false;
        int width = -1, precision = -1;
        // A number followed by ':' sets the 0-based argument index, and later specifiers go on
        // from there: "%1:s %s" uses args[1] and then args[2].
        if (readNumber(i, number) && i < n && format[i] == u':') {
            if (number < 0)
                throw invalid();
            argIndex = number;
            number = -1;
            ++i;
        }
        if (number < 0) {
            if (i < n && format[i] == u'-') {
                left = true;
                ++i;
            }
            readNumber(i, width);
        } else {
            // A leading number without ':' is the width. In that form no '-' can follow, since '-'
            // is checked only before the width.
            width = number;
        }
        if (i < n && format[i] == u'.') {
            ++i;
            // A '.' with no number means precision 0.
            if (!readNumber(i, precision))
                precision = 0;
        }
        if (i >= n)
            throw invalid();
        const QChar type = format[i++].toLower();
        const QVariant& arg = nextArg();
        QString text;
        switch (type.unicode()) {
        case 'd': {
            if (!IsIntegerType(arg))
                throw invalid();
            // precision sets the minimum digit count, zero-padded after the sign: "%.3d" with -5
            // gives "-005". Unsigned 64-bit values are never negative, and negating through
            // quint64 handles the minimum.
            const bool negative =
                arg.typeId() != QMetaType::ULongLong && arg.typeId() != QMetaType::ULong && arg.toLongLong() < 0;
            const quint64 magnitude = negative ? 0 - static_cast<quint64>(arg.toLongLong()) : arg.toULongLong();
            text = QString::number(magnitude).rightJustified(qMax(precision, 0), u'0');
            if (negative)
                text.prepend(u'-');
            break;
        }
        case 'u':
        case 'x': {
            if (!IsIntegerType(arg))
                throw invalid();
            // Narrow negatives wrap to 32 bits: "%u" with int -1 gives 4294967295. Hex output is
            // uppercase.
            const quint64 value = IsWideInteger(arg) ? arg.toULongLong() : static_cast<quint32>(arg.toLongLong());
            text = QString::number(value, type == u'x' ? 16 : 10).toUpper().rightJustified(qMax(precision, 0), u'0');
            break;
        }
        case 'p': {
            if (!IsIntegerType(arg) && arg.typeId() != QMetaType::VoidStar)
                throw invalid();
            const quint64 value = arg.typeId() == QMetaType::VoidStar ? reinterpret_cast<quintptr>(arg.value<void*>())
                                                                      : arg.toULongLong();
            // Pointers are zero-padded to two hex digits per byte of void*.
            text = QString::number(value, 16).toUpper().rightJustified(2 * sizeof(void*), u'0');
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            if (!IsFloatType(arg))
                throw invalid();
            TFloatFormat f = TFloatFormat::ffFixed;
            // For f, n and m, precision means decimals (default 2, or CurrencyDecimals for m) with
            // 18 significant digits. For e and g it means significant digits (default 15) with
            // three exponent digits. "%.1f" of 2.25 rounds half up to "2.3".
            int prec = 18, digits = precision < 0 ? 2 : precision;
            if (type == u'e') {
                f = TFloatFormat::ffExponent;
                prec = precision < 0 ? 15 : precision;
                digits = 3;
            } else if (type == u'g') {
                f = TFloatFormat::ffGeneral;
                prec = precision < 0 ? 15 : precision;
                digits = 3;
            } else if (type == u'n') {
                f = TFloatFormat::ffNumber;
            } else if (type == u'm') {
                f = TFloatFormat::ffCurrency;
                digits = precision < 0 ? s.CurrencyDecimals : precision;
            }
            // Currency keeps its exact decimal path except for e and g, which go through a double.
            if (arg.typeId() == qMetaTypeId<Currency>() && f != TFloatFormat::ffExponent &&
                f != TFloatFormat::ffGeneral)
                text = CurrToStrF(arg.value<Currency>(), f, digits, s);
            else
                text = FloatToStrF(FloatOf(arg), f, prec, digits, s);
            break;
        }
        case 's': {
            const int t = arg.typeId();
            if (arg.isNull() || (t != QMetaType::QString && t != QMetaType::QChar && t != QMetaType::QByteArray))
                throw invalid();
            // Byte arrays are decoded as UTF-8; precision is a maximum length in characters.
            text = t == QMetaType::QByteArray ? QString::fromUtf8(arg.toByteArray()) : arg.toString();
            if (precision >= 0)
                text.truncate(precision);
            break;
        }
        default: throw invalid();
        }
        // width is a minimum padded with spaces, on the right when '-' was given. Longer text is
        // never cut.
        if (width > text.size())
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
    }
    return out;
}

QString Format(const QString& format, const QVariantList& args)
{
    return Format(format, args, Current());
}

// ---------------------------------------------------------------------------------------------
// Dates to text
// ---------------------------------------------------------------------------------------------

namespace {

// True when an am/pm marker follows in the pattern (the hour is then on the 12-hour clock).
bool HasAmPm(const QString& f, int from)
{
    // Searches from just after the hour to the end of the pattern, so any later marker counts, not
    // only the nearest. An unclosed quote ends the search with false.
    for (int i = from; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'"' || c == u'\'') {
            const int end = f.indexOf(c, i + 1);
            if (end < 0)
                return false;
            i = end;
        } else if (c.toUpper() == u'A') {
            const QString rest = f.mid(i, 5).toUpper();
            if (rest.startsWith(QStringLiteral("AM/PM")) || rest.startsWith(QStringLiteral("A/P")) ||
                rest.startsWith(QStringLiteral("AMPM")))
                return true;
        }
    }
    return false;
}

QString Pad(int value, int width)
{
    // A minimum width only: larger numbers, such as a five-digit year, keep all their digits.
    return QString::number(value).rightJustified(width, u'0');
}

QString NameAt(const QStringList& names, int index)
{
    // An out-of-range index gives an empty name instead of failing.
    return index >= 0 && index < names.size() ? names[index] : QString();
}

void AppendDateTime(QString& out, const QString& f, TDateTime value, const TFormatSettings& s, int depth)
{
    // The depth limit stops the recursion through "ddddd", "t" and "c" when a settings pattern
    // refers to itself.
    if (depth > 3)
        return;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
    QChar lastToken;
    const int n = static_cast<int>(f.size());
    for (int i = 0; i < n;) {
        const QChar c = f[i];
        QChar token = c.toUpper();
        if (token.isLetter() && token.unicode() < 128) {
            // An "m" run whose previous letter token was an hour means minutes. Separators are not
            // letters and leave lastToken alone, so "h:mm" works, while "dd mm" still means the
            // month.
            if (token == u'M' && lastToken == u'H')
                token = u'N';
            lastToken = token;
        }
        int count = 1;
        // Runs compare case-insensitively, so "Dd" counts as two.
        while (i + count < n && f[i + count].toUpper() == c.toUpper())
            ++count;
        switch (token.unicode()) {
        case '"':
        case '\'': {
            const int end = f.indexOf(c, i + 1);
            out += f.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        // One or two letters give the year modulo 100, e.g. 2024 gives "24"; three or more give
        // four digits.
        case 'Y': out += count <= 2 ? Pad(year % 100, 2) : Pad(year, 4); break;
        case 'M':
            // Runs of 1 and 2 give the number unpadded and padded, 3 the short name, and 4 or more
            // the long name.
            out += count == 1   ? QString::number(month)
                   : count == 2 ? Pad(month, 2)
                                : NameAt(count == 3 ? s.ShortMonthNames : s.LongMonthNames, month - 1);
            break;
        case 'N': out += count == 1 ? QString::number(minute) : Pad(minute, 2); break;
        case 'D': {
            const int dow = DayOfWeek(value) - 1;
            if (count <= 2)
                out += count == 1 ? QString::number(day) : Pad(day, 2);
            else if (count <= 4)
                out += NameAt(count == 3 ? s.ShortDayNames : s.LongDayNames, dow);
            else
                AppendDateTime(out, count == 5 ? s.ShortDateFormat : s.LongDateFormat, value, s, depth + 1);
            break;
        }
        case 'H': {
            int h = hour;
            // With a later am/pm marker the hour is 1..12, and both 0 and 12 print as 12.
            if (HasAmPm(f, i + count)) {
                h = hour % 12;
                if (h == 0)
                    h = 12;
            }
            out += count == 1 ? QString::number(h) : Pad(h, 2);
            break;
        }
        case 'S': out += count == 1 ? QString::number(second) : Pad(second, 2); break;
        case 'Z': out += count >= 3 ? Pad(msec, 3) : QString::number(msec); break;
        // "t" expands ShortTimeFormat and "tt" or longer expands LongTimeFormat.
        case 'T': AppendDateTime(out, count == 1 ? s.ShortTimeFormat : s.LongTimeFormat, value, s, depth + 1); break;
        case 'C':
            // The count is reset to 1, so "cc" prints twice. The time part is added only when the
            // value has a non-zero time of day.
            count = 1;
            AppendDateTime(out, s.ShortDateFormat, value, s, depth + 1);
            if (hour || minute || second || msec) {
                out += u' ';
                AppendDateTime(out, s.LongTimeFormat, value, s, depth + 1);
            }
            break;
        case 'A': {
            const QString rest = f.mid(i, 5).toUpper();
            const bool pm = hour >= 12;
            // "am/pm" and "a/p" copy the pattern's own letters, keeping their case: "am/pm" at
            // 15:00 prints "pm". "ampm" uses the settings' strings, and any other 'a' is copied
            // literally. i is advanced here, so `continue` skips the shared step.
            if (rest.startsWith(QStringLiteral("AM/PM"))) {
                out += f.mid(pm ? i + 3 : i, 2);
                i += 5;
            } else if (rest.startsWith(QStringLiteral("A/P"))) {
                out += f[pm ? i + 2 : i];
                i += 3;
            } else if (rest.startsWith(QStringLiteral("AMPM"))) {
                out += pm ? s.TimePMString : s.TimeAMString;
                i += 4;
            } else {
                out += c;
                ++i;
            }
            continue;
        }
        case '/':
            // Each separator character is handled on its own and replaced by the settings'
            // separator; a null separator prints nothing.
            count = 1;
            if (!s.DateSeparator.isNull())
                out += s.DateSeparator;
            break;
        case ':':
            count = 1;
            if (!s.TimeSeparator.isNull())
                out += s.TimeSeparator;
            break;
        default: count = 1; out += c;
        }
        i += count;
    }
}

}  // namespace

QString FormatDateTime(const QString& pattern, TDateTime value, const TFormatSettings& s)
{
    QString out;
    // An empty pattern means "c", the short date plus a non-zero time.
    AppendDateTime(out, pattern.isEmpty() ? QStringLiteral("c") : pattern, value, s, 0);
    return out;
}

QString FormatDateTime(const QString& pattern, TDateTime value)
{
    return FormatDateTime(pattern, value, Current());
}

QString DateToStr(TDateTime value, const TFormatSettings& s)
{
    // "ddddd" expands ShortDateFormat.
    return FormatDateTime(QStringLiteral("ddddd"), value, s);
}
QString DateToStr(TDateTime value)
{
    return DateToStr(value, Current());
}
QString TimeToStr(TDateTime value, const TFormatSettings& s)
{
    // "tt" expands LongTimeFormat.
    return FormatDateTime(QStringLiteral("tt"), value, s);
}
QString TimeToStr(TDateTime value)
{
    return TimeToStr(value, Current());
}
QString DateTimeToStr(TDateTime value, const TFormatSettings& s)
{
    return FormatDateTime(QStringLiteral("c"), value, s);
}
QString DateTimeToStr(TDateTime value)
{
    return DateTimeToStr(value, Current());
}

// ---------------------------------------------------------------------------------------------
// Text to numbers
// ---------------------------------------------------------------------------------------------

namespace {

// The value parse reads from text, else EConvertError "'text' is not a valid <kind>".
template <typename T, typename Parse>
T ParseOrRaise(const QString& text, const char* kind, Parse parse)
{
    T value{};
    if (!parse(value))
        throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(kind)));
    return value;
}

bool ParseInteger(const QString& text, quint64 decimalPositiveMax, quint64 decimalNegativeMax, quint64 hexMax,
                  quint64& magnitude, bool& negative, bool& hex)
{
    int i = 0;
    const int n = static_cast<int>(text.size());
    // Accepts leading spaces or tabs, a sign, and then "$" or "0x" for hex. Every character after
    // that must be a digit, so trailing text, including spaces, fails, and at least one digit is
    // needed.
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    hex = false;
    if (i < n && text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    const int base = hex ? 16 : 10;
    // Hex has one limit for both signs, so "$FFFFFFFF" is accepted for int and becomes -1. Decimal
    // allows one more for negatives, so the minimum value parses.
    const quint64 limit = hex ? hexMax : negative ? decimalNegativeMax : decimalPositiveMax;
    magnitude = 0;
    const int start = i;
    for (; i < n; ++i) {
        // Only ASCII digits count; other scripts' digits are rejected.
        const int digit = text[i].unicode() < 128 ? QChar(text[i]).digitValue() : -1;
        int value = digit;
        if (hex && digit < 0) {
            const char16_t c = text[i].toLower().unicode();
            value = c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
        }
        if (value < 0)
            return false;
        // This checks magnitude * base + value <= limit before multiplying. For int, "2147483648"
        // fails at the last digit (214748364 > 214748363), while "-2147483648" passes against its
        // limit of 2147483648.
        if (magnitude > (limit - value) / base)
            return false;
        magnitude = magnitude * base + value;
    }
    return i > start;
}

// Reads the trimmed text as [sign]digits[sep digits][e[sign]digits] and requires the whole of it
// to match; grouping separators are not accepted. digits collects every mantissa digit and
// exponent scales them: "12.5e2" gives "125" and 2 - 1 = 1, i.e. 125 × 10^1. ascii gets the same
// text with '.' as the point, for a C-locale conversion.
bool ScanFloatText(const QString& text, QChar decimalSeparator, QString& digits, int& exponent, bool& negative,
                   QByteArray& ascii)
{
    const QString t = text.trimmed();
    int i = 0;
    const int n = static_cast<int>(t.size());
    negative = false;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ascii += static_cast<char>(t[i].unicode());
        ++i;
    }
    int intDigits = 0, fracDigits = 0;
    digits.clear();
    while (i < n && t[i] >= u'0' && t[i] <= u'9') {
        digits += t[i];
        ascii += static_cast<char>(t[i++].unicode());
        ++intDigits;
    }
    if (i < n && t[i] == decimalSeparator) {
        ascii += '.';
        ++i;
        while (i < n && t[i] >= u'0' && t[i] <= u'9') {
            digits += t[i];
            ascii += static_cast<char>(t[i++].unicode());
            ++fracDigits;
        }
    }
    // At least one mantissa digit is needed, so "." and "e5" fail.
    if (intDigits + fracDigits == 0)
        return false;
    int exp = 0;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ascii += 'e';
        ++i;
        bool expNegative = false;
        if (i < n && (t[i] == u'+' || t[i] == u'-')) {
            expNegative = t[i] == u'-';
            ascii += static_cast<char>(t[i++].unicode());
        }
        const int start = i;
        while (i < n && t[i] >= u'0' && t[i] <= u'9') {
            // The exponent stops growing once it reaches 100000, which keeps the int from
            // overflowing while the rest of its digits are still consumed.
            if (exp < 100000)
                exp = exp * 10 + t[i].digitValue();
            ascii += static_cast<char>(t[i++].unicode());
        }
        if (i == start)
            return false;
        if (expNegative)
            exp = -exp;
    }
    exponent = exp - fracDigits;  // value = digits * 10^exponent
    return i == n;
}

}  // namespace

bool TryStrToInt64(const QString& text, qint64& value)
{
    quint64 magnitude = 0;
    bool negative = false, hex = false;
    constexpr quint64 max = std::numeric_limits<qint64>::max();
    // The negative limit is max + 1 so the minimum parses. Hex takes any 64-bit pattern, so
    // "$FFFFFFFFFFFFFFFF" gives -1.
    if (!ParseInteger(text, max, max + 1, std::numeric_limits<quint64>::max(), magnitude, negative, hex))
        return false;
    value = static_cast<qint64>(negative ? 0 - magnitude : magnitude);
    return true;
}

bool TryStrToInt(const QString& text, int& value)
{
    quint64 magnitude = 0;
    bool negative = false, hex = false;
    constexpr quint64 max = std::numeric_limits<qint32>::max();
    if (!ParseInteger(text, max, max + 1, std::numeric_limits<quint32>::max(), magnitude, negative, hex))
        return false;
    // The magnitude fits 32 bits at this point, and negating in unsigned arithmetic then
    // reinterpreting gives the two's-complement result, including for hex.
    const quint32 bits = static_cast<quint32>(magnitude);
    value = static_cast<qint32>(negative ? 0 - bits : bits);
    return true;
}

int StrToInt(const QString& text)
{
    return ParseOrRaise<int>(text, "integer value", [&](int& v) { return TryStrToInt(text, v); });
}

qint64 StrToInt64(const QString& text)
{
    return ParseOrRaise<qint64>(text, "integer value", [&](qint64& v) { return TryStrToInt64(text, v); });
}

int StrToIntDef(const QString& text, int defaultValue)
{
    int value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

qint64 StrToInt64Def(const QString& text, qint64 defaultValue)
{
    qint64 value = 0;
    return TryStrToInt64(text, value) ? value : defaultValue;
}

bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& s)
{
    QString digits;
    QByteArray ascii;
    int exponent = 0;
    bool negative = false;
    if (!ScanFloatText(text, s.DecimalSeparator, digits, exponent, negative, ascii))
        return false;
    bool ok = false;
    // The C locale reads the rewritten text, so the settings' separator never reaches QLocale.
    const double result = QLocale::c().toDouble(QString::fromLatin1(ascii), &ok);
    // Infinite results are rejected. A conversion that reports failure is accepted only when its
    // result is 0.
    if (!std::isfinite(result))
        return false;
    if (!ok && result != 0)
        return false;
    value = result;
    return true;
}

bool TryStrToFloat(const QString& text, double& value)
{
    return TryStrToFloat(text, value, Current());
}

double StrToFloat(const QString& text, const TFormatSettings& s)
{
    return ParseOrRaise<double>(text, "floating point value", [&](double& v) { return TryStrToFloat(text, v, s); });
}

double StrToFloat(const QString& text)
{
    return StrToFloat(text, Current());
}

double StrToFloatDef(const QString& text, double defaultValue)
{
    double value = 0;
    return TryStrToFloat(text, value) ? value : defaultValue;
}

double StrToFloatInvariant(const QString& text)
{
    // Uses the invariant settings, so changes to the shared settings have no effect here.
    return StrToFloat(text, InvariantFormatSettings());
}

bool TryStrToCurr(const QString& text, Currency& value, const TFormatSettings& s)
{
    QString digits;
    QByteArray ascii;
    int exponent = 0;
    bool negative = false;
    if (!ScanFloatText(text, s.DecimalSeparator, digits, exponent, negative, ascii))
        return false;
    // Leading zeros are stripped so that Digits starts with a significant digit. The exponent then
    // becomes the count of integer digits: "0012.345" gives "12345" with Exponent 2.
    while (!digits.isEmpty() && digits[0] == u'0')
        digits.remove(0, 1);
    TFloatRec r;
    r.Negative = negative;
    r.Digits = digits;
    r.Exponent = static_cast<int>(digits.size()) + exponent;
    // Rounds half up to the four decimals Currency holds ("1.23456" gives 1.2346) before the range
    // check. An all-zero text ends up as the zero record.
    RoundRec(r, 100, 4);
    return TryDecimalToCurrency(r, value);
}

bool TryStrToCurr(const QString& text, Currency& value)
{
    return TryStrToCurr(text, value, Current());
}

Currency StrToCurr(const QString& text, const TFormatSettings& s)
{
    // The error text calls the input a floating point value.
    return ParseOrRaise<Currency>(text, "floating point value", [&](Currency& v) { return TryStrToCurr(text, v, s); });
}

Currency StrToCurr(const QString& text)
{
    return StrToCurr(text, Current());
}

// ---------------------------------------------------------------------------------------------
// Text to dates
// ---------------------------------------------------------------------------------------------

int ExpandTwoDigitYear(int year, int window, int currentYear)
{
    // The year is put in the century of currentYear - window and moved up a century if it falls
    // before that point. With window 50 in 2024 the base is 1974, so 30 gives 2030 and 80 gives
    // 1980. With window 0 it stays in the current century (99 gives 2099).
    const int base = currentYear - window;
    year += base / 100 * 100;
    if (window > 0 && year < base)
        year += 100;
    return year;
}

namespace {

enum class DateOrder { MDY, DMY, YMD };

// The first of D, M or Y outside quotes decides the order: "dd/mm/yyyy" gives DMY and "yyyy-mm-dd"
// gives YMD. With none of them, MDY.
DateOrder GetDateOrder(const QString& f)
{
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i].toUpper();
        if (c == u'"' || c == u'\'') {
            const int end = f.indexOf(f[i], i + 1);
            if (end < 0)
                break;
            i = end;
        } else if (c == u'D') {
            return DateOrder::DMY;
        } else if (c == u'M') {
            return DateOrder::MDY;
        } else if (c == u'Y') {
            return DateOrder::YMD;
        }
    }
    return DateOrder::MDY;
}

// Reads tokens from the referenced text, which must outlive the scanner. Each read skips blanks
// first. pos is public and shared, so TryStrToDateTime can scan a time from where the date
// stopped.
class Scanner {
public:
    explicit Scanner(const QString& text) : t_(text) {}
    int pos = 0;

    void SkipBlanks()
    {
        while (pos < t_.size() && t_[pos].isSpace())
            ++pos;
    }
    bool AtEnd()
    {
        SkipBlanks();
        return pos >= t_.size();
    }
    // Reads at most nine digits, which keeps value within int, and fails on a tenth. length
    // returns the digit count, which the callers use to tell two-digit years apart and to scale
    // fractions.
    bool Number(int& value, int& length)
    {
        SkipBlanks();
        value = 0;
        length = 0;
        while (pos < t_.size() && t_[pos] >= u'0' && t_[pos] <= u'9') {
            if (length >= 9)
                return false;
            value = value * 10 + t_[pos++].digitValue();
            ++length;
        }
        return length > 0;
    }
    bool Char(QChar c)
    {
        SkipBlanks();
        if (pos < t_.size() && t_[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // Matches case-insensitively. An empty string never matches, so empty am/pm settings are
    // skipped.
    bool String(const QString& s)
    {
        SkipBlanks();
        if (s.isEmpty() || t_.mid(pos, s.size()).compare(s, Qt::CaseInsensitive) != 0)
            return false;
        pos += static_cast<int>(s.size());
        return true;
    }

private:
    const QString& t_;
};

bool ScanDate(Scanner& sc, const TFormatSettings& s, TDateTime& date)
{
    // A null separator falls back to "/".
    const QChar sep = s.DateSeparator.isNull() ? QChar(u'/') : s.DateSeparator;
    const DateOrder order = GetDateOrder(s.ShortDateFormat);
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!(sc.Number(n1, l1) && sc.Char(sep) && sc.Number(n2, l2)))
        return false;
    int y = 0, m = 0, d = 0;
    // With three numbers the order of ShortDateFormat assigns them. A year typed with one or two
    // digits is expanded by the century window, while "0024" stays year 24.
    if (sc.Char(sep)) {
        if (!sc.Number(n3, l3))
            return false;
        int yearLength = l3;
        switch (order) {
        case DateOrder::MDY:
            y = n3;
            m = n1;
            d = n2;
            break;
        case DateOrder::DMY:
            y = n3;
            m = n2;
            d = n1;
            break;
        case DateOrder::YMD:
            y = n1;
            m = n2;
            d = n3;
            yearLength = l1;
            break;
        }
        if (yearLength <= 2)
            y = ExpandTwoDigitYear(y, s.TwoDigitYearCenturyWindow, QDate::currentDate().year());
    } else {
        // With two numbers the year is the current one. YMD order reads them as month and day.
        y = QDate::currentDate().year();
        if (order == DateOrder::DMY) {
            d = n1;
            m = n2;
        } else {
            m = n1;
            d = n2;
        }
    }
    // TryEncodeDate checks the ranges, so "31/2" fails here.
    return TryEncodeDate(y, m, d, date);
}

bool ScanTime(Scanner& sc, const TFormatSettings& s, TDateTime& time)
{
    const QChar sep = s.TimeSeparator.isNull() ? QChar(u':') : s.TimeSeparator;
    auto scanAmPm = [&]() -> int {
        // The settings' strings are tried before the plain "AM"/"PM".
        if (sc.String(s.TimeAMString) || sc.String(QStringLiteral("AM")))
            return 0;
        if (sc.String(s.TimePMString) || sc.String(QStringLiteral("PM")))
            return 12;
        return -1;
    };
    // The marker may come before the time or after it.
    int baseHour = scanAmPm();
    int hour = 0, minute = 0, second = 0, msec = 0, length = 0;
    if (!sc.Number(hour, length))
        return false;
    if (sc.Char(sep)) {
        if (!sc.Number(minute, length))
            return false;
        if (sc.Char(sep)) {
            if (!sc.Number(second, length))
                return false;
            if (sc.Char(s.DecimalSeparator)) {
                // The digits are a fraction of a second; only milliseconds are kept.
                int fraction = 0;
                if (!sc.Number(fraction, length))
                    return false;
                // The fraction is scaled to three digits: ".5" gives 500 ms and ".12345" gives
                // 123.
                for (int k = length; k > 3; --k)
                    fraction /= 10;
                for (int k = length; k < 3; ++k)
                    fraction *= 10;
                msec = fraction;
            }
        }
    }
    if (baseHour < 0)
        baseHour = scanAmPm();
    if (baseHour >= 0) {
        // With a marker the hour must be 1..12: "12 AM" gives 0, "12 PM" gives 12, and "0 PM" and
        // "13 PM" fail.
        if (hour == 0 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        hour += baseHour;
    }
    return TryEncodeTime(hour, minute, second, msec, time);
}

// Scans the whole text with scan; value is only set on success.
bool ScanWhole(const QString& text, bool (*scan)(Scanner&, const TFormatSettings&, TDateTime&),
               const TFormatSettings& s, TDateTime& value)
{
    Scanner sc(text);
    TDateTime result = 0;
    // Any non-blank text after the scanned part fails.
    if (!scan(sc, s, result) || !sc.AtEnd())
        return false;
    value = result;
    return true;
}

}  // namespace

bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& s)
{
    return ScanWhole(text, ScanDate, s, value);
}

bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& s)
{
    return ScanWhole(text, ScanTime, s, value);
}

bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& s)
{
    Scanner sc(text);
    TDateTime date = 0, time = 0;
    // A date may be followed by a time. If no date is found, the whole text is read again from the
    // start as a time alone.
    if (ScanDate(sc, s, date)) {
        if (sc.AtEnd()) {
            value = date;
            return true;
        }
        if (!ScanTime(sc, s, time) || !sc.AtEnd())
            return false;
        // For dates before day zero the time is subtracted, so the time of day moves the value
        // away from zero in both cases.
        value = date >= 0 ? date + time : date - time;
        return true;
    }
    return TryStrToTime(text, value, s);
}

bool TryStrToDate(const QString& text, TDateTime& value)
{
    return TryStrToDate(text, value, Current());
}
bool TryStrToTime(const QString& text, TDateTime& value)
{
    return TryStrToTime(text, value, Current());
}
bool TryStrToDateTime(const QString& text, TDateTime& value)
{
    return TryStrToDateTime(text, value, Current());
}

TDateTime StrToDate(const QString& text, const TFormatSettings& s)
{
    // Failure raises EConvertError naming the text and "date"; the next two use "time" and "date
    // and time".
    return ParseOrRaise<TDateTime>(text, "date", [&](TDateTime& v) { return TryStrToDate(text, v, s); });
}

TDateTime StrToTime(const QString& text, const TFormatSettings& s)
{
    return ParseOrRaise<TDateTime>(text, "time", [&](TDateTime& v) { return TryStrToTime(text, v, s); });
}

TDateTime StrToDateTime(const QString& text, const TFormatSettings& s)
{
    return ParseOrRaise<TDateTime>(text, "date and time", [&](TDateTime& v) { return TryStrToDateTime(text, v, s); });
}

TDateTime StrToDate(const QString& text)
{
    return StrToDate(text, Current());
}
TDateTime StrToTime(const QString& text)
{
    return StrToTime(text, Current());
}
TDateTime StrToDateTime(const QString& text)
{
    return StrToDateTime(text, Current());
}

}  // namespace corvix
