// The schema information dataset and the reading of required flags and default values.

#include "VtDbxMetadata.h"

#include "VtStrUtils.h"

namespace corvix {

QString CleanDefaultValue(const QString& text, TSQLType sqlType)
{
    const QString value = text.trimmed();
    if (sqlType == TSQLFirebird)
        return value.mid(8);
    if (sqlType != TSQLMsSQL)
        return value;
    const auto enclosedIn = [&value](const char* open, const char* close) {
        return value.size() >= 4 && value.startsWith(QLatin1String(open)) && value.endsWith(QLatin1String(close));
    };
    if (enclosedIn("((", "))"))
        return value.mid(2, value.size() - 4);
    if (enclosedIn("('", "')"))
        return value.mid(1, value.size() - 2);
    if (SameTextNoCase(value, QStringLiteral("(CONVERT([timestamp],getdate(),0))")))
        return QStringLiteral("CAST(CURRENT_TIMESTAMP AS TIMESTAMP)");
    return value;
}

}  // namespace corvix
