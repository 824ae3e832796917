#pragma once

// The database manager: one connection to the target database opened from the dictionary's
// connection file, the metadata datasets that show its tables, columns and indexes, the result
// log and the SQL script of the last operation, and the operations that need no dictionary
// (deleting or emptying the database, exporting and importing tables). The dictionary's
// operations read the dictionary through its narrow interface (TQxDbDictionary), which a
// descendant implements; the manager asks, the dictionary answers.

#include "Component.h"
#include "DQxDbDictionary.h"
#include "FormatText.h"
#include "Object.h"
#include "StringList.h"
#include "VtClasses.h"
#include "VtDbLib.h"
#include "WexgGlobal.h"
#include "dbx/SqlConnection.h"

#include <QSet>
#include <QString>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace corvix {

class TCbSimpleDataSet;
class TClientDataSet;
class TDictTable;
class TFieldDef;
class TFieldDefs;
class TIndexDefs;
class TPermaConnector;
class TVtClientDataSet;
class TVtSQLConnection;
class TVtSQLMetadata;
class TVtSQLTable;

// Which metadata dataset has just been opened.
enum TCallBackEvent { cbTabelleAfterOpen, cbCampiTabellaAfterOpen, cbIndiciTabellaAfterOpen };
using TNotifyCallBackEvent = std::function<void(TCallBackEvent event)>;

// What an operation of the manager does and on what. The defaults are a new structure window's:
// the [DBUpgrade] settings at their defaults, the statements run, multi-language data and blob
// streaming in XML on, tables rebuilt through a copy, no data folder imported, no filter.
struct TDbBuildOptions {
    TUpgradeMode UpgradeMode = umTempTables;
    bool ForPermaObjects = WexgGlobal::DbUpgradeDefault::PermaObjectSupport;
    bool Multilanguage = true;
    bool BlobStreamingXML = true;
    bool UpdateViews = WexgGlobal::DbUpgradeDefault::DropCreateView;
    bool UpdateSP = WexgGlobal::DbUpgradeDefault::DropCreateStoredProc;
    bool UpdateRelations = WexgGlobal::DbUpgradeDefault::DropCreateRelations;
    bool UpdateTriggers = WexgGlobal::DbUpgradeDefault::DropCreateTriggers;
    bool ExecuteScriptSQL = WexgGlobal::DbUpgradeDefault::ExecScriptSQL;
    bool ExecuteTablesToCopy = false;
    bool ExecuteTablesToReplace = false;
    bool ExecuteTablesTranslated = false;
    // False: the statements only go into the script.
    bool ExecuteImmediate = true;
    // The table (physical name) and the module the operation is limited to; empty: all.
    QString SingleTable;
    QString SingleModule;
    TVtProgressEvent ProgressEvent;

    // These options without the table and module filters.
    TDbBuildOptions Unfiltered() const;
    // The defaults with the [DBUpgrade] choices of the settings.
    static TDbBuildOptions FromSettings(const WexgGlobal::TProgramSettings& settings);
};

class TdmQxDBManager : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED_READONLY(int, Errors)
    CORVIX_PUBLISHED_READONLY(int, Warnings)
    Q_PROPERTY(corvix::TStringList* LogResult READ GetLogResult)
    Q_PROPERTY(corvix::TStringList* SQLScript READ GetSQLScript)
    CORVIX_PUBLISHED_READONLY(QString, DictionaryDir)
    CORVIX_PUBLISHED_READONLY(QString, ConnectionIniFileName)
    CORVIX_PUBLISHED_READONLY(QString, SQLScriptSeparator)
public:
    Q_INVOKABLE explicit TdmQxDBManager(corvix::TComponent* owner = nullptr);
    ~TdmQxDBManager() override;

    // The components, owned by the manager and named as their members.
    TVtSQLConnection* SQLMetaData() const { return SQLMetaData_; }
    TVtSQLTable* VtSQLTable() const { return VtSQLTable_; }
    TVtSQLMetadata* tbTabelle() const { return tbTabelle_; }
    TVtSQLMetadata* tbCampiTabella() const { return tbCampiTabella_; }
    TVtSQLMetadata* tbIndiciTabella() const { return tbIndiciTabella_; }
    TVtClientDataSet* cdsDictDefinition() const { return cdsDictDefinition_; }
    TVtClientDataSet* cdsImportExport() const { return cdsImportExport_; }
    TCbSimpleDataSet* tbDati() const { return tbDati_; }
    // Whether the rows of the current table are shown. While they are, tbDati holds the rows of
    // the table the tables dataset stands on whenever that dataset is not walked by code: opened
    // at each move and once a walk is over, however it was closed meanwhile (a disconnect, a
    // walk). Otherwise it stays closed.
    void SetRowsShown(bool shown);

    int Errors() const { return errors_; }
    int Warnings() const { return warnings_; }
    TStringList* GetLogResult() const { return logResult_.get(); }
    TStringList* GetSQLScript() const { return sqlScript_.get(); }
    QString DictionaryDir() const { return dictionaryDir_; }
    QString ConnectionIniFileName() const { return connectionIniFileName_; }
    QString SQLScriptSeparator() const { return sqlScriptSeparator_; }

    TNotifyCallBackEvent OnCallBackEvent;

    // --- The dictionary's operations ---------------------------------------------------------
    // The dictionary they read (not owned; null: they raise EAbstractError).
    TQxDbDictionary* Dictionary() const { return dictionary_; }
    void SetDictionary(TQxDbDictionary* dictionary) { dictionary_ = dictionary; }
    // Each takes its options whole (TDbBuildOptions); the form with one argument per option is a
    // thin call onto it. They stay virtual so that a test can answer one from a list.
    // Suspends (true) or resumes the detail datasets, the rows shown among them, while the tables
    // dataset is moved by code.
    virtual void SetTablesScrolling(bool value);
    // The table is a dictionary table of this database.
    virtual bool IsDictTable(const QString& physicalName, TDictTable* table);
    // Uses ForPermaObjects, Multilanguage and BlobStreamingXML.
    virtual void LoadDictTableDefs(const QString& logicalName, const QString& physicalName, TFieldDefs& fieldDefs,
                                   TIndexDefs& indexDefs, TStringList& defaultValues, const TDbBuildOptions& options);
    void LoadDictTableDefs(const QString& logicalName, const QString& physicalName, TFieldDefs& fieldDefs,
                           TIndexDefs& indexDefs, TStringList& defaultValues, bool forPermaObjects, bool multilanguage,
                           bool blobStreamingXML);
    virtual bool IsDictView(const QString& name);
    virtual bool IsDictStoredProc(const QString& name);
    // The dictionary folder (ending in a separator) and the connection file: a bare file name is
    // taken from the dictionary folder. Sets the dictionary path macro.
    // The connector is the dictionary's repository (the program's manager reads it; may be null).
    virtual void SetDictionaryParams(const QString& dictionaryDir, const QString& iniFileName,
                                     TPermaConnector* dictionaryConnector);
    // Writes every Name=Value line of params into the section, except a password, which the
    // login asks for instead; nothing is removed from the section.
    virtual void UpdateDictionaryParams(const QString& connectionName, const QString& dictionaryDir,
                                        const QString& iniFileName, const TStrings& params);
    virtual void ImportaTabella(const QString& tableName, const QString& moduleName);
    // Uses the three kinds of definition, the two filters and the progress.
    virtual bool VerifyDB(const TDbBuildOptions& options);
    bool VerifyDB(bool forPermaObjects, bool multilanguage, bool blobStreamingXML, const QString& singleTable,
                  const QString& singleModule, const TVtProgressEvent& progressEvent);
    // With ExecuteImmediate false the updates only go into the script.
    virtual bool UpdateZeroDatesToNullDB(const TDbBuildOptions& options);
    bool UpdateZeroDatesToNullDB(bool forPermaObjects, bool multilanguage, bool blobStreamingXML, bool executeImmediate,
                                 const TVtProgressEvent& progressEvent);
    virtual bool ComputeViews(bool dropView, bool createView, const TDbBuildOptions& options);
    bool ComputeViews(bool dropView, bool createView, bool executeImmediate, const TVtProgressEvent& progressEvent);
    virtual bool ComputeStoredProc(bool dropSP, bool createSP, bool onlySysSP, const TDbBuildOptions& options);
    bool ComputeStoredProc(bool dropSP, bool createSP, bool onlySysSP, bool executeImmediate,
                           const TVtProgressEvent& progressEvent);
    // Clears the log and the script, then: scripts before the drops, the drops of procedures,
    // views, system procedures, relations and triggers, each table with its scripts, the data
    // folders, and the creations in the opposite order. False when the progress stopped it or a
    // data folder could not be imported (the build then goes on).
    virtual bool CreateDB(const TDbBuildOptions& options);
    bool CreateDB(TUpgradeMode upgradeMode, bool forPermaObjects, bool multilanguage, bool blobStreamingXML,
                  bool updateViews, bool updateSP, bool updateRelations, bool updateTriggers, bool executeScriptSQL,
                  bool executeTablesToCopy, bool executeTablesToReplace, bool executeTablesTranslated,
                  bool executeImmediate, const QString& singleTable, const QString& singleModule,
                  const TVtProgressEvent& progressEvent);
    // The filters are SingleTable and SingleModule.
    virtual bool ComputeRelations(bool dropRelation, bool createRelation, const TDbBuildOptions& options);
    bool ComputeRelations(bool dropRelation, bool createRelation, bool forPermaObjects, bool executeImmediate,
                          const QString& onlyTable, const QString& onlyModule, const TVtProgressEvent& progressEvent);
    virtual bool ComputeTriggers(bool dropTrigger, bool createTrigger, const TDbBuildOptions& options);
    bool ComputeTriggers(bool dropTrigger, bool createTrigger, bool executeImmediate, const QString& onlyTable,
                         const QString& onlyModule, const TVtProgressEvent& progressEvent);
    // The foreign keys of the references of the table with that Id; an unknown Id is logged.
    virtual bool ComputePORelations(const QString& tableName, bool dropRelation, bool createRelation,
                                    const TDbBuildOptions& options);
    bool ComputePORelations(const QString& tableName, bool dropRelation, bool createRelation, bool executeImmediate,
                            const QString& onlyTable, const QString& onlyModule);
    virtual void CreateSingleView(const QString& viewName, bool executeImmediate);
    virtual void CreateSingleSP(const QString& spName, bool executeImmediate);
    virtual int GetTablesCount();
    virtual int GetViewsCount();
    virtual int GetStoredProcCount();
    virtual int GetScriptsCount();

    // --- Connection ----------------------------------------------------------------------------
    // Loads the named connection and opens it; the login event answers for a connection file
    // without a password.
    void OpenDB(const QString& dbConnectionName, bool& poBlobStreamingXML, bool& useAlterTable,
                const TSQLConnectionLoginEvent& onLoginEvent);
    // Loads the connection's parameters without opening: EIniFileException ERROR_INI_PARAMS for
    // an alias the file lacks.
    void InitDBParams(const QString& dbConnectionName, bool& poBlobStreamingXML, bool& useAlterTable);
    void ReopenMetadata();
    // The table's definition from the database into VtSQLTable (none for a missing name).
    void GetSQLTableDef(const QString& tableName, bool& isSQLView, bool& isSQLSP, TStringList* sqlDefaultValues);

    // --- Log and script ------------------------------------------------------------------------
    // How the tables the last operation built fared: made, changed (their physical names, in
    // build order), stopped by an error, or found as the dictionary has them.
    struct TTableTally {
        QStringList Created;
        QStringList Changed;
        QStringList Failed;
        int Unchanged = 0;
        int Count() const { return int(Created.size() + Changed.size() + Failed.size()) + Unchanged; }
    };
    const TTableTally& TableTally() const { return tableTally_; }
    // Empties the log, the script, their counts and the tally.
    void ClearResults();
    void ClearSQLScript();
    void AppendMsg(const QString& s);
    void AppendMsgFmt(const QString& s, const QVariantList& args);
    void AppendError(const QString& s);
    void AppendErrorFmt(const QString& s, const QVariantList& args);
    void AppendWarning(const QString& s);
    void AppendWarningFmt(const QString& s, const QVariantList& args);
    // The statement, the script separator and an empty line. On Firebird a statement holding the
    // separator stands between "SET TERM" lines with a terminator of its own.
    void AddScript(const QString& s);

    // --- Plain table operations (a table name must be a plain identifier) ----------------------
    // The DELETE is scripted, and run with executeImmediate.
    void EmptySQLTable(const QString& tableName, bool executeImmediate);
    void DeleteSQLTable(const QString& tableName, bool executeImmediate);
    // Use ForPermaObjects, UpdateRelations, UpdateTriggers, ExecuteImmediate and the progress.
    bool DeleteDB(const TDbBuildOptions& options);
    bool DeleteDB(bool forPermaObjects, bool updateRelations, bool updateTriggers, bool executeImmediate,
                  const TVtProgressEvent& progressEvent);
    bool EmptyDB(const TDbBuildOptions& options);
    bool EmptyDB(bool forPermaObjects, bool updateRelations, bool updateTriggers, bool executeImmediate,
                 const TVtProgressEvent& progressEvent);
    QString GetDbVersion(const QString& configTableName, const QString& versionFieldName);
    // True when CreateDB succeeded and logged nothing. CreateDB runs with every step and data
    // folder of the build; the options give the rest.
    bool UpgradeDatabaseStructure(const TDbBuildOptions& options);
    bool UpgradeDatabaseStructure(TUpgradeMode upgradeMode, bool forPermaObjects, bool multiLanguage,
                                  bool blobStreamingXML, bool executeImmediate, const QString& singleTable,
                                  const QString& singleModule, const TVtProgressEvent& progressEvent);
    QString GetTablesToCopyPathDelim() const;
    QString GetTablesToReplacePathDelim() const;
    QString GetTablesTranslatedPathDelim() const;

    // --- Export and import ---------------------------------------------------------------------
    // One table's rows into a data packet file, written whole.
    void ExportToClientDataSet(const QString& tableName, const QString& fileName);
    // Every dictionary table of the database into dataPumpPath + name + ".xml".
    bool ExportXMLTablesFromDB(const QString& dataPumpPath, bool executeImmediate,
                               const TVtProgressEvent& progressEvent);
    // The file's rows into the table named by the file (a dictionary table of the database);
    // a null connection means SQLMetaData.
    void ImportFromClientDataSet(const QString& fileName, TVtAppendMode appendMode, TSQLConnection* connection,
                                 bool raiseError);
    // Every ".xml" file of the folder, with the relations and triggers dropped meanwhile and
    // re-created on every way out.
    // Uses ForPermaObjects, UpdateRelations, UpdateTriggers, ExecuteImmediate and the progress;
    // the relations and triggers go without a filter.
    bool ImportXMLTablesIntoDB(const QString& dataPumpPath, TVtAppendMode appendMode, const TDbBuildOptions& options);
    bool ImportXMLTablesIntoDB(bool forPermaObjects, bool updateRelations, bool updateTriggers,
                               const QString& dataPumpPath, TVtAppendMode appendMode, bool executeImmediate,
                               const TVtProgressEvent& progressEvent);

protected:
    // --- One table: verification, creation and upgrade (DQxDbManagerTables.cpp) -------------------
    // The parts of a column definition: type, "default ..." (or empty) and the null clause.
    struct TColumnSpec {
        QString typeText;
        QString defaultText;
        QString nullText;
    };

    // The dictionary's definition into cdsDictDefinition and the database's into VtSQLTable
    // (empty for a missing table), both normalised for the connection's database system.
    // `loaded` takes both default lists and what the database says the name is.
    struct TLoadedTable {
        TStringList dictDefaults;
        TStringList dbDefaults;
        bool isSQLView = false;
        bool isSQLSP = false;
    };
    void LoadTableDefinitions(const QString& logicalName, const QString& physicalName, const TDbBuildOptions& options,
                              TLoadedTable& loaded);
    // Logs the differences between the dictionary's table and the database's.
    void VerifyTable(const QString& logicalName, const QString& physicalName, const TDbBuildOptions& options);
    void VerifyTable(const QString& logicalName, const QString& physicalName, const TVtProgressEvent& progressEvent,
                     bool blobStreamingXML, bool multilanguage, bool forPermaObjects);
    // Creates the table or brings it to the dictionary's definition, then its indexes. A
    // data-access failure is logged and ends this table only.
    void UpdateTable(const QString& logicalName, const QString& physicalName, const QString& tableSpace,
                     const TDbBuildOptions& options);
    void UpdateTable(TUpgradeMode upgradeMode, const QString& logicalName, const QString& physicalName,
                     const QString& tableSpace, bool forPermaObjects, bool multilanguage, bool blobStreamingXML,
                     bool executeImmediate, const TVtProgressEvent& progressEvent);
    // Brings the table's columns from dbDefs to dictDefs with ALTER TABLE statements. The indexes
    // of dbIndexes on a column about to be dropped are dropped first and leave the list.
    void AlterTable(const QString& tableName, const TFieldDefs* dbDefs, const TFieldDefs* dictDefs,
                    const TStringList& dictDefaults, const TStringList& dbDefaults, bool executeImmediate,
                    TIndexDefs* dbIndexes = nullptr);

    // Column statements of the connection's database system; empty where it has none.
    TColumnSpec ColumnSpec(const TFieldDef* field, bool noNullClause, const QString& defaultValue) const;
    QString AddColumnSQL(const QString& tableName, const QString& columnName, const QString& typeText,
                         const QString& defaultText, const QString& nullText) const;
    QString RenameColumnSQL(const QString& tableName, const QString& oldName, const QString& newName) const;
    QString DropColumnSQL(const QString& tableName, const QString& columnName) const;
    QString CopyColumnSQL(const QString& tableName, const QString& target, const QString& source) const;
    // Microsoft SQL Server takes the column's type from cdsDictDefinition.
    QString SetNotNullSQL(const QString& tableName, const QString& columnName) const;
    QString ModifyNullSQL(const QString& tableName, const QString& columnName, const TFieldDef& field) const;
    QString ModifyTypeSQL(const QString& tableName, const QString& columnName, const TFieldDef& field) const;
    // The default's statement; a failure to run it is a logged error and the work goes on.
    QString SetColumnDefault(const QString& columnName, const QString& tableName, const QString& defaultValue,
                             TFieldType dataType, bool executeImmediate);
    QString DropColumnDefault(const QString& columnName, const QString& tableName, bool executeImmediate);

    // --- Steps of a build on one object --------------------------------------------------------
    // Whether the drop of the object is to be made, executed or scripted: on a Firebird database
    // only if its catalogue holds the object; on the other systems always. A script-only step
    // (`executeImmediate` false) asks the lists of every kind's names, read at once while nothing
    // is executed. An executed step of a build asks the build scope's lists, read once and kept
    // in step with the build's own drops and creations (see AddCatalogueScript); whenever any other
    // statement ran since, the lists are read again. An executed step outside a build asks the
    // catalogue itself.
    bool DropNeeded(TDbObjectKind kind, const QString& name, bool executeImmediate = true);
    // Adds the drop (`made` false) or creation of the object that `statement` makes (and runs when
    // `executeImmediate`); after an executed one the build scope's lists follow when that
    // statement was the only one run since they were in step; otherwise they are left to be read
    // again.
    void AddCatalogueScript(TDbObjectKind kind, const QString& name, bool made, bool executeImmediate,
                            const std::function<QString()>& statement);

    // Drops and creates one foreign key (field lists ";"-separated); nothing for a master that is
    // a framework base storage or a dictionary view. Failures are logged.
    void ComputeRelation(bool drop, bool create, const QString& constraintName, const QString& masterTable,
                         const QString& detailTable, const QString& masterFields, const QString& detailFields,
                         const QString& updateRule, const QString& deleteRule, bool withCheck, bool executeImmediate);
    // Drops and creates one trigger; failures are logged.
    void ComputeTrigger(bool drop, bool create, const QString& tableName, const QString& triggerName,
                        const QString& text, bool executeImmediate);
    // Sets the zero dates of the table's optional date columns to NULL (UPDTIMESTAMP excepted); the
    // counts and the differences of the definitions are logged as plain lines.
    // With executeImmediate false the updates are only scripted, and no count is logged.
    void UpdateZeroDatesTable(const QString& logicalName, const QString& physicalName, const TDbBuildOptions& options);
    void UpdateZeroDatesTable(const QString& logicalName, const QString& physicalName, bool blobStreamingXML,
                              bool multilanguage, bool forPermaObjects, bool executeImmediate);

private:
    // --- The passes over the dictionary (DQxDbManagerDictionary.cpp) ----------------------------
    // The dictionary set (EAbstractError when none is).
    TQxDbDictionary& Dict() const;
    // The progress step of the operation on the name; false when the callback stops the work.
    static bool Advance(const TVtProgressEvent& progressEvent, const TMessageFormat<QString>& operation,
                        const QString& name);
    // The table passes the module and the table filters (empty filters pass everything).
    static bool PassesFilters(const TQxDbDictTable& table, const TDbBuildOptions& options);
    // For each of the names (backwards: the other way round): the progress step (progressText
    // with the name), then the step on the name, whose data-access error is logged with
    // failureText and the error. False when the progress stopped; otherwise reconnects.
    bool ForEachDictObject(const QStringList& names, bool backwards, const TMessageFormat<QString>& progressText,
                           const TMessageFormat<QString>& failureText, const TVtProgressEvent& progressEvent,
                           const std::function<void(const QString& name)>& step);
    bool ComputeTableRelations(TQxDbDictTable& table, bool drop, bool create, const TDbBuildOptions& options);
    // Whether the running build's drop pass comes before an upgrade that changes the primary key of
    // that table (physical name) to CLASS and ID: the table is one of the dictionary's that the
    // build upgrades, and the database keys it on other columns.
    bool BuildRekeysTable(const QString& tableName, const TDbBuildOptions& options);
    // The columns of the table's primary key in the database, upper-cased in key order; empty
    // without one.
    QStringList PrimaryKeyColumns(const QString& tableName);
    // Drops the table's relation to its master's ID alone when the build is about to change that
    // master's key (BuildRekeysTable), logging the drop; failures are logged.
    void DropRelationBeforeRekeying(TQxDbDictTable& table, const TQxDbRelation& relation,
                                    const TDbBuildOptions& options);
    // Outside a build: drops the table's relation to its master's ID alone when the database has
    // it, and keeps its name for the creation pass that follows, which makes it again.
    void DropRelationToMakeAgain(TQxDbDictTable& table, const TQxDbRelation& relation, const TDbBuildOptions& options);
    // Drops the table's relation; true when no error was logged.
    bool DropRelation(TQxDbDictTable& table, const TQxDbRelation& relation, const TDbBuildOptions& options);
    void ComputeReferenceKeys(TQxDbDictTable& table, bool drop, bool create, bool executeImmediate);
    bool ComputeTableTriggers(TQxDbDictTable& table, bool drop, bool create, const TDbBuildOptions& options);
    // The scripts of the code within the options' filters (and of the table, when given).
    bool ExecDictScripts(const QString& code, const TQxDbDictTable* table, const TDbBuildOptions& options);
    // Adds each statement of the text (and runs it when executeImmediate, after beforeStatement).
    void ExecScriptText(const QString& text, bool executeImmediate,
                        const std::function<void(const QString& statement)>& beforeStatement);
    // The dictionary's scripts in the connection's language: read once per build.
    const QList<TQxDbScript>& DictScripts(QList<TQxDbScript>& readNow);
    // False only when a build knows the database holds no table of that name (the names read once
    // per script-only build, or held by an executed one); true whenever the tables dataset must be
    // asked.
    bool MayHoldTable(const QString& tableName);
    // The build scope takes the names of the open tables dataset (moved to its last row), in step
    // with the statements run so far; a script-only build keeps its first read.
    void HoldTables();
    // Runs `step`, whose statements make no table but `made` (none when empty) and drop none: the
    // names held stay in step when they were before it, with `made` added once any ran.
    void TablesFollow(const QString& made, const std::function<void()>& step);

    void StartAlterTransaction();
    void CommitAlterTransaction();
    void RollbackAlterTransaction();
    // With executeImmediate, commits the open transaction and starts the next.
    void CommitAndRestart(bool executeImmediate);

    bool DatabaseHasTable(const QString& tableName);
    // Firebird gives a table its pages before the table is committed, and keeps them when the
    // program is killed meanwhile, under the number the next table made takes, which then can take
    // no index. A table made and dropped under each such number takes them with it; logged. Once
    // per build, before its first table.
    void FreePagesOfUnmadeTables();
    // A table or its copy "APP_" + name left without its pages by a drop killed while it committed
    // (see DropTableIndexesFirst) is dropped before anything reads it, which would stop the
    // database engine; logged. A script-only run, or a drop the engine refuses, stops the table.
    void DropTablesWithoutPages(const QString& tableName, bool executeImmediate);
    // Drops the table; executed on Firebird, what holds an index of it (foreign, primary and
    // unique keys, other indexes) goes first, each in a commit of its own. A drop killed while it
    // commits can leave the table in the catalogue without its pages: without an index it can
    // still be dropped, with one it cannot.
    QString DropTableIndexesFirst(const QString& tableName, bool executeImmediate);
    // The table's definition in the database (none for a missing table).
    void ReadTableDefs(const QString& tableName, TFieldDefs& fieldDefs, TStringList* defaults = nullptr);
    // A copy "APP_" + name left by a rebuild that was killed is put right before the table is
    // read: dropped when it holds no row the table lacks, its rows made the table again when the
    // table was dropped or made anew and left empty; any other copy stops the table. Each
    // recovery is logged.
    void FinishInterruptedRebuild(const QString& tableName, const QString& tableSpace, bool executeImmediate);
    // A temporary column left by a killed change of a column's requirement (marked with the
    // column's name) gives its values back before the table is read: dropped while the column
    // still holds them, copied into the column made anew, or renamed to the column when the
    // column is gone. Logged; a script-only run stops the table instead.
    void FinishInterruptedColumnChange(const QString& tableName, bool executeImmediate);
    // Rebuilds the table from the dictionary's fields, its rows kept in "APP_" + name meanwhile;
    // a renamed column takes its values along. The new table is tried under the copy's name before
    // the old one goes, and a failure once it is gone puts the table back as it was, with its rows
    // and indexes.
    void RebuildTable(const QString& tableName, const QString& tableSpace, const TFieldDefs& dbDefs,
                      const TIndexDefs& dbIndexes, const TStringList& dictDefaults, const TStringList& dbDefaults,
                      const TDbBuildOptions& options);
    // Makes the table anew as it was from the copy of its rows (none when empty) and drops the copy.
    void RestoreTable(const QString& tableName, const QString& copy, const QString& tableSpace,
                      const TFieldDefs& dbDefs, const TIndexDefs& dbIndexes, const TStringList& dbDefaults,
                      bool created, bool empty);
    // The dictionary indexes the database lacks or has otherwise (none when they match).
    QList<const TIndexDef*> IndexesToMake(const TIndexDefs& dbIndexes, bool isSQLView, bool isSQLSP) const;
    // Creates the dictionary indexes the database lacks or has otherwise; keeps the others.
    void UpdateIndexes(const QString& tableName, const TIndexDefs& dbIndexes, bool isSQLView, bool isSQLSP,
                       bool executeImmediate);
    // The positions to rename: only when every differing position is a pure rename (and, with
    // forAlter, the system can rename a column).
    QList<int> PureRenames(const TFieldDefs& dbDefs, const TFieldDefs& dictDefs, const TStringList& dictDefaults,
                           const TStringList& dbDefaults, bool forAlter) const;
    void RenameColumns(const QString& tableName, TFieldDefs& dbDefs, const TFieldDefs& dictDefs,
                       const TStringList& dictDefaults, const TStringList& dbDefaults, bool executeImmediate);
    void AddColumns(const QString& tableName, const TFieldDefs& dbDefs, const TFieldDefs& dictDefs,
                    const TStringList& dictDefaults, bool executeImmediate);
    void DropColumns(const QString& tableName, const TFieldDefs& dbDefs, const TFieldDefs& dictDefs,
                     const TStringList& dbDefaults, bool executeImmediate, TIndexDefs* dbIndexes);
    void ChangeColumns(const QString& tableName, const TFieldDefs& dbDefs, const TFieldDefs& dictDefs,
                       const TStringList& dictDefaults, const TStringList& dbDefaults, bool executeImmediate,
                       TIndexDefs* dbIndexes);
    // One column made as the dictionary has it.
    void ChangeColumn(const QString& tableName, const TFieldDef& dbDef, const TFieldDef& dictDef,
                      const QString& dbDefault, const QString& dictDefault, bool executeImmediate,
                      TIndexDefs* dbIndexes);
    // Firebird: the column made anew through a temporary one, its values kept.
    void ChangeRequirementThroughColumn(const QString& tableName, const TFieldDef& dbDef, const TFieldDef& dictDef,
                                        const QString& dbDefault, const QString& dictDefault, bool executeImmediate,
                                        TIndexDefs* dbIndexes);
    // An index holds its column: those on the column are dropped and leave the list (when given).
    void DropIndexesOnColumn(const QString& tableName, const QString& columnName, TIndexDefs* dbIndexes,
                             bool executeImmediate);
    // The changes AlterTable is to make, in its order, as its log names them.
    QStringList AlterPlan(const TFieldDefs& dbDefs, const TFieldDefs& dictDefs, const TStringList& dictDefaults,
                          const TStringList& dbDefaults) const;
    // Runs one change of an upgrade by ALTER TABLE and notes it as committed or not (see
    // TAlterReport); field names the column of a change that a copy of the table can make.
    void AlterChange(const QString& change, const QString& field, const std::function<void()>& run);
    // Commits the transaction of ALTER TABLE: the pending changes become made, or failed with it.
    void CommitAlterChanges();
    // After the table's error: what stayed done, what failed and what was not done.
    void LogAlterReport(const QString& tableName, const QList<const TIndexDef*>& indexesLeft);
    // Runs (with executeImmediate) and scripts one statement; a step the system has no statement
    // for stops the table.
    void ExecuteColumnStatement(const QString& step, const QString& columnName, const QString& sql,
                                bool executeImmediate, bool restart);
    void AddScriptIfAny(const QString& sql);
    // Scripts a COMMIT after rows are written on Firebird: isql keeps them in a transaction of
    // their own, which a following DDL statement on the table would find in use.
    void ScriptCommit();

    // The zero-date step on the loaded definitions: its lines raised as one EDatabaseError.
    void SetZeroDatesToNull(const QString& tableName, bool executeImmediate);
    // The rows of the column set from the zero date to NULL (the statement scripted; run and
    // counted with executeImmediate, else 0).
    int NullZeroDates(const QString& tableName, const QString& columnName, TFieldType dataType, bool executeImmediate);
    void SQLMetaDataBeforeConnect();
    void SQLMetaDataAfterConnect();
    void SQLMetaDataBeforeDisconnect();
    void tbTabelleAfterOpen();
    void tbTabelleBeforeClose();
    void tbTabelleAfterScroll();
    // tbDati set to the current table's rows, opened when they are shown and a table is current.
    void OpenCurrentRows();
    void tbCampiTabellaAfterOpen();
    void tbIndiciTabellaAfterOpen();
    void CallBack(TCallBackEvent event);
    // Opens the tables dataset or moves it to its first row.
    void FirstTable();
    QString CurrentTableName() const;
    // For each table of the tables dataset: the progress step (operation formatted with the
    // name), then the action when it is a dictionary table; false when the progress stopped.
    bool ForEachDictTable(const TMessageFormat<QString>& operation, const TVtProgressEvent& progressEvent,
                          const std::function<void(const QString& name)>& action);
    void ReopenConnection();
    void AppendPrefixed(const QString& prefix, const QString& s);
    // The rows of source into the table; false, with the failure logged, when it failed.
    bool ImportTable(const QString& tableName, TClientDataSet* source, TSQLConnection* connection,
                     TVtAppendMode appendMode);
    // Why the table cannot take the rows (empty when it can).
    QString ImportRefusal(const QString& tableName, TClientDataSet* source, TSQLConnection* connection);
    void LogImportError(const QString& tableName, const QString& message, const QString& lastStatement);

    TVtSQLConnection* SQLMetaData_;
    TVtSQLTable* VtSQLTable_;
    TVtSQLMetadata* tbTabelle_;
    TVtSQLMetadata* tbCampiTabella_;
    TVtSQLMetadata* tbIndiciTabella_;
    TVtClientDataSet* cdsDictDefinition_;
    TVtClientDataSet* cdsImportExport_;
    TCbSimpleDataSet* tbDati_;
    std::unique_ptr<TStringList> logResult_;
    std::unique_ptr<TStringList> sqlScript_;
    QString connectionIniFileName_;
    bool tbTabelleScrolling_ = false;
    bool rowsShown_ = false;
    int errors_ = 0;
    int warnings_ = 0;
    TTableTally tableTally_;
    // What an upgrade by ALTER TABLE of one table is to do and has done, kept while UpdateTable
    // runs that road, so that an error's log says what stays in the database: a change is made
    // once the transaction that ran it is committed; one still pending is undone by the error.
    struct TAlterReport {
        QStringList planned;
        QStringList made;
        // Each change run since the last commit, with the field it changes (empty but for the
        // changes a copy of the table can make).
        QList<std::pair<QString, QString>> pending;
        QString failing;
        QString failingField;
        quint64 committedAt = 0;
    };
    std::optional<TAlterReport> alterReport_;
    QString dictionaryDir_;
    QString sqlScriptSeparator_;
    // The catalogue's names by kind, read for script-only steps (see DropNeeded).
    std::map<TDbObjectKind, QSet<QString>> catalogueNames_;
    // What the running build reads once, made by CreateDB for its run and shared with the
    // dictionary (null outside a build).
    std::unique_ptr<TQxDbBuildScope> buildScope_;
    // Set while a build drops the relations it makes again after upgrading the tables.
    bool buildDropPass_ = false;
    // The relations to an ID alone (upper-cased names) that a drop pass outside a build dropped,
    // for its creation pass to make again.
    QSet<QString> idAloneDropped_;
    TQxDbDictionary* dictionary_ = nullptr;
};

// The manager class the designer creates (null until set).
void SetDBManagerClass(const QMetaObject* managerClass);
const QMetaObject* GetDBManagerClass();

// The schema the metadata datasets browse: "dbo" for SQL Server's "sa", the database on
// NexusDB, otherwise the user name.
QString DBManagerSchemaName(TSQLType sqlType, const TStrings& params);
// The "Database" parameter of a connection file made a file name: the path macros expanded, the
// first "{DictionaryPath}.." given its separator, and the separators of a name expanded from a
// macro made this system's.
QString ExpandDatabaseName(QString database);
// The value of a connection parameter as a window shows it: the value of a key whose name holds
// "Password" (any case) as asterisks, any other as it stands.
QString ShownConnectionParam(const QString& name, const QString& value);
// Letters, digits, "_" and "$" only: a name that can stand in SQL as it is.
bool IsPlainTableName(const QString& name);
// EDatabaseError ERR_NOME_NON_VALIDO for a name that is not plain.
void CheckPlainTableName(const QString& name);

// Messages of the database manager, each in the current language. The three without an English
// text give their Italian text to an English user whom no message file translates them for. A
// message with placeholders is filled in by calling it with its arguments.
namespace DQxDbManager {

QString MsgErrorPrefix();
QString MsgWarningPrefix();
TMessageFormat<QString> MsgVerificaTabellaFallita();
TMessageFormat<QString> MsgImportFileXmlFallito();
TMessageFormat<QString> MsgVerificaClasse();
TMessageFormat<QString> MsgCreaTabella();
TMessageFormat<QString> MsgCreaRelazioniClasse();
TMessageFormat<QString> MsgEliminaRelazioniClasse();
TMessageFormat<QString> MsgSvuotaTabella();
TMessageFormat<QString> MsgEsportaTabellaXml();
TMessageFormat<QString> MsgCreaStrutturaTabella();
TMessageFormat<QString> MsgCreaAggiornaTabellaFallita();
TMessageFormat<QString> MsgEliminaVista();
TMessageFormat<QString> MsgEliminaSp();
TMessageFormat<QString> MsgEliminaTabella();
TMessageFormat<QString> MsgCreaVista();
TMessageFormat<QString> MsgCreaSp();
TMessageFormat<QString> MsgEliminazioneVistaFallita();
TMessageFormat<QString> MsgCreazioneVistaFallita();
TMessageFormat<QString> MsgEliminazioneSpFallita();
TMessageFormat<QString> MsgCreazioneSpFallita();
TMessageFormat<QString> MsgEliminazioneRelazioneFallita();
TMessageFormat<QString> MsgCreaRelazione();
TMessageFormat<QString> MsgCreazioneRelazioneFallita();
TMessageFormat<QString> MsgEliminaTrigger();
TMessageFormat<QString> MsgEliminazioneTriggerFallita();
TMessageFormat<QString> MsgCreaTrigger();
TMessageFormat<QString> MsgCreazioneTriggerFallita();
TMessageFormat<QString> MsgOperazioneVistaNonConsentita();
TMessageFormat<QString> MsgImportazioneCds();
QString MsgDbVersionNotFound();
TMessageFormat<QString, QString> MsgErrorIniParams();
TMessageFormat<QString> MsgErrorImportTable();
TMessageFormat<QString> MsgAggiornaCampiDataZero();
TMessageFormat<QString> MsgExecScript();
TMessageFormat<QString, QString> MsgExecScriptFallitaConMotivo();
TMessageFormat<QString> MsgCopiaTabellaFallita();
TMessageFormat<QString, QString> MsgTabellaCopiaEsistente();
TMessageFormat<QString> MsgTabellaRipristinata();
TMessageFormat<QString, QString> MsgCopiaInterrottaEliminata();
TMessageFormat<QString, QString> MsgTabellaRifattaDaCopia();
TMessageFormat<QString, QString, QString> MsgColonnaTemporaneaRipresa();
TMessageFormat<QString, QString, QString> MsgColonnaTemporaneaEsistente();
QString MsgPagineTabellaNonCreata();
TMessageFormat<QString> MsgTabellaSenzaPagine();
TMessageFormat<QString> MsgTabellaSenzaPagineEliminata();
TMessageFormat<QString, QString> MsgRigheInTabellaCopia();
TMessageFormat<QString, QString, int> MsgCampoConValoriNull();
TMessageFormat<QString, QString, QString> MsgIstruzioneNonDisponibile();
TMessageFormat<QString, QString> MsgTriggerSistemaSenzaTesto();
// The changes of an upgrade by ALTER TABLE, as its log names them when an error stops it.
TMessageFormat<QString> MsgAggiuntaCampo();
TMessageFormat<QString> MsgEliminazioneCampo();
TMessageFormat<QString, QString> MsgRidenominazioneCampo();
TMessageFormat<QString> MsgModificaCampo();
TMessageFormat<QString> MsgCreazioneIndice();
QString MsgNessunaModifica();
TMessageFormat<QString, QString> MsgModificheEseguite();
TMessageFormat<QString, QString> MsgModificaFallita();
TMessageFormat<QString, QString> MsgModificheNonEseguite();
TMessageFormat<QString> MsgModificaTramiteCopia();

}  // namespace DQxDbManager

}  // namespace corvix
