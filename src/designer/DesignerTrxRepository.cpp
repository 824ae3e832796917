#include "DesignerTrxRepository.h"

#include "DCorvix.h"
#include "DesignerStartup.h"
#include "FAboutWexmoor.h"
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

const QHash<QString, QString>& EnglishTexts()
{
    static const QHash<QString, QString> texts = [] {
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
        };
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
    list.SetFileName(folder + QStringLiteral("TrxDefine.xml"));
    list.OpenCDS();
    // The list is written whole each time: a repository harvested before starts it again.
    list.EmptyDataSet();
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
    for (const auto& [cls, property, kind] : records)
        list.AppendRecord({QString::fromLatin1(cls), QString::fromLatin1(property), kind});
    list.SaveReformatXMLUTF8(true);
}

// Gives each record without a translation the English of its original.
QStringList FillEnglish(const QString& fileName)
{
    QStringList missing;
    auto file = TCDSTranslator::CreateCDSTranslator(nullptr, fileName, mlEnglish);
    file->OpenCDS();
    for (file->First(); !file->Eof(); file->Next()) {
        if (file->DeletedField()->AsBoolean())
            continue;
        const QString original = file->OrigValueField()->AsString();
        if (original.isEmpty() || !file->TrxField()->AsString().isEmpty())
            continue;
        const QString english = WindowTextInEnglish(original);
        if (english.isEmpty()) {
            missing << original;
            continue;
        }
        file->SetRecordValues(tsTradotto, std::nullopt, english);
    }
    file->SaveReformatXMLUTF8(true);
    return missing;
}

}  // namespace

QString WindowTextInEnglish(const QString& italian)
{
    QString english = EnglishTexts().value(italian);
    if (english.isEmpty())
        english = MainWindowTextInEnglish(italian);
    return english.isEmpty() ? DataModuleTextInEnglish(italian) : english;
}

QStringList HarvestTranslationRepository(const QString& folder)
{
    const QString repository = IncludeTrailingPathDelimiter(folder);
    ForceDirectories(repository);
    WriteDefinitions(repository);
    RegisterDesignerTrxClasses();
    const TAppLanguage language = GetCurrentLanguage();
    const QString previous = RepositoryPath();
    auto restore = Finally([&] { InitTranslator(previous, language, false, mlItalian); });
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
        for (QWidget* form : std::initializer_list<QWidget*>{&splash, &logResult, &progress, &login, &defIndice, &about,
                                                             &elencoModelli, &elencoTabelle, &elencoCampi, &main})
            names << form->objectName();
        // The about box's first level is the library's box.
        names << QStringLiteral("fmVtAbout");
        TdmCorvix dataModule;
        names << dataModule.Name();
    }
    QStringList missing;
    for (const QString& name : names)
        missing << FillEnglish(TrxFormFileName(repository, mlEnglish, name));
    return missing;
}

}  // namespace corvix
