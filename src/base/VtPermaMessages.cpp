/*
 * Each function gives one message of the "VtPermaMessages" unit by key, with its Italian and
 * English texts. Functions returning QString leave their placeholders for the caller. Functions
 * returning TMessageFormat fix the argument types in placeholder order: one QString for each %s
 * and an int for %d. Some texts take another message's whole text as their first argument.
 */
#include "VtPermaMessages.h"

#include "VtMessageTranslator.h"

namespace corvix::VtPermaMessages {

namespace {

constexpr TMessageUnit Message(u"VtPermaMessages");

}  // namespace

QString STR_ID_DESC()
{
    // Headings for an object's Id and its description.
    return Message(u"STR_ID_DESC", u"Codice", u"Id");
}
QString STR_DX_DESC()
{
    return Message(u"STR_DX_DESC", u"Descrizione", u"Description");
}
QString ERR_CLASSE_RIF()
{
    // Three %s, in order: the class, the property and the property's type.
    return Message(u"ERR_CLASSE_RIF",
                   u"Errato riferimento alla classe %s per la proprietà %s di tipo %s. Correggere la definizione!",
                   u"Wrong reference to class %s for the property %s of type %s. Correct definition!");
}
QString ERR_SELECT()
{
    return Message(u"ERR_SELECT", u"Criterio di selezione non ancora implementato!",
                   u"Selection criteria not yet impemented!");
}
QString FILTER_XML()
{
    // The description and the file pattern are joined by '|'.
    return Message(u"FILTER_XML", u"Oggetti o Dati in formato XML (*.xml)|*.xml",
                   u"Objects or data in XML format (*.xml)|*.xml");
}
QString IMPORT_TITLE()
{
    return Message(u"IMPORT_TITLE", u"Importazione Dati in formato XML", u"Import data in XML format");
}
QString EXPORT_TITLE()
{
    return Message(u"EXPORT_TITLE", u"Esportazione Dati in formato XML", u"Export data in XML format");
}
QString ERR_ID_NOT_FOUND()
{
    // Two %s: the kind of object, then the Id that was not found.
    return Message(u"ERR_ID_NOT_FOUND", u"Non esiste %s avente codice \"%s\"", u"A %s with \"%s\" id doesn't exists");
}
QString ERR_FIELD_REQUIRED()
{
    return Message(u"ERR_FIELD_REQUIRED", u"Il campo \"%s\" è obbligatorio!", u"Field \"%s\" is required!");
}
QString ERR_STORE_OBJECT()
{
    return Message(u"ERR_STORE_OBJECT", u"Errore durante la memorizzazione dell'oggetto %s('%s'): \"%s\"",
                   u"Error storing the object %s('%s'): \"%s\"");
}
QString ERR_INTEGER_MIN_MAX()
{
    // One %s for the field, then the minimum and the maximum as %d.
    return Message(u"ERR_INTEGER_MIN_MAX", u"Il campo \"%s\" eccede i limiti! Valore minimo: %d; Valore massimo: %d",
                   u"Field \"%s\" exceed limits! Min value: %d; Max value: %d");
}
QString ERR_FLOAT_MIN_MAX()
{
    // Like the integer message, but the limits are floating values in %8.2f form.
    return Message(u"ERR_FLOAT_MIN_MAX",
                   u"Il campo \"%s\" eccede i limiti! Valore minimo: %8.2f; Valore massimo: %8.2f",
                   u"Field \"%s\" exceed limits! Min value: %8.2f; Max value: %8.2f");
}
QString ERR_DATE_MIN_MAX()
{
    // The limits here are dates already turned into text.
    return Message(u"ERR_DATE_MIN_MAX", u"Il campo \"%s\" eccede i limiti! Data minima: %s; Data massima: %s",
                   u"Field \"%s\" exceed limits! Min date: %s; Max date: %s");
}
QString ERR_STRING_TOO_LONG()
{
    // The field, then the maximum length in characters.
    return Message(u"ERR_STRING_TOO_LONG", u"Il campo \"%s\" supera la lunghezza massima di %d caratteri!",
                   u"Field \"%s\" exceeds the maximum length of %d characters!");
}
QString ERR_UNIDIR_DATASET()
{
    return Message(u"ERR_UNIDIR_DATASET", u"Operazione non disponibile su un selector unidirezionale",
                   u"Operation not allowed on an unidirectional selector");
}
TMessageFormat<QString, QString> ERR_ROLLBACK_FAILED()
{
    // The newline puts the rollback's cause on its own line after the store's error.
    return Message.Format<QString, QString>(u"ERR_ROLLBACK_FAILED", u"%s\nAnche l'annullamento non è riuscito: %s",
                                            u"%s\nThe rollback failed too: %s");
}
TMessageFormat<QString, QString> ERR_JOURNAL_WRITE()
{
    return Message.Format<QString, QString>(u"ERR_JOURNAL_WRITE",
                                            u"Impossibile scrivere il giornale delle modifiche \"%s\": %s",
                                            u"Cannot write the journal of the changes \"%s\": %s");
}
TMessageFormat<QString> ERR_JOURNAL_BUSY()
{
    // One argument: the folder another program is storing in.
    return Message.Format<QString>(u"ERR_JOURNAL_BUSY", u"Un altro programma sta memorizzando nella cartella %s",
                                   u"Another program is storing in the folder %s");
}
TMessageFormat<QString, int> JOURNAL_RESTORED()
{
    // With "/data" and 3, the English text reads "The folder /data was put back as it was before
    // an interrupted store (3 changes undone)".
    return Message.Format<QString, int>(
        u"JOURNAL_RESTORED",
        u"La cartella %s è stata riportata allo stato precedente una memorizzazione interrotta (%d modifiche "
        u"annullate)",
        u"The folder %s was put back as it was before an interrupted store (%d changes undone)");
}
TMessageFormat<QString> JOURNAL_DISCARDED()
{
    // The only argument is the journal's file name; the folder is not named.
    return Message.Format<QString>(
        u"JOURNAL_DISCARDED",
        u"Il giornale incompleto \"%s\" è stato scartato: la memorizzazione interrotta non aveva cambiato nulla",
        u"The incomplete journal \"%s\" was discarded: the interrupted store had changed nothing");
}
TMessageFormat<QString> JOURNAL_IN_USE()
{
    // Also one argument: the journal's file name.
    return Message.Format<QString>(
        u"JOURNAL_IN_USE",
        u"Il giornale \"%s\" è di una memorizzazione ancora in corso in un altro programma: lasciato com'è",
        u"The journal \"%s\" belongs to a store still running in another program: left as it is");
}
TMessageFormat<QString, QString, QString> ERR_JOURNAL_RESTORE()
{
    // Unlike JOURNAL_RESTORED, this message names the journal file as well as the folder.
    return Message.Format<QString, QString, QString>(
        u"ERR_JOURNAL_RESTORE",
        u"Impossibile riportare la cartella %s allo stato precedente la memorizzazione: %s. Il giornale \"%s\" resta "
        u"e sarà ripreso alla prossima apertura o memorizzazione",
        u"Cannot put the folder %s back as it was before the store: %s. The journal \"%s\" stays and will be taken "
        u"up at the next opening or store");
}

TMessageFormat<QString> FILE_CHANGED_OUTSIDE()
{
    // The only argument is the file's name. The text ends without a period; the questions and
    // ERR_OUTSIDE_CHANGE_KEPT supply what follows it.
    return Message.Format<QString>(
        u"FILE_CHANGED_OUTSIDE", u"Il file \"%s\" è stato modificato da un altro programma dopo che questo lo ha letto",
        u"The file \"%s\" was changed by another program after this one read it");
}
TMessageFormat<QString> FILE_DELETED_OUTSIDE()
{
    return Message.Format<QString>(
        u"FILE_DELETED_OUTSIDE", u"Il file \"%s\" è stato cancellato da un altro programma dopo che questo lo ha letto",
        u"The file \"%s\" was deleted by another program after this one read it");
}
TMessageFormat<QString> ASK_STORE_OVER_OUTSIDE_CHANGE()
{
    // %s takes the whole text of FILE_CHANGED_OUTSIDE or FILE_DELETED_OUTSIDE. The ".\n\n" then
    // closes that sentence and leaves a blank line before the question.
    return Message.Format<QString>(u"ASK_STORE_OVER_OUTSIDE_CHANGE",
                                   u"%s.\n\nScrivere comunque nel file i valori di questa copia?\n(No: il file resta "
                                   u"com'è; \"Aggiorna\" lo rilegge)",
                                   u"%s.\n\nWrite this copy's values to the file all the same?\n(No: the file stays "
                                   u"as it is; \"Refresh\" reads it again)");
}
TMessageFormat<QString> ASK_DELETE_OVER_OUTSIDE_CHANGE()
{
    // Same layout as the store question, for a deletion.
    return Message.Format<QString>(u"ASK_DELETE_OVER_OUTSIDE_CHANGE",
                                   u"%s.\n\nCancellarlo comunque?\n(No: il file resta com'è; \"Aggiorna\" lo rilegge)",
                                   u"%s.\n\nDelete it all the same?\n(No: the file stays as it is; \"Refresh\" reads "
                                   u"it again)");
}
TMessageFormat<QString> ERR_OUTSIDE_CHANGE_KEPT()
{
    // The same inner text comes first, followed by ": ", so the two read as one sentence.
    return Message.Format<QString>(u"ERR_OUTSIDE_CHANGE_KEPT",
                                   u"%s: il file resta com'è e nulla di questa copia vi è stato scritto. \"Aggiorna\" "
                                   u"lo rilegge",
                                   u"%s: the file stays as it is and nothing of this copy was written to it. "
                                   u"\"Refresh\" reads it again");
}

}  // namespace corvix::VtPermaMessages
