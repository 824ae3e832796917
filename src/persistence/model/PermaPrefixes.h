#pragma once

#include <QString>

namespace corvix {

// Class names start with ClassNamePrefix, and table names are class names without it. A model
// unit keeps each attribute in a field named AttributeFieldPrefix + the attribute's name.
inline const QString ClassNamePrefix = QStringLiteral("T");
inline const QString AttributeFieldPrefix = QStringLiteral("_");

}  // namespace corvix
