#pragma once

#include <QString>

// Messages of the common model's access checks, each in the current language.
namespace corvix::QxModelMessages {

QString ERR_INVALID_RESOURCE_URI();
QString ERR_ROLE_NOT_LOADED();
QString ERR_PRIVILEGE_NOT_LOADED();
QString ERR_USER_EXISTS();

}  // namespace corvix::QxModelMessages
