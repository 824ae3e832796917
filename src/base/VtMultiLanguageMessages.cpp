/*
 * Each function asks the unit's Message object for its key, giving the Italian and then the
 * English text, and returns the text for the current language.
 */
#include "VtMultiLanguageMessages.h"

#include "VtMessageTranslator.h"

namespace corvix::VtMultiLanguageMessages {

namespace {

// All keys below are looked up within this unit name.
constexpr TMessageUnit Message(u"VtMultiLanguageMessages");

}  // namespace

QString STR_ITA()
{
    return Message(u"STR_ITA", u"Italiano", u"Italian");
}
QString STR_ENG()
{
    return Message(u"STR_ENG", u"Inglese", u"English");
}
QString STR_DEU()
{
    return Message(u"STR_DEU", u"Tedesco", u"German");
}
QString STR_ESP()
{
    return Message(u"STR_ESP", u"Spagnolo", u"Spanish");
}
QString STR_FRA()
{
    return Message(u"STR_FRA", u"Francese", u"French");
}
QString STR_PTG()
{
    return Message(u"STR_PTG", u"Portoghese", u"Portuguese");
}
QString ROOT_DIR_TITLE()
{
    return Message(u"ROOT_DIR_TITLE", u"Selezionare la directory radice", u"Select root directory");
}
QString RIAVVIA_APP()
{
    // The %s is left in the text for the caller to fill.
    return Message(u"RIAVVIA_APP", u"Riavviare l'applicazione per ottenere la nuova lingua \"%s\"",
                   u"Restart application to activate the new language \"%s\"");
}

}  // namespace corvix::VtMultiLanguageMessages
