#include "PermaPresentationMessages.h"

#include "VtMessageTranslator.h"

namespace corvix::presmsg {

namespace {

constexpr TMessageUnit Message(u"PermaPresentationMessages");

}  // namespace

TMessageFormat<QString, QString, QString> MsgErrScritturaCampo()
{
    return Message.Format<QString, QString, QString>(u"ERR_SCRITTURA_CAMPO",
                                                     u"Errore di scrittura del valore '%s' nel campo %s: %s",
                                                     u"Error writing the value '%s' into the field %s: %s");
}

TMessageFormat<QString, QString> MsgErrLetturaCampo()
{
    return Message.Format<QString, QString>(u"ERR_LETTURA_CAMPO", u"Errore di lettura del valore del campo '%s': %s",
                                            u"Error reading the value of the field '%s': %s");
}

TMessageFormat<QString> MsgErrNessunOggetto()
{
    return Message.Format<QString>(u"ERR_NESSUN_OGGETTO", u"il valore non corrisponde a nessun oggetto di classe %s",
                                   u"the value stands for no object of class %s");
}

}  // namespace corvix::presmsg
