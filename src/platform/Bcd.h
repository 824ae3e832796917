#pragma once

#include "Currency.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <compare>

namespace corvix {

// An exact decimal number: the fixed-point values of more than four decimals, which neither a
// double nor Currency holds exactly. Kept normalised (no leading zeros of the integer part, no
// trailing zeros of the fraction, zero never negative).
class TBcd {
public:
    TBcd() = default;
    // "-123.450", "+7", ".5", "12." with '.' or the given separator; false for anything else.
    static bool TryParse(QStringView text, TBcd& value, QChar separator = u'.');
    // The value rounded to `scale` decimals; EConvertError for a NaN or an infinity.
    static TBcd FromDouble(double value, int scale);
    static TBcd FromCurrency(Currency value);
    // The value of an integer counting units of 10^-scale (a scaled column value).
    static TBcd FromScaled(qint64 value, int scale);

    // Rounded half away from zero to `scale` decimals.
    TBcd Rounded(int scale) const;
    bool IsZero() const { return int_.isEmpty() && frac_.isEmpty(); }
    int IntegerDigits() const { return static_cast<int>(int_.size()); }
    int Scale() const { return static_cast<int>(frac_.size()); }
    // "-123.45", "0"; the separator in place of '.'.
    QString ToString(QChar separator = u'.') const;
    double ToDouble() const;
    // Rounded to four decimals; EConvertError when out of Currency's range.
    Currency ToCurrency() const;
    // The value rounded to `scale` decimals as an integer counting units of 10^-scale; false when
    // that integer is out of qint64's range.
    bool ToScaled(int scale, qint64& value) const;

    friend bool operator==(const TBcd& a, const TBcd& b) = default;
    friend std::strong_ordering operator<=>(const TBcd& a, const TBcd& b);

private:
    // Drops the leading zeros of the integer part and the trailing ones of the fraction; zero
    // loses its sign.
    void Normalise();

    bool negative_ = false;
    QByteArray int_;   // digits of the integer part
    QByteArray frac_;  // digits of the fraction
};

}  // namespace corvix

Q_DECLARE_METATYPE(corvix::TBcd)
