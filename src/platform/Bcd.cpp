/*
 * Holds decimal numbers as ASCII digit strings: a sign flag, integer digits with no leading zeros
 * and fraction digits with no trailing zeros. Every path that builds a value (parsing, scaled
 * integers, doubles, currency, rounding) ends in Normalise, so each number has exactly one form.
 * Comparison, rounding and scaling rely on that form. Conversion to double and currency goes
 * through the text or the scaled integer.
 */
#include "Bcd.h"

#include "Exceptions.h"

#include <QLocale>
#include <QMetaType>
#include <cmath>

namespace corvix {

namespace {

// Lets variants holding a TBcd read as numbers and texts (sorting, filters, AsString).
const bool BcdConversionsRegistered = [] {
    // Registered once, when the library loads, through the initializer of this constant.
    QMetaType::registerConverter<TBcd, double>(&TBcd::ToDouble);
    QMetaType::registerConverter<TBcd, QString>([](const TBcd& v) { return v.ToString(); });
    return true;
}();

bool AllDigits(QStringView text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Magnitude comparison of two normalised digit strings.
std::strong_ordering CompareMagnitude(const QByteArray& intA, const QByteArray& fracA, const QByteArray& intB,
                                      const QByteArray& fracB)
{
    // With no leading zeros, a longer integer part always means a larger magnitude.
    if (intA.size() != intB.size())
        return intA.size() <=> intB.size();
    if (const int c = intA.compare(intB); c != 0)
        return c <=> 0;
    return fracA.compare(fracB) <=> 0;  // no trailing zeros: a prefix is the smaller
}

}  // namespace

bool TBcd::TryParse(QStringView text, TBcd& value, QChar separator)
{
    text = text.trimmed();
    bool negative = false;
    // At most one sign is taken; a second sign then fails the digit check.
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    const qsizetype point = text.indexOf(separator);
    const QStringView intPart = point < 0 ? text : text.left(point);
    const QStringView fracPart = point < 0 ? QStringView() : text.mid(point + 1);
    // A lone separator or an empty text is rejected, while "5." and ".5" are accepted.
    if (intPart.isEmpty() && fracPart.isEmpty())
        return false;
    if (!AllDigits(intPart) || !AllDigits(fracPart))
        return false;
    TBcd result;
    result.negative_ = negative;
    result.int_ = intPart.toLatin1();
    result.frac_ = fracPart.toLatin1();
    result.Normalise();
    value = result;
    return true;
}

TBcd TBcd::FromDouble(double value, int scale)
{
    if (!std::isfinite(value))
        throw EConvertError(QStringLiteral("'%1' is not a valid BCD value").arg(value));
    // The shortest text that reads back as the double, then the decimal rounding.
    TBcd result;
    // Fixed notation keeps the digits free of an exponent, which TryParse would reject.
    const QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    TryParse(text, result);
    return result.Rounded(scale);
}

TBcd TBcd::FromCurrency(Currency value)
{
    TBcd result;
    TryParse(value.ToString(), result);
    return result;
}

TBcd TBcd::Rounded(int scale) const
{
    // A negative scale or a fraction already short enough leaves the value unchanged.
    if (scale < 0 || frac_.size() <= scale)
        return *this;
    TBcd result = *this;
    // Half rounds away from zero, because only the digits are rounded and the sign is kept.
    const bool up = frac_.at(scale) >= '5';
    result.frac_.truncate(scale);
    if (up) {
        QByteArray digits = result.int_ + result.frac_;
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        // Every digit was 9, so a new leading digit is added. For example, 9.995 at scale 2 gives
        // "999", then "000", then "1000", and the split yields 10.00, which normalises to 10.
        if (i < 0)
            digits.prepend('1');
        else
            ++digits[i];
        result.int_ = digits.left(digits.size() - scale);
        result.frac_ = digits.right(scale);
    }
    result.Normalise();
    return result;
}

void TBcd::Normalise()
{
    while (!int_.isEmpty() && int_.front() == '0')
        int_.remove(0, 1);
    while (!frac_.isEmpty() && frac_.back() == '0')
        frac_.chop(1);
    // This keeps a single zero, never "-0".
    negative_ = negative_ && !IsZero();
}

QString TBcd::ToString(QChar separator) const
{
    QString text = negative_ ? QStringLiteral("-") : QString();
    text += int_.isEmpty() ? QStringLiteral("0") : QString::fromLatin1(int_);
    if (!frac_.isEmpty())
        text += separator + QString::fromLatin1(frac_);
    return text;
}

double TBcd::ToDouble() const
{
    return ToString().toDouble();
}

Currency TBcd::ToCurrency() const
{
    qint64 scaled = 0;
    if (!ToScaled(4, scaled))
        throw EConvertError(QStringLiteral("'%1' is not a valid currency value").arg(ToString()));
    return Currency::FromScaled(scaled);
}

TBcd TBcd::FromScaled(qint64 value, int scale)
{
    TBcd result;
    QByteArray digits = QByteArray::number(value);
    result.negative_ = digits.startsWith('-');
    if (result.negative_)
        digits.remove(0, 1);
    // Pads so that at least one integer digit remains. For example, 5 at scale 4 becomes "00005",
    // which splits into "0" and "0005", which is 0.0005.
    digits = digits.rightJustified(scale + 1, '0');
    result.int_ = digits.left(digits.size() - scale);
    result.frac_ = digits.right(scale);
    result.Normalise();
    return result;
}

bool TBcd::ToScaled(int scale, qint64& value) const
{
    const TBcd rounded = Rounded(scale);
    const QByteArray digits = rounded.int_ + rounded.frac_.leftJustified(scale, '0');
    // Zero has no digits at all.
    if (digits.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    // toLongLong reports failure when the scaled value overflows qint64.
    value = ((negative_ ? QByteArray("-") : QByteArray()) + digits).toLongLong(&ok);
    return ok;
}

std::strong_ordering operator<=>(const TBcd& a, const TBcd& b)
{
    if (a.negative_ != b.negative_)
        return a.negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
    const auto magnitude = CompareMagnitude(a.int_, a.frac_, b.int_, b.frac_);
    // For two negatives, the larger magnitude is the smaller number.
    return a.negative_ ? 0 <=> magnitude : magnitude;
}

}  // namespace corvix
