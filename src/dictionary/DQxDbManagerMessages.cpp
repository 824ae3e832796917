/*
 * Gives each database-manager message as a function that looks up its id in the "DQxDbManager"
 * message unit, with an Italian and an English default text. All the lookups pass through Message,
 * which falls back to the Italian text when the lookup yields an empty string. Callers fill the
 * printf-style placeholders (%s, %d) in the order the texts show them, as ComputeTableTriggers
 * does with a trigger name and then an SQL type. The functions keep no state, so each call asks
 * the translator again.
 */
#include "DQxDbManager.h"

#include "VtMessageTranslator.h"

namespace corvix::DQxDbManager {

namespace {

// Every message of this unit is looked up under this one unit name, with its id and its two
// default texts.
constexpr TMessageUnit Lookup(u"DQxDbManager");

// The message in the current language, its Italian text where that language has none.
QString Message(const char16_t* idMessage, const char16_t* italianText, const char16_t* englishText)
{
    const QString text = Lookup(idMessage, italianText, englishText);
    // Where the lookup yields empty, the Italian text is returned. For example, MsgExecScript for
    // an English user whom no message file translates has an empty English text, so "Esecuzione
    // dello script %s..." comes back.
    return text.isEmpty() ? QString::fromUtf16(italianText) : text;
}

}  // namespace

QString MsgErrorPrefix()
{
    // The prefixes have no placeholder; callers put them in front of logged lines.
    return Message(u"ERROR_PREFIX", u"ERRORE", u"ERROR");
}

QString MsgWarningPrefix()
{
    return Message(u"WARNING_PREFIX", u"ATTENZIONE", u"ATTENTION");
}

QString MsgVerificaTabellaFallita()
{
    return Message(u"VERIFICA_TABELLA_FALLITA", u"Verifica della tabella \"%s\" fallita", u"Check table \"%s\" failed");
}

QString MsgImportFileXmlFallito()
{
    return Message(u"IMPORT_FILE_XML_FALLITO", u"Importazione XML nella tabella \"%s\" fallita",
                   u"Import XML into table \"%s\" failed");
}

QString MsgVerificaClasse()
{
    return Message(u"VERIFICA_CLASSE", u"Verifica struttura campi della classe \"%s\"",
                   u"Check structure fields of the class \"%s\"");
}

QString MsgCreaTabella()
{
    return Message(u"CREA_TABELLA", u"Creazione/aggiornamento della tabella \"%s\" in corso...",
                   u"Creation / update of the table \"%s\" in process ...");
}

QString MsgCreaRelazioniClasse()
{
    return Message(u"CREA_RELAZIONI_CLASSE",
                   u"Creazione/aggiornamento delle relazioni per la classe \"%s\" in corso...",
                   u"Creation / update of the relations for the class \"%s\" in process ...");
}

QString MsgEliminaRelazioniClasse()
{
    return Message(u"ELIMINA_RELAZIONI_CLASSE", u"Eliminazione delle relazioni per la classe \"%s\" in corso...",
                   u"Deletion of the relations for the class \"%s\" in process ...");
}

QString MsgSvuotaTabella()
{
    return Message(u"SVUOTA_TABELLA", u"Svuotamento della tabella \"%s\" in corso...",
                   u"Clearing the table \"%s\" in process ...");
}

QString MsgEsportaTabellaXml()
{
    return Message(u"ESPORTA_TABELLA_XML", u"Esportazione XML della tabella \"%s\" in corso...",
                   u"Export XML table \"%s\" in process ...");
}

QString MsgCreaStrutturaTabella()
{
    return Message(u"CREA_STRUTTURA_TABELLA", u"Creo la struttura della tabella \"%s\"",
                   u"Creating the structure of the table \"%s\"");
}

QString MsgCreaAggiornaTabellaFallita()
{
    return Message(u"CREA_AGGIORNA_TABELLA_FALLITA", u"Creazione/aggiornamento della tabella \"%s\" fallita",
                   u"Creation / update of table \"%s\" failed ");
}

QString MsgEliminaVista()
{
    return Message(u"ELIMINA_VISTA", u"Eliminazione della vista logica \"%s\" in corso...",
                   u"Deletion of logic view \"%s\" in process ...");
}

QString MsgEliminaSp()
{
    return Message(u"ELIMINA_SP", u"Eliminazione della Stored Procedure \"%s\" in corso...",
                   u"Deleting the Stored Procedure \"%s\" in process ...");
}

QString MsgEliminaTabella()
{
    return Message(u"ELIMINA_TABELLA", u"Eliminazione della tabella \"%s\" in corso...",
                   u"Deletion of the table \"%s\" in process ...");
}

QString MsgCreaVista()
{
    return Message(u"CREA_VISTA", u"Creazione della vista logica \"%s\" in corso...",
                   u"Creating the logic view \"%s\" in process ...");
}

QString MsgCreaSp()
{
    return Message(u"CREA_SP", u"Creazione della stored procedure \"%s\" in corso...",
                   u"Create the stored procedure \"%s\" in process ... ");
}

QString MsgEliminazioneVistaFallita()
{
    return Message(u"ELIMINAZIONE_VISTA_FALLITA", u"Eliminazione della vista \"%s\" fallita",
                   u"Deletion of view \"%s\" failed");
}

QString MsgCreazioneVistaFallita()
{
    return Message(u"CREAZIONE_VISTA_FALLITA", u"Creazione della vista \"%s\" fallita",
                   u"Creating the view \"%s\" failed");
}

QString MsgEliminazioneSpFallita()
{
    return Message(u"ELIMINAZIONE_SP_FALLITA", u"Eliminazione della stored procedure \"%s\" fallita",
                   u"Deletion of the stored procedure \"%s\" failed");
}

QString MsgCreazioneSpFallita()
{
    return Message(u"CREAZIONE_SP_FALLITA", u"Creazione della stored procedure \"%s\" fallita",
                   u"Create the stored procedure \"%s\" failed");
}

QString MsgEliminazioneRelazioneFallita()
{
    return Message(u"ELIMINAZIONE_RELAZIONE_FALLITA", u"Eliminazione della relazione \"%s\" fallita",
                   u"Deletion of the relation \"%s\" failed");
}

QString MsgCreaRelazione()
{
    return Message(u"CREA_RELAZIONE", u"Creazione della relazione \"%s\" in corso...",
                   u"Creation of the report \"%s\" in progress...");
}

QString MsgCreazioneRelazioneFallita()
{
    return Message(u"CREAZIONE_RELAZIONE_FALLITA", u"Creazione della relazione \"%s\" fallita",
                   u"Creation report \"%s\" failed ");
}

QString MsgEliminaTrigger()
{
    return Message(u"ELIMINA_TRIGGER", u"Eliminazione dei trigger per la tabella \"%s\" in corso...",
                   u"Delete of trigger for the table \"%s\" in progress ...");
}

QString MsgEliminazioneTriggerFallita()
{
    return Message(u"ELIMINAZIONE_TRIGGER_FALLITA", u"Eliminazione del trigger \"%s\" fallita",
                   u"Delete of trigger \"%s\" failed ");
}

QString MsgCreaTrigger()
{
    return Message(u"CREA_TRIGGER", u"Creazione dei trigger per la tabella \"%s\" in corso...",
                   u"Create the trigger for the table \"%s\" in progress ...");
}

QString MsgCreazioneTriggerFallita()
{
    return Message(u"CREAZIONE_TRIGGER_FALLITA", u"Creazione del trigger \"%s\" fallita",
                   u"Creation the trigger \"%s\" failed ");
}

QString MsgOperazioneVistaNonConsentita()
{
    return Message(u" OPERAZIONE_VISTA_NON_CONSENTITA", u"Errore: operazione non consentita sulla vista logica \"%s\"",
                   u"Error: Operation not permitted on the logic view \"%s\"");
}

QString MsgImportazioneCds()
{
    return Message(u"IMPORTAZIONE_CDS", u"Importazione File \"%s\"", u"\"%s\" File Importation");
}

QString MsgDbVersionNotFound()
{
    return Message(u"DBVERSION_NOT_FOUND", u"Versione database non trovata!", u"Database version not found!");
}

QString MsgErrorIniParams()
{
    // The first placeholder is the alias and the second is the configuration file name.
    return Message(u"ERROR_INI_PARAMS", u"Alias %s non trovato nel file di Configuratione %s",
                   u"Alias %s not found in the configuration file %s");
}

QString MsgErrorImportTable()
{
    return Message(u"ERROR_IMPORT_TABLE", u"Importazione tabella \"%s\" non disponibile",
                   u"Import Table \"%s\" not available ");
}

QString MsgAggiornaCampiDataZero()
{
    return Message(u"AGGIORNA_CAMPI_DATA_ZERO", u"Aggiorna campi data della classe \"%s\" che sono a zero con NULL",
                   u"Update the fields on the class \"%s\" that are at zero with NULL");
}

QString MsgExecScript()
{
    // This message and the two after it have an empty English default, so without a translation an
    // English user gets the Italian text.
    return Message(u"EXEC_SCRIPT", u"Esecuzione dello script %s...", u"");
}

QString MsgExecScriptFallitaConMotivo()
{
    // The first placeholder is the script's logical name and the second is the error message,
    // split by a CR LF.
    return Message(u"EXEC_SCRIPT_FALLITA_CON_MOTIVO",
                   u"fallita l'esecuzione dello script %s per il seguente motivo:\r\n%s", u"");
}

QString MsgCopiaTabellaFallita()
{
    return Message(u"COPIA_TABELLA_FALLITA", u"Impossibile aggiornare la tabella %s. Riprova!", u"");
}

QString MsgTabellaCopiaEsistente()
{
    // The first name is the table that already exists, and the second is the table whose rows it
    // may hold.
    return Message(u"TABELLA_COPIA_ESISTENTE",
                   u"La tabella \"%s\" esiste già e può contenere le righe della tabella \"%s\": nessuna tabella "
                   u"è stata eliminata",
                   u"Table \"%s\" already exists and may hold the rows of table \"%s\": no table was dropped");
}

QString MsgTabellaRipristinata()
{
    return Message(u"TABELLA_RIPRISTINATA", u"La tabella \"%s\" è stata ripristinata com'era, con le sue righe",
                   u"Table \"%s\" was put back as it was, with its rows");
}

QString MsgRigheInTabellaCopia()
{
    // The first name is the source table, and the second is the table that now holds its rows.
    return Message(u"RIGHE_IN_TABELLA_COPIA", u"Le righe della tabella \"%s\" sono nella tabella \"%s\"",
                   u"The rows of table \"%s\" are in table \"%s\"");
}

QString MsgCampoConValoriNull()
{
    // There are three placeholders: table, field and the count of rows where that field is NULL.
    return Message(u"CAMPO_CON_VALORI_NULL", u"Il campo %s.%s non può diventare obbligatorio: %d righe lo hanno NULL",
                   u"Field %s.%s cannot become required: %d rows hold NULL in it");
}

QString MsgIstruzioneNonDisponibile()
{
    // The placeholders are the step, the field and the SQL type that has no statement.
    return Message(u"ISTRUZIONE_NON_DISPONIBILE", u"Il passo %s del campo %s non ha istruzione per %s",
                   u"Step %s of field %s has no statement for %s");
}

QString MsgTriggerSistemaSenzaTesto()
{
    // The placeholders are the trigger name and the SQL type name, in the order
    // ComputeTableTriggers passes them.
    return Message(u"TRIGGER_SISTEMA_SENZA_TESTO", u"Il trigger di sistema \"%s\" non ha testo per %s: non applicato",
                   u"System trigger \"%s\" has no text for %s: not applied");
}

}  // namespace corvix::DQxDbManager
