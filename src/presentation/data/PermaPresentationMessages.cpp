/*
 * Defines the three field error messages of the object datasets under one message unit, each with
 * an Italian and an English text, and registers English texts for five fixed Italian messages from
 * the header before any dataset can raise them.
 */
#include "PermaPresentationMessages.h"

#include "PermaMessages.h"
#include "VtMessageTranslator.h"

namespace corvix::presmsg {

namespace {

// Every Format call below passes a key under this unit, then the Italian text, then the English
// one.
constexpr TMessageUnit Message(u"PermaPresentationMessages");

// The English texts of the Italian messages (those written in English are so in every language).
constexpr TPermaMessagePair EnglishTexts[] = {
    {SAccessorClassNotFound, u"Accessor class not found for the class %s "},
    {SExposerChanged, u"This operation cannot be done on a changed Exposer"},
    {SUnicodeMismatch, u"Error: the Unicode setting of the exposer does not match the one of the connector in use."},
    {SInvalidMasterDataSet, u"Invalid master dataset, class %s. Class %s required."},
    {SNotPublishedProperty, u"%s is not a published property of the object"},
};

// Registered when the program starts, before any dataset raises one.
const bool EnglishTextsRegistered = (RegisterPermaMessageTexts(EnglishTexts), true);

}  // namespace

TMessageFormat<QString, QString, QString> MsgErrScritturaCampo()
{
    // The placeholders are filled in order: value, field label, cause.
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
