#pragma once

#include <QString>

// Messages of the unit maker, each in the current language.
namespace corvix::VtUnitMakerMessages {

QString ERR_FILLING();
QString ERR_OUTSIDE_FOLDER();
QString STR_UNIT();
QString STR_CLASS();
QString STR_ATTRIBUTE();
QString ERR_NOT_IDENTIFIER();
QString ERR_RESERVED_NAME();
QString ERR_DUPLICATE_NAME();
QString ERR_UNKNOWN_TYPE();
QString ERR_MISSING();
QString ERR_NOT_ALLOWED();
QString ERR_LIMIT();
QString ERR_TRANSLATION();
QString ERR_CHARACTERS();
QString ERR_ENCODING();

}  // namespace corvix::VtUnitMakerMessages
