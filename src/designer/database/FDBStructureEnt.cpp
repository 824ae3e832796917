/*
 * Database management window: a list of connection aliases read from the dictionary's connections
 * file, a summary of the chosen alias, and metadata grids of tables, columns, indexes and rows
 * once connected, beside options that shape each build run. It makes a database manager of the
 * registered class, hooks its login and column-setup callbacks, and binds four data sources to its
 * datasets. Commands are declared in one table, placed on the tool bar and two menus, and enabled
 * by the connection's state. Long commands go through StandardRun, which shows progress, detaches
 * the grids while the manager works and ends with a log or the SQL script. Host hooks, each
 * checked before use, let an embedding program supply the dictionary, filters, icons and reloads.
 */
#include "FDBStructureEnt.h"

#include "ActionList.h"
#include "AliasSummary.h"
#include "Application.h"
#include "Commands.h"
#include "Component.h"
#include "CursorGuard.h"
#include "DDBStructure.h"
#include "DQxDbManager.h"
#include "FDesignerMessages.h"
#include "FLogResult.h"
#include "FLogin.h"
#include "FProgressForm.h"
#include "FVtXSelectOption.h"
#include "FileDialogs.h"
#include "Files.h"
#include "IniFiles.h"
#include "Menus.h"
#include "StringList.h"
#include "VtDBXpress.h"
#include "VtDbLib.h"
#include "VtDbxMetadata.h"
#include "VtDialogs.h"
#include "VtXActnList.h"
#include "VtXDbGrid.h"
#include "VtXForms.h"
#include "VtXMenus.h"
#include "WexgGlobal.h"
#include "WindowKeys.h"
#include "db/DB.h"
#include "db/DataSource.h"
#include "dbx/SqlConnection.h"
#include "dbx/SqlDataSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace corvix {

namespace {

// The enabled argument lets a box show an option the user cannot change.
QCheckBox* Box(QWidget* parent, const char* name, const QString& caption, bool checked, bool enabled = true)
{
    auto* box = Named(new QCheckBox(caption, parent), name);
    box->setChecked(checked);
    box->setEnabled(enabled);
    return box;
}

// Read-only twice over: the grid flag and the removal of the editing option.
TVtXDbGrid* MetadataGrid(QWidget* parent, const char* name, TDataSource* source)
{
    auto* grid = Named(new TVtXDbGrid(parent), name);
    grid->SetDataSource(source);
    grid->SetReadOnly(true);
    grid->SetOptions(grid->Options() & ~TDBGridOptions(dgEditing));
    return grid;
}

const QString kDataPumpFilter = QStringLiteral("ClientDataSet XML (*.xml)|*.xml|ClientDataSet (*.cds)|*.cds");

// The names after their label, as many to a line as fit in about eighty characters, the
// lines after the first indented; none for no name.
QStringList NameLines(const TMessageFormat<QString>& label, const QStringList& names)
{
    // For example, with 70 characters on the line and a 9-character name, 70 + 9 + 2 = 81 > 80.
    // The line is closed with a trailing comma and the name starts the next one. A name longer
    // than 80 still goes on a line of its own.
    constexpr qsizetype kWidth = 80;
    const QString indent = QStringLiteral("  ");
    QStringList lines;
    QString line;
    for (const QString& name : names) {
        if (!line.isEmpty() && line.size() + name.size() + 2 > kWidth) {
            lines << line + QLatin1Char(',');
            line.clear();
        }
        // The ", " separator is counted in the +2 of the test above.
        line += line.isEmpty() ? name : QStringLiteral(", ") + name;
    }
    if (!line.isEmpty())
        lines << line;
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i] = i == 0 ? label(lines[i]) : indent + lines[i];
    return lines;
}

}  // namespace

// ---- Creation ---------------------------------------------------------------------------------

TfmDBStructureEnt::TfmDBStructureEnt(QWidget* owner)
    : TfmTrxBase(owner, QStringLiteral("fmDBStructureEnt")), owner_(std::make_unique<TComponent>())
{
    setWindowTitle(QStringLiteral("Gestione Database"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma")));
    // The manager of whatever class is registered, living as long as the window.
    const QMetaObject* managerClass = GetDBManagerClass();
    Assert(managerClass != nullptr, QStringLiteral("No database manager class is registered"));
    QObject* made = managerClass->newInstance(Q_ARG(corvix::TComponent*, owner_.get()));
    dmQxDbManager_ = qobject_cast<TdmQxDBManager*>(made);
    Assert(dmQxDbManager_ != nullptr, QStringLiteral("The database manager class cannot be created"));
    // The connection's login goes to Login, which uses the host's dialog when one is set.
    dmQxDbManager_->SQLMetaData()->OnLogin = [this](TSQLConnection* connection, TStrings& loginParams) {
        Login(connection, loginParams);
    };
    // After a metadata dataset opens, the manager calls back and the matching grid's columns are
    // set up.
    dmQxDbManager_->OnCallBackEvent = [this](TCallBackEvent kind) { SetupMetadataGrid(int(kind)); };

    // Data sources belong to owner_, like the manager, so they go together.
    const auto source = [this](const char* name, TDataSet* dataSet) {
        auto* dataSource = new TDataSource(owner_.get());
        dataSource->SetName(QString::fromLatin1(name));
        dataSource->SetDataSet(dataSet);
        return dataSource;
    };
    dsTabelle = source("dsTabelle", dmQxDbManager_->tbTabelle());
    dsCampiTabella = source("dsCampiTabella", dmQxDbManager_->tbCampiTabella());
    dsIndiciTabella = source("dsIndiciTabella", dmQxDbManager_->tbIndiciTabella());
    dsDati = source("dsDati", dmQxDbManager_->tbDati());

    // The sources exist before CreateWidgets binds grids to them. The tool bar and menus exist
    // before CreateActions fills them.
    CreateWidgets();
    CreateActions();
    CloseOnEscape(this);
    resize(884, 641);
    EndCreate();
    // Run on the menu bar after EndCreate, so it works on the translated captions.
    SetAutoHotkeys(findChild<QMenuBar*>(QStringLiteral("mmStruttura")));
}

TfmDBStructureEnt::~TfmDBStructureEnt()
{
    // The grids let go of the datasets before the manager goes.
    for (TDataSource* dataSource : {dsTabelle, dsCampiTabella, dsIndiciTabella, dsDati})
        dataSource->SetDataSet(nullptr);
    // The callback captures this. Clearing it keeps the Close below, and anything later, from
    // calling back into a window being destroyed.
    dmQxDbManager_->OnCallBackEvent = nullptr;
    try {
        // Errors from closing are swallowed: a destructor must not throw.
        dmQxDbManager_->SQLMetaData()->Close();
    } catch (...) {
    }
}

void TfmDBStructureEnt::CreateWidgets()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* menuBar = Named(new QMenuBar(this), "mmStruttura");
    layout->setMenuBar(menuBar);
    mnDatabase = Named(menuBar->addMenu(QStringLiteral("Database")), "mnDatabase");
    mnStrutture = Named(menuBar->addMenu(QStringLiteral("Strutture dati")), "mnStrutture");
    toStruttura = Named(new QToolBar(this), "toStruttura");
    toStruttura->setIconSize(QSize(24, 24));
    layout->addWidget(toStruttura);

    auto* main = Named(new QSplitter(Qt::Horizontal, this), "spAlias");
    layout->addWidget(main, 1);
    auto* left = Named(new QWidget(main), "pnAlias");
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 4, 4, 4);
    lbElencoDatabase = Named(new QLabel(QStringLiteral("Elenco database"), left), "lbElencoDatabase");
    lbAlias = Named(new QListWidget(left), "lbAlias");
    // Aliases are shown sorted whatever order the connections file gives.
    lbAlias->setSortingEnabled(true);
    lbElencoDatabase->setBuddy(lbAlias);
    leftLayout->addWidget(lbElencoDatabase);
    leftLayout->addWidget(lbAlias);
    connect(lbAlias, &QListWidget::itemClicked, this, [this] { RunGuarded([this] { ShowAliasSummary(); }); });
    // Both signals show the summary: clicking an already selected alias changes no selection but
    // still refreshes it.
    connect(lbAlias, &QListWidget::itemSelectionChanged, this, [this] { RunGuarded([this] { ShowAliasSummary(); }); });
    // A double click goes through the OpenDB action, read when the click happens, since the action
    // is made after this.
    connect(lbAlias, &QListWidget::itemDoubleClicked, this, [this] { OpenDB->Execute(); });

    pcDatabase = Named(new QTabWidget(main), "pcDatabase");
    main->addWidget(left);
    main->addWidget(pcDatabase);
    main->setStretchFactor(1, 1);
    main->setSizes({167, 717});

    tsRiepilogo = AddNamedPage(pcDatabase, "tsRiepilogo", QStringLiteral("Riepilogo"));
    auto* summaryLayout = new QVBoxLayout(tsRiepilogo);
    sgRiepilogo = CreateAliasSummaryGrid(tsRiepilogo, "sgRiepilogo");
    summaryLayout->addWidget(sgRiepilogo);

    tsStrutture = AddNamedPage(pcDatabase, "tsStrutture", QStringLiteral("Strutture dati"));
    auto* structureLayout = new QVBoxLayout(tsStrutture);
    auto* split = Named(new QSplitter(Qt::Vertical, tsStrutture), "spStruttura");
    structureLayout->addWidget(split);
    dgTabelle = MetadataGrid(split, "dgTabelle", dsTabelle);
    // Multi-select with whole rows: ImportStructures imports every selected row.
    dgTabelle->SetOptions(dgTabelle->Options() | dgMultiSelect | dgRowSelect);
    dgTabelle->SetShowSortOrder(true);
    dgTabelle->SetIncrementalSearch(true);
    pcStruttura = Named(new QTabWidget(split), "pcStruttura");
    const auto gridPage = [this](const char* pageName, const QString& caption, const char* gridName,
                                 TDataSource* dataSource) {
        QWidget* page = AddNamedPage(pcStruttura, pageName, caption);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        TVtXDbGrid* grid = MetadataGrid(page, gridName, dataSource);
        pageLayout->addWidget(grid);
        // The pair is unpacked into the page and grid members below.
        return std::pair{page, grid};
    };
    std::tie(tsColonne, dgColumns) = gridPage("tsColonne", QStringLiteral("Colonne"), "dgColumns", dsCampiTabella);
    std::tie(tsIndici, dgIndexes) = gridPage("tsIndici", QStringLiteral("Indici"), "dgIndexes", dsIndiciTabella);
    std::tie(tsDati, dgElenco) = gridPage("tsDati", QStringLiteral("Dati"), "dgElenco", dsDati);
    split->setSizes({250, 250});
    // Changing the lower tab decides whether the manager keeps the chosen table's rows open.
    connect(pcStruttura, &QTabWidget::currentChanged, this, [this] { RunGuarded([this] { StructurePageChanged(); }); });

    gbOpzioni = Named(new QGroupBox(QStringLiteral("Opzioni di aggiornamento database"), this), "gbOpzioni");
    auto* options = new QGridLayout(gbOpzioni);
    options->setVerticalSpacing(2);
    // The boxes start as the manager's options do.
    const TDbBuildOptions defaults;
    // PermaObjects and blob XML are shown but disabled. The blob box follows the alias and the
    // connection, not the user.
    cbPO = Box(gbOpzioni, "cbPO", QStringLiteral("Supporto PermaObjects"), false, false);
    cbBlobXml =
        Box(gbOpzioni, "cbBlobXml", QStringLiteral("PO Blob streaming in XML"), defaults.BlobStreamingXML, false);
    cbUpdateViews = Box(gbOpzioni, "cbUpdateViews", QStringLiteral("Elimina/Ricrea Viste"), false);
    cbUpdateRelations = Box(gbOpzioni, "cbUpdateRelations", QStringLiteral("Elimina/Ricrea Relazioni"), false);
    cbUseAlterTable =
        Box(gbOpzioni, "cbUseAlterTable", QStringLiteral("Usa \"Alter Table\""), defaults.UpgradeMode == umAlterTable);
    cbExecuteScripts = Box(gbOpzioni, "cbExecuteScripts", QStringLiteral("Esegue Scripts SQL"), false);
    cbUpdateTriggers = Box(gbOpzioni, "cbUpdateTriggers", QStringLiteral("Elimina/Ricrea Triggers"), false);
    cbUpdateSP = Box(gbOpzioni, "cbUpdateSP", QStringLiteral("Elimina/Ricrea Stored Proc."), false);
    // Ticked means script only: IsExecuteImmediate reads this box inverted.
    cbScript = Box(gbOpzioni, "cbScript", QStringLiteral("Solo creazione script SQL"), !defaults.ExecuteImmediate);
    cbMultiLanguage = Box(gbOpzioni, "cbMultiLanguage", QStringLiteral("Supporto Multilingua"), defaults.Multilanguage);
    // The PermaObjects and upgrade boxes take the default options, replacing the false given to
    // them above.
    CheckUpgradeBoxes(defaults);
    // Both filter boxes start ticked. FormShow sets them from the host at each show.
    cbUsaFiltroAttivo = Box(gbOpzioni, "cbUsaFiltroAttivo", QStringLiteral("solo tabella corrente:"), true);
    cbUsaFiltroModuli = Box(gbOpzioni, "cbUsaFiltroModuli", QStringLiteral("Solo modulo corrente:"), true);
    const auto readOnlyLabel = [this](const char* name) {
        auto* label = Named(new QLabel(gbOpzioni), name);
        label->setAutoFillBackground(true);
        label->setBackgroundRole(QPalette::Base);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setMinimumWidth(150);
        return label;
    };
    lbFiltroAttivo = readOnlyLabel("lbFiltroAttivo");
    lbModulo = readOnlyLabel("lbModulo");
    options->addWidget(cbPO, 0, 0);
    options->addWidget(cbBlobXml, 1, 0);
    options->addWidget(cbMultiLanguage, 2, 0);
    options->addWidget(cbUpdateViews, 0, 1);
    options->addWidget(cbUpdateRelations, 1, 1);
    options->addWidget(cbUpdateTriggers, 2, 1);
    options->addWidget(cbUpdateSP, 0, 2);
    options->addWidget(cbExecuteScripts, 1, 2);
    options->addWidget(cbUseAlterTable, 2, 2);
    options->addWidget(cbScript, 0, 3);
    options->addWidget(cbUsaFiltroAttivo, 1, 3);
    options->addWidget(lbFiltroAttivo, 1, 4);
    options->addWidget(cbUsaFiltroModuli, 2, 3);
    options->addWidget(lbModulo, 2, 4);
    options->setColumnStretch(5, 1);
    layout->addWidget(gbOpzioni);
    // Ticking fills the table label from the host, or clears it when there is no host hook;
    // unticking clears it.
    connect(cbUsaFiltroAttivo, &QCheckBox::clicked, this, [this](bool checked) {
        RunGuarded([this, checked] {
            lbFiltroAttivo->setText(checked && Host.CurrentTableName ? Host.CurrentTableName() : QString());
        });
    });
    connect(cbUsaFiltroModuli, &QCheckBox::clicked, this, [this](bool checked) {
        RunGuarded([this, checked] {
            // The module label changes only when ticked with a hook present. Unticking leaves the
            // text, which CurrentModuleFilter then ignores.
            if (checked && Host.CurrentModuleName)
                lbModulo->setText(Host.CurrentModuleName());
        });
    });

    sdExport = new TSaveDialog(this, QStringLiteral("sdExport"));
    sdExport->SetFilter(kDataPumpFilter);
    sdExport->SetDefaultExt(QStringLiteral("*.xml"));
    sdExport->SetOptions(TOpenOption::ofOverwritePrompt);
    odImport = new TOpenDialog(this, QStringLiteral("odImport"));
    odImport->SetFilter(kDataPumpFilter);
    odImport->SetDefaultExt(QStringLiteral("*.xml"));

    pmActions = Named(new QMenu(this), "pmActions");
    // A placeholder entry: aboutToShow rebuilds the menu anyway.
    pmActions->addAction(QStringLiteral("-"));
    connect(pmActions, &QMenu::aboutToShow, this, [this] {
        // Rebuilt from the tool bar at each opening, so the menu offers exactly its current
        // actions.
        pmActions->clear();
        FillPopupMenuFromToolBar(pmActions, toStruttura);
    });
    // Right-clicking anywhere in the window opens that menu at the pointer.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmActions->popup(mapToGlobal(at)); });

    pcDatabase->setCurrentIndex(0);
    pcStruttura->setCurrentIndex(0);
}

void TfmDBStructureEnt::CreateActions()
{
    alStruttura = new TActionList(this, QStringLiteral("alStruttura"));
    // These tests are evaluated at each action update, not once: enabling follows the live
    // connection and table list.
    const auto connected = [this] { return dmQxDbManager_->SQLMetaData()->Connected(); };
    const auto tablesOpen = [this] { return dmQxDbManager_->tbTabelle()->Active(); };
    const auto icon = [this](QStyle::StandardPixmap image) { return style()->standardIcon(image); };
    using S = QStyle;
    // The places: the tool bar, the "Database" menu and the "Strutture dati" menu.
    enum { ToolBar, DatabaseMenu, StructuresMenu };
    // The tool bar and the "Database" menu share their first groups.
    const auto both = [](int group) { return QList<TCommandPlace>{{ToolBar, group}, {DatabaseMenu, group}}; };
    // Each entry gives the command's text, icon, places as (place, group) pairs, handler and
    // enable test. Made receives the created action. VtDataSetSearch is instead made from its own
    // class and set up on the table list's source.
    const QList<TCommand> commands = {
        {.Name = "DBConnections",
         .Caption = QStringLiteral("Leggi file connessioni"),
         .Hint = QStringLiteral("Leggi file delle connessioni disponibili"),
         .Icon = icon(S::SP_BrowserReload),
         .Places = both(0),
         .Execute = [this] { ReadConnections(); },
         .Enabled = [connected] { return !connected(); },
         .Made = &DBConnections},
        {.Name = "OpenDB",
         .Caption = QStringLiteral("Connetti"),
         .Hint = QStringLiteral("Connetti al database"),
         .Icon = icon(S::SP_DriveNetIcon),
         .Places = both(0),
         .Execute = [this] { Connect(); },
         .Enabled = [this, connected] { return !SelectedAlias().isEmpty() && !connected(); },
         .Made = &OpenDB},
        {.Name = "CloseDB",
         .Caption = QStringLiteral("Disconnetti"),
         .Hint = QStringLiteral("Disconnetti dal database"),
         .Icon = icon(S::SP_BrowserStop),
         .Places = both(0),
         .Execute = [this] { Disconnect(); },
         .Enabled = connected,
         .Made = &CloseDB},
        {.Name = "VerifyDB",
         .Caption = QStringLiteral("Verifica database"),
         .Hint = QStringLiteral("Verifica struttura database"),
         .Icon = icon(S::SP_FileDialogContentsView),
         .Places = both(1),
         .Execute = [this] { VerifyDatabase(); },
         .Enabled = connected,
         .Made = &VerifyDB},
        {.Name = "CreateDB",
         .Caption = QStringLiteral("Creazione database"),
         .Hint = QStringLiteral("Creazione/aggiornamento struttura database"),
         .Icon = icon(S::SP_DriveHDIcon),
         .Places = both(1),
         .Execute = [this] { CreateDatabase(); },
         .Enabled = connected,
         .Made = &CreateDB},
        {.Name = "acEmptyDB",
         .Caption = QStringLiteral("Svuota tabella/database"),
         .Hint = QStringLiteral("Svuota tabella o l'intero database"),
         .Icon = icon(S::SP_DialogResetButton),
         .Places = both(2),
         .Execute = [this] { EmptyDatabase(); },
         .Enabled = connected,
         .Made = &acEmptyDB},
        {.Name = "actbDeleteTable",
         .Caption = QStringLiteral("Cancella tabella/database"),
         .Hint = QStringLiteral("Cancella tabella o l'intero database"),
         .Icon = icon(S::SP_TrashIcon),
         .Places = both(2),
         .Execute = [this] { DeleteTableOrDatabase(); },
         .Enabled = tablesOpen,
         .Made = &actbDeleteTable},
        {.Name = "CreateTriggers",
         .Caption = QStringLiteral("Crea Triggers"),
         .Hint = QStringLiteral("Crea Triggers SQL"),
         .Icon = icon(S::SP_MediaPlay),
         .Places = both(3),
         .Execute = [this] { ComputeTriggers(false); },
         .Enabled = connected,
         .Made = &CreateTriggers},
        {.Name = "DeleteTriggers",
         .Caption = QStringLiteral("Elimina Triggers"),
         .Hint = QStringLiteral("Elimina Triggers SQL"),
         .Icon = icon(S::SP_MediaStop),
         .Places = both(3),
         .Execute = [this] { ComputeTriggers(true); },
         .Enabled = connected,
         .Made = &DeleteTriggers},
        {.Name = "CreateSP",
         .Caption = QStringLiteral("Crea Stored Procedures"),
         .Hint = QStringLiteral("Crea Stored Procedures"),
         .Icon = icon(S::SP_MediaSeekForward),
         .Places = both(3),
         .Execute = [this] { CreateStoredProcs(); },
         .Enabled = connected,
         .Made = &CreateSP},
        {.Name = "DeleteSP",
         .Caption = QStringLiteral("Elimina Stored Procedures"),
         .Hint = QStringLiteral("Elimina Stored Procedures"),
         .Icon = icon(S::SP_MediaSeekBackward),
         .Places = both(3),
         .Execute = [this] { DeleteStoredProcs(); },
         .Enabled = connected,
         .Made = &DeleteSP},
        {.Name = "CreateViews",
         .Caption = QStringLiteral("Crea Viste"),
         .Hint = QStringLiteral("Crea viste logiche"),
         .Icon = icon(S::SP_FileDialogNewFolder),
         .Places = both(3),
         .Execute = [this] { ComputeViews(false); },
         .Enabled = connected,
         .Made = &CreateViews},
        {.Name = "DeleteViews",
         .Caption = QStringLiteral("Elimina viste"),
         .Hint = QStringLiteral("Elimina viste logiche"),
         .Icon = icon(S::SP_DirClosedIcon),
         .Places = both(3),
         .Execute = [this] { ComputeViews(true); },
         .Enabled = connected,
         .Made = &DeleteViews},
        {.Name = "CreateRelations",
         .Caption = QStringLiteral("Crea relazioni"),
         .Hint = QStringLiteral("Crea relazioni (foreign keys)"),
         .Icon = icon(S::SP_ArrowRight),
         .Places = both(3),
         .Execute = [this] { ComputeRelations(false); },
         .Enabled = connected,
         .Made = &CreateRelations},
        {.Name = "DeleteRelations",
         .Caption = QStringLiteral("Elimina relazioni"),
         .Hint = QStringLiteral("Elimina relazioni (foreign keys)"),
         .Icon = icon(S::SP_ArrowLeft),
         .Places = both(3),
         .Execute = [this] { ComputeRelations(true); },
         .Enabled = connected,
         .Made = &DeleteRelations},
        {.Name = "UpdateNullDates",
         .Caption = QStringLiteral("Date: da Zero a Null"),
         .Hint = QStringLiteral("Trasforma le Date Zero in Null"),
         .Icon = icon(S::SP_FileDialogDetailedView),
         .Places = {{ToolBar, 6}},
         .Execute = [this] { UpdateZeroDates(); },
         .Enabled = connected,
         .Made = &UpdateNullDates},
        {.Name = "ViewLog",
         .Caption = QStringLiteral("Visualizza log"),
         .Hint = QStringLiteral("Vializza ultimo log"),
         .Icon = icon(S::SP_FileDialogInfoView),
         .Places = both(4),
         .Execute = [this] { ViewLog(); },
         .Enabled = [this] { return dmQxDbManager_->GetLogResult()->Count() > 0; },
         .Made = &ViewLogAction},
        {.Name = "ViewScript",
         .Caption = QStringLiteral("Visualizza Script SQL"),
         .Hint = QStringLiteral("Visualizza lo script SQL generato"),
         .Icon = icon(S::SP_FileIcon),
         .Places = both(4),
         .Execute = [this] { ViewScript(); },
         .Enabled = [this] { return dmQxDbManager_->GetSQLScript()->Count() > 0; },
         .Made = &ViewScriptAction},
        {.Name = "VtDataSetSearch",
         .Caption = QStringLiteral("Ricerca"),
         .Hint = QStringLiteral("Ricerca in tabella"),
         .Icon = icon(S::SP_FileDialogStart),
         .ShortCut = QKeySequence(Qt::Key_F3),
         .Places = {{ToolBar, 5}, {StructuresMenu, 0}},
         .Make = CommandOfClass<TVtDataSetSearch>(),
         .Setup =
             [this](TContainedAction* action) {
                 // The action was made from TVtDataSetSearch's class, so the cast holds. The
                 // search works on the tables' data source.
                 VtDataSetSearch = static_cast<TVtDataSetSearch*>(action);
                 VtDataSetSearch->SetDataSource(dsTabelle);
             }},
        {.Name = "ImportaTabelle",
         .Caption = QStringLiteral("Importa struttura nel dizionario"),
         .Hint = QStringLiteral("Importa la struttura delle tabelle selezionate nel dizionario"),
         .Icon = icon(S::SP_ArrowDown),
         .ShortCut = QKeySequence(Qt::CTRL | Qt::Key_I),
         .Places = {{ToolBar, 5}, {StructuresMenu, 0}},
         .Execute = [this] { ImportStructures(); },
         .Enabled = [this, tablesOpen] { return tablesOpen() && !dmQxDbManager_->tbTabelle()->IsEmpty(); },
         .Made = &ImportaTabelle},
        {.Name = "actnImportTable",
         .Caption = QStringLiteral("Importa tabella XML"),
         .Hint = QStringLiteral("Importa tabella Clientdataset XML"),
         .Icon = icon(S::SP_DialogOpenButton),
         .Places = {{ToolBar, 5}, {StructuresMenu, 1, 1}},
         .Execute = [this] { ImportTable(); },
         .Enabled = tablesOpen,
         .Made = &actnImportTable},
        {.Name = "actnExportTable",
         .Caption = QStringLiteral("Esporta tabella XML"),
         .Hint = QStringLiteral("Esporta tabella come clientdataset XML"),
         .Icon = icon(S::SP_DialogSaveButton),
         .Places = {{ToolBar, 5}, {StructuresMenu, 1, 0}},
         .Execute = [this] { ExportTable(); },
         .Enabled = tablesOpen,
         .Made = &actnExportTable},
        {.Name = "WindowClose",
         .Caption = QStringLiteral("Esci"),
         .Icon = icon(S::SP_DialogCloseButton),
         .Places = {{DatabaseMenu, 5}},
         .Execute = [this] { close(); },
         .Made = &WindowClose},
    };
    // The place indexes follow the enum: tool bar, "Database" menu, "Strutture dati" menu.
    FillCommandPlaces(commands, MakeCommands(alStruttura, commands), {toStruttura, mnDatabase, mnStrutture});
    // Every action update also refreshes the window's own state. The explicit calls below set it
    // once before the first update.
    alStruttura->OnUpdate = [this] { UpdateState(); };
    alStruttura->UpdateActions();
    UpdateState();
}

// ---- State ------------------------------------------------------------------------------------

void TfmDBStructureEnt::UpdateState()
{
    const bool connected = dmQxDbManager_->SQLMetaData()->Connected();
    // The alias list is locked while connected, so the alias that titles the runs and names the
    // log is the connected one.
    lbAlias->setEnabled(!connected);
    // Connecting sets the box from the connection: until then a tick would be lost.
    cbUseAlterTable->setEnabled(connected);
    // The structures page exists only while connected.
    SetPageVisible(pcDatabase, tsStrutture, connected);
}

QString TfmDBStructureEnt::SelectedAlias() const
{
    // The highlighted alias: the list's focus row alone is no choice.
    const QList<QListWidgetItem*> chosen = lbAlias->selectedItems();
    // The first selected item is taken; with no selection the result is empty, which keeps OpenDB
    // disabled.
    return chosen.isEmpty() ? QString() : chosen.first()->text();
}

bool TfmDBStructureEnt::IsExecuteImmediate() const
{
    return !cbScript->isChecked();
}

void TfmDBStructureEnt::CheckUpgradeBoxes(const TDbBuildOptions& options)
{
    cbPO->setChecked(options.ForPermaObjects);
    cbUpdateViews->setChecked(options.UpdateViews);
    cbUpdateTriggers->setChecked(options.UpdateTriggers);
    cbUpdateRelations->setChecked(options.UpdateRelations);
    cbUpdateSP->setChecked(options.UpdateSP);
    cbExecuteScripts->setChecked(options.ExecuteScriptSQL);
}

// Rebuilt from the boxes at every call, so each run uses the boxes as they are when it starts,
// progress callback included.
TDbBuildOptions TfmDBStructureEnt::Options()
{
    TDbBuildOptions options;
    options.UpgradeMode = cbUseAlterTable->isChecked() ? umAlterTable : umTempTables;
    options.ForPermaObjects = cbPO->isChecked();
    options.Multilanguage = cbMultiLanguage->isChecked();
    options.BlobStreamingXML = cbBlobXml->isChecked();
    options.UpdateViews = cbUpdateViews->isChecked();
    options.UpdateSP = cbUpdateSP->isChecked();
    options.UpdateRelations = cbUpdateRelations->isChecked();
    options.UpdateTriggers = cbUpdateTriggers->isChecked();
    options.ExecuteScriptSQL = cbExecuteScripts->isChecked();
    options.ExecuteImmediate = IsExecuteImmediate();
    options.SingleTable = CurrentTableFilter();
    options.SingleModule = CurrentModuleFilter();
    options.ProgressEvent = ProgressEvent();
    return options;
}

QString TfmDBStructureEnt::CurrentTableFilter() const
{
    // An unticked filter gives an empty string, whatever the label shows.
    return cbUsaFiltroAttivo->isChecked() ? lbFiltroAttivo->text() : QString();
}

QString TfmDBStructureEnt::CurrentModuleFilter() const
{
    return cbUsaFiltroModuli->isChecked() ? lbModulo->text() : QString();
}

QString TfmDBStructureEnt::DataPumpFolder() const
{
    // DataPump under the manager's dictionary folder, with a trailing delimiter so file names can
    // be appended.
    return IncludeTrailingPathDelimiter(dmQxDbManager_->DictionaryDir() + QStringLiteral("DataPump"));
}

bool TfmDBStructureEnt::OnSummaryPage() const
{
    return pcDatabase->currentWidget() == tsRiepilogo;
}

TfmProgressForm* TfmDBStructureEnt::ProgressForm()
{
    // A progress window set from outside wins; otherwise one is made on first use and kept for the
    // window's life.
    if (ProgressWindow)
        return ProgressWindow;
    if (!ownProgress_)
        ownProgress_ = std::make_unique<TfmProgressForm>();
    return ownProgress_.get();
}

TfmLogResult* TfmDBStructureEnt::LogForm()
{
    // Same rule as the progress window: the external log window first, else an owned one made
    // once.
    if (LogWindow)
        return LogWindow;
    if (!ownLog_)
        ownLog_ = std::make_unique<TfmLogResult>();
    return ownLog_.get();
}

void TfmDBStructureEnt::Login(TSQLConnection* connection, TStrings& loginParams)
{
    if (LoginWindow) {
        LoginWindow->DbExpressSQLLogin(connection, loginParams);
        return;
    }
    // Without a host dialog, a login dialog lives on the stack for this one login.
    TfmLoginDB login(this);
    login.DbExpressSQLLogin(connection, loginParams);
}

TVtProgressEvent TfmDBStructureEnt::ProgressEvent()
{
    // The manager reports progress through this. A false from DoProgress, after Esc, tells it to
    // stop.
    return [this](const QString& operation, int step) { return DoProgress(operation, step); };
}

bool TfmDBStructureEnt::DoProgress(const QString& operation, int step)
{
    // Stopped progress answers false at once and records nothing.
    if (!ProgressForm()->ProgressStep(step, operation))
        return false;
    // Only a change of text is recorded, so a run of identical steps counts once. For example,
    // "A", "A", "B", "A" records A, B, A. Empty texts are never recorded.
    if (!operation.isEmpty() && (passedSteps_.isEmpty() || passedSteps_.last() != operation))
        passedSteps_ << operation;
    return true;
}

void TfmDBStructureEnt::SetupMetadataGrid(int kind)
{
    // During a run the grids are detached. BringGridsBack sets up the columns of whatever is still
    // open.
    if (gridsAside_)
        return;
    // Column and index grids hide the catalogue, schema and table name columns; the table grid
    // hides none.
    const QString hidden = QStringLiteral("CatalogName;SchemaName;TableName");
    switch (kind) {
    case cbTabelleAfterOpen: SetupGridColumns(&dgTabelle->Columns(), 150, QString()); break;
    case cbCampiTabellaAfterOpen: SetupGridColumns(&dgColumns->Columns(), 100, hidden); break;
    case cbIndiciTabellaAfterOpen: SetupGridColumns(&dgIndexes->Columns(), 150, hidden); break;
    default: break;
    }
}

// ---- Showing, aliases and the connection ------------------------------------------------------

void TfmDBStructureEnt::showEvent(QShowEvent* event)
{
    TfmTrxBase::showEvent(event);
    // Only shows the program asks for run FormShow; a show from the window system, such as a
    // restore, does not reload everything.
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}

void TfmDBStructureEnt::FormShow()
{
    if (Host.ActionImage)
        for (int i = 0; i < alStruttura->ActionCount(); ++i) {
            // The host may supply an icon per action name. A null icon keeps the style's icon.
            const QIcon icon = Host.ActionImage(alStruttura->Actions(i)->objectName());
            if (!icon.isNull())
                alStruttura->Actions(i)->setIcon(icon);
        }
    // The upgrade boxes are reset from the program settings at every show.
    CheckUpgradeBoxes(TDbBuildOptions::FromSettings(WexgGlobal::ProgramSettings()));
    // Without a host, the dictionary folder the program opened.
    dmQxDbManager_->SetDictionaryParams(Host.DictionaryDir ? Host.DictionaryDir() : WexgGlobal::DictionaryDir(),
                                        QStringLiteral("dbxconnections.ini"),
                                        Host.DictionaryConnector ? Host.DictionaryConnector() : nullptr);
    // Connections are read only after SetDictionaryParams, which gives the manager the folder and
    // ini name it reads from.
    DBConnections->Execute();
    // Both filters start from the host: the module filter is ticked only when the host enables it,
    // the table filter only when the host gives a table.
    const bool moduleFilter = Host.ModuleFilterEnabled && Host.ModuleFilterEnabled();
    lbModulo->setText(moduleFilter && Host.CurrentModuleName ? Host.CurrentModuleName() : QString());
    cbUsaFiltroModuli->setChecked(moduleFilter);
    const QString tableFilter = Host.TableFilter ? Host.TableFilter() : QString();
    lbFiltroAttivo->setText(tableFilter);
    cbUsaFiltroAttivo->setChecked(!tableFilter.isEmpty());
}

void TfmDBStructureEnt::ReadConnections()
{
    // The old ini object is dropped before the new file is read. The list and summary are cleared
    // so no stale alias stays.
    connIni_.reset();
    connIni_ = std::make_unique<TMemIniFile>(dmQxDbManager_->ConnectionIniFileName());
    lbAlias->clear();
    sgRiepilogo->setRowCount(0);
    lbAlias->addItems(connIni_->ReadSections());
}

void TfmDBStructureEnt::ShowAliasSummary()
{
    const QString alias = SelectedAlias();
    // Nothing to show without a selection or before the connections were read.
    if (alias.isEmpty() || !connIni_)
        return;
    // The blob format's box follows the alias: ticked only for an XML format, in any letter case.
    cbBlobXml->setChecked(false);
    // The summary grid is filled from the alias's section, and the name/value pairs come back for
    // the blob format check.
    const auto pairs = FillAliasSummary(sgRiepilogo, connIni_->ReadSectionValues(alias), WexgGlobal::MsgStrParametro(),
                                        WexgGlobal::MsgStrValore());
    for (const auto& [name, value] : pairs)
        if (name.compare(QLatin1String("BlobStreamFormat"), Qt::CaseInsensitive) == 0)
            cbBlobXml->setChecked(value.compare(QLatin1String("sfXML"), Qt::CaseInsensitive) == 0);
}

void TfmDBStructureEnt::Connect()
{
    const QString alias = SelectedAlias();
    bool blobXml = false;
    bool alterTable = false;
    // An embedded database is a file that must exist: a missing one is made on confirmation.
    dmQxDbManager_->InitDBParams(alias, blobXml, alterTable);
    const TStrings& params = dmQxDbManager_->SQLMetaData()->Params();
    // An empty result means no embedded database is missing.
    const QString missing = MissingEmbeddedDatabase(params);
    if (!missing.isEmpty()) {
        const QString folder = QFileInfo(missing).absolutePath();
        // Without the folder, nothing is made: the error is reported through DatabaseError.
        if (!QFileInfo(folder).isDir())
            DatabaseError(FDesignerMessages::MsgCartellaDatabaseMancante()(folder));
        // Declining raises the abort, so no connection is tried.
        ConfirmOrAbort(FDesignerMessages::MsgCreaDatabaseMancante()(missing));
        TCursorGuard hourglass;
        CreateEmbeddedDatabase(params);
    }
    TCursorGuard hourglass;
    // OpenDB also gets the login callback. It returns the blob XML and alter table flags, which
    // the boxes show afterwards.
    dmQxDbManager_->OpenDB(alias, blobXml, alterTable, [this](TSQLConnection* connection, TStrings& loginParams) {
        Login(connection, loginParams);
    });
    cbBlobXml->setChecked(blobXml);
    cbUseAlterTable->setChecked(alterTable);
    // The table list is opened now the connection is up, and the structures page appears.
    RefreshTables();
    UpdateState();
}

void TfmDBStructureEnt::RefreshTables()
{
    // The list is opened only when connected and not already open, so calling this never reopens
    // or moves it.
    if (dmQxDbManager_->SQLMetaData()->Connected() && !dmQxDbManager_->tbTabelle()->Active())
        dmQxDbManager_->tbTabelle()->Open();
}

void TfmDBStructureEnt::Disconnect()
{
    dmQxDbManager_->SQLMetaData()->Close();
    // Closing re-enables the alias list and hides the structures page.
    UpdateState();
}

// While grids are aside during a run, rows are never kept open, whatever page is current.
void TfmDBStructureEnt::StructurePageChanged()
{
    // While "Dati" is current the manager keeps the rows of the chosen table open, through a
    // reconnect or a run too.
    dmQxDbManager_->SetRowsShown(!gridsAside_ && pcStruttura->currentWidget() == tsDati);
}

// ---- The standard run -------------------------------------------------------------------------

void TfmDBStructureEnt::Confirm(const QString& title)
{
    ConfirmWarningOrAbort(WexgGlobal::MsgConfermaOp()(title));
}

void TfmDBStructureEnt::ShowLog(const QString& title)
{
    // The alias and dictionary folder give the log window what it needs to propose a file name.
    LogForm()->ShowLogResult(SelectedAlias(), dmQxDbManager_->DictionaryDir(), title,
                             dmQxDbManager_->GetLogResult()->ToStringList());
}

void TfmDBStructureEnt::ShowOutcome(const QString& title, bool alwaysLog)
{
    // A run that executed, or one whose log is always wanted, shows the log. A script-only run
    // shows the script.
    if (IsExecuteImmediate() || alwaysLog)
        ShowLog(title);
    else
        ViewScript();
}

void TfmDBStructureEnt::StandardRun(const QString& title, int maximum, const std::function<bool()>& operation,
                                    bool alwaysLog)
{
    // The manager reads the dictionary as stored, never a value the user has not confirmed.
    if (Host.LeaveEdit)
        Host.LeaveEdit();
    // The clock times the whole run for the final summary line.
    QElapsedTimer clock;
    clock.start();
    TfmProgressForm* progress = ProgressForm();
    progress->ProgressStart(title, maximum, 0, 1);
    passedSteps_.clear();
    // The current table is read before the grids go aside and the manager moves the list.
    const QString chosen = TableOfCurrentRow();
    try {
        SetGridsAside();
        const auto rebind = Finally([this] { BringGridsBack(); });
        // The run walks and reopens the list: it comes back on the table chosen before, where
        // that still exists, before the grids and the rows are back.
        const auto back = Finally([this, &chosen] {
            RefreshTables();
            ReturnToTable(chosen);
        });
        // Declared last, so it runs first: the progress window closes, then the list is reopened
        // and repositioned, then the grids come back.
        const auto stop = Finally([progress] { progress->ProgressStop(); });
        // Log, script and counters start empty, so the summary counts this run alone.
        dmQxDbManager_->ClearResults();
        // A false result, from Esc or the manager, becomes the interrupted error and is logged
        // like any other.
        if (!operation())
            RaiseMessageException(WexgGlobal::MsgErrOpInterrotta());
    } catch (const EAbort&) {
        // The silent abort passes out untouched, with no log.
        throw;
    } catch (...) {
        // The error first, then the log of what ran: the error and the steps passed before it
        // follow the manager's own lines, so that the user knows what stayed.
        const std::unique_ptr<Exception> error = CurrentException();
        RunGuarded([failure = std::current_exception()] { std::rethrow_exception(failure); });
        dmQxDbManager_->AppendMsg(error->Message());
        for (const QString& step : std::as_const(passedSteps_))
            dmQxDbManager_->AppendMsg(step);
        // A failed run ends with the log and no summary.
        ShowLog(title);
        return;
    }
    AppendSummary(title, clock);
    ShowOutcome(title, alwaysLog);
}

void TfmDBStructureEnt::AppendSummary(const QString& title, const QElapsedTimer& clock)
{
    TdmQxDBManager* m = dmQxDbManager_;
    // The tally line appears only when the run counted tables: created and changed counts and the
    // unchanged number.
    if (const TdmQxDBManager::TTableTally& tally = m->TableTally(); tally.Count() > 0) {
        m->AppendMsg(FDesignerMessages::MsgRiepilogoTabelle()(int(tally.Created.size()), int(tally.Changed.size()),
                                                              tally.Unchanged));
        const std::pair<TMessageFormat<QString>, const QStringList*> named[] = {
            {FDesignerMessages::MsgTabelleCreate(), &tally.Created},
            {FDesignerMessages::MsgTabelleModificate(), &tally.Changed},
            {FDesignerMessages::MsgTabelleFallite(), &tally.Failed}};
        // Each name list is wrapped by NameLines, and an empty list prints nothing, label
        // included.
        for (const auto& [label, names] : named)
            for (const QString& line : NameLines(label, *names))
                m->AppendMsg(line);
    }
    // The run always ends with the title, elapsed seconds, and error and warning counts.
    m->AppendMsg(FDesignerMessages::MsgOperazioneTerminata()(title, FDesignerMessages::ElapsedSeconds(clock),
                                                             m->Errors(), m->Warnings()));
}

void TfmDBStructureEnt::SetGridsAside()
{
    // A dataset a grid shows keeps a screenful of rows at every move, and the manager opens, moves
    // and closes the metadata table by table: the grids let go of it until the run is over.
    for (TDataSource* source : {dsTabelle, dsCampiTabella, dsIndiciTabella, dsDati})
        source->SetDataSet(nullptr);
    // The flag is set before StructurePageChanged, so rows are switched off for the run.
    gridsAside_ = true;
    // Nor are rows read at each table it stops on: the chosen table's come once the run is over.
    StructurePageChanged();
}

void TfmDBStructureEnt::BringGridsBack()
{
    // Cleared first, so SetupMetadataGrid works again and StructurePageChanged can turn the rows
    // back on.
    gridsAside_ = false;
    TdmQxDBManager* m = dmQxDbManager_;
    dsTabelle->SetDataSet(m->tbTabelle());
    dsCampiTabella->SetDataSet(m->tbCampiTabella());
    dsIndiciTabella->SetDataSet(m->tbIndiciTabella());
    dsDati->SetDataSet(m->tbDati());
    // What stayed open keeps the columns its grid is set up with.
    const std::pair<TDataSet*, TCallBackEvent> metadata[] = {{m->tbTabelle(), cbTabelleAfterOpen},
                                                             {m->tbCampiTabella(), cbCampiTabellaAfterOpen},
                                                             {m->tbIndiciTabella(), cbIndiciTabellaAfterOpen}};
    // Only open datasets are set up here; one opened later gets its columns from its own
    // after-open callback.
    for (const auto& [dataSet, kind] : metadata)
        if (dataSet->Active())
            SetupMetadataGrid(int(kind));
    StructurePageChanged();
}

int TfmDBStructureEnt::CommandMaximum(const TContainedAction* action)
{
    // The bar's range for each command, counted from the manager's totals and the ticked boxes.
    // For example, creating with 10 tables, 3 views and 2 procedures, with views and procedures
    // ticked: 10 + 2×3 + 4×2 = 24.
    TdmQxDBManager* m = dmQxDbManager_;
    const auto when = [](const QCheckBox* box, int count) { return box->isChecked() ? count : 0; };
    const int tables = m->GetTablesCount();
    if (action == VerifyDB)
        return tables + m->GetStoredProcCount() + m->GetViewsCount();
    if (action == CreateDB)
        return tables + when(cbUpdateViews, 2 * m->GetViewsCount()) + when(cbUpdateSP, 4 * m->GetStoredProcCount()) +
               when(cbUpdateRelations, 2 * tables) + when(cbUpdateTriggers, 2 * tables) +
               when(cbExecuteScripts, 2 * m->GetScriptsCount());
    if (action == acEmptyDB)
        return tables + m->GetViewsCount() + when(cbUpdateRelations, 2 * tables) + when(cbUpdateTriggers, 2 * tables);
    if (action == actbDeleteTable)
        return tables + m->GetViewsCount() + when(cbUpdateRelations, tables) + when(cbUpdateTriggers, tables);
    if (action == CreateViews || action == DeleteViews)
        return m->GetViewsCount();
    if (action == CreateSP || action == DeleteSP)
        return m->GetStoredProcCount();
    // Export counts rows of the table list.
    if (action == actnExportTable)
        return m->tbTabelle()->RecordCount();
    if (action == actnImportTable)
        return tables + when(cbUpdateRelations, 2 * tables) + when(cbUpdateTriggers, 2 * tables);
    // Triggers, relations, zero dates.
    return tables;
}

void TfmDBStructureEnt::ReturnToTable(const QString& table)
{
    TVtSQLMetadata* tables = dmQxDbManager_->tbTabelle();
    // An empty name, a closed list or a list already on the table does nothing. The && chain runs
    // Locate only when needed, and a table gone from the list leaves the list on its first row.
    if (!table.isEmpty() && tables->Active() && TableOfCurrentRow() != table &&
        !tables->Locate(tables->META_TABLE_NAME(), table, {}))
        tables->First();
}

QString TfmDBStructureEnt::TableOfCurrentRow() const
{
    TVtSQLMetadata* tables = dmQxDbManager_->tbTabelle();
    // A closed or empty list gives an empty name.
    if (!tables->Active() || tables->IsEmpty())
        return {};
    return tables->FieldByName(tables->META_TABLE_NAME())->AsString();
}

// ---- The commands -----------------------------------------------------------------------------

void TfmDBStructureEnt::VerifyDatabase()
{
    const QString title = WexgGlobal::MsgVerificaDatabase()(SelectedAlias());
    // Confirm raises the abort when declined, so nothing runs and no log appears.
    Confirm(title);
    // It writes no script: its log is the outcome whatever the box says.
    StandardRun(
        title, CommandMaximum(VerifyDB), [this] { return dmQxDbManager_->VerifyDB(Options()); }, true);
}

void TfmDBStructureEnt::CreateDatabase()
{
    const QString title = WexgGlobal::MsgCreazioneDatabase()(SelectedAlias());
    Confirm(title);
    StandardRun(title, CommandMaximum(CreateDB), [this] { return dmQxDbManager_->CreateDB(Options()); });
}

void TfmDBStructureEnt::EmptyDatabase()
{
    // On the summary page the whole database is emptied through the standard run. Elsewhere only
    // the current table is, with no progress or summary.
    if (OnSummaryPage()) {
        const QString title = WexgGlobal::MsgSvuotamentoDatabase();
        Confirm(title);
        StandardRun(title, CommandMaximum(acEmptyDB), [this] { return dmQxDbManager_->EmptyDB(Options()); });
        return;
    }
    const QString table = TableOfCurrentRow();
    Confirm(WexgGlobal::MsgSvuotamentoTabella()(table));
    // Results are cleared so the script shown holds only this table's statements.
    dmQxDbManager_->ClearResults();
    dmQxDbManager_->EmptySQLTable(table, IsExecuteImmediate());
    // Executed immediately, nothing is shown afterwards.
    if (!IsExecuteImmediate())
        ViewScript();
}

void TfmDBStructureEnt::DeleteTableOrDatabase()
{
    if (OnSummaryPage()) {
        const QString title = WexgGlobal::MsgElminazioneDatabase()(SelectedAlias());
        Confirm(title);
        StandardRun(title, CommandMaximum(actbDeleteTable), [this] { return dmQxDbManager_->DeleteDB(Options()); });
        return;
    }
    const QString table = TableOfCurrentRow();
    Confirm(WexgGlobal::MsgElminazioneTabella()(table));
    dmQxDbManager_->ClearResults();
    dmQxDbManager_->DeleteSQLTable(table, IsExecuteImmediate());
    if (!IsExecuteImmediate()) {
        ViewScript();
        return;
    }
    // After an executed drop the connection is closed and opened again. The login hook is asked
    // only if the saved user name or password is missing. RefreshTables then opens the list if it
    // is not open.
    TSQLConnection* connection = dmQxDbManager_->SQLMetaData();
    connection->Close();
    connection->Open();
    RefreshTables();
}

void TfmDBStructureEnt::ComputeViews(bool drop)
{
    const QString title = drop ? WexgGlobal::MsgEliminazioneViste() : WexgGlobal::MsgCreazioneViste();
    // One flag picks the direction: (drop, !drop) either drops or creates, never both.
    StandardRun(title, CommandMaximum(drop ? DeleteViews : CreateViews),
                [this, drop] { return dmQxDbManager_->ComputeViews(drop, !drop, Options()); });
}

void TfmDBStructureEnt::ComputeTriggers(bool drop)
{
    const QString title = drop ? WexgGlobal::MsgEliminazioneTriggers() : WexgGlobal::MsgCreazioneTriggers();
    StandardRun(title, CommandMaximum(drop ? DeleteTriggers : CreateTriggers),
                [this, drop] { return dmQxDbManager_->ComputeTriggers(drop, !drop, Options()); });
}

void TfmDBStructureEnt::ComputeRelations(bool drop)
{
    const QString title = drop ? WexgGlobal::MsgEliminazioneRelazioni() : WexgGlobal::MsgCreazioneRelazioni();
    StandardRun(title, CommandMaximum(drop ? DeleteRelations : CreateRelations),
                [this, drop] { return dmQxDbManager_->ComputeRelations(drop, !drop, Options()); });
}

void TfmDBStructureEnt::CreateStoredProcs()
{
    // The system procedures first: the others may call them.
    StandardRun(WexgGlobal::MsgCreazioneSp(), CommandMaximum(CreateSP), [this] {
        const TDbBuildOptions options = Options();
        // A false from the first pass raises the interrupted error, so StandardRun logs it and the
        // second pass never runs.
        if (!dmQxDbManager_->ComputeStoredProc(false, true, true, options))
            RaiseMessageException(WexgGlobal::MsgErrOpInterrotta());
        return dmQxDbManager_->ComputeStoredProc(false, true, false, options);
    });
}

void TfmDBStructureEnt::DeleteStoredProcs()
{
    // The system procedures last.
    StandardRun(WexgGlobal::MsgEliminazioneSp(), CommandMaximum(DeleteSP), [this] {
        const TDbBuildOptions options = Options();
        if (!dmQxDbManager_->ComputeStoredProc(true, false, false, options))
            RaiseMessageException(WexgGlobal::MsgErrOpInterrotta());
        return dmQxDbManager_->ComputeStoredProc(true, false, true, options);
    });
}

void TfmDBStructureEnt::UpdateZeroDates()
{
    const QString title = WexgGlobal::MsgAggDateZeroToNull()(SelectedAlias());
    Confirm(title);
    StandardRun(title, CommandMaximum(UpdateNullDates),
                [this] { return dmQxDbManager_->UpdateZeroDatesToNullDB(Options()); });
}

TVtAppendMode TfmDBStructureEnt::ImportMode(int choice) const
{
    // 0 and 1 map to their modes and anything else replaces; AskImportMode passes only 0 to 2.
    switch (choice) {
    case 0: return TVtAppendMode::amAppendIfEmpty;
    case 1: return TVtAppendMode::amAppend;
    default: return TVtAppendMode::amReplace;
    }
}

bool TfmDBStructureEnt::AskImportMode(TVtAppendMode& mode)
{
    // One option per line, in the order ImportMode maps them.
    const QString options =
        QStringList{WexgGlobal::MsgImportDataIfEmpty(), WexgGlobal::MsgAppendData(), WexgGlobal::MsgReplaceData()}.join(
            QStringLiteral("\r\n"));
    const QFont windowFont = font();
    const int choice = RunSelectOption(options, &windowFont, false, WexgGlobal::MsgImportModeTitle(), 0, 0);
    // A cancelled or out-of-range choice imports nothing.
    if (choice < 0 || choice > 2)
        return false;
    mode = ImportMode(choice);
    return true;
}

void TfmDBStructureEnt::ExportTable()
{
    // On the summary page every table is exported to the DataPump folder, with the manager
    // reporting progress itself.
    if (OnSummaryPage()) {
        const QString title = WexgGlobal::MsgExportDbToXml()(SelectedAlias());
        Confirm(title);
        ForceDirectories(DataPumpFolder());
        StandardRun(title, CommandMaximum(actnExportTable), [this] {
            return dmQxDbManager_->ExportXMLTablesFromDB(DataPumpFolder(), IsExecuteImmediate(), ProgressEvent());
        });
        return;
    }
    const QString table = TableOfCurrentRow();
    // The file goes where the whole database's export puts its files, made when missing.
    ForceDirectories(DataPumpFolder());
    sdExport->SetInitialDir(DataPumpFolder());
    // The table's name is proposed as the file name.
    sdExport->SetFileName(table);
    if (!sdExport->Execute())
        return;
    const QString fileName = sdExport->FileName();
    {
        // The hourglass is scoped to the export alone, so it is gone before the message shows.
        TCursorGuard hourglass;
        dmQxDbManager_->ExportToClientDataSet(table, fileName);
    }
    ShowInfoMessage(WexgGlobal::MsgEsportazioneCdsOk()(fileName));
}

void TfmDBStructureEnt::ImportTable()
{
    TVtAppendMode mode = TVtAppendMode::amAppendIfEmpty;
    // The mode is asked first in both cases; cancelling imports nothing.
    if (!AskImportMode(mode))
        return;
    if (OnSummaryPage()) {
        const QString title = WexgGlobal::MsgImportXmlIntoDb()(SelectedAlias());
        Confirm(title);
        StandardRun(title, CommandMaximum(actnImportTable),
                    [this, mode] { return dmQxDbManager_->ImportXMLTablesIntoDB(DataPumpFolder(), mode, Options()); });
        return;
    }
    odImport->SetInitialDir(DataPumpFolder());
    odImport->SetFileName(TableOfCurrentRow() + QStringLiteral(".xml"));
    if (!odImport->Execute())
        return;
    const QString fileName = odImport->FileName();
    dmQxDbManager_->ClearResults();
    {
        TCursorGuard hourglass;
        // The rows shown are read again once the import is over.
        dmQxDbManager_->SetTablesScrolling(true);
        const auto reread = Finally([this] { dmQxDbManager_->SetTablesScrolling(false); });
        dmQxDbManager_->ImportFromClientDataSet(fileName, mode, nullptr, false);
    }
    // Success only when nothing failed: otherwise the log says what did.
    if (dmQxDbManager_->Errors() > 0)
        ShowLog(WexgGlobal::MsgImportXmlIntoDb()(SelectedAlias()));
    else
        ShowInfoMessage(WexgGlobal::MsgImportazioneCdsOk()(fileName));
}

void TfmDBStructureEnt::ViewLog()
{
    // No action title: the log window shows its own caption.
    LogForm()->ShowLogResult(SelectedAlias(), dmQxDbManager_->DictionaryDir(), QString(),
                             dmQxDbManager_->GetLogResult()->ToStringList());
}

void TfmDBStructureEnt::ViewScript()
{
    // No database name: the proposed file is "<title>_.txt" in the dictionary folder.
    LogForm()->ShowLogResult(QString(), dmQxDbManager_->DictionaryDir(), WexgGlobal::MsgGenerazioneScriptSql(),
                             dmQxDbManager_->GetSQLScript()->ToStringList());
}

void TfmDBStructureEnt::ImportStructures()
{
    const QString title = WexgGlobal::MsgImportazioneStruttureTabelle();
    // The bookmarks of the rows ticked in the table grid.
    TBookmarkList& selected = dgTabelle->SelectedRows();
    // Nothing to import: the dictionary stays as it is.
    if (selected.Count() == 0)
        RaiseMessageException(WexgGlobal::MsgErrNessunaTabellaScelta());
    // The dictionary is reloaded after the import: what is pending is settled before it runs.
    if (Host.LeaveEdit)
        Host.LeaveEdit();
    TVtSQLMetadata* tables = dmQxDbManager_->tbTabelle();
    TfmProgressForm* progress = ProgressForm();
    // The range is the number of selected tables, each one one step.
    progress->ProgressStart(title, selected.Count(), 0, 1);
    {
        // However it ends, the dictionary is reloaded.
        const auto reconnect = Finally([this] {
            if (Host.Reconnect)
                Host.Reconnect();
        });
        const auto stop = Finally([progress] { progress->ProgressStop(); });
        dmQxDbManager_->ClearResults();
        for (int i = 0; i < selected.Count(); ++i) {
            // The list is moved to each bookmark so TableOfCurrentRow reads that table's name.
            tables->GotoBookmark(selected[i]);
            const QString table = TableOfCurrentRow();
            // Esc stops before the next table. Tables already imported stay, and the reload still
            // happens.
            if (!DoProgress(table, 1))
                break;
            dmQxDbManager_->ImportaTabella(table, QStringLiteral("MDictionary"));
        }
    }
    // The log or the script follows, as the script box decides.
    ShowOutcome(title);
}

// ---- Closing ----------------------------------------------------------------------------------

void TfmDBStructureEnt::done(int result)
{
    // Disconnecting is guarded, so an error while closing the connection never keeps the window
    // from closing.
    RunGuarded([this] { Disconnect(); });
    TfmTrxBase::done(result);
}

}  // namespace corvix
