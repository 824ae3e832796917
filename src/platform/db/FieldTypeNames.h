#pragma once

#include "DB.h"

#include <QString>

namespace corvix {

// The descriptive name of a field type ("Unknown", "String", "SmallInt", ...).
QString FieldTypeName(TFieldType type);

}  // namespace corvix
