#pragma once

// The designer's main window: a side bar of the five kinds of dictionary object, a page per kind
// of object with its grid and editors bound to the main data module, the menus and tool bars of
// every command, the caption and title rules, the guard of read-only modules, the history of
// jumps between classes, unit generation, and the application's error dialog.

#include "Commands.h"
#include "Exceptions.h"
#include "FTrxBase.h"
#include "VtHelpProject.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <utility>

class QGridLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QWidget;

namespace corvix {

class TContainedAction;
class TDataSet;
class TDataSource;
class TDBRadioGroup;
class TField;
class TfmDBStructureEnt;
class TfmLogResult;
class TfmLoginDB;
class TfmProgressForm;
class TfmRichEditor;
class TVtDataSource;
class TVtPermaExplorer;
class TVtXActionList;
class TVtXDBText;
class TVtXDbGrid;
class TVtXImageList;

// The title of the error dialog for an exception class name: case-sensitive substring tests,
// the first that holds; an unexpected program error gets its own title.
QString GetErrorCategoryTitle(const QString& className, bool unexpected);

// The error dialog's text and buttons for an error: the text of an unexpected program error
// asks to restart; Help only with a help context, Abort only for an unexpected error.
struct TAppErrorDialog {
    QString Title;
    QString Text;
    bool Help = false;
    bool Abort = false;
};
TAppErrorDialog AppErrorDialog(const Exception& error);

// Whether the error is a fault of the program itself rather than of its data or input.
bool IsUnexpectedError(const Exception& error);

// The application's error dialog, the one handler of every error that ends a handler (the
// start-up makes it the application's): Abort closes the main window and ends the program, Help
// opens the help file.
void AppException(const Exception& error);
// What the error dialog runs in place of a user and of the program's end (tests set them): Show
// answers the button pressed, Terminate ends the program after Abort. Answers the ones before.
struct TAppErrorHandling {
    std::function<int(const TAppErrorDialog& dialog)> Show;
    std::function<void()> Terminate;
};
TAppErrorHandling SetAppErrorHandling(TAppErrorHandling handling);

class TfmWexmoorEnt : public QMainWindow {
    Q_OBJECT
public:
    // The folder is the program's first parameter (empty without one).
    explicit TfmWexmoorEnt(const QString& folder = {}, QWidget* owner = nullptr);
    ~TfmWexmoorEnt() override;

    TFormTranslatorVCL* FormTranslator() { return trx_.FormTranslator(); }

    // ---- components -------------------------------------------------------------------------
    QListWidget* IconView = nullptr;
    QWidget* cBar = nullptr;
    QToolBar* toFile = nullptr;
    QToolBar* toDati = nullptr;
    QToolBar* toJump = nullptr;
    QToolBar* toNavigazione = nullptr;
    QWidget* paTitle = nullptr;
    QLabel* lbTitle = nullptr;
    TVtXDBText* dtTabella = nullptr;
    QTabWidget* pcMain = nullptr;
    QWidget* tsModels = nullptr;
    QWidget* tsTables = nullptr;
    QWidget* tsFields = nullptr;
    QWidget* tsIndex = nullptr;
    QWidget* tsLayouts = nullptr;
    QWidget* tsRelations = nullptr;
    QWidget* tsTriggers = nullptr;
    QWidget* tsStoredProc = nullptr;
    QWidget* tsViews = nullptr;
    QWidget* tsScripts = nullptr;
    TVtXDbGrid* dgModels = nullptr;
    TVtXDbGrid* dgTables = nullptr;
    TVtXDbGrid* dgFields = nullptr;
    TVtXDbGrid* dgIndex = nullptr;
    TVtXDbGrid* dgLayouts = nullptr;
    TVtXDbGrid* dgRelations = nullptr;
    TVtXDbGrid* dgTriggers = nullptr;
    TVtXDbGrid* dgStoredProc = nullptr;
    TVtXDbGrid* dgViews = nullptr;
    TVtXDbGrid* dgScripts = nullptr;
    TVtPermaExplorer* ieDictClassList = nullptr;
    QPushButton* btRipara = nullptr;
    QWidget* lbDefIndice = nullptr;
    QWidget* lbRellgtFlds = nullptr;
    QWidget* lbRellktFlds = nullptr;
    QLabel* im1 = nullptr;
    QLabel* Im2 = nullptr;
    QLabel* Im3 = nullptr;
    QPushButton* btAnnulla = nullptr;
    QPushButton* btConferma = nullptr;
    QStatusBar* sb = nullptr;
    QMenu* pmActions = nullptr;
    QMenu* pmJumpPrior = nullptr;
    QMenu* pmJumpNext = nullptr;
    TVtXImageList* ImageAction = nullptr;
    TVtXImageList* ImageAction24 = nullptr;
    TVtXImageList* ImageSideBar = nullptr;
    TVtXImageList* ImageSideBar24 = nullptr;
    TVtXImageList* ImagePages = nullptr;
    TVtXActionList* ActionList = nullptr;

    // The page's editor of a data field (by the field's name, without regard to case); null when
    // the page has none.
    QWidget* Editor(QWidget* page, const QString& fieldName) const;
    // The window's action of that name (the window itself keeps the ones it needs).
    TContainedAction* Action(const QString& name) const;
    // The pages in the page control's order.
    QList<QWidget*> Pages() const;

    // The program's progress, result-log and login windows (the start-up's, which outlive this
    // one; the structure window gets them as it is shown). Without a progress window a run shows
    // none, without a log window no log.
    TfmProgressForm* ProgressWindow = nullptr;
    TfmLogResult* LogWindow = nullptr;
    TfmLoginDB* LoginWindow = nullptr;

    // ---- state --------------------------------------------------------------------------------
    QStringList JumpList;
    int JumpPosition = -1;
    bool FirstTime = false;
    QString HelpFile;
    // Whether the open folder came from the command line.
    bool FolderFromCommandLine = false;
    QString CommandLineFolder;

    // ---- routines -----------------------------------------------------------------------------
    void UpdateCaption();
    void UpdateTitleLabel();
    void SyncPagesWithSideBar();
    // The selected side-bar item (-1 for none).
    int SideBarIndex() const;
    void SelectSideBarItem(int index);
    // The side bar's captions in the current language; the selection stays.
    void FillSideBar();
    // The tool bars with the 24-pixel pictures (true) or the small ones.
    void SetToolBarImages(bool big);
    bool BigIcons() const { return bigIcons_; }
    // Rebuilds the pop-up menu of the window from the data and navigation tool bars.
    void FillActionsMenu();
    void RebuildJumpMenus();

    // ---- over the main data module ------------------------------------------------------------
    // Chooses and opens a dictionary folder: the program's first parameter the first time, else
    // the folder dialog.
    void CambiaDir(bool firstTime);
    // A folder without modules is offered as a new repository (a refusal is a silent abort);
    // true when one was made, with its settings file.
    bool OfferNewRepository(const QString& folder);
    // The folder's dictionary read again, once what is not stored is asked about.
    void Reconnect();
    void CloseDictionary();
    void ShowModuleClasses();
    void dsStateChange(TDataSource* source);
    void CheckControls(QObject* sender);
    void DataSetAfterScroll(TDataSet* dataSet);
    void AggiornaListBoxes(TDataSet* dataSet);
    void DataSetAfterPostOrDelete(TDataSet* dataSet);
    // The field-list dialog over the current table for the index's fields; on OK they become the
    // index's and the name's editor is focused to be named.
    void DefIndiceExecute();
    // The field-list dialog for the relation's own fields or, with lookup, for those of the
    // referenced table (the one picked counts before it is written); on OK they become the
    // relation's, which is put into edit state.
    void DefCampiRelazioneExecute(bool lookup);
    void DataSetBeforeDelete(TDataSet* dataSet);
    // What a command does first with an edit not yet confirmed, whatever the page or dataset
    // edited. One that leaves or reloads the edited record (lvRecord) stores the edit, as leaving a
    // record does: a refused edit raises its error, as Confirm shows it, and the command does not
    // run. One that closes the whole dictionary (lvDictionary) asks as closing the window does.
    // The data module's lists call it too, before they move, are read again or close.
    // A dataset beginning an edit or a delete settles the others' edits as leaving a record does,
    // its own kept (keep).
    enum TLeaving { lvRecord, lvDictionary };
    void LeaveEdit(TLeaving leaving, const TDataSet* keep = nullptr);
    // Whether an edit is pending anywhere in the window: any of its datasets in edit or insert
    // state. The grids and the side bar are offered by this one answer (EnableGrids).
    bool EditPending() const;
    // The data source of the edit pending, wherever it is (the first in the order edits are
    // stored); null when none. Confirm and Cancel act on it from every page.
    TDataSource* PendingEditSource() const;
    // Before the dictionary closes, an edit in progress is confirmed (Yes posts it, No cancels
    // it), and so are objects changed but not stored (Yes stores them); Cancel keeps everything
    // open (a silent abort). Nothing is asked when all is stored.
    void ConfirmPendingEdit();
    // The guard of the edit and delete commands: the module of the record being edited.
    void CheckReadOnlyCurrent();
    void JumpToClass(const QString& className);
    // A jump to another class from the current one: the history after the current entry goes.
    void JumpToNewClass(const QString& className);
    // Back, forward and the drop-down entries: the history's entry at index.
    void JumpToEntry(int index);
    bool MainProgressEvent(const QString& operation, int step);
    void POGenerateExecute();
    void ShowGenerationLog();
    void ExportExcel(const QString& fileName);
    // Imports the class files into a module; answers the names of the files imported.
    QStringList ImportClasses(const QStringList& files, const QString& moduleName);
    void Ripara();
    // The data source of a page, and the one the dataset commands work on.
    TDataSource* PageDataSource(QWidget* page) const;
    TDataSource* CurrentDataSource() const;

    // The language, style and font commands.
    void ChangeLanguage();
    void ChangeStyle();
    void ChangeFont();
    // The help file through the desktop; a clear message when it is missing.
    void ShowHelp();
    // The editors of names: a typed blank is dropped with a beep; those of stored names turn
    // what is typed to upper case when upper is set.
    void ApplyNameCharCase(bool upper);
    QList<QWidget*> NameEditors() const;
    // The tool bars one beside the other, each as wide as its buttons.
    void ArrangeToolBars();
    // The structure window and the SQL console.
    void SetDBStructureHost(TfmDBStructureEnt& window);
    void ShowDBStructure();
    void ShowDbManagerConsole();
    // The dictionary's help project ("Aggiorna Help file"), and the current class's topic in the
    // rich-text window ("Stampa...").
    void AggHelpExecute();
    void PrintExecute();
    // The template of the user guide or of the data-model help in the dictionary folder, named in
    // the interface language.
    static QString HelpTemplateFileName(bool userGuide);
    // The project file of the user guide (HELPFILE) or of the data-model help (HELPDOC), with the
    // extension ".hsc"; EInOutError when the setting leads out of the dictionary folder.
    static QString HelpProjectFileName(bool userGuide);
    // Every "[ApplicationName]" of the project file, in any case, replaced by name; the file stays
    // Windows-1252 with CR LF. A name it cannot hold raises and leaves the file as it was.
    static void ReplaceApplicationName(const QString& fileName, const QString& name);
    THelpPrjOptions HelpPrjOptions;
    // Opens a written project with the desktop; false when nothing opens it (tests replace it).
    std::function<bool(const QString& fileName)> DocumentOpener;
    // Shows the rich-text window modally (tests replace it).
    std::function<void(TfmRichEditor& editor)> RichEditorShower;

    // Starts the program again with its first parameter (tests replace it).
    std::function<void(const QString& program, const QString& argument)> Restarter;
    // Runs before the first idle update's work (tests look at the window then).
    std::function<void()> OnFirstIdle;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TTrxFormSupport trx_{this};
    // The places of the commands: the four tool bars and the five menus.
    enum TCommandPlaces {
        plFileBar,
        plDataBar,
        plJumpBar,
        plNavigationBar,
        plFileMenu,
        plOperationsMenu,
        plDataMenu,
        plRecordMenu,
        plHelpMenu,
        plCount
    };
    // The window's commands, in the order of the action list (FWexmoorEntData.cpp).
    QList<TCommand> CommandTable();
    // The command works on the focused control's data source; with pendingEdit on the edit
    // pending first.
    void FollowCurrentDataSource(TContainedAction* action, bool pendingEdit = false);
    // The commands' actions put in those of their places that are made (the others null).
    void FillPlaces(const QList<QWidget*>& places);
    void BuildActions();
    void BuildMenus();
    void BuildToolBars();
    void BuildSideBar();
    // The side bar as wide as its longest caption at its font.
    void FitSideBar();
    void BuildPages();
    void BuildModelsPage();
    void BuildTablesPage();
    void BuildFieldsPage();
    void BuildIndexPage();
    void BuildLayoutsPage();
    void BuildRelationsPage();
    void BuildTriggersPage();
    void BuildBodyPages(QWidget* page, const QString& name, const QStringList& fields, const QStringList& captions);
    void LoadImageLists();
    void ActionsUpdate();
    // A page with its grid, data source and dataset, as the form wires them to the data module.
    struct TWiredPage {
        QWidget* page;
        TVtXDbGrid* grid;
        TVtDataSource* source;
        TDataSet* dataSet;
    };
    // The pages the data module's sources feed (none without a data module).
    QList<TWiredPage> WiredPages() const;
    // The datasets of the pages, each class's parts before the classes and those before the
    // modules: the order in which edits are stored.
    QList<TDataSet*> EditedDataSetsOrder() const;
    // The fields the pages' radio groups edit, with their groups.
    QList<std::pair<TDBRadioGroup*, TField*>> CodedFields() const;
    void WireDataModule();
    void UnwireDataModule();
    void ShowFieldLabels();
    void DataIdleUpdate();
    void FocusFirstEditor(TDataSet* dataSet);
    // The grids and the side bar offered while no edit is pending; a grid also while the one edit
    // pending is its new record, typed into its row (the modules' grid: any edit of its own).
    void EnableGrids();
    // The read-only guard's refusal of an edit: its message once per attempt, an attempt being
    // the edits of one record from one control; the keys typed after it are refused silently.
    void RefuseReadOnlyEdit(TDataSet* dataSet, const QString& module);
    void PageChanged();
    // The next (1) or previous (-1) page shown, round the last.
    void StepPage(int step);
    void SideBarSelected();
    // The editors whose leaving sets the editors' states again (the system-class box, the type and
    // kind look-ups, the layout's object, the trigger's and the script's type), and the leaving:
    // the focus going from one of them, or from a part of it, to another control of the window.
    QList<QWidget*> CheckedOnExit() const;
    void EditorExit(QWidget* old, QWidget* now);

    QWidget* AddEditor(QWidget* page, QWidget* editor, const QString& field);
    void AddNoteRow(QWidget* page, QWidget* detail, QGridLayout* grid, int row, int span);

    QHash<QWidget*, QHash<QString, QWidget*>> editors_;
    QList<TCommand> commands_;
    QList<TContainedAction*> commandActions_;
    // The actions the window itself uses.
    TContainedAction* exit_ = nullptr;
    TContainedAction* moduleFilter_ = nullptr;
    TContainedAction* tableFilter_ = nullptr;
    TContainedAction* edit_ = nullptr;
    TContainedAction* post_ = nullptr;
    TContainedAction* cancel_ = nullptr;
    TContainedAction* defIndice_ = nullptr;
    TContainedAction* defCampiSorgenti_ = nullptr;
    TContainedAction* defCampiLookup_ = nullptr;
    TContainedAction* jumpPrior_ = nullptr;
    TContainedAction* jumpNext_ = nullptr;
    TContainedAction* help_ = nullptr;
    QListWidgetItem* oldItem_ = nullptr;
    QMetaObject::Connection focusWatch_;
    bool bigIcons_ = false;
    bool leavingEdit_ = false;  // LeaveEdit is storing the edits
    // "Nuovo" is inserting: the new record's first editor takes the focus.
    bool insertAsked_ = false;
    // The last refused attempt: its dataset, record object and control, compared only.
    struct TRefusedEdit {
        const TDataSet* dataSet = nullptr;
        const void* record = nullptr;
        QPointer<QWidget> control;
    } refusedEdit_;
};

}  // namespace corvix
