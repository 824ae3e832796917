#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

namespace corvix {

// Fixed-point money value: an integer count of ten-thousandths.
struct Currency {
    qint64 Value = 0;  // scaled by 10,000

    static constexpr qint64 Scale = 10000;
    static Currency FromScaled(qint64 scaled) { return Currency{scaled}; }
    static Currency FromDouble(double value);  // rounds half away from zero to 4 decimals
    double ToDouble() const { return static_cast<double>(Value) / Scale; }
    QString ToString() const;  // full stop, no trailing zeros ("12.5", "-3")

    friend bool operator==(Currency a, Currency b) { return a.Value == b.Value; }
    friend auto operator<=>(Currency a, Currency b) { return a.Value <=> b.Value; }
    friend Currency operator+(Currency a, Currency b) { return {a.Value + b.Value}; }
    friend Currency operator-(Currency a, Currency b) { return {a.Value - b.Value}; }
};

}  // namespace corvix

Q_DECLARE_METATYPE(corvix::Currency)
