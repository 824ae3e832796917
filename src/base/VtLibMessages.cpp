/*
 * Each function returns one message of the "VtLibMessages" unit by calling the unit's TMessageUnit
 * with the message key, the Italian text and the English text. GetTranslatedMessage then picks the
 * compiled text of the current language, or looks the key up in the unit's message file. Every
 * call looks the text up again, so a result follows the language that is current at that call.
 * Placeholders such as %s and %d come back unfilled, and the caller formats them.
 */
#include "VtLibMessages.h"

#include "VtMessageTranslator.h"

namespace corvix::VtLibMessages {

namespace {

// The unit name also names the message file. GetUnitTranslator opens no file for a name that would
// lead out of the repository folder.
constexpr TMessageUnit Message(u"VtLibMessages");

}  // namespace

// The key repeats the function name and is stored as the record's PropertyName, so renaming a key
// orphans the translations already in the file.
QString IMMAGINI_NON_COMPATIBILI()
{
    return Message(u"IMMAGINI_NON_COMPATIBILI", u"Errore in fase di caricamento del file %s: non è compatibile!",
                   u"Error loading file %s: incompatible format!");
}
// One %s for the file name, in both texts.
QString FILE_NOT_FOUND()
{
    return Message(u"FILE_NOT_FOUND", u"File \"%s\" non trovato", u"File \"%s\" not found");
}
QString ERR_MAX_LENGTH()
{
    return Message(u"ERR_MAX_LENGTH", u"La Proprietà MaxLength accetta solo valori positivi",
                   u"MaxLength property accepts only positive values");
}
QString ERR_NUM_VALUES()
{
    return Message(u"ERR_NUM_VALUES", u"Impossibile impostare NumberValues senza elementi",
                   u"Cannot set NumberValues without elements");
}
// Weekday abbreviations, Italian first and English second; the seven functions run from DO/SU to
// SA.
QString GIORNO_DO()
{
    return Message(u"GIORNO_DO", u"DO", u"SU");
}
QString GIORNO_LU()
{
    return Message(u"GIORNO_LU", u"LU", u"MO");
}
QString GIORNO_MA()
{
    return Message(u"GIORNO_MA", u"MA", u"TU");
}
QString GIORNO_ME()
{
    return Message(u"GIORNO_ME", u"ME", u"WE");
}
QString GIORNO_GI()
{
    return Message(u"GIORNO_GI", u"GI", u"TH");
}
QString GIORNO_VE()
{
    return Message(u"GIORNO_VE", u"VE", u"FR");
}
QString GIORNO_SA()
{
    // Both texts are the same here, because the two abbreviations coincide.
    return Message(u"GIORNO_SA", u"SA", u"SA");
}
QString TIME_LABEL()
{
    return Message(u"TIME_LABEL", u"Ora:", u"Time:");
}
QString LAYOUT_CAMPI()
{
    return Message(u"LAYOUT_CAMPI", u"Modifica layout campi", u"Change fields layout");
}
QString IMAGE_NOT_FOUND()
{
    // Both texts are the same: the %s between quotes and question marks, with no words to
    // translate.
    return Message(u"IMAGE_NOT_FOUND", u"?\"%s\"?", u"?\"%s\"?");
}
QString ERR_NO_CHANGE_DIR()
{
    return Message(u"ERR_NO_CHANGE_DIR", u"Attenzione: Non è possibile salvare i dati in una cartella differente",
                   u"Warning: is not possible to save data in a different folder");
}
QString ERR_READONLY_FIELD()
{
    return Message(u"ERR_READONLY_FIELD", u"Impossibile modificare un campo di sola lettura",
                   u"Cannot edit a read-only field");
}
QString ERR_NO_EDITING_DATASET()
{
    return Message(u"ERR_NO_EDITING_DATASET",
                   u"Impossibile editare il campo se non si è in fase di inserimento/modifica",
                   u"Cannot edit field if you aren't in edit state");
}
QString STR_SEARCH()
{
    return Message(u"STR_SEARCH", u"Ricerca", u"Search");
}
QString STR_SEARCH_VALUE()
{
    return Message(u"STR_SEARCH_VALUE", u"Valore da ricercare", u"Search value");
}
QString STR_SEARCH_KEYS()
{
    return Message(u"STR_SEARCH_KEYS", u"Chiavi di ricerca", u"Search keys");
}
QString STR_SEARCH_OPTIONS()
{
    return Message(u"STR_SEARCH_OPTIONS", u"Opzioni di ricerca", u"Search options");
}
QString STR_CASE_SENSITIVE()
{
    return Message(u"STR_CASE_SENSITIVE", u"Controlla maiuscole/minuscole", u"Case sensitive");
}
QString STR_EXACT_MATCH()
{
    return Message(u"STR_EXACT_MATCH", u"Valore esatto", u"Exact match");
}
QString STR_OPTIONS()
{
    return Message(u"STR_OPTIONS", u"Opzioni", u"Options");
}
QString STR_SELECT()
{
    return Message(u"STR_SELECT", u"Seleziona", u"Select");
}
QString STR_ABOUT()
{
    return Message(u"STR_ABOUT", u"Informazioni", u"About");
}
QString STR_VERSION()
{
    // Four %d placeholders; the caller supplies two version numbers and two build numbers, in that
    // order.
    return Message(u"STR_VERSION", u"Versione %d.%d (Build %d.%d)", u"Version %d.%d (Build %d.%d)");
}
QString STR_MEMORY_AVAIL()
{
    return Message(u"STR_MEMORY_AVAIL", u"Memoria disponibile:", u"Memory available:");
}
QString STR_ORE()
{
    return Message(u"STR_ORE", u"Ore", u"Hour");
}
QString STR_MINUTI()
{
    return Message(u"STR_MINUTI", u"Minuti", u"Minutes");
}
QString STR_SECONDI()
{
    return Message(u"STR_SECONDI", u"Secondi", u"Seconds");
}
QString CHANGE_STYLE()
{
    return Message(u"CHANGE_STYLE", u"Cambia stile", u"Change style");
}
QString ERR_OP_INTERROTTA()
{
    return Message(u"ERR_OP_INTERROTTA", u"Operazione interrotta dall'utente", u"Operation aborted by the user");
}
QString ERR_INTEGER_RANGE()
{
    // The value is passed as text (%s) and the two bounds as integers (%d). Both language texts
    // must keep this order of placeholders, because the caller's arguments are the same for
    // either.
    return Message(u"ERR_INTEGER_RANGE", u"Il valore %s non è compreso tra %d e %d",
                   u"The value %s is not between %d and %d");
}

}  // namespace corvix::VtLibMessages
