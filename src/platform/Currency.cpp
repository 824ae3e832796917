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
    QMetaType::registerConverter<Currency, qlonglong>(
        [](const Currency& c) { return static_cast<qlonglong>(std::llround(c.ToDouble())); });
    return true;
}();

}  // namespace

Currency Currency::FromDouble(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 922337203685477.0)
        throw EConvertError(QStringLiteral("'%1' is not a valid currency value").arg(value));
    Currency result;
    TryDecimalToCurrency(FloatToDecimal(value, 18, 4), result);  // fits: the range is checked above
    return result;
}

QString Currency::ToString() const
{
    return CurrToStr(*this, InvariantFormatSettings());
}

}  // namespace corvix
