#pragma once

#include <QString>

// Messages of the unit, each in the current language.
namespace corvix::VtMultiLanguageMessages {

QString STR_ITA();
QString STR_ENG();
QString STR_DEU();
QString STR_ESP();
QString STR_FRA();
QString STR_PTG();
QString ROOT_DIR_TITLE();
QString RIAVVIA_APP();

}  // namespace corvix::VtMultiLanguageMessages
