/*
 * Builds the dictionary editor's main window and turns exceptions into the application's error
 * dialog. The constructor lays out the window in order: image lists, actions, menus, tool bars,
 * side bar, title panel, the ten tabbed pages, buttons and status bar. It then wires grids,
 * pickers and focus watching to the data module reached through the global dmCorvix. Each page's
 * data editors are registered by field name in editors_, and later code finds them through
 * Editor(page, field) rather than through member pointers. The side bar picks the kind of
 * dictionary object, and SyncPagesWithSideBar shows the matching tabs. PageChanged then refreshes
 * the current page's list.
 */
#include "FWexmoorEnt.h"

#include "Application.h"
#include "CursorGuard.h"
#include "DCorvix.h"
#include "FAboutWexmoor.h"
#include "FDBStructureEnt.h"
#include "FDbManager.h"
#include "FElencoCampiEnt.h"
#include "FElencoModelliEnt.h"
#include "FElencoTabelleEnt.h"
#include "FSplash.h"
#include "FVtXAboutVCL.h"
#include "FVtXSelectOption.h"
#include "FileDialogs.h"
#include "MDictionary.h"
#include "Menus.h"
#include "PermaXMLBroker.h"
#include "ToolBarRows.h"
#include "VtCommonMessages.h"
#include "VtDialogs.h"
#include "VtLibMessages.h"
#include "VtMessageTranslator.h"
#include "VtMultiLanguage.h"
#include "VtMultiLanguageMessages.h"
#include "VtPathMacros.h"
#include "VtPermaExplorer.h"
#include "VtPermaExposer.h"
#include "VtPermaSelector.h"
#include "VtXActnList.h"
#include "VtXButtonEdit.h"
#include "VtXControls.h"
#include "VtXDBControls.h"
#include "VtXDbGrid.h"
#include "VtXForms.h"
#include "VtXMenus.h"
#include "WexgGlobal.h"
#include "WexgGlobalWidgets.h"
#include "WindowKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace corvix {

namespace {

// Each message below is looked up under its key in this unit, with an Italian and an English text;
// a %s in a text marks where a caller replaces it with a value.
constexpr TMessageUnit Message(u"FWexmoorEnt");

QString MsgErrDati()
{
    return Message(u"ERR_DATI", u"Errore nei dati", u"Data error");
}
QString MsgErrFiles()
{
    return Message(u"ERR_FILES", u"Errore nell'input/output dei files", u"File input/output error");
}
QString MsgErrOpenOffice()
{
    return Message(u"ERR_OPENOFFICE", u"Errore nell'interfacciamento con OpenOffice",
                   u"Error interfacing with OpenOffice");
}
QString MsgErrLibreOffice()
{
    return Message(u"ERR_LIBREOFFICE", u"Errore nell'interfacciamento con LibreOffice",
                   u"Error interfacing with LibreOffice");
}
QString MsgErrNonPrevisto()
{
    return Message(u"ERR_NON_PREVISTO", u"Errore non previsto nel programma", u"Unexpected program error");
}
QString MsgErrore()
{
    return Message(u"ERRORE", u"Errore", u"Error");
}
QString MsgErroreInatteso()
{
    return Message(u"ERRORE_INATTESO",
                   u"Si è verificato un errore inatteso nel programma.\r\n\r\n%s\r\n\r\nSi consiglia di uscire dal "
                   u"programma e riavviarlo (i dati già registrati non andranno perduti)\r\nSe l'errore dovesse "
                   u"persistere contattare il supporto tecnico",
                   u"An unexpected error occurred in the program.\r\n\r\n%s\r\n\r\nPlease close the program and "
                   u"start it again (the data already stored will not be lost)\r\nIf the error persists, contact "
                   u"technical support");
}
QString MsgHelpMancante()
{
    return Message(u"HELP_MANCANTE", u"Il file di aiuto %s non esiste", u"The help file %s does not exist");
}

// The caption of an editor: the name of its field until the data module's label replaces it.
QLabel* FieldLabel(QWidget* parent, const QString& field)
{
    auto* label = new QLabel(field, parent);
    label->setProperty("FieldLabel", field);
    return label;
}

// Sets the object's name and hands the same pointer back, so a widget can be created, named and
// stored in one expression.
template <class T>
T* Named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// The languages the program offers, in the order of the language table.
const char* const kLanguageCodes[] = {"ITA", "ENG", "DEU", "ESP", "FRA", "PTG"};
// A semicolon-separated subset of kLanguageCodes; ChangeLanguage lists only these, in the table's
// order rather than this string's.
const char* const kOfferedLanguages = "ENG;ITA";

}  // namespace

// ---- the error dialog ---------------------------------------------------------------------------

bool IsUnexpectedError(const Exception& error)
{
    // An error counts as unexpected only when it is an access violation or an unexpected program
    // error; AppErrorDialog offers Abort just for these.
    return dynamic_cast<const EAccessViolation*>(&error) || dynamic_cast<const EUnexpectedProgramError*>(&error);
}

// Tests the exception's class name for fragments in a fixed order and returns on the first match,
// so a name holding both "Perma" and a later fragment gets the data title; tests are
// case-sensitive, and the unexpected flag matters only when no fragment matches.
QString GetErrorCategoryTitle(const QString& className, bool unexpected)
{
    if (className.contains(QLatin1String("Perma")))
        return MsgErrDati();
    if (className.contains(QLatin1String("Database")))
        return MsgErrDati();
    if (className.contains(QLatin1String("FilerError")))
        return MsgErrFiles();
    if (className.contains(QLatin1String("OpenOffice")))
        return MsgErrOpenOffice();
    if (className.contains(QLatin1String("LibreOffice")))
        return MsgErrLibreOffice();
    if (unexpected)
        return MsgErrNonPrevisto();
    return MsgErrore();
}

// Fills the dialog's fields from the exception: an unexpected error has its message inserted at %s
// in the long restart advice, any other shows its message as is; Help is offered when the error
// carries a nonzero help context.
TAppErrorDialog AppErrorDialog(const Exception& error)
{
    TAppErrorDialog dialog;
    const bool unexpected = IsUnexpectedError(error);
    dialog.Title = GetErrorCategoryTitle(QLatin1String(error.ClassName()), unexpected);
    dialog.Text =
        unexpected ? QString(MsgErroreInatteso()).replace(QLatin1String("%s"), error.Message()) : error.Message();
    dialog.Help = error.HelpContext() != 0;
    dialog.Abort = unexpected;
    return dialog;
}

// ---- creation -------------------------------------------------------------------------------------

TfmWexmoorEnt::TfmWexmoorEnt(const QString& folder, QWidget* owner) : QMainWindow(owner), CommandLineFolder(folder)
{
    // Creation is bracketed by trx_.BeginCreate and trx_.EndCreate, so everything built in
    // between, including the pages' field labels, is made while that bracket is open.
    trx_.BeginCreate(QStringLiteral("fmWexmoorEnt"));
    setWindowTitle(QStringLiteral("Corvix"));
    // The title before any dictionary name joins it (the error dialog is the application's,
    // set by the start-up).
    RecordedApplicationTitle() = ApplicationTitle();
    // The help file, beside the program's folder.
    HelpFile = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Help/Corvix.chm"));
    // The help file is resolved from the executable's folder, one level up and into Help: a
    // program in /opt/app/bin looks for its file in /opt/app/Help.
    if (TApplication* application = TApplication::Instance())
        application->SetHelpFile(HelpFile);
    // The jump history.
    JumpList.clear();
    // An empty jump history has position -1, so RebuildJumpMenus puts nothing in the prior menu
    // and every entry in the next one.
    JumpPosition = -1;

    // The image lists come first because the actions, the side bar and the page tabs all take
    // their pictures from them.
    LoadImageLists();
    BuildActions();
    BuildMenus();

    // The central widget stacks the control bar above a row that holds the side bar on the left
    // and, on the right, the title panel, the page control and the buttons.
    auto* central = Named(new QWidget(this), "paClient");
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    BuildToolBars();
    outer->addWidget(cBar);
    auto* body = new QHBoxLayout;
    body->setSpacing(2);
    outer->addLayout(body, 1);
    BuildSideBar();
    body->addWidget(IconView);
    auto* right = new QVBoxLayout;
    body->addLayout(right, 1);

    paTitle = Named(new TVtXPanel(central), "paTitle");
    auto* titleLayout = new QHBoxLayout(paTitle);
    titleLayout->setContentsMargins(4, 2, 4, 2);
    lbTitle = Named(new QLabel(paTitle), "lbTitle");
    dtTabella = Named(new TVtXDBText(paTitle), "dtTabella");
    dtTabella->SetDataField(QStringLiteral("TABLGNAME"));
    titleLayout->addWidget(lbTitle);
    titleLayout->addWidget(dtTabella, 1);
    // With the fixed height of 26 the title font gets 26 - 4 - 6 = 16 pixels, which leaves room
    // for the layout's 2-pixel top and bottom margins.
    paTitle->setFixedHeight(26);
    // The title's font: bold, in the highlight's text colour, as high as the panel allows.
    paTitle->setAutoFillBackground(true);
    QPalette titlePalette = paTitle->palette();
    titlePalette.setColor(QPalette::Window, titlePalette.color(QPalette::Highlight));
    titlePalette.setColor(QPalette::WindowText, titlePalette.color(QPalette::HighlightedText));
    paTitle->setPalette(titlePalette);
    QFont titleFont = paTitle->font();
    titleFont.setPixelSize(paTitle->height() - 4 - 6);
    titleFont.setBold(true);
    lbTitle->setFont(titleFont);
    dtTabella->setFont(titleFont);
    right->addWidget(paTitle);

    // BuildPages needs pcMain to exist, since every page is added to it as a tab.
    pcMain = Named(new TVtXPageControl(central), "pcMain");
    // The six tabs of a class fit a narrow window: their captions shorten rather than scroll.
    pcMain->setElideMode(Qt::ElideRight);
    right->addWidget(pcMain, 1);
    BuildPages();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btAnnulla = Named(new QPushButton(QStringLiteral("Annulla"), central), "btAnnulla");
    btConferma = Named(new QPushButton(QStringLiteral("Conferma"), central), "btConferma");
    buttons->addWidget(btAnnulla);
    buttons->addWidget(btConferma);
    right->addLayout(buttons);
    // The buttons take no focus: clicking them leaves the editor where it is, so Cancel never meets
    // the check of a value it is about to drop, and Confirm checks it once, as it posts.
    for (QPushButton* button : {btAnnulla, btConferma})
        button->setFocusPolicy(Qt::NoFocus);
    // The buttons run the same cancel and post actions as the menus and tool bars, so any enabling
    // rule on those actions holds for the buttons too.
    connect(btAnnulla, &QPushButton::clicked, this, [this] { cancel_->Execute(); });
    connect(btConferma, &QPushButton::clicked, this, [this] { post_->Execute(); });
    setCentralWidget(central);
    sb = Named(new QStatusBar(this), "sb");
    // Hidden while units are generated, it keeps its room: the controls above it stay where they are.
    QSizePolicy keepRoom = sb->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    sb->setSizePolicy(keepRoom);
    setStatusBar(sb);

    pmActions = Named(new TVtXPopUpMenu(this), "pmActions");

    // The side bar's items, the first selected.
    SelectSideBarItem(0);
    // The pages that open first.
    pcMain->setCurrentWidget(tsTables);
    // The size by the screen.
    resize(800, 600);
    // On a screen at least 1024 wide the window becomes 900 wide and is centred across: on 1920 it
    // starts at x = 960 - 450 = 510. Otherwise a screen at least 800 high makes it 700 high and
    // centres it vertically.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        if (area.width() >= 1024) {
            resize(900, height());
            move(area.width() / 2 - 450, y());
        } else if (area.height() >= 800) {
            resize(width(), 700);
            move(x(), area.height() / 2 - 350);
        }
    }
    // The pages follow the side bar.
    SyncPagesWithSideBar();
    // The key filter goes on the editors registered so far, so it must run after BuildPages;
    // eventFilter then acts only on those that NameEditors lists.
    for (const QHash<QString, QWidget*>& page : std::as_const(editors_))
        for (QWidget* editor : page)
            editor->installEventFilter(this);
    // The action list's update hook drives ActionsUpdate, which also does the one-time start-up
    // work on its first call.
    ActionList->OnUpdate = [this] { ActionsUpdate(); };
    // Page changes run through RunGuarded like the other handlers here, so an exception raised
    // while refreshing a page does not escape the signal.
    connect(pcMain, &QTabWidget::currentChanged, this, [this] { RunGuarded([this] { PageChanged(); }); });
    // Each of the ten grids opens the current row for editing on a double click, which makes edit_
    // the single path from a grid to its editors.
    for (TVtXDbGrid* grid :
         {dgModels, dgTables, dgFields, dgIndex, dgLayouts, dgRelations, dgTriggers, dgStoredProc, dgViews, dgScripts})
        grid->OnDblClick = [this](TDBGrid* sender) {
            // A double click on a column's title sorts or sizes it; only a row's is an edit.
            const QPoint at = sender->viewport()->mapFromGlobal(QCursor::pos());
            // MouseCoord gives the grid cell under the cursor; a row number below TitleOffset lies
            // in the title band, which the grid keeps for sorting and sizing.
            if (sender->MouseCoord(at.x(), at.y()).Y >= sender->TitleOffset())
                edit_->Execute();
        };
    // A click on a column title of the classes grid makes that column the table's index field, and
    // the hourglass stays up while the data module reorders. Columns without a field, or clicks
    // with no data module, are ignored.
    dgTables->OnTitleClick = [this](TColumn* column) {
        if (!dmCorvix || !column->Field())
            return;
        TCursorGuard hourglass;
        dmCorvix->SetCurrentTableIndexField(column->Field()->FieldName());
    };
    // The sort arrow shows ascending on the one column whose field matches the current index
    // field, ignoring case, and no arrow on the others.
    dgTables->OnSortedField = [](TVtXDbGrid*, TField* field, TVtSortOrder& sorted) {
        sorted = dmCorvix && field &&
                         field->FieldName().compare(dmCorvix->CurrentTableIndexField(), Qt::CaseInsensitive) == 0
                     ? soAscending
                     : soNone;
    };
    // The editor registered for the field must be a TVtXDBButtonEdit, because the cast is
    // unchecked; every field passed below was registered with a button edit by the page builders.
    const auto buttonEdit = [this](QWidget* page, const char* field, std::function<void(TDBEdit*)> pick) {
        auto* edit = static_cast<TVtXDBButtonEdit*>(Editor(page, QString::fromLatin1(field)));
        edit->OnButtonEditClick = [edit, pick](QObject*) { pick(edit); };
    };
    buttonEdit(tsTables, "PARENTCLASSNAME", [](TDBEdit* edit) { SelectDictClass(edit); });
    buttonEdit(tsFields, "FLDLKCLASS", [](TDBEdit* edit) { SelectDictClass(edit); });
    buttonEdit(tsFields, "FLDLKTABLE", [](TDBEdit* edit) { SelectDictTable(edit); });
    buttonEdit(tsRelations, "RELLOOKTAB", [](TDBEdit* edit) { SelectDictTable(edit); });
    buttonEdit(tsScripts, "ScriptObject", [](TDBEdit* edit) { SelectDictTable(edit); });
    // The container picker narrows its choice to the class in the current field record's
    // FldLkClass value, or passes an empty name when the table has no such field, and offers
    // container fields only.
    buttonEdit(tsFields, "FLDCONTAINER", [](TDBEdit* edit) {
        TField* lookup = dmCorvix->tbFields()->FindField(QStringLiteral("FldLkClass"));
        SelectDictField(dmCorvix->icDictXML(), lookup ? lookup->AsString() : QString(), edit, {dftContainer});
    });
    connect(btRipara, &QPushButton::clicked, this, [this] { RunGuarded([this] { Ripara(); }); });
    // The connection is kept in focusWatch_ so that the destructor can drop it before the editors
    // are destroyed.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &TfmWexmoorEnt::EditorExit);
    // A type picked from the list, by the mouse or the keys, sets the editors at once: the editor
    // that the new type opens (a reference's class) can be the next one clicked.
    connect(static_cast<QComboBox*>(Editor(tsFields, QStringLiteral("FLDTYPE"))), &QComboBox::activated, this,
            [this] { RunGuarded([this] { CheckControls(Editor(tsFields, QStringLiteral("FLDTYPE"))); }); });
    // The data module is wired after every editor exists, so every editor registered in editors_
    // is already in place when it is connected.
    WireDataModule();
    trx_.EndCreate();
    // Hotkeys are assigned once the menu bar has its complete set of menus and items.
    SetAutoHotkeys(menuBar());
}

// Unwiring after the focus watch is cut means no focus change from the dying editors reaches
// EditorExit during teardown.
TfmWexmoorEnt::~TfmWexmoorEnt()
{
    // The editors go after this part of the window: their focus moves no more.
    disconnect(focusWatch_);
    UnwireDataModule();
}

void TfmWexmoorEnt::LoadImageLists()
{
    // Each image list is cut from one horizontal strip of square tiles, left to right: tile 5 of
    // the 16-pixel strip covers x from 80 to 95.
    const auto load = [this](const char* name, const QString& file, int size, int count) {
        auto* list = Named(new TVtXImageList(this, size, size), name);
        const QPixmap strip(file);
        // A strip that fails to load still yields count empty images, so image indices used
        // elsewhere stay in range.
        for (int index = 0; index < count; ++index)
            list->Add(strip.isNull() ? QPixmap() : strip.copy(index * size, 0, size, size));
        return list;
    };
    ImageAction = load("ImageAction", QStringLiteral(":/IMAGES/ImageAction.png"), 16, 43);
    ImageAction24 = load("ImageAction24", QStringLiteral(":/IMAGES/ImageAction24.png"), 24, 43);
    ImageSideBar = load("ImageSideBar", QStringLiteral(":/IMAGES/ImageSideBar.png"), 32, 5);
    ImageSideBar24 = load("ImageSideBar24", QStringLiteral(":/IMAGES/ImageSideBar24.png"), 24, 5);
    ImagePages = load("ImagePages", QStringLiteral(":/IMAGES/ImagePages.png"), 16, 10);
}

void TfmWexmoorEnt::BuildActions()
{
    // The actions come from CommandTable through MakeCommands; FillPlaces later puts those same
    // actions into the menus and tool bars.
    ActionList = new TVtXActionList(this, QStringLiteral("ActionList"));
    commands_ = CommandTable();
    commandActions_ = MakeCommands(ActionList, commands_);
    // The next and the previous page from anywhere in the window, as a page control's own keys.
    const std::pair<const char*, int> steps[] = {
        {"Ctrl+Tab", 1}, {"Ctrl+PgDown", 1}, {"Ctrl+Shift+Tab", -1}, {"Ctrl+PgUp", -1}};
    for (const auto& [keys, step] : steps) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
        // The init-capture copies the structured binding into the lambda, which each shortcut
        // needs because the loop's binding does not outlive the loop.
        connect(shortcut, &QShortcut::activated, this, [this, step = step] { StepPage(step); });
    }
}

void TfmWexmoorEnt::StepPage(int step)
{
    // With no tabs count is 0 and the loop does not run, so the modulo by zero is never reached.
    const int count = pcMain->count();
    for (int index = pcMain->currentIndex(), tried = 0; tried < count; ++tried) {
        // Adding count keeps the index non-negative when stepping back: with 10 tabs, step -1 from
        // 0 gives (0 - 1 + 10) % 10 = 9, and step 1 from 9 gives 0.
        index = (index + step + count) % count;
        // Hidden or disabled tabs are skipped; after count tries the loop has come back to the
        // current tab, so with no other usable tab the page stays as it is.
        if (pcMain->isTabVisible(index) && pcMain->isTabEnabled(index)) {
            pcMain->setCurrentIndex(index);
            return;
        }
    }
}

// Both BuildMenus and BuildToolBars pass a list sized plCount with only their own slots set, so
// the commands land in menus and tool bars in two separate calls.
void TfmWexmoorEnt::FillPlaces(const QList<QWidget*>& places)
{
    FillCommandPlaces(commands_, commandActions_, places);
}

void TfmWexmoorEnt::BuildMenus()
{
    QMenuBar* bar = Named(new QMenuBar(this), "MainMenu");
    setMenuBar(bar);
    const auto menu = [&](const char* name, const QString& caption) { return Named(bar->addMenu(caption), name); };
    // The list is indexed by the pl constants; slots for places this call does not fill stay null.
    QList<QWidget*> places(plCount, nullptr);
    places[plFileMenu] = menu("mnFile", QStringLiteral("File"));
    places[plOperationsMenu] = menu("mnOperazioni", QStringLiteral("Operazioni"));
    places[plDataMenu] = menu("mnDati", QStringLiteral("Dati"));
    places[plRecordMenu] = menu("mnRecord", QStringLiteral("Record"));
    QMenu* help = menu("mnAiuto", QStringLiteral("Aiuto"));
    places[plHelpMenu] = help;
    FillPlaces(places);
    // Before the commands of the help menu: the help command under the menu's own caption, and the
    // about box (made first, as the translation repository lists them).
    QAction* about = Named(new QAction(QStringLiteral("Informazioni ..."), help), "mnInformazioni");
    connect(about, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            ShowAboutBox(AboutFormClass(), WexgGlobal::AppVersionMajor(), WexgGlobal::AppVersionMinor(),
                         WexgGlobal::AppVersionRelease(), WexgGlobal::AppVersionBuild(), 0);
            UpdateCaption();
        });
    });
    auto* helpItem = Named(new QAction(QStringLiteral("Guida di Corvix e Qexora..."), help), "mnGuida");
    // The help item only relays to help_, so the command's own checks and handlers run whichever
    // item is used.
    connect(helpItem, &QAction::triggered, help_, &QAction::trigger);
    auto* separator = new QAction(help);
    separator->setSeparator(true);
    // Inserting before the menu's first action puts the help item, the about box and a separator
    // on top; on an empty menu value(0) yields null and the items are appended.
    help->insertActions(help->actions().value(0), {helpItem, about, separator});
}

void TfmWexmoorEnt::BuildToolBars()
{
    // The control bar's TToolBarRows layout lines up the four tool bars; SetToolBarImages later
    // changes its row size.
    cBar = Named(new TVtXControlBar(this), "cBar");
    auto* layout = new TToolBarRows(cBar);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    const auto bar = [&](const char* name) {
        auto* toolBar = Named(new QToolBar(cBar), name);
        toolBar->setIconSize(QSize(16, 16));
        layout->addWidget(toolBar);
        return toolBar;
    };
    toFile = bar("toFile");
    toDati = bar("toDati");
    toJump = bar("toJump");
    toNavigazione = bar("toNavigazione");
    QList<QWidget*> places(plCount, nullptr);
    places[plFileBar] = toFile;
    places[plDataBar] = toDati;
    places[plJumpBar] = toJump;
    places[plNavigationBar] = toNavigazione;
    FillPlaces(places);
    pmJumpPrior = Named(new QMenu(this), "pmJumpPrior");
    pmJumpNext = Named(new QMenu(this), "pmJumpNext");
    // The jump buttons become split buttons: a click runs the action and the arrow opens the
    // history menu that RebuildJumpMenus fills. An action missing from toJump has no button and is
    // skipped.
    for (auto [action, menu] : {std::pair{jumpPrior_, pmJumpPrior}, std::pair{jumpNext_, pmJumpNext}}) {
        if (auto* button = qobject_cast<QToolButton*>(toJump->widgetForAction(action))) {
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
}

void TfmWexmoorEnt::BuildSideBar()
{
    // The side bar lists five object kinds in a fixed order, and SyncPagesWithSideBar relies on
    // that order: 0 modules, 1 classes, 2 procedures, 3 views, 4 scripts.
    IconView = Named(new QListWidget(this), "IconView");
    IconView->setViewMode(QListView::IconMode);
    IconView->setFlow(QListView::TopToBottom);
    IconView->setMovement(QListView::Static);
    IconView->setResizeMode(QListView::Adjust);
    IconView->setWrapping(false);
    IconView->setIconSize(QSize(32, 32));
    IconView->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int kind = 0; kind < 5; ++kind) {
        auto* item = new QListWidgetItem(QIcon(ImageSideBar->Image(kind)), WexgGlobal::DictObjectKindCaption(kind));
        item->setTextAlignment(Qt::AlignHCenter);
        IconView->addItem(item);
    }
    FitSideBar();
    // Another font ("Cambia font") fits the bar again.
    IconView->installEventFilter(this);
    // Selection changes go through SideBarSelected under RunGuarded, which is where that method's
    // EAbort ends up.
    connect(IconView, &QListWidget::itemSelectionChanged, this, [this] { RunGuarded([this] { SideBarSelected(); }); });
}

void TfmWexmoorEnt::FitSideBar()
{
    // Each caption shows whole on one line under its picture: the cells are as wide as the widest
    // caption with the room the view leaves beside a text, and as high as the picture and a line.
    const QFontMetrics metrics(IconView->font());
    // The margin a view leaves beside a caption is taken from the style's focus-frame margin plus
    // one pixel, counted on both sides of the text.
    const int textMargin = IconView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, IconView) + 1;
    int widest = 0;
    for (int kind = 0; kind < IconView->count(); ++kind)
        widest = std::max(widest, metrics.horizontalAdvance(IconView->item(kind)->text()));
    // The cell is never narrower than 100 or lower than 64: with the widest caption at 80 pixels
    // and a margin of 2 the width is max(100, 80 + 4 + 4) = 100, and a 32-pixel icon with a
    // 16-pixel line gives max(64, 32 + 16 + 16) = 64.
    const QSize cell(std::max(100, widest + 2 * textMargin + 4),
                     std::max(64, IconView->iconSize().height() + metrics.height() + 16));
    IconView->setGridSize(cell);
    // The view is fixed 8 pixels wider than a cell to leave room for its frame.
    IconView->setFixedWidth(cell.width() + 8);
}

// Captions are read again from the kind table, as after a language change, and the bar is refitted
// to their new widths.
void TfmWexmoorEnt::FillSideBar()
{
    for (int kind = 0; kind < IconView->count(); ++kind)
        IconView->item(kind)->setText(WexgGlobal::DictObjectKindCaption(kind));
    FitSideBar();
}

// Returns -1 when nothing is selected, which SyncPagesWithSideBar and UpdateTitleLabel treat as no
// kind.
int TfmWexmoorEnt::SideBarIndex() const
{
    const QList<QListWidgetItem*> selected = IconView->selectedItems();
    return selected.isEmpty() ? -1 : IconView->row(selected.first());
}

// Setting the current row alone does not select in every case, so the item is also selected
// explicitly; an index out of range leaves the selection unchanged.
void TfmWexmoorEnt::SelectSideBarItem(int index)
{
    IconView->setCurrentRow(index);
    if (QListWidgetItem* item = IconView->item(index))
        item->setSelected(true);
}

void TfmWexmoorEnt::SideBarSelected()
{
    const QList<QListWidgetItem*> selected = IconView->selectedItems();
    if (selected.isEmpty()) {
        // A click that leaves nothing selected selects the last item again.
        if (oldItem_ && IconView->row(oldItem_) >= 0) {
            // The blocker keeps the reselection from firing itemSelectionChanged and running this
            // handler again.
            QSignalBlocker block(IconView);
            oldItem_->setSelected(true);
        }
        // Throwing EAbort stops the handler before the title and pages are updated, so the window
        // keeps the state of the item that is selected again.
        throw EAbort();
    }
    // The item remembered here is the one a later empty selection restores.
    oldItem_ = selected.first();
    UpdateTitleLabel();
    SyncPagesWithSideBar();
}

// ---- the pages ----------------------------------------------------------------------------------

// The memo of a page's notes as the last row of its detail grid, the one that grows.
void TfmWexmoorEnt::AddNoteRow(QWidget* page, QWidget* detail, QGridLayout* grid, int row, int span)
{
    // The memo is registered under NOTE on the owning page, so Editor(page, "NOTE") finds it like
    // any other editor.
    auto* note = new TVtXDBMemo(detail);
    AddEditor(page, note, QStringLiteral("NOTE"));
    grid->addWidget(FieldLabel(detail, QStringLiteral("NOTE")), row, 0);
    grid->addWidget(note, row, 1, 1, span);
    // The stretch gives this row the height left over, so the memo grows with the window and the
    // rows above stay compact.
    grid->setRowStretch(row, 1);
}

QWidget* TfmWexmoorEnt::AddEditor(QWidget* page, QWidget* editor, const QString& field)
{
    // An editor without a name gets "ed", the page name minus its first two letters, and the
    // field: tsTables with TABLGNAME gives edTablesTABLGNAME.
    if (editor->objectName().isEmpty())
        editor->setObjectName(QStringLiteral("ed") + page->objectName().mid(2) + field);
    editor->setProperty("DataField", field);
    // Keys are upper-cased so lookups ignore case, which lets "Id_Help" and "ID_HELP" meet; a
    // second editor for the same field on one page replaces the first in the map.
    editors_[page].insert(field.toUpper(), editor);
    return editor;
}

// Returns null for a page or field that was never registered, so callers that dereference the
// result depend on the page builders having added that field.
QWidget* TfmWexmoorEnt::Editor(QWidget* page, const QString& fieldName) const
{
    return editors_.value(page).value(fieldName.toUpper());
}

// A linear search by object name through the command actions; returns null when no action has that
// name.
TContainedAction* TfmWexmoorEnt::Action(const QString& name) const
{
    for (TContainedAction* action : commandActions_)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// The pages in tab order, the order in which BuildPages adds them to pcMain.
QList<QWidget*> TfmWexmoorEnt::Pages() const
{
    return {tsModels,    tsTables,   tsFields,     tsIndex, tsLayouts,
            tsRelations, tsTriggers, tsStoredProc, tsViews, tsScripts};
}

namespace {

// A page: the grid above, the editors' area below.
struct TPageParts {
    // The page's widget, which becomes a tab of pcMain and the key of its editors in editors_.
    QWidget* page;
    TVtXDbGrid* grid;
    QWidget* detail;
};

// Every page has the same frame: a vertical splitter with the data grid on top and a scrolling
// editor area below, and the builders fill only the detail widget.
TPageParts MakePage(QTabWidget* tabs, const char* name, const QString& caption, const char* gridName, const QIcon& icon)
{
    auto* page = Named(new QWidget(tabs), name);
    tabs->addTab(page, icon, caption);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* splitter = new QSplitter(Qt::Vertical, page);
    splitter->setObjectName(QLatin1String(name) + QStringLiteral("Splitter"));
    layout->addWidget(splitter);
    auto* grid = Named(new TVtXDbGrid(splitter), gridName);
    // Incremental search and the sort marker are on for every grid made here; OnSortedField on the
    // classes grid decides which column shows the marker.
    grid->SetIncrementalSearch(true);
    grid->SetShowSortOrder(true);
    // The editors scroll when the window is made smaller than they need.
    auto* scroll = new QScrollArea(splitter);
    scroll->setObjectName(QLatin1String(name) + QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable scroll widget makes the detail area as wide as the view, so editors stretch
    // sideways and scroll only once the view is smaller than their minimum size.
    scroll->setWidgetResizable(true);
    auto* detail = new QWidget;
    detail->setObjectName(QLatin1String(name) + QStringLiteral("Detail"));
    scroll->setWidget(detail);
    splitter->addWidget(grid);
    splitter->addWidget(scroll);
    // Equal stretch factors split the height evenly between the grid and the editors when the page
    // is resized.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    return {page, grid, detail};
}

}  // namespace

// The pages are built in tab order; the last three share a layout and are built by the bodyPage
// helper.
void TfmWexmoorEnt::BuildPages()
{
    BuildModelsPage();
    BuildTablesPage();
    BuildFieldsPage();
    BuildIndexPage();
    BuildLayoutsPage();
    BuildRelationsPage();
    BuildTriggersPage();
    // Builds a page with four editors for name, description, help id and module, plus one memo tab
    // per database dialect in bodies, each headed by the matching entry in captions.
    const auto bodyPage = [this](const char* name, const QString& caption, const char* gridName, int icon,
                                 const char* nameField, const QString& bodyName, const QStringList& bodies,
                                 const QStringList& captions, bool scripts) {
        TPageParts parts = MakePage(pcMain, name, caption, gridName, QIcon(ImagePages->Image(icon)));
        auto* form = new QFormLayout;
        auto* layout = new QVBoxLayout(parts.detail);
        layout->addLayout(form);
        const auto edit = [&](const QString& field, QWidget* editor) {
            AddEditor(parts.page, editor, field);
            form->addRow(FieldLabel(parts.detail, field), editor);
        };
        // The scripts page uses field names in other letter cases and adds a type combo and an
        // object picker; the upper-cased keys still find them through Editor.
        if (scripts) {
            edit(QString::fromLatin1(nameField), new TVtXDBEdit(parts.detail));
            edit(QStringLiteral("DESCRIPTION"), new TVtXDBEdit(parts.detail));
            edit(QStringLiteral("Id_Help"), new TVtXDBEdit(parts.detail));
            edit(QStringLiteral("MODULENAME"), new TVtXDBEdit(parts.detail));
            edit(QStringLiteral("ScriptType"), new TVtXDBLookupComboBox(parts.detail));
            edit(QStringLiteral("ScriptObject"), new TVtXDBButtonEdit(parts.detail));
        } else {
            edit(QString::fromLatin1(nameField), new TVtXDBEdit(parts.detail));
            edit(QStringLiteral("DESCRIPTION"), new TVtXDBEdit(parts.detail));
            edit(QStringLiteral("ID_HELP"), new TVtXDBEdit(parts.detail));
            edit(QStringLiteral("MODULENAME"), new TVtXDBEdit(parts.detail));
        }
        // The module name is shown but cannot be typed into on these pages, as on the classes
        // page.
        Editor(parts.page, QStringLiteral("MODULENAME"))->setEnabled(false);
        auto* bodiesHolder = new QWidget(parts.detail);
        layout->addWidget(bodiesHolder, 1);
        // BuildBodyPages gets the holder only; it finds the owning page by walking up the parents,
        // because the page member is assigned only after this helper returns.
        BuildBodyPages(bodiesHolder, bodyName, bodies, captions);
        return parts;
    };
    // The number after the grid name picks the tab's picture from ImagePages; procedures, views
    // and scripts take 7, 8 and 9.
    auto sp =
        bodyPage("tsStoredProc", QStringLiteral("Procedure SQL"), "dgStoredProc", 7, "SPLGNAME",
                 QStringLiteral("pcStoredProc"), {"SPIB", "SPMSSQL", "SPORACLE", "SPDB2"},
                 {QStringLiteral("Corpo della procedura Firebird"), QStringLiteral("Corpo della procedura MS-SQL"),
                  QStringLiteral("Corpo della procedura Oracle"), QStringLiteral("Corpo della procedura DB2")},
                 false);
    tsStoredProc = sp.page;
    dgStoredProc = sp.grid;
    auto vi = bodyPage("tsViews", QStringLiteral("Viste SQL"), "dgViews", 8, "VILGNAME", QStringLiteral("pcViews"),
                       {"VIIB", "VIMSSQL", "VIORACLE", "VIDB2"},
                       {QStringLiteral("Corpo della Vista Firebird"), QStringLiteral("Corpo della vista MS-SQL"),
                        QStringLiteral("Corpo della vista Oracle"), QStringLiteral("Corpo della Vista DB2")},
                       false);
    tsViews = vi.page;
    dgViews = vi.grid;
    auto sc = bodyPage("tsScripts", QStringLiteral("Scripts SQL"), "dgScripts", 9, "ScLgName",
                       QStringLiteral("pcScripts"), {"ScIB", "ScMsSql", "ScOracle", "ScDb2"},
                       {QStringLiteral("Corpo dello script Firebird"), QStringLiteral("Corpo dello script MS-SQL"),
                        QStringLiteral("Corpo dello script Oracle"), QStringLiteral("Corpo dello script DB2")},
                       true);
    tsScripts = sc.page;
    dgScripts = sc.grid;
}

// Each field gets its own memo on its own tab, registered under the page that holds the tabs, so
// the bodies are edited through the same field lookup as the other editors.
void TfmWexmoorEnt::BuildBodyPages(QWidget* holder, const QString& name, const QStringList& fields,
                                   const QStringList& captions)
{
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new TVtXPageControl(holder);
    tabs->setObjectName(name);
    layout->addWidget(tabs);
    QWidget* page = holder;
    while (page && !Pages().contains(page) && page->parentWidget() != pcMain->findChild<QWidget*>())
        page = page->parentWidget();
    // The page of the holder is the first ancestor that is one of pcMain's pages.
    QWidget* owner = holder;
    while (owner && owner->parentWidget() && !qobject_cast<QTabWidget*>(owner->parentWidget()->parentWidget()))
        owner = owner->parentWidget();
    for (int index = 0; index < fields.size(); ++index) {
        auto* memo = new TVtXDBMemo(tabs);
        memo->setObjectName(QStringLiteral("me") + name.mid(2) + fields[index]);
        auto* sheet = new QWidget(tabs);
        sheet->setObjectName(QStringLiteral("ts") + name.mid(2) + fields[index]);
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        sheetLayout->addWidget(memo);
        tabs->addTab(sheet, captions[index]);
        // The memo is registered under owner, the tab page found by the walk above, so
        // Editor(tsTriggers, "TRGIB") finds it even though the memo sits two layouts deep.
        AddEditor(owner, memo, fields[index]);
    }
    // Firebird first.
    tabs->setCurrentIndex(0);
}

// The modules page pairs the module's editors and its code memos on the left with a read-only
// explorer of the dictionary objects the module manages on the right.
void TfmWexmoorEnt::BuildModelsPage()
{
    TPageParts parts =
        MakePage(pcMain, "tsModels", QStringLiteral("Moduli/Units"), "dgModels", QIcon(ImagePages->Image(0)));
    tsModels = parts.page;
    dgModels = parts.grid;
    auto* layout = new QHBoxLayout(parts.detail);
    auto* left = new QWidget(parts.detail);
    left->setObjectName(QStringLiteral("paModelsEdit"));
    auto* leftLayout = new QVBoxLayout(left);
    auto* form = new QFormLayout;
    leftLayout->addLayout(form);
    // The five text fields are made in form order, which is also their Tab order.
    for (const char* field : {"MODNAME", "DESCRIPTION", "SOURCEPATH", "CHILDUNITPREFIX", "REPOSITORYPATH"}) {
        auto* editor = new TVtXDBEdit(left);
        AddEditor(tsModels, editor, QString::fromLatin1(field));
        form->addRow(FieldLabel(left, QString::fromLatin1(field)), editor);
    }
    auto* memos = new QWidget(left);
    leftLayout->addWidget(memos, 1);
    // The memo tabs hold the uses and constants sections of the module's unit, under the captions
    // given in the same order as the fields.
    BuildBodyPages(memos, QStringLiteral("pcModels"), {"INTERFUSES", "INTERFCONSTS", "RESSTRINGS", "IMPLEMUSES"},
                   {QStringLiteral("Interface Uses"), QStringLiteral("Interface Consts"),
                    QStringLiteral("ResourceStrings"), QStringLiteral("Implementation Uses")});
    layout->addWidget(left, 1);
    auto* right = Named(new QWidget(parts.detail), "paDictClassList");
    auto* rightLayout = new QVBoxLayout(right);
    auto* title = Named(new QLabel(QStringLiteral("Elenco oggetti del dizionario gestiti dal questo modulo"), right),
                        "lbDictClassList");
    rightLayout->addWidget(title);
    // The explorer is read-only; PageChanged fills it through ShowModuleClasses whenever the
    // modules page becomes current.
    ieDictClassList = Named(new TVtPermaExplorer(right), "ieDictClassList");
    ieDictClassList->SetReadOnly(true);
    // Only the root node named DictClassList has its text replaced with the localized caption;
    // every other node keeps its own text.
    ieDictClassList->OnGetNodeText = [](TPermaExplorer*, TPermaExplorerNodeData* data, QString& text) {
        if (data->Name() == QLatin1String("DictClassList"))
            text = WexgGlobal::MsgStrOggetti();
    };
    rightLayout->addWidget(ieDictClassList, 1);
    btRipara = Named(new QPushButton(QStringLiteral("Ripara"), right), "btRipara");
    rightLayout->addWidget(btRipara, 0, Qt::AlignRight);
    layout->addWidget(right, 1);
}

// The classes page uses a four-column grid of label and editor pairs, two pairs to a row.
void TfmWexmoorEnt::BuildTablesPage()
{
    TPageParts parts =
        MakePage(pcMain, "tsTables", QStringLiteral("Classi/Tabelle"), "dgTables", QIcon(ImagePages->Image(1)));
    tsTables = parts.page;
    dgTables = parts.grid;
    auto* grid = new QGridLayout(parts.detail);
    int row = 0;
    // A pair in column 1 closes the row: TABLGNAME and TABPHNAME fill row 0, DESCRIPTION and
    // ID_HELP row 1, MODULENAME and PARENTCLASSNAME row 2.
    const auto edit = [&](const QString& field, QWidget* editor, int column = 0) {
        AddEditor(tsTables, editor, field);
        grid->addWidget(FieldLabel(parts.detail, field), row, column * 2);
        grid->addWidget(editor, row, column * 2 + 1);
        if (column == 1)
            ++row;
    };
    edit(QStringLiteral("TABLGNAME"), new TVtXDBEdit(parts.detail));
    edit(QStringLiteral("TABPHNAME"), new TVtXDBEdit(parts.detail), 1);
    edit(QStringLiteral("DESCRIPTION"), new TVtXDBEdit(parts.detail));
    edit(QStringLiteral("ID_HELP"), new TVtXDBEdit(parts.detail), 1);
    edit(QStringLiteral("MODULENAME"), new TVtXDBEdit(parts.detail));
    edit(QStringLiteral("PARENTCLASSNAME"), new TVtXDBButtonEdit(parts.detail), 1);
    Editor(tsTables, QStringLiteral("MODULENAME"))->setEnabled(false);
    // The check boxes carry their own text, so they take no field label; the Embedded box sits in
    // row 3 beside TIMRECORDS, which closes that row.
    auto* cache = new TVtXDBCheckBox(parts.detail);
    cache->setText(QStringLiteral("Embedded"));
    AddEditor(tsTables, cache, QStringLiteral("TABCACHE"));
    grid->addWidget(cache, row, 1);
    edit(QStringLiteral("TIMRECORDS"), new TVtXDBEdit(parts.detail), 1);
    auto* inMem = new TVtXDBCheckBox(parts.detail);
    inMem->setText(QStringLiteral("Classe di sistema (i dati vengono gestiti in formato XML nella cartella CONFIG)"));
    AddEditor(tsTables, inMem, QStringLiteral("TABINMEM"));
    // The system-class box spans three columns of row 4, and the increment moves the second
    // description to row 5 and the notes to row 6.
    grid->addWidget(inMem, row++, 1, 1, 3);
    auto* second = Named(new QWidget(parts.detail), "paDescription2");
    auto* secondLayout = new QHBoxLayout(second);
    secondLayout->setContentsMargins(0, 0, 0, 0);
    im1 = Named(new QLabel(parts.detail), "im1");
    Im2 = Named(new QLabel(second), "Im2");
    auto* description2 = new TVtXDBEdit(second);
    AddEditor(tsTables, description2, QStringLiteral("DESCRIPTION2"));
    secondLayout->addWidget(Im2);
    secondLayout->addWidget(description2, 1);
    grid->addWidget(im1, row, 0);
    grid->addWidget(second, row++, 1, 1, 3);
    AddNoteRow(tsTables, parts.detail, grid, row, 3);
}

// The fields page places twenty editors in a four-column grid, then the check boxes, the two radio
// groups, the second-language panel and the notes, each on rows of their own.
void TfmWexmoorEnt::BuildFieldsPage()
{
    TPageParts parts =
        MakePage(pcMain, "tsFields", QStringLiteral("Attributi/Campi"), "dgFields", QIcon(ImagePages->Image(2)));
    tsFields = parts.page;
    dgFields = parts.grid;
    // Two columns of caption and editor: three would leave the editors too narrow for the type
    // combos' texts beside the long captions of a maximized window on a small screen. The
    // captions that run longest share the first column.
    auto* grid = new QGridLayout(parts.detail);
    int row = 0;
    int column = 0;
    // Each editor is made in its turn, left to right and row by row, so that Tab follows the page.
    const auto cell = [&](const char* field, QWidget* editor) {
        AddEditor(tsFields, editor, QString::fromLatin1(field));
        grid->addWidget(FieldLabel(parts.detail, QString::fromLatin1(field)), row, column++);
        grid->addWidget(editor, row, column++);
        // Column counts grid columns, not pairs: each cell uses two, so the wrap comes at 4.
        if (column == 4) {
            column = 0;
            ++row;
        }
    };
    const auto edit = [&] { return new TVtXDBEdit(parts.detail); };
    const auto lookup = [&] { return new TVtXDBLookupComboBox(parts.detail); };
    const auto button = [&] { return new TVtXDBButtonEdit(parts.detail); };
    cell("FLDLGNAME", edit());
    cell("FLDPHNAME", edit());
    cell("FLDTYPE", lookup());
    cell("FLDKIND", lookup());
    cell("FLDNUMFLD", edit());
    cell("FLDLEN", edit());
    cell("FLDDEC", edit());
    cell("FLDPRCSN", edit());
    cell("DESCRIPTION", edit());
    cell("FLDDFLVAL", edit());
    cell("FLDMINVAL", edit());
    cell("FLDMAXVAL", edit());
    cell("FLDDSPFMT", edit());
    cell("FLDEDTMASK", edit());
    cell("FLDDISPWIDTH", edit());
    cell("FLDCOLTIT", edit());
    cell("FLDEDITCAP", edit());
    cell("FLDLKCLASS", button());
    cell("FLDCONTAINER", button());
    cell("FLDLKTABLE", button());
    // The lookup table editor starts disabled; its field sits between the class and container
    // pickers but cannot be typed into.
    Editor(tsFields, QStringLiteral("FLDLKTABLE"))->setEnabled(false);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* checks = new QHBoxLayout;
    for (auto [field, caption] : {std::pair{"FLDRDONLY", "Non editabile"}, std::pair{"FLDRQD", "Obbligatorio"},
                                  std::pair{"FLDHIDDEN", "Nascosto"}, std::pair{"FLDLOCALIZED", "Multilingua"}}) {
        auto* box = new TVtXDBCheckBox(parts.detail);
        box->setText(QString::fromUtf8(caption));
        AddEditor(tsFields, box, QString::fromLatin1(field));
        checks->addWidget(box);
    }
    checks->addStretch();
    grid->addLayout(checks, row++, 1, 1, 3);
    auto* contentType = new TVtXDBRadioGroup(parts.detail);
    contentType->setTitle(QStringLiteral("Tipo Multivalore"));
    contentType->SetItems({QStringLiteral("References"), QStringLiteral("Dates"), QStringLiteral("Integers"),
                           QStringLiteral("Currencies"), QStringLiteral("Floats"), QStringLiteral("Strings")});
    // The radio groups store the values paired with the items by position, so References is stored
    // as "0" and Strings as "5"; both lists must stay in step.
    contentType->Values = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                           QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
    contentType->SetColumns(3);
    AddEditor(tsFields, contentType, QStringLiteral("FldContentType"));
    grid->addWidget(contentType, row, 0, 1, 2);
    auto* charCase = new TVtXDBRadioGroup(parts.detail);
    charCase->setTitle(QStringLiteral("Tipo valore"));
    charCase->SetItems({QStringLiteral("Normal"), QStringLiteral("UpperCase"), QStringLiteral("LowerCase")});
    charCase->Values = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    charCase->SetColumns(3);
    AddEditor(tsFields, charCase, QStringLiteral("FldCharCase"));
    grid->addWidget(charCase, row++, 2, 1, 2);
    // The second language's texts in two rows of their own, the description the widest.
    auto* second = Named(new QWidget(parts.detail), "paSecondLanguage");
    auto* secondLayout = new QGridLayout(second);
    secondLayout->setContentsMargins(0, 0, 0, 0);
    Im3 = Named(new QLabel(second), "Im3");
    secondLayout->addWidget(Im3, 0, 0);
    // Places a second-language editor with its label in the panel's own grid: the description
    // spans three columns of row 0, and the two captions share row 1.
    const auto secondEdit = [&](const char* field, int secondRow, int column, int span) {
        auto* editor = new TVtXDBEdit(second);
        AddEditor(tsFields, editor, QString::fromLatin1(field));
        secondLayout->addWidget(FieldLabel(second, QString::fromLatin1(field)), secondRow, column);
        secondLayout->addWidget(editor, secondRow, column + 1, 1, span);
    };
    secondEdit("DESCRIPTION2", 0, 1, 3);
    secondEdit("FLDEDITCAP2", 1, 1, 1);
    secondEdit("FLDCOLTIT2", 1, 3, 1);
    secondLayout->setColumnStretch(2, 1);
    secondLayout->setColumnStretch(4, 1);
    grid->addWidget(second, row++, 0, 1, 4);
    // With rows 10 to 12 used above, the notes land in row 13 and span the three columns after the
    // label.
    AddNoteRow(tsFields, parts.detail, grid, row, 3);
}

// The index page puts the editors on the left and, on the right, the button that defines the index
// with the list of its fields.
void TfmWexmoorEnt::BuildIndexPage()
{
    TPageParts parts =
        MakePage(pcMain, "tsIndex", QStringLiteral("Indici SQL aggiuntivi"), "dgIndex", QIcon(ImagePages->Image(3)));
    tsIndex = parts.page;
    dgIndex = parts.grid;
    auto* layout = new QHBoxLayout(parts.detail);
    auto* form = new QFormLayout;
    layout->addLayout(form, 1);
    // The primary-key box is registered like the other editors but never shown, so it can still be
    // found by its field.
    auto* primary = new TVtXDBCheckBox(parts.detail);
    primary->hide();
    AddEditor(tsIndex, primary, QStringLiteral("KEYPRIMARY"));
    for (const char* field : {"KEYLGNAME", "DESCRIPTION"}) {
        auto* editor = new TVtXDBEdit(parts.detail);
        AddEditor(tsIndex, editor, QString::fromLatin1(field));
        form->addRow(FieldLabel(parts.detail, QString::fromLatin1(field)), editor);
    }
    for (auto [field, caption] : {std::pair{"KEYUNIQUE", "Univoco"}, std::pair{"KEYDSCNDG", "Discendente"},
                                  std::pair{"KEYCASESEN", "Sensibile alle maiuscole"}}) {
        auto* box = new TVtXDBCheckBox(parts.detail);
        box->setText(QString::fromUtf8(caption));
        AddEditor(tsIndex, box, QString::fromLatin1(field));
        form->addRow(box);
    }
    auto* note = new TVtXDBMemo(parts.detail);
    AddEditor(tsIndex, note, QStringLiteral("NOTE"));
    form->addRow(FieldLabel(parts.detail, QStringLiteral("NOTE")), note);
    auto* right = new QVBoxLayout;
    layout->addLayout(right, 1);
    // The button takes its text, icon and enabled state from defIndice_, so the action's rules
    // govern it.
    auto* button = Named(new QToolButton(parts.detail), "btDefIndice");
    button->setDefaultAction(defIndice_);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    right->addWidget(button);
    lbDefIndice = Named(new TVtXListBox(parts.detail), "lbDefIndice");
    right->addWidget(lbDefIndice, 1);
}

// The layouts page stacks its editors in one form; the two radio groups store single letters, M or
// E for the object and L, T or C for the standard layout.
void TfmWexmoorEnt::BuildLayoutsPage()
{
    TPageParts parts = MakePage(pcMain, "tsLayouts", QStringLiteral("Layouts mappe/elenchi"), "dgLayouts",
                                QIcon(ImagePages->Image(4)));
    tsLayouts = parts.page;
    dgLayouts = parts.grid;
    auto* form = new QFormLayout(parts.detail);
    auto* name = new TVtXDBEdit(parts.detail);
    AddEditor(tsLayouts, name, QStringLiteral("LAYLGNAME"));
    form->addRow(FieldLabel(parts.detail, QStringLiteral("LAYLGNAME")), name);
    auto* object = new TVtXDBRadioGroup(parts.detail);
    object->setTitle(QStringLiteral("Oggetto del Layout"));
    object->SetItems({QStringLiteral("Mappa"), QStringLiteral("Elenco")});
    // The stored values follow the items by position, so Mappa is stored as M and Elenco as E.
    object->Values = {QStringLiteral("M"), QStringLiteral("E")};
    object->SetColumns(2);
    AddEditor(tsLayouts, object, QStringLiteral("LAYOBJECT"));
    form->addRow(object);
    auto* description = new TVtXDBEdit(parts.detail);
    AddEditor(tsLayouts, description, QStringLiteral("DESCRIPTION"));
    form->addRow(FieldLabel(parts.detail, QStringLiteral("DESCRIPTION")), description);
    auto* standard = new TVtXDBRadioGroup(parts.detail);
    standard->setTitle(QStringLiteral("Standard Layout"));
    standard->SetItems({QStringLiteral("Left-Middle"), QStringLiteral("Top-Left"), QStringLiteral("Custom")});
    standard->Values = {QStringLiteral("L"), QStringLiteral("T"), QStringLiteral("C")};
    standard->SetColumns(3);
    AddEditor(tsLayouts, standard, QStringLiteral("LAYSTDTYPE"));
    form->addRow(standard);
    auto* custom = new TVtXDBMemo(parts.detail);
    AddEditor(tsLayouts, custom, QStringLiteral("LAYCUSTOMLAYOUT"));
    form->addRow(FieldLabel(parts.detail, QStringLiteral("LAYCUSTOMLAYOUT")), custom);
}

// The relations page has the editors' form on the left and two columns beside it for the source
// fields and the lookup fields, each under the button that defines them.
void TfmWexmoorEnt::BuildRelationsPage()
{
    TPageParts parts = MakePage(pcMain, "tsRelations", QStringLiteral("Relazioni SQL aggiuntive"), "dgRelations",
                                QIcon(ImagePages->Image(5)));
    tsRelations = parts.page;
    dgRelations = parts.grid;
    auto* layout = new QHBoxLayout(parts.detail);
    auto* form = new QFormLayout;
    layout->addLayout(form, 1);
    const auto edit = [&](const QString& field, QWidget* editor) {
        AddEditor(tsRelations, editor, field);
        form->addRow(FieldLabel(parts.detail, field), editor);
        return editor;
    };
    edit(QStringLiteral("DESCRIPTION"), new TVtXDBEdit(parts.detail));
    edit(QStringLiteral("RELLOOKTAB"), new TVtXDBButtonEdit(parts.detail));
    // The relation name is shown but cannot be typed into; edit returns the editor so it can be
    // disabled in the same statement.
    edit(QStringLiteral("RELNAME"), new TVtXDBEdit(parts.detail))->setEnabled(false);
    for (auto [field, caption] : {std::pair{"RELUPDMODE", "Aggiornamento"}, std::pair{"RELDELMODE", "Cancellazione"}}) {
        auto* group = new TVtXDBRadioGroup(parts.detail);
        group->setTitle(QString::fromUtf8(caption));
        group->SetItems({QStringLiteral("In cascata"), QStringLiteral("Bloccata")});
        group->Values = {QStringLiteral("C"), QStringLiteral("B")};
        group->SetColumns(2);
        AddEditor(tsRelations, group, QString::fromLatin1(field));
        form->addRow(group);
    }
    for (auto [field, caption] :
         {std::pair{"RELACTIVE", "Attiva"}, std::pair{"RELWITHCHECK", "Verifica in creazione"}}) {
        auto* box = new TVtXDBCheckBox(parts.detail);
        box->setText(QString::fromUtf8(caption));
        AddEditor(tsRelations, box, QString::fromLatin1(field));
        form->addRow(box);
    }
    edit(QStringLiteral("NOTE"), new TVtXDBMemo(parts.detail));
    // Adds a column to the page's row with a button driven by the action and a list box under it,
    // and returns the list box.
    const auto list = [&](const char* name, const char* buttonName, QAction* action) {
        auto* column = new QVBoxLayout;
        layout->addLayout(column, 1);
        auto* button = Named(new QToolButton(parts.detail), buttonName);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        column->addWidget(button);
        auto* box = Named(new TVtXListBox(parts.detail), name);
        column->addWidget(box, 1);
        return box;
    };
    lbRellgtFlds = list("lbRellgtFlds", "btDefCampiSorgenti", defCampiSorgenti_);
    lbRellktFlds = list("lbRellktFlds", "btDefCampiLookup", defCampiLookup_);
}

// The triggers page has four editors above and the trigger body for each database dialect on tabs
// below.
void TfmWexmoorEnt::BuildTriggersPage()
{
    TPageParts parts =
        MakePage(pcMain, "tsTriggers", QStringLiteral("Triggers SQL"), "dgTriggers", QIcon(ImagePages->Image(6)));
    tsTriggers = parts.page;
    dgTriggers = parts.grid;
    auto* layout = new QVBoxLayout(parts.detail);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    const auto edit = [&](const QString& field, QWidget* editor) {
        AddEditor(tsTriggers, editor, field);
        form->addRow(FieldLabel(parts.detail, field), editor);
    };
    edit(QStringLiteral("TRGNAME"), new TVtXDBEdit(parts.detail));
    edit(QStringLiteral("DESCRIPTION"), new TVtXDBEdit(parts.detail));
    edit(QStringLiteral("TrgAuto"), new TVtXDBLookupComboBox(parts.detail));
    edit(QStringLiteral("POSITION"), new TVtXDBEdit(parts.detail));
    auto* bodies = new QWidget(parts.detail);
    layout->addWidget(bodies, 1);
    // The bodies are registered under tsTriggers by BuildBodyPages' walk up the parents, because
    // tsTriggers is already set but not passed in.
    BuildBodyPages(bodies, QStringLiteral("pcTriggers"), {"TRGIB", "TRGMSSQL", "TRGORACLE", "TRGDB2"},
                   {QStringLiteral("Corpo del Trigger Firebird"), QStringLiteral("Corpo del Trigger MS-SQL"),
                    QStringLiteral("Corpo del Trigger Oracle"), QStringLiteral("Corpo del Trigger DB2")});
}

// ---- side bar and pages -----------------------------------------------------------------------------

void TfmWexmoorEnt::SyncPagesWithSideBar()
{
    // The kind picked in the side bar decides which tabs are shown; with nothing selected, item is
    // -1 and every tab is hidden.
    const int item = SideBarIndex();
    // The detail pages of a class (fields, indexes, layouts, relations, triggers) need a current
    // class, so they are shown only when the classes table is open and has rows.
    const bool hasTable = dmCorvix && dmCorvix->tbTables()->Active() && !dmCorvix->tbTables()->IsEmpty();
    // The page control is frozen and hidden while its tabs change, so the intermediate states are
    // not painted.
    pcMain->setUpdatesEnabled(false);
    pcMain->hide();
    const auto show = [this](QWidget* page, bool visible) { SetPageVisible(pcMain, page, visible); };
    show(tsTables, item == 1);
    for (QWidget* page : {tsFields, tsIndex, tsLayouts, tsRelations, tsTriggers})
        show(page, item == 1 && hasTable);
    show(tsStoredProc, item == 2);
    show(tsViews, item == 3);
    show(tsScripts, item == 4);
    show(tsModels, item == 0);
    // The first tab of the chosen kind becomes current; with item -1 the current tab is left as it
    // was.
    switch (item) {
    case 0: pcMain->setCurrentWidget(tsModels); break;
    case 1: pcMain->setCurrentWidget(tsTables); break;
    case 2: pcMain->setCurrentWidget(tsStoredProc); break;
    case 3: pcMain->setCurrentWidget(tsViews); break;
    case 4: pcMain->setCurrentWidget(tsScripts); break;
    default: break;
    }
    pcMain->show();
    pcMain->setUpdatesEnabled(true);
    // PageChanged is called directly because setCurrentWidget emits currentChanged only when the
    // tab actually changes, and the lists must be read again either way.
    PageChanged();
}

// Refreshes what the current page shows: the module's object explorer on the modules page, or the
// open exposer of a class detail page; the other pages need nothing here.
void TfmWexmoorEnt::PageChanged()
{
    TdmCorvix* dm = dmCorvix;
    // Before the data module exists, as during construction, there is nothing to refresh.
    if (!dm)
        return;
    QWidget* page = pcMain->currentWidget();
    if (page == tsModels) {
        ShowModuleClasses();
        return;
    }
    // Each class detail page maps to its own exposer on the data module; the classes, procedures,
    // views and scripts pages map to none and are not refreshed.
    TVtPermaExposer* exposer = page == tsFields      ? dm->tbFields()
                               : page == tsIndex     ? dm->tbIndex()
                               : page == tsLayouts   ? dm->tbLayouts()
                               : page == tsRelations ? dm->tbRelations()
                               : page == tsTriggers  ? dm->tbTriggers()
                                                     : nullptr;
    // A page changed with an edit pending anywhere in the window leaves it pending, whatever the
    // page: the lists are read again once it is settled.
    if (exposer && exposer->Active() && !EditPending())
        exposer->Refresh();
}

// ---- caption and title ------------------------------------------------------------------------------

void TfmWexmoorEnt::UpdateCaption()
{
    // The title is built from the title recorded at creation, so calling this again does not pile
    // up names: with program name Demo and title T it reads "[Demo] T" plus the multilingual mark.
    const QString title = RecordedApplicationTitle() + QLatin1Char(' ') + VtCommonMessages::STR_MULTILINGUA();
    const QString name = WexgGlobal::ProgramSettings().Name;
    // The application title gets the bracketed program name only when the settings have one.
    const QString applicationTitle = name.isEmpty() ? title : QStringLiteral("[") + name + QStringLiteral("] ") + title;
    if (TApplication* application = TApplication::Instance())
        application->SetTitle(applicationTitle);
    QString caption = applicationTitle + QLatin1Char(' ') + WexgGlobal::AppVersionText();
    const QString folder = WexgGlobal::DictionaryDir();
    // The dictionary folder is appended after the version only when one is open, so the caption
    // shows which folder is being edited.
    if (!folder.isEmpty())
        caption += QStringLiteral(" - ") + folder;
    setWindowTitle(caption);
}

void TfmWexmoorEnt::UpdateTitleLabel()
{
    // Without a program name the title label is cleared rather than showing just the kind.
    const QString name = WexgGlobal::ProgramSettings().Name;
    if (name.isEmpty()) {
        lbTitle->clear();
        return;
    }
    const int item = SideBarIndex();
    // The text is a space, the program name, a colon and the selected kind's caption: " Demo:
    // Classi" for program Demo on item 1.
    QString text =
        QStringLiteral(" ") + name + QStringLiteral(": ") + (item >= 0 ? IconView->item(item)->text() : QString());
    // The module suffix is added on every kind except modules, and only while the module filter is
    // on and the models table is open; a missing ModName field gives an empty name.
    if (item != 0 && dmCorvix && dmCorvix->ModuleFilterEnabled() && dmCorvix->tbModels()->Active()) {
        TField* module = dmCorvix->tbModels()->FindField(QStringLiteral("ModName"));
        text += WexgGlobal::MsgDelModulo()(module ? module->AsString() : QString());
    }
    lbTitle->setText(text);
}

// ---- idle update -----------------------------------------------------------------------------------

void TfmWexmoorEnt::ActionsUpdate()
{
    // FirstTime is false only until the first update, so the block below runs once: the start-up
    // hook, tool bar sizing, the maximized window and the folder opening.
    if (!FirstTime) {
        FirstTime = true;
        if (OnFirstIdle)
            OnFirstIdle();
        ArrangeToolBars();
        showMaximized();
        // The window is on the screen, painted, before the folder opens.
        PaintNow(this);
        // The folder is opened only once the data module exists and the window has been painted,
        // so an error dialog from CambiaDir appears over a drawn window.
        if (dmCorvix)
            RunGuarded([this] { CambiaDir(true); });
    }
    // The exit action is enabled on every update, whatever DataIdleUpdate then does with the other
    // actions.
    exit_->setEnabled(true);
    DataIdleUpdate();
}

void TfmWexmoorEnt::SetToolBarImages(bool big)
{
    // The flag records which icon set is in use.
    bigIcons_ = big;
    const TVtXImageList* images = big ? ImageAction24 : ImageAction;
    for (TContainedAction* action : std::as_const(commandActions_)) {
        const int index = action->ImageIndex();
        // Actions without an image, or with an index past the list, keep the icon they have.
        if (index >= 0 && index < images->Count())
            action->setIcon(QIcon(images->Image(index)));
    }
    for (QToolBar* bar : {toFile, toDati, toJump, toNavigazione})
        bar->setIconSize(QSize(images->Width(), images->Height()));
    // The row height follows the icon size: 36 pixels for 24-pixel icons and 31 for 16-pixel ones.
    static_cast<TToolBarRows*>(cBar->layout())->SetRowSize(big ? 36 : 31);
    // Activating the central layout right away makes the body move to the new height of the
    // control bar without waiting for the next layout pass.
    if (QLayout* layout = centralWidget() ? centralWidget()->layout() : nullptr)
        layout->activate();
}

// The popup is rebuilt from the data and navigation tool bars each time it opens, so it shows
// their current items.
void TfmWexmoorEnt::FillActionsMenu()
{
    pmActions->clear();
    FillPopupMenuFromToolBar(pmActions, toDati);
    FillPopupMenuFromToolBar(pmActions, toNavigazione);
}

// A right click anywhere in the window that no child handles opens the actions popup at the
// pointer.
void TfmWexmoorEnt::contextMenuEvent(QContextMenuEvent* event)
{
    RunGuarded([this, event] {
        FillActionsMenu();
        pmActions->popup(event->globalPos());
    });
}

// Both history menus are rebuilt from JumpList and JumpPosition, the nearest entries first: with
// position 2 of 5 the prior menu lists 1 and 0, and the next menu lists 3 and 4.
void TfmWexmoorEnt::RebuildJumpMenus()
{
    pmJumpPrior->clear();
    pmJumpNext->clear();
    const auto entry = [this](QMenu* menu, int index) {
        QAction* item = menu->addAction(JumpList[index]);
        item->setData(index);
        connect(item, &QAction::triggered, this, [this, index] { RunGuarded([this, index] { JumpToEntry(index); }); });
    };
    // Each item stores its index in the list and jumps by that index, so the menus must be rebuilt
    // whenever JumpList or JumpPosition changes.
    for (int index = JumpPosition - 1; index >= 0; --index)
        entry(pmJumpPrior, index);
    for (int index = JumpPosition + 1; index < JumpList.size(); ++index)
        entry(pmJumpNext, index);
}

void TfmWexmoorEnt::closeEvent(QCloseEvent* event)
{
    // closing becomes true only if LeaveEdit returns normally; an exception from it skips the
    // assignment.
    bool closing = false;
    RunGuarded([&] {
        LeaveEdit(lvDictionary);
        closing = true;
    });
    // Ignoring the event keeps the window open when the pending edit could not be left, which also
    // makes close() return false in ChangeLanguage.
    if (!closing) {
        event->ignore();
        return;
    }
    // The dictionary is closed once the edit has been left, and the base class then accepts the
    // close.
    RunGuarded([this] { CloseDictionary(); });
    QMainWindow::closeEvent(event);
}

// ---- the error dialog -----------------------------------------------------------------------------

namespace {

// A function-local static, so the handling exists from its first use and is shared by
// SetAppErrorHandling and AppException.
TAppErrorHandling& ErrorHandling()
{
    static TAppErrorHandling handling;
    return handling;
}

}  // namespace

// Installs new handling and returns the previous one, so a caller can put the old handling back
// afterwards.
TAppErrorHandling SetAppErrorHandling(TAppErrorHandling handling)
{
    return std::exchange(ErrorHandling(), std::move(handling));
}

// Shows the error through the installed Show hook when there is one, or else through a standard
// error dialog, and then acts on the button chosen.
void AppException(const Exception& error)
{
    const TAppErrorDialog dialog = AppErrorDialog(error);
    const TAppErrorHandling& handling = ErrorHandling();
    int result = 0;
    if (handling.Show) {
        result = handling.Show(dialog);
    } else {
        // OK is always offered and is the default; Help and Abort are added only when the dialog
        // asks for them.
        TMsgDlgButtons buttons = mbOK;
        if (dialog.Help)
            buttons |= mbHelp;
        if (dialog.Abort)
            buttons |= mbAbort;
        result = VtMessageDlgTitleDef(dialog.Title, dialog.Text, mtError, buttons, mbOK, error.HelpContext());
    }
    TApplication* application = TApplication::Instance();
    QWidget* mainForm = application ? application->MainForm() : nullptr;
    // Abort closes the main form first, then ends through the Terminate hook if one is set, or
    // else through the application.
    if (result == mrAbort) {
        if (mainForm)
            mainForm->close();
        if (handling.Terminate)
            handling.Terminate();
        else if (application)
            application->Terminate();
    } else if (result == mrHelp || result == -1) {
        // Help, or a result of -1, opens the help file, but only when the main form is this
        // window.
        if (auto* window = qobject_cast<TfmWexmoorEnt*>(mainForm))
            RunGuarded([window] { window->ShowHelp(); });
    }
}

// Throws when the help file is missing, with the path in native separators in the message, so the
// caller's guard reports it like any other error.
void TfmWexmoorEnt::ShowHelp()
{
    if (!QFile::exists(HelpFile))
        throw Exception(QString(MsgHelpMancante()).replace(QLatin1String("%s"), QDir::toNativeSeparators(HelpFile)));
    QDesktopServices::openUrl(QUrl::fromLocalFile(HelpFile));
}

// ---- name editors, tool bars, the other windows ------------------------------------------------------

QList<QWidget*> TfmWexmoorEnt::NameEditors() const
{
    // The sixteen editors that hold names; eventFilter refuses spaces in them and may force their
    // letters to upper case.
    const std::pair<QWidget*, const char*> names[] = {
        {tsModels, "MODNAME"},    {tsModels, "CHILDUNITPREFIX"}, {tsTables, "TABLGNAME"},  {tsTables, "TABPHNAME"},
        {tsFields, "FLDLGNAME"},  {tsFields, "FLDPHNAME"},       {tsFields, "FLDLKCLASS"}, {tsFields, "FLDCONTAINER"},
        {tsIndex, "KEYLGNAME"},   {tsRelations, "RELLOOKTAB"},   {tsRelations, "RELNAME"}, {tsTriggers, "TRGNAME"},
        {tsTriggers, "POSITION"}, {tsStoredProc, "SPLGNAME"},    {tsViews, "VILGNAME"},    {tsScripts, "ScLgName"}};
    // A field missing from its page would add a null entry to the list.
    QList<QWidget*> editors;
    for (const auto& [page, field] : names)
        editors << Editor(page, QString::fromLatin1(field));
    return editors;
}

// The six editors whose value reshapes the page, so CheckControls runs when focus leaves them;
// FLDTYPE also runs it as soon as an item is picked.
QList<QWidget*> TfmWexmoorEnt::CheckedOnExit() const
{
    return {Editor(tsTables, QStringLiteral("TABINMEM")),  Editor(tsFields, QStringLiteral("FLDTYPE")),
            Editor(tsFields, QStringLiteral("FLDKIND")),   Editor(tsLayouts, QStringLiteral("LAYOBJECT")),
            Editor(tsTriggers, QStringLiteral("TrgAuto")), Editor(tsScripts, QStringLiteral("ScriptType"))};
}

// Focus moving to a null widget, or into another window, is ignored, so only a move within this
// window counts as leaving.
void TfmWexmoorEnt::EditorExit(QWidget* old, QWidget* now)
{
    // Within the window only: a dialog or a popup taking the focus leaves the editor where it is.
    if (!old || !now || now->window() != this)
        return;
    // Checks whether the widget is the editor or lies inside it, so focus moving between the inner
    // parts of a composite editor is not taken as leaving.
    const auto within = [](const QWidget* editor, const QWidget* widget) {
        for (; widget; widget = widget->parentWidget())
            if (widget == editor)
                return true;
        return false;
    };
    // An editor is checked when the old focus was inside it and the new focus is not.
    for (QWidget* editor : CheckedOnExit())
        if (within(editor, old) && !within(editor, now))
            RunGuarded([this, editor] { CheckControls(editor); });
}

// Sets the flag that eventFilter reads on seven name editors to decide whether typed letters are
// turned to upper case.
void TfmWexmoorEnt::ApplyNameCharCase(bool upper)
{
    const std::pair<QWidget*, const char*> stored[] = {
        {tsTables, "TABPHNAME"}, {tsFields, "FLDPHNAME"},    {tsIndex, "KEYLGNAME"}, {tsRelations, "RELNAME"},
        {tsTriggers, "TRGNAME"}, {tsStoredProc, "SPLGNAME"}, {tsViews, "VILGNAME"}};
    for (const auto& [page, field] : stored)
        Editor(page, QString::fromLatin1(field))->setProperty("UpperCaseNames", upper);
}

// The side bar gets refitted on font changes; the name editors get their key presses screened.
// Every other event passes to the base class.
bool TfmWexmoorEnt::eventFilter(QObject* watched, QEvent* event)
{
    // Font changes reach the side bar from ChangeFont's top-level font, so the cells follow the
    // new font size.
    if (watched == IconView) {
        if (event->type() == QEvent::FontChange)
            FitSideBar();
        return QMainWindow::eventFilter(watched, event);
    }
    // Only key presses are screened, so pasted text never passes through this filter.
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The filter sits on every registered editor, but only the name editors are screened.
    if (!NameEditors().contains(qobject_cast<QWidget*>(watched)))
        return QMainWindow::eventFilter(watched, event);
    // A space is refused with a beep and the event is consumed, so no name can contain a typed
    // space.
    if (key->text() == QLatin1String(" ")) {
        QApplication::beep();
        return true;
    }
    const QString upper = key->text().toUpper();
    // A letter changed by upper-casing is sent again as an upper-case copy with the same key code
    // and the original is consumed; the copy passes this filter again, and since its text is
    // already upper case it goes through.
    if (watched->property("UpperCaseNames").toBool() && upper != key->text()) {
        QKeyEvent changed(key->type(), key->key(), key->modifiers(), upper, key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(watched, &changed);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Each tool bar is held at least as wide as its buttons need.
void TfmWexmoorEnt::ArrangeToolBars()
{
    for (QToolBar* bar : {toFile, toDati, toJump, toNavigazione}) {
        bar->adjustSize();
        bar->setMinimumWidth(bar->sizeHint().width());
    }
}

// Gives the structure window callbacks that read dmCorvix when they run, so they follow the
// current data module and return an empty name, false or null while there is none.
void TfmWexmoorEnt::SetDBStructureHost(TfmDBStructureEnt& window)
{
    TDBStructureHost& host = window.Host;
    // The dictionary folder is read at call time, so the structure window sees the folder opened
    // after it was set up.
    host.DictionaryDir = [] { return WexgGlobal::DictionaryDir(); };
    host.DictionaryConnector = []() -> TPermaConnector* { return dmCorvix ? dmCorvix->icDictXML() : nullptr; };
    host.ModuleFilterEnabled = [] { return dmCorvix && dmCorvix->ModuleFilterEnabled(); };
    host.CurrentModuleName = []() -> QString {
        TDictModule* module = dmCorvix ? dmCorvix->CurrentModule() : nullptr;
        return module ? module->GetModName() : QString();
    };
    host.TableFilter = [] { return dmCorvix ? dmCorvix->TableFilter() : QString(); };
    host.CurrentTableName = []() -> QString {
        TDictTable* table = dmCorvix ? dmCorvix->CurrentTable() : nullptr;
        return table ? table->GetTabPhName() : QString();
    };
    host.Reconnect = [this] { Reconnect(); };
    host.LeaveEdit = [this] { LeaveEdit(lvDictionary); };
    // Each shared window is handed over only when this window has one; otherwise the structure
    // window keeps its own.
    if (ProgressWindow)
        window.ProgressWindow = ProgressWindow;
    if (LogWindow)
        window.LogWindow = LogWindow;
    if (LoginWindow)
        window.LoginWindow = LoginWindow;
}

// Sets up and shows the first top-level structure window found, raising it over the others; with
// none open, nothing happens.
void TfmWexmoorEnt::ShowDBStructure()
{
    // The structure window made at start-up, found by its name.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<TfmDBStructureEnt*>(widget);
        if (!window)
            continue;
        SetDBStructureHost(*window);
        // The child-prefix option is checked when the settings have a prefix.
        window->cbPO->setChecked(!WexgGlobal::ProgramSettings().ChildPrefix.isEmpty());
        // The multilanguage option is checked when the data languages list holds more than one
        // entry, that is, when it contains a semicolon.
        window->cbMultiLanguage->setChecked(DataLanguages().contains(QLatin1Char(';')));
        widget->show();
        widget->raise();
        return;
    }
}

// The dictionary folder is set as the path macro before the manager opens, so the manager's paths
// can refer to it.
void TfmWexmoorEnt::ShowDbManagerConsole()
{
    SetDictionaryPathMacro(WexgGlobal::DictionaryDir());
    // The folder and the file name are joined without a separator, so DictionaryDir must end with
    // one.
    ShowDbManager(WexgGlobal::DictionaryDir() + QStringLiteral("dbxconnections.ini"), font(), true);
}

// ---- language, style, font --------------------------------------------------------------------------

void TfmWexmoorEnt::ChangeLanguage()
{
    // Offers the languages that are both in kLanguageCodes and in kOfferedLanguages, then saves
    // the choice and starts the program again.
    const TAppLanguage current = WexgGlobal::ReadStoredLanguage();
    QStringList lines;
    QList<TAppLanguage> languages;
    int selected = 0;
    // The offered codes are matched as whole codes; the list follows the table's order, so ITA
    // comes before ENG.
    const QStringList offered = QString::fromLatin1(kOfferedLanguages).split(QLatin1Char(';'));
    for (const char* code : kLanguageCodes) {
        if (!offered.contains(QString::fromLatin1(code)))
            continue;
        const TAppLanguage language = StrToAppLanguage(QString::fromLatin1(code));
        if (language == current)
            selected = int(lines.size());
        lines << GetAppLanguageName(language);
        languages << language;
    }
    const int chosen =
        RunSelectOption(lines.join(QLatin1Char('\n')), nullptr, true, VtLibMessages::STR_SELECT(), 0, selected);
    // A negative result means the choice was cancelled, and nothing is saved or restarted.
    if (chosen < 0)
        return;
    const TAppLanguage language = languages[chosen];
    VtMessageDlgTitle(
        ApplicationTitle(),
        QString(VtMultiLanguageMessages::RIAVVIA_APP()).replace(QLatin1String("%s"), GetAppLanguageName(language)),
        mtWarning, mbOK, 0);
    // Saved once the window closes: the question about changes in progress may keep it open.
    if (!close())
        return;
    // The language is written only after the window has agreed to close, keyed by the program's
    // full path.
    WriteLanguageSetting(QString::fromLatin1(WexgGlobal::CompanyKey), QCoreApplication::applicationFilePath(),
                         language);
    const QStringList arguments = QCoreApplication::arguments();
    // The restart passes along only the first command-line argument, or none when the program had
    // none.
    const QString first = arguments.size() > 1 ? arguments[1] : QString();
    if (Restarter)
        Restarter(QCoreApplication::applicationFilePath(), first);
    else
        QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                first.isEmpty() ? QStringList() : QStringList{first});
}

// Lists the styles the toolkit offers, preselects the active one, and stores and applies the one
// chosen.
void TfmWexmoorEnt::ChangeStyle()
{
    const QStringList styles = QStyleFactory::keys();
    // The active style's name is matched to the list ignoring case; with no match the first style
    // is preselected.
    const QString active = QApplication::style() ? QApplication::style()->name() : QString();
    int selected = 0;
    for (int index = 0; index < styles.size(); ++index)
        if (styles[index].compare(active, Qt::CaseInsensitive) == 0)
            selected = index;
    const QFont windowFont = font();
    const int chosen =
        RunSelectOption(styles.join(QLatin1Char('\n')), &windowFont, false, VtLibMessages::CHANGE_STYLE(), 0, selected);
    if (chosen < 0)
        return;
    // The style is stored under the program's file name, without its folder, and then applied at
    // once.
    WriteAppStyleName(QString::fromLatin1(WexgGlobal::CompanyKey),
                      QFileInfo(QCoreApplication::applicationFilePath()).fileName(), styles[chosen]);
    WexgGlobal::SetVclStyle(styles[chosen]);
}

// A cancelled font dialog leaves the fonts as they are.
void TfmWexmoorEnt::ChangeFont()
{
    QFont chosen = font();
    if (!SelectFont(chosen))
        return;
    // The font goes to every top-level window; the side bar's event filter then refits its cells
    // to the new font.
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->setFont(chosen);
}

}  // namespace corvix
