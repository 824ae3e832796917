/*
 * Supplies the unit maker's message texts, one function per message, each built on demand from a
 * single message unit named after this namespace. Every function passes the unit a key that
 * repeats the function's name, an Italian text and an English text. The %s markers are left in the
 * returned string for the caller to fill in order. ERR_UNKNOWN_TYPE has no marker,
 * ERR_DUPLICATE_NAME has three, and the rest have one or two.
 */
#include "VtUnitMakerMessages.h"

#include "VtMessageTranslator.h"

namespace corvix::VtUnitMakerMessages {

namespace {

// Shared by every function below; only the key and the two texts change from call to call.
constexpr TMessageUnit Message(u"VtUnitMakerMessages");

}  // namespace

QString ERR_FILLING()
{
    return Message(u"ERR_FILLING", u"Impossibile generare la unit \"%s\":", u"Cannot generate the unit \"%s\":");
}
QString ERR_OUTSIDE_FOLDER()
{
    return Message(u"ERR_OUTSIDE_FOLDER", u"Il file \"%s\" è fuori dalla cartella \"%s\"",
                   u"The file \"%s\" lies outside the folder \"%s\"");
}
// The STR_ texts name a unit, a class, or a class together with one of its attributes.
QString STR_UNIT()
{
    return Message(u"STR_UNIT", u"Unit %s", u"Unit %s");
}
QString STR_CLASS()
{
    return Message(u"STR_CLASS", u"Classe %s", u"Class %s");
}
QString STR_ATTRIBUTE()
{
    return Message(u"STR_ATTRIBUTE", u"Classe %s, attributo %s", u"Class %s, attribute %s");
}
QString ERR_NOT_IDENTIFIER()
{
    return Message(u"ERR_NOT_IDENTIFIER", u"%s \"%s\" non è un identificatore Pascal valido",
                   u"%s \"%s\" is not a valid Pascal identifier");
}
QString ERR_RESERVED_NAME()
{
    return Message(u"ERR_RESERVED_NAME", u"%s \"%s\" è una parola riservata o un nome usato dal codice generato",
                   u"%s \"%s\" is a reserved word or a name the generated code uses");
}
QString ERR_DUPLICATE_NAME()
{
    // Three markers, in order: a label, the clashing name and the name it clashes with.
    return Message(u"ERR_DUPLICATE_NAME", u"%s \"%s\" coincide con \"%s\"", u"%s \"%s\" clashes with \"%s\"");
}
QString ERR_UNKNOWN_TYPE()
{
    // The only text with no marker, so it needs no arguments.
    return Message(u"ERR_UNKNOWN_TYPE", u"tipo di attributo sconosciuto", u"unknown attribute type");
}
QString ERR_MISSING()
{
    return Message(u"ERR_MISSING", u"%s mancante per il tipo %s", u"%s missing for the type %s");
}
QString ERR_NOT_ALLOWED()
{
    return Message(u"ERR_NOT_ALLOWED", u"%s non ammesso per il tipo %s", u"%s not allowed for the type %s");
}
QString ERR_LIMIT()
{
    return Message(u"ERR_LIMIT", u"limite %s non ammesso per il tipo %s", u"limit %s not allowed for the type %s");
}
QString ERR_TRANSLATION()
{
    return Message(u"ERR_TRANSLATION", u"la traduzione non ha un attributo multilingua \"%s\" dello stesso tipo",
                   u"the translation has no localized attribute \"%s\" of the same type");
}
QString ERR_CHARACTERS()
{
    return Message(u"ERR_CHARACTERS", u"%s contiene caratteri non ammessi: \"%s\"",
                   u"%s holds characters that are not allowed: \"%s\"");
}
QString ERR_ENCODING()
{
    // Unlike ERR_CHARACTERS, which quotes the offending characters, this text quotes none.
    return Message(u"ERR_ENCODING", u"%s contiene caratteri che Windows-1252 non rappresenta",
                   u"%s holds characters that Windows-1252 cannot represent");
}

}  // namespace corvix::VtUnitMakerMessages
