#pragma once

// The business level's process-wide settings: the child-class prefix and the languages of data.

#include "VtMultiLanguage.h"

#include <QString>

#include <array>

namespace corvix {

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

}  // namespace corvix
