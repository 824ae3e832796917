#include "FDesignerMessages.h"

#include "VtMessageTranslator.h"

namespace corvix::FDesignerMessages {

namespace {

constexpr TMessageUnit Message(u"FDesignerMessages");

}  // namespace

QString MsgCaptionTabella()
{
    return Message(u"CAPTION_TABELLA", u"Tabella: %s", u"Table: %s");
}
QString MsgErrLetturaLog()
{
    return Message(u"ERR_LETTURA_LOG", u"Impossibile leggere il file %s: %s", u"The file %s cannot be read: %s");
}
QString MsgErrScritturaLog()
{
    return Message(u"ERR_SCRITTURA_LOG", u"Impossibile salvare il file %s: %s", u"The file %s cannot be saved: %s");
}
QString MsgErrStampa()
{
    return Message(u"ERR_STAMPA", u"Impossibile stampare: %s", u"Printing failed: %s");
}
QString MsgErrInatteso()
{
    return Message(u"ERR_INATTESO", u"Errore inatteso del programma: %s", u"Unexpected program error: %s");
}

}  // namespace corvix::FDesignerMessages
