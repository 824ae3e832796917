/*
 * Supplies the user-visible texts for code that edits a data dictionary and builds databases,
 * sources and help pages from it: confirmations, progress captions, validation errors and the
 * headings of generated help. Each function hands the file-local Message unit an upper-case
 * identifier, an Italian text and an English text. Texts without placeholders come back as a
 * QString straight from Message(...). Texts with printf-style slots are returned as a
 * TMessageFormat whose type list gives the argument types in slot order, and callers invoke that
 * object with the values. Nothing is cached here, so each call asks Message afresh;
 * MsgErrNotADictionaryFolder is the one function that composes other messages itself.
 */
#include "WexgGlobal.h"

#include "VtMessageTranslator.h"

#include <QFileInfo>

namespace corvix::WexgGlobal {

namespace {

// Single message unit for the whole file, named by the literal given to it. The anonymous
// namespace gives it internal linkage, so only the functions below use it. Because it is constexpr
// it is constant-initialized, so a call made during other static initialization finds it ready.
constexpr TMessageUnit Message(u"WexgGlobal");

}  // namespace

// First format-style text: Format<QString> declares one QString argument, matching the single %s
// in both texts, and that argument is the operation to confirm. Adding a placeholder to either
// text means adding a type here and an argument at each call site.
TMessageFormat<QString> MsgConfermaOp()
{
    return Message.Format<QString>(u"CONFERMA_OP", u"Confermi operazione: %s?", u"Confirm operation: %s?");
}

// Plain text with no slots, so Message(...) yields the QString directly instead of a format
// object.
QString MsgConfermaCanc()
{
    return Message(u"CONFERMA_CANC", u"Confermi Cancellazione?", u"Confirm deletion? ");
}

// The %s is the module name. The text sends the user to the READONLYMODULES list in the
// dictionary's .ini file, so if that parameter is renamed, both language texts must change with
// it.
TMessageFormat<QString> MsgModuloReadOnly()
{
    return Message.Format<QString>(
        u" MODULO_READONLY",
        u"Operazione non consentita. Il modulo \"%s\" è marcato come ReadOnly. Impostare il parametro "
        u"READONLYMODULES=Modulo1,Modulo2... del file .ini del dizionario",
        u"Operation not allowed. The module \"%s\" is marked as ReadOnly. Set the READONLYMODULES = "
        u"Module1, Modulo2 ... file. ini Dictionary");
}

// Title of the print-type choice. MsgStampaRtf below gives the caption for printing to RTF.
QString MsgSceltaStampa()
{
    return Message(u"SCELTA_STAMPA", u"Scelta tipo di stampa", u"Choose the type of print");
}

QString MsgStampaRtf()
{
    return Message(u"STAMPA_RTF", u"Stampa in RTF", u"Print on RTF");
}

// Captions for the sections of the dictionary: schema, table classes, SQL procedures, views,
// scripts and modules. They take no arguments and come back as plain strings.
QString MsgStrSchema()
{
    return Message(u"STR_SCHEMA", u"Schema database", u"Database schema");
}

QString MsgStrTabelle()
{
    return Message(u"STR_TABELLE", u"Classi Tabelle", u"Classes Tables");
}

QString MsgStrProcedure()
{
    return Message(u"STR_PROCEDURE", u"Procedure SQL", u"SQL Procedures");
}

QString MsgStrViste()
{
    return Message(u"STR_VISTE", u"Viste SQL", u"SQL views");
}

QString MsgStrScripts()
{
    return Message(u"STR_SCRIPTS", u"Scripts SQL", u"SQL scripts");
}

QString MsgStrModuli()
{
    return Message(u"STR_MODULI", u"Moduli Units", u"Modules Units");
}

// The identifier passed to Message is GENERAZIONE_SORGENTI_PO, which does not follow the function
// name. Renaming the function leaves the identifier, and any text looked up by it, untouched.
QString MsgGenerazioneSorgentiIo()
{
    return Message(u"GENERAZIONE_SORGENTI_PO", u"Generazione sorgenti di PermaObjects",
                   u"PermaObjects sources generation");
}

QString MsgGenerazioneHelpScribble()
{
    return Message(u"GENERAZIONE_HELP_SCRIBBLE", u"Generazione documentazione di Help",
                   u"Generating Documentation Help");
}

// Both texts are file names with an .hsc extension, not sentences. Code that builds a path from
// this result therefore gets a different file name for each language text.
QString MsgDizionarioVuoto()
{
    return Message(u"DIZIONARIO_VUOTO", u"HelpVuoto.hsc", u"EmptyHelp.hsc");
}

// Another .hsc file name rather than a phrase, tied to user help by its identifier
// HELPUTENTE_VUOTO.
QString MsgHelpUtenteVuoto()
{
    return Message(u"HELPUTENTE_VUOTO", u"FunzioniVuoto.hsc", u"FunctionsEmpty.hsc");
}

// Name given by the identifier DEFAULT_DICTIONARY_NAME; plain text with no slots.
QString MsgDefaultDictionaryName()
{
    return Message(u"DEFAULT_DICTIONARY_NAME", u"Modello Dati", u"Data Model");
}

// The %s is the source file the user-guide help is built from. MsgGenerateHelpModel below has the
// same one-slot shape for the data-model help, and MsgGenerateHelpTitle is the heading of that
// choice.
TMessageFormat<QString> MsgGenerateHelpApp()
{
    return Message.Format<QString>(u"GENERATE_HELP_APP", u"Crea Help \"Guida Utente\" a partire dal file: %s",
                                   u"Create the Help \"User Guide\" from the file: %s");
}

TMessageFormat<QString> MsgGenerateHelpModel()
{
    return Message.Format<QString>(u"GENERATE_HELP_MODEL", u"Crea Help \"Modello Dati\" a partire dal file: %s",
                                   u"Create the Help \"Data Model\" from the file: %s");
}

QString MsgGenerateHelpTitle()
{
    return Message(u"GENERATE_HELP_TITLE", u"Seleziona il tipo di Help da generare", u"Select Help type to generate");
}

// Column captions for a parameter/value listing, both slot-free.
QString MsgStrParametro()
{
    return Message(u"STR_PARAMETRO", u"Parametro", u"Parameter");
}

QString MsgStrValore()
{
    return Message(u"STR_VALORE", u"Valore", u"Value");
}

// The %s is the database name, quoted in both texts. MsgCreazioneDatabase below uses the same
// one-argument form for creation and update.
TMessageFormat<QString> MsgVerificaDatabase()
{
    return Message.Format<QString>(u"VERIFICA_DATABASE", u"Verifica database \"%s\"", u"Check the database \"%s\"");
}

TMessageFormat<QString> MsgCreazioneDatabase()
{
    return Message.Format<QString>(u"CREAZIONE_DATABASE", u"Creazione/aggiornamento database \"%s\"",
                                   u"Create / update database \"%s\"");
}

// Unlike the per-table variant below, this caption names no database and takes no argument.
QString MsgSvuotamentoDatabase()
{
    return Message(u"SVUOTAMENTO_DATABASE", u"Svuotamento database", u"Emptying database");
}

TMessageFormat<QString> MsgSvuotamentoTabella()
{
    return Message.Format<QString>(u"SVUOTAMENTO_TABELLA", u"Svuotamento tabella \"%s\"", u"Emptying table \"%s\"");
}

// Both the import and the export texts name the DataPump folder literally and take only the
// database name. Naming a different folder would need a new slot and a new type in the list.
TMessageFormat<QString> MsgImportXmlIntoDb()
{
    return Message.Format<QString>(u"IMPORT_XML_INTO_DB",
                                   u"Importazione file XML dalla cartella DataPump nel database \"%s\"",
                                   u"Import XML file from the folder DataPump in the database \"%s\"");
}

TMessageFormat<QString> MsgExportDbToXml()
{
    return Message.Format<QString>(u"EXPORT_DB_TO_XML",
                                   u"Esportazione dell'intero database \"%s\" in files XML nella cartella DataPump",
                                   u"Export the database \"%s\" in XML files in the folder DataPump");
}

// Progress captions for dropping views, stored procedures, foreign keys and triggers. The creation
// captions that follow mirror them one for one.
QString MsgEliminazioneViste()
{
    return Message(u"ELIMINAZIONE_VISTE", u"Eliminazione viste logiche", u"Logic view deletion");
}

QString MsgEliminazioneSp()
{
    return Message(u"ELIMINAZIONE_SP", u"Eliminazione stored procedures", u"Stored procedures deletion");
}

QString MsgEliminazioneRelazioni()
{
    return Message(u"ELIMINAZIONE_RELAZIONI", u"Eliminazione relazioni (foreign keys)",
                   u"Relation deletion (foreign keys)");
}

QString MsgEliminazioneTriggers()
{
    return Message(u"ELIMINAZIONE_TRIGGERS", u"Eliminazione Triggers", u"Triggers deletion");
}

QString MsgCreazioneViste()
{
    return Message(u"CREAZIONE_VISTE", u"Creazione viste logiche", u"Logic view creation");
}

QString MsgCreazioneRelazioni()
{
    return Message(u"CREAZIONE_RELAZIONI", u"Creazione relazioni (foreign keys)", u"Relation creation (foreign keys)");
}

QString MsgCreazioneTriggers()
{
    return Message(u"CREAZIONE_TRIGGERS", u"Creazione Triggers", u"Trigger creation");
}

QString MsgCreazioneSp()
{
    return Message(u"CREAZIONE_SP", u"Creazione Stored Procedures", u"Stored Procedures creation");
}

// Caption for importing table structures. MsgErrNessunaTabellaScelta below is the error for an
// empty selection in that import.
QString MsgImportazioneStruttureTabelle()
{
    return Message(u"IMPORTAZIONE_STRUTTURE_TABELLE", u"Importazione strutture tabelle",
                   u"Importing tables structures");
}

QString MsgErrNessunaTabellaScelta()
{
    return Message(u"ERR_NESSUNA_TABELLA_SCELTA", u"Scegliere nell'elenco almeno una tabella da importare",
                   u"Choose at least one table of the list to import");
}

// In both the import and the export completion texts, %s is the file name.
TMessageFormat<QString> MsgImportazioneCdsOk()
{
    return Message.Format<QString>(u"IMPORTAZIONE_CDS_OK", u"Importazione File \"%s\" completata!",
                                   u"Import File \"%s\" complete!");
}

TMessageFormat<QString> MsgEsportazioneCdsOk()
{
    return Message.Format<QString>(u"ESPORTAZIONE_CDS_OK", u"Esportazione File \"%s\" completata!",
                                   u"Export File \"%s\" complete!");
}

// Title plus three option texts for the import mode: import only into an empty destination, append
// to existing data, or replace it.
QString MsgImportModeTitle()
{
    return Message(u"IMPORT_MODE_TITLE", u"Modalità di importazione", u"Importation modality");
}

QString MsgImportDataIfEmpty()
{
    return Message(u"IMPORT_DATA_IF_EMPTY", u"Importa i dati se la destinazione è vuota",
                   u"Import the data if the destination is empty");
}

QString MsgAppendData()
{
    return Message(u"APPEND_DATA", u"Aggiungi i dati a quelli già esistenti", u"Add data at the existing data");
}

QString MsgReplaceData()
{
    return Message(u"REPLACE_DATA", u"Sostituisci i dati a quelli esistenti", u"Replace data at the existing data");
}

// The %s is the table name. MsgElminazioneDatabase below takes the database name instead and
// reports dropping all of its tables.
TMessageFormat<QString> MsgElminazioneTabella()
{
    return Message.Format<QString>(u"ELMINAZIONE_TABELLA", u"Eliminazione tabella \"%s\"", u"Table \"%s\" deletion ");
}

TMessageFormat<QString> MsgElminazioneDatabase()
{
    return Message.Format<QString>(u"ELMINAZIONE_DATABASE", u"Eliminazione di tutte le tabelle del database \"%s\"",
                                   u"Delete all tables in the database \"%s\"");
}

// The %s is the database name; the caption reports replacing zero dates with NULL in that
// database.
TMessageFormat<QString> MsgAggDateZeroToNull()
{
    return Message.Format<QString>(u"AGG_DATE_ZERO_TO_NULL", u"Aggiornamento Date a Zero con Null del database \"%s\"",
                                   u"Update Date Zero with a Null in the database \"%s\"");
}

// Error for an operation the user stopped; no arguments.
QString MsgErrOpInterrotta()
{
    return Message(u"ERR_OP_INTERROTTA", u"Operazione interrotta dall'utente", u"Operation stopped by the user");
}

QString MsgGenerazioneScriptSql()
{
    return Message(u"GENERAZIONE_SCRIPT_SQL", u"Script SQL generato", u"SQL script generated");
}

// Column caption whose English text is "Id"; plain text.
QString MsgStrCodice()
{
    return Message(u"STR_CODICE", u"Codice", u"Id");
}

// The %s is the class name that is already present in the dictionary during an import.
TMessageFormat<QString> MsgErrImportEsisteGia()
{
    return Message.Format<QString>(u"ERR_IMPORT_ESISTE_GIA", u"La classe %s esiste già nel dizionario.",
                                   u"Class %s already exists in the dictionary.");
}

// The %s is the rejected name. MsgErrNomeNonT and MsgErrNomeNonDelphi below state the slot-free
// class-name rules: a leading capital T and a valid identifier.
TMessageFormat<QString> MsgErrNomeNonValido()
{
    return Message.Format<QString>(u"ERR_NOME_NON_VALIDO",
                                   u"Il nome %s non è accettato, contiene caratteri non validi o spazi.",
                                   u"Name %s contains invalid characters or spaces.");
}

QString MsgErrNomeNonT()
{
    return Message(u"ERR_NOME_NON_T", u"Il nome della classe deve iniziare con una T maiuscola.",
                   u"Class name must start with a capital T.");
}

QString MsgErrNomeNonDelphi()
{
    return Message(u"ERR_NOME_NON_DELPHI", u"Il nome della classe deve essere un identificativo Delphi valido.",
                   u"Class name must be a valid Delphi identifier.");
}

// Two arguments, in order: the class name for %s and the maximum length for %d, typed QString then
// int. With ("TCustomerInvoiceRow", 12) the English text ends "...so the name may have at most 12
// characters." Swapping the type order would pair the int with %s.
TMessageFormat<QString, int> MsgErrNomeClasseTroppoLungo()
{
    return Message.Format<QString, int>(
        u"ERR_NOME_CLASSE_TROPPO_LUNGO",
        u"Il nome della classe %s è troppo lungo: il nome della classe persistente deve stare nella colonna CLASS, "
        u"quindi il nome può avere al massimo %d caratteri.",
        u"Class name %s is too long: the persistent class name must fit the CLASS column, so the name may have at "
        u"most %d characters.");
}

// The %s is the name that matches an SQL reserved word.
TMessageFormat<QString> MsgErrNomeRiservatoSql()
{
    return Message.Format<QString>(u"ERR_NOME_RISERVATO_SQL", u"Il nome %s è una parola riservata di SQL.",
                                   u"Name %s is a reserved word of SQL.");
}

// Three slots, in order: file, field and a detail text. The detail slot takes any already
// formatted string, for example the result of MsgErrNomeRiservatoSql.
TMessageFormat<QString, QString, QString> MsgErrNomeNelFile()
{
    return Message.Format<QString, QString, QString>(u"ERR_NOME_NEL_FILE", u"File %s, campo %s: %s",
                                                     u"File %s, field %s: %s");
}

// The %s is the table name that is reserved.
TMessageFormat<QString> MsgErrTabellaNomeRiservato()
{
    return Message.Format<QString>(u"ERR_TABELLA_NOME_RISERVATO", u"Il nome della tabella %s è riservato.",
                                   u"Table name %s is reserved.");
}

// Plain text for two tables whose field counts differ. The two messages below report mismatches
// field by field.
QString MsgErrStoricoTotCampi()
{
    return Message(u"ERR_STORICO_TOT_CAMPI", u"Le due tabella hanno un numero di campi differente",
                   u"The two tables have not the same field count");
}

// Slots are table, actual field name and expected name. The English text joins the first two as
// table.field, so (ORDERS, CUST_ID, CUSTOMER_ID) reads "Field ORDERS.CUST_ID should be called
// CUSTOMER_ID."
TMessageFormat<QString, QString, QString> MsgErrNomeCampoDiverso()
{
    return Message.Format<QString, QString, QString>(
        u"ERR_NOME_CAMPO_DIVERSO", u"Tabella %s con nome campo %s invece di %s.", u"Field %s.%s should be called %s.");
}

// Four slots, in the same order in both texts: table, field, actual type and expected type.
TMessageFormat<QString, QString, QString, QString> MsgErrTipoCampoDiverso()
{
    return Message.Format<QString, QString, QString, QString>(u"ERR_TIPO_CAMPO_DIVERSO",
                                                              u"Tabella %s con campo %s di tipo %s invece di %s.",
                                                              u"Field %s.%s has type %s instead of %s.");
}

// These index messages take only the index name: not unique, name too long, definition too long.
TMessageFormat<QString> MsgErrIndexNonUnivoco()
{
    return Message.Format<QString>(u"ERR_INDEX_NON_UNIVOCO", u"L'indice %s non è univoco.", u"Index %s is not unique.");
}

TMessageFormat<QString> MsgErrIndiceNomeTroppoLungo()
{
    return Message.Format<QString>(u"ERR_INDICE_NOME_TROPPO_LUNGO", u"Il nome dell'indice %s è troppo lungo.",
                                   u"Index name %s is too long.");
}

TMessageFormat<QString> MsgErrIndiceDefinizioneTroppoLunga()
{
    return Message.Format<QString>(u"ERR_INDICE_DEFINIZIONE_TROPPO_LUNGA",
                                   u"La definizione dell'indice %s è troppo lunga.",
                                   u"Definition of index %s is too long.");
}

// The %s is the table that help generation could not find.
TMessageFormat<QString> MsgErrTabellaNonTrovata()
{
    return Message.Format<QString>(u"ERR_TABELLA_NON_TROVATA",
                                   u"Tabella %s non trovata in fase di generazione dell'help!",
                                   u"Table %s not found during help generation.");
}

// Field checks: decimals, length and precision below zero are reported with plain texts. The type
// and greater-than-zero checks carry the offending value or field name in %s.
QString MsgErrDecCampoMinoreDiZero()
{
    return Message(u"ERR_DEC_CAMPO_MINORE_DI_ZERO", u"I decimali del campo non possono essere minori di zero.",
                   u"Field cannot have less than 0 decimals.");
}

TMessageFormat<QString, QString, QString> MsgErrGenerazioneAttributoFallita()
{
    return Message.Format<QString, QString, QString>(
        u"ERR_GENERAZIONE_ATTRIBUTO_FALLITA", u"Errore in generazione attributo \"%s\" della classe \"%s\":\r\n%s",
        u"Error generating attribute \"%s\" of class \"%s\":\r\n%s");
}

TMessageFormat<QString> MsgErrTipologiaCampoNonAmmessa()
{
    return Message.Format<QString>(u"ERR_TIPOLOGIA_CAMPO_NON_AMMESSA", u"La tipologia di campo %s non è ammessa.",
                                   u"Field type %s is not allowed.");
}

TMessageFormat<QString> MsgErrCampoNonMaggioreDiZero()
{
    return Message.Format<QString>(u"ERR_CAMPO_NON_MAGGIORE_DI_ZERO", u"Il campo \"%s\" deve essere maggiore di zero.",
                                   u"Field \"%s\" must be greater than zero.");
}

QString MsgErrLenCampoMinoreDiZero()
{
    return Message(u"ERR_LEN_CAMPO_MINORE_DI_ZERO", u"La lunghezza del campo non può essere minore di zero.",
                   u"Field length cannot be less than zero.");
}

// The %s is the field name that appears twice in one table.
TMessageFormat<QString> MsgErrNomeCampoRiutilizzato()
{
    return Message.Format<QString>(u"ERR_NOME_CAMPO_RIUTILIZZATO",
                                   u"Il nome %s è già utilizzato da un altro campo della medesima tabella.",
                                   u"Duplicate field name %s in the same table.");
}

QString MsgErrPrecCampoMinoreDiZero()
{
    return Message(u"ERR_PREC_CAMPO_MINORE_DI_ZERO", u"La precisione del campo non può essere minore di zero.",
                   u"Field precision must bre greater than or equal to zero.");
}

TMessageFormat<QString> MsgErrTipoCampoNonAmmesso()
{
    return Message.Format<QString>(u"ERR_TIPO_CAMPO_NON_AMMESSO", u"Il tipo di campo %s non è ammesso.",
                                   u"Field type %s is not allowed.");
}

// Slots are field, index and table. MsgErrCampoDellaRelazioneNonEsiste and
// MsgErrCampoDelTriggerNonEsiste below keep this order, with the relation or trigger in the middle
// slot.
TMessageFormat<QString, QString, QString> MsgErrCampoDellIndiceNonEsiste()
{
    return Message.Format<QString, QString, QString>(u"ERR_CAMPO_DELL_INDICE_NON_ESISTE",
                                                     u"Il campo %s dell'indice %s non esiste nella tabella %s",
                                                     u"Field %s of index %s does not exist in table %s.");
}

// Plain text for an attempt to clear the Unique attribute on a primary key.
QString MsgErrNoTogliereUniqueAPrimaryKey()
{
    return Message(u"ERR_NO_TOGLIERE_UNIQUE_A_PRIMARY_KEY",
                   u"Non è possibile togliere l'attributo Unique ad una Primary Key.",
                   u"Primary keys must have the Unique attribute.");
}

// Plain text for a delete mode that the relation does not accept.
// MsgErrModAggiornamentoRelazioneErrata below covers the update mode.
QString MsgErrModCancellazioneRelazioneErrata()
{
    return Message(u"ERR_MOD_CANCELLAZIONE_RELAZIONE_ERRATA",
                   u"La modalità di cancellazione della relazione non è accettata.",
                   u"The relationship cannot be deleted in this way.");
}

TMessageFormat<QString, QString, QString> MsgErrCampoDellaRelazioneNonEsiste()
{
    return Message.Format<QString, QString, QString>(u" ERR_CAMPO_DELLA_RELAZIONE_NON_ESISTE",
                                                     u"Il campo %s della relazione %s non esiste nella tabella %s",
                                                     u"Field %s of relationship %s does not exist in table %s.");
}

QString MsgErrModAggiornamentoRelazioneErrata()
{
    return Message(u"ERR_MOD_AGGIORNAMENTO_RELAZIONE_ERRATA",
                   u"La modalità di aggiornamento della relazione non è accettata.",
                   u"The relationship cannot be deleted in this way.");
}

// Name-in-use errors, one per kind of object (table, index, relation, trigger, stored procedure,
// SQL view, SQL script). Each takes the clashing name as its only argument.
TMessageFormat<QString> MsgErrNomeTabellaEsistente()
{
    return Message.Format<QString>(u"ERR_NOME_TABELLA_ESISTENTE", u"Il nome %s è già utilizzato da un'altra tabella.",
                                   u"Name %s already used by another table.");
}

TMessageFormat<QString> MsgErrNomeIndiceEsistente()
{
    return Message.Format<QString>(u" ERR_NOME_INDICE_ESISTENTE", u"Il nome %s è già utilizzato da un indice.",
                                   u"Name %s already used by another index.");
}

TMessageFormat<QString> MsgErrNomeRelazioneEsistente()
{
    return Message.Format<QString>(u"ERR_NOME_RELAZIONE_ESISTENTE", u"Il nome %s è già utilizzato da una relazione.",
                                   u"Name %s already used by another relationship");
}

TMessageFormat<QString> MsgErrNomeTriggerEsistente()
{
    return Message.Format<QString>(u"ERR_NOME_TRIGGER_ESISTENTE", u"Il nome %s è già utilizzato da un Trigger.",
                                   u"Name %s already used by another trigger.");
}

TMessageFormat<QString> MsgErrNomeStoredProcEsistente()
{
    return Message.Format<QString>(u"ERR_NOME_STOREDPROC_ESISTENTE",
                                   u"Il nome %s è già utilizzato da una Stored Procedure.",
                                   u"Name %s already used by another stored procedure.");
}

TMessageFormat<QString> MsgErrNomeVistaEsistente()
{
    return Message.Format<QString>(u" ERR_NOME_VISTA_ESISTENTE", u"Il nome %s è già utilizzato da una vista logica.",
                                   u"Name %s is already used by another SQL view.");
}

TMessageFormat<QString> MsgErrNomeScriptEsistente()
{
    return Message.Format<QString>(u" ERR_NOME_SCRIPT_ESISTENTE", u"Il nome %s è già utilizzato da uno script SQL.",
                                   u"Name %s is already used by another SQL script.");
}

// Reports a table missing from the dictionary. The next function reports a table missing from the
// database; both take the table name.
TMessageFormat<QString> MsgErrTabellaNonEsiste()
{
    return Message.Format<QString>(u"ERR_TABELLA_NON_ESISTE", u"La tabella %s non esiste nel Dizionario Dati.",
                                   u"Table %s not found in the dictionary.");
}

TMessageFormat<QString> MsgErrTabellaNonEsisteInDb()
{
    return Message.Format<QString>(u"ERR_TABELLA_NON_ESISTE_IN_DB", u"La tabella %s non esiste nel database.",
                                   u"Table %s not found into database.");
}

// Slots are table, field and the referenced class that the dictionary lacks.
TMessageFormat<QString, QString, QString> MsgErrClasseRiferitaNonEsiste()
{
    return Message.Format<QString, QString, QString>(
        u"ERR_CLASSE_RIFERITA_NON_ESISTE",
        u"Tabella %s, campo %s: la classe %s a cui il campo fa riferimento non esiste nel dizionario.",
        u"Table %s, field %s: the referenced class %s is not in the dictionary.");
}

// Slots are table and index. The text itself says the index is not created.
TMessageFormat<QString, QString> MsgErrIndiceSenzaCampi()
{
    return Message.Format<QString, QString>(u"ERR_INDICE_SENZA_CAMPI",
                                            u"Tabella %s: l'indice %s non ha campi e non viene creato.",
                                            u"Table %s: index %s has no fields and is not created.");
}

// Slots are table, index, listed count and maximum, typed QString, QString, int, int to match %s
// %s %d %d. With (ORDERS, IX_ALL, 20, 16) the English text reads "Table ORDERS: index IX_ALL lists
// 20 fields, at most 16."
TMessageFormat<QString, QString, int, int> MsgErrTroppiCampiIndice()
{
    return Message.Format<QString, QString, int, int>(u"ERR_TROPPI_CAMPI_INDICE",
                                                      u"Tabella %s: l'indice %s elenca %d campi, al massimo %d.",
                                                      u"Table %s: index %s lists %d fields, at most %d.");
}

// Slots are the repository path first, then the module name. The text states the rule: the path is
// relative to the dictionary folder and has no ".." parts.
TMessageFormat<QString, QString> MsgErrRepositoryPath()
{
    return Message.Format<QString, QString>(
        u"ERR_MODULO_REPOSITORYPATH",
        u"Errore: il percorso di repository \"%s\" del modulo \"%s\" deve essere relativo alla cartella "
        u"del dizionario e senza \"..\"",
        u"Error: the repository path \"%s\" of module \"%s\" must be relative to the dictionary folder, "
        u"without \"..\"");
}

// Slots are field, trigger and table, the same order as the index and relation variants above.
TMessageFormat<QString, QString, QString> MsgErrCampoDelTriggerNonEsiste()
{
    return Message.Format<QString, QString, QString>(u"ERR_CAMPO_DEL_TRIGGER_NON_ESISTE",
                                                     u"Il campo %s del trigger %s non esiste nella tabella %s",
                                                     u"Field %s of trigger %s does not exist in table %s.");
}

// Slots are the referenced table, then the trigger.
TMessageFormat<QString, QString> MsgErrTabellaTriggerStoricoNonEsiste()
{
    return Message.Format<QString, QString>(
        u"ERR_TABELLA_TRIGGER_STORICO_NON_ESISTE",
        u"La tabella %s a cui il trigger %s fa riferimento non esiste nel Dizionario Dati.",
        u"Table %s referred by trigger %s not found in the dictionary.");
}

// Slots are the folder, then the reason. MsgErrNotADictionaryFolder fills the reason with one of
// the two texts that follow.
TMessageFormat<QString, QString> MsgErrOpenDictionary()
{
    return Message.Format<QString, QString>(u"ERR_OPEN_DICTIONARY",
                                            u"Errore in apertura Dizionario dalla cartella %s: %s",
                                            u"Error opening dictionary from folder %s: %s");
}

// Reason text for a missing folder. It has no slots, so it can be passed straight as the second
// argument of the message above.
QString MsgErrCartellaNonEsiste()
{
    return Message(u"ERR_CARTELLA_NON_ESISTE", u"la cartella non esiste", u"the folder does not exist");
}

// Reason text for a folder that lacks the settings file; %s is that file's name.
TMessageFormat<QString> MsgErrCartellaSenzaImpostazioni()
{
    return Message.Format<QString>(u"ERR_CARTELLA_SENZA_IMPOSTAZIONI", u"la cartella non contiene il file %s",
                                   u"the folder holds no %s");
}

// Builds the whole open-dictionary error for a folder, choosing the reason by checking the
// filesystem. It returns a finished QString rather than a format object, so callers supply only
// the folder.
QString MsgErrNotADictionaryFolder(const QString& folder)
{
    // An empty path counts as missing without touching the filesystem. Otherwise QFileInfo::isDir
    // decides, so a path that names a regular file, or nothing at all, also takes the
    // missing-folder branch.
    const bool exists = !folder.isEmpty() && QFileInfo(folder).isDir();
    // For an existing directory /data/dict, the reason is the settings-file text filled with the
    // .ini name given here, and the English result begins "Error opening dictionary from folder
    // /data/dict: the folder holds no". For /data/none the result ends "the folder does not
    // exist".
    return MsgErrOpenDictionary()(
        folder, exists ? MsgErrCartellaSenzaImpostazioni()(QStringLiteral("Corvix.ini")) : MsgErrCartellaNonEsiste());
}

// Plain text refusing to delete a field that comes from a parent class.
QString MsgErrDeleteInheritedField()
{
    return Message(u"ERR_DELETE_INHERITED_FIELD", u"Impossibile cancellare un campo ereditato",
                   u"Inherited fields cannot be deleted.");
}

// Help-page texts start here. The leading %s slots come before the label words and are filled by
// the caller, and the type list fixes their count: here two leading slots, then the structure
// name.
TMessageFormat<QString, QString, QString> MsgCstTitolettoStruttura()
{
    return Message.Format<QString, QString, QString>(u"CST_TITOLETTO_STRUTTURA", u"%s%s Struttura %s:",
                                                     u"%s%s Structure %s:");
}

// Unlike its neighbours, this goes through the plain call with no arguments, so the caller must
// fill its twelve %s itself: three before the first caption and one before each of the nine
// further column captions.
QString MsgCstStrutturaCampi()
{
    return Message(
        u"CST_STRUTTURA_CAMPI",
        u"%s%s%s Nome campo%sNome attribuito%sTipo%sRif.%sDim.%sVis.%sDec.%sObbl.%sTrad.%sDescrizione breve",
        u"%s%s%s Field name%sAttribute name%sType%sRef.%sSize%sVis.%sDec.%sReq.%sTransl.%sShort description");
}

// Three slots each: two leading slots and one between the note label and the sentence. The texts
// mark the class as embedded (here) or as a system class (next function).
TMessageFormat<QString, QString, QString> MsgCstTabCache()
{
    return Message.Format<QString, QString, QString>(u"CST_TAB_CACHE", u"%s%s Nota: %s  La classe è embedded",
                                                     u"%s%s Note: %s  Class is an embedded class");
}

TMessageFormat<QString, QString, QString> MsgCstTabMemoria()
{
    return Message.Format<QString, QString, QString>(u"CST_TAB_MEMORIA", u"%s%s Nota: %s  La Classe è di sistema",
                                                     u"%s%s Note: %s Class is a system class");
}

// Slots are two leading ones, then the table name.
TMessageFormat<QString, QString, QString> MsgCstTitolettoIndici()
{
    return Message.Format<QString, QString, QString>(u"CST_TITOLETTO_INDICI", u"%s%s Indici %s:", u"%s%s Indexes %s");
}

// Header rows for index listings, with three and four slots. The %s between captions are filled by
// the caller.
TMessageFormat<QString, QString, QString> MsgCstStruttIndiciCampi()
{
    return Message.Format<QString, QString, QString>(u"CST_STRUTT_INDICI_CAMPI", u"%s%s Nome indice%sCampi",
                                                     u"%s%s Index name%sFields");
}

TMessageFormat<QString, QString, QString, QString> MsgCstStruttIndiciDesc()
{
    return Message.Format<QString, QString, QString, QString>(u"CST_STRUTT_INDICI_DESC", u"%s%s%s%sDescrizione breve",
                                                              u"%s%s%s%sShort description");
}

// Relation section: a two-slot heading, then two four-slot header rows with a %s before each
// caption after the first.
TMessageFormat<QString, QString> MsgCstTitolettoRelazioni()
{
    return Message.Format<QString, QString>(u"CST_TITOLETTO_RELAZIONI", u"%s%s Relazioni con altre tabelle/archivi:",
                                            u"%s%s Relationships with other tables/archives:");
}

TMessageFormat<QString, QString, QString, QString> MsgCstStruttRelNome()
{
    return Message.Format<QString, QString, QString, QString>(u"CST_STRUTT_REL_NOME",
                                                              u"%s%s%s Nome relazione%s Campi della relazione",
                                                              u"%s%s%s Relation name%s Relation fields");
}

TMessageFormat<QString, QString, QString, QString> MsgCstStruttRelTabCampi()
{
    return Message.Format<QString, QString, QString, QString>(u"CST_STRUTT_REL_TAB_CAMPI",
                                                              u"%s%s%s Tabella relazionata%s Campi relazionati",
                                                              u"%s%s%s Related table%s Related fields");
}

// Both language texts of this two-slot heading are identical.
TMessageFormat<QString, QString> MsgCstTitolettoTriggers()
{
    return Message.Format<QString, QString>(u"CST_TITOLETTO_TRIGGERS", u"%s%s Triggers: ", u"%s%s Triggers: ");
}

// Trigger header rows, four slots each: name and description, then archive table and archive
// fields.
TMessageFormat<QString, QString, QString, QString> MsgCstTriggersNomeDesc()
{
    return Message.Format<QString, QString, QString, QString>(
        u"CST_TRIGGERS_NOME_DESC", u"%s%s%s Nome Trigger%s Descrizione", u"%s%s%s Trigger Name%s Description");
}

TMessageFormat<QString, QString, QString, QString> MsgCstTriggersTabCampi()
{
    return Message.Format<QString, QString, QString, QString>(u"CST_TRIGGERS_TAB_CAMPI",
                                                              u"%s%s%s Tabella Storicizzazione%s Campi Storicizzazione",
                                                              u"%s%s%s Archive Table%s Archive fields");
}

// Heading for the records of a system table; two leading slots.
TMessageFormat<QString, QString> MsgCstTitolettoTabMemoria()
{
    return Message.Format<QString, QString>(u"CST_TITOLETTO_TAB_MEMORIA", u"%s%s Records della Tabella di sistema",
                                            u"%s%s System table records");
}

// The %s is the revision shown after the label.
TMessageFormat<QString> MsgCstUltimaVersione()
{
    return Message.Format<QString>(u"CST_ULTIMA_VERSIONE", u"Ultima revisione: %s", u"Last revision %s");
}

// Slots are two leading ones, the field name, then the text shown in parentheses.
TMessageFormat<QString, QString, QString, QString> MsgCstTitolettoPaginaField()
{
    return Message.Format<QString, QString, QString, QString>(u"CST_TITOLETTO_PAGINA_FIELD", u"%s%s Campo %s (%s)",
                                                              u"%s%s Field %s (%s)");
}

// Start of the field-definition block. The five-slot lines that follow share one shape: three
// leading slots, the value, and a trailing slot after it.
TMessageFormat<QString, QString> MsgCstTitolettoCampo()
{
    return Message.Format<QString, QString>(u"CST_TITOLETTO_CAMPO", u"%s%s Definizione campo:",
                                            u"%s%s Field definition:");
}

TMessageFormat<QString, QString, QString, QString, QString> MsgCstNomeCampo()
{
    return Message.Format<QString, QString, QString, QString, QString>(u"CST_NOME_CAMPO", u"%s%s%s Nome campo: %s %s",
                                                                       u"%s%s%s Field name: %s %s");
}

TMessageFormat<QString, QString, QString, QString, QString> MsgCstNomeProprieta()
{
    return Message.Format<QString, QString, QString, QString, QString>(
        u"CST_NOME_PROPRIETA", u"%s%s%s Nome proprietà: %s %s", u"%s%s%s Property name: %s %s");
}

TMessageFormat<QString, QString, QString, QString, QString> MsgCstDescCampo()
{
    return Message.Format<QString, QString, QString, QString, QString>(u"CST_DESC_CAMPO", u"%s%s%s Descrizione: %s %s",
                                                                       u"%s%s%s Description: %s %s");
}

TMessageFormat<QString, QString, QString, QString, QString> MsgCstEditCaption()
{
    return Message.Format<QString, QString, QString, QString, QString>(
        u"CST_EDIT_CAPTION", u"%s%s%s Descrizione in mappa: %s %s", u"%s%s%s Description in form: %s %s");
}

TMessageFormat<QString, QString, QString, QString, QString> MsgCstColumnTitle()
{
    return Message.Format<QString, QString, QString, QString, QString>(
        u"CST_COLUMN_TITLE", u"%s%s%s Descrizione per colonne: %s %s", u"%s%s%s Description in columns: %s %s");
}

TMessageFormat<QString, QString, QString, QString, QString> MsgCstRefCampo()
{
    return Message.Format<QString, QString, QString, QString, QString>(
        u"CST_REF_CAMPO", u"%s%s%s Tabella di riferimento: %s %s", u"%s%s%s Reference table: %s %s");
}

TMessageFormat<QString, QString, QString, QString, QString> MsgCstDimCampo()
{
    return Message.Format<QString, QString, QString, QString, QString>(u"CST_DIM_CAMPO", u"%s%s%s Lunghezza: %s %s",
                                                                       u"%s%s%s Length: %s %s");
}

TMessageFormat<QString, QString, QString, QString, QString> MsgCstDecCampo()
{
    return Message.Format<QString, QString, QString, QString, QString>(u"CST_DEC_CAMPO", u"%s%s%s Decimali: %s %s",
                                                                       u"%s%s%s Decimal: %s %s");
}

TMessageFormat<QString, QString, QString, QString, QString> MsgCstDisplayFormat()
{
    return Message.Format<QString, QString, QString, QString, QString>(
        u"CST_DISPLAY_FORMAT", u"%s%s%s Formato output: %s %s", u"%s%s%s Output format: %s %s");
}

TMessageFormat<QString, QString, QString, QString, QString> MsgCstEditMask()
{
    return Message.Format<QString, QString, QString, QString, QString>(
        u"CST_EDIT_MASK", u"%s%s%s Maschera di input: %s %s", u"%s%s%s Input mask: %s %s");
}

// The required and localized flags use the same five-slot line, so the caller decides how the flag
// value is written into the fourth slot.
TMessageFormat<QString, QString, QString, QString, QString> MsgCstCampoObblig()
{
    return Message.Format<QString, QString, QString, QString, QString>(
        u"CST_CAMPO_OBBLIG", u"%s%s%s Campo Obbligatorio: %s %s", u"%s%s%s Required field: %s %s");
}

TMessageFormat<QString, QString, QString, QString, QString> MsgCstCampoTrad()
{
    return Message.Format<QString, QString, QString, QString, QString>(
        u"CST_CAMPO_TRAD", u"%s%s%s Campo multilingua: %s %s", u"%s%s%s Localized field: %s %s");
}

// Default, minimum and maximum values are declared as QString even for numeric limits, so the
// caller formats numbers before passing them.
TMessageFormat<QString, QString, QString, QString, QString> MsgCstValoreDefault()
{
    return Message.Format<QString, QString, QString, QString, QString>(
        u"CST_VALORE_DEFAULT", u"%s%s%s Valore default: %s %s", u"%s%s%s Default value: %s %s");
}

TMessageFormat<QString, QString, QString, QString, QString> MsgCstValoreMinimo()
{
    return Message.Format<QString, QString, QString, QString, QString>(
        u"CST_VALORE_MINIMO", u"%s%s%s Valore minimo: %s %s", u"%s%s%s Min value: %s %s");
}

TMessageFormat<QString, QString, QString, QString, QString> MsgCstValoreMassimo()
{
    return Message.Format<QString, QString, QString, QString, QString>(
        u"CST_VALORE_MASSIMO", u"%s%s%s Valore massimo: %s %s", u"%s%s%s Max value: %s %s");
}

// Index page: a heading with the index name, a two-slot definition label, a four-slot
// field/description header and the six-slot attribute header below.
TMessageFormat<QString, QString, QString> MsgCstTitolettoIndice()
{
    return Message.Format<QString, QString, QString>(u"CST_TITOLETTO_INDICE", u"%s%s Indice %s", u"%s%s Index %s");
}

TMessageFormat<QString, QString> MsgCstDefinizioneIndice()
{
    return Message.Format<QString, QString>(u"CST_DEFINIZIONE_INDICE", u"%s%s Definizione indice: ",
                                            u"%s%s Index definition: ");
}

TMessageFormat<QString, QString, QString, QString> MsgCstDescrizioneIndice()
{
    return Message.Format<QString, QString, QString, QString>(
        u"CST_DESCRIZIONE_INDICE", u"%s%s%s Campo%sDescrizione indice", u"%s%s%s Field%sIndex description");
}

// Six slots: three leading ones, then one before each of Unique, Descending and Case Sensitive.
// Both language texts are identical.
TMessageFormat<QString, QString, QString, QString, QString, QString> MsgCstAttributiIndice()
{
    return Message.Format<QString, QString, QString, QString, QString, QString>(
        u"CST_ATTRIBUTI_INDICE", u"%s%s%s Primary Key%sUnique%sDescending%sCase Sensitive",
        u"%s%s%s Primary Key%sUnique%sDescending%sCase Sensitive");
}

// Relation page: a heading with the relation name, then labels for the main table, key fields,
// related table and related fields.
TMessageFormat<QString, QString, QString> MsgCstTitolettoRelazione()
{
    return Message.Format<QString, QString, QString>(u"CST_TITOLETTO_RELAZIONE", u"%s%s Relazione %s",
                                                     u"%s%s Relationship %s");
}

TMessageFormat<QString, QString> MsgCstDefinizioneRelazione()
{
    return Message.Format<QString, QString>(u"CST_DEFINIZIONE_RELAZIONE", u"%s%s Definizione relazione: ",
                                            u"%s%s Relationship definition: ");
}

TMessageFormat<QString, QString> MsgCstRelMainTab()
{
    return Message.Format<QString, QString>(u"CST_REL_MAIN_TAB", u"%s%s Tabella principale: ", u"%s%s Main Table: ");
}

TMessageFormat<QString, QString, QString> MsgCstRelMasterFields()
{
    return Message.Format<QString, QString, QString>(u"CST_REL_MASTER_FIELDS", u"%s%s%s Campi chiave della relazione: ",
                                                     u"%s%s%s Relationship key fields: ");
}

TMessageFormat<QString, QString, QString> MsgCstTabRelazionata()
{
    return Message.Format<QString, QString, QString>(u"CST_TAB_RELAZIONATA", u"%s%s%s Tabella relazionata: ",
                                                     u"%s%s%s Related table: ");
}

TMessageFormat<QString, QString, QString> MsgCstCampiRelazionati()
{
    return Message.Format<QString, QString, QString>(u"CST_CAMPI_RELAZIONATI", u"%s%s%s Campi relazionati: ",
                                                     u"%s%s%s Related fields: ");
}

// Five slots: three leading ones, then one before each of the second and third attribute captions.
TMessageFormat<QString, QString, QString, QString, QString> MsgCstRelazioneAttiva()
{
    return Message.Format<QString, QString, QString, QString, QString>(
        u"CST_RELAZIONE_ATTIVA", u"%s%s%s Attivata%sModifica bloccata%sCancellazione in cascata",
        u"%s%s%s Active%sRestrict%sCascade delete");
}

// Trigger page: a heading with the trigger name, then one body label per database engine, each
// taking two leading slots and the trigger text.
TMessageFormat<QString, QString, QString> MsgCstTitolettoTrigger()
{
    return Message.Format<QString, QString, QString>(u"CST_TITOLETTO_TRIGGER", u"%s%s Trigger %s", u"%s%s Trigger %s");
}

TMessageFormat<QString, QString, QString> MsgCstTriggerSql()
{
    return Message.Format<QString, QString, QString>(u"CST_TRIGGER_SQL", u"%s%s Trigger MS-SQL: %s",
                                                     u"%s%s MS-SQL Trigger: %s");
}

TMessageFormat<QString, QString, QString> MsgCstTriggerOracle()
{
    return Message.Format<QString, QString, QString>(u"CST_TRIGGER_ORACLE", u"%s%s Trigger Oracle: %s",
                                                     u"%s%s Oracle Trigger: %s");
}

TMessageFormat<QString, QString, QString> MsgCstTriggerDb2()
{
    return Message.Format<QString, QString, QString>(u"CST_TRIGGER_DB2", u"%s%s Trigger DB2: %s",
                                                     u"%s%s DB2 Trigger: %s");
}

TMessageFormat<QString, QString, QString> MsgCstTriggerIb()
{
    return Message.Format<QString, QString, QString>(u"CST_TRIGGER_IB", u"%s%s Trigger Firebird: %s",
                                                     u"%s%s Firebird Trigger: %s");
}

// Stored procedure page: the same three-slot shape as the trigger labels, with one label per
// engine.
TMessageFormat<QString, QString, QString> MsgCstStoredProc()
{
    return Message.Format<QString, QString, QString>(u"CST_STORED_PROC", u"%s%s Stored Procedure %s",
                                                     u"%s%s Stored Procedure %s");
}

TMessageFormat<QString, QString, QString> MsgCstStoredProcSql()
{
    return Message.Format<QString, QString, QString>(u"CST_STORED_PROC_SQL", u"%s%s Stored Procedure MS-SQL: %s",
                                                     u"%s%s MS-SQL Stored Procedure: %s");
}

TMessageFormat<QString, QString, QString> MsgCstStoredProcOracle()
{
    return Message.Format<QString, QString, QString>(u"CST_STORED_PROC_ORACLE", u"%s%s Stored Procedure ORACLE: %s",
                                                     u"%s%s Oracle Stored Procedure: %s");
}

TMessageFormat<QString, QString, QString> MsgCstStoredProcDb2()
{
    return Message.Format<QString, QString, QString>(u"CST_STORED_PROC_DB2", u"%s%s Stored Procedure DB2: %s",
                                                     u"%s%s DB2 Stored Procedure: %s");
}

TMessageFormat<QString, QString, QString> MsgCstStoredProcIb()
{
    return Message.Format<QString, QString, QString>(u"CST_STORED_PROC_IB", u"%s%s Stored Procedure Firebird: %s",
                                                     u"%s%s Firebird Stored Procedure: %s");
}

// SQL view page: a heading and per-engine labels, three slots each.
TMessageFormat<QString, QString, QString> MsgCstVistaLogica()
{
    return Message.Format<QString, QString, QString>(u"CST_VISTA_LOGICA", u"%s%s Vista logica %s", u"%s%s SQL view %s");
}

TMessageFormat<QString, QString, QString> MsgCstVistaLogicaSql()
{
    return Message.Format<QString, QString, QString>(u"CST_VISTA_LOGICA_SQL", u"%s%s Vista logica MS-SQL: %s",
                                                     u"%s%s MS-SQL SQL view: %s");
}

TMessageFormat<QString, QString, QString> MsgCstVistaLogicaOracle()
{
    return Message.Format<QString, QString, QString>(u"CST_VISTA_LOGICA_ORACLE", u"%s%s Vista logica ORACLE: %s",
                                                     u"%s%s Oracle SQL view: %s");
}

TMessageFormat<QString, QString, QString> MsgCstVistaLogicaDb2()
{
    return Message.Format<QString, QString, QString>(u"CST_VISTA_LOGICA_DB2", u"%s%s Vista logica DB2: %s",
                                                     u"%s%s DB2 SQL view: %s");
}

TMessageFormat<QString, QString, QString> MsgCstVistaLogicaIb()
{
    return Message.Format<QString, QString, QString>(u"CST_VISTA_LOGICA_IB", u"%s%s Vista logica Firebird: %s",
                                                     u"%s%s Firebird SQL view: %s");
}

// Labels with only two leading slots and no value slot; whatever follows them on the line is
// written by the caller.
TMessageFormat<QString, QString> MsgCstAppartieneTabella()
{
    return Message.Format<QString, QString>(u"CST_APPARTIENE_TABELLA", u"%s%s Appartiene alla tabella: ",
                                            u"%s%s Belongs to table:");
}

TMessageFormat<QString, QString> MsgCstNote()
{
    return Message.Format<QString, QString>(u"CST_NOTE", u"%s%s Descrizione: ", u"%s%s Description: ");
}

// Schema overview: the heading has a trailing slot after its title. The list headings below take
// two slots, and the header rows take three or four.
TMessageFormat<QString, QString, QString> MsgCstDefSchemaDb()
{
    return Message.Format<QString, QString, QString>(u"CST_DEF_SCHEMA_DB", u"%s%s Definizione schema della base dati%s",
                                                     u"%s%s Definition of the database schema%s");
}

TMessageFormat<QString, QString> MsgCstTitolettoArchivi()
{
    return Message.Format<QString, QString>(u"CST_TITOLETTO_ARCHIVI", u"%s%s Elenco archivi contenuti nella base dati:",
                                            u"%s%s List of archives list in the database");
}

TMessageFormat<QString, QString, QString, QString> MsgCstTabellaNomeClasseDes()
{
    return Message.Format<QString, QString, QString, QString>(u"CST_TABELLA_NOME_CLASSE_DES",
                                                              u"%s%s Nome tabella%sNome classe%sDescrizione",
                                                              u"%s%s Table Name%sClass name%sDescription");
}

TMessageFormat<QString, QString> MsgCstTitolettoTabMem()
{
    return Message.Format<QString, QString>(u"CST_TITOLETTO_TAB_MEM",
                                            u"%s%s Classi embedded contenute nella base dati:",
                                            u"%s%s Embedded classes in the database");
}

TMessageFormat<QString, QString> MsgCstTitolettoTabSys()
{
    return Message.Format<QString, QString>(u"CST_TITOLETTO_TAB_SYS", u"%s%s Classi di sistema:",
                                            u"%s%s System classes:");
}

TMessageFormat<QString, QString> MsgCstTitolettoStoredProc()
{
    return Message.Format<QString, QString>(u"CST_TITOLETTO_STORED_PROC",
                                            u"%s%s Elenco stored procedure contenute nella base dati:",
                                            u"%s%s List of stored procedures in the database");
}

TMessageFormat<QString, QString, QString, QString> MsgCstStoredProcDes()
{
    return Message.Format<QString, QString, QString, QString>(
        u"CST_STORED_PROC_DES", u"%s%s%s Nome Procedura%sDescrizione", u"%s%s%s Procedure name%sDescription");
}

TMessageFormat<QString, QString> MsgCstTitolettoVisteLogiche()
{
    return Message.Format<QString, QString>(u"CST_TITOLETTO_VISTE_LOGICHE",
                                            u"%s%s Elenco Viste logiche contenute nella base dati:",
                                            u"%s%s List of SQL views in the database:");
}

TMessageFormat<QString, QString> MsgCstTitolettoCampiMultilingua()
{
    return Message.Format<QString, QString>(u"CST_TITOLETTO_CAMPI_MULTILINGUA",
                                            u"%s%s Elenco tabelle e campi multilingua:",
                                            u"%s%s List of tables and localized fields:");
}

TMessageFormat<QString, QString, QString, QString> MsgCstVisteNomeDescrizione()
{
    return Message.Format<QString, QString, QString, QString>(
        u"CST_VISTE_NOME_DESCRIZIONE", u"%s%s%s Nome Vista%sDescrizione", u"%s%s%s SQL view name%sDescription");
}

TMessageFormat<QString, QString, QString, QString> MsgCstMultilinguaTabellaCampi()
{
    return Message.Format<QString, QString, QString, QString>(u"CST_MULTILINGUA_TABELLA_CAMPI",
                                                              u"%s%s%s Nome Tabella%sCampi multilingua",
                                                              u"%s%s%s Table name%sLocalized fields");
}

// Link caption padded with spaces; no slots.
QString MsgCstGo()
{
    return Message(u"CST_GO", u" Vai ", u" Go");
}

// Menu and function help: a list heading with a trailing slot, a menu heading with the container
// name in quotes, and two-slot headings for form fields and details.
TMessageFormat<QString, QString, QString> MsgCstElencoFunzioni()
{
    return Message.Format<QString, QString, QString>(u"CST_ELENCO_FUNZIONI", u"%s%s Elenco funzioni e procedure%s",
                                                     u"%s%s List of functions and procedures%s");
}

TMessageFormat<QString, QString, QString> MsgCstTitolettoMenu()
{
    return Message.Format<QString, QString, QString>(
        u"CST_TITOLETTO_MENU", u"%s%s Elenco voci di menù contenute in \"%s\":", u"%s%s List of menu items in \"%s\":");
}

TMessageFormat<QString, QString> MsgCstTitolettoDati()
{
    return Message.Format<QString, QString>(u"CST_TITOLETTO_DATI", u"%s%s Elenco campi in mappa:",
                                            u"%s%s List of form fields:");
}

TMessageFormat<QString, QString> MsgCstDettagli()
{
    return Message.Format<QString, QString>(u"CST_DETTAGLI", u"%s%s Elenco dettagli:", u"%s%s List of details:");
}

// Note line for a system table whose values are fixed; the same three-slot layout as the notes for
// embedded and system classes.
TMessageFormat<QString, QString, QString> MsgCstTabSistema()
{
    return Message.Format<QString, QString, QString>(
        u"CST_TAB_SISTEMA", u"%s%s Nota: %s I valori sono prefissati (non è possibile modificarli)",
        u"%s%s Note: %s Fixed values (cannot be changed)");
}

// Three slots and no words of its own. Both texts are the same, so the caller's arguments make up
// the whole line.
TMessageFormat<QString, QString, QString> MsgCstTitoloCampo()
{
    return Message.Format<QString, QString, QString>(u"CST_TITOLO_CAMPO", u"%s%s %s", u"%s%s %s");
}

// Slots are two leading ones, then the field name.
TMessageFormat<QString, QString, QString> MsgCstTitolettoPaginaCampo()
{
    return Message.Format<QString, QString, QString>(u"CST_TITOLETTO_PAGINA_CAMPO", u"%s%s Campo: %s",
                                                     u"%s%s Field: %s");
}

// Lower-case fragment with the type in %s. Unlike the help lines around it, it has no leading
// slots.
TMessageFormat<QString> MsgCstTipoCampo()
{
    return Message.Format<QString>(u"CST_TIPO_CAMPO", u"di tipo: %s", u"of type %s");
}

// Field help sentences. The reference and owner lines take the element in the fourth slot, while
// the required and localized lines have only the three leading slots.
TMessageFormat<QString, QString> MsgCstAppartieneFunzione()
{
    return Message.Format<QString, QString>(u"CST_APPARTIENE_FUNZIONE", u"%s%s Appartiene a: ", u"%s%s Belongs to: ");
}

TMessageFormat<QString, QString, QString, QString> MsgCstFuncCampo()
{
    return Message.Format<QString, QString, QString, QString>(u"CST_FUNC_CAMPO",
                                                              u"%s%s%s E' il riferimento ad un altro elemento: %s",
                                                              u"%s%s%s Is a reference to another element: %s");
}

TMessageFormat<QString, QString, QString, QString> MsgCstFuncOwner()
{
    return Message.Format<QString, QString, QString, QString>(u"CST_FUNC_OWNER",
                                                              u"%s%s%s E' il proprietario di questo dettaglio: %s",
                                                              u"%s%s%s Is the owner of this detail: %s");
}

// The length arrives as QString, not int, so the caller converts it first. With "40" the English
// line ends "May not be longer than 40 characters".
TMessageFormat<QString, QString, QString, QString> MsgCstLunghezzaCampo()
{
    return Message.Format<QString, QString, QString, QString>(u"CST_LUNGHEZZA_CAMPO",
                                                              u"%s%s%s Può essere lungo al massimo %s caratteri.",
                                                              u"%s%s%s May not be longer than %s characters");
}

TMessageFormat<QString, QString, QString> MsgCstCampoObbligatorio()
{
    return Message.Format<QString, QString, QString>(u"CST_CAMPO_OBBLIGATORIO", u"%s%s%s E' sempre obbligatorio.",
                                                     u"%s%s%s Is always required");
}

TMessageFormat<QString, QString, QString> MsgCstCampoTradotto()
{
    return Message.Format<QString, QString, QString>(u"CST_CAMPO_TRADOTTO", u"%s%s%s E' un campo multilingua.",
                                                     u"%s%s%s Is a localized field");
}

// The default-value sentence quotes the value. The min/max sentence takes the low bound in the
// fourth slot and the high bound in the fifth.
TMessageFormat<QString, QString, QString, QString> MsgCstValoreCampoDefault()
{
    return Message.Format<QString, QString, QString, QString>(
        u"CST_VALORE_CAMPO_DEFAULT", u"%s%s%s Il campo viene preimpostato con il valore \"%s\"",
        u"%s%s%s The field is preset with the value \"%s\"");
}

TMessageFormat<QString, QString, QString, QString, QString> MsgCstValoreCampoMinMax()
{
    return Message.Format<QString, QString, QString, QString, QString>(
        u"CST_VALORE_CAMPO_MINMAX", u"%s%s%s Potete inserire valori compresi tra %s e %s",
        u"%s%s%s Allowed values between %s and %s");
}

// Progress captions for help generation, one per kind of object. Each takes the object name, shown
// in quotes.
TMessageFormat<QString> MsgAssegnaHelpId()
{
    return Message.Format<QString>(u"MSG_ASSEGNA_HELP_ID", u"Riassegna ID Help degli elementi della tabella \"%s\"",
                                   u"reassign Help ID to table elements \"%s\"");
}

TMessageFormat<QString> MsgCreaHelpTabella()
{
    return Message.Format<QString>(u"MSG_CREA_HELP_TABELLA", u"Creazione Help della tabella \"%s\"",
                                   u"Creating Help for table \"%s\"");
}

TMessageFormat<QString> MsgCreaHelpVoceMenu()
{
    return Message.Format<QString>(u"MSG_CREA_HELP_VOCE_MENU", u"Creazione Help della voce di menu \"%s\"",
                                   u"Creating Help for menu item \"%s\"");
}

TMessageFormat<QString> MsgCreaHelpProcedure()
{
    return Message.Format<QString>(u"MSG_CREA_HELP_PROCEDURE", u"Creazione Help della procedura \"%s\"",
                                   u"Creating Help for procedure \"%s\"");
}

TMessageFormat<QString> MsgCreaHelpVista()
{
    return Message.Format<QString>(u"MSG_CREA_HELP_VISTA", u"Creazione Help della vista logica \"%s\"",
                                   u"Creating Help for SQL view \"%s\"");
}

TMessageFormat<QString> MsgCreaHelpMultilingua()
{
    return Message.Format<QString>(u"MSG_CREA_HELP_MULTILINGUA", u"Creazione Help multilingua per \"%s\"",
                                   u"Creating Help Localization for \"%s\"");
}

// Display names for the trigger kinds; plain texts.
QString MsgStrTrgGenerico()
{
    return Message(u"STR_TRG_GENERICO", u"Generico", u"Generic");
}

QString MsgStrTrgBiuAutoClassField()
{
    return Message(u"STR_TRG_BIU_AUTOCLASSFIELD", u"Aggiorna campi Class", u"AutoClass fields");
}

QString MsgStrTrgBiuServerSideAudit()
{
    return Message(u"STR_TRG_BIU_SERVERSIDEAUDIT", u"Audit lato-server", u"ServerSide audit");
}

QString MsgStrTrgAidAutoContainers()
{
    return Message(u"STR_TRG_AID_AUTOCONTAINERS", u"Aggiorna master container", u"Master Containers update");
}

// Display names for the points at which a script runs: before or after creating a table, and
// before or after creating the database.
QString MsgStrScriptBeforeCreateTable()
{
    return Message(u"STR_SCRIPT_BEFORECREATETABLE", u"Prima della creazione di una tabella",
                   u"Before creation of table");
}

QString MsgStrScriptAfterCreateTable()
{
    return Message(u"STR_SCRIPT_AFTERCREATETABLE", u"Dopo la creazione di una tabella", u"After creation of table");
}

QString MsgStrScriptBeforeCreateDb()
{
    return Message(u"STR_SCRIPT_BEFORECREATEDB", u"Prima della creazione del database", u"Before creation of database");
}

QString MsgStrScriptAfterCreateDb()
{
    return Message(u"STR_SCRIPT_AFTERCREATEDB", u"Dopo la creazione del database", u"After creation of database");
}

// Slots are the module name, then a caller-built description of what the module still holds. The
// rename and delete texts share this order.
TMessageFormat<QString, QString> MsgErrModuloConMembriRinominato()
{
    return Message.Format<QString, QString>(u"ERR_MODULO_CON_MEMBRI_RINOMINATO",
                                            u"Il modulo \"%s\" non può cambiare nome finché gli appartengono: %s",
                                            u"Module \"%s\" cannot be renamed while it still holds: %s");
}

TMessageFormat<QString, QString> MsgErrModuloConOggetti()
{
    return Message.Format<QString, QString>(u"ERR_MODULO_CON_OGGETTI",
                                            u"Il modulo \"%s\" non può essere cancellato: gli appartengono ancora %s",
                                            u"Module \"%s\" cannot be deleted: it still holds %s");
}

// Slots are the relation name, then the table name. The text explains that the table key covers
// CLASS and ID, so a relation on ID alone is not built. The next message reports dropping such a
// relation when the key changes.
TMessageFormat<QString, QString> MsgRelazioneSuSoloId()
{
    return Message.Format<QString, QString>(
        u"RELAZIONE_SU_SOLO_ID",
        u"Relazione \"%s\" non creata: con il supporto PermaObjects la chiave della tabella %s è su CLASS e ID, "
        u"non sul solo ID (la chiave esterna di un campo riferimento è creata dal supporto stesso)",
        u"Relation \"%s\" not built: with the PermaObjects support the key of table %s is on CLASS and ID, not on "
        u"ID alone (a reference field's foreign key is built by the support itself)");
}

TMessageFormat<QString, QString> MsgRelazioneSuSoloIdEliminata()
{
    return Message.Format<QString, QString>(
        u"RELAZIONE_SU_SOLO_ID_ELIMINATA",
        u"Relazione \"%s\" eliminata: la chiave della tabella %s passa dal solo ID a CLASS e ID, e la relazione non "
        u"può essere creata di nuovo",
        u"Relation \"%s\" dropped: the key of table %s changes from ID alone to CLASS and ID, and the relation cannot "
        u"be built again");
}

// Lookup errors for a module or a class name not found in the dictionary; one slot each.
TMessageFormat<QString> MsgErrModuloNonTrovato()
{
    return Message.Format<QString>(u"ERR_MODULO_NON_TROVATO",
                                   u"Errore: il modulo \"%s\" non esiste tra i moduli disponibili in questo dizionario",
                                   u"Error: module \"%s\" doesn't exists in module list of this dictionary");
}

TMessageFormat<QString> MsgErrClasseNonTrovata()
{
    return Message.Format<QString>(u"ERR_CLASSE_NON_TROVATA",
                                   u"Errore: la classe \"%s\" non esiste in questo dizionario",
                                   u"Error: class \"%s\" not found in this dictionary");
}

// Slots are the table or class, then the relation that refers to it.
TMessageFormat<QString, QString> MsgErrTabellaLookupRelNonEsiste()
{
    return Message.Format<QString, QString>(
        u"ERR_TABELLA_LOOKUP_REL_NON_ESISTE",
        u"La tabella %s a cui la relazione %s fa riferimento non esiste nel Repository.",
        u"Class %s referenced by the relation %s not found in this dictionary");
}

// The text names "M" and "E" as the accepted values, so any change to that set must be made in
// both language texts as well.
QString MsgErrLayoutObjMappaErrato()
{
    return Message(u"ERR_LAYOUT_OBJ_MAPPA_ERRATO", u"L'oggetto del layout è errato (deve essere \"M\" o \"E\")",
                   u"The subject of the layout is wrong (must be \"M\" or \"E\")");
}

// Plain text for a layout type that is not accepted.
QString MsgErrLayoutStdErrato()
{
    return Message(u"ERR_LAYOUT_STD_ERRATO", u"Il tipo di layout è errato", u"Layout type is wrong");
}

// Caption for the current module's objects. MsgDelModulo below starts with a space, so it can be
// appended right after another text, with the module name in %s.
QString MsgStrOggetti()
{
    return Message(u"STR_OGGETTI", u"Oggetti del modulo corrente", u"Objects of current module");
}

TMessageFormat<QString> MsgDelModulo()
{
    return Message.Format<QString>(u"DEL_MODULO", u" del modulo/Unit %s", u" of module/Unit %s");
}

// The %s is a caller-built list of the imported class names.
TMessageFormat<QString> MsgImportateClassi()
{
    return Message.Format<QString>(u"IMPORTATE_CLASSI", u"Classi importate con successo: %s",
                                   u"Classes succesfully imported: %s");
}

// The %s is the folder where the new repository would be created; the text is phrased as a
// question for confirmation.
TMessageFormat<QString> MsgConfermaCreazioneRepository()
{
    return Message.Format<QString>(u"CONFERMA_CREAZIONE_REPOSITORY",
                                   u"Confermi creazione nuovo repository nella cartella \"%s\"?",
                                   u"Confirm creation of new repository into folder \"%s\"?");
}

// Four slots, in order: table, field, container and class.
TMessageFormat<QString, QString, QString, QString> MsgErrRiferimentoContenitore()
{
    return Message.Format<QString, QString, QString, QString>(
        u"ERR_RIFERIMENTO_CONTENITORE",
        u"Errore: Tabella \"%s\", campo \"%s\": riferimento al contenitore \"%s\" della classe \"%s\" errato",
        u"Error: Table \"%s\", field \"%s\": the reference to container \"%s\" of class \"%s\" is wrong");
}

// Captions for the three kinds of table: ordinary, embedded and system.
QString MsgStrArchivio()
{
    return Message(u"STR_ARCHIVIO", u"Tabella/Classe", u"Class/Table");
}

QString MsgStrTabellaInMemoria()
{
    return Message(u"STR_TABELLA_IN_MEMORIA", u"Tabella/Classe embedded", u"Embedded Class/Table");
}

QString MsgStrTabellaDiSistema()
{
    return Message(u"STR_TABELLA_DI_SISTEMA", u"Tabella di Sistema", u"System table");
}

// Plain text for a missing field definition. MsgErrorRetrievingFieldInfo below takes table and
// field, which both of its texts join as table.field.
QString MsgErrorFieldDefNotAssigned()
{
    return Message(u"ERROR_FIELDDEF_NOT_ASSIGNED", u"Errore in creazione campo: FieldDef non è assegnato",
                   u"Error building field definition string: FieldDef is not assigned");
}

TMessageFormat<QString, QString> MsgErrorRetrievingFieldInfo()
{
    return Message.Format<QString, QString>(u"ERROR_RETRIEVING_FIELD_INFO",
                                            u"Impossibile recuperare le informazioni di definizione del campo %s.%s",
                                            u"Cannot retrieve definition informations for field %s.%s");
}

// Plain text for a field whose reference class or table is not set.
QString MsgErrReferenceRequired()
{
    return Message(u"ERR_REFERENCE_REQUIRED", u"Tabella/Classe di riferimento non specificata!",
                   u"Class/Table reference not specified");
}

// Slots are file, then module. The text reports that the file's object was added to the module
// that did not list it.
TMessageFormat<QString, QString> MsgClasseAdottata()
{
    return Message.Format<QString, QString>(
        u"MSG_CLASSE_ADOTTATA",
        u"Il file \"%s\" non era elencato dal modulo \"%s\": il suo oggetto è stato aggiunto al modulo",
        u"The file \"%s\" was not listed by the module \"%s\": its object was added to the module");
}
// Slots are the file, then the module that the file names. The text says both that no module lists
// the file and that the named module does not keep its files in its own folder.
TMessageFormat<QString, QString> MsgErrFileNonElencato()
{
    return Message.Format<QString, QString>(
        u"ERR_FILE_NON_ELENCATO",
        u"Il file \"%s\" non è elencato da alcun modulo, e il modulo che nomina (\"%s\") non tiene i suoi "
        u"file nella sua cartella",
        u"The file \"%s\" is listed by no module, and the module it names (\"%s\") does not keep its files in "
        u"its folder");
}

}  // namespace corvix::WexgGlobal
