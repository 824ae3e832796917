#pragma once

// The SQL console: a small database workbench over the aliases of a connection file. It connects
// to one alias, browses the database's tables with their columns, indexes and rows (the rows
// editable, applied or undone together), and runs what the user types in its SQL editor, one
// statement or a whole script, inside a transaction the user commits or rolls back.

#include "Dialogs.h"
#include "FTrxBase.h"

#include <QFont>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace corvix {

class TActionList;
class TCbSimpleDataSet;
class TCodeEditor;
class TComponent;
class TContainedAction;
class TDBGrid;
class TDBMemo;
class TDBNavigator;
class TDataSource;
class TMemIniFile;
class TOpenDialog;
class TPanel;
class TSQLQuery;
class TSaveDialog;
class TVtExProgressBar;
class TVtSQLConnection;
class TVtSQLMetadata;
class TVtXDbGrid;

class TfmDbManager : public TModalDialog {
    Q_OBJECT
public:
    explicit TfmDbManager(QWidget* owner = nullptr);
    ~TfmDbManager() override;

    // Setting the file (empty allowed) drops the one read before; a name reads the file and fills
    // the alias list with its sections.
    QString ConnectionIniFileName() const { return connectionIniFileName_; }
    void SetConnectionIniFileName(const QString& value);

    // The statement separator of scripts: the alias's "SQLScriptSeparator", ";" without one.
    QString SQLScriptSeparator = QStringLiteral(";");
    // The script file opened last.
    QString SQLScriptFileName;

    // --- Commands (errors go out to the caller; the actions run them guarded) -------------------
    // The selected alias's parameters into the summary grid (passwords masked).
    void ShowAliasParams();
    // Connects to the selected alias.
    void Connect();
    // Closes the connection once the guard lets go of the work it would end; false: it stays.
    bool Disconnect();
    // Loads the alias's parameters into the connection, its driver first, with "Database" made a
    // file name; the login is asked on opening only when the alias has no "Password".
    void PrepareAlias(const QString& alias);
    // EIniFileException when the connection file has no such alias.
    void LoadAliasParams(const QString& alias);
    // The schema of the metadata datasets by the connection's database system.
    void SetMetadataSchema();
    // The rows' apply inside the open transaction goes back to a savepoint in the statements of
    // the connection's database system.
    void SetApplySavepoint();
    // The columns, indexes and rows of the current table read again, when the details are shown
    // (all closed when not): the one routine that closes or reads the rows again, once the guard
    // lets go of what they hold. False: the guard kept them, and nothing changed.
    bool ShowTableDetails();
    // The details ticked or unticked: unticking asks about rows not applied first.
    void DetailsToggled();
    // Reads the list of tables again, staying on the table chosen where it still exists.
    void ReadTablesAgain();
    // The editor's selection, else its whole text.
    QString GetEditorStatement() const;
    // A statement beginning with SELECT fills the results grid; any other runs in the connection's
    // transaction (started when none is active). Either counts its rows in the messages; a
    // database error is shown and does not propagate.
    void ExecuteStatement(const QString& statement, bool clearMessages);
    void ExecuteQuery();
    void ExecuteScript();
    void CommitWork();
    void RollbackWork();
    // Closes and detaches the result dataset.
    void CloseQuery();
    void OpenScript();
    void SaveScriptAs();
    void OpenConfiguration();
    // Applies the rows' changes: in the console's transaction when one is open (closing then asks
    // about them), else in a transaction of their own.
    void ApplyDataUpdates();
    void UndoDataUpdates();
    // Once applied, the rows are read again as the database stored them (a trigger or a default may
    // have changed them), staying on the row: the next edit of it finds it as it is.
    void ReadRowsAsStored();
    // What a road out of the console's work leaves behind: the rows of the data page (another
    // table, the details hidden, the rows read again), the connection (disconnecting) or the
    // window (closing).
    enum class TLeaving { Rows, Connection, Window };
    // The one guard every such road passes. Rows edited and not applied are asked about first:
    // the close asks whether to leave them ("Uscire ugualmente?"), any other road whether to
    // apply them, drop them or keep them. A road that ends the connection then asks about the
    // work waiting in the open transaction: commit, roll back or keep it. A road with nothing
    // pending asks nothing; false: the road stops and everything stays as it is. The close then
    // asks about a script changed since it was opened, saved or run.
    bool MayLeaveWork(TLeaving leaving);

    // Sounds the error of a statement (the system's beep; tests count it).
    std::function<void()> Beep;

    // --- Components, named as their members -------------------------------------------------------
    QLabel* lbDatabaseList = nullptr;
    QListWidget* lbAlias = nullptr;
    QTabWidget* pcDatabase = nullptr;
    QWidget* tsSummary = nullptr;
    QTableWidget* sgRiepilogo = nullptr;
    QWidget* tsDataStructure = nullptr;
    TVtXDbGrid* dgTabelle = nullptr;
    QCheckBox* cbShowDetails = nullptr;
    QTabWidget* pcStruttura = nullptr;
    QWidget* tsColumns = nullptr;
    TVtXDbGrid* dgCampiTabella = nullptr;
    QWidget* tsIndexes = nullptr;
    TVtXDbGrid* dgIndiciTabella = nullptr;
    QWidget* tsData = nullptr;
    TDBNavigator* dnDati = nullptr;
    QPushButton* btApplyUpdates = nullptr;
    QPushButton* btUndo = nullptr;
    TDBGrid* dgDati = nullptr;
    QWidget* tsSQLScript = nullptr;
    // The SQL Script tool bar: its groups of buttons, each a QToolBar, in rows.
    QWidget* tbScript = nullptr;
    TPanel* pnElaborazione = nullptr;
    TVtExProgressBar* pbElaborazione = nullptr;
    TCodeEditor* QueryEditor = nullptr;
    QTabWidget* pcQuery = nullptr;
    QWidget* tsQueryResults = nullptr;
    TVtXDbGrid* dgQuery = nullptr;
    QSplitter* spQueryMemo = nullptr;
    TDBMemo* dmQueryMemo = nullptr;
    QWidget* tsMessages = nullptr;
    QPlainTextEdit* QueryMemo = nullptr;
    QMenu* mnDatabase = nullptr;
    QMenu* mnSQLScript = nullptr;
    TOpenDialog* odConfig = nullptr;
    TOpenDialog* odScript = nullptr;
    TSaveDialog* sdScript = nullptr;

    TVtSQLConnection* SQLMetadata = nullptr;
    TVtSQLMetadata* tbTabelle = nullptr;
    TVtSQLMetadata* tbCampiTabella = nullptr;
    TVtSQLMetadata* tbIndiciTabella = nullptr;
    TCbSimpleDataSet* tbDati = nullptr;
    TSQLQuery* tbQuery = nullptr;
    TDataSource* dsTabelle = nullptr;
    TDataSource* dsCampiTabella = nullptr;
    TDataSource* dsIndiciTabella = nullptr;
    TDataSource* dsDati = nullptr;
    TDataSource* dsQuery = nullptr;

    TActionList* alDbManager = nullptr;
    TContainedAction* acOpenConfig = nullptr;
    TContainedAction* acConnect = nullptr;
    TContainedAction* acDisconnect = nullptr;
    TContainedAction* actnExecuteQuery = nullptr;
    TContainedAction* acExecuteScript = nullptr;
    TContainedAction* actnCommit = nullptr;
    TContainedAction* actnRollBack = nullptr;
    TContainedAction* actnCloseQuery = nullptr;
    TContainedAction* actnFileOpen = nullptr;
    TContainedAction* actnFileSaveAs = nullptr;
    TContainedAction* acClientDataSetApply = nullptr;
    TContainedAction* acClientDataSetUndo = nullptr;
    TContainedAction* acFileExit = nullptr;
    TContainedAction* acEditCut = nullptr;
    TContainedAction* acEditCopy = nullptr;
    TContainedAction* acEditPaste = nullptr;
    TContainedAction* acEditUndo = nullptr;

    // Whether the rows of the data page hold work: changes not yet applied, a record written to
    // and not posted, or text typed into the cell's editor.
    bool DataPending() const;
    // Whether the open transaction holds work that may have changed the database: a statement
    // other than a query, or rows applied on the data page.
    bool ChangesPending() const;

    // Every way of closing (Exit, Esc, the window's close box) passes the close guard.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    void CreateActions();
    void CreateWidgets();
    void UpdatePages();
    void AppendMessage(const QString& text);
    void FlushMessages();
    void ShowSqlError(const QString& text);
    void ResultsColumnEntered();
    void HideResultsMemo();
    // Posts the record being edited (the cell editor's text first); then answers whether rows are
    // about to be applied in the open transaction, where they count as its work.
    bool RowsToApplyInTransaction();
    // Posts the cell editor's text and the record being edited, as leaving the record would.
    void PostTypedRow();
    // The parts of the guard: the rows of the data page, then the open transaction.
    bool SettleRows(TLeaving leaving);
    bool SettleTransaction();
    // The tables list moved: the details follow, once the rows left behind are settled; kept,
    // the list goes back to their table.
    void TablesScrolled();
    QString CurrentTableName() const;
    // After a commit or a rollback the pages show what the database holds.
    void ShowStoredState();
    // Commits or rolls back the open transaction (asked before, or typed as a statement); the
    // pages then show what is stored.
    void EndTransaction(bool commit);
    // The script typed since it was opened, saved or run is dropped only when the user says so.
    bool MayDropScript();
    QString SelectedAlias() const;
    // A key of Commit or Rollback pressed in a widget of this window.
    bool IsTransactionShortcut(QObject* watched, const QKeyEvent* event) const;
    // A key of a run command pressed in a widget of this window outside the script page.
    bool IsRunShortcutElsewhere(QObject* watched, const QKeyEvent* event) const;

    // The console's texts in the interface's language, from its form file.
    TTrxFormSupport trx_{this};
    std::unique_ptr<TComponent> components_;
    std::unique_ptr<TMemIniFile> connIni_;
    QString connectionIniFileName_;
    // Message lines not yet in the memo, and whether a script runs.
    QString pendingMessages_;
    bool runningScript_ = false;
    // The number of the script's statement running (0: a statement run alone).
    int statementNumber_ = 0;
    // A statement other than a query ran, or rows were applied, in the transaction open now.
    bool changesInTransaction_ = false;
    // A statement other than a query, or a rollback, ran since the structure page's details were
    // read: showing the page reads them again.
    bool detailsStale_ = false;
    // A statement that may have changed the database's objects ran since the tables were listed:
    // the list is read again once the transaction has ended.
    bool tablesStale_ = false;
    // The table whose details are shown.
    QString detailsTable_;
    // The tables list moves by code: its details are not read at each step.
    bool movingTables_ = false;
};

// Shows the console modally over the connection file, in the font given, maximized when asked.
// The main window passes its dictionary folder's "dbxconnections.ini".
void ShowDbManager(const QString& connectionIniFile, const QFont& font, bool maximized);

}  // namespace corvix
