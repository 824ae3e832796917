/*
 * Supplies the DQxDbManager module's user-facing texts. Each exported function looks up an id in
 * one message unit, passing an Italian and an English text. Texts without placeholders come back
 * as a finished QString. The others come back as a TMessageFormat whose template arguments are the
 * types of the values its %s and %d placeholders take, in order. The table code in the next file
 * calls the returned format with those values, e.g. MsgCreaTabella()(name), and passes the result
 * to AppendError, AppendWarning, AppendMsg or the progress event. Nothing is kept between calls
 * here: every function calls the lookup again each time it runs.
 */
#include "DQxDbManager.h"

#include "VtMessageTranslator.h"

namespace corvix::DQxDbManager {

namespace {

// Every lookup in this file goes through this one unit. It is constant-initialised from the unit
// name, so all the ids below are resolved under that one name.
constexpr TMessageUnit Lookup(u"DQxDbManager");

// The message in the current language, its Italian text where that language has none.
QString Message(const char16_t* idMessage, const char16_t* italianText, const char16_t* englishText)
{
    // The English text goes to the lookup alongside the Italian one. The lookup alone decides
    // which of them, or another language's text, comes back.
    const QString text = Lookup(idMessage, italianText, englishText);
    // An empty lookup result is replaced here by the Italian text, so a caller gets a non-empty
    // message whenever the Italian text is non-empty.
    return text.isEmpty() ? QString::fromUtf16(italianText) : text;
}

// std::type_identity_t keeps Args out of template deduction. Every caller must therefore name the
// value types explicitly, e.g. MessageFormat<QString, QString>, and both texts are then taken as
// TFormatText of exactly those types.
template <class... Args>
TMessageFormat<Args...> MessageFormat(const char16_t* idMessage, TFormatText<std::type_identity_t<Args>...> italianText,
                                      TFormatText<std::type_identity_t<Args>...> englishText)
{
    // Data() hands the raw UTF-16 texts to Message, so the fallback to Italian applies to formats
    // too. The text that is chosen becomes the pattern of the returned format.
    return TMessageFormat<Args...>(Message(idMessage, italianText.Data(), englishText.Data()));
}

}  // namespace

// Prefixes and the other texts without a placeholder return a finished QString rather than a
// format.
QString MsgErrorPrefix()
{
    return Message(u"ERROR_PREFIX", u"ERRORE", u"ERROR");
}

QString MsgWarningPrefix()
{
    return Message(u"WARNING_PREFIX", u"ATTENZIONE", u"ATTENTION");
}

// Each format that takes one QString fills its single %s. For example, VerifyTable passes
// MsgVerificaTabellaFallita()("ORDERS") to AppendError, which in English reads Check table
// "ORDERS" failed.
TMessageFormat<QString> MsgVerificaTabellaFallita()
{
    return MessageFormat<QString>(u"VERIFICA_TABELLA_FALLITA", u"Verifica della tabella \"%s\" fallita",
                                  u"Check table \"%s\" failed");
}

TMessageFormat<QString> MsgImportFileXmlFallito()
{
    return MessageFormat<QString>(u"IMPORT_FILE_XML_FALLITO", u"Importazione XML nella tabella \"%s\" fallita",
                                  u"Import XML into table \"%s\" failed");
}

TMessageFormat<QString> MsgVerificaClasse()
{
    return MessageFormat<QString>(u"VERIFICA_CLASSE", u"Verifica struttura campi della classe \"%s\"",
                                  u"Check structure fields of the class \"%s\"");
}

TMessageFormat<QString> MsgCreaTabella()
{
    return MessageFormat<QString>(u"CREA_TABELLA", u"Creazione/aggiornamento della tabella \"%s\" in corso...",
                                  u"Creation / update of the table \"%s\" in process ...");
}

TMessageFormat<QString> MsgCreaRelazioniClasse()
{
    return MessageFormat<QString>(u"CREA_RELAZIONI_CLASSE",
                                  u"Creazione/aggiornamento delle relazioni per la classe \"%s\" in corso...",
                                  u"Creation / update of the relations for the class \"%s\" in process ...");
}

TMessageFormat<QString> MsgEliminaRelazioniClasse()
{
    return MessageFormat<QString>(u"ELIMINA_RELAZIONI_CLASSE",
                                  u"Eliminazione delle relazioni per la classe \"%s\" in corso...",
                                  u"Deletion of the relations for the class \"%s\" in process ...");
}

TMessageFormat<QString> MsgSvuotaTabella()
{
    return MessageFormat<QString>(u"SVUOTA_TABELLA", u"Svuotamento della tabella \"%s\" in corso...",
                                  u"Clearing the table \"%s\" in process ...");
}

TMessageFormat<QString> MsgEsportaTabellaXml()
{
    return MessageFormat<QString>(u"ESPORTA_TABELLA_XML", u"Esportazione XML della tabella \"%s\" in corso...",
                                  u"Export XML table \"%s\" in process ...");
}

// UpdateTable and RebuildTable pass this text, with progress 0, to the build's progress event just
// before a table's structure is made.
TMessageFormat<QString> MsgCreaStrutturaTabella()
{
    return MessageFormat<QString>(u"CREA_STRUTTURA_TABELLA", u"Creo la struttura della tabella \"%s\"",
                                  u"Creating the structure of the table \"%s\"");
}

// UpdateTable reports this with AppendError when any step of a table's update throws. The database
// error's own message follows it through AppendMsg.
TMessageFormat<QString> MsgCreaAggiornaTabellaFallita()
{
    return MessageFormat<QString>(u"CREA_AGGIORNA_TABELLA_FALLITA",
                                  u"Creazione/aggiornamento della tabella \"%s\" fallita",
                                  u"Creation / update of table \"%s\" failed ");
}

TMessageFormat<QString> MsgEliminaVista()
{
    return MessageFormat<QString>(u"ELIMINA_VISTA", u"Eliminazione della vista logica \"%s\" in corso...",
                                  u"Deletion of logic view \"%s\" in process ...");
}

TMessageFormat<QString> MsgEliminaSp()
{
    return MessageFormat<QString>(u"ELIMINA_SP", u"Eliminazione della Stored Procedure \"%s\" in corso...",
                                  u"Deleting the Stored Procedure \"%s\" in process ...");
}

TMessageFormat<QString> MsgEliminaTabella()
{
    return MessageFormat<QString>(u"ELIMINA_TABELLA", u"Eliminazione della tabella \"%s\" in corso...",
                                  u"Deletion of the table \"%s\" in process ...");
}

TMessageFormat<QString> MsgCreaVista()
{
    return MessageFormat<QString>(u"CREA_VISTA", u"Creazione della vista logica \"%s\" in corso...",
                                  u"Creating the logic view \"%s\" in process ...");
}

TMessageFormat<QString> MsgCreaSp()
{
    return MessageFormat<QString>(u"CREA_SP", u"Creazione della stored procedure \"%s\" in corso...",
                                  u"Create the stored procedure \"%s\" in process ... ");
}

TMessageFormat<QString> MsgEliminazioneVistaFallita()
{
    return MessageFormat<QString>(u"ELIMINAZIONE_VISTA_FALLITA", u"Eliminazione della vista \"%s\" fallita",
                                  u"Deletion of view \"%s\" failed");
}

TMessageFormat<QString> MsgCreazioneVistaFallita()
{
    return MessageFormat<QString>(u"CREAZIONE_VISTA_FALLITA", u"Creazione della vista \"%s\" fallita",
                                  u"Creating the view \"%s\" failed");
}

TMessageFormat<QString> MsgEliminazioneSpFallita()
{
    return MessageFormat<QString>(u"ELIMINAZIONE_SP_FALLITA", u"Eliminazione della stored procedure \"%s\" fallita",
                                  u"Deletion of the stored procedure \"%s\" failed");
}

TMessageFormat<QString> MsgCreazioneSpFallita()
{
    return MessageFormat<QString>(u"CREAZIONE_SP_FALLITA", u"Creazione della stored procedure \"%s\" fallita",
                                  u"Create the stored procedure \"%s\" failed");
}

TMessageFormat<QString> MsgEliminazioneRelazioneFallita()
{
    return MessageFormat<QString>(u"ELIMINAZIONE_RELAZIONE_FALLITA", u"Eliminazione della relazione \"%s\" fallita",
                                  u"Deletion of the relation \"%s\" failed");
}

TMessageFormat<QString> MsgCreaRelazione()
{
    return MessageFormat<QString>(u"CREA_RELAZIONE", u"Creazione della relazione \"%s\" in corso...",
                                  u"Creation of the relation \"%s\" in progress...");
}

TMessageFormat<QString> MsgCreazioneRelazioneFallita()
{
    return MessageFormat<QString>(u"CREAZIONE_RELAZIONE_FALLITA", u"Creazione della relazione \"%s\" fallita",
                                  u"Creation of the relation \"%s\" failed");
}

TMessageFormat<QString> MsgEliminaTrigger()
{
    return MessageFormat<QString>(u"ELIMINA_TRIGGER", u"Eliminazione dei trigger per la tabella \"%s\" in corso...",
                                  u"Delete of trigger for the table \"%s\" in progress ...");
}

TMessageFormat<QString> MsgEliminazioneTriggerFallita()
{
    return MessageFormat<QString>(u"ELIMINAZIONE_TRIGGER_FALLITA", u"Eliminazione del trigger \"%s\" fallita",
                                  u"Delete of trigger \"%s\" failed ");
}

TMessageFormat<QString> MsgCreaTrigger()
{
    return MessageFormat<QString>(u"CREA_TRIGGER", u"Creazione dei trigger per la tabella \"%s\" in corso...",
                                  u"Create the trigger for the table \"%s\" in progress ...");
}

TMessageFormat<QString> MsgCreazioneTriggerFallita()
{
    return MessageFormat<QString>(u"CREAZIONE_TRIGGER_FALLITA", u"Creazione del trigger \"%s\" fallita",
                                  u"Creation the trigger \"%s\" failed ");
}

TMessageFormat<QString> MsgOperazioneVistaNonConsentita()
{
    return MessageFormat<QString>(u" OPERAZIONE_VISTA_NON_CONSENTITA",
                                  u"Errore: operazione non consentita sulla vista logica \"%s\"",
                                  u"Error: Operation not permitted on the logic view \"%s\"");
}

TMessageFormat<QString> MsgImportazioneCds()
{
    return MessageFormat<QString>(u"IMPORTAZIONE_CDS", u"Importazione File \"%s\"", u"\"%s\" File Importation");
}

// Takes no value, so it returns the finished text itself.
QString MsgDbVersionNotFound()
{
    return Message(u"DBVERSION_NOT_FOUND", u"Versione database non trovata!", u"Database version not found!");
}

// The alias fills the first %s and the configuration file the second, so callers must pass them in
// that order.
TMessageFormat<QString, QString> MsgErrorIniParams()
{
    return MessageFormat<QString, QString>(u"ERROR_INI_PARAMS", u"Alias %s non trovato nel file di Configuratione %s",
                                           u"Alias %s not found in the configuration file %s");
}

TMessageFormat<QString> MsgErrorImportTable()
{
    return MessageFormat<QString>(u"ERROR_IMPORT_TABLE", u"Importazione tabella \"%s\" non disponibile",
                                  u"Import Table \"%s\" not available ");
}

TMessageFormat<QString> MsgAggiornaCampiDataZero()
{
    return MessageFormat<QString>(u"AGGIORNA_CAMPI_DATA_ZERO",
                                  u"Aggiorna campi data della classe \"%s\" che sono a zero con NULL",
                                  u"Update the fields on the class \"%s\" that are at zero with NULL");
}

TMessageFormat<QString> MsgExecScript()
{
    return MessageFormat<QString>(u"EXEC_SCRIPT", u"Esecuzione dello script %s...", u"Running the script %s...");
}

// The \r\n puts the failure reason, which is the second argument, on its own line below the
// script's name.
TMessageFormat<QString, QString> MsgExecScriptFallitaConMotivo()
{
    return MessageFormat<QString, QString>(u"EXEC_SCRIPT_FALLITA_CON_MOTIVO",
                                           u"fallita l'esecuzione dello script %s per il seguente motivo:\r\n%s",
                                           u"the script %s failed for the following reason:\r\n%s");
}

TMessageFormat<QString> MsgCopiaTabellaFallita()
{
    return MessageFormat<QString>(u"COPIA_TABELLA_FALLITA", u"Impossibile aggiornare la tabella %s. Riprova!",
                                  u"Cannot update the table %s. Try again!");
}

// The copy's name comes first and the table's second. FinishInterruptedRebuild and RebuildTable
// raise this as a database error, e.g. with ("APP_ORDERS", "ORDERS").
TMessageFormat<QString, QString> MsgTabellaCopiaEsistente()
{
    return MessageFormat<QString, QString>(
        u"TABELLA_COPIA_ESISTENTE",
        u"La tabella \"%s\" esiste già e può contenere le righe della tabella \"%s\": nessuna tabella "
        u"è stata eliminata",
        u"Table \"%s\" already exists and may hold the rows of table \"%s\": no table was dropped");
}

// Same order as the format above: copy, then table. FinishInterruptedRebuild warns with this after
// dropping a copy that was empty or whose rows the table already holds.
TMessageFormat<QString, QString> MsgCopiaInterrottaEliminata()
{
    return MessageFormat<QString, QString>(
        u"COPIA_INTERROTTA_ELIMINATA",
        u"La tabella \"%s\", lasciata da un aggiornamento interrotto della tabella \"%s\", è stata eliminata: "
        u"non aveva righe che la tabella non abbia",
        u"Table \"%s\", left by an interrupted upgrade of table \"%s\", was dropped: it held no row the table "
        u"lacks");
}

// Here the table comes first and the copy second, the reverse of the two formats above.
// FinishInterruptedRebuild warns with it after refilling the table from the copy.
TMessageFormat<QString, QString> MsgTabellaRifattaDaCopia()
{
    return MessageFormat<QString, QString>(
        u"TABELLA_RIFATTA_DA_COPIA",
        u"La tabella \"%s\" è stata rifatta con le sue righe dalla tabella \"%s\", lasciata da un aggiornamento "
        u"interrotto",
        u"Table \"%s\" was made again with its rows from table \"%s\", left by an interrupted upgrade");
}

// DropTablesWithoutPages builds its stopping error from this. It appends MsgRigheInTabellaCopia
// when the other table of the pair is still in the catalogue.
TMessageFormat<QString> MsgTabellaSenzaPagine()
{
    return MessageFormat<QString>(
        u"TABELLA_SENZA_PAGINE",
        u"La tabella \"%s\" ha perso le sue pagine quando un aggiornamento è stato interrotto mentre la "
        u"eliminava, e non può essere letta",
        u"Table \"%s\" lost its pages when an upgrade was killed while dropping it, and cannot be read");
}

// DropTablesWithoutPages warns with this once a pageless table has been dropped while statements
// run immediately.
TMessageFormat<QString> MsgTabellaSenzaPagineEliminata()
{
    return MessageFormat<QString>(
        u"TABELLA_SENZA_PAGINE_ELIMINATA",
        u"La tabella \"%s\", che un aggiornamento interrotto mentre la eliminava ha lasciato senza le sue "
        u"pagine, è stata eliminata",
        u"Table \"%s\", left without its pages by an upgrade killed while dropping it, was dropped");
}

// The arguments are the temporary column, the table and the original column, in that order.
// FinishInterruptedColumnChange warns with this after giving the values back.
TMessageFormat<QString, QString, QString> MsgColonnaTemporaneaRipresa()
{
    return MessageFormat<QString, QString, QString>(
        u"COLONNA_TEMPORANEA_RIPRESA",
        u"La colonna temporanea \"%s\" della tabella \"%s\", lasciata da un aggiornamento interrotto della "
        u"colonna \"%s\", non c'è più e i suoi valori sono in quella colonna",
        u"The temporary column \"%s\" of table \"%s\", left by an interrupted upgrade of column \"%s\", is gone "
        u"and its values are in that column");
}

// The table comes first here, then the temporary column, then the original column, which differs
// from the format above. A run that only writes the script stops with this error.
TMessageFormat<QString, QString, QString> MsgColonnaTemporaneaEsistente()
{
    return MessageFormat<QString, QString, QString>(
        u"COLONNA_TEMPORANEA_ESISTENTE",
        u"La tabella \"%s\" ha la colonna temporanea \"%s\", lasciata da un aggiornamento interrotto della "
        u"colonna \"%s\": la tabella sarà messa a posto quando l'aggiornamento sarà eseguito",
        u"Table \"%s\" holds the temporary column \"%s\", left by an interrupted upgrade of column \"%s\": the "
        u"table is put right when the upgrade is executed");
}

// FreePagesOfUnmadeTables warns with this once, after at least one round of making and dropping
// its placeholder table.
QString MsgPagineTabellaNonCreata()
{
    return Message(u"PAGINE_TABELLA_NON_CREATA",
                   u"Sono state liberate le pagine di una tabella la cui creazione era stata interrotta",
                   u"The pages of a table whose creation was interrupted were freed");
}

// RebuildTable appends this to its error message when RestoreTable has put the old table back.
TMessageFormat<QString> MsgTabellaRipristinata()
{
    return MessageFormat<QString>(u"TABELLA_RIPRISTINATA",
                                  u"La tabella \"%s\" è stata ripristinata com'era, con le sue righe",
                                  u"Table \"%s\" was put back as it was, with its rows");
}

// The table comes first, the copy second. RebuildTable appends this when restoring failed after
// rows were copied, and DropTablesWithoutPages appends it when the partner table exists.
TMessageFormat<QString, QString> MsgRigheInTabellaCopia()
{
    return MessageFormat<QString, QString>(u"RIGHE_IN_TABELLA_COPIA",
                                           u"Le righe della tabella \"%s\" sono nella tabella \"%s\"",
                                           u"The rows of table \"%s\" are in table \"%s\"");
}

// The int fills %d. ChangeRequirementThroughColumn passes the table, the column and the count of
// NULL rows, e.g. ("ORDERS", "CODE", 3), which reads: Field ORDERS.CODE cannot become required: 3
// rows hold NULL in it.
TMessageFormat<QString, QString, int> MsgCampoConValoriNull()
{
    return MessageFormat<QString, QString, int>(
        u"CAMPO_CON_VALORI_NULL", u"Il campo %s.%s non può diventare obbligatorio: %d righe lo hanno NULL",
        u"Field %s.%s cannot become required: %d rows hold NULL in it");
}

// ExecuteColumnStatement raises this when the dialect gives empty SQL. It fills in the step name,
// e.g. ModifyType, then the column, then the name SQLTypeToStr gives the connection type.
TMessageFormat<QString, QString, QString> MsgIstruzioneNonDisponibile()
{
    return MessageFormat<QString, QString, QString>(u"ISTRUZIONE_NON_DISPONIBILE",
                                                    u"Il passo %s del campo %s non ha istruzione per %s",
                                                    u"Step %s of field %s has no statement for %s");
}

TMessageFormat<QString, QString> MsgTriggerSistemaSenzaTesto()
{
    return MessageFormat<QString, QString>(u"TRIGGER_SISTEMA_SENZA_TESTO",
                                           u"Il trigger di sistema \"%s\" non ha testo per %s: non applicato",
                                           u"System trigger \"%s\" has no text for %s: not applied");
}

// The lower-case fragments from here to MsgCreazioneIndice each name one change. AlterPlan and
// AlterChange build them separately and LogAlterReport matches them by their text, so each must
// depend only on its arguments.
TMessageFormat<QString> MsgAggiuntaCampo()
{
    return MessageFormat<QString>(u"AGGIUNTA_CAMPO", u"aggiunta del campo %s", u"adding field %s");
}

TMessageFormat<QString> MsgEliminazioneCampo()
{
    return MessageFormat<QString>(u"ELIMINAZIONE_CAMPO", u"eliminazione del campo %s", u"dropping field %s");
}

// The old name fills the first %s and the new name the second, matching how RenameColumns and
// AlterPlan call it.
TMessageFormat<QString, QString> MsgRidenominazioneCampo()
{
    return MessageFormat<QString, QString>(u"RIDENOMINAZIONE_CAMPO", u"ridenominazione del campo %s in %s",
                                           u"renaming field %s to %s");
}

TMessageFormat<QString> MsgModificaCampo()
{
    return MessageFormat<QString>(u"MODIFICA_CAMPO", u"modifica del campo %s", u"changing field %s");
}

TMessageFormat<QString> MsgCreazioneIndice()
{
    return MessageFormat<QString>(u"CREAZIONE_INDICE", u"creazione dell'indice %s", u"creating index %s");
}

// LogAlterReport shows this in place of the list when the report holds no change that was made.
QString MsgNessunaModifica()
{
    return Message(u"NESSUNA_MODIFICA", u"nessuna modifica", u"no change");
}

// The second %s is a list of the change fragments above, joined with ", " by LogAlterReport.
TMessageFormat<QString, QString> MsgModificheEseguite()
{
    return MessageFormat<QString, QString>(u"MODIFICHE_ESEGUITE",
                                           u"Eseguito sulla tabella \"%s\" e rimasto nel database: %s",
                                           u"Done on table \"%s\" and kept in the database: %s");
}

// The second %s is the change that threw. When a commit failed, it is every pending change joined
// with ", ".
TMessageFormat<QString, QString> MsgModificaFallita()
{
    return MessageFormat<QString, QString>(u"MODIFICA_FALLITA", u"Fallito sulla tabella \"%s\": %s",
                                           u"Failed on table \"%s\": %s");
}

TMessageFormat<QString, QString> MsgModificheNonEseguite()
{
    return MessageFormat<QString, QString>(u"MODIFICHE_NON_ESEGUITE", u"Non eseguito sulla tabella \"%s\": %s",
                                           u"Not done on table \"%s\": %s");
}

// The %s can hold several field names joined with ", " when a commit failed with more than one
// pending change of type or size.
TMessageFormat<QString> MsgModificaTramiteCopia()
{
    return MessageFormat<QString>(
        u"MODIFICA_TRAMITE_COPIA",
        u"La modifica del campo %s non è riuscita con ALTER TABLE: la fa l'aggiornamento tramite una copia della "
        u"tabella (togliere la spunta a Usa \"Alter Table\")",
        u"The change of field %s failed with ALTER TABLE: the upgrade through a copy of the table makes it (untick "
        u"Use \"Alter Table\")");
}

}  // namespace corvix::DQxDbManager
