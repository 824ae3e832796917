/*
 * Gives each text that the designer's windows build in code as a message of the unit
 * FDesignerMessages, pairing a key with its Italian and its English text. Message.Format returns a
 * format typed by the template's argument list, which the caller fills. Every function builds its
 * format anew on each call from the one constexpr unit.
 */
#include "FDesignerMessages.h"

#include "VtMessageTranslator.h"

namespace corvix::FDesignerMessages {

namespace {

constexpr TMessageUnit Message(u"FDesignerMessages");

}  // namespace

TMessageFormat<QString> MsgCaptionTabella()
{
    return Message.Format<QString>(u"CAPTION_TABELLA", u"Tabella: %s", u"Table: %s");
}
TMessageFormat<QString, QString> MsgErrLetturaLog()
{
    return Message.Format<QString, QString>(u"ERR_LETTURA_LOG", u"Impossibile leggere il file %s: %s",
                                            u"The file %s cannot be read: %s");
}
TMessageFormat<QString, QString> MsgErrScritturaLog()
{
    return Message.Format<QString, QString>(u"ERR_SCRITTURA_LOG", u"Impossibile salvare il file %s: %s",
                                            u"The file %s cannot be saved: %s");
}
TMessageFormat<QString> MsgErrStampa()
{
    return Message.Format<QString>(u"ERR_STAMPA", u"Impossibile stampare: %s", u"Printing failed: %s");
}
TMessageFormat<QString> MsgErrInatteso()
{
    return Message.Format<QString>(u"ERR_INATTESO", u"Errore inatteso del programma: %s",
                                   u"Unexpected program error: %s");
}

}  // namespace corvix::FDesignerMessages
