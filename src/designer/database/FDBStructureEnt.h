#pragma once

// The database structure window: the aliases of the dictionary's connection file, a connection
// to one of them with its tables, columns, indexes and rows, and the dictionary-driven operations
// of the database manager (verify, create or upgrade, empty, delete, views, triggers, relations,
// stored procedures, zero dates, export and import), each behind the progress window and ending
// in the result log or in the SQL script it wrote.

#include "FTrxBase.h"
#include "VtClasses.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QTabWidget;
class QTableWidget;
class QToolBar;

namespace corvix {

class TActionList;
class TComponent;
class TContainedAction;
class TDataSource;
class TMemIniFile;
class TOpenDialog;
class TPermaConnector;
class TSQLConnection;
class TSaveDialog;
class TStrings;
class TVtDataSetSearch;
class TVtXDbGrid;
class TdmQxDBManager;
struct TDbBuildOptions;
class TfmLogResult;
class TfmLoginDB;
class TfmProgressForm;
enum class TVtAppendMode;

// What the window takes from the main window and the main data module, set by whoever shows it;
// an empty one answers nothing.
struct TDBStructureHost {
    // The open dictionary's folder (by default the program's), and its repository connector (the
    // manager's custom object).
    std::function<QString()> DictionaryDir;
    std::function<TPermaConnector*()> DictionaryConnector;
    // The module filter of the dictionary's lists, and the current module's name.
    std::function<bool()> ModuleFilterEnabled;
    std::function<QString()> CurrentModuleName;
    // The table filter's text, and the current table's physical name.
    std::function<QString()> TableFilter;
    std::function<QString()> CurrentTableName;
    // Reloads the dictionary repository.
    std::function<void()> Reconnect;
    // Before the dictionary is read as stored: an edit pending in the main window is confirmed or
    // dropped as the user answers (the question closing asks); staying raises a silent abort.
    std::function<void()> LeaveEdit;
    // The image of an action by its name (the main window's action images); a null icon keeps
    // the window's own.
    std::function<QIcon(const QString& actionName)> ActionImage;
};

class TfmDBStructureEnt : public TfmTrxBase {
    Q_OBJECT
public:
    explicit TfmDBStructureEnt(QWidget* owner = nullptr);
    ~TfmDBStructureEnt() override;

    TDBStructureHost Host;
    // The program's progress, result-log and login windows (the start-up's, which outlive this
    // one); without one the window makes its own.
    TfmProgressForm* ProgressWindow = nullptr;
    TfmLogResult* LogWindow = nullptr;
    TfmLoginDB* LoginWindow = nullptr;

    TdmQxDBManager* dmQxDbManager() const { return dmQxDbManager_; }
    TMemIniFile* ConnIni() const { return connIni_.get(); }

    // --- Helpers the commands share --------------------------------------------------------------
    QString SelectedAlias() const;
    bool IsExecuteImmediate() const;
    // What the boxes, the filters and the progress ask of the manager, read once per command.
    TDbBuildOptions Options();
    QString CurrentTableFilter() const;
    QString CurrentModuleFilter() const;
    QString DataPumpFolder() const;
    // The progress step of every manager operation: false once the user closed the progress window.
    bool DoProgress(const QString& operation, int step);
    // DoProgress as the manager's progress event.
    TVtProgressEvent ProgressEvent();
    void SetupMetadataGrid(int kind);
    // The progress maximum of a command (by its action), from the manager's counts and the boxes.
    int CommandMaximum(const TContainedAction* action);
    // Opens the tables of the connected database again after what closed them.
    void RefreshTables();
    // Whether the commands act on the whole database (the summary page) or on the current table.
    bool OnSummaryPage() const;

    // --- Commands (errors go out to the caller; the actions run them guarded) -------------------
    void FormShow();
    void ReadConnections();
    void ShowAliasSummary();
    void Connect();
    void Disconnect();
    void StructurePageChanged();
    void VerifyDatabase();
    void CreateDatabase();
    void EmptyDatabase();
    void DeleteTableOrDatabase();
    void ComputeViews(bool drop);
    void ComputeTriggers(bool drop);
    void ComputeRelations(bool drop);
    void CreateStoredProcs();
    void DeleteStoredProcs();
    void UpdateZeroDates();
    void ExportTable();
    void ImportTable();
    void ViewLog();
    void ViewScript();
    void ImportStructures();
    // The import mode chosen, or false when the choice was cancelled.
    bool AskImportMode(TVtAppendMode& mode);

    // --- Components, named as their members -------------------------------------------------------
    QLabel* lbElencoDatabase = nullptr;
    QListWidget* lbAlias = nullptr;
    QTabWidget* pcDatabase = nullptr;
    QWidget* tsRiepilogo = nullptr;
    QTableWidget* sgRiepilogo = nullptr;
    QWidget* tsStrutture = nullptr;
    TVtXDbGrid* dgTabelle = nullptr;
    QTabWidget* pcStruttura = nullptr;
    QWidget* tsColonne = nullptr;
    TVtXDbGrid* dgColumns = nullptr;
    QWidget* tsIndici = nullptr;
    TVtXDbGrid* dgIndexes = nullptr;
    QWidget* tsDati = nullptr;
    TVtXDbGrid* dgElenco = nullptr;
    QGroupBox* gbOpzioni = nullptr;
    QCheckBox* cbPO = nullptr;
    QCheckBox* cbBlobXml = nullptr;
    QCheckBox* cbUpdateViews = nullptr;
    QCheckBox* cbUpdateRelations = nullptr;
    QCheckBox* cbUseAlterTable = nullptr;
    QCheckBox* cbExecuteScripts = nullptr;
    QCheckBox* cbUpdateTriggers = nullptr;
    QCheckBox* cbUpdateSP = nullptr;
    QCheckBox* cbScript = nullptr;
    QCheckBox* cbMultiLanguage = nullptr;
    QCheckBox* cbUsaFiltroAttivo = nullptr;
    QCheckBox* cbUsaFiltroModuli = nullptr;
    QLabel* lbFiltroAttivo = nullptr;
    QLabel* lbModulo = nullptr;
    QToolBar* toStruttura = nullptr;
    QMenu* mnDatabase = nullptr;
    QMenu* mnStrutture = nullptr;
    QMenu* pmActions = nullptr;
    TSaveDialog* sdExport = nullptr;
    TOpenDialog* odImport = nullptr;
    TDataSource* dsTabelle = nullptr;
    TDataSource* dsCampiTabella = nullptr;
    TDataSource* dsIndiciTabella = nullptr;
    TDataSource* dsDati = nullptr;

    TActionList* alStruttura = nullptr;
    TContainedAction* DBConnections = nullptr;
    TContainedAction* OpenDB = nullptr;
    TContainedAction* CloseDB = nullptr;
    TContainedAction* VerifyDB = nullptr;
    TContainedAction* CreateDB = nullptr;
    TContainedAction* acEmptyDB = nullptr;
    TContainedAction* actbDeleteTable = nullptr;
    TContainedAction* CreateTriggers = nullptr;
    TContainedAction* DeleteTriggers = nullptr;
    TContainedAction* CreateSP = nullptr;
    TContainedAction* DeleteSP = nullptr;
    TContainedAction* CreateViews = nullptr;
    TContainedAction* DeleteViews = nullptr;
    TContainedAction* CreateRelations = nullptr;
    TContainedAction* DeleteRelations = nullptr;
    TContainedAction* UpdateNullDates = nullptr;
    TContainedAction* ViewLogAction = nullptr;
    TContainedAction* ViewScriptAction = nullptr;
    TContainedAction* ImportaTabelle = nullptr;
    TContainedAction* actnExportTable = nullptr;
    TContainedAction* actnImportTable = nullptr;
    TVtDataSetSearch* VtDataSetSearch = nullptr;
    TContainedAction* WindowClose = nullptr;

    // Closing (Esc, "Esci", the close box) disconnects first.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateWidgets();
    void CreateActions();
    // The boxes of the [DBUpgrade] choices.
    void CheckUpgradeBoxes(const TDbBuildOptions& options);
    void UpdateState();
    void Login(TSQLConnection* connection, TStrings& loginParams);
    TfmProgressForm* ProgressForm();
    TfmLogResult* LogForm();
    // The progress window over the manager's operation; a false answer raises the interruption.
    // Esc or an error shows the error, then the log of what ran when it has lines. An operation
    // that ends ends its log with a summary (AppendSummary), so that its outcome always says
    // what was done.
    void StandardRun(const QString& title, int maximum, const std::function<bool()>& operation, bool alwaysLog = false);
    // The tables built (when the operation built any), then the time, errors and warnings.
    void AppendSummary(const QString& title, const QElapsedTimer& clock);
    // The log, or the script when only scripting.
    void ShowOutcome(const QString& title, bool alwaysLog = false);
    // The grids unbound from the manager's datasets for a run, and bound again after it.
    void SetGridsAside();
    void BringGridsBack();
    void ShowLog(const QString& title);
    void Confirm(const QString& title);
    QString TableOfCurrentRow() const;
    // Moves the list onto the table when it lists it.
    void ReturnToTable(const QString& table);
    TVtAppendMode ImportMode(int choice) const;

    std::unique_ptr<TComponent> owner_;
    TdmQxDBManager* dmQxDbManager_ = nullptr;
    std::unique_ptr<TMemIniFile> connIni_;
    std::unique_ptr<TfmProgressForm> ownProgress_;
    std::unique_ptr<TfmLogResult> ownLog_;
    bool gridsAside_ = false;
    // The progress texts a standard run passed, for the log of an interrupted one.
    QStringList passedSteps_;
};

}  // namespace corvix
