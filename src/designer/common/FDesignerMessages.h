#pragma once

// The texts the designer's windows build in code, each in the current language; one with
// placeholders is filled in by calling it with its arguments.

#include "FormatText.h"

#include <QElapsedTimer>
#include <QString>

namespace corvix::FDesignerMessages {

// "Tabella: %s": the caption of the field-list dialog of a table.
TMessageFormat<QString> MsgCaptionTabella();
// "Impossibile leggere il file %s: %s".
TMessageFormat<QString, QString> MsgErrLetturaLog();
// "Impossibile salvare il file %s: %s".
TMessageFormat<QString, QString> MsgErrScritturaLog();
// "Impossibile stampare: %s".
TMessageFormat<QString> MsgErrStampa();
// "Errore inatteso del programma: %s".
TMessageFormat<QString> MsgErrInatteso();

// The help command.
// "Il file di help \"%s\" non è nella cartella del dizionario \"%s\"".
TMessageFormat<QString, QString> MsgErrHelpFuoriCartella();
// "Il nome \"%s\" contiene caratteri che il progetto di help non può contenere".
TMessageFormat<QString> MsgErrNomeHelpNonAnsi();
// "Nessun programma apre il progetto di help \"%s\": il file è scritto, ma non aperto".
TMessageFormat<QString> MsgNessunProgrammaHelp();

// The SQL console.
// "Alias %s non trovato nel file di configurazione %s".
TMessageFormat<QString, QString> MsgAliasNonTrovato();
// "La query ha interessato %d righe".
TMessageFormat<int> MsgRigheInteressate();
// "Errore operazione SQL:%s%s" (a line break, then the database's text).
TMessageFormat<QString, QString> MsgErroreOperazioneSql();
// "Ci sono operazioni pendenti sul database: confermi registrazione (SQL commit)?".
QString MsgConfermaCommit();
// "Ci sono operazioni pendenti sul database: confermi abbandono (SQL Rollback)?".
QString MsgConfermaRollback();
// "Attenzione: i dati non sono stati memorizzati! Uscire ugualmente?".
QString MsgDatiNonMemorizzati();
// Leaving the connection (closing, disconnecting) with a transaction open: Yes commits, No rolls
// back, Cancel keeps it.
QString MsgTransazioneAperta();
// Leaving rows edited and not applied (another table, the details hidden, the rows read again):
// Yes applies them, No drops them, Cancel keeps them.
QString MsgDatiNonApplicati();
// A script typed since it was opened or saved, about to be replaced or closed: Yes drops it.
QString MsgScriptNonSalvato();

// The database structure window.
// "Il file del database \"%s\" non esiste: crearlo vuoto?".
TMessageFormat<QString> MsgCreaDatabaseMancante();
// "La cartella del database \"%s\" non esiste".
TMessageFormat<QString> MsgCartellaDatabaseMancante();
// "%s: terminata in %s secondi, %d errori, %d avvisi" (the operation, the seconds): the last line
// of the log of every operation that ran to its end.
TMessageFormat<QString, QString, int, int> MsgOperazioneTerminata();
// The seconds since the clock started, with one decimal, as the summaries above show them.
QString ElapsedSeconds(const QElapsedTimer& clock);
// "Tabelle create: %d, modificate: %d, invariate: %d".
TMessageFormat<int, int, int> MsgRiepilogoTabelle();
// The tables of the summary by name: "Create: %s", "Modificate: %s", "Non aggiornate per errore: %s".
TMessageFormat<QString> MsgTabelleCreate();
TMessageFormat<QString> MsgTabelleModificate();
TMessageFormat<QString> MsgTabelleFallite();
// The main window.
// "Impossibile registrare %s: ha una modifica in corso non confermata. Confermarla o annullarla
// prima" (the object's caption).
TMessageFormat<QString> MsgErrModificaInCorso();
// "La classe %s esiste già: cambiare il nome della classe" (a copy confirmed with its source's
// name).
TMessageFormat<QString> MsgErrClasseEsistente();
// "La classe %s è riferita da: %s.\r\nConfermi cancellazione?" (the class, the referring classes).
TMessageFormat<QString, QString> MsgConfermaCancRiferita();
// Unit generation.
// "Impossibile creare la cartella \"%s\" delle unit del modulo \"%s\"".
TMessageFormat<QString, QString> MsgErrCartellaUnit();
// "Unit scritta: %s".
TMessageFormat<QString> MsgUnitScritta();
// "Generazione terminata in %s secondi: %d unit scritte, %d errori".
TMessageFormat<QString, int, int> MsgGenerazioneTerminata();

}  // namespace corvix::FDesignerMessages
