/*
 * Returns the rich-text editor's messages through one TMessageUnit: each call passes a key and two
 * default texts, and the %s and %3d markers are filled in by the caller's Format call.
 */
#include "FRichEditEditor.h"

#include "VtMessageTranslator.h"

namespace corvix::FRichEditEditor {

namespace {

constexpr TMessageUnit Message(u"FRichEditEditor");

}  // namespace

QString DEFAULTFILENAME()
{
    return Message(u"DEFAULTFILENAME", u"Senza titolo.rtf", u"Untitled.rtf");
}
QString SALVARE_MODIFICHE()
{
    return Message(u"SALVARE_MODIFICHE", u"Salvare le modifiche a %s?", u"Save the changes in %s?");
}
QString CONFERMA_SOVRASCRIVERE()
{
    return Message(u"CONFERMA_SOVRASCRIVERE", u"Confermi sovrascrittura di %s", u"Confirm overwriting of %s?");
}
QString LINEA_COLONNA()
{
    return Message(u"LINEA_COLONNA", u"Linea: %3d   Colonna: %3d", u"Row: %3d  Column: %3d");
}
QString MODIFICATO()
{
    return Message(u"MODIFICATO", u"Modificato", u"Modified");
}

}  // namespace corvix::FRichEditEditor
