/*
 * Supplies the library's common message texts, each through a function that passes its key with an
 * Italian and an English text to the message unit, plus a few helpers: cached month names,
 * conversion between integer colours and six hex digits, reading and writing a published string
 * property by name, and widening the short date format to four-digit years. The month names are
 * read once on first use and kept until FinalizeMonthNames clears them, so a change of texts after
 * that first call shows only after the cache is cleared.
 */
#include "VtCommonMessages.h"

#include "Formats.h"
#include "Reflection.h"
#include "VtMessageTranslator.h"

#include <array>

namespace corvix::VtCommonMessages {

namespace {

// Every message below goes through this unit, passing its key, then the Italian text, then the
// English one; the texts carry printf-style %s and %d placeholders, and line breaks are written as
// CR LF.
constexpr TMessageUnit Message(u"VtCommonMessages");

}  // namespace

QString STR_YES()
{
    return Message(u"STR_YES", u"Sì", u"Yes");
}
QString STR_NO()
{
    return Message(u"STR_NO", u"No", u"No");
}
QString STR_OK()
{
    return Message(u"STR_OK", u"OK", u"OK");
}
QString STR_CANCEL()
{
    return Message(u"STR_CANCEL", u"Annulla", u"Cancel");
}
QString STR_ABORT()
{
    return Message(u"STR_ABORT", u"Interrompi", u"Abort");
}
QString STR_RETRY()
{
    return Message(u"STR_RETRY", u"Riprova", u"Retry");
}
QString STR_IGNORE()
{
    return Message(u"STR_IGNORE", u"Ignora", u"Ignore");
}
QString STR_ALL()
{
    return Message(u"STR_ALL", u"Tutti", u"All");
}
QString STR_NOTOALL()
{
    return Message(u"STR_NOTOALL", u"No a tutti", u"No to all");
}
QString STR_YESTOALL()
{
    return Message(u"STR_YESTOALL", u"Sì a tutti", u"Yes to all");
}
QString STR_HELP()
{
    return Message(u"STR_HELP", u"Aiuto", u"Help");
}
QString STR_WARNING()
{
    return Message(u"STR_WARNING", u"Attenzione", u"Warning");
}
QString STR_ERROR()
{
    return Message(u"STR_ERROR", u"Errore", u"Error");
}
QString STR_INFORMATION()
{
    return Message(u"STR_INFORMATION", u"Informazione", u"Information");
}
QString STR_CONFIRM()
{
    return Message(u"STR_CONFIRM", u"Conferma", u"Confirm");
}
QString STR_CLOSE()
{
    return Message(u"STR_CLOSE", u"Chiudi", u"Close");
}
QString STR_EXIT()
{
    return Message(u"STR_EXIT", u"Esci", u"Exit");
}
QString STR_ASK_TO_OPEN_FILE()
{
    // One %s, the name of the file to open.
    return Message(u"STR_ASK_TO_OPEN_FILE", u"Vuoi aprire il file \"%s\"?", u"Do you want to open \"%s\" file?");
}
QString STR_MULTILINGUA()
{
    return Message(u"STR_MULTILINGUA", u"Multilingua", u"Multilanguage");
}
QString ERRORE_DEFINIZIONE_CAMPO()
{
    return Message(u"ERRORE_DEFINIZIONE_CAMPO", u"Errore nella definizione dell'aspetto dei campi",
                   u"Error in layouts field definition");
}
QString ERRORE_DBEXPRESS_CONNESSIONE()
{
    // The single %s is the error type, placed after the two lines of advice.
    return Message(
        u"ERRORE_DBEXPRESS_CONNESSIONE",
        u"Errore di connessione al database.\r\nVerificare se si sta accedendo al database corretto, il nome "
        u"dell'utente e la password fornita.\r\nTipo di errore: %s",
        u"Database connection error.\r\nPlease check correct database, username and password used\r\nError type: %s");
}
QString FILE_NON_COMPATIBILE()
{
    return Message(u"FILE_NON_COMPATIBILE", u"File \"%s\" non è compatibile con l'operazione richiesta",
                   u"\"%s\" file is not compatible with the requested operation");
}
QString ERRORE_DBEXPRESS_AV()
{
    return Message(u"ERRORE_DBEXPRESS_AV",
                   u"Errore DbExpress: verificare la compatibilità con il supporto Unicode.\r\nTipo di errore: %s",
                   u"DbExpress Error: check Unicode compatibility\r\nError type: %s");
}
QString ERRORE_NUM_CAMPI_DEFAULTRECORDS()
{
    // %d comes before %s: the row number first, then the name of what owns DefaultRecords.
    return Message(u"ERRORE_NUM_CAMPI_DEFAULTRECORDS",
                   u"La riga n°%d di DefaultRecords di %s ha un numero di campi impostati errato",
                   u"The DefaultRecords row numbered %d of %s has a wrong number of fields");
}
QString TIPO_CAMPO_NON_SUPPORTATO()
{
    return Message(u"TIPO_CAMPO_NON_SUPPORTATO", u"Tipo del campo %s non supportato", u"Datatype not supported");
}
QString STRINGA_X_NON_NEL_FORMATO_Y()
{
    return Message(u"STRINGA_X_NON_NEL_FORMATO_Y", u"La stringa \"%s\" non è nel formato \"%s\"",
                   u"The string \"%s\" is not in the format \"%s\"");
}
QString VALORE_CAMPO_ERRATO()
{
    return Message(u"VALORE_CAMPO_ERRATO", u"Valore \"%s\" del campo \"%s\" errato!",
                   u"Value \"%s\" of field \"%s\" is wrong!");
}
QString ERR_TOPIC()
{
    return Message(u"ERR_TOPIC", u"Errore: Pagina di Help %d non trovata", u"Error: help page %d not found");
}
QString ERR_CREATE_TABLE()
{
    // Three %s in order: table name, error text, SQL statement; ERR_COPY_DATA below has four, the
    // source and target before the error.
    return Message(u"ERR_CREATE_TABLE", u"Errore in creazione tabella %s: %s\r\nInstruzione SQL:\r\n%s",
                   u"Error in table \"%s\" creation: %s\r\nSQL statement:\r\n%s");
}
QString ERR_COPY_DATA()
{
    return Message(u"ERR_COPY_DATA", u"Errore in travaso dati da %s a %s: %s\r\nInstruzione SQL:\r\n%s",
                   u"Error copying data from %s to %s: %s\r\nSQL statement:\r\n%s");
}
QString ERR_SWITCH_IDENTITY()
{
    return Message(u"ERR_SWITCH_IDENTITY", u"Errore in switch identity di %s: %s\r\nInstruzione SQL:\r\n%s",
                   u"Switch identity error of %s: %s\r\nSQL Statement:\r\n%s");
}
QString ERR_DELETE_TABLE()
{
    return Message(u"ERR_DELETE_TABLE", u"Errore in cancellazione tabella %s: %s\r\nInstruzione SQL:\r\n%s",
                   u"Error deleting table %s: %s\r\nSQL statement:\r\n%s");
}
// Four %s: index, table, error text, SQL statement; ERR_DELETE_INDEX below takes the same.
QString ERR_CREATE_INDEX()
{
    return Message(u"ERR_CREATE_INDEX",
                   u"Errore in creazione indice %s per la tabella %s: %s\r\nInstruzione SQL:\r\n%s",
                   u"Error creating index %s for table %s: %s\r\nSQL statement:\r\n%s");
}
QString ERR_DELETE_INDEX()
{
    return Message(u"ERR_DELETE_INDEX",
                   u"Errore in cancellazione indice %s per la tabella %s: %s\r\nInstruzione SQL:\r\n%s",
                   u"Error deleting index %s for table %s: %s\r\nSQL statement:\r\n%s");
}
QString ERR_SET_REF_INTEGRITY()
{
    // In this and the following integrity, trigger, procedure and view messages the quoted first
    // %s is the error text and the object's name follows; ERR_ADD_VIEW has only two placeholders.
    return Message(u"ERR_SET_REF_INTEGRITY", u"Errore \"%s\" in impostazione integrità referenziale %s: %s",
                   u"Error \"%s\" setting referential integrity %s: %s");
}
QString ERR_DROP_SQL_REF_INTEGRITY()
{
    return Message(u"ERR_DROP_SQL_REF_INTEGRITY", u"Errore \"%s\" in cancellazione integrità referenziale %s: %s",
                   u"Error \"%s\" deleting referential integrity %s: %s");
}
QString ERR_ADD_TRIGGER()
{
    return Message(u"ERR_ADD_TRIGGER", u"Errore \"%s\" in creazione trigger %s: %s",
                   u"Error \"%s\" creating trigger %s: %s");
}
QString ERR_DROP_TRIGGER()
{
    return Message(u"ERR_DROP_TRIGGER", u"Errore \"%s\" in cancellazione trigger %s: %s",
                   u"Error \"%s\" deleting trigger %s: %s");
}
QString ERR_ADD_STORED_PROC()
{
    return Message(u"ERR_ADD_STORED_PROC", u"Errore \"%s\" in creazione stored-procedure %s: %s",
                   u"Error \"%s\" creating stored-procedure %s: %s");
}
QString ERR_DROP_PROCEDURE()
{
    return Message(u"ERR_DROP_PROCEDURE", u"Errore \"%s\" in cancellazione stored-procedure %s: %s",
                   u"Error \"%s\" deleting stored-procedure %s: %s");
}
QString ERR_ADD_VIEW()
{
    return Message(u"ERR_ADD_VIEW", u"Errore \"%s\" in creazione vista logica: %s",
                   u"Error \"%s\" creating logical view: %s");
}
QString ERR_DROP_VIEW()
{
    return Message(u"ERR_DROP_VIEW", u"Errore \"%s\" in cancellazione vista logica %s: %s",
                   u"Error \"%s\" deleting logical view %s: %s");
}
QString ERR_UPDATE()
{
    return Message(u"ERR_UPDATE", u"Errore in fase di aggiornamento del database SQL:\r\n%s",
                   u"Error updating database SQL structure:\r\n%s");
}
QString ERR_KEY_VIOLATION()
{
    // Two %s, the table first, then the key.
    return Message(u"ERR_KEY_VIOLATION", u"La tabella %s ha già una riga con la chiave %s",
                   u"Table %s already has a row with the key %s");
}
QString ERR_DELETE_FILE()
{
    return Message(u"ERR_DELETE_FILE", u"Impossibile cancellare il file \"%s\"", u"Cannot delete file \"%s\"");
}
QString ERR_COPY_FILE()
{
    // The source file first, then the target name.
    return Message(u"ERR_COPY_FILE", u"Impossibile copiare il file \"%s\" in \"%s\"",
                   u"Cannot copy file \"%s\" as \"%s\"");
}
QString ERR_DRIVER_NOT_SUPPORTED()
{
    return Message(u"ERR_DRIVER_NOT_SUPPORTED", u"Driver \"%s\" non supportato", u"Driver \"%s\" not supported");
}
QString ERR_EXEC_SCRIPT()
{
    return Message(u"ERR_EXEC_SCRIPT", u"Errore \"%s\" durante l'esecuzione dello script \"%s\"",
                   u"Error \"%s\" during execution of script \"%s\"");
}
QString ERR_DROP_DEFAULT_VALUE()
{
    return Message(u"ERR_DROP_DEFAULT_VALUE", u"Errore \"%s\" in cancellazione valore di default: %s",
                   u"Error \"%s\" in deletion default value: %s");
}
QString ERR_SET_DEFAULT_VALUE()
{
    return Message(u"ERR_SET_DEFAULT_VALUE", u"Errore \"%s\" in impostazione valore di default: %s",
                   u"Error \"%s\" in setting up default value: %s");
}
QString ERR_DEFAULT_DICT_NOT_FOUND()
{
    return Message(u"ERR_DEFAULT_DICT_NOT_FOUND", u"Dizionario Dati di default non assegnato",
                   u"Default Data Dictionary not assigned");
}
// The twelve month messages are read by GetMonthName in calendar order.
QString MESE_GEN()
{
    return Message(u"MESE_GEN", u"Gennaio", u"January");
}
QString MESE_FEB()
{
    return Message(u"MESE_FEB", u"Febbraio", u"February");
}
QString MESE_MAR()
{
    return Message(u"MESE_MAR", u"Marzo", u"March");
}
QString MESE_APR()
{
    return Message(u"MESE_APR", u"Aprile", u"April");
}
QString MESE_MAG()
{
    return Message(u"MESE_MAG", u"Maggio", u"May");
}
QString MESE_GIU()
{
    return Message(u"MESE_GIU", u"Giugno", u"June");
}
QString MESE_LUG()
{
    return Message(u"MESE_LUG", u"Luglio", u"July");
}
QString MESE_AGO()
{
    return Message(u"MESE_AGO", u"Agosto", u"August");
}
QString MESE_SET()
{
    return Message(u"MESE_SET", u"Settembre", u"September");
}
QString MESE_OTT()
{
    return Message(u"MESE_OTT", u"Ottobre", u"October");
}
QString MESE_NOV()
{
    return Message(u"MESE_NOV", u"Novembre", u"November");
}
QString MESE_DIC()
{
    return Message(u"MESE_DIC", u"Dicembre", u"December");
}
QString ERR_NO_DATASET()
{
    return Message(u"ERR_NO_DATASET", u"Dataset non specificato", u"Dataset not specified");
}
QString ERR_BREAK()
{
    return Message(u"ERR_BREAK", u"Operazione interrotta!", u"Operation aborted");
}
QString EXPORTING_DATA()
{
    return Message(u"EXPORTING_DATA", u"Esportazione dati...", u"Exporting data...");
}
QString IMPORTING_DATA()
{
    return Message(u"IMPORTING_DATA", u"Importazione file...", u"Importing file...");
}
QString PROPERTY_REQUIRED()
{
    return Message(u"PROPERTY_REQUIRED", u"Proprietà \"%s\" obbligatoria!", u"Property \"%s\" required");
}
QString TEXT_FILTER()
{
    // File filters are a description and a pattern separated by a bar.
    return Message(u"TEXT_FILTER", u"File di testo (*.txt)|*.txt", u"Text files (*.txt)|*.txt");
}
QString XML_FILTER()
{
    return Message(u"XML_FILTER", u"File XML (*.xml)|*.xml", u"XML files (*.xml)|*.xml");
}
QString INI_FILTER()
{
    return Message(u"INI_FILTER", u"File di configurazione (*.ini)|*.ini", u"Configuration files (*.ini)|*.ini");
}
QString EXT_FILES_FILTER()
{
    // The extension goes in twice: "pdf" and "pdf" give "File di tipo pdf|*.pdf" in the Italian
    // text.
    return Message(u"EXT_FILES_FILTER", u"File di tipo %s|*.%s", u"%s file types|*.%s");
}
QString ALL_FILES_FILTER()
{
    return Message(u"ALL_FILES_FILTER", u"Tutti i file|*.*", u"All files|*.*");
}
QString ALL_IMAGES_FILTER()
{
    // The first %s is the pattern list shown in the description, the second the pattern list
    // itself; ALL_DOCS_FILTER takes the same pair.
    return Message(u"ALL_IMAGES_FILTER", u"Tutte le immagini (%s)|%s", u"All images files (%s)|%s");
}
QString ALL_DOCS_FILTER()
{
    return Message(u"ALL_DOCS_FILTER", u"Tutti i documenti (%s)|%s", u"All documents (%s)|%s");
}
QString DEFAULT_DIALOG_TITLE()
{
    return Message(u"DEFAULT_DIALOG_TITLE", u"Seleziona il file da aprire", u"Select the file to open");
}
QString SLibXML2NotIncluded()
{
    return Message(u"SLibXML2NotIncluded", u"Il supporto a LIBXML2 non è stato incluso nell'applicazione.",
                   u"IBXML2 support is not included into the application");
}
QString UNSUPPORTED_FILE()
{
    return Message(u"UNSUPPORTED_FILE", u"Formato file non supportato", u"Unsupported file format");
}
QString LOAD_CAPTION()
{
    return Message(u"LOAD_CAPTION", u"Carica", u"Load");
}
QString SAVE_CAPTION()
{
    return Message(u"SAVE_CAPTION", u"Salva", u"Save");
}
QString SHOW_CAPTION()
{
    return Message(u"SHOW_CAPTION", u"Mostra", u"View");
}
QString DELETE_CAPTION()
{
    return Message(u"DELETE_CAPTION", u"Elimina", u"Delete");
}
QString LOAD_FROM_FILE()
{
    return Message(u"LOAD_FROM_FILE", u"Carica da un file...", u"Load from file...");
}
QString SAVE_TO_FILE()
{
    return Message(u"SAVE_TO_FILE", u"Salva in un file...", u"Save to file...");
}
QString SHOW_CONTENT()
{
    return Message(u"SHOW_CONTENT", u"Mostra contenuto", u"Show content");
}
QString DELETE_CONTENT()
{
    return Message(u"DELETE_CONTENT", u"Cancella il contenuto", u"Delete content");
}
QString LOOKUP_CAPTION()
{
    return Message(u"LOOKUP_CAPTION", u"Ispeziona riferimento", u"Lookup reference");
}
QString CLEAR_CAPTION()
{
    return Message(u"CLEAR_CAPTION", u"Svuota riferimento", u"Clear reference");
}
QString INPUT_VALUE_CAPTION()
{
    return Message(u"INPUT_VALUE_CAPTION", u"Inserimento valore da aggiungere", u"Input value to be added");
}
QString ADD_ELEMENT()
{
    return Message(u"ADD_ELEMENT", u"Aggiungi un valore", u"Add a value");
}
QString REMOVE_ELEMENT()
{
    return Message(u"REMOVE_ELEMENT", u"Rimuovi il valore selezionato", u"Remove selected value");
}
QString DELETE_ALL()
{
    return Message(u"DELETE_ALL", u"Svuota la lista di valori", u"Clear the list of values");
}
QString OPEN_SELECTION()
{
    return Message(u"OPEN_SELECTION", u"Apri finestra di selezione", u"Open selection form");
}
// One %s, the value that is already in the list.
QString ERR_VALUE_ALREADY_EXISTS()
{
    return Message(u"ERR_VALUE_ALREADY_EXISTS", u"Il valore \"%s\" esiste già nella lista",
                   u"Value \"%s\" already exists into list");
}

namespace {

// loaded tells whether names holds the twelve texts; the array is indexed from 0 for January.
struct MonthNames {
    bool loaded = false;
    std::array<QString, 12> names;
};

// One cache shared by GetMonthName and FinalizeMonthNames, built on first use.
MonthNames& MonthNameCache()
{
    static MonthNames cache;
    return cache;
}

// Only these four string kinds count; any other property kind is refused by StringProp.
bool IsStringKind(TTypeKind kind)
{
    return kind == tkString || kind == tkLString || kind == tkWString || kind == tkUString;
}

// The property's info when the object has a published string property of that name, else null; a
// null object also gives null.
const TPropInfo* StringProp(TObject* component, const QString& propName)
{
    if (!component)
        return nullptr;
    const TPropInfo* prop = GetPropInfo(component, propName);
    return prop && IsStringKind(prop->Kind) ? prop : nullptr;
}

// Longest text a tkString property takes; longer values are cut to this length before setting.
constexpr int kShortStringLength = 255;

}  // namespace

QString GetMonthName(int month)
{
    MonthNames& cache = MonthNameCache();
    // All twelve names are fetched together on the first call, even one with an invalid month, so
    // later calls return the texts current at that moment.
    if (!cache.loaded) {
        cache.names = {MESE_GEN(), MESE_FEB(), MESE_MAR(), MESE_APR(), MESE_MAG(), MESE_GIU(),
                       MESE_LUG(), MESE_AGO(), MESE_SET(), MESE_OTT(), MESE_NOV(), MESE_DIC()};
        cache.loaded = true;
    }
    // Months are 1-based: 1 gives January's text at index 0, while 0 or 13 give an empty string.
    if (month < 1 || month > 12)
        return {};
    return cache.names[std::size_t(month - 1)];
}

// Empties the cache so the next GetMonthName reads the messages again.
void FinalizeMonthNames()
{
    MonthNameCache() = {};
}

// The colour's low byte is read as red, the next as green, the third as blue, each as two
// upper-case hex digits, and the top byte is dropped: 0x336699 gives red 99, green 66, blue 33, so
// "996633".
QString ColorToRGBHex(int color)
{
    const quint32 value = quint32(color);
    return QStringLiteral("%1%2%3")
        .arg(value & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

int RGBHexToColor(const QString& text)
{
    // The pairs are read from the trimmed text, so surrounding blanks do not shift them.
    const QString hex = text.trimmed();
    // Any length but six after trimming gives 0 without parsing.
    if (hex.size() != 6)
        return 0;
    // Each pair goes to StrToInt with a '$' prefix, which reads it as hexadecimal.
    const auto pair = [&hex](int start) { return StrToInt(u'$' + hex.mid(start, 2)); };
    const int red = pair(0);
    const int green = pair(2);
    const int blue = pair(4);
    // Red goes back into the low byte: "996633" gives 153 + 102 * 256 + 51 * 65536 = 3368601, that
    // is 0x336699, the inverse of ColorToRGBHex.
    return red + green * 256 + blue * 65536;
}

// An empty string also when the object is null or has no published string property of that name,
// so a missing property reads like an empty one.
QString GetStrPropIfPublished(TObject* component, const QString& propName)
{
    const TPropInfo* prop = StringProp(component, propName);
    return prop ? GetStrProp(component, prop) : QString();
}

// Does nothing for a null object or for a missing or non-string property.
void SetStrPropIfPublished(TObject* component, const QString& propName, const QString& value)
{
    const TPropInfo* prop = StringProp(component, propName);
    if (!prop)
        return;
    // Only a tkString property gets the value cut to 255 characters; the other string kinds take
    // it whole.
    SetStrProp(component, prop, prop->Kind == tkString ? value.left(kShortStringLength) : value);
}

void SetFourDigitYearFormat()
{
    QString& format = GetFormatSettings().ShortDateFormat;
    int count = 0;
    qsizetype last = -1;
    // Every y or Y anywhere in the format is counted, not only one run, and the position of the
    // last one is kept.
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'y' || format[i] == u'Y') {
            ++count;
            last = i;
        }
    }
    // Inserts y's after the last year letter until there are four: "dd/MM/yy" has two, the last at
    // index 7, so "yy" is inserted at 8, giving "dd/MM/yyyy". A format with no year letter or with
    // four or more is left alone, so a second call changes nothing.
    if (count >= 1 && count <= 3)
        format.insert(last + 1, QString(4 - count, u'y'));
}

}  // namespace corvix::VtCommonMessages
