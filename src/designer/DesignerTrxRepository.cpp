/*
 * Builds the English translation repository of the designer's windows in a given folder.
 * HarvestTranslationRepository writes the property definition list, registers the designer's
 * classes, points the translator at the folder in English, and constructs every window and the
 * data module inside a block, collecting their names. Once the block has destroyed them, each
 * window's English file is walked, and every untranslated original gets its English from
 * WindowTextInEnglish, which tries the Italian-to-English table here before two other lookups. The
 * translator is put back on its former path and language through Finally, and the originals that
 * found no English are returned.
 */
#include "DesignerTrxRepository.h"

#include "DCorvix.h"
#include "DesignerStartup.h"
#include "FAboutWexmoor.h"
#include "FDBStructureEnt.h"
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

// Built once, on the first call, and then shared. Keys are the Italian texts exactly as the
// windows show them, with accelerator ampersands, filter bars and spacing, so "Campi disponibili:
// " matches only with its trailing space.
const QHash<QString, QString>& EnglishTexts()
{
    static const QHash<QString, QString> texts = [] {
        // Each pair holds the Italian original first and the English second; both are read as
        // UTF-8.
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
        };
        // QHash::insert replaces an existing key, so if an Italian text appeared twice the later
        // pair would win.
        QHash<QString, QString> table;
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
    // The file name is appended to the folder as it stands, so the folder must already end in a
    // path delimiter, as HarvestTranslationRepository makes sure.
    list.SetFileName(folder + QStringLiteral("TrxDefine.xml"));
    list.OpenCDS();
    // The list is written whole each time: a repository harvested before starts it again.
    list.EmptyDataSet();
    // Each record is a class name, one of its properties and the kind of text it holds: pkText for
    // captions, hints, titles and filters, pkLabel for a labelled edit's EditLabel, and pkStrings
    // for a radio group's item list.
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
    // Records are appended in the table's order; the class and property names are ASCII, hence
    // read as Latin-1.
    for (const auto& [cls, property, kind] : records)
        list.AppendRecord({QString::fromLatin1(cls), QString::fromLatin1(property), kind});
    // The emptied and refilled list is saved back in full as UTF-8 XML.
    list.SaveReformatXMLUTF8(true);
}

// Gives each record without a translation the English of its original.
QStringList FillEnglish(const QString& fileName)
{
    // Holds one entry per record that found no English, so an original left untranslated in
    // several records of the file is listed once for each.
    QStringList missing;
    // Opens the window's English file through the translator's own data set, with no owner.
    auto file = TCDSTranslator::CreateCDSTranslator(nullptr, fileName, mlEnglish);
    file->OpenCDS();
    // Walks every record from the first to the last.
    for (file->First(); !file->Eof(); file->Next()) {
        if (file->DeletedField()->AsBoolean())
            continue;
        const QString original = file->OrigValueField()->AsString();
        // A record with no original has nothing to translate, and one whose translation is already
        // set is kept, so an English text edited by hand survives a new harvest.
        if (original.isEmpty() || !file->TrxField()->AsString().isEmpty())
            continue;
        const QString english = WindowTextInEnglish(original);
        // An original that no source knows is reported, and its record stays untranslated rather
        // than getting an empty translation.
        if (english.isEmpty()) {
            missing << original;
            continue;
        }
        // For example, an original "Chiudi" gets "Close" and is marked tsTradotto.
        file->SetRecordValues(tsTradotto, std::nullopt, english);
    }
    // The file is saved even when no record changed.
    file->SaveReformatXMLUTF8(true);
    return missing;
}

}  // namespace

// Tries three sources in turn and stops at the first non-empty answer: the table above, then
// MainWindowTextInEnglish, then DataModuleTextInEnglish, whose answer is returned as it is.
// QHash::value gives an empty string for an absent key, so an absent text and one mapped to empty
// both move on. "Annulla" answers "Cancel" from the table without reaching the other two.
QString WindowTextInEnglish(const QString& italian)
{
    QString english = EnglishTexts().value(italian);
    if (english.isEmpty())
        english = MainWindowTextInEnglish(italian);
    return english.isEmpty() ? DataModuleTextInEnglish(italian) : english;
}

QStringList HarvestTranslationRepository(const QString& folder)
{
    // Makes sure the folder ends in a delimiter, since WriteDefinitions appends its file name to
    // it directly.
    const QString repository = IncludeTrailingPathDelimiter(folder);
    // The folder is created, with any missing parents, before anything is written into it.
    ForceDirectories(repository);
    WriteDefinitions(repository);
    RegisterDesignerTrxClasses();
    // The current language and repository are read before the translator is switched, so the
    // lambda given to Finally can put both back, with Italian as the fourth argument as in the
    // switch below.
    const TAppLanguage language = GetCurrentLanguage();
    const QString previous = RepositoryPath();
    auto restore = Finally([&] { InitTranslator(previous, language, false, mlItalian); });
    // From here the translator works on the new repository in English, with its third argument
    // true where the restoring call passes false.
    InitTranslator(repository, mlEnglish, true, mlItalian);
    QStringList names;
    {
        // The windows and the data module live only in this block: all are destroyed at its end,
        // before any of their English files is opened below.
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
        // Names are taken from objectName, which each window sets when it is built; the list's
        // order is the order in which the files are filled.
        for (QWidget* form :
             std::initializer_list<QWidget*>{&splash, &logResult, &progress, &login, &defIndice, &about, &elencoModelli,
                                             &elencoTabelle, &elencoCampi, &main, &dbStructure})
            names << form->objectName();
        // The about box's first level is the library's box.
        names << QStringLiteral("fmVtAbout");
        // The data module's name is read through its Name method and joins the windows' names.
        TdmCorvix dataModule;
        names << dataModule.Name();
    }
    QStringList missing;
    // Each name gives one English file in the repository. The missing originals of all files are
    // joined, so the same text can appear once for each file that lacks it.
    for (const QString& name : names)
        missing << FillEnglish(TrxFormFileName(repository, mlEnglish, name));
    return missing;
}

}  // namespace corvix
