#include "Currency.h"

#include "Exceptions.h"
#include "Formats.h"

#include <QMetaType>

#include <cmath>

namespace corvix {

namespace {

// Lets variants holding a Currency read as numbers and texts (sorting, filters, AsString).
const bool CurrencyConversionsRegistered = [] {
    QMetaType::registerConverter<Currency, double>(&Currency::ToDouble);
    QMetaType::registerConverter<Currency, QString>(&Currency::ToString);
    QMetaType::registerConverter<Currency, qlonglong>([](const Currency& c) {
        return static_cast<qlonglong>(std::llround(c.ToDouble()));
    });
    return true;
}();

}  // namespace

Currency Currency::FromDouble(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 922337203685477.0)
        throw EConvertError(QStringLiteral("'%1' is not a valid currency value").arg(value));
    const TFloatRec r = FloatToDecimal(value, 18, 4);
    qint64 scaled = 0;
    const int shift = r.Exponent + 4 - static_cast<int>(r.Digits.size());
    for (QChar c : r.Digits)
        scaled = scaled * 10 + c.digitValue();
    for (int k = 0; k < shift; ++k)
        scaled *= 10;
    return Currency{r.Negative ? -scaled : scaled};
}

QString Currency::ToString() const
{
    return CurrToStr(*this, InvariantFormatSettings());
}

}  // namespace corvix
