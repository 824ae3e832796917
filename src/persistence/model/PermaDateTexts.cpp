// Compact date-time texts of the object XML form.
#include "PermaUtils.h"

#include "PermaBase.h"
#include "PermaMessages.h"

#include <cmath>

namespace corvix {

namespace {

// The number in text[from, from + length), 0 when it is not one.
int NumberAt(const QString& text, int from, int length)
{
    bool ok = false;
    const int value = text.mid(from, length).toInt(&ok);
    return ok ? value : 0;
}

}  // namespace

QString DateTimeToCompactText(TDateTime value)
{
    CheckDateTime(value);
    int year, month, day, hour, minute, second, msec;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
    return QStringLiteral("%1%2%3%4%5%6%7")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(second, 2, 10, QLatin1Char('0'))
        .arg(msec, 3, 10, QLatin1Char('0'));
}

TDateTime CompactTextToDateTime(const QString& text)
{
    const auto date = [&] { return EncodeDate(NumberAt(text, 0, 4), NumberAt(text, 4, 2), NumberAt(text, 6, 2)); };
    const auto time = [&](int at) {
        return EncodeTime(NumberAt(text, at, 2), NumberAt(text, at + 2, 2), NumberAt(text, at + 4, 2),
                          NumberAt(text, at + 6, 3));
    };
    switch (text.size()) {
    case 8: return date();
    case 9: return time(0);
    case 17: {
        const TDateTime day = date();
        // Days before 1899-12-30 are negative: the time of day counts away from zero.
        return day < 0 ? day - time(8) : day + time(8);
    }
    default: throw EPermaConversionError(PermaMessage(permamsg::SInvalidDateTime, text));
    }
}

TDateTime DateOnly(TDateTime value)
{
    return std::trunc(value);
}

TDateTime TimeOnly(TDateTime value)
{
    return value - std::trunc(value);
}

}  // namespace corvix
