// Reading the index definitions of a table from the database.

#include "VtDBXpress.h"

namespace corvix {

void SetIndexFieldPosition(TIndexDef& indexDef, const QString& columnName, int position)
{
    QStringList fields;
    if (!indexDef.Fields.isEmpty())
        fields = indexDef.Fields.split(QLatin1Char(';'));
    while (fields.size() <= position)
        fields << QString();
    fields[position] = columnName;
    indexDef.Fields = fields.join(QLatin1Char(';'));
}

bool IsPrimaryIndexOptions(const QString& /*name*/, TIndexOptions options)
{
    return options.testFlag(ixPrimary);
}

}  // namespace corvix
