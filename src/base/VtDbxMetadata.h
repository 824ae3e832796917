#pragma once

// TVtSQLMetadata: a read-only dataset of the schema information of one kind (tables, columns,
// indexes or procedures) with the column names under which the driver delivers it.

#include "VtDbLib.h"

#include <QString>

namespace corvix {

// A default value as the catalogue of the system holds it, made comparable with the dictionary's:
// Firebird's "DEFAULT " dropped, SQL Server's parentheses removed.
QString CleanDefaultValue(const QString& text, TSQLType sqlType);

}  // namespace corvix
