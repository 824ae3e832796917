/*
 * Each function returns the message of the QxModelMessages unit with the given key, built from an
 * Italian and an English text. Callers fill the %s slots through Format. For example,
 * TQxProfile::Role fills ERR_ROLE_NOT_LOADED with the role's class name, the role Id and the
 * profile Id.
 */
#include "QxModelMessages.h"

#include "VtMessageTranslator.h"

namespace corvix::QxModelMessages {

namespace {

// The unit name under which every key below is looked up.
constexpr TMessageUnit Message(u"QxModelMessages");

}  // namespace

QString ERR_INVALID_RESOURCE_URI()
{
    return Message(u"ERR_INVALID_RESOURCE_URI", u"Il campo \"%s\" non è un URI di risorsa valido: \"%s\"",
                   u"Field \"%s\" is not a valid resource URI: \"%s\"");
}
QString ERR_ROLE_NOT_LOADED()
{
    return Message(u"ERR_ROLE_NOT_LOADED", u"Impossibile leggere il ruolo %s('%s') del profilo %s",
                   u"Cannot read role %s('%s') of profile %s");
}
QString ERR_PRIVILEGE_NOT_LOADED()
{
    return Message(u"ERR_PRIVILEGE_NOT_LOADED", u"Impossibile leggere il privilegio %s('%s') del ruolo %s",
                   u"Cannot read privilege %s('%s') of role %s");
}
QString ERR_USER_EXISTS()
{
    return Message(u"ERR_USER_EXISTS", u"Esiste già un utente con codice '%s'", u"A user with Id '%s' already exists");
}

}  // namespace corvix::QxModelMessages
