/*
 * Browses and queries databases through the aliases of a connection ini file.
 * SetConnectionIniFileName fills the alias list; Connect loads the chosen alias into one
 * connection, whose AfterConnect opens the table list. Scrolling that list reloads the columns,
 * indexes and editable rows of the current table, and statements from the SQL editor run inside a
 * transaction the console opens and ends itself. Shared flags (changesInTransaction_,
 * detailsStale_, tablesStale_, detailsTable_) tie the statements to the structure page, which is
 * read again only once the transaction ends. Every way out (another table, another connection,
 * closing) passes through MayLeaveWork, which asks about unapplied rows, an open transaction and
 * an unsaved script.
 */
#include "FDbManager.h"

#include "ActionList.h"
#include "AliasSummary.h"
#include "Application.h"
#include "CodeEditor.h"
#include "Component.h"
#include "CursorGuard.h"
#include "DBCtrls.h"
#include "DBGrids.h"
#include "DQxDbManager.h"
#include "FDesignerMessages.h"
#include "FLogin.h"
#include "FileDialogs.h"
#include "Files.h"
#include "Formats.h"
#include "IniFiles.h"
#include "Menus.h"
#include "Panels.h"
#include "StringList.h"
#include "TextCodecs.h"
#include "ToolBarRows.h"
#include "VtDBXpress.h"
#include "VtDbLib.h"
#include "VtDbxMetadata.h"
#include "VtDialogs.h"
#include "VtExProgressBar.h"
#include "VtSqlTexts.h"
#include "VtStrUtils.h"
#include "VtXDbGrid.h"
#include "VtXForms.h"
#include "db/DataSource.h"
#include "dbx/SqlConnection.h"
#include "dbx/SqlDataSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace corvix {

namespace {

// The parameter whose presence in an alias's section decides in PrepareAlias whether connecting
// needs a login prompt.
const QString kPassword = QStringLiteral("Password");

// A null field, as when no column of the results is selected, counts as no memo, so
// ResultsColumnEntered hides the memo beside the grid.
bool IsMemoField(const TField* field)
{
    if (!field)
        return false;
    const TFieldType type = field->DataType();
    return type == ftMemo || type == ftWideMemo || type == ftFmtMemo;
}

// A script file: UTF-8 when its bytes are valid UTF-8, else Windows-1252.
QString ReadScriptFile(const QString& fileName)
{
    return DecodeUtf8OrAnsi(ReadFileBytes(fileName));
}

// COMMIT or ROLLBACK typed as a statement (WORK optional, any case and spacing): the answer tells
// which, or empty for any other statement.
QString TransactionEnd(QString statement)
{
    statement = statement.trimmed();
    // Each trailing semicolon goes, with the blanks between them, so "ROLLBACK ; ;" is read as
    // "ROLLBACK".
    while (statement.endsWith(u';'))
        statement = statement.chopped(1).trimmed();
    // Example: " commit  work ;" becomes "commit  work", then the words {"COMMIT", "WORK"}, and
    // the answer is "COMMIT"; "COMMIT TRAN" has a second word other than WORK and gets an empty
    // answer.
    const QStringList words = statement.simplified().toUpper().split(u' ');
    // An empty statement splits into one empty word, which matches neither keyword and also ends
    // with an empty answer.
    if (words.isEmpty() || words.size() > 2 || (words.size() == 2 && words[1] != QLatin1String("WORK")))
        return {};
    if (words[0] == QLatin1String("COMMIT") || words[0] == QLatin1String("ROLLBACK"))
        return words[0];
    return {};
}

}  // namespace

// ---- Creation ---------------------------------------------------------------------------------

TfmDbManager::TfmDbManager(QWidget* owner) : TModalDialog(owner), components_(std::make_unique<TComponent>())
{
    // Components, widgets and actions are built in this order: the grids bind to the data sources
    // CreateComponents made, and CreateActions fills tbScript and labels btApplyUpdates, both made
    // by CreateWidgets.
    trx_.BeginCreate(QStringLiteral("fmDbManager"));
    setWindowTitle(QStringLiteral("Veltrane Database Manager"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // A hook ShowSqlError calls after an error, and only when it is set.
    Beep = [] { QApplication::beep(); };
    CreateComponents();
    CreateWidgets();
    CreateActions();
    trx_.EndCreate();
    // The menu bar is found by the object name CreateWidgets gave it.
    SetAutoHotkeys(findChild<QMenuBar*>(QStringLiteral("mmDbManager")));
    resize(1000, 700);
    // The filter sees the events of every object of the application; eventFilter acts only on
    // widgets of this window.
    qApp->installEventFilter(this);
}

TfmDbManager::~TfmDbManager()
{
    // The filter goes first, so no event reaches the window while its parts are taken down.
    qApp->removeEventFilter(this);
    // The grids and controls let go of the datasets before these go.
    for (TDataSource* source : {dsTabelle, dsCampiTabella, dsIndiciTabella, dsDati, dsQuery})
        source->SetDataSet(nullptr);
    // The handlers are cleared before the closes below, so those closes run none of the code that
    // touches grids, the details and the query results.
    SQLMetadata->BeforeConnect = SQLMetadata->AfterConnect = SQLMetadata->BeforeDisconnect = nullptr;
    SQLMetadata->AfterDisconnect = nullptr;
    tbTabelle->AfterOpen = tbTabelle->AfterScroll = nullptr;
    tbCampiTabella->AfterOpen = tbIndiciTabella->AfterOpen = nullptr;
    // A failing close is swallowed, so the destructor never lets an exception out.
    try {
        tbQuery->Close();
        tbDati->Close();
        SQLMetadata->Close();
    } catch (...) {
    }
}

void TfmDbManager::CreateComponents()
{
    TComponent* owner = components_.get();
    // No driver, database or credentials until an alias fills them.
    SQLMetadata = new TVtSQLConnection(owner);
    SQLMetadata->SetName(QStringLiteral("SQLMetadata"));
    // Off until PrepareAlias turns it on for an alias without a stored password; Connect turns it
    // off again whatever the outcome.
    SQLMetadata->SetLoginPrompt(false);
    // The login dialog lives on the stack for the one question and fills the connection's login
    // parameters.
    SQLMetadata->OnLogin = [this](TSQLConnection* connection, TStrings& loginParams) {
        TfmLoginDB login(this);
        login.DbExpressSQLLogin(connection, loginParams);
    };
    SQLMetadata->BeforeConnect = [this](TSQLConnection*) { SQLMetadata->SetKeepConnection(true); };
    // The separator splits scripts and enables Execute Script; an alias without SQLScriptSeparator
    // uses ";". The table list opens as soon as the connection does.
    SQLMetadata->AfterConnect = [this](TSQLConnection*) {
        SQLScriptSeparator = SQLMetadata->Params().Values(QStringLiteral("SQLScriptSeparator"));
        if (SQLScriptSeparator.isEmpty())
            SQLScriptSeparator = QStringLiteral(";");
        tbTabelle->Open();
    };
    SQLMetadata->BeforeDisconnect = [this](TSQLConnection*) { tbTabelle->Close(); };
    SQLMetadata->AfterDisconnect = [this](TSQLConnection*) {
        tbTabelle->Close();
        tbCampiTabella->Close();
        tbIndiciTabella->Close();
        tbDati->Close();
        // Forgetting the table whose details were shown keeps TablesScrolled from taking a table
        // of the next connection with the same name as already loaded.
        detailsTable_.clear();
        CloseQuery();
    };

    // The three metadata datasets share the connection and differ only by the kind of schema
    // information each reads.
    const auto metadata = [this, owner](const char* name, TSchemaType type) {
        auto* dataSet = new TVtSQLMetadata(owner);
        dataSet->SetName(QString::fromLatin1(name));
        dataSet->SetDBConnection(SQLMetadata);
        dataSet->SetSchemaInfoType(type);
        return dataSet;
    };
    tbTabelle = metadata("tbTabelle", stTables);
    tbTabelle->SetFiltered(true);
    tbCampiTabella = metadata("tbCampiTabella", stColumns);
    tbIndiciTabella = metadata("tbIndiciTabella", stIndexes);
    tbTabelle->AfterOpen = [this](TDataSet*) {
        // The list is ordered by table name each time it opens.
        tbTabelle->SetIndexFieldNames(tbTabelle->META_TABLE_NAME());
        // Width 150 for every column; the table list hides none.
        SetupGridColumns(&dgTabelle->Columns(), 150, QString());
    };
    tbTabelle->AfterScroll = [this](TDataSet*) { TablesScrolled(); };
    // The catalogue, schema and table columns repeat what the tables grid shows.
    const auto hiddenNames = [](TVtSQLMetadata* dataSet) {
        return QStringList{dataSet->META_CATALOG_NAME(), dataSet->META_SCHEMA_NAME(), dataSet->META_TABLE_NAME()}.join(
            u';');
    };
    tbCampiTabella->AfterOpen = [this, hiddenNames](TDataSet*) {
        SetupGridColumns(&dgCampiTabella->Columns(), 100, hiddenNames(tbCampiTabella));
    };
    tbIndiciTabella->AfterOpen = [this, hiddenNames](TDataSet*) {
        SetupGridColumns(&dgIndiciTabella->Columns(), 150, hiddenNames(tbIndiciTabella));
    };

    tbDati = new TCbSimpleDataSet(owner);
    tbDati->SetName(QStringLiteral("tbDati"));
    tbDati->SetConnection(SQLMetadata);
    tbDati->DataSet()->SetMaxBlobSize(-1);

    tbQuery = new TSQLQuery(owner);
    tbQuery->SetName(QStringLiteral("tbQuery"));
    tbQuery->SetSQLConnection(SQLMetadata);

    const auto source = [owner](const char* name, TDataSet* dataSet) {
        auto* dataSource = new TDataSource(owner);
        dataSource->SetName(QString::fromLatin1(name));
        dataSource->SetDataSet(dataSet);
        return dataSource;
    };
    dsTabelle = source("dsTabelle", tbTabelle);
    dsCampiTabella = source("dsCampiTabella", tbCampiTabella);
    dsIndiciTabella = source("dsIndiciTabella", tbIndiciTabella);
    dsDati = source("dsDati", tbDati);
    // Attached to the results when a query opens.
    dsQuery = source("dsQuery", nullptr);
}

void TfmDbManager::CreateWidgets()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The object name given here is what the constructor's SetAutoHotkeys looks the menu bar up
    // by.
    auto* menuBar = Named(new QMenuBar(this), "mmDbManager");
    layout->setMenuBar(menuBar);
    mnDatabase = Named(menuBar->addMenu(QStringLiteral("Database")), "mnDatabase");
    mnSQLScript = Named(menuBar->addMenu(QStringLiteral("SQL Script")), "mnSQLScript");

    auto* main = Named(new QSplitter(Qt::Horizontal, this), "spMain");
    layout->addWidget(main);

    auto* left = Named(new QWidget(main), "pnAlias");
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 4, 4, 4);
    lbDatabaseList = Named(new QLabel(QStringLiteral("Database List"), left), "lbDatabaseList");
    lbAlias = Named(new QListWidget(left), "lbAlias");
    lbAlias->setSortingEnabled(true);
    lbDatabaseList->setBuddy(lbAlias);
    leftLayout->addWidget(lbDatabaseList);
    leftLayout->addWidget(lbAlias);
    // A click and a change of row both show the alias's parameters; RunGuarded keeps an error of
    // the ini file from leaving the signal.
    connect(lbAlias, &QListWidget::itemClicked, this, [this] { RunGuarded([this] { ShowAliasParams(); }); });
    connect(lbAlias, &QListWidget::currentRowChanged, this, [this] { RunGuarded([this] { ShowAliasParams(); }); });
    // A double click connects only when an item is selected.
    connect(lbAlias, &QListWidget::itemDoubleClicked, this, [this] {
        if (!SelectedAlias().isEmpty())
            acConnect->Execute();
    });

    pcDatabase = Named(new QTabWidget(main), "pcDatabase");
    main->addWidget(left);
    main->addWidget(pcDatabase);
    // The tab side takes any width the window gains; the alias list keeps its own.
    main->setStretchFactor(1, 1);
    main->setSizes({200, 800});

    // Summary.
    tsSummary = AddNamedPage(pcDatabase, "tsSummary", QStringLiteral("Summary"));
    auto* summaryLayout = new QVBoxLayout(tsSummary);
    sgRiepilogo = CreateAliasSummaryGrid(tsSummary, "sgRiepilogo");
    summaryLayout->addWidget(sgRiepilogo);

    // Data structure.
    tsDataStructure = AddNamedPage(pcDatabase, "tsDataStructure", QStringLiteral("Data structure"));
    auto* structureLayout = new QVBoxLayout(tsDataStructure);
    auto* structureSplit = Named(new QSplitter(Qt::Vertical, tsDataStructure), "spStruttura");
    structureLayout->addWidget(structureSplit);
    dgTabelle = Named(new TVtXDbGrid(structureSplit), "dgTabelle");
    dgTabelle->SetDataSource(dsTabelle);
    // Whole rows are selected, several at once, and never edited.
    dgTabelle->SetOptions((dgTabelle->Options() | dgMultiSelect | dgRowSelect) & ~TDBGridOptions(dgEditing));
    dgTabelle->SetReadOnly(true);
    dgTabelle->SetShowSortOrder(true);
    dgTabelle->SetIncrementalSearch(true);
    // While its slider is dragged the list runs over the tables; the details follow the table it
    // is let go on.
    connect(dgTabelle->verticalScrollBar(), &QScrollBar::sliderReleased, this,
            [this] { RunGuarded([this] { TablesScrolled(); }); });
    auto* details = Named(new QWidget(structureSplit), "pnDettagli");
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    cbShowDetails =
        Named(new QCheckBox(QStringLiteral("Show fields, indexes and data of selected table/view"), details),
              "cbShowDetails");
    // Details are shown from the start.
    cbShowDetails->setChecked(true);
    // clicked fires for the user only, not for the setChecked(true) DetailsToggled uses to put the
    // box back, so that restore does not run the toggle again.
    connect(cbShowDetails, &QCheckBox::clicked, this, [this] { RunGuarded([this] { DetailsToggled(); }); });
    detailsLayout->addWidget(cbShowDetails);
    pcStruttura = Named(new QTabWidget(details), "pcStruttura");
    detailsLayout->addWidget(pcStruttura);
    const auto metadataGrid = [](QWidget* page, const char* name, TDataSource* source) {
        auto* pageLayout = new QVBoxLayout(page);
        auto* grid = Named(new TVtXDbGrid(page), name);
        grid->SetDataSource(source);
        grid->SetReadOnly(true);
        grid->SetOptions(grid->Options() & ~TDBGridOptions(dgEditing));
        pageLayout->addWidget(grid);
        return grid;
    };
    tsColumns = AddNamedPage(pcStruttura, "tsColumns", QStringLiteral("Columns"));
    dgCampiTabella = metadataGrid(tsColumns, "dgCampiTabella", dsCampiTabella);
    tsIndexes = AddNamedPage(pcStruttura, "tsIndexes", QStringLiteral("Indexes"));
    dgIndiciTabella = metadataGrid(tsIndexes, "dgIndiciTabella", dsIndiciTabella);
    tsData = AddNamedPage(pcStruttura, "tsData", QStringLiteral("Data"));
    auto* dataLayout = new QVBoxLayout(tsData);
    auto* dataBar = new QHBoxLayout;
    dnDati = Named(new TDBNavigator(tsData), "dnDati");
    dnDati->SetDataSource(dsDati);
    // The apply and refresh buttons run the window's own code and then Abort, which stops the
    // navigator's own action for that button.
    dnDati->BeforeAction = [this](TDBNavigator*, TNavigateBtn button) {
        switch (button) {
        // The window's own apply, in place of the dataset's.
        case nbApplyUpdates: ApplyDataUpdates(); Abort();
        // The rows as the database stores them, once what they hold is settled.
        case nbRefresh: ShowTableDetails(); Abort();
        default: break;
        }
    };
    // "−" asks as the grid's Ctrl+Delete does.
    dnDati->ConfirmDelete = [] { return ConfirmRecordDelete(); };
    // Both buttons take their text and enabled state from the two data actions in CreateActions.
    btApplyUpdates = Named(new QPushButton(tsData), "btApplyUpdates");
    btUndo = Named(new QPushButton(tsData), "btUndo");
    dataBar->addWidget(dnDati);
    dataBar->addWidget(btApplyUpdates);
    dataBar->addWidget(btUndo);
    dataBar->addStretch();
    dataLayout->addLayout(dataBar);
    dgDati = Named(new TDBGrid(tsData), "dgDati");
    dgDati->SetDataSource(dsDati);
    dataLayout->addWidget(dgDati);
    structureSplit->setSizes({250, 400});
    // Coming back to the structure page shows the columns tab first and reads again the list or
    // the details when statements marked them stale.
    connect(pcDatabase, &QTabWidget::currentChanged, this, [this] {
        if (pcDatabase->currentWidget() != tsDataStructure)
            return;
        pcStruttura->setCurrentIndex(0);
        // The statements run meanwhile may have changed the tables: they are read again, through
        // the guard of the rows they hold.
        RunGuarded([this] { ShowStoredState(); });
    });

    // SQL script.
    tsSQLScript = AddNamedPage(pcDatabase, "tsSQLScript", QStringLiteral("SQL Script"));
    auto* scriptLayout = new QVBoxLayout(tsSQLScript);
    // The tool bar's groups of buttons stand in rows: a group that does not fit the page's width goes
    // on the row below, so every button shows.
    tbScript = Named(new QWidget(tsSQLScript), "tbScript");
    auto* scriptRows = new TToolBarRows(tbScript);
    scriptRows->setContentsMargins(0, 0, 0, 0);
    scriptRows->setSpacing(2);
    scriptLayout->addWidget(tbScript);
    pnElaborazione = Named(new TPanel(tsSQLScript), "pnElaborazione");
    auto* progressLayout = new QHBoxLayout(pnElaborazione);
    pbElaborazione = Named(new TVtExProgressBar(pnElaborazione), "pbElaborazione");
    progressLayout->addWidget(pbElaborazione);
    // Shown only while ExecuteScript runs.
    pnElaborazione->hide();
    scriptLayout->addWidget(pnElaborazione);
    auto* scriptSplit = Named(new QSplitter(Qt::Vertical, tsSQLScript), "spQuery");
    scriptLayout->addWidget(scriptSplit);
    QueryEditor = Named(new TCodeEditor(scriptSplit), "QueryEditor");
    QueryEditor->SetSqlHighlighting();
    pcQuery = Named(new QTabWidget(scriptSplit), "pcQuery");
    tsQueryResults = AddNamedPage(pcQuery, "tsQueryResults", QStringLiteral("Query results"));
    auto* resultsLayout = new QVBoxLayout(tsQueryResults);
    spQueryMemo = Named(new QSplitter(Qt::Horizontal, tsQueryResults), "spQueryMemo");
    resultsLayout->addWidget(spQueryMemo);
    dgQuery = Named(new TVtXDbGrid(spQueryMemo), "dgQuery");
    dgQuery->SetDataSource(dsQuery);
    dgQuery->SetReadOnly(true);
    dgQuery->SetOptions(dgQuery->Options() & ~TDBGridOptions(dgEditing));
    // Entering a column decides whether the memo beside the grid shows that column.
    dgQuery->OnColEnter = [this](TDBGrid*) { ResultsColumnEntered(); };
    dgQuery->installEventFilter(this);
    dmQueryMemo = Named(new TDBMemo(spQueryMemo), "dmQueryMemo");
    dmQueryMemo->setReadOnly(true);
    // Hidden until a memo column of the results is entered.
    dmQueryMemo->hide();
    tsMessages = AddNamedPage(pcQuery, "tsMessages", QStringLiteral("Messages"));
    auto* messagesLayout = new QVBoxLayout(tsMessages);
    QueryMemo = Named(new QPlainTextEdit(tsMessages), "QueryMemo");
    QueryMemo->setReadOnly(true);
    messagesLayout->addWidget(QueryMemo);
    scriptSplit->setSizes({300, 300});

    odConfig = new TOpenDialog(this, QStringLiteral("odConfig"));
    odConfig->SetDefaultExt(QStringLiteral("ini"));
    odConfig->SetFilter(QStringLiteral("Connection ini file (.ini)|*.ini|All files|*.*"));
    odScript = new TOpenDialog(this, QStringLiteral("odScript"));
    odScript->SetDefaultExt(QStringLiteral("sql"));
    odScript->SetFilter(QStringLiteral("SQL script (.sql)|*.sql|All files|*.*"));
    sdScript = new TSaveDialog(this, QStringLiteral("sdScript"));
    sdScript->SetDefaultExt(QStringLiteral("sql"));
    // Saving offers the same file types as opening, and asks before overwriting.
    sdScript->SetFilter(odScript->Filter());
    sdScript->SetOptions(TOpenOption::ofOverwritePrompt);

    pcDatabase->setCurrentIndex(0);
    pcStruttura->setCurrentIndex(0);
    pcQuery->setCurrentIndex(0);
}

void TfmDbManager::CreateActions()
{
    alDbManager = new TActionList(this, QStringLiteral("alDbManager"));
    // An empty hint gives a tooltip of the caption without its "&", so "Connect" gets the tooltip
    // "Connect" and no status tip; an empty key sets no shortcut, and a null check leaves the
    // action without an update handler.
    const auto action = [this](const char* name, const QString& caption, const QString& hint, QKeySequence key,
                               std::function<void()> execute, std::function<bool()> enabled) {
        auto* a = new TContainedAction(alDbManager, QString::fromLatin1(name));
        a->setText(caption);
        a->setToolTip(hint.isEmpty() ? QString(caption).remove(u'&') : hint);
        a->setStatusTip(hint);
        if (!key.isEmpty())
            a->SetShortCut(key);
        a->OnExecute = [execute](QAction*) { execute(); };
        if (enabled)
            a->OnUpdate = [enabled](QAction* self) { self->setEnabled(enabled()); };
        return a;
    };
    const auto connected = [this] { return SQLMetadata->Connected(); };
    const auto inTransaction = [this] { return SQLMetadata->Connected() && SQLMetadata->InTransaction(); };
    const auto editorText = [this] { return !QueryEditor->Text().isEmpty(); };

    acOpenConfig = action(
        "acOpenConfig", QStringLiteral("&Open configuration..."), QStringLiteral("Open connection ini file..."), {},
        [this] { OpenConfiguration(); }, nullptr);
    // Connect is offered only with an alias selected and no connection open.
    acConnect = action(
        "acConnect", QStringLiteral("Connect"), {}, {}, [this] { Connect(); },
        [this] { return !SelectedAlias().isEmpty() && !SQLMetadata->Connected(); });
    acDisconnect = action(
        "acDisconnect", QStringLiteral("Disconnect"), {}, {}, [this] { Disconnect(); }, connected);
    actnExecuteQuery = action(
        "actnExecuteQuery", QStringLiteral("Esegui la query"), QStringLiteral("Esegui la query"),
        QKeySequence(Qt::Key_F5), [this] { ExecuteQuery(); }, editorText);
    // Example: with ";" as separator a single statement with no ";" cannot run as a script, only
    // through Execute Query (F5).
    acExecuteScript = action(
        "acExecuteScript", QStringLiteral("Esegui Script"),
        QStringLiteral("Esegui pi\u00f9 interrogazioni SQL in sequenza"), QKeySequence(Qt::CTRL | Qt::Key_F5),
        [this] { ExecuteScript(); },
        [this] {
            const QString text = QueryEditor->Text();
            return !text.isEmpty() && text.contains(SQLScriptSeparator);
        });
    actnCommit = action(
        "actnCommit", QStringLiteral("Commit operazioni"), QStringLiteral("Salva le operazioni (SQL commit)"),
        QKeySequence(Qt::Key_F10), [this] { CommitWork(); }, inTransaction);
    actnRollBack = action(
        "actnRollBack", QStringLiteral("Rollback operazioni"), QStringLiteral("Annulla le operazioni (SQL Rollback)"),
        QKeySequence(Qt::CTRL | Qt::Key_U), [this] { RollbackWork(); }, inTransaction);
    // Closing results is offered only while the results grid is bound to a dataset.
    actnCloseQuery = action(
        "actnCloseQuery", QStringLiteral("Close results"), {}, {}, [this] { CloseQuery(); },
        [this] { return dsQuery->DataSet() != nullptr; });
    actnFileOpen = action(
        "actnFileOpen", QStringLiteral("Open..."), QStringLiteral("Open an SQL script..."),
        QKeySequence(Qt::CTRL | Qt::Key_O), [this] { OpenScript(); }, nullptr);
    actnFileSaveAs = action(
        "actnFileSaveAs", QStringLiteral("Salva come..."), QStringLiteral("Save an SQL script as..."), {},
        [this] { SaveScriptAs(); }, nullptr);
    // Apply and Undo are offered only while DataPending finds unapplied or typed rows.
    acClientDataSetApply = action(
        "acClientDataSetApply", QStringLiteral("Apply Updates"), {}, {}, [this] { ApplyDataUpdates(); },
        [this] { return DataPending(); });
    acClientDataSetUndo = action(
        "acClientDataSetUndo", QStringLiteral("Undo"), {}, {}, [this] { UndoDataUpdates(); },
        [this] { return DataPending(); });
    acFileExit = action(
        "acFileExit", QStringLiteral("E&xit"), QStringLiteral("Exit window"), {}, [this] { close(); },
        [this] { return isVisible(); });
    // The edit commands act on the SQL editor.
    const auto hasSelection = [this] { return QueryEditor->SelAvail(); };
    acEditCut = action(
        "acEditCut", QStringLiteral("Cut"), {}, QKeySequence(Qt::CTRL | Qt::Key_X), [this] { QueryEditor->cut(); },
        hasSelection);
    acEditCopy = action(
        "acEditCopy", QStringLiteral("Copy"), {}, QKeySequence(Qt::CTRL | Qt::Key_C), [this] { QueryEditor->copy(); },
        hasSelection);
    acEditPaste = action(
        "acEditPaste", QStringLiteral("Paste"), {}, QKeySequence(Qt::CTRL | Qt::Key_V),
        [this] { QueryEditor->paste(); }, [this] { return QueryEditor->isReadOnly() == false; });
    acEditUndo = action(
        "acEditUndo", QStringLiteral("Undo"), {}, QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { QueryEditor->undo(); },
        [this] { return QueryEditor->isUndoAvailable(); });
    // Each update pass of the actions also shows or hides the pages by the connection.
    alDbManager->OnUpdate = [this] { UpdatePages(); };

    btApplyUpdates->setText(acClientDataSetApply->text());
    btUndo->setText(acClientDataSetUndo->text());
    connect(btApplyUpdates, &QPushButton::clicked, acClientDataSetApply, [this] { acClientDataSetApply->Execute(); });
    connect(btUndo, &QPushButton::clicked, acClientDataSetUndo, [this] { acClientDataSetUndo->Execute(); });
    // The buttons follow the action's enabled state each time the action changes.
    connect(acClientDataSetApply, &QAction::changed, btApplyUpdates,
            [this] { btApplyUpdates->setEnabled(acClientDataSetApply->isEnabled()); });
    connect(acClientDataSetUndo, &QAction::changed, btUndo,
            [this] { btUndo->setEnabled(acClientDataSetUndo->isEnabled()); });

    mnDatabase->addAction(acOpenConfig);
    mnDatabase->addSeparator();
    mnDatabase->addActions({acConnect, acDisconnect, actnCommit, actnRollBack});
    mnDatabase->addSeparator();
    mnDatabase->addAction(acFileExit);
    mnSQLScript->addActions({actnFileOpen, actnFileSaveAs});
    mnSQLScript->addSeparator();
    mnSQLScript->addActions({actnExecuteQuery, acExecuteScript, actnCloseQuery});
    // Each group is its own tool bar in the rows layout, so a group that does not fit moves to the
    // next row whole.
    const auto scriptGroup = [this](const char* name, const QList<QAction*>& actions) {
        auto* bar = Named(new QToolBar(tbScript), name);
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addActions(actions);
        tbScript->layout()->addWidget(bar);
        return bar;
    };
    const QList<QToolBar*> scriptBars = {scriptGroup("tbScriptFile", {actnFileOpen, actnFileSaveAs}),
                                         scriptGroup("tbScriptEdit", {acEditCut, acEditCopy, acEditPaste, acEditUndo}),
                                         scriptGroup("tbScriptRun", {actnExecuteQuery, acExecuteScript}),
                                         scriptGroup("tbScriptTransaction", {actnCommit, actnRollBack}),
                                         scriptGroup("tbScriptResults", {actnCloseQuery})};
    // The row height is that of the tallest group: groups 26 and 28 high give rows of 28.
    int rowSize = 0;
    for (QToolBar* bar : scriptBars)
        rowSize = qMax(rowSize, bar->sizeHint().height());
    static_cast<TToolBarRows*>(tbScript->layout())->SetRowSize(rowSize);
    // The enabled states and pages are set once before the window shows, not only at the first
    // update pass.
    alDbManager->UpdateActions();
    UpdatePages();
}

// ---- State ------------------------------------------------------------------------------------

void TfmDbManager::UpdatePages()
{
    // The alias list is locked while connected, so the alias shown always matches the open
    // connection; the structure and script pages exist only while connected.
    const bool connected = SQLMetadata->Connected();
    SetPageVisible(pcQuery, tsQueryResults, dsQuery->DataSet() != nullptr);
    lbAlias->setEnabled(!connected);
    SetPageVisible(pcDatabase, tsDataStructure, connected);
    SetPageVisible(pcDatabase, tsSQLScript, connected);
}

bool TfmDbManager::ChangesPending() const
{
    // Only a transaction that holds changes counts: one opened by a WITH query run as a command
    // leaves changesInTransaction_ false and asks nothing on leaving.
    return SQLMetadata->Connected() && SQLMetadata->InTransaction() && changesInTransaction_;
}

bool TfmDbManager::DataPending() const
{
    // Closed rows hold nothing; changes already posted to the cache count at once.
    if (!tbDati->Active())
        return false;
    if (tbDati->ChangeCount() > 0)
        return true;
    // A record put in edit or inserted holds work once a value is written to it or typed into
    // the cell's editor; a new row nothing was typed into is not a change.
    const bool editing = tbDati->State() == dsEdit || tbDati->State() == dsInsert;
    return editing && (tbDati->Modified() || (dgDati->EditorMode() && dgDati->InplaceEditor()->isModified()));
}

bool TfmDbManager::RowsToApplyInTransaction()
{
    // The row being edited is posted first, so its change is counted; a value the field refuses
    // raises here.
    tbDati->CheckBrowseMode();
    return SQLMetadata->InTransaction() && tbDati->ChangeCount() > 0;
}

void TfmDbManager::PostTypedRow()
{
    // As a data-aware grid does when its record is left: the editor's text goes to the field
    // (a value the field refuses stops here with its error) and the record is posted.
    if (tbDati->Active() && (tbDati->State() == dsEdit || tbDati->State() == dsInsert))
        tbDati->CheckBrowseMode();
}

QString TfmDbManager::SelectedAlias() const
{
    const QListWidgetItem* item = lbAlias->currentItem();
    // The current item counts only while it is selected, so a list with nothing selected gives an
    // empty alias and Connect stays disabled.
    return item && item->isSelected() ? item->text() : QString();
}

void TfmDbManager::SetConnectionIniFileName(const QString& value)
{
    // The old ini goes before the new one is read; an empty name leaves no aliases and no ini, and
    // ShowAliasParams then does nothing.
    connIni_.reset();
    connectionIniFileName_ = value;
    lbAlias->clear();
    if (value.isEmpty())
        return;
    connIni_ = std::make_unique<TMemIniFile>(value);
    // Each section of the ini file is one alias.
    lbAlias->addItems(connIni_->ReadSections());
}

// ---- Connecting -------------------------------------------------------------------------------

void TfmDbManager::ShowAliasParams()
{
    const QString alias = SelectedAlias();
    if (alias.isEmpty() || !connIni_)
        return;
    FillAliasSummary(sgRiepilogo, connIni_->ReadSectionValues(alias), WexgGlobal::MsgStrParametro(),
                     WexgGlobal::MsgStrValore());
}

void TfmDbManager::LoadAliasParams(const QString& alias)
{
    // The connection closes and forgets its loaded parameters, so they are read again for this
    // alias; an alias that yields none raises an error naming the alias and the file.
    SQLMetadata->Close();
    SQLMetadata->SetParamsLoaded(false);
    SQLMetadata->SetConnectionName(alias);
    SQLMetadata->LoadParamsFromIniFile(connectionIniFileName_);
    if (SQLMetadata->Params().Count() == 0)
        throw EIniFileException(FDesignerMessages::MsgAliasNonTrovato()(alias, connectionIniFileName_));
}

void TfmDbManager::PrepareAlias(const QString& alias)
{
    // The parameters are loaded a second time once the driver name is set from them, so the ones
    // kept are those read with that driver in place.
    SQLMetadata->Close();
    LoadAliasParams(alias);
    SQLMetadata->SetDriverName(SQLMetadata->Params().Values(QStringLiteral("DriverName")));
    LoadAliasParams(alias);
    TStringList& params = SQLMetadata->Params();
    // The Database value is replaced by its expanded form before the connection opens.
    params.SetValues(QStringLiteral("Database"), ExpandDatabaseName(params.Values(QStringLiteral("Database"))));
    SQLMetadata->SetLoginPrompt(params.IndexOfName(kPassword) < 0);
}

void TfmDbManager::SetMetadataSchema()
{
    // The schema, taken from the database's SQL dialect and the alias's parameters, goes to the
    // three metadata datasets and to the rows dataset alike, so all read the same schema.
    const QString schema = DBManagerSchemaName(GetConnectionSQLType(SQLMetadata), SQLMetadata->Params());
    for (TVtSQLMetadata* dataSet : {tbTabelle, tbCampiTabella, tbIndiciTabella})
        dataSet->SetSchemaName(schema);
    tbDati->DataSet()->SetSchemaName(schema);
}

void TfmDbManager::SetApplySavepoint()
{
    const TSqlTexts& texts = SqlTexts(GetConnectionSQLType(SQLMetadata));
    // The dialect's set, roll-back-to and release savepoint statements, each filled with this
    // name, are what tbDati uses around applying rows.
    const QStringList name = {QStringLiteral("CORVIX_APPLY")};
    tbDati->Savepoint = {FillSqlText(texts.SetSavepoint, name), FillSqlText(texts.RollbackToSavepoint, name),
                         FillSqlText(texts.ReleaseSavepoint, name)};
}

void TfmDbManager::Connect()
{
    // A Cancel given to the questions about pending work keeps the old connection and stops the
    // new one.
    if (!Disconnect())
        return;
    TCursorGuard hourglass;
    // Whatever happens below, the login prompt ends switched off.
    const auto promptOff = Finally([this] { SQLMetadata->SetLoginPrompt(false); });
    PrepareAlias(SelectedAlias());
    // The messages were the last connection's.
    pendingMessages_.clear();
    QueryMemo->clear();
    // Opening runs BeforeConnect and AfterConnect, so the table list is already open when the
    // schema and savepoint are set.
    SQLMetadata->Open();
    SetMetadataSchema();
    SetApplySavepoint();
}

bool TfmDbManager::Disconnect()
{
    // The questions come only while a connection is open; closing a closed connection asks
    // nothing.
    if (SQLMetadata->Connected() && !MayLeaveWork(TLeaving::Connection))
        return false;
    SQLMetadata->Close();
    return true;
}

// ---- Browsing ---------------------------------------------------------------------------------

QString TfmDbManager::CurrentTableName() const
{
    // An empty name when the list is closed or holds no tables.
    return tbTabelle->Active() && !tbTabelle->IsEmpty()
               ? tbTabelle->FieldByName(tbTabelle->META_TABLE_NAME())->AsString()
               : QString();
}

// Returns false only when the user keeps pending rows (or a refused value stops the guard); true
// means the details match the current table or are closed.
bool TfmDbManager::ShowTableDetails()
{
    // Here the rows are closed or read again, whichever road asks it: not before the guard lets
    // go of what they hold.
    if (!MayLeaveWork(TLeaving::Rows))
        return false;
    // The stale flag is cleared before reading, so a read that fails is not retried on the next
    // page change.
    detailsStale_ = false;
    detailsTable_.clear();
    if (!cbShowDetails->isChecked()) {
        tbCampiTabella->Close();
        tbIndiciTabella->Close();
        tbDati->Close();
        return true;
    }
    TCursorGuard hourglass;
    const QString name = CurrentTableName();
    for (TVtSQLMetadata* detail : {tbCampiTabella, tbIndiciTabella}) {
        detail->Close();
        // With no current table the columns and indexes stay closed.
        if (!name.isEmpty()) {
            detail->SetSchemaInfoObjectName(name);
            detail->Open();
        }
    }
    SqlOpenTableRows(tbDati, name, true);
    // Remembered so TablesScrolled can tell a scroll that stayed on the same table.
    detailsTable_ = name;
    return true;
}

void TfmDbManager::TablesScrolled()
{
    // movingTables_ marks the list's own moves (ReadTablesAgain, the move back below), which must
    // not reload; a scroll during a slider drag waits for sliderReleased.
    if (movingTables_ || dgTabelle->verticalScrollBar()->isSliderDown())
        return;
    // The list sorted or searched again, or moved to the first table while on it: the rows of the
    // table shown are already there.
    if (cbShowDetails->isChecked() && tbDati->Active() && CurrentTableName() == detailsTable_)
        return;
    // The rows stay (kept, or a value typed into them refused): so does their table.
    auto back = Finally([this] {
        // Moving back is itself a scroll: the flag keeps it from loading the details again.
        const QScopedValueRollback<bool> moving(movingTables_, true);
        tbTabelle->Locate(tbTabelle->META_TABLE_NAME(), detailsTable_, {});
    });
    // Example: on ORDERS with unapplied rows the user moves to CUSTOMERS and answers Cancel;
    // ShowTableDetails returns false and the list goes back to ORDERS.
    if (ShowTableDetails())
        back.Dismiss();
}

void TfmDbManager::DetailsToggled()
{
    // Kept, or a value typed into them refused, the rows stay shown.
    auto back = Finally([this] { cbShowDetails->setChecked(true); });
    // Unchecking with pending rows that are kept checks the box again, because the rows stay
    // shown.
    if (ShowTableDetails())
        back.Dismiss();
}

void TfmDbManager::ReadTablesAgain()
{
    // The rows are settled first: reopening the list moves it, which would reload them.
    if (!MayLeaveWork(TLeaving::Rows))
        return;
    const QString chosen = CurrentTableName();
    {
        const QScopedValueRollback<bool> moving(movingTables_, true);
        tbTabelle->Close();
        tbTabelle->Open();
        // The list returns to the table that was current, or to the first when that table is gone
        // or none was chosen.
        if (chosen.isEmpty() || !tbTabelle->Locate(tbTabelle->META_TABLE_NAME(), chosen, {}))
            tbTabelle->First();
    }
    // The list is fresh; the details of the table it landed on are read next.
    tablesStale_ = false;
    ShowTableDetails();
}

void TfmDbManager::ShowStoredState()
{
    // Nothing to refresh while no connection has the list open.
    if (!tbTabelle->Active())
        return;
    // A list whose objects changed waits for the end of the transaction that changed them.
    if (tablesStale_ && !SQLMetadata->InTransaction())
        ReadTablesAgain();
    else if (detailsStale_)
        ShowTableDetails();
}

void TfmDbManager::ApplyDataUpdates()
{
    // Rows applied while the console's transaction is open are written in it: they wait for its
    // end as the statements run there do. An apply that fails writes none of them.
    const bool inTransaction = RowsToApplyInTransaction();
    tbDati->ApplyUpdates(0);
    if (inTransaction)
        changesInTransaction_ = true;
    ReadRowsAsStored();
}

void TfmDbManager::ReadRowsAsStored()
{
    // Rows still holding unapplied changes are not read again, as that would drop them.
    if (!tbDati->Active() || tbDati->ChangeCount() > 0)
        return;
    const QStringList keys = tbDati->DataSet()->PSGetKeyFields();
    QVariantList values;
    for (const QString& key : keys)
        if (const TField* field = tbDati->FindField(key))
            values << field->Value();
    tbDati->Close();
    tbDati->Open();
    // Example: keys {ID} with the value 42 give Locate("ID", 42); keys {A, B} give Locate("A;B",
    // [a, b]). A key field absent from the rows leaves fewer values than keys, and the rows stay
    // on their first record.
    if (!keys.isEmpty() && values.size() == keys.size())
        tbDati->Locate(keys.join(u';'), values.size() == 1 ? values.first() : QVariant(values), {});
}

void TfmDbManager::UndoDataUpdates()
{
    // The record in edit is dropped first, then the cached changes.
    tbDati->Cancel();
    tbDati->CancelUpdates();
}

// ---- Statements -------------------------------------------------------------------------------

QString TfmDbManager::GetEditorStatement() const
{
    const QString selection = QueryEditor->SelText();
    // A selection runs alone; without one the whole text runs.
    return selection.isEmpty() ? QueryEditor->Text() : selection;
}

void TfmDbManager::AppendMessage(const QString& text)
{
    // A script's lines carry the number of their statement.
    pendingMessages_ +=
        QLatin1Char('\n') + (statementNumber_ > 0 ? QStringLiteral("%1: ").arg(statementNumber_) + text : text);
}

void TfmDbManager::FlushMessages()
{
    if (pendingMessages_.isEmpty())
        return;
    // New lines go after what the memo already shows, wherever its cursor was.
    QueryMemo->moveCursor(QTextCursor::End);
    QueryMemo->insertPlainText(pendingMessages_);
    pendingMessages_.clear();
}

void TfmDbManager::ShowSqlError(const QString& text)
{
    // The log keeps a line for the statement that failed.
    AppendMessage(FDesignerMessages::MsgErroreOperazioneSql()(QStringLiteral(" "), text.simplified()));
    FlushMessages();
    VtMessageDlg(FDesignerMessages::MsgErroreOperazioneSql()(QStringLiteral("\r\n"), text), mtError, mbOK, 0);
    if (Beep)
        Beep();
}

void TfmDbManager::ExecuteStatement(const QString& statement, bool clearMessages)
{
    if (clearMessages) {
        pendingMessages_.clear();
        QueryMemo->clear();
    }
    // The counts reach the memo together when a script is done, or when it paints meanwhile.
    const auto flush = Finally([this] {
        if (!runningScript_)
            FlushMessages();
    });
    // The first six letters in upper case: only statements opening with SELECT fill the results
    // grid.
    const QString head = statement.trimmed().toUpper().left(6);
    // WITH counts as a query for the stale flags, yet runs through ExecuteDirect since its head is
    // not SELECT.
    const bool query = StartsWithWord(statement, {QLatin1StringView("SELECT"), QLatin1StringView("WITH")});
    // Anything but a query may change what the structure page shows, a transaction's end too; a
    // statement on the database's objects may change its list of tables.
    if (!query)
        detailsStale_ = true;
    if (StartsWithWord(statement, {QLatin1StringView("CREATE"), QLatin1StringView("RECREATE"),
                                   QLatin1StringView("ALTER"), QLatin1StringView("DROP")}))
        tablesStale_ = true;
    try {
        // A COMMIT or ROLLBACK typed in the editor ends the console's transaction through
        // EndTransaction; with no transaction open nothing is sent and 0 rows are reported.
        const QString end = TransactionEnd(statement);
        if (!end.isEmpty()) {
            // The transaction the console holds ends through the connection, which would not know
            // of an end the database was told directly.
            CloseQuery();
            if (SQLMetadata->InTransaction())
                EndTransaction(end == QLatin1String("COMMIT"));
            AppendMessage(FDesignerMessages::MsgRigheInteressate()(0));
        } else if (head != QLatin1String("SELECT")) {
            CloseQuery();
            // The first statement that is not a SELECT opens the console's transaction, with no
            // changes yet.
            if (!SQLMetadata->InTransaction()) {
                SQLMetadata->StartTransaction();
                changesInTransaction_ = false;
            }
            const int rows = SQLMetadata->ExecuteDirect(statement);
            // A query run as a command (WITH ... SELECT) leaves nothing to commit.
            if (!query)
                changesInTransaction_ = true;
            AppendMessage(FDesignerMessages::MsgRigheInteressate()(rows));
        } else {
            // The last results close before the new statement is set.
            tbQuery->Close();
            tbQuery->SetSQL(statement);
            int count = 0;
            {
                TCursorGuard sqlWait(Qt::BusyCursor);
                tbQuery->Open();
                // Going to the last row fetches them all, so RecordCount gives the full count; the
                // grid then shows from the first.
                tbQuery->Last();
                dsQuery->SetDataSet(tbQuery);
                count = tbQuery->RecordCount();
                tbQuery->First();
            }
            // Width 200 for every results column; none is hidden.
            SetupGridColumns(&dgQuery->Columns(), 200, QString());
            AppendMessage(FDesignerMessages::MsgRigheInteressate()(count));
        }
    } catch (const EDatabaseError& e) {
        ShowSqlError(e.Message());
    } catch (const EOleError& e) {
        ShowSqlError(e.Message());
    }
}

void TfmDbManager::CloseQuery()
{
    // Nothing to do when the results are neither bound nor open.
    if (!dsQuery->DataSet() && !tbQuery->Active())
        return;
    // The memo lets go of the results before their dataset is unbound and closed.
    HideResultsMemo();
    dsQuery->SetDataSet(nullptr);
    tbQuery->Close();
}

void TfmDbManager::ExecuteQuery()
{
    CloseQuery();
    QueryEditor->TrimTrailingBlanks();
    // A script run is one the user has used: only one typed since is asked about.
    QueryEditor->setModified(false);
    ExecuteStatement(GetEditorStatement(), true);
    UpdatePages();
    // The page that shows the outcome takes the focus: the grid for a SELECT, the messages
    // otherwise.
    if (dsQuery->DataSet()) {
        pcQuery->setCurrentWidget(tsQueryResults);
        dgQuery->setFocus();
    } else {
        pcQuery->setCurrentWidget(tsMessages);
        QueryMemo->setFocus();
    }
}

void TfmDbManager::ExecuteScript()
{
    QueryEditor->TrimTrailingBlanks();
    QueryEditor->setModified(false);
    TStringList statements;
    // The progress bar counts statements, one step each.
    SplitSQLScript(GetEditorStatement(), SQLScriptSeparator, statements);
    pbElaborazione->SetMin(0);
    pbElaborazione->SetMax(statements.Count());
    pbElaborazione->SetStep(1);
    pbElaborazione->SetPosition(0);
    pnElaborazione->show();
    pendingMessages_.clear();
    QueryMemo->clear();
    // While set, ExecuteStatement leaves its messages pending; they reach the memo at each
    // painting pass and at the end.
    const QScopedValueRollback<bool> running(runningScript_, true);
    // The bar repaints with the window, not at every step.
    pbElaborazione->setUpdatesEnabled(false);
    const auto hide = Finally([this] {
        FlushMessages();
        pbElaborazione->setUpdatesEnabled(true);
        pnElaborazione->hide();
    });
    // The window keeps painting while the script runs, without taking input meanwhile.
    QElapsedTimer painted;
    painted.start();
    // The end of the session stops the script between two statements.
    for (int i = 0; i < statements.Count() && !ApplicationEndingSession(); ++i) {
        pbElaborazione->StepIt();
        // At most about every 50 ms the messages flush and the window paints, however short the
        // statements are.
        if (painted.elapsed() >= 50) {
            FlushMessages();
            pbElaborazione->setUpdatesEnabled(true);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            pbElaborazione->setUpdatesEnabled(false);
            painted.restart();
        }
        // The number is put back after each statement, so statements run later outside a script
        // carry none.
        const QScopedValueRollback<int> number(statementNumber_, i + 1);
        ExecuteStatement(statements[i], false);
    }
}

void TfmDbManager::CommitWork()
{
    ConfirmOrAbort(FDesignerMessages::MsgConfermaCommit());
    EndTransaction(true);
}

void TfmDbManager::RollbackWork()
{
    ConfirmWarningOrAbort(FDesignerMessages::MsgConfermaRollback());
    EndTransaction(false);
}

void TfmDbManager::EndTransaction(bool commit)
{
    // Commit keeps what the rows applied; rollback drops it, so the shown rows must be read again.
    if (commit) {
        SQLMetadata->Commit();
    } else {
        SQLMetadata->Rollback();
        // The rows applied in the transaction are gone with it.
        detailsStale_ = true;
    }
    changesInTransaction_ = false;
    // Outside a transaction now, a list marked stale is read again here.
    ShowStoredState();
}

// ---- The results' memo field ------------------------------------------------------------------

void TfmDbManager::ResultsColumnEntered()
{
    TField* field = dgQuery->SelectedField();
    if (!IsMemoField(field)) {
        HideResultsMemo();
        return;
    }
    // The memo binds to the results and to the field of the entered column.
    dmQueryMemo->SetDataSource(dsQuery);
    dmQueryMemo->SetDataField(field->FieldName());
    dmQueryMemo->show();
}

void TfmDbManager::HideResultsMemo()
{
    // Unbinding keeps the memo from holding the results' dataset after it closes.
    dmQueryMemo->hide();
    dmQueryMemo->SetDataField(QString());
    dmQueryMemo->SetDataSource(nullptr);
}

// ---- Files ------------------------------------------------------------------------------------

void TfmDbManager::OpenScript()
{
    // An edited script is asked about before another replaces it.
    if (!MayDropScript())
        return;
    odScript->SetFileName(SQLScriptFileName);
    odScript->SetInitialDir(ExtractFilePath(SQLScriptFileName));
    if (!odScript->Execute())
        return;
    const QString fileName = odScript->FileName();
    // The file is read before the name and text change, so a read that raises leaves both as they
    // were.
    const QString text = ReadScriptFile(fileName);
    SQLScriptFileName = fileName;
    QueryEditor->SetText(text);
    // A script just loaded counts as unchanged.
    QueryEditor->setModified(false);
}

void TfmDbManager::SaveScriptAs()
{
    sdScript->SetFileName(SQLScriptFileName);
    sdScript->SetInitialDir(ExtractFilePath(SQLScriptFileName));
    if (!sdScript->Execute())
        return;
    // Trailing blanks go before saving, so the file and the editor hold the same text.
    QueryEditor->TrimTrailingBlanks();
    SaveTextToFile(QueryEditor->Text(), sdScript->FileName(), true);
    QueryEditor->setModified(false);
}

bool TfmDbManager::MayDropScript()
{
    return !QueryEditor->isModified() ||
           VtMessageDlg(FDesignerMessages::MsgScriptNonSalvato(), mtWarning, TMsgDlgButtons(mbYes) | mbNo, 0) == mrYes;
}

void TfmDbManager::OpenConfiguration()
{
    if (odConfig->Execute())
        SetConnectionIniFileName(odConfig->FileName());
}

// ---- Closing ----------------------------------------------------------------------------------

bool TfmDbManager::MayLeaveWork(TLeaving leaving)
{
    // Asked in order, stopping at the first Cancel: rows always, the transaction unless only the
    // rows are left, the script only when the window closes.
    return SettleRows(leaving) && (leaving == TLeaving::Rows || SettleTransaction()) &&
           (leaving != TLeaving::Window || MayDropScript());
}

bool TfmDbManager::SettleRows(TLeaving leaving)
{
    // Text typed into a cell is posted first so it counts as pending; a value the field refuses
    // raises out of here.
    PostTypedRow();
    if (!DataPending())
        return true;
    const TMsgDlgButtons buttons = TMsgDlgButtons(mbYes) | mbNo | mbCancel;
    // Closing the window offers no apply: only Yes lets the closing go on with the rows unapplied.
    if (leaving == TLeaving::Window)
        return VtMessageDlg(FDesignerMessages::MsgDatiNonMemorizzati(), mtWarning, buttons, 0) == mrYes;
    switch (VtMessageDlg(FDesignerMessages::MsgDatiNonApplicati(), mtWarning, buttons, 0)) {
    case mrYes:
        // Rows the database refuses are shown as an error and stay, as does the road's start.
        return RunGuarded([this] { ApplyDataUpdates(); }) && !DataPending();
    // No drops the rows' changes and lets the road go on.
    case mrNo: UndoDataUpdates(); return true;
    default: return false;
    }
}

bool TfmDbManager::SettleTransaction()
{
    // No question when the console's transaction holds no changes.
    if (!ChangesPending())
        return true;
    switch (VtMessageDlg(FDesignerMessages::MsgTransazioneAperta(), mtConfirmation,
                         TMsgDlgButtons(mbYes) | mbNo | mbCancel, 0)) {
    // Yes commits, No rolls back; either lets the connection or the window go.
    case mrYes: SQLMetadata->Commit(); return true;
    case mrNo: SQLMetadata->Rollback(); return true;
    default: return false;
    }
}

void TfmDbManager::done(int result)
{
    bool canClose = false;
    // An error in the questions, such as a refused value, leaves canClose false and the window
    // open.
    RunGuarded([&] { canClose = MayLeaveWork(TLeaving::Window); });
    if (canClose)
        TModalDialog::done(result);
}

bool TfmDbManager::eventFilter(QObject* watched, QEvent* event)
{
    // The transaction's shortcuts reach their actions from every editor of the window: none of
    // them takes the keys for itself (a line edit's Ctrl+U erases its text).
    if (event->type() == QEvent::ShortcutOverride && IsTransactionShortcut(watched, static_cast<QKeyEvent*>(event)))
        return true;
    // The run keys act on the script page's statement only from that page: elsewhere the key is
    // the widget's own.
    if (event->type() == QEvent::ShortcutOverride && IsRunShortcutElsewhere(watched, static_cast<QKeyEvent*>(event))) {
        // Accepting the override gives the key to the widget as an ordinary press, so the window's
        // run shortcut does not fire there.
        event->accept();
        return true;
    }
    // Leaving the results grid (for anything but the memo beside it) lets go of the memo field.
    if (watched == dgQuery && event->type() == QEvent::FocusOut && !dmQueryMemo->hasFocus())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!dgQuery->hasFocus() && !dmQueryMemo->hasFocus())
                    HideResultsMemo();
            },
            Qt::QueuedConnection);
    return TModalDialog::eventFilter(watched, event);
}

bool TfmDbManager::IsTransactionShortcut(QObject* watched, const QKeyEvent* event) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // Widgets of other windows keep their own keys.
    if (!widget || widget->window() != this)
        return false;
    const QKeySequence key(event->keyCombination());
    return key == actnCommit->ShortCut() || key == actnRollBack->ShortCut();
}

bool TfmDbManager::IsRunShortcutElsewhere(QObject* watched, const QKeyEvent* event) const
{
    // The key goes up from the focus widget through its parents: the focus widget tells where it
    // was pressed.
    auto* widget = qobject_cast<QWidget*>(watched);
    const QWidget* focus = QApplication::focusWidget();
    // With the focus inside the script page the run keys reach their actions.
    if (!widget || widget->window() != this || !focus || tsSQLScript->isAncestorOf(focus))
        return false;
    const QKeySequence key(event->keyCombination());
    return key == actnExecuteQuery->ShortCut() || key == acExecuteScript->ShortCut();
}

// ---- Showing ----------------------------------------------------------------------------------

void ShowDbManager(const QString& connectionIniFile, const QFont& font, bool maximized)
{
    // The window lives on the stack for one modal run; the ini file is set before showing, so the
    // alias list is filled when it appears.
    TfmDbManager form(QApplication::activeWindow());
    form.SetConnectionIniFileName(connectionIniFile);
    form.setFont(font);
    if (maximized)
        form.setWindowState(form.windowState() | Qt::WindowMaximized);
    form.ShowModal();
}

}  // namespace corvix
