/*
 * Defines the texts that the designer's windows build in code as messages of the unit
 * FDesignerMessages, each pairing a key with its Italian and its English text. A function with
 * placeholders returns Message.Format, typed by its argument list, for the caller to fill. One
 * without placeholders returns the QString that calling the unit gives. ElapsedSeconds is the only
 * helper that formats a value itself, producing the seconds string that the completion messages
 * take.
 */
#include "FDesignerMessages.h"

#include "Formats.h"
#include "VtMessageTranslator.h"

namespace corvix::FDesignerMessages {

namespace {

constexpr TMessageUnit Message(u"FDesignerMessages");

}  // namespace

TMessageFormat<QString> MsgErrModificaInCorso()
{
    return Message.Format<QString>(
        u"ERR_MODIFICA_IN_CORSO",
        u"Impossibile registrare %s: ha una modifica in corso non confermata. Confermarla o annullarla prima",
        u"%s cannot be stored: it has a change in progress not confirmed. Confirm or cancel it first");
}
TMessageFormat<QString> MsgErrClasseEsistente()
{
    return Message.Format<QString>(u"ERR_CLASSE_ESISTENTE", u"La classe %s esiste già: cambiare il nome della classe",
                                   u"The class %s exists already: change the class name");
}
TMessageFormat<QString, QString> MsgConfermaCancRiferita()
{
    return Message.Format<QString, QString>(u"CONFERMA_CANC_RIFERITA",
                                            u"La classe %s è riferita da: %s.\r\nConfermi cancellazione?",
                                            u"The class %s is referred to by: %s.\r\nConfirm deletion?");
}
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

TMessageFormat<QString, QString> MsgErrHelpFuoriCartella()
{
    return Message.Format<QString, QString>(u"ERR_HELP_FUORI_CARTELLA",
                                            u"Il file di help \"%s\" non \u00e8 nella cartella del dizionario \"%s\"",
                                            u"The help file \"%s\" is not inside the dictionary folder \"%s\"");
}
TMessageFormat<QString> MsgErrNomeHelpNonAnsi()
{
    return Message.Format<QString>(u"ERR_NOME_HELP_NON_ANSI",
                                   u"Il nome \"%s\" contiene caratteri che il progetto di help non pu\u00f2 contenere",
                                   u"The name \"%s\" holds characters the help project cannot hold");
}
TMessageFormat<QString> MsgNessunProgrammaHelp()
{
    return Message.Format<QString>(
        u"NESSUN_PROGRAMMA_HELP",
        u"Nessun programma apre il progetto di help \"%s\": il file \u00e8 scritto, ma non aperto",
        u"No program opens the help project \"%s\": the file is written, but not opened");
}

TMessageFormat<QString, QString> MsgAliasNonTrovato()
{
    return Message.Format<QString, QString>(u"ALIAS_NON_TROVATO", u"Alias %s non trovato nel file di configurazione %s",
                                            u"Alias %s not found in the configuration file %s");
}
TMessageFormat<int> MsgRigheInteressate()
{
    return Message.Format<int>(u"RIGHE_INTERESSATE", u"La query ha interessato %d righe",
                               u"The query affected %d rows");
}
TMessageFormat<QString, QString> MsgErroreOperazioneSql()
{
    // There is no space after the colon, so the separation between the label and the database's
    // text comes from the first argument.
    return Message.Format<QString, QString>(u"ERRORE_OPERAZIONE_SQL", u"Errore operazione SQL:%s%s",
                                            u"SQL operation error:%s%s");
}
// Has no placeholders, so the unit is called directly and the text in the current language comes
// back as a QString.
QString MsgConfermaCommit()
{
    return Message(u"CONFERMA_COMMIT",
                   u"Ci sono operazioni pendenti sul database: confermi registrazione (SQL commit)?",
                   u"There are pending operations on the database: confirm saving them (SQL commit)?");
}
QString MsgConfermaRollback()
{
    return Message(u"CONFERMA_ROLLBACK",
                   u"Ci sono operazioni pendenti sul database: confermi abbandono (SQL Rollback)?",
                   u"There are pending operations on the database: confirm discarding them (SQL Rollback)?");
}
QString MsgDatiNonMemorizzati()
{
    return Message(u"DATI_NON_MEMORIZZATI", u"Attenzione: i dati non sono stati memorizzati! Uscire ugualmente?",
                   u"Warning: the data have not been saved! Exit anyway?");
}
QString MsgTransazioneAperta()
{
    // The two lines are joined by \r\n inside the one text, and the caller shows them as a single
    // message.
    return Message(u"TRANSAZIONE_APERTA",
                   u"Ci sono operazioni pendenti sul database.\r\n"
                   u"S\u00ec: registra (SQL commit); No: abbandona (SQL Rollback); Annulla: le lascia in sospeso.",
                   u"There are pending operations on the database.\r\n"
                   u"Yes: save them (SQL commit); No: discard them (SQL Rollback); Cancel: keep them pending.");
}
QString MsgDatiNonApplicati()
{
    return Message(u"DATI_NON_APPLICATI",
                   u"Attenzione: i dati non sono stati memorizzati!\r\n"
                   u"S\u00ec: applica le modifiche (Apply Updates); No: abbandona le modifiche; Annulla: le lascia in "
                   u"sospeso.",
                   u"Warning: the data have not been saved!\r\n"
                   u"Yes: apply the changes (Apply Updates); No: discard the changes; Cancel: keep them pending.");
}
QString MsgScriptNonSalvato()
{
    return Message(u"SCRIPT_NON_SALVATO",
                   u"Lo script SQL \u00e8 stato modificato e non \u00e8 stato salvato: abbandonare le modifiche?",
                   u"The SQL script has been changed and not saved: discard the changes?");
}

TMessageFormat<QString> MsgCreaDatabaseMancante()
{
    return Message.Format<QString>(u"CREA_DATABASE_MANCANTE", u"Il file del database \"%s\" non esiste: crearlo vuoto?",
                                   u"The database file \"%s\" does not exist: create it empty?");
}
TMessageFormat<QString> MsgCartellaDatabaseMancante()
{
    return Message.Format<QString>(u"CARTELLA_DATABASE_MANCANTE", u"La cartella del database \"%s\" non esiste",
                                   u"The database folder \"%s\" does not exist");
}
// The seconds arrive as a string rather than a number, so ElapsedSeconds decides how they look.
TMessageFormat<QString, QString, int, int> MsgOperazioneTerminata()
{
    return Message.Format<QString, QString, int, int>(u"OPERAZIONE_TERMINATA",
                                                      u"%s: terminata in %s secondi, %d errori, %d avvisi",
                                                      u"%s: finished in %s seconds, %d errors, %d warnings");
}
// Converts the milliseconds since the clock started into seconds and formats them with the pattern
// "0.0": 12345 ms gives 12.345 before formatting to one decimal. The clock must have been started.
QString ElapsedSeconds(const QElapsedTimer& clock)
{
    return FormatFloat(QStringLiteral("0.0"), double(clock.elapsed()) / 1000.0);
}
TMessageFormat<int, int, int> MsgRiepilogoTabelle()
{
    // All three counts are ints filled by %d, in the order created, changed, unchanged.
    return Message.Format<int, int, int>(u"RIEPILOGO_TABELLE", u"Tabelle create: %d, modificate: %d, invariate: %d",
                                         u"Tables created: %d, changed: %d, unchanged: %d");
}
// The %s of this message and of the two that follow takes the table names already joined into one
// string.
TMessageFormat<QString> MsgTabelleCreate()
{
    return Message.Format<QString>(u"TABELLE_CREATE", u"Create: %s", u"Created: %s");
}
TMessageFormat<QString> MsgTabelleModificate()
{
    return Message.Format<QString>(u"TABELLE_MODIFICATE", u"Modificate: %s", u"Changed: %s");
}
TMessageFormat<QString> MsgTabelleFallite()
{
    return Message.Format<QString>(u"TABELLE_FALLITE", u"Non aggiornate per errore: %s",
                                   u"Not brought up to date for an error: %s");
}

TMessageFormat<QString, QString> MsgErrCartellaUnit()
{
    // The first argument is the folder and the second the module, matching the order of the two
    // %s.
    return Message.Format<QString, QString>(u"ERR_CARTELLA_UNIT",
                                            u"Impossibile creare la cartella \"%s\" delle unit del modulo \"%s\"",
                                            u"Cannot create the folder \"%s\" for the units of module \"%s\"");
}
TMessageFormat<QString> MsgUnitScritta()
{
    return Message.Format<QString>(u"UNIT_SCRITTA", u"Unit scritta: %s", u"Unit written: %s");
}
TMessageFormat<QString, int, int> MsgGenerazioneTerminata()
{
    // As with the operation summary, the seconds come as a string, followed by the units written
    // and the errors.
    return Message.Format<QString, int, int>(u"GENERAZIONE_TERMINATA",
                                             u"Generazione terminata in %s secondi: %d unit scritte, %d errori",
                                             u"Generation finished in %s seconds: %d units written, %d errors");
}

}  // namespace corvix::FDesignerMessages
