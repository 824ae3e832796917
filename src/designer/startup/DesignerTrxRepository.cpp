/*
 * Fills a translation repository folder with English for the designer's windows.
 * HarvestTranslationRepository first creates the folder and writes the definition list, which
 * names each translated class, property and kind. It then points the translator at the folder,
 * with English as the target and Italian as the source, and constructs each window and the main
 * data module once to collect their names. For each name it runs FillEnglish over that name's
 * English file. FillEnglish fills every untranslated record through WindowTextInEnglish, which
 * looks in a fixed Italian-to-English table and falls back to DataModuleTextInEnglish. Originals
 * with no English are returned, and the translator's previous folder and language are set back on
 * every exit.
 */
#include "DesignerTrxRepository.h"

#include "DCorvix.h"
#include "DesignerStartup.h"
#include "FAboutWexmoor.h"
#include "FDBStructureEnt.h"
#include "FDbManager.h"
#include "FDefIndiceEnt.h"
#include "FElencoCampiEnt.h"
#include "FElencoModelliEnt.h"
#include "FElencoTabelleEnt.h"
#include "FLogResult.h"
#include "FLogin.h"
#include "FProgressForm.h"
#include "FSplash.h"
#include "FWexmoorEnt.h"
#include "Files.h"
#include "Object.h"
#include "VtFormTranslator.h"
#include "VtMultiLanguage.h"
#include "VtTrxClientDataSet.h"
#include "db/Fields.h"

#include <QHash>

#include <tuple>

namespace corvix {

namespace {

// Built once, on the first call, through a function-local static. Keys are the exact window texts,
// with their & accelerators, trailing spaces and line breaks. Lookup is exact and case-sensitive,
// so "Campi disponibili: " with its trailing space matches but "Campi disponibili:" would not.
// Many pairs map a text to itself, so text that is already English counts as found rather than
// missing.
const QHash<QString, QString>& EnglishTexts()
{
    // The lambda runs in place, so the table is filled within the static's initialisation and is
    // never changed afterwards.
    static const QHash<QString, QString> texts = [] {
        // The list entries, such as "Mappa\r\nElenco\r\n", are keyed by the whole list text with
        // \r\n after each item. That is the form the radio group's Items reader in
        // RegisterDesignerTrxClasses produces, so one pair translates all of a group's items.
        const std::pair<const char*, const char*> pairs[] = {
            {"Operazione in corso... [Esc] per annullare", "Operation in progress... [Esc] to cancel"},
            {"Operazione", "Operation"},
            {"Descrizione", "Description"},
            {"Login database", "Database login"},
            {"Accesso al Database", "Database access"},
            {"Nome utente", "User name"},
            {"Password", "Password"},
            {"OK", "OK"},
            {"Annulla", "Cancel"},
            {"Risultati", "Results"},
            {"Chiudi", "Close"},
            {"S&alva", "S&ave"},
            {"&Carica", "&Load"},
            {"Stampa", "Print"},
            {"Visualizza WARNING", "Show WARNINGS"},
            {"Salva il Log", "Save the log"},
            {"Carica un log salvato", "Load a saved log"},
            {"Solo testo (*.txt)|*.txt|Tutti i file (*.*)|*", "Text only (*.txt)|*.txt|All files (*.*)|*"},
            {"Versione %d.%d.%d", "Version %d.%d.%d"},
            {"Caricamento in corso... attendere.", "Loading, please wait..."},
            {"Definizione campi dell'indice", "Index fields"},
            {"Campi disponibili: ", "Available fields:"},
            {"Campi utilizzati:", "Used fields:"},
            {"Aggiungi", "Add"},
            {"Aggiunge il campo all'indice", "Adds the field to the index"},
            {"Rimuovi", "Remove"},
            {"Rimuove il campo dall'indice", "Removes the field from the index"},
            {"Conferma e esci", "Confirm and close"},
            {"Abbandona e esci", "Discard and close"},
            {"Informazioni", "About"},
            {"Tutti i diritti riservati", "All rights reserved"},
            {"Selezione Modulo per la classe", "Module of the class"},
            {"Elenco Tabelle", "Tables"},
            {"Elenco Campi di una tabella", "Fields of a table"},
            {"Ricerca nome", "Search by name"},
            {"Ricerca descrizione", "Search by description"},
            {"Ricerca nome classe", "Search by class name"},
            {"Ricerca nome tabella", "Search by table name"},
            {"Seleziona", "Select"},
            {"Nome", "Name"},
            {"Ubicazione", "Location"},
            {"Nome classe", "Class name"},
            {"Nome fisico tabella", "Table name"},
            {"Descrizione Tabella", "Table description"},
            {"ID Help", "Help ID"},
            {"Nome Fisico Campo", "Field name"},
            {"Descrizione Estesa", "Long description"},
            {"Attributo", "Attribute"},
            {"Tipo", "Type"},
            {"Tabella di riferimento", "Referenced table"},
            {"Classe di riferimento", "Referenced class"},
            // The database structure window.
            {"Database", "Database"},
            {"Gestione Database", "Database management"},
            {"Elenco database", "Database list"},
            {"Riepilogo", "Summary"},
            {"Strutture dati", "Data structures"},
            {"Colonne", "Columns"},
            {"Indici", "Indexes"},
            {"Dati", "Data"},
            {"Opzioni di aggiornamento database", "Database update options"},
            {"Supporto PermaObjects", "PermaObjects support"},
            {"PO Blob streaming in XML", "PO Blob streaming in XML"},
            {"Elimina/Ricrea Viste", "Drop/Recreate views"},
            {"Elimina/Ricrea Relazioni", "Drop/Recreate relations"},
            {"Usa \"Alter Table\"", "Use \"Alter Table\""},
            {"Esegue Scripts SQL", "Run SQL scripts"},
            {"Elimina/Ricrea Triggers", "Drop/Recreate triggers"},
            {"Elimina/Ricrea Stored Proc.", "Drop/Recreate stored proc."},
            {"Solo creazione script SQL", "SQL script only"},
            {"Supporto Multilingua", "Multi-language support"},
            {"solo tabella corrente:", "current table only:"},
            {"Solo modulo corrente:", "Current module only:"},
            {"Leggi file connessioni", "Read connections file"},
            {"Leggi file delle connessioni disponibili", "Read the file of the available connections"},
            {"Connetti", "Connect"},
            {"Connetti al database", "Connect to the database"},
            {"Disconnetti", "Disconnect"},
            {"Disconnetti dal database", "Disconnect from the database"},
            {"Verifica database", "Verify database"},
            {"Verifica struttura database", "Verify the database structure"},
            {"Creazione database", "Create database"},
            {"Creazione/aggiornamento struttura database", "Create or update the database structure"},
            {"Svuota tabella/database", "Empty table/database"},
            {"Svuota tabella o l'intero database", "Empty the table or the whole database"},
            {"Cancella tabella/database", "Delete table/database"},
            {"Cancella tabella o l'intero database", "Delete the table or the whole database"},
            {"Crea Triggers", "Create triggers"},
            {"Crea Triggers SQL", "Create SQL triggers"},
            {"Elimina Triggers", "Drop triggers"},
            {"Elimina Triggers SQL", "Drop SQL triggers"},
            {"Crea Stored Procedures", "Create stored procedures"},
            {"Elimina Stored Procedures", "Drop stored procedures"},
            {"Crea Viste", "Create views"},
            {"Crea viste logiche", "Create logical views"},
            {"Elimina viste", "Drop views"},
            {"Elimina viste logiche", "Drop logical views"},
            {"Crea relazioni", "Create relations"},
            {"Crea relazioni (foreign keys)", "Create relations (foreign keys)"},
            {"Elimina relazioni", "Drop relations"},
            {"Elimina relazioni (foreign keys)", "Drop relations (foreign keys)"},
            {"Date: da Zero a Null", "Dates: from zero to Null"},
            {"Trasforma le Date Zero in Null", "Turn zero dates into Null"},
            {"Visualizza log", "Show log"},
            {"Vializza ultimo log", "Show the last log"},
            {"Visualizza Script SQL", "Show SQL script"},
            {"Visualizza lo script SQL generato", "Show the generated SQL script"},
            {"Importa struttura nel dizionario", "Import structure into the dictionary"},
            {"Importa la struttura delle tabelle selezionate nel dizionario",
             "Import the structure of the selected tables into the dictionary"},
            {"Esporta tabella XML", "Export XML table"},
            {"Esporta tabella come clientdataset XML", "Export the table as an XML client dataset"},
            {"Importa tabella XML", "Import XML table"},
            {"Importa tabella Clientdataset XML", "Import an XML client dataset table"},
            {"Ricerca", "Search"},
            {"Ricerca in tabella", "Search in the table"},
            {"Esci", "Exit"},
            {"ClientDataSet XML (*.xml)|*.xml|ClientDataSet (*.cds)|*.cds",
             "ClientDataSet XML (*.xml)|*.xml|ClientDataSet (*.cds)|*.cds"},
            // The SQL console: its query commands are Italian, the rest of it English already.
            {"Salva come...", "Save as..."},
            {"Esegui la query", "Run query"},
            {"Esegui Script", "Run script"},
            {"Esegui pi\u00f9 interrogazioni SQL in sequenza", "Run several SQL statements in sequence"},
            {"Commit operazioni", "Commit"},
            {"Salva le operazioni (SQL commit)", "Save the operations (SQL commit)"},
            {"Rollback operazioni", "Rollback"},
            {"Annulla le operazioni (SQL Rollback)", "Discard the operations (SQL rollback)"},
            {"Veltrane Database Manager", "Veltrane Database Manager"},
            {"Database List", "Database List"},
            {"Summary", "Summary"},
            {"Data structure", "Data structure"},
            {"Show fields, indexes and data of selected table/view",
             "Show fields, indexes and data of selected table/view"},
            {"Columns", "Columns"},
            {"Indexes", "Indexes"},
            {"Data", "Data"},
            {"SQL Script", "SQL Script"},
            {"Query results", "Query results"},
            {"Messages", "Messages"},
            {"&Open configuration...", "&Open configuration..."},
            {"Open connection ini file...", "Open connection ini file..."},
            {"Connect", "Connect"},
            {"Disconnect", "Disconnect"},
            {"Close results", "Close results"},
            {"Open...", "Open..."},
            {"Open an SQL script...", "Open an SQL script..."},
            {"Save an SQL script as...", "Save an SQL script as..."},
            {"Apply Updates", "Apply Updates"},
            {"Undo", "Undo"},
            {"E&xit", "E&xit"},
            {"Exit window", "Exit window"},
            {"Cut", "Cut"},
            {"Copy", "Copy"},
            {"Paste", "Paste"},
            {"Connection ini file (.ini)|*.ini|All files|*.*", "Connection ini file (.ini)|*.ini|All files|*.*"},
            {"SQL script (.sql)|*.sql|All files|*.*", "SQL script (.sql)|*.sql|All files|*.*"},
            // The main window.
            {"Corvix", "Corvix"},
            {"Cartella dati...", "Data folder..."},
            {"Attiva/Disattiva filtro", "Filter on/off"},
            {"Cambia font", "Change font"},
            {"Nuovo", "New"},
            {"Modifica", "Edit"},
            {"Cancella", "Delete"},
            {"Conferma", "Confirm"},
            {"Primo record", "First record"},
            {"Record precedente", "Previous record"},
            {"Record successivo", "Next record"},
            {"Ultimo record", "Last record"},
            {"Aggiorna", "Refresh"},
            {"Visualizza log file", "View log file"},
            {"Aggiorna Help file", "Update help file"},
            {"Genera classi PermaObject", "Generate PermaObject classes"},
            {"Stampa...", "Print..."},
            {"Gestione strutture dati", "Data structures"},
            {"Gestione dati/scripting SQL", "Data/SQL scripting"},
            {"Definizione indice", "Index definition"},
            {"Definizione campi sorgenti", "Source fields definition"},
            {"Definizione campi lookup", "Lookup fields definition"},
            {"Sposta giù", "Move down"},
            {"Sposta sù", "Move up"},
            {"Icone grandi", "Large icons"},
            {"Icone piccole", "Small icons"},
            {"Vai alla tabella referenziata", "Go to referenced table"},
            {"Risali", "Go to parent"},
            {"Indietro", "Back"},
            {"Avanti", "Forward"},
            {"Vai a", "Go to"},
            {"Aiuto...", "Help..."},
            {"Sposta in modulo...", "Move to module..."},
            {"Duplica Classe/Tabella", "Duplicate class/table"},
            {"Esporta in Excel", "Export to Excel"},
            {"Importa Classe", "Import class"},
            {"Modulo precedente", "Previous module"},
            {"Modulo successivo", "Next module"},
            {"Cambia lingua", "Change language"},
            {"Filtra tabella/classe...", "Filter table/class..."},
            {"Cambia stile", "Change style"},
            {"File", "File"},
            {"Operazioni", "Operations"},
            {"Record", "Record"},
            {"Aiuto", "Help"},
            {"Informazioni ...", "About ..."},
            {"Guida di Corvix e Qexora...", "Corvix and Qexora guide..."},
            {"Guida di Corvix e Qexora", "Corvix and Qexora guide"},
            {"References\r\nDates\r\nIntegers\r\nCurrencies\r\nFloats\r\nStrings\r\n",
             "References\r\nDates\r\nIntegers\r\nCurrencies\r\nFloats\r\nStrings\r\n"},
            {"Normal\r\nUpperCase\r\nLowerCase\r\n", "Normal\r\nUpperCase\r\nLowerCase\r\n"},
            {"Mappa\r\nElenco\r\n", "Form\r\nList\r\n"},
            {"Left-Middle\r\nTop-Left\r\nCustom\r\n", "Left-Middle\r\nTop-Left\r\nCustom\r\n"},
            {"In cascata\r\nBloccata\r\n", "Cascade\r\nRestrict\r\n"},
            {"Moduli/Units", "Modules/Units"},
            {"Classi/Tabelle", "Classes/Tables"},
            {"Attributi/Campi", "Attributes/Fields"},
            {"Indici SQL aggiuntivi", "Additional SQL indexes"},
            {"Layouts mappe/elenchi", "Form/list layouts"},
            {"Relazioni SQL aggiuntive", "Additional SQL relations"},
            {"Triggers SQL", "SQL triggers"},
            {"Procedure SQL", "SQL procedures"},
            {"Viste SQL", "SQL views"},
            {"Scripts SQL", "SQL scripts"},
            {"Interface Uses", "Interface Uses"},
            {"Interface Consts", "Interface Consts"},
            {"ResourceStrings", "ResourceStrings"},
            {"Implementation Uses", "Implementation Uses"},
            {"Elenco oggetti del dizionario gestiti dal questo modulo", "Dictionary objects managed by this module"},
            {"Ripara", "Repair"},
            {"Embedded", "Embedded"},
            {"Classe di sistema (i dati vengono gestiti in formato XML nella cartella CONFIG)",
             "System class (its data is kept as XML in the CONFIG folder)"},
            {"Non editabile", "Read-only"},
            {"Obbligatorio", "Required"},
            {"Nascosto", "Hidden"},
            {"Multilingua", "Multilanguage"},
            {"Tipo Multivalore", "Multi-value type"},
            {"References", "References"},
            {"Dates", "Dates"},
            {"Integers", "Integers"},
            {"Currencies", "Currencies"},
            {"Floats", "Floats"},
            {"Strings", "Strings"},
            {"Tipo valore", "Value case"},
            {"Normal", "Normal"},
            {"UpperCase", "UpperCase"},
            {"LowerCase", "LowerCase"},
            {"Univoco", "Unique"},
            {"Discendente", "Descending"},
            {"Sensibile alle maiuscole", "Case sensitive"},
            {"Oggetto del Layout", "Layout object"},
            {"Mappa", "Form"},
            {"Elenco", "List"},
            {"Standard Layout", "Standard layout"},
            {"Left-Middle", "Left-Middle"},
            {"Top-Left", "Top-Left"},
            {"Custom", "Custom"},
            {"Aggiornamento", "Update"},
            {"Cancellazione", "Delete"},
            {"In cascata", "Cascade"},
            {"Bloccata", "Restrict"},
            {"Attiva", "Active"},
            {"Verifica in creazione", "Check on creation"},
            {"Corpo del Trigger Firebird", "Firebird trigger body"},
            {"Corpo del Trigger MS-SQL", "MS-SQL trigger body"},
            {"Corpo del Trigger Oracle", "Oracle trigger body"},
            {"Corpo del Trigger DB2", "DB2 trigger body"},
            {"Corpo della procedura Firebird", "Firebird procedure body"},
            {"Corpo della procedura MS-SQL", "MS-SQL procedure body"},
            {"Corpo della procedura Oracle", "Oracle procedure body"},
            {"Corpo della procedura DB2", "DB2 procedure body"},
            {"Corpo della Vista Firebird", "Firebird view body"},
            {"Corpo della vista MS-SQL", "MS-SQL view body"},
            {"Corpo della vista Oracle", "Oracle view body"},
            {"Corpo della Vista DB2", "DB2 view body"},
            {"Corpo dello script Firebird", "Firebird script body"},
            {"Corpo dello script MS-SQL", "MS-SQL script body"},
            {"Corpo dello script Oracle", "Oracle script body"},
            {"Corpo dello script DB2", "DB2 script body"},
        };
        QHash<QString, QString> table;
        // Both sides are decoded as UTF-8 so the accented texts match the QString originals. If an
        // Italian key occurred twice, insert would keep the later pair.
        for (const auto& [italian, english] : pairs)
            table.insert(QString::fromUtf8(italian), QString::fromUtf8(english));
        return table;
    }();
    return texts;
}

// The definition list: the class, property and kind of every translated text of the windows.
void WriteDefinitions(const QString& folder)
{
    TCDSTrxPropList list;
    // The folder must already end with a path delimiter, because the file name is joined by plain
    // concatenation; HarvestTranslationRepository ensures this.
    list.SetFileName(folder + QStringLiteral("TrxDefine.xml"));
    list.OpenCDS();
    // The list is written whole each time: a repository harvested before starts it again.
    list.EmptyDataSet();
    // Each tuple is a class name, a property name and a kind. TRadioGroup's Items uses pkStrings,
    // the kind under which RegisterDesignerTrxClasses installs the group's reader and writer.
    const std::tuple<const char*, const char*, int> records[] = {
        {"TForm", "Caption", pkText},
        {"TLabel", "Caption", pkText},
        {"TButton", "Caption", pkText},
        {"TCheckBox", "Caption", pkText},
        {"TGroupBox", "Caption", pkText},
        {"TAction", "Caption", pkText},
        {"TAction", "Hint", pkText},
        {"TLabeledEdit", "EditLabel", pkLabel},
        {"TVtXListBox", "BoundCaption", pkText},
        {"TVtXEdit", "BoundCaption", pkText},
        {"TOpenDialog", "Title", pkText},
        {"TOpenDialog", "Filter", pkText},
        {"TTabSheet", "Caption", pkText},
        {"TPopupMenu", "Caption", pkText},
        {"TRadioGroup", "Items", pkStrings},
        {"TField", "DisplayLabel", pkText},
    };
    // One record per tuple, appended in the order listed.
    for (const auto& [cls, property, kind] : records)
        list.AppendRecord({QString::fromLatin1(cls), QString::fromLatin1(property), kind});
    list.SaveReformatXMLUTF8(true);
}

// Gives each record without a translation the English of its original.
QStringList FillEnglish(const QString& fileName)
{
    // Collects one entry per record that lacks English, so the same original can appear more than
    // once across records or files.
    QStringList missing;
    auto file = TCDSTranslator::CreateCDSTranslator(nullptr, fileName, mlEnglish);
    file->OpenCDS();
    // Walks every record of the English file from the first to the end, leaving out none but those
    // skipped below.
    for (file->First(); !file->Eof(); file->Next()) {
        // Records flagged as deleted are left as they are and never reported as missing.
        if (file->DeletedField()->AsBoolean())
            continue;
        const QString original = file->OrigValueField()->AsString();
        // Empty originals, and records that already have a translation, are skipped. A translation
        // made by hand therefore survives a later harvest, which only fills the gaps.
        if (original.isEmpty() || !file->TrxField()->AsString().isEmpty())
            continue;
        // For example, an original "Chiudi" gets "Close" and "Password" gets "Password". A text
        // found in neither this table nor the data module's is left empty and reported.
        const QString english = WindowTextInEnglish(original);
        if (english.isEmpty()) {
            missing << original;
            continue;
        }
        // Writes the English text into the record together with the tsTradotto status.
        file->SetRecordValues(tsTradotto, std::nullopt, english);
    }
    // The file is saved even when nothing changed or every lookup failed.
    file->SaveReformatXMLUTF8(true);
    return missing;
}

}  // namespace

// The windows' table is searched first. An empty answer means the text was not found, and only
// then is the data module's lookup asked. "Risultati" gives "Results" without reaching
// DataModuleTextInEnglish.
QString WindowTextInEnglish(const QString& italian)
{
    const QString english = EnglishTexts().value(italian);
    return english.isEmpty() ? DataModuleTextInEnglish(italian) : english;
}

QStringList HarvestTranslationRepository(const QString& folder)
{
    // The trailing delimiter lets WriteDefinitions append the definition list's file name directly
    // to the folder.
    const QString repository = IncludeTrailingPathDelimiter(folder);
    // The repository folder must exist before the definition list is saved into it.
    ForceDirectories(repository);
    WriteDefinitions(repository);
    // Registers the class names and the radio group's Items handling before any window below is
    // built, whatever start-up the caller has run.
    RegisterDesignerTrxClasses();
    const TAppLanguage language = GetCurrentLanguage();
    const QString previous = RepositoryPath();
    // The current repository path and language are captured first. The guard then sets them back,
    // with Italian as the source, on every exit, including an exception from a window's
    // construction.
    auto restore = Finally([&] { InitTranslator(previous, language, false, mlItalian); });
    // From here until the guard runs, the translator uses the harvested folder with English as the
    // target and Italian as the source.
    InitTranslator(repository, mlEnglish, true, mlItalian);
    QStringList names;
    {
        TSplashForm splash;
        TfmLogResult logResult;
        TfmProgressForm progress;
        TfmLoginDB login;
        TfmDefIndice defIndice;
        TfmAboutCorvix about;
        TfmElencoModelli elencoModelli;
        TfmElencoTabelle elencoTabelle;
        TfmElencoCampi elencoCampi;
        TfmWexmoorEnt main;
        TfmDBStructureEnt dbStructure;
        TfmDbManager dbManager;
        // Collects the objectName of each of the twelve windows. These names choose the per-window
        // files that FillEnglish works on.
        for (QWidget* form :
             std::initializer_list<QWidget*>{&splash, &logResult, &progress, &login, &defIndice, &about, &elencoModelli,
                                             &elencoTabelle, &elencoCampi, &main, &dbStructure, &dbManager})
            names << form->objectName();
        // The about box's first level is the library's box.
        names << QStringLiteral("fmVtAbout");
        // The data module's texts have their own file, found by the module's Name.
        TdmCorvix dataModule;
        names << dataModule.Name();
    }
    QStringList missing;
    // One English file per collected name, with the missing texts of all files joined in the order
    // of the names.
    for (const QString& name : names)
        missing << FillEnglish(TrxFormFileName(repository, mlEnglish, name));
    // An empty list means every text found its English; the harvest program's exit code depends on
    // this.
    return missing;
}

}  // namespace corvix
