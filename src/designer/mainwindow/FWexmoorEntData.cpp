// The main window over the main data module: opening a folder, the pages bound to the data
// sources, the dataset notifications, the guard of read-only modules, the jumps, the commands on
// the data and unit generation.

#include "FWexmoorEnt.h"

#include "Application.h"
#include "CursorGuard.h"
#include "DCorvix.h"
#include "DCorvixUnits.h"
#include "FDbManager.h"
#include "FDefIndiceEnt.h"
#include "FDesignerMessages.h"
#include "FElencoModelliEnt.h"
#include "FLogResult.h"
#include "FProgressForm.h"
#include "FSplash.h"
#include "FileDialogs.h"
#include "Files.h"
#include "MDictionary.h"
#include "PermaXMLBroker.h"
#include "StringList.h"
#include "VtCommonMessages.h"
#include "VtDB.h"
#include "VtDialogs.h"
#include "VtExcel.h"
#include "VtLibMessages.h"
#include "VtMessageTranslator.h"
#include "VtMultiLanguageMessages.h"
#include "VtPathMacros.h"
#include "VtPermaExplorer.h"
#include "VtPermaExposer.h"
#include "VtPermaMessages.h"
#include "VtPermaSelector.h"
#include "VtXActnList.h"
#include "VtXButtonEdit.h"
#include "VtXControls.h"
#include "VtXDBControls.h"
#include "VtXDbGrid.h"
#include "VtXForms.h"
#include "WexgGlobal.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/Fields.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTabWidget>

#include <algorithm>
#include <memory>
#include <optional>

namespace corvix {

namespace {

// Binds the main window to the dictionary data module and carries out what the user does over it.
// WireDataModule hooks each page's grid, editors and data source to the window's handlers and
// routes the module's scroll, post, delete and edit notifications to them; UnwireDataModule takes
// back every handler that captures the window. Pending edits are settled through LeaveEdit and
// ConfirmPendingEdit in the fixed order EditedDataSetsOrder gives, with the leavingEdit_ flag
// guarding against re-entry. CambiaDir closes and reopens the dictionary over a chosen folder,
// CommandTable builds each command with its enabling rule, and POGenerateExecute runs unit
// generation with the class list unfiltered and the window's reactions held off by the data
// module's Computing flag. refusedEdit_ and insertAsked_ carry what a refusal or an insert command
// learned over to the state change that follows.
constexpr TMessageUnit Message(u"FWexmoorEnt");

// The format takes the name of the file passed over; ImportClasses adds one such line per file
// whose class was already in the dictionary.
TMessageFormat<QString> MsgClasseGiaPresente()
{
    return Message.Format<QString>(u"CLASSE_GIA_PRESENTE", u"%s non importato: la classe esiste già",
                                   u"%s not imported: the class exists already");
}
// Asked at most once per ConfirmPendingEdit call; its answer then holds for every pending edit and
// for the unstored objects too.
QString MsgModificheInCorso()
{
    return Message(u"MODIFICHE_IN_CORSO", u"Le modifiche in corso non sono state confermate. Confermarle?",
                   u"The changes in progress have not been confirmed. Confirm them?");
}
QString MsgImportazioneClassi()
{
    return Message(u"IMPORTAZIONE_CLASSI", u"Importazione classi", u"Class import");
}

// The text fills %1 with the default dictionary name and %2 to %7 with the DbUpgrade defaults,
// each cast to int so it is written as a number. QString::arg replaces only numbered markers, so
// the two %s_%s key formats reach the file unchanged. Every line ends in CRLF and the sections are
// split by an empty line.
void WriteDefaultProgramSettings(const QString& fileName)
{
    namespace DbUpgradeDefault = WexgGlobal::DbUpgradeDefault;
    // Every key of the settings file with the value a missing key reads as.
    const QString text = QStringLiteral(
                             "[QUIMBREL]\r\nNAME=%1\r\nHELPFILE=ApplicationHelp.chm\r\nHELPDETAIL=1\r\n"
                             "HELPDOC=ModelHelp.chm\r\nREADONLYMODULES=MFramework;MFrameworkSelect;MMultiLanguage\r\n"
                             "STORAGEUPPERCASE=1\r\nUSEBLOBSTORAGENAMES=0\r\nFOREIGNKEYFORMAT=%s_%s\r\n"
                             "DETAILFOREIGNKEYFORMAT=%s_%s\r\nSTORAGEWITHUNDERSCORES=0\r\nSPACEDFIELDDESCRIPTION=0\r\n"
                             "FILTEREDBYMODULE=1\r\nDEFAULTCLASSORDER=Id_Help\r\n\r\n"
                             "[PERMAOBJECT]\r\nCHILDPREFIX=Qx\r\nStorageNameForBaseClasses=0\r\n\r\n"
                             "[MULTILANGUAGE]\r\nLANGUAGES=\r\n\r\n"
                             "[DBCustomization]\r\nAutoClassFields=0\r\nAddTriggersForAutoContainers=0\r\n"
                             "AddTriggersForAudit=0\r\nAuditCreationTimeStampField=\r\nAuditCreationUserIdField=\r\n"
                             "AuditLastUpdateTimeStampField=\r\nAuditLastUpdateUserIdField=\r\n\r\n"
                             "[DBUpgrade]\r\nPermaObjectSupport=%2\r\nDropCreateView=%3\r\nDropCreateTriggers=%4\r\n"
                             "DropCreateRelations=%5\r\nDropCreateStoredProc=%6\r\nExecScriptSQL=%7\r\n")
                             .arg(WexgGlobal::MsgDefaultDictionaryName())
                             .arg(int(DbUpgradeDefault::PermaObjectSupport))
                             .arg(int(DbUpgradeDefault::DropCreateView))
                             .arg(int(DbUpgradeDefault::DropCreateTriggers))
                             .arg(int(DbUpgradeDefault::DropCreateRelations))
                             .arg(int(DbUpgradeDefault::DropCreateStoredProc))
                             .arg(int(DbUpgradeDefault::ExecScriptSQL));
    // The whole text goes out at once as UTF-8 bytes; OfferNewRepository calls this only when
    // neither settings file exists yet, so no user file is written over.
    WriteFileAtomic(fileName, text.toUtf8());
}

// A null source gives a null dataset, so the IsEditing and IsBrowsing checks that take its result
// answer false.
TDataSet* DataSetOf(TDataSource* source)
{
    return source ? source->DataSet() : nullptr;
}

bool IsEditing(const TDataSet* dataSet)
{
    // True in both dsEdit and dsInsert, so a new record counts as a pending edit just as a changed
    // one; a null dataset is never editing.
    return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
}

// The row of the record being inserted or edited is typed into in its list's grid too, Tab going on
// to its next column; a record browsed is not edited there (what is typed searches the list, and
// Tab leaves the grid).
void FollowRecordEditing(TVtXDbGrid* grid, const TDataSource* source)
{
    // Both flags go on and off together: dgEditing lets the row be typed into and dgTabs keeps Tab
    // inside the grid, moving from column to column.
    const TDBGridOptions editing = TDBGridOptions(dgEditing) | dgTabs;
    const TDBGridOptions options = grid->Options();
    // Only those two bits change; every other option the grid carries is kept as it was.
    grid->SetOptions(IsEditing(source->DataSet()) ? options | editing : options & ~editing);
}

// Only dsBrowse counts: an inactive, edited or inserting dataset is not browsing, and neither is a
// null one.
bool IsBrowsing(const TDataSet* dataSet)
{
    return dataSet && dataSet->State() == dsBrowse;
}

// Whether the list a data source shows has a record before and after the current one: the one rule
// by which the commands that move a class or a field, or go to the previous or next module, are
// offered. Under a filter finding them steps over the records left out, so they are found again
// only once the dataset tells of a change (a scroll, a changed list, an opening or closing): an idle
// update after none costs nothing.
class TNeighbourLink : public TDataLink {
public:
    // Pointing at the data source already followed keeps the cached answers; a new source drops
    // them, so the next HasNeighbour reads them afresh.
    void Follow(TDataSource* source)
    {
        if (source == DataSource())
            return;
        SetDataSource(source);
        known_ = false;
    }
    // Both sides are read together on the first ask after a change and served from the cache until
    // the next data event. For example, with three records shown under a filter and the first
    // current, before_ is false and after_ true: the up command is off and the down command on.
    bool HasNeighbour(bool prior)
    {
        if (!known_) {
            // A dataset that is no TPermaCustomExposer has no neighbour on either side, so the
            // commands built on this stay off for it.
            auto* exposer = dynamic_cast<TPermaCustomExposer*>(DataSet());
            before_ = exposer && exposer->HasRecordBeside(true);
            after_ = exposer && exposer->HasRecordBeside(false);
            known_ = true;
        }
        return prior ? before_ : after_;
    }

protected:
    // Every event clears the cache, whatever its kind, before the base link handles it; a scroll,
    // a refresh or a close all make the next ask look again.
    void DataEvent(TDataEvent event, qintptr info) override
    {
        known_ = false;
        TDataLink::DataEvent(event, info);
    }

private:
    // known_ tells whether before_ and after_ still answer for the current record; both start
    // false until the first ask.
    bool known_ = false;
    bool before_ = false;
    bool after_ = false;
};

// Gives an empty string when the dataset is null or closed, or when it has no field of that name,
// so callers can test the result with isEmpty.
QString FieldText(TDataSet* dataSet, const char* name)
{
    if (!dataSet || !dataSet->Active())
        return {};
    TField* field = dataSet->FindField(QString::fromLatin1(name));
    return field ? field->AsString() : QString();
}

}  // namespace

// ---- wiring -----------------------------------------------------------------------------------------

QList<TfmWexmoorEnt::TWiredPage> TfmWexmoorEnt::WiredPages() const
{
    // The ten pages bound to a data source, each with its grid, data source and dataset; with no
    // data module the list is empty and every loop over it does nothing.
    TdmCorvix* dm = dmCorvix;
    if (!dm)
        return {};
    return {{tsTables, dgTables, dm->dsTables(), dm->tbTables()},
            {tsFields, dgFields, dm->dsFields(), dm->tbFields()},
            {tsIndex, dgIndex, dm->dsIndex(), dm->tbIndex()},
            {tsRelations, dgRelations, dm->dsRelations(), dm->tbRelations()},
            {tsTriggers, dgTriggers, dm->dsTriggers(), dm->tbTriggers()},
            {tsStoredProc, dgStoredProc, dm->dsStoredProc(), dm->tbStoredProc()},
            {tsViews, dgViews, dm->dsViews(), dm->tbViews()},
            {tsScripts, dgScripts, dm->dsScripts(), dm->tbScripts()},
            {tsModels, dgModels, dm->dsModels(), dm->tbModels()},
            {tsLayouts, dgLayouts, dm->dsLayouts(), dm->tbLayouts()}};
}

void TfmWexmoorEnt::WireDataModule()
{
    TdmCorvix* dm = dmCorvix;
    if (!dm)
        return;
    // For each page, its editors and grid show its data source, and its state changes and deletes
    // reach this window.
    for (const TWiredPage& wired : WiredPages()) {
        SetControlsDataSource(wired.page, wired.source);
        wired.grid->SetDataSource(wired.source);
        // The grid's editing options follow the state first, so when dsStateChange moves the focus
        // into the grid the row already takes typing.
        wired.source->OnStateChange = [this, grid = wired.grid](TDataSource* sender) {
            FollowRecordEditing(grid, sender);
            dsStateChange(sender);
        };
        // A handler that throws stops the delete; DataSetBeforeDelete throws when the user
        // declines or a rule refuses.
        wired.dataSet->BeforeDelete = [this](TDataSet* dataSet) { DataSetBeforeDelete(dataSet); };
    }
    // The class header strip always shows the class list's source, whatever page is current;
    // DataIdleUpdate decides on which pages it is seen.
    dtTabella->SetDataSource(dm->dsTables());
    // Only an editor that is a lookup combo gets a list; a missing or differently typed editor is
    // passed over quietly.
    const auto lookup = [this](QWidget* page, const char* field, TDataSource* list) {
        if (auto* combo = qobject_cast<TDBLookupComboBox*>(Editor(page, QString::fromLatin1(field))))
            combo->SetListSource(list, QStringLiteral("Self"), QStringLiteral("Description"));
    };
    lookup(tsFields, "FLDTYPE", dm->dsTbType());
    lookup(tsFields, "FLDKIND", dm->dsTbKind());
    lookup(tsTriggers, "TrgAuto", dm->dsTpTrigger());
    lookup(tsScripts, "ScriptType", dm->dstpScripts());
    // Posts and deletes share one handler, since both can change the class list or the module's
    // class list in the same way.
    dm->NotifyDataSetScroll = [this](TDataSet* dataSet) { DataSetAfterScroll(dataSet); };
    dm->NotifyDataSetPost = [this](TDataSet* dataSet) { DataSetAfterPostOrDelete(dataSet); };
    dm->NotifyDataSetDelete = [this](TDataSet* dataSet) { DataSetAfterPostOrDelete(dataSet); };
    // Leaving a record settles every pending edit, while beginning an edit settles all but the
    // dataset that begins it, so its own new edit is not posted or cancelled.
    dm->NotifyLeavingRecord = [this](TDataSet*) { LeaveEdit(lvRecord); };
    dm->NotifyBeginningEdit = [this](TDataSet* dataSet) { LeaveEdit(lvRecord, dataSet); };
    // A file another program changed or deleted since this one read it is written over only on
    // the user's word.
    dm->faDictXML()->OnOutsideChange = [](const QString& text, bool deleting) {
        // The handler captures nothing, so it can stay set after the window is gone; its answer is
        // yes only when the user presses Yes, and No is the default button.
        const QString question = deleting ? VtPermaMessages::ASK_DELETE_OVER_OUTSIDE_CHANGE()(text)
                                          : VtPermaMessages::ASK_STORE_OVER_OUTSIDE_CHANGE()(text);
        return VtXMessageDlgPosDef(question, mtWarning, TMsgDlgButtons(mbYes) | mbNo, mbNo, 0, -1, -1) == mrYes;
    };
    // A coded field reads in the grids as its radio group shows it.
    for (const auto& [group, field] : CodedFields()) {
        // Captured by an initialiser: clang 14 captures no structured binding.
        field->OnGetText = [group = group](TField* sender, QString& text, bool displayText) {
            // For example, with Values {"0","1"} and Items {"No","Yes"}, a field holding "1" shows
            // "Yes"; a value not in Values, or a value read for editing (displayText false), shows
            // as stored.
            const int index = group->Values.indexOf(sender->AsString());
            text =
                displayText && index >= 0 && index < group->Items().size() ? group->Items()[index] : sender->AsString();
        };
    }
    // The captions and lookup lists are read once now and again after each opening of a folder, in
    // CambiaDir.
    ShowFieldLabels();
}

QList<std::pair<TDBRadioGroup*, TField*>> TfmWexmoorEnt::CodedFields() const
{
    // A radio group counts only when its own page's dataset has the field it is bound to; a group
    // on a page whose dataset lacks that field is left out.
    QList<std::pair<TDBRadioGroup*, TField*>> coded;
    for (const TWiredPage& wired : WiredPages())
        for (TDBRadioGroup* group : wired.page->findChildren<TDBRadioGroup*>())
            if (TField* field = wired.dataSet->FindField(group->DataField()))
                coded.append({group, field});
    return coded;
}

// The handlers WireDataModule set capture this form: a data module that outlives it must not call them.
void TfmWexmoorEnt::UnwireDataModule()
{
    TdmCorvix* dm = dmCorvix;
    if (!dm)
        return;
    // Each handler set in WireDataModule that captures this window is cleared here; the
    // outside-change handler captures nothing and stays.
    for (const TWiredPage& wired : WiredPages()) {
        wired.source->OnStateChange = nullptr;
        wired.dataSet->BeforeDelete = nullptr;
    }
    dm->NotifyDataSetScroll = nullptr;
    dm->NotifyDataSetPost = nullptr;
    dm->NotifyDataSetDelete = nullptr;
    dm->NotifyLeavingRecord = nullptr;
    dm->NotifyBeginningEdit = nullptr;
    // CodedFields is built again from the pages, so it finds the same fields the wiring set, as
    // long as the pages still hold the same radio groups.
    for (const auto& coded : CodedFields())
        coded.second->OnGetText = nullptr;
}

void TfmWexmoorEnt::ShowFieldLabels()
{
    // The editors' captions read as the data module's fields do.
    for (QWidget* page : Pages()) {
        TDataSource* source = PageDataSource(page);
        TDataSet* dataSet = source ? source->DataSet() : nullptr;
        if (!dataSet)
            continue;
        for (QLabel* label : page->findChildren<QLabel*>()) {
            // Only labels carrying a FieldLabel property are renamed; its value names the field of
            // the page's own dataset, and an unknown name leaves the label as it is.
            const QString fieldName = label->property("FieldLabel").toString();
            if (fieldName.isEmpty())
                continue;
            if (TField* field = dataSet->FindField(fieldName))
                label->setText(field->DisplayLabel());
        }
    }
    // The lookup combos reload their lists, as their list datasets may only now be open with the
    // dictionary.
    const auto lookup = [this](QWidget* page, const char* field) {
        if (auto* combo = qobject_cast<TDBLookupComboBox*>(Editor(page, QString::fromLatin1(field))))
            combo->LoadList();
    };
    lookup(tsFields, "FLDTYPE");
    lookup(tsFields, "FLDKIND");
    lookup(tsTriggers, "TrgAuto");
    lookup(tsScripts, "ScriptType");
}

// Gives null for a page that is not among the wired ones, such as one outside the main tab widget.
TDataSource* TfmWexmoorEnt::PageDataSource(QWidget* page) const
{
    for (const TWiredPage& wired : WiredPages())
        if (wired.page == page)
            return wired.source;
    return nullptr;
}

TDataSource* TfmWexmoorEnt::CurrentDataSource() const
{
    // The focused control's data source, else the active page's.
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        // The walk stops at the first widget outside this window, so a focused control in another
        // window falls back to the active page.
        if (!isAncestorOf(widget))
            break;
        for (QWidget* page : Pages())
            if (widget == page)
                return PageDataSource(page);
    }
    // Reached when the focus is on no page, or on none of this window, for example on a toolbar or
    // in the side bar.
    return PageDataSource(pcMain->currentWidget());
}

// ---- opening a folder ---------------------------------------------------------------------------------

bool TfmWexmoorEnt::OfferNewRepository(const QString& folder)
{
    // A folder already holding an XMLModules folder is taken as a repository: nothing is asked or
    // created.
    if (QDir(folder).exists(QStringLiteral("XMLModules")))
        return false;
    // Declining throws and stops the folder change before anything is created on disk.
    ConfirmOrAbort(WexgGlobal::MsgConfermaCreazioneRepository()(folder));
    ForceDirectories(folder);
    // The open that follows needs a settings file: a new repository gets one with every default.
    const QString settings = IncludeTrailingPathDelimiter(folder) + QStringLiteral("Corvix.ini");
    // Either settings file is enough; the default one is written only when both are missing, so
    // existing settings are never replaced.
    if (!QFileInfo::exists(settings) &&
        !QFileInfo::exists(IncludeTrailingPathDelimiter(folder) + QStringLiteral("Quimbrel.ini")))
        WriteDefaultProgramSettings(settings);
    return true;
}

void TfmWexmoorEnt::CambiaDir(bool firstTime)
{
    TdmCorvix* dm = dmCorvix;
    // The caption as it stands; the first time, the folder of the command line.
    UpdateCaption();
    // Only the first call takes the command-line folder; later calls always go through the folder
    // dialog.
    FolderFromCommandLine = firstTime && !CommandLineFolder.isEmpty();
    // A dictionary folder already set is kept even when the command line names another one.
    if (FolderFromCommandLine && WexgGlobal::DictionaryDir().isEmpty())
        dm->SetDictionaryDir(CommandLineFolder);
    // The folder dialog.
    if (!FolderFromCommandLine) {
        QString folder = WexgGlobal::DictionaryDir();
        // A remembered folder that no longer exists is not offered as the dialog's starting point.
        if (!QDir(folder).exists())
            folder.clear();
        // Cancelling the dialog leaves the current dictionary open and untouched.
        if (!SelectDirectory(VtMultiLanguageMessages::ROOT_DIR_TITLE(), folder))
            return;
        // The chosen folder gets its trailing separator before it is compared and stored, so
        // picking the open folder again changes nothing.
        folder = IncludeTrailingPathDelimiter(folder);
        if (folder == WexgGlobal::DictionaryDir())
            return;
        // The dictionary open now closes: what is not stored is asked about first.
        LeaveEdit(lvDictionary);
        // The data module is set to the new folder before OfferNewRepository, and before the open
        // that follows reads it.
        dm->SetDictionaryDir(folder);
        OfferNewRepository(folder);
    }
    // The language pictures.
    if (TVtXImageList* flags = dm->LanguageList(); flags && flags->Count() >= 2) {
        const bool italian = WexgGlobal::IsFirstLanguageItalian();
        im1->setPixmap(flags->Image(italian ? 0 : 1));
        Im2->setPixmap(flags->Image(italian ? 1 : 0));
        Im3->setPixmap(flags->Image(italian ? 1 : 0));
    }
    // The splash window.
    auto splash = std::make_unique<TSplashForm>();
    // PaintNow draws the splash at once, as the opening below keeps the event loop busy until it
    // ends.
    splash->show();
    PaintNow(splash.get());
    // Names typed as the settings store them, and the caption of the new folder.
    ApplyNameCharCase(WexgGlobal::ProgramSettings().StorageUpperCase);
    UpdateCaption();
    // Held in an optional so both the error path and the success path can end the hourglass before
    // any dialog comes up.
    std::optional<TCursorGuard> hourglass(std::in_place);
    // The dictionary closed and opened over the folder; a failure leaves no folder open.
    try {
        // The old dictionary is closed first, even when the open that follows fails.
        CloseDictionary();
        dm->OpenXMLRepository(WexgGlobal::DictionaryDir());
        dm->SetModuleFilterEnabled(WexgGlobal::ProgramSettings().FilteredByModule);
        FillSideBar();
    } catch (...) {
        // No folder is open: the window names none, and shows no page of one.
        dm->SetDictionaryDir(QString());
        WexgGlobal::DictionaryDir().clear();
        WexgGlobal::ProgramSettings().Name.clear();
        UpdateCaption();
        UpdateTitleLabel();
        SyncPagesWithSideBar();
        hourglass.reset();
        splash.reset();
        // The hourglass and the splash are already gone, so the error raised from the opening
        // shows over the window alone.
        throw;
    }
    // The window shows the opened dictionary, then what the opening found and worked around.
    hourglass.reset();
    splash->hide();
    ShowFieldLabels();
    UpdateCaption();
    UpdateTitleLabel();
    SyncPagesWithSideBar();
    ShowModuleClasses();
    splash.reset();
    // The warnings collected while opening show in one dialog, separated by blank lines; with
    // none, no dialog appears.
    if (!dm->OpenWarnings().isEmpty())
        VtMessageDlg(dm->OpenWarnings().join(QStringLiteral("\n\n")), mtInformation, mbOK, 0);
}

void TfmWexmoorEnt::Reconnect()
{
    // A Cancel in the pending-edit question throws before anything closes, so the dictionary stays
    // open as it was.
    LeaveEdit(lvDictionary);
    TCursorGuard hourglass;
    CloseDictionary();
    dmCorvix->OpenXMLRepository(WexgGlobal::DictionaryDir());
}

void TfmWexmoorEnt::CloseDictionary()
{
    // The class list lets go of its root before the repository closes, so it holds no object of
    // the closed dictionary.
    ieDictClassList->SetRootObject(nullptr);
    if (dmCorvix)
        dmCorvix->CloseXMLRepository();
}

void TfmWexmoorEnt::ShowModuleClasses()
{
    TdmCorvix* dm = dmCorvix;
    // The class list follows the module record only while it is browsed: a module being inserted
    // or edited shows no new list.
    if (!dm || !IsBrowsing(dm->tbModels()))
        return;
    TDictModule* module = dm->CurrentModule();
    if (!module)
        return;
    // The same module's list is read again: classes stored since it was shown (a new, duplicated
    // or imported class) are in it.
    if (ieDictClassList->RootObject() == module->DictClassList())
        ieDictClassList->Refresh();
    else
        ieDictClassList->SetRootObject(module->DictClassList());
}

// ---- dataset notifications ----------------------------------------------------------------------------

void TfmWexmoorEnt::dsStateChange(TDataSource* source)
{
    // While Computing is set, as during unit generation, state changes do not touch the window.
    TdmCorvix* dm = dmCorvix;
    if (!dm || dm->Computing)
        return;
    TDataSet* dataSet = DataSetOf(source);
    const bool editing = IsEditing(dataSet);
    // The guard: the module of the record being edited.
    if (editing && (dm->isTableGroupDataSet(dataSet) || dataSet == dm->tbModels())) {
        // A module record names its own module; any other dataset of the class group is judged by
        // the ModuleName of the current class.
        const QString module =
            dataSet == dm->tbModels() ? FieldText(dm->tbModels(), "ModName") : FieldText(dm->tbTables(), "ModuleName");
        // A read-only module cancels the edit that has just begun before the refusal, so no record
        // is left in edit.
        if (WexgGlobal::IsReadOnlyModule(module)) {
            // The Cancel brings its own state change back into this method, this time not editing,
            // so the grids are enabled again.
            dataSet->Cancel();
            RefuseReadOnlyEdit(dataSet, module);
        }
        // An edit let through ends the attempt that was refused.
        refusedEdit_ = {};
    }
    // Runs on every state change, editing or not, so the grids and the class parts' pages follow
    // each start and end of an edit.
    EnableGrids();
    // A new index or relation shows its own (empty) field lists, not the last one's.
    AggiornaListBoxes(dataSet);
    // Editors are enabled and the focus is moved only when an edit begins, never when it ends.
    if (editing) {
        CheckControls(dataSet);
        FocusFirstEditor(dataSet);
    }
}

void TfmWexmoorEnt::EnableGrids()
{
    // The count covers all ten datasets. For example, inserting a field alone gives 1: the fields
    // grid, in dsInsert, stays on and every other grid goes off; a class edited in dsEdit also
    // gives 1, but its grid goes off too; two edits pending turn every grid off.
    const QList<TDataSet*> edited = EditedDataSetsOrder();
    const auto count = std::count_if(edited.begin(), edited.end(), IsEditing);
    // A grid whose new record is the one edit pending stays, its row typed into; so does the
    // modules' grid for any edit of its own. Another row clicked there stores the edit first, as
    // leaving a record does.
    for (const TWiredPage& wired : WiredPages()) {
        const TDataSetState state = wired.dataSet->State();
        // A new record in any grid is that grid's own; an edit in dsEdit is the grid's own only in
        // the modules' grid.
        const bool own = state == dsInsert || (state == dsEdit && wired.grid == dgModels);
        wired.grid->setEnabled(count == 0 || (count == 1 && own));
    }
    // The class icon view is usable only while no dataset is being edited.
    IconView->setEnabled(count == 0);
    // A new class has no parts until it is confirmed: its parts' pages are not offered.
    const bool newClass = dmCorvix && dmCorvix->tbTables()->State() == dsInsert;
    for (QWidget* page : {tsFields, tsIndex, tsLayouts, tsRelations, tsTriggers})
        pcMain->setTabEnabled(pcMain->indexOf(page), !newClass);
}

// Each refusal remembers its dataset, record and focused control; a repeat with all three the same
// throws a silent EAbort, so the same refusal is not shown again each time typing restarts the
// edit.
void TfmWexmoorEnt::RefuseReadOnlyEdit(TDataSet* dataSet, const QString& module)
{
    auto* exposer = qobject_cast<TPermaCustomExposer*>(dataSet);
    const void* record = exposer ? exposer->CurrentObject() : nullptr;
    // The window's focus, which is the control typed into also while the error dialog is up.
    QWidget* control = focusWidget();
    // The record is compared by object address; a dataset that is no exposer gives null, so for it
    // only the dataset and the focused control tell two attempts apart.
    if (refusedEdit_.dataSet == dataSet && refusedEdit_.record == record && refusedEdit_.control == control)
        throw EAbort();
    // Remembered before the check, so the next attempt, if identical, is recognised even when
    // CheckReadOnlyModule throws.
    refusedEdit_ = {dataSet, record, control};
    // When CheckReadOnlyModule throws, dsStateChange stops here and the remembered attempt stays
    // in place.
    WexgGlobal::CheckReadOnlyModule(module);
}

// insertAsked_ is read and reset on every call, so a flag set by an insert command serves only the
// edit that follows it.
void TfmWexmoorEnt::FocusFirstEditor(TDataSet* dataSet)
{
    // A record that typing into an empty list started keeps the focus where the text goes; one
    // the user asked for starts at its first editor.
    const bool asked = std::exchange(insertAsked_, false);
    // A new record asked for by the insert command always moves the focus; otherwise a focus
    // already in an editor stays, while one on a grid, the icon view, the tab widget or a button
    // moves.
    if (dataSet->State() != dsInsert || !asked) {
        QWidget* focused = QApplication::focusWidget();
        const bool stays = focused && focused != IconView && !qobject_cast<TVtXDbGrid*>(focused) && focused != pcMain &&
                           !qobject_cast<QAbstractButton*>(focused);
        if (stays)
            return;
    }
    // The fields page lists two editors, so when its name editor cannot take the focus, as for an
    // inherited field, the description editor gets it.
    const std::pair<QWidget*, const char*> editors[] = {
        {tsTables, "ID_HELP"},        {tsFields, "FLDLGNAME"}, {tsFields, "DESCRIPTION"},  {tsIndex, "KEYPRIMARY"},
        {tsRelations, "DESCRIPTION"}, {tsTriggers, "TrgAuto"}, {tsStoredProc, "SPLGNAME"}, {tsViews, "VILGNAME"},
        {tsScripts, "ScriptType"},    {tsLayouts, "LAYOBJECT"}};
    // The first editor in the list that exists and can take the focus gets it; editors on other
    // pages are expected to fail ControlCanFocus.
    for (const auto& [page, field] : editors) {
        QWidget* editor = Editor(page, QString::fromLatin1(field));
        if (editor && ControlCanFocus(editor)) {
            editor->setFocus();
            return;
        }
    }
}

// Called for a scroll or state change of any dataset, and for a change of the field type editor;
// only the classes and fields lists change what is shown.
void TfmWexmoorEnt::CheckControls(QObject* sender)
{
    TdmCorvix* dm = dmCorvix;
    if (!dm)
        return;
    // A semicolon in the data languages means two or more languages: for example "IT;EN" shows the
    // second-language panels, while "IT" alone hides them.
    const bool multiLanguage = DataLanguages().contains(QLatin1Char(';'));
    if (sender == dm->tbTables())
        findChild<QWidget*>(QStringLiteral("paDescription2"))->setVisible(multiLanguage);
    // A change of the field type editor counts as a change of the fields list, since the inputs
    // that apply depend on the type.
    if (sender != dm->tbFields() && sender != Editor(tsFields, QStringLiteral("FLDTYPE")))
        return;
    findChild<QWidget*>(QStringLiteral("paSecondLanguage"))->setVisible(multiLanguage);
    Im3->setVisible(multiLanguage);
    Editor(tsFields, QStringLiteral("FLDLOCALIZED"))->setVisible(multiLanguage);
    // Without an open fields list, or with a current object that is no TDictField, only the
    // language panels are updated.
    auto* field = dynamic_cast<TDictField*>(dm->tbFields()->Active() ? dm->tbFields()->CurrentObject() : nullptr);
    if (!field)
        return;
    // An inherited field keeps its number, names, type, default and kind from its parent class, so
    // their editors are off.
    const bool own = !field->GetFldInherited();
    for (const char* name : {"FLDNUMFLD", "FLDPHNAME", "FLDLGNAME", "FLDTYPE", "FLDDFLVAL", "FLDKIND"})
        Editor(tsFields, QString::fromLatin1(name))->setEnabled(own);
    const auto enable = [&](const char* name, bool value) {
        SetControlEnabled(own && value, Editor(tsFields, QString::fromLatin1(name)));
    };
    enable("FLDMINVAL", field->isMinMaxInput());
    enable("FLDMAXVAL", field->isMinMaxInput());
    enable("FLDLKCLASS", field->isReferenceInput());
    enable("FLDCONTAINER", field->isContainerInput());
    enable("FLDLEN", field->isLengthInput());
    enable("FLDDSPFMT", field->isValidCharInput());
    enable("FLDEDTMASK", field->isValidEditMask());
    enable("FLDPRCSN", field->isPrecisionInput());
    enable("FLDDEC", field->isDecimalsInput());
    // The field named Id is never offered as localized, whatever its type says.
    Editor(tsFields, QStringLiteral("FLDLOCALIZED"))
        ->setEnabled(field->isLocalizedField() && field->GetFldLgName().compare(QLatin1String("Id")) != 0);
    SetControlVisible(own && field->isContentTypeInput(), Editor(tsFields, QStringLiteral("FldContentType")));
    SetControlVisible(field->isCharCaseInput(), Editor(tsFields, QStringLiteral("FldCharCase")));
    Editor(tsFields, QStringLiteral("FLDDISPWIDTH"))->setEnabled(field->isDisplayWidthInput());
}

// The editors, the module's class list, the title and the key-field lists all follow the new
// current record; Computing holds all of this off during generation.
void TfmWexmoorEnt::DataSetAfterScroll(TDataSet* dataSet)
{
    TdmCorvix* dm = dmCorvix;
    if (!dm || dm->Computing)
        return;
    CheckControls(dataSet);
    if (dataSet == dm->tbModels())
        ShowModuleClasses();
    UpdateTitleLabel();
    AggiornaListBoxes(dataSet);
}

// The list boxes show the semicolon-delimited lists stored in the index or relation record; every
// other dataset leaves them alone.
void TfmWexmoorEnt::AggiornaListBoxes(TDataSet* dataSet)
{
    TdmCorvix* dm = dmCorvix;
    const auto show = [](QWidget* box, const QString& text) { static_cast<TVtXListBox*>(box)->SetTextDelimited(text); };
    if (dataSet == dm->tbIndex()) {
        show(lbDefIndice, FieldText(dataSet, "KeyFlds"));
    } else if (dataSet == dm->tbRelations()) {
        show(lbRellgtFlds, FieldText(dataSet, "RelLgTFlds"));
        show(lbRellktFlds, FieldText(dataSet, "RelLkTFlds"));
    }
}

void TfmWexmoorEnt::DefIndiceExecute()
{
    TdmCorvix* dm = dmCorvix;
    TDataSet* indexes = dm->tbIndex();
    QString fields;
    // The dialog gets the current class's names and the key fields stored so far; a cancel leaves
    // the index unchanged.
    if (!ShowDefIndice(dm->icDictXML(), FieldText(dm->tbTables(), "TabPhName"), FieldText(dm->tbTables(), "TabLgName"),
                       fields, FieldText(indexes, "KeyFlds")))
        return;
    // Written only while the index is edited, as the command is enabled only then.
    indexes->FieldByName(QStringLiteral("KeyFlds"))->SetAsString(fields);
    AggiornaListBoxes(indexes);
    auto* name = qobject_cast<QLineEdit*>(Editor(tsIndex, QStringLiteral("KEYLGNAME")));
    if (name && ControlCanFocus(name)) {
        name->setFocus();
        name->selectAll();
    }
}

// The source fields of a relation are chosen from the current class, its lookup fields from the
// class the relation looks up.
void TfmWexmoorEnt::DefCampiRelazioneExecute(bool lookup)
{
    TdmCorvix* dm = dmCorvix;
    TDataSet* relations = dm->tbRelations();
    if (!relations->Active())
        return;
    // Values typed but not yet in the record are written to it first, so a lookup class just typed
    // is the one the dialog uses.
    if (IsEditing(relations))
        relations->UpdateRecord();
    // For lookup fields the table comes from the relation's own RelLookTab; when it is empty, the
    // dialog gets an empty table name.
    const QString table = lookup ? FieldText(relations, "RelLookTab") : FieldText(dm->tbTables(), "TabPhName");
    const QString fieldName = QString::fromLatin1(lookup ? "RelLkTFlds" : "RelLgTFlds");
    QString fields;
    if (!ShowDefIndice(dm->icDictXML(), table, QString(), fields,
                       FieldText(relations, lookup ? "RelLkTFlds" : "RelLgTFlds")))
        return;
    // A relation only browsed is put into edit through its data source before the new list is
    // written into it.
    if (IsBrowsing(relations))
        dm->dsRelations()->Edit();
    relations->FieldByName(fieldName)->SetAsString(fields);
    AggiornaListBoxes(relations);
}

// A stored or deleted class brings the pages in line with the side bar only while the classes page
// is shown; a stored or deleted module reloads its class list.
void TfmWexmoorEnt::DataSetAfterPostOrDelete(TDataSet* dataSet)
{
    if (dataSet == dmCorvix->tbTables() && pcMain->currentWidget() == tsTables)
        SyncPagesWithSideBar();
    if (dataSet == dmCorvix->tbModels())
        ShowModuleClasses();
}

// Each check throws to stop the delete, so the order matters: a refusal never follows the
// question, and the remembered values are set only once the user has agreed.
void TfmWexmoorEnt::DataSetBeforeDelete(TDataSet* dataSet)
{
    TdmCorvix* dm = dmCorvix;
    // An edit of another record is settled first, as beginning an edit settles it.
    LeaveEdit(lvRecord, dataSet);
    // An inherited field belongs to the parent class and is refused here before any question.
    if (dataSet == dm->tbFields()) {
        TField* inherited = dataSet->FindField(QStringLiteral("FldInherited"));
        if (inherited && inherited->AsBoolean())
            throw EDatabaseError(WexgGlobal::MsgErrDeleteInheritedField());
    }
    // Refused before the question, as its delete would be.
    if (dataSet == dm->tbModels())
        if (TDictModule* module = dm->CurrentModule())
            module->CheckNoMembers();
    // A class others refer to is named with them: its deletion leaves their references pointing
    // at nothing.
    TDictTable* table = dataSet == dm->tbTables() ? dm->CurrentTable() : nullptr;
    // ReferringClasses is asked only when a class is deleted; every other delete gets the plain
    // question.
    const QStringList referring = table ? dm->ReferringClasses(table) : QStringList();
    if (referring.isEmpty())
        ConfirmOrAbort(WexgGlobal::MsgConfermaCanc());
    else
        ConfirmOrAbort(FDesignerMessages::MsgConfermaCancRiferita()(table->GetTabLgName(), referring.join(u", ")));
    // The field number and layout name are kept in the data module after the user has agreed, just
    // before the record goes.
    if (dataSet == dm->tbFields())
        dm->LastFldNumFld = dataSet->FieldByName(QStringLiteral("FldNumFld"))->AsInteger();
    else if (dataSet == dm->tbLayouts())
        dm->LastLayLgName = dataSet->FieldByName(QStringLiteral("LayLgName"))->AsString();
}

// A class's parts come before the class and the modules come last, so the loops over this list
// post a part before the class it belongs to.
QList<TDataSet*> TfmWexmoorEnt::EditedDataSetsOrder() const
{
    TdmCorvix* dm = dmCorvix;
    if (!dm)
        return {};
    return {dm->tbFields(), dm->tbIndex(),      dm->tbRelations(), dm->tbTriggers(), dm->tbLayouts(),
            dm->tbTables(), dm->tbStoredProc(), dm->tbViews(),     dm->tbScripts(),  dm->tbModels()};
}

// True while any of the ten datasets is in edit or insert; the commands that work on the whole
// dictionary stay off until it is settled.
bool TfmWexmoorEnt::EditPending() const
{
    const QList<TDataSet*> edited = EditedDataSetsOrder();
    return std::any_of(edited.begin(), edited.end(), IsEditing);
}

// The first pending edit in EditedDataSetsOrder decides, so with a field and its class both in
// edit, Confirm and Cancel act on the field.
TDataSource* TfmWexmoorEnt::PendingEditSource() const
{
    for (TDataSet* dataSet : EditedDataSetsOrder())
        if (IsEditing(dataSet))
            for (const TWiredPage& wired : WiredPages())
                if (wired.dataSet == dataSet)
                    return wired.source;
    return nullptr;
}

// keep names a dataset whose edit is left standing; it applies only to lvRecord, and null keeps
// none.
void TfmWexmoorEnt::LeaveEdit(TLeaving leaving, const TDataSet* keep)
{
    // Storing or cancelling an edit moves or reopens lists, which call this again: the edits left
    // are this call's, settled as it was asked.
    if (leaving == lvRecord && leavingEdit_)
        return;
    // The flag is restored when this call returns, even by an exception, so a refused post does
    // not block the next call.
    const QScopedValueRollback<bool> settling(leavingEdit_, true);
    // Closing the dictionary asks the user instead of deciding itself, and runs even inside
    // another call.
    if (leaving == lvDictionary) {
        ConfirmPendingEdit();
        return;
    }
    // As a data-aware window leaves a record: a changed one is posted, an unchanged one cancelled.
    for (TDataSet* dataSet : EditedDataSetsOrder())
        if (dataSet != keep && IsEditing(dataSet))
            dataSet->CheckBrowseMode();
}

// Every pending edit is posted or cancelled by one answer, then the unstored objects are stored on
// a Yes.
void TfmWexmoorEnt::ConfirmPendingEdit()
{
    // One question for all that is pending: its answer holds for the edits and for the objects
    // they leave unstored. At the session's end nothing is asked and what is pending is dropped.
    std::optional<int> answer;
    // The first call shows the dialog, or takes No at the session's end; any answer other than Yes
    // or No throws EAbort. As the question comes before the first post, a Cancel leaves every edit
    // as it was.
    const auto ask = [&answer] {
        if (!answer)
            answer = ApplicationEndingSession() ? mrNo
                                                : VtMessageDlg(MsgModificheInCorso(), mtConfirmation,
                                                               TMsgDlgButtons(mbYes) | mbNo | mbCancel, 0);
        // Closing the dialog without a button also gives neither Yes nor No, and aborts.
        if (*answer != mrYes && *answer != mrNo)
            throw EAbort();
        return *answer == mrYes;
    };
    for (TDataSet* dataSet : EditedDataSetsOrder()) {
        if (!IsEditing(dataSet))
            continue;
        if (ask())
            dataSet->Post();
        else
            dataSet->Cancel();
    }
    TdmCorvix* dm = dmCorvix;
    // Unstored objects are asked about only if there are any; when no edit was pending, this is
    // where the question is first asked.
    const QList<TPermaObject*> unstored = dm ? dm->UnstoredObjects() : QList<TPermaObject*>();
    if (!unstored.isEmpty() && ask())
        dm->StoreObjects(unstored);
}

// Side-bar item 1 checks the current class's module and item 0 the current module record; with any
// other item nothing is checked.
void TfmWexmoorEnt::CheckReadOnlyCurrent()
{
    TdmCorvix* dm = dmCorvix;
    const int item = SideBarIndex();
    if (item == 1)
        WexgGlobal::CheckReadOnlyModule(FieldText(dm->tbTables(), "ModuleName"));
    else if (item == 0)
        WexgGlobal::CheckReadOnlyModule(FieldText(dm->tbModels(), "ModName"));
}

// ---- jumps ------------------------------------------------------------------------------------------

void TfmWexmoorEnt::JumpToClass(const QString& className)
{
    // A failed jump leaves the jump list and its position untouched.
    if (!dmCorvix->JumpToClass(className))
        return;
    // The new class goes at the end and becomes the position: for example, on class A with an
    // empty list, jumping to B gives the list [A, B] at position 1.
    JumpList.append(className);
    JumpPosition = int(JumpList.size()) - 1;
    RebuildJumpMenus();
}

void TfmWexmoorEnt::JumpToNewClass(const QString& className)
{
    LeaveEdit(lvRecord);
    // On the first jump the class being left starts the list, so Back can return to it.
    if (JumpList.isEmpty()) {
        JumpList.append(FieldText(dmCorvix->tbTables(), "TabLgName"));
        JumpPosition = 0;
    } else {
        // Entries after the position are dropped: from [A, B, C] at position 0, a jump to D gives
        // [A, D] at position 1.
        while (JumpList.size() > JumpPosition + 1)
            JumpList.removeLast();
    }
    JumpToClass(className);
}

// An index out of the list does nothing; otherwise the entry's class is jumped to and becomes the
// position, the list itself unchanged.
void TfmWexmoorEnt::JumpToEntry(int index)
{
    if (index < 0 || index >= JumpList.size())
        return;
    LeaveEdit(lvRecord);
    if (!dmCorvix->JumpToClass(JumpList[index]))
        return;
    JumpPosition = index;
    RebuildJumpMenus();
}

// ---- generation -------------------------------------------------------------------------------------

bool TfmWexmoorEnt::MainProgressEvent(const QString& operation, int step)
{
    // With no progress window the generation always goes on; otherwise the window's answer goes
    // back to the generator and decides whether it continues.
    return ProgressWindow ? ProgressWindow->ProgressStep(step, operation) : true;
}

void TfmWexmoorEnt::ShowGenerationLog()
{
    TdmCorvix* dm = dmCorvix;
    // Nothing is shown when there is no log window or the log is empty.
    if (!LogWindow || dm->LogResult()->Count() == 0)
        return;
    LogWindow->ShowLogResult(QString(), WexgGlobal::DictionaryDir(), QString(), dm->LogResult()->ToStringList());
}

// ---- the commands on the data ----------------------------------------------------------------------------

void TfmWexmoorEnt::ExportExcel(const QString& fileName)
{
    // The exporter moves through every class, so the current class is remembered here and found
    // again when the export ends.
    TVtPermaSelector* tables = dmCorvix->tbTables();
    // The export walks the list: the class the user was on is current again afterwards.
    TObject* current = tables->IsEmpty() ? nullptr : tables->CurrentObject();
    // The controls are held off while the exporter scrolls, so the window does not follow each
    // record; Finally turns them back on even if the export throws.
    tables->DisableControls();
    const auto back = Finally([tables, current] {
        tables->EnableControls();
        if (current)
            tables->GotoObject(current);
    });
    TVtDatasetToExcel exporter;
    exporter.SetDataset(tables);
    exporter.ExportFile(fileName, {});
}

// Returns the file names whose classes were imported; missing files are skipped silently, and a
// file whose class already exists is listed as passed over.
QStringList TfmWexmoorEnt::ImportClasses(const QStringList& files, const QString& moduleName)
{
    TdmCorvix* dm = dmCorvix;
    QStringList imported;
    QStringList passedOver;
    // With nothing imported no message is shown, even when some files were passed over.
    const auto report = [&] {
        if (imported.isEmpty())
            return;
        QString list;
        for (const QString& name : std::as_const(imported))
            list += QStringLiteral("\r\n") + name;
        for (const QString& name : std::as_const(passedOver))
            list += QStringLiteral("\r\n") + MsgClasseGiaPresente()(name);
        VtMessageDlgTitle(MsgImportazioneClassi(), WexgGlobal::MsgImportateClassi()(list), mtInformation, mbOK, 0);
    };
    // However the files end, the lists show what was stored and the message lists it, before an
    // error goes on.
    const auto finish = Finally([&] {
        dm->RefreshData();
        ShowModuleClasses();
        report();
    });
    // Files are imported one by one, so an error in one keeps the classes stored before it, and
    // Finally still refreshes and reports them.
    for (const QString& file : files) {
        if (!QFileInfo::exists(file))
            continue;
        // A false result marks a class already present; an error raised by the import goes on
        // after the Finally above.
        if (ImportDictTableFromXMLFile(file, moduleName, dm->icDictXML()))
            imported << QFileInfo(file).fileName();
        else
            passedOver << QFileInfo(file).fileName();
    }
    return imported;
}

// Runs through LeaveEdit first, since storing the module needs no edit of it pending.
void TfmWexmoorEnt::Ripara()
{
    // The module is stored: its edit is settled first, as every store of it.
    LeaveEdit(lvRecord);
    TDictModule* module = dmCorvix->CurrentModule();
    // The module is stored only when ValidateDictClassList reports true.
    if (module && module->ValidateDictClassList())
        dmCorvix->StoreObject(module);
}

}  // namespace corvix

// ==== PART 2 ====
namespace corvix {

// ---- the commands ----------------------------------------------------------------------------------------

// A dataset command works on the focused control's data source; Confirm and Cancel on the edit
// pending, wherever it is.
void TfmWexmoorEnt::FollowCurrentDataSource(TContainedAction* action, bool pendingEdit)
{
    // Every action handed to this is taken to be a TDataSetAction; its data source is chosen again
    // on each update.
    auto* dataSetAction = static_cast<TDataSetAction*>(action);
    // With pendingEdit, a pending edit anywhere wins over the focus, so Confirm and Cancel act on
    // it even from another page.
    dataSetAction->OnUpdate = [this, dataSetAction, pendingEdit](QAction*) {
        TDataSource* pending = pendingEdit ? PendingEditSource() : nullptr;
        dataSetAction->SetDataSource(pending ? pending : CurrentDataSource());
        dataSetAction->UpdateTarget(dataSetAction->DataSource());
    };
}

QList<TCommand> TfmWexmoorEnt::CommandTable()
{
    // Used as the enabling rule of Refresh: true only with a data module whose class list is open.
    const auto open = [] { return dmCorvix && dmCorvix->tbTables()->Active(); };
    const auto followSource = [this](TContainedAction* action) { FollowCurrentDataSource(action); };
    const auto followEdit = [this](TContainedAction* action) { FollowCurrentDataSource(action, true); };
    // The edit and delete commands, and the new command on the fields, first ask whether the module
    // may change.
    const auto guarded = [this](TContainedAction* action) {
        // Used only by the edit command; a read-only module throws before the edit begins.
        FollowCurrentDataSource(action);
        static_cast<TVtDataSetEdit*>(action)->BeforeExecute = [this](QObject*, QObject*) { CheckReadOnlyCurrent(); };
    };
    // Each command is offered where the list shown has a record that way, filtered or not.
    const auto neighbours = std::make_shared<TNeighbourLink>();
    // Offered only on the classes or fields page while that list is browsed with its controls on;
    // otherwise false.
    const auto moveRule = [this, neighbours](bool up) {
        if (!dmCorvix)
            return false;
        // Any other page gives no source, and with it no move.
        TDataSource* source = pcMain->currentWidget() == tsTables   ? dmCorvix->dsTables()
                              : pcMain->currentWidget() == tsFields ? dmCorvix->dsFields()
                                                                    : nullptr;
        // A list a step works on with its controls off (unit generation) tells of no change.
        if (!source || !IsBrowsing(source->DataSet()) || source->DataSet()->ControlsDisabled())
            return false;
        // The link is shared by both move commands, so the two rules read one cache and follow one
        // data source.
        neighbours->Follow(source);
        return neighbours->HasNeighbour(up);
    };
    // The move works on the classes list when its page is shown and on the fields list on any
    // other page; its rule allows it only on these two pages.
    const auto move = [this](bool up) {
        TDataSet* dataSet = pcMain->currentWidget() == tsTables ? static_cast<TDataSet*>(dmCorvix->tbTables())
                                                                : static_cast<TDataSet*>(dmCorvix->tbFields());
        dmCorvix->RecordMove(up, dataSet);
    };
    // The class commands need the side bar on item 1 and an open, non-empty class list.
    const auto tableOnClasses = [this] {
        return dmCorvix && SideBarIndex() == 1 && dmCorvix->tbTables()->Active() && !dmCorvix->tbTables()->IsEmpty();
    };
    // A link of its own for the modules list, so module moves do not drop the classes cache.
    const auto moduleNeighbours = std::make_shared<TNeighbourLink>();
    // Needs the module filter on and a side-bar item of 1 or more; the next module is the
    // dataset's record after the current one.
    const auto moduleMove = [this, moduleNeighbours](bool next) {
        if (!dmCorvix || !dmCorvix->ModuleFilterEnabled() || SideBarIndex() < 1)
            return false;
        // Offered whatever is edited: the move stores the pending edit first.
        TDataSource* modules = dmCorvix->dsModels();
        // A closed module list offers neither move.
        if (!modules->DataSet()->Active())
            return false;
        moduleNeighbours->Follow(modules);
        return moduleNeighbours->HasNeighbour(!next);
    };
    // A command that leaves or reloads the record edited stores the edit first.
    const auto leavingRecord = [this](std::function<void()> body) {
        // The wrapped command settles any pending record edit and then runs its body; a refused
        // post stops it before the body.
        return [this, body = std::move(body)] {
            LeaveEdit(lvRecord);
            body();
        };
    };

    // The order of the entries gives each command its picture index, so moving one also changes
    // its picture.
    QList<TCommand> commands = {
        {.Name = "CambiaDirectory",
         .Caption = QStringLiteral("Cartella dati..."),
         .Places = {{plFileBar, 0, 0}, {plFileMenu, 0, 0}},
         .Execute = [this] { CambiaDir(false); },
         .Enabled = [] { return !dmCorvix || !dmCorvix->isUpdatesPending(); }},
        {.Name = "Esci",
         .Caption = QStringLiteral("Esci"),
         .Places = {{plFileMenu, 1, 0}},
         .Execute = [this] { close(); },
         .Enabled = [] { return true; },
         .Made = &exit_},
        {.Name = "acFiltraOggetti",
         .Caption = QStringLiteral("Attiva/Disattiva filtro"),
         .ShortCut = QKeySequence(QStringLiteral("F8")),
         .Places = {{plNavigationBar, 0, 0}, {plDataMenu, 1, 3}},
         .Execute = leavingRecord([this] {
             // Runs after the checkable action has toggled, so isChecked is the state just chosen.
             dmCorvix->SetModuleFilterEnabled(moduleFilter_->isChecked());
             UpdateTitleLabel();
         }),
         .Enabled =
             [this] {
                 // Offered on side-bar items 1 to 4 with the module list open.
                 const int item = SideBarIndex();
                 return item >= 1 && item <= 4 && dmCorvix && dmCorvix->tbModels()->Active();
             },
         .Checked = [] { return dmCorvix && dmCorvix->ModuleFilterEnabled(); },
         .Made = &moduleFilter_},
        {.Name = "CambiaFont",
         .Caption = QStringLiteral("Cambia font"),
         .Places = {{plFileBar, 0, 1}, {plOperationsMenu, 0, 2}},
         .Execute = [this] { ChangeFont(); },
         .Enabled = [] { return true; }},
        {.Name = "VtDataSetSearch",
         .Caption = QStringLiteral("Ricerca"),
         .ShortCut = QKeySequence(QStringLiteral("F7")),
         .Places = {{plDataBar, 0, 0}, {plDataMenu, 1, 1}},
         .Make = CommandOfClass<TVtDataSetSearch>(),
         .Setup = followSource},
        {.Name = "VtDataSetInsert",
         .Caption = QStringLiteral("Nuovo"),
         .ShortCut = QKeySequence(QStringLiteral("F4")),
         .Places = {{plDataBar, 0, 1}, {plDataMenu, 0, 0}},
         .Make = CommandOfClass<TVtDataSetInsert>(),
         .Setup =
             [this](TContainedAction* action) {
                 FollowCurrentDataSource(action);
                 // Only a new field is checked against read-only modules; a new class or module is
                 // not.
                 static_cast<TVtDataSetInsert*>(action)->BeforeExecute = [this](QObject*, QObject* target) {
                     if (target == dmCorvix->dsFields())
                         CheckReadOnlyCurrent();
                     // Set for each insert command, then consumed by FocusFirstEditor on the state
                     // change it brings.
                     insertAsked_ = true;
                 };
             }},
        {.Name = "VtDataSetEdit",
         .Caption = QStringLiteral("Modifica"),
         .ShortCut = QKeySequence(QStringLiteral("F5")),
         .Places = {{plDataBar, 0, 2}, {plDataMenu, 0, 1}},
         .Make = CommandOfClass<TVtDataSetEdit>(),
         .Setup = guarded,
         .Made = &edit_},
        {.Name = "VtDataSetDelete",
         .Caption = QStringLiteral("Cancella"),
         .ShortCut = QKeySequence(QStringLiteral("F6")),
         .Places = {{plDataBar, 0, 3}, {plDataMenu, 0, 2}},
         .Make = CommandOfClass<TVtDataSetDelete>(),
         .Setup =
             [this](TContainedAction* action) {
                 FollowCurrentDataSource(action);
                 // A read-only module throws here, before the delete and its question.
                 static_cast<TVtDataSetDelete*>(action)->BeforeExecute = [this](QObject*, QObject*) {
                     CheckReadOnlyCurrent();
                 };
             }},
        {.Name = "VtDataSetPost",
         .Caption = QStringLiteral("Conferma"),
         .ShortCut = QKeySequence(QStringLiteral("Ctrl+Return")),
         .Places = {{plDataMenu, 0, 4}},
         .Make = CommandOfClass<TVtDataSetPost>(),
         .Setup = followEdit,
         .Made = &post_},
        {.Name = "VtDataSetCancel",
         .Caption = QStringLiteral("Annulla"),
         .ShortCut = QKeySequence(QStringLiteral("Shift+Esc")),
         .Places = {{plDataMenu, 0, 5}},
         .Make = CommandOfClass<TVtDataSetCancel>(),
         .Setup = followEdit,
         .Made = &cancel_},
        {.Name = "VtDataSetFirst",
         .Caption = QStringLiteral("Primo record"),
         .ShortCut = QKeySequence(QStringLiteral("F8")),
         .Places = {{plNavigationBar, 1, 0}},
         .Make = CommandOfClass<TVtDataSetFirst>(),
         .Setup = followSource},
        {.Name = "VtDataSetPrior",
         .Caption = QStringLiteral("Record precedente"),
         .ShortCut = QKeySequence(QStringLiteral("F9")),
         .Places = {{plNavigationBar, 1, 1}},
         .Make = CommandOfClass<TVtDataSetPrior>(),
         .Setup = followSource},
        {.Name = "VtDataSetNext",
         .Caption = QStringLiteral("Record successivo"),
         .ShortCut = QKeySequence(QStringLiteral("F10")),
         .Places = {{plNavigationBar, 1, 2}},
         .Make = CommandOfClass<TVtDataSetNext>(),
         .Setup = followSource},
        {.Name = "VtDataSetLast",
         .Caption = QStringLiteral("Ultimo record"),
         .ShortCut = QKeySequence(QStringLiteral("F11")),
         .Places = {{plNavigationBar, 1, 3}},
         .Make = CommandOfClass<TVtDataSetLast>(),
         .Setup = followSource},
        {.Name = "acRefresh",
         .Caption = QStringLiteral("Aggiorna"),
         .Places = {{plDataBar, 0, 4}, {plDataMenu, 0, 3}},
         .Execute = leavingRecord([] { dmCorvix->RefreshData(); }),
         .Enabled = open},
        {.Name = "ViewLog",
         .Caption = QStringLiteral("Visualizza log file"),
         .Places = {{plFileBar, 0, 2}, {plOperationsMenu, 0, 0}},
         .Execute = [this] { ShowGenerationLog(); },
         .Enabled = [] { return dmCorvix && dmCorvix->LogResult()->Count() > 0; }},
        {.Name = "AggHelp",
         .Caption = QStringLiteral("Aggiorna Help file"),
         .Places = {{plFileBar, 1, 3}, {plOperationsMenu, 0, 1}},
         .Execute = [this] { AggHelpExecute(); },
         .Enabled = [this] { return dmCorvix && dmCorvix->tbTables()->Active() && !EditPending(); }},
        {.Name = "POGenerate",
         .Caption = QStringLiteral("Genera classi PermaObject"),
         .Places = {{plFileBar, 1, 0}, {plOperationsMenu, 1, 0}},
         .Execute = [this] { POGenerateExecute(); },
         .Enabled =
             [this] {
                 // Generation needs the modules page, no pending edit and a child prefix in the
                 // settings.
                 return dmCorvix && pcMain->currentWidget() == tsModels && dmCorvix->tbModels()->Active() &&
                        !EditPending() && !WexgGlobal::ProgramSettings().ChildPrefix.isEmpty();
             }},
        {.Name = "Print",
         .Caption = QStringLiteral("Stampa..."),
         .Places = {{plFileBar, 1, 4}, {plDataMenu, 1, 0}},
         .Execute = [this] { PrintExecute(); },
         .Enabled =
             [this] { return SideBarIndex() == 1 && dmCorvix && dmCorvix->tbTables()->Active() && !EditPending(); }},
        {.Name = "DBStruct",
         .Caption = QStringLiteral("Gestione strutture dati"),
         .Places = {{plFileBar, 1, 1}, {plOperationsMenu, 1, 1}},
         .Execute = [this] { ShowDBStructure(); },
         .Enabled = [this] { return dmCorvix && dmCorvix->tbTables()->Active() && !EditPending(); }},
        {.Name = "acDbManager",
         .Caption = QStringLiteral("Gestione dati/scripting SQL"),
         .Places = {{plFileBar, 1, 2}, {plOperationsMenu, 1, 2}},
         .Execute = [this] { ShowDbManagerConsole(); },
         .Enabled = [] { return true; }},
        // The three definitions stand on buttons of the index and relation pages.
        {.Name = "Defindice",
         .Caption = QStringLiteral("Definizione indice"),
         .Execute = [this] { DefIndiceExecute(); },
         .Enabled = [] { return dmCorvix && IsEditing(dmCorvix->tbIndex()); },
         .Made = &defIndice_},
        {.Name = "DefCampiSorgenti",
         .Caption = QStringLiteral("Definizione campi sorgenti"),
         .Execute = [this] { DefCampiRelazioneExecute(false); },
         .Enabled = [] { return true; },
         .Made = &defCampiSorgenti_},
        {.Name = "DefCampiLookup",
         .Caption = QStringLiteral("Definizione campi lookup"),
         .Execute = [this] { DefCampiRelazioneExecute(true); },
         .Enabled = [] { return true; },
         .Made = &defCampiLookup_},
        {.Name = "RecordDown",
         .Caption = QStringLiteral("Sposta giù"),
         .ShortCut = QKeySequence(QStringLiteral("Ctrl+Down")),
         .Places = {{plDataBar, 2, 0}, {plRecordMenu, 1, 0}},
         .Execute = [move] { move(false); },
         .Enabled = [moveRule] { return moveRule(false); }},
        {.Name = "RecordUp",
         .Caption = QStringLiteral("Sposta sù"),
         .ShortCut = QKeySequence(QStringLiteral("Ctrl+Up")),
         .Places = {{plDataBar, 2, 1}, {plRecordMenu, 1, 1}},
         .Execute = [move] { move(true); },
         .Enabled = [moveRule] { return moveRule(true); }},
        {.Name = "SetBigIcons",
         .Caption = QStringLiteral("Icone grandi"),
         .Places = {{plOperationsMenu, 2, 0}},
         .Execute = [this] { SetToolBarImages(true); },
         .Enabled = [this] { return !bigIcons_; }},
        {.Name = "SetSmallIcons",
         .Caption = QStringLiteral("Icone piccole"),
         .Places = {{plOperationsMenu, 2, 1}},
         .Execute = [this] { SetToolBarImages(false); },
         .Enabled = [this] { return bigIcons_; }},
        {.Name = "JumpToReference",
         .Caption = QStringLiteral("Vai alla tabella referenziata"),
         .Places = {{plJumpBar, 0, 1}},
         .Execute = [this] { JumpToNewClass(FieldText(dmCorvix->tbFields(), "FldLkClass")); },
         .Enabled =
             [this] {
                 // Offered on the fields page when the current field names a referred class and no
                 // edit is pending.
                 return dmCorvix && pcMain->currentWidget() == tsFields &&
                        !FieldText(dmCorvix->tbFields(), "FldLkClass").isEmpty() && !EditPending();
             }},
        {.Name = "ActnGotoInherited",
         .Caption = QStringLiteral("Risali"),
         .Places = {{plJumpBar, 0, 0}},
         .Execute = [this] { JumpToNewClass(FieldText(dmCorvix->tbTables(), "ParentClassName")); },
         .Enabled = tableOnClasses},
        {.Name = "JumpPrior",
         .Caption = QStringLiteral("Indietro"),
         .Places = {{plJumpBar, 0, 2}},
         .Execute = [this] { JumpToEntry(JumpPosition - 1); },
         .Enabled = [this] { return JumpPosition > 0; },
         .Made = &jumpPrior_},
        {.Name = "JumpNext",
         .Caption = QStringLiteral("Avanti"),
         .Places = {{plJumpBar, 0, 3}},
         .Execute = [this] { JumpToEntry(JumpPosition + 1); },
         .Enabled = [this] { return JumpPosition < JumpList.size() - 1; },
         .Made = &jumpNext_},
        // The drop-down entries of the jump buttons run their own jumps.
        {.Name = "ActnJump", .Caption = QStringLiteral("Vai a"), .Execute = [] {}, .Enabled = [] { return true; }},
        // The help menu shows it under a caption of its own.
        {.Name = "actnHelp",
         .Caption = QStringLiteral("Aiuto..."),
         .Execute = [this] { ShowHelp(); },
         .Enabled = [] { return true; },
         .Made = &help_},
        {.Name = "actnMoveClass",
         .Caption = QStringLiteral("Sposta in modulo..."),
         .Places = {{plDataBar, 1, 1}, {plRecordMenu, 0, 0}},
         .Execute = leavingRecord([] {
             // The module is preset empty, so the dialog starts with no module picked.
             QString module;
             // A module chosen that differs only in letter case from the current one counts as the
             // same, and the class stays where it is.
             if (SelectModuleForClass(module) &&
                 module.compare(FieldText(dmCorvix->tbTables(), "ModuleName"), Qt::CaseInsensitive) != 0)
                 dmCorvix->ChangeModuleOfCurrentTable(module);
         }),
         .Enabled = tableOnClasses},
        {.Name = "actnClone",
         .Caption = QStringLiteral("Duplica Classe/Tabella"),
         .Places = {{plDataBar, 1, 0}, {plRecordMenu, 0, 1}},
         .Execute = leavingRecord([] { dmCorvix->CloneEditCurrentTable(); }),
         .Enabled = tableOnClasses},
        {.Name = "acExportExcel",
         .Caption = QStringLiteral("Esporta in Excel"),
         .Places = {{plDataMenu, 2, 0}},
         .Execute = leavingRecord([this] {
             // The dialog remembers its settings under its own name; the default file goes in the
             // dictionary folder.
             TSaveDialog dialog(this, QStringLiteral("sdExportExcel"));
             dialog.SetDefaultExt(QStringLiteral("xlsx"));
             dialog.SetFileName(QStringLiteral("CorvixClasses.xlsx"));
             dialog.SetFilter(QStringLiteral("Excel File (*.xlsx)|*.xlsx"));
             dialog.SetInitialDir(WexgGlobal::DictionaryDir());
             if (dialog.Execute())
                 ExportExcel(dialog.FileName());
         }),
         .Enabled = [] { return true; }},
        {.Name = "acImportClass",
         .Caption = QStringLiteral("Importa Classe"),
         .Places = {{plDataBar, 1, 2}},
         .Execute = leavingRecord([this] {
             TOpenDialog dialog(this, QStringLiteral("odImportClass"));
             dialog.SetFilter(VtCommonMessages::XML_FILTER());
             dialog.SetDefaultExt(QStringLiteral("xml"));
             // Several files can be picked at once; an empty pick stops before the module is asked
             // for.
             dialog.SetOptions(dialog.Options() | TOpenOption::ofAllowMultiSelect);
             if (!dialog.Execute() || dialog.Files().isEmpty())
                 return;
             // The current module record is offered as the destination, and the user may pick
             // another.
             QString module = FieldText(dmCorvix->tbModels(), "ModName");
             if (!SelectModuleForClass(module))
                 return;
             ImportClasses(dialog.Files(), module);
         }),
         .Enabled = [] { return dmCorvix && dmCorvix->Connected(); }},
        {.Name = "actnModuloPrec",
         .Caption = QStringLiteral("Modulo precedente"),
         .Places = {{plNavigationBar, 0, 1}, {plDataMenu, 1, 4}},
         .Execute = leavingRecord([this] {
             // Moves the module list itself, not through the neighbour link, and then brings the
             // pages in line with the side bar.
             dmCorvix->tbModels()->Prior();
             SyncPagesWithSideBar();
         }),
         .Enabled = [moduleMove] { return moduleMove(false); }},
        {.Name = "actnModuloSucc",
         .Caption = QStringLiteral("Modulo successivo"),
         .Places = {{plNavigationBar, 0, 2}, {plDataMenu, 1, 5}},
         .Execute = leavingRecord([this] {
             dmCorvix->tbModels()->Next();
             SyncPagesWithSideBar();
         }),
         .Enabled = [moduleMove] { return moduleMove(true); }},
        {.Name = "actnTrxForm",
         .Caption = QStringLiteral("Cambia lingua"),
         .Places = {{plHelpMenu, 1, 1}},
         .Execute = [this] { ChangeLanguage(); },
         .Setup =
             [](TContainedAction* action) {
                 // Its own update handler replaces the default: the command is always shown and
                 // only disabled while updates are pending.
                 action->OnUpdate = [](QAction* self) {
                     self->setVisible(true);
                     self->setEnabled(!dmCorvix || !dmCorvix->isUpdatesPending());
                 };
             }},
        {.Name = "acFilterTable",
         .Caption = QStringLiteral("Filtra tabella/classe..."),
         .Places = {{plFileBar, 2, 0}, {plDataMenu, 1, 2}},
         .Execute = leavingRecord([this] {
             // Checked filters the classes on the current class's physical name; unchecked clears
             // the filter.
             dmCorvix->SetTableFilter(tableFilter_->isChecked() ? FieldText(dmCorvix->tbTables(), "TabPhName")
                                                                : QString());
         }),
         .Enabled = [this] { return SideBarIndex() == 1 && dmCorvix && dmCorvix->tbTables()->Active(); },
         .Checked = [] { return dmCorvix && !dmCorvix->TableFilter().isEmpty(); },
         .Made = &tableFilter_},
        {.Name = "acStyleSelection",
         .Caption = QStringLiteral("Cambia stile"),
         .Places = {{plHelpMenu, 1, 0}},
         .Execute = [this] { ChangeStyle(); },
         .Enabled = [] { return true; }},
    };
    // Each command's picture is the one of its place in the table, and its hint its caption.
    for (int index = 0; index < commands.size(); ++index) {
        TCommand& command = commands[index];
        command.Hint = command.Caption;
        // The picture index is the command's place in the list, whether or not an icon exists for
        // it.
        command.ImageIndex = index;
        // A command placed past the end of the image list gets no icon.
        if (index < ImageAction->Count())
            command.Icon = QIcon(ImageAction->Image(index));
    }
    return commands;
}

void TfmWexmoorEnt::DataIdleUpdate()
{
    TdmCorvix* dm = dmCorvix;
    if (!dm)
        return;
    // The module's class list is seen only while the modules list is browsed, matching
    // ShowModuleClasses.
    ieDictClassList->setVisible(IsBrowsing(dm->tbModels()));
    const QWidget* page = pcMain->currentWidget();
    dtTabella->setVisible(page == tsTables || page == tsFields || page == tsIndex || page == tsRelations ||
                          page == tsLayouts);
    // A module's source and repository paths can be typed only while it is being inserted; once
    // stored they stay fixed.
    const bool inserting = dm->tbModels()->State() == dsInsert;
    Editor(tsModels, QStringLiteral("SOURCEPATH"))->setEnabled(inserting);
    Editor(tsModels, QStringLiteral("REPOSITORYPATH"))->setEnabled(inserting);
    // Ripara is offered only while the data module is connected.
    btRipara->setEnabled(dm->Connected());
}

}  // namespace corvix

// ==== PART 3 ====
namespace corvix {

// The whole generation runs over every class, whatever filters the user had, and puts those
// filters back afterwards.
void TfmWexmoorEnt::POGenerateExecute()
{
    TdmCorvix* dm = dmCorvix;
    // Declining the warning throws, before any edit is stored or any filter changed.
    ConfirmWarningOrAbort(WexgGlobal::MsgConfermaOp()(WexgGlobal::MsgGenerazioneSorgentiIo()));
    // The units are written from the dictionary's objects: an edit of one is stored first.
    LeaveEdit(lvRecord);
    TVtPermaSelector* tables = dm->tbTables();
    // Both the dataset filter and the data module's class filter are kept to be restored.
    const QString filter = tables->Filter();
    const QString tableFilter = dm->TableFilter();
    // Computing makes dsStateChange and DataSetAfterScroll ignore the scrolls the generator
    // causes.
    dm->Computing = true;
    // Declared before stop, so it runs after it: the progress stops and the log shows first, then
    // the filters, controls and window return.
    const auto restore = Finally([&] {
        dm->tbModels()->EnableControls();
        dm->tbModels()->First();
        dm->Computing = false;
        sb->setVisible(true);
        tables->SetFilter(filter);
        // The dataset is set filtered again only when it had a filter, so an unfiltered list stays
        // unfiltered.
        if (!filter.isEmpty())
            tables->SetFiltered(true);
        dm->SetTableFilter(tableFilter);
        // The move to the first module came while computing: the window catches up with it now,
        // once everything else is put back.
        DataSetAfterScroll(dm->tbModels());
    });
    // Cleared so that the generator reaches classes the user had filtered out.
    tables->SetFilter(QString());
    dm->SetTableFilter(QString());
    sb->setVisible(false);
    // Its controls are off so the window does not follow the generator's moves through the
    // modules.
    dm->tbModels()->DisableControls();
    // The progress runs over the number of generated classes, in steps of one.
    if (ProgressWindow)
        ProgressWindow->ProgressStart(WexgGlobal::MsgGenerazioneSorgentiIo(),
                                      dm->UnitGenerator()->GeneratedTablesCount(), 0, 1);
    // Runs even when the generation throws, so the progress window never stays up.
    const auto stop = Finally([&] {
        if (ProgressWindow)
            ProgressWindow->ProgressStop();
        ShowGenerationLog();
    });
    // The log is the data module's, filled as the run goes: after an error or Esc it holds this
    // run's lines so far, never the last run's.
    const bool done =
        dm->GeneraPOUnits([this](const QString& operation, int step) { return MainProgressEvent(operation, step); },
                          WexgGlobal::ProgramSettings().ChildPrefix, WexgGlobal::DictionaryDir(), DataLanguages());
    // A false result means the run was stopped, as by Esc in the progress window, and is raised as
    // an interrupted operation.
    if (!done)
        RaiseMessageException(VtLibMessages::ERR_OP_INTERROTTA());
}

}  // namespace corvix
