#pragma once

// The business-object unit: its process-wide state and start-up.

#include "VtMultiLanguage.h"

#include <QString>

#include <array>

namespace corvix {

class TVtObjectStringList;

// The application's child-class prefix ("Qx" once the common model is loaded); empty at start.
QString& POClassPrefix();
// The language in which the user reads and edits data; mlItalian at start.
TAppLanguage& POAppLanguage();
// The language of the values that multi-language attributes hold themselves; mlItalian.
TAppLanguage& PODbLanguage();
// The three-letter code of each language, in TAppLanguage order: the prefix of translation
// attribute names (code + "_" + name).
inline const std::array<QString, AppLanguageCount> AAppLanguageID = {QStringLiteral("ITA"), QStringLiteral("ENG"),
                                                                     QStringLiteral("DEU"), QStringLiteral("ESP"),
                                                                     QStringLiteral("FRA"), QStringLiteral("PTG")};

// Class name to TVtLayoutInfo, read by GetDictionaryAttributes.
TVtObjectStringList* LayoutList();

// The unit's start-up (from InitializePermaObjects): empties the prefix, sets both languages to
// mlItalian and empties the layout list.
void InitializeVtPermaPersistence();

}  // namespace corvix
