#pragma once

#include <QString>

namespace corvix::VtMultiLanguageMessages {

// Display names of the languages, in the current language.
QString STR_ITA();
QString STR_ENG();
QString STR_DEU();
QString STR_ESP();
QString STR_FRA();
QString STR_PTG();

}  // namespace corvix::VtMultiLanguageMessages
