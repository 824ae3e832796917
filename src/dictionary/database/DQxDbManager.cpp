/*
 * Implements TdmQxDBManager, which opens a database through a named connection in a connection
 * file of the dictionary folder, browses its catalogue and turns the dictionary into SQL that
 * drops, empties or upgrades that database. SetDictionaryParams must come first: it fixes the
 * folder, the connection file and the path macro that InitDBParams and OpenDB use to load and
 * expand the parameters. All datasets share the one SQLMetaData_ connection, and the events of the
 * tables dataset keep the columns, indexes and rows in step with its current table unless
 * SetTablesScrolling has suspended that. While a build scope is set, MayHoldTable, HoldTables and
 * TablesFollow answer whether a table exists from names cached in the scope, stamped with
 * StatementsRun() so that any other statement makes them stale. Each statement goes to sqlScript_
 * through AddScript, and each message goes to logResult_ with counts of errors and warnings, until
 * ClearResults empties them.
 */
#include "DQxDbManager.h"

#include "Files.h"
#include "Formats.h"
#include "IniFiles.h"
#include "PermaUtils.h"
#include "VtDB.h"
#include "VtDBXpress.h"
#include "VtDbxMetadata.h"
#include "VtPathMacros.h"
#include "VtStrUtils.h"
#include "WexgGlobal.h"

#include <utility>

namespace corvix {

namespace {

// The class set by SetDBManagerClass; null until one is set, and GetDBManagerClass hands it back
// as stored.
const QMetaObject* managerClass = nullptr;

// Raised by operations whose answer belongs to a descendant, such as ImportaTabella below.
[[noreturn]] void Abstract()
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

// A bare file name is taken from the folder, a path as it stands.
QString FileInFolder(const QString& folder, const QString& fileName)
{
    // The name has no directory part when ExtractFileName gives it back whole (compared without
    // regard to case). Only then is it joined to the folder, by plain concatenation with no
    // separator added: "dbxconnections.ini" in folder "D:/dict/" gives
    // "D:/dict/dbxconnections.ini", while "C:/cfg/a.ini" stays as it is.
    return ExtractFileName(fileName).compare(fileName, Qt::CaseInsensitive) == 0 ? folder + fileName : fileName;
}

}  // namespace

QString ExpandDatabaseName(QString database)
{
    // The macro expands without a trailing separator.
    static const QString parent = QStringLiteral("{DictionaryPath}..");
    // Only the first occurrence is rewritten, matched without regard to case:
    // "{DictionaryPath}../data.fdb" becomes "{DictionaryPath}/../data.fdb", so the parent step
    // still follows a separator once the macro is expanded.
    const int at = database.indexOf(parent, 0, Qt::CaseInsensitive);
    if (at >= 0)
        database.replace(at, parent.size(), QStringLiteral("{DictionaryPath}/.."));
    const QString expanded = ExpandPathMacros(database);
    // A name that no macro changed comes back exactly as given; only an expanded one is turned
    // into a native path.
    return expanded == database ? expanded : ToNativePath(expanded);
}

QString ShownConnectionParam(const QString& name, const QString& value)
{
    // Any parameter whose name holds "password" in any case is masked, e.g. "Password" or
    // "DB_Password". An empty value is shown as empty, so a display can still tell that no
    // password is set.
    if (name.contains(QLatin1String("password"), Qt::CaseInsensitive) && !value.isEmpty())
        return QStringLiteral("********");
    return value;
}

void SetDBManagerClass(const QMetaObject* value)
{
    managerClass = value;
}

const QMetaObject* GetDBManagerClass()
{
    return managerClass;
}

QString DBManagerSchemaName(TSQLType sqlType, const TStrings& params)
{
    // MS SQL with the user SA (in any case) uses "dbo" and NexusDB uses its Database parameter;
    // every other system uses the user name, which is empty when the parameters hold none.
    const QString userName = params.Values(QStringLiteral("User_Name"));
    if (sqlType == TSQLMsSQL && userName.compare(QLatin1String("SA"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("dbo");
    if (sqlType == TSQLNexusDB)
        return params.Values(QStringLiteral("Database"));
    return userName;
}

bool IsPlainTableName(const QString& name)
{
    // Only ASCII letters and digits, "_" and "$" pass, and an empty name fails: "ORD_2$" passes,
    // while "Order Lines" (space) and "Città" (a letter above ASCII) fail.
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (!(c.unicode() < 128 && c.isLetterOrNumber()) && c != QLatin1Char('_') && c != QLatin1Char('$'))
            return false;
    return true;
}

void CheckPlainTableName(const QString& name)
{
    // The plain operations below call this before the name goes into SQL text, so a name that
    // fails stops them with a database error that quotes it.
    if (!IsPlainTableName(name))
        DatabaseError(WexgGlobal::MsgErrNomeNonValido()(name));
}

// ---- Creation ---------------------------------------------------------------------------------

TdmQxDBManager::TdmQxDBManager(TComponent* owner)
    : TComponent(owner),
      SQLMetaData_(new TVtSQLConnection(this)),
      VtSQLTable_(new TVtSQLTable(this)),
      tbTabelle_(new TVtSQLMetadata(this)),
      tbCampiTabella_(new TVtSQLMetadata(this)),
      tbIndiciTabella_(new TVtSQLMetadata(this)),
      cdsDictDefinition_(new TVtClientDataSet(this)),
      cdsImportExport_(new TVtClientDataSet(this)),
      tbDati_(new TCbSimpleDataSet(this)),
      logResult_(std::make_unique<TStringList>()),
      sqlScript_(std::make_unique<TStringList>())
{
    SetName(QStringLiteral("dmQxDBManager"));
    SQLMetaData_->SetName(QStringLiteral("SQLMetaData"));
    // Every connect first sets KeepConnection; after it the index orders and the script separator
    // are set, and before a disconnect the tables and rows are closed (see the handlers below).
    SQLMetaData_->BeforeConnect = [this](TSQLConnection*) { SQLMetaDataBeforeConnect(); };
    SQLMetaData_->AfterConnect = [this](TSQLConnection*) { SQLMetaDataAfterConnect(); };
    SQLMetaData_->BeforeDisconnect = [this](TSQLConnection*) { SQLMetaDataBeforeDisconnect(); };

    VtSQLTable_->SetName(QStringLiteral("VtSQLTable"));
    VtSQLTable_->SetMaxBlobSize(-1);
    VtSQLTable_->SetSQLConnection(SQLMetaData_);

    // Each metadata dataset gets its name, the shared connection and the kind of schema it reads;
    // poAllowCommandText is added to its options, keeping the others.
    const auto metadata = [this](TVtSQLMetadata* dataSet, const char* name, TSchemaType type) {
        dataSet->SetName(QString::fromLatin1(name));
        dataSet->SetDBConnection(SQLMetaData_);
        dataSet->SetSchemaInfoType(type);
        dataSet->SetOptions(dataSet->Options() | poAllowCommandText);
    };
    metadata(tbTabelle_, "tbTabelle", stTables);
    metadata(tbCampiTabella_, "tbCampiTabella", stColumns);
    metadata(tbIndiciTabella_, "tbIndiciTabella", stIndexes);
    // The events of the tables dataset drive the columns and indexes datasets: opening, closing or
    // moving the current table closes or reloads them (see tbTabelleAfterScroll).
    tbTabelle_->SetFiltered(true);
    tbTabelle_->AfterOpen = [this](TDataSet*) { tbTabelleAfterOpen(); };
    tbTabelle_->BeforeClose = [this](TDataSet*) { tbTabelleBeforeClose(); };
    tbTabelle_->AfterScroll = [this](TDataSet*) { tbTabelleAfterScroll(); };
    tbCampiTabella_->AfterOpen = [this](TDataSet*) { tbCampiTabellaAfterOpen(); };
    tbIndiciTabella_->AfterOpen = [this](TDataSet*) { tbIndiciTabellaAfterOpen(); };

    cdsDictDefinition_->SetName(QStringLiteral("cdsDictDefinition"));
    cdsImportExport_->SetName(QStringLiteral("cdsImportExport"));
    tbDati_->SetName(QStringLiteral("tbDati"));
    tbDati_->SetConnection(SQLMetaData_);
    tbDati_->DataSet()->SetMaxBlobSize(-1);
}

TdmQxDBManager::~TdmQxDBManager()
{
    // Destroying comes before the handlers are cleared, so nothing connected to this object runs
    // into it while it is torn down.
    Destroying();
    // The components outlive this object: they call it no more.
    SQLMetaData_->BeforeConnect = SQLMetaData_->AfterConnect = SQLMetaData_->BeforeDisconnect = nullptr;
    tbTabelle_->AfterOpen = tbTabelle_->BeforeClose = tbTabelle_->AfterScroll = nullptr;
    tbCampiTabella_->AfterOpen = tbIndiciTabella_->AfterOpen = nullptr;
    // Rows, indexes, columns and tables close before the connection they use. Any exception is
    // swallowed, since a destructor must not throw.
    try {
        tbDati_->Close();
        tbIndiciTabella_->Close();
        tbCampiTabella_->Close();
        tbTabelle_->Close();
        SQLMetaData_->Close();
    } catch (...) {
    }
}

// ---- The dictionary's operations --------------------------------------------------------------

void TdmQxDBManager::SetTablesScrolling(bool value)
{
    // While scrolling is on, a walk over the tables dataset moves its cursor without reloading the
    // columns, indexes and rows for each row; turning it off enables them again and reopens the
    // rows when they are shown. Callers pair true with false through Finally, so an exception
    // still resumes.
    tbTabelleScrolling_ = value;
    if (value) {
        tbCampiTabella_->DisableControls();
        tbIndiciTabella_->DisableControls();
        tbDati_->Close();
    } else {
        tbCampiTabella_->EnableControls();
        tbIndiciTabella_->EnableControls();
        if (rowsShown_)
            OpenCurrentRows();
    }
}

void TdmQxDBManager::SetRowsShown(bool shown)
{
    // Rows are not opened while a walk is scrolling or when they are already open; turning
    // scrolling off opens them then.
    rowsShown_ = shown;
    if (!shown)
        tbDati_->Close();
    else if (!tbDati_->Active() && !tbTabelleScrolling_)
        OpenCurrentRows();
}

TDbBuildOptions TDbBuildOptions::Unfiltered() const
{
    // A copy with the single-table and single-module filters emptied; every other option is kept.
    TDbBuildOptions options = *this;
    options.SingleTable.clear();
    options.SingleModule.clear();
    return options;
}

TDbBuildOptions TDbBuildOptions::FromSettings(const WexgGlobal::TProgramSettings& settings)
{
    // Only these six options come from the settings; all the others keep the defaults of
    // TDbBuildOptions.
    TDbBuildOptions options;
    options.ForPermaObjects = settings.PermaObjectSupport;
    options.UpdateViews = settings.DropCreateView;
    options.UpdateTriggers = settings.DropCreateTriggers;
    options.UpdateRelations = settings.DropCreateRelations;
    options.UpdateSP = settings.DropCreateStoredProc;
    options.ExecuteScriptSQL = settings.ExecScriptSQL;
    return options;
}

// Answered by a descendant.
void TdmQxDBManager::ImportaTabella(const QString&, const QString&)
{
    // Raises EAbstractError whenever a descendant does not answer the import itself.
    Abstract();
}

// ---- The forms with one argument per option ---------------------------------------------------

void TdmQxDBManager::LoadDictTableDefs(const QString& logicalName, const QString& physicalName, TFieldDefs& fieldDefs,
                                       TIndexDefs& indexDefs, TStringList& defaultValues, bool forPermaObjects,
                                       bool multilanguage, bool blobStreamingXML)
{
    // Each positional form below fills only the options it names; the rest keep their defaults.
    // For example, VerifyDB through its form never sets an UpgradeMode, and ComputePORelations
    // passes no progress event.
    LoadDictTableDefs(
        logicalName, physicalName, fieldDefs, indexDefs, defaultValues,
        TDbBuildOptions{
            .ForPermaObjects = forPermaObjects, .Multilanguage = multilanguage, .BlobStreamingXML = blobStreamingXML});
}

bool TdmQxDBManager::VerifyDB(bool forPermaObjects, bool multilanguage, bool blobStreamingXML,
                              const QString& singleTable, const QString& singleModule,
                              const TVtProgressEvent& progressEvent)
{
    return VerifyDB(TDbBuildOptions{.ForPermaObjects = forPermaObjects,
                                    .Multilanguage = multilanguage,
                                    .BlobStreamingXML = blobStreamingXML,
                                    .SingleTable = singleTable,
                                    .SingleModule = singleModule,
                                    .ProgressEvent = progressEvent});
}

bool TdmQxDBManager::UpdateZeroDatesToNullDB(bool forPermaObjects, bool multilanguage, bool blobStreamingXML,
                                             bool executeImmediate, const TVtProgressEvent& progressEvent)
{
    return UpdateZeroDatesToNullDB(TDbBuildOptions{.ForPermaObjects = forPermaObjects,
                                                   .Multilanguage = multilanguage,
                                                   .BlobStreamingXML = blobStreamingXML,
                                                   .ExecuteImmediate = executeImmediate,
                                                   .ProgressEvent = progressEvent});
}

bool TdmQxDBManager::ComputeViews(bool dropView, bool createView, bool executeImmediate,
                                  const TVtProgressEvent& progressEvent)
{
    return ComputeViews(dropView, createView,
                        TDbBuildOptions{.ExecuteImmediate = executeImmediate, .ProgressEvent = progressEvent});
}

bool TdmQxDBManager::ComputeStoredProc(bool dropSP, bool createSP, bool onlySysSP, bool executeImmediate,
                                       const TVtProgressEvent& progressEvent)
{
    return ComputeStoredProc(dropSP, createSP, onlySysSP,
                             TDbBuildOptions{.ExecuteImmediate = executeImmediate, .ProgressEvent = progressEvent});
}

bool TdmQxDBManager::CreateDB(TUpgradeMode upgradeMode, bool forPermaObjects, bool multilanguage, bool blobStreamingXML,
                              bool updateViews, bool updateSP, bool updateRelations, bool updateTriggers,
                              bool executeScriptSQL, bool executeTablesToCopy, bool executeTablesToReplace,
                              bool executeTablesTranslated, bool executeImmediate, const QString& singleTable,
                              const QString& singleModule, const TVtProgressEvent& progressEvent)
{
    return CreateDB(TDbBuildOptions{.UpgradeMode = upgradeMode,
                                    .ForPermaObjects = forPermaObjects,
                                    .Multilanguage = multilanguage,
                                    .BlobStreamingXML = blobStreamingXML,
                                    .UpdateViews = updateViews,
                                    .UpdateSP = updateSP,
                                    .UpdateRelations = updateRelations,
                                    .UpdateTriggers = updateTriggers,
                                    .ExecuteScriptSQL = executeScriptSQL,
                                    .ExecuteTablesToCopy = executeTablesToCopy,
                                    .ExecuteTablesToReplace = executeTablesToReplace,
                                    .ExecuteTablesTranslated = executeTablesTranslated,
                                    .ExecuteImmediate = executeImmediate,
                                    .SingleTable = singleTable,
                                    .SingleModule = singleModule,
                                    .ProgressEvent = progressEvent});
}

bool TdmQxDBManager::ComputeRelations(bool dropRelation, bool createRelation, bool forPermaObjects,
                                      bool executeImmediate, const QString& onlyTable, const QString& onlyModule,
                                      const TVtProgressEvent& progressEvent)
{
    return ComputeRelations(dropRelation, createRelation,
                            TDbBuildOptions{.ForPermaObjects = forPermaObjects,
                                            .ExecuteImmediate = executeImmediate,
                                            .SingleTable = onlyTable,
                                            .SingleModule = onlyModule,
                                            .ProgressEvent = progressEvent});
}

bool TdmQxDBManager::ComputeTriggers(bool dropTrigger, bool createTrigger, bool executeImmediate,
                                     const QString& onlyTable, const QString& onlyModule,
                                     const TVtProgressEvent& progressEvent)
{
    return ComputeTriggers(dropTrigger, createTrigger,
                           TDbBuildOptions{.ExecuteImmediate = executeImmediate,
                                           .SingleTable = onlyTable,
                                           .SingleModule = onlyModule,
                                           .ProgressEvent = progressEvent});
}

bool TdmQxDBManager::ComputePORelations(const QString& tableName, bool dropRelation, bool createRelation,
                                        bool executeImmediate, const QString& onlyTable, const QString& onlyModule)
{
    return ComputePORelations(
        tableName, dropRelation, createRelation,
        TDbBuildOptions{.ExecuteImmediate = executeImmediate, .SingleTable = onlyTable, .SingleModule = onlyModule});
}

bool TdmQxDBManager::DeleteDB(bool forPermaObjects, bool updateRelations, bool updateTriggers, bool executeImmediate,
                              const TVtProgressEvent& progressEvent)
{
    return DeleteDB(TDbBuildOptions{.ForPermaObjects = forPermaObjects,
                                    .UpdateRelations = updateRelations,
                                    .UpdateTriggers = updateTriggers,
                                    .ExecuteImmediate = executeImmediate,
                                    .ProgressEvent = progressEvent});
}

bool TdmQxDBManager::EmptyDB(bool forPermaObjects, bool updateRelations, bool updateTriggers, bool executeImmediate,
                             const TVtProgressEvent& progressEvent)
{
    return EmptyDB(TDbBuildOptions{.ForPermaObjects = forPermaObjects,
                                   .UpdateRelations = updateRelations,
                                   .UpdateTriggers = updateTriggers,
                                   .ExecuteImmediate = executeImmediate,
                                   .ProgressEvent = progressEvent});
}

bool TdmQxDBManager::UpgradeDatabaseStructure(TUpgradeMode upgradeMode, bool forPermaObjects, bool multiLanguage,
                                              bool blobStreamingXML, bool executeImmediate, const QString& singleTable,
                                              const QString& singleModule, const TVtProgressEvent& progressEvent)
{
    return UpgradeDatabaseStructure(TDbBuildOptions{.UpgradeMode = upgradeMode,
                                                    .ForPermaObjects = forPermaObjects,
                                                    .Multilanguage = multiLanguage,
                                                    .BlobStreamingXML = blobStreamingXML,
                                                    .ExecuteImmediate = executeImmediate,
                                                    .SingleTable = singleTable,
                                                    .SingleModule = singleModule,
                                                    .ProgressEvent = progressEvent});
}

bool TdmQxDBManager::ImportXMLTablesIntoDB(bool forPermaObjects, bool updateRelations, bool updateTriggers,
                                           const QString& dataPumpPath, TVtAppendMode appendMode, bool executeImmediate,
                                           const TVtProgressEvent& progressEvent)
{
    // Here the data pump path and append mode move before the options, whose positional order
    // differs from the flags above.
    return ImportXMLTablesIntoDB(dataPumpPath, appendMode,
                                 TDbBuildOptions{.ForPermaObjects = forPermaObjects,
                                                 .UpdateRelations = updateRelations,
                                                 .UpdateTriggers = updateTriggers,
                                                 .ExecuteImmediate = executeImmediate,
                                                 .ProgressEvent = progressEvent});
}

void TdmQxDBManager::SetDictionaryParams(const QString& dictionaryDir, const QString& iniFileName, TPermaConnector*)
{
    // The folder is normalized first, because FileInFolder concatenates it. The path macro is set
    // to the same folder, so a later ExpandDatabaseName resolves {DictionaryPath} to it.
    dictionaryDir_ = NormalizeFolderPath(dictionaryDir);
    connectionIniFileName_ = FileInFolder(dictionaryDir_, iniFileName);
    SetDictionaryPathMacro(dictionaryDir_);
}

void TdmQxDBManager::UpdateDictionaryParams(const QString& connectionName, const QString& dictionaryDir,
                                            const QString& iniFileName, const TStrings& params)
{
    // Writes each named parameter into the connection's section and leaves the section's other
    // keys as they are. Entries without a name, and Password in any case, are skipped, so no
    // password reaches the file; UpdateFile writes the result to disk.
    TIniFile file(FileInFolder(NormalizeFolderPath(dictionaryDir), iniFileName));
    for (int i = 0; i < params.Count(); ++i) {
        const QString name = params.Names(i);
        if (name.isEmpty() || name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)
            continue;
        file.WriteString(connectionName, name, params.ValueFromIndex(i));
    }
    file.UpdateFile();
}

// ---- Connection -------------------------------------------------------------------------------

void TdmQxDBManager::InitDBParams(const QString& dbConnectionName, bool& poBlobStreamingXML, bool& useAlterTable)
{
    // A reference to the connection's live parameter list, so every change below applies to the
    // connection itself.
    TStringList& params = SQLMetaData_->Params();
    // With no connection name the parameters already loaded are kept; only the FetchAll rule and
    // the two flags below apply.
    if (!dbConnectionName.isEmpty()) {
        // Closes the connection, marks the parameters as not loaded and reloads them from the
        // connection file; a section with no entries raises EIniFileException naming both the
        // connection and the file.
        const auto load = [&] {
            SQLMetaData_->Close();
            SQLMetaData_->SetParamsLoaded(false);
            SQLMetaData_->SetConnectionName(dbConnectionName);
            SQLMetaData_->LoadParamsFromIniFile(connectionIniFileName_);
            if (params.Count() == 0)
                throw EIniFileException(DQxDbManager::MsgErrorIniParams()(dbConnectionName, connectionIniFileName_));
        };
        // The first load gives the driver name. The second load, after the driver is set, puts the
        // file's values back over anything setting the driver did to them.
        load();
        SQLMetaData_->SetDriverName(params.Values(QStringLiteral("DriverName")));
        load();
        params.SetValues(QStringLiteral("Database"), ExpandDatabaseName(params.Values(QStringLiteral("Database"))));
        // The prompt is on only when there is no Password entry at all; an empty entry counts as
        // present here, and OpenDB decides again from the value.
        SQLMetaData_->SetLoginPrompt(params.IndexOfName(QStringLiteral("Password")) < 0);
    }
    // Any value other than exactly "True" (case-sensitive) becomes "False"; "true", for example,
    // turns into "False".
    if (params.Values(QStringLiteral("FetchAll")) != QLatin1String("True"))
        params.SetValues(QStringLiteral("FetchAll"), QStringLiteral("False"));
    // Both flags compare without regard to case: a BlobStreamFormat of "sfxml" counts as XML, and
    // a UseAlterTable of "YES" counts as yes.
    poBlobStreamingXML =
        params.Values(QStringLiteral("BlobStreamFormat")).compare(QLatin1String("sfXML"), Qt::CaseInsensitive) == 0;
    useAlterTable =
        params.Values(QStringLiteral("UseAlterTable")).compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
}

void TdmQxDBManager::OpenDB(const QString& dbConnectionName, bool& poBlobStreamingXML, bool& useAlterTable,
                            const TSQLConnectionLoginEvent& onLoginEvent)
{
    InitDBParams(dbConnectionName, poBlobStreamingXML, useAlterTable);
    // A login handler is installed only when one is given; otherwise any handler set before stays
    // in place.
    if (onLoginEvent) {
        // The answers stay in the connection's parameters (in memory only), so that the
        // reconnections of the long operations need no second login.
        SQLMetaData_->OnLogin = [onLoginEvent](TSQLConnection* connection, TStrings& loginParams) {
            onLoginEvent(connection, loginParams);
            for (const char* key : {"User_Name", "Password"})
                connection->Params().SetValues(QString::fromLatin1(key), loginParams.Values(QString::fromLatin1(key)));
        };
    }
    TStringList& params = SQLMetaData_->Params();
    // The prompt is on for this open only when the password is empty. Finally turns it off whether
    // Open succeeds or throws, so later reconnections such as ReopenMetadata never prompt.
    SQLMetaData_->SetLoginPrompt(params.Values(QStringLiteral("Password")).isEmpty());
    {
        const auto promptOff = Finally([this] { SQLMetaData_->SetLoginPrompt(false); });
        SQLMetaData_->Open();
    }
    // The schema comes from the connection's system and from its parameters, which by now hold any
    // user name stored by the login handler. It goes to the three metadata datasets and to the
    // rows' dataset before they are read again.
    const QString schema = DBManagerSchemaName(GetConnectionSQLType(SQLMetaData_), params);
    for (TVtSQLMetadata* dataSet : {tbTabelle_, tbCampiTabella_, tbIndiciTabella_})
        dataSet->SetSchemaName(schema);
    tbDati_->DataSet()->SetSchemaName(schema);
    ReopenMetadata();
}

void TdmQxDBManager::ReopenMetadata()
{
    // Detaching and attaching again costs far more than the statements between reopens.
    SQLMetaData_->Reconnect();
}

void TdmQxDBManager::SQLMetaDataBeforeConnect()
{
    // Set before every connect, including the reconnects of ReopenMetadata.
    SQLMetaData_->SetKeepConnection(true);
}

void TdmQxDBManager::SQLMetaDataAfterConnect()
{
    // After each connect, tables are ordered by name, columns by position and indexes by name and
    // position.
    tbTabelle_->SetIndexFieldNames(tbTabelle_->META_TABLE_NAME());
    tbCampiTabella_->SetIndexFieldNames(tbCampiTabella_->META_COLUMN_POSITION());
    tbIndiciTabella_->SetIndexFieldNames(tbIndiciTabella_->META_INDEX_NAME_POSITION());
    // The separator used by AddScript: the connection's SQLScriptSeparator, or ";" when that
    // parameter is missing or empty.
    sqlScriptSeparator_ = SQLMetaData_->Params().Values(QStringLiteral("SQLScriptSeparator"));
    if (sqlScriptSeparator_.isEmpty())
        sqlScriptSeparator_ = QStringLiteral(";");
}

void TdmQxDBManager::SQLMetaDataBeforeDisconnect()
{
    // Closing the tables also closes the columns and indexes through tbTabelleBeforeClose.
    tbTabelle_->Close();
    tbDati_->Close();
}

// ---- Browsing the metadata --------------------------------------------------------------------

void TdmQxDBManager::CallBack(TCallBackEvent event)
{
    // Without a handler the event is dropped.
    if (OnCallBackEvent)
        OnCallBackEvent(event);
}

void TdmQxDBManager::tbTabelleAfterOpen()
{
    CallBack(cbTabelleAfterOpen);
}

void TdmQxDBManager::tbCampiTabellaAfterOpen()
{
    CallBack(cbCampiTabellaAfterOpen);
}

void TdmQxDBManager::tbIndiciTabellaAfterOpen()
{
    CallBack(cbIndiciTabellaAfterOpen);
}

void TdmQxDBManager::tbTabelleBeforeClose()
{
    // The details describe the current table, so they go when the list closes.
    tbCampiTabella_->Close();
    tbIndiciTabella_->Close();
}

QString TdmQxDBManager::CurrentTableName() const
{
    // An empty name means there is no current table: tbTabelleAfterScroll then leaves the details
    // closed.
    if (!tbTabelle_->Active() || tbTabelle_->IsEmpty())
        return {};
    return tbTabelle_->FieldByName(tbTabelle_->META_TABLE_NAME())->AsString();
}

void TdmQxDBManager::tbTabelleAfterScroll()
{
    // During a walk nothing is reloaded; SetTablesScrolling(false) reopens the rows afterwards.
    if (tbTabelleScrolling_)
        return;
    const QString name = CurrentTableName();
    for (TVtSQLMetadata* detail : {tbCampiTabella_, tbIndiciTabella_}) {
        detail->Close();
        if (!name.isEmpty()) {
            detail->SetSchemaInfoObjectName(name);
            detail->Open();
        }
    }
    OpenCurrentRows();
}

void TdmQxDBManager::OpenCurrentRows()
{
    // What is shown follows the table chosen, not whether rows were open before: a disconnect
    // or a walk closes them while the rows stay wanted.
    SqlOpenTableRows(tbDati_, CurrentTableName(), rowsShown_);
}

void TdmQxDBManager::FirstTable()
{
    // Open already lands on the first row, so only a dataset that is already open is rewound.
    if (tbTabelle_->Active())
        tbTabelle_->First();
    else
        tbTabelle_->Open();
}

bool TdmQxDBManager::ForEachDictTable(const TMessageFormat<QString>& operation, const TVtProgressEvent& progressEvent,
                                      const std::function<void(const QString& name)>& action)
{
    // The progress event is called once for each catalogue row, whether or not it is a dictionary
    // table, with a step of 1; a false from it ends the walk and returns false. The action runs
    // only for the names IsDictTable accepts, and callers suspend scrolling around the walk.
    for (FirstTable(); !tbTabelle_->Eof(); tbTabelle_->Next()) {
        const QString name = CurrentTableName();
        if (progressEvent && !progressEvent(operation(name), 1))
            return false;
        if (IsDictTable(name, nullptr))
            action(name);
    }
    return true;
}

void TdmQxDBManager::GetSQLTableDef(const QString& tableName, bool& isSQLView, bool& isSQLSP,
                                    TStringList* sqlDefaultValues)
{
    // Leaves VtSQLTable_ holding the table's definition as the database has it: its field and
    // index defs, and default values when a list is given.
    VtSQLTable_->Close();
    isSQLView = false;
    isSQLSP = false;
    const auto notInDatabase = [&] {
        // Whoever reads the table then asks the database for this name, not for the last one.
        VtSQLTable_->SetTableName(tableName);
        VtSQLTable_->FieldDefs().Clear();
        VtSQLTable_->IndexDefs().Clear();
    };
    // When the build scope says the table cannot exist, the defs are cleared and the catalogue is
    // never opened.
    if (!MayHoldTable(tableName)) {
        notInDatabase();
        return;
    }
    const bool wasOpen = tbTabelle_->Active();
    // Opened for this lookup alone, the list need not bring each row it stops on its columns,
    // indexes and data: nobody browses it, and the table found is read below.
    const bool wasScrolling = tbTabelleScrolling_;
    // Closes the list only when it was opened here, and gives back the scrolling flag, on every
    // return or exception.
    const auto closeAgain = Finally([&] {
        if (!wasOpen)
            tbTabelle_->Close();
        tbTabelleScrolling_ = wasScrolling;
    });
    if (!wasOpen) {
        // Scrolling is forced on only when no rows are open, as in a build; with rows open, the
        // list keeps moving the rows it shows. HoldTables records the names while the list is
        // open.
        tbTabelleScrolling_ = wasScrolling || !tbDati_->Active();
        tbTabelle_->Open();
        HoldTables();
    }
    // Matched without regard to case; the name then read from the row keeps the catalogue's own
    // case, so asking for "orders" finds and reads "ORDERS".
    if (!tbTabelle_->Locate(tbTabelle_->META_TABLE_NAME(), tableName, loCaseInsensitive)) {
        notInDatabase();
        return;
    }
    const QString type = tbTabelle_->FieldByName(tbTabelle_->META_TABLE_TYPE())->AsString();
    // A table type of "View" in any case, or of "2", marks a view.
    isSQLView = type.compare(QLatin1String("View"), Qt::CaseInsensitive) == 0 || type == QLatin1String("2");
    const QString name = CurrentTableName();
    VtSQLTable_->SetTableName(name);
    VtSQLTable_->UpdateDefs();
    tbCampiTabella_->Close();
    tbCampiTabella_->SetSchemaInfoObjectName(name);
    tbCampiTabella_->Open();
    // The columns dataset gives the required flags to the field defs that UpdateDefs built.
    tbCampiTabella_->UpdateFieldDefsRequired(VtSQLTable_->FieldDefs());
    // SqlGetIndexDefs fills the index defs only when the metadata is not version 40; otherwise
    // they stay as UpdateDefs left them.
    if (!tbTabelle_->isMetadataVersion40())
        SqlGetIndexDefs(SQLMetaData_, tbTabelle_->SchemaName(), name, true, VtSQLTable_->IndexDefs());
    if (sqlDefaultValues)
        tbCampiTabella_->UpdateDefaultValues(GetConnectionSQLType(SQLMetaData_), *sqlDefaultValues);
}

bool TdmQxDBManager::MayHoldTable(const QString& tableName)
{
    // Opening the tables dataset reads the whole catalogue; a script-only build, which changes
    // nothing, reads it once. An executed build answers from the names of its last read while no
    // statement but its own table creations and index steps ran since (see TablesFollow). An open
    // dataset is left where it stands.
    if (!buildScope_ || tbTabelle_->Active())
        return true;
    // An executed build answers false only when the cached names are in step and lack the name.
    // With Tables {orders}, TablesInStep 5 and StatementsRun() 5, "Customers" gives false; after a
    // sixth statement the same question gives true, so the catalogue is read.
    if (!buildScope_->ScriptOnly) {
        return !buildScope_->Tables || buildScope_->TablesInStep != StatementsRun() ||
               buildScope_->Tables->contains(CaseFoldedText(tableName));
    }
    if (!buildScope_->Tables) {
        // A script-only build reads the catalogue on its first question, with scrolling on so that
        // no details load, and closes it again; every later question is answered from the set.
        const bool wasScrolling = std::exchange(tbTabelleScrolling_, true);
        const auto restore = Finally([&] {
            tbTabelle_->Close();
            tbTabelleScrolling_ = wasScrolling;
        });
        tbTabelle_->Open();
        HoldTables();
    }
    return buildScope_->Tables->contains(CaseFoldedText(tableName));
}

void TdmQxDBManager::HoldTables()
{
    // Outside a build nothing is kept. A script-only build keeps its first read; an executed one
    // replaces its names on every read of the catalogue and stamps them with the current statement
    // count.
    if (!buildScope_ || (buildScope_->ScriptOnly && buildScope_->Tables))
        return;
    QSet<QString> names;
    const bool wasScrolling = std::exchange(tbTabelleScrolling_, true);
    const auto restore = Finally([&] { tbTabelleScrolling_ = wasScrolling; });
    // The walk leaves the cursor at Eof; GetSQLTableDef then Locates the table it wants, so the
    // position lost does not matter there.
    for (tbTabelle_->First(); !tbTabelle_->Eof(); tbTabelle_->Next())
        names.insert(CaseFoldedText(CurrentTableName()));
    buildScope_->Tables = std::move(names);
    buildScope_->TablesInStep = StatementsRun();
}

void TdmQxDBManager::TablesFollow(const QString& made, const std::function<void()>& step)
{
    const quint64 before = StatementsRun();
    // True only in an executed build whose names matched the database when the step began; being
    // true also guarantees buildScope_ is set for the lines after the step.
    const bool inStep =
        buildScope_ && !buildScope_->ScriptOnly && buildScope_->Tables && buildScope_->TablesInStep == before;
    step();
    // When the step itself read the catalogue again, TablesInStep has moved and the fresh names
    // already hold its table.
    if (!inStep || buildScope_->TablesInStep != before)
        return;
    // The step's statements are the table's creation and its indexes, so only the made name is
    // added and the stamp moves on. With before 7 and three statements run, the name joins and the
    // stamp becomes 10; a step that ran none adds no name.
    if (!made.isEmpty() && StatementsRun() != before)
        buildScope_->Tables->insert(CaseFoldedText(made));
    buildScope_->TablesInStep = StatementsRun();
}

// ---- Log and script ---------------------------------------------------------------------------

void TdmQxDBManager::ClearResults()
{
    // UpgradeDatabaseStructure calls this first, so its empty-log test looks only at its own run;
    // the table tally and catalogue names start over too.
    logResult_->Clear();
    sqlScript_->Clear();
    errors_ = 0;
    warnings_ = 0;
    tableTally_ = {};
    catalogueNames_.clear();
}

void TdmQxDBManager::ClearSQLScript()
{
    // Only the script is emptied; the log and the counts stay.
    sqlScript_->Clear();
}

void TdmQxDBManager::AppendMsg(const QString& s)
{
    logResult_->Add(s);
}

void TdmQxDBManager::AppendMsgFmt(const QString& s, const QVariantList& args)
{
    AppendMsg(Format(s, args));
}

void TdmQxDBManager::AppendPrefixed(const QString& prefix, const QString& s)
{
    // Each line reads "prefix: text".
    logResult_->Add(prefix + QStringLiteral(": ") + s);
}

void TdmQxDBManager::AppendError(const QString& s)
{
    AppendPrefixed(DQxDbManager::MsgErrorPrefix(), s);
    // Every error line adds one to the error count, and every warning line to the warning count;
    // ClearResults resets both together with the log.
    ++errors_;
}

void TdmQxDBManager::AppendErrorFmt(const QString& s, const QVariantList& args)
{
    AppendError(Format(s, args));
}

void TdmQxDBManager::AppendWarning(const QString& s)
{
    AppendPrefixed(DQxDbManager::MsgWarningPrefix(), s);
    ++warnings_;
}

void TdmQxDBManager::AppendWarningFmt(const QString& s, const QVariantList& args)
{
    AppendWarning(Format(s, args));
}

namespace {

// A terminator for a Firebird body: one the body does not hold.
QString BodyTerminator(const QString& body)
{
    // The shortest run of carets the body lacks: a body holding "^" and "^^" gets "^^^", so the
    // terminator can never end the body too early.
    QString terminator = QStringLiteral("^");
    while (body.contains(terminator))
        terminator += QLatin1Char('^');
    return terminator;
}

}  // namespace

void TdmQxDBManager::AddScript(const QString& s)
{
    // A Firebird statement holding the separator (a procedure or trigger body) gets its own
    // terminator, so that the script runs as it stands (a separator on a line of its own, "GO",
    // has no terminator command).
    if (GetConnectionSQLType(SQLMetaData_) == TSQLFirebird && sqlScriptSeparator_.size() == 1 &&
        s.contains(sqlScriptSeparator_)) {
        const QString terminator = BodyTerminator(s);
        sqlScript_->Add(QStringLiteral("SET TERM ") + terminator + QLatin1Char(' ') + sqlScriptSeparator_);
        sqlScript_->Add(s);
        sqlScript_->Add(terminator);
        sqlScript_->Add(QStringLiteral("SET TERM ") + sqlScriptSeparator_ + QLatin1Char(' ') + terminator);
        sqlScript_->Add(QString());
        return;
    }
    // Any other statement is followed by the separator on a line of its own and a blank line.
    sqlScript_->Add(s);
    sqlScript_->Add(sqlScriptSeparator_);
    sqlScript_->Add(QString());
}

// ---- Plain table operations -------------------------------------------------------------------

void TdmQxDBManager::EmptySQLTable(const QString& tableName, bool executeImmediate)
{
    CheckPlainTableName(tableName);
    // Scrolling is suspended around the statement and resumed even when it fails.
    SetTablesScrolling(true);
    const auto resume = Finally([this] { SetTablesScrolling(false); });
    AddScript(SqlDeleteAll(SQLMetaData_, tableName, executeImmediate));
}

void TdmQxDBManager::DeleteSQLTable(const QString& tableName, bool executeImmediate)
{
    CheckPlainTableName(tableName);
    // Closing the list also closes its details; Finally reopens the list even when the drop fails,
    // so it is read afresh.
    tbTabelle_->Close();
    const auto reopen = Finally([this] { tbTabelle_->Open(); });
    AddScript(SqlDropTable(SQLMetaData_, tableName, executeImmediate));
}

bool TdmQxDBManager::DeleteDB(const TDbBuildOptions& options)
{
    // No filter: every relation, trigger and table goes.
    const TDbBuildOptions all = options.Unfiltered();
    ReopenMetadata();
    // The results of these first steps are ignored; only the trigger step or a cancelled walk
    // makes the delete return false. Procedures are dropped once with onlySysSP false, before the
    // views, and once with it true, after them.
    ComputeStoredProc(true, false, false, all);
    ComputeViews(true, false, all);
    ComputeStoredProc(true, false, true, all);
    // The relations are dropped here, once.
    ComputeRelations(true, false, all);
    SetTablesScrolling(true);
    // Resumes scrolling on the early returns below as well.
    const auto resume = Finally([this] { SetTablesScrolling(false); });
    if (all.UpdateTriggers && !ComputeTriggers(true, false, all))
        return false;
    // Each dictionary table that the catalogue lists is dropped with its indexes first.
    if (!ForEachDictTable(DQxDbManager::MsgEliminaTabella(), all.ProgressEvent,
                          [&](const QString& name) { AddScript(DropTableIndexesFirst(name, all.ExecuteImmediate)); }))
        return false;
    // On success scrolling resumes before the reconnect, so the catalogue is read again after the
    // drops.
    SetTablesScrolling(false);
    ReopenMetadata();
    return true;
}

bool TdmQxDBManager::EmptyDB(const TDbBuildOptions& options)
{
    const TDbBuildOptions all = options.Unfiltered();
    ReopenMetadata();
    SetTablesScrolling(true);
    const auto resume = Finally([this] { SetTablesScrolling(false); });
    // Relations and triggers, each only when its option is set, are dropped before the rows are
    // deleted and created again afterwards. A false from any step returns at once, and the steps
    // after it do not run.
    if (all.UpdateRelations && !ComputeRelations(true, false, all))
        return false;
    if (all.UpdateTriggers && !ComputeTriggers(true, false, all))
        return false;
    if (!ForEachDictTable(DQxDbManager::MsgSvuotaTabella(), all.ProgressEvent, [&](const QString& name) {
            AddScript(SqlDeleteAll(SQLMetaData_, name, all.ExecuteImmediate));
        }))
        return false;
    if (all.UpdateRelations && !ComputeRelations(false, true, all))
        return false;
    if (all.UpdateTriggers && !ComputeTriggers(false, true, all))
        return false;
    SetTablesScrolling(false);
    ReopenMetadata();
    return true;
}

QString TdmQxDBManager::GetDbVersion(const QString& configTableName, const QString& versionFieldName)
{
    // The field is read from the first row, and the table is closed afterwards even on failure. A
    // missing field, an empty table or an empty value all raise MsgDbVersionNotFound.
    CheckPlainTableName(configTableName);
    VtSQLTable_->Close();
    VtSQLTable_->SetTableName(configTableName);
    QString version;
    {
        const auto close = Finally([this] { VtSQLTable_->Close(); });
        VtSQLTable_->Open();
        if (TField* field = VtSQLTable_->FindField(versionFieldName); field && !VtSQLTable_->IsEmpty())
            version = field->AsString();
    }
    if (version.isEmpty())
        DatabaseError(DQxDbManager::MsgDbVersionNotFound());
    return version;
}

bool TdmQxDBManager::UpgradeDatabaseStructure(const TDbBuildOptions& options)
{
    ClearResults();
    TDbBuildOptions everything = options;
    // Every update and data step is forced on; the upgrade mode, the filters and the other options
    // come from the caller.
    everything.UpdateViews = everything.UpdateSP = everything.UpdateRelations = everything.UpdateTriggers = true;
    everything.ExecuteScriptSQL = true;
    everything.ExecuteTablesToCopy = everything.ExecuteTablesToReplace = everything.ExecuteTablesTranslated = true;
    const bool created = CreateDB(everything);
    // True only when CreateDB succeeds and logs nothing at all, so even a single warning makes it
    // false.
    return created && logResult_->Count() == 0;
}

QString TdmQxDBManager::GetTablesToCopyPathDelim() const
{
    // Joined to the dictionary folder set by SetDictionaryParams; before that call the folder is
    // empty and the path stays relative. The two folders below follow the same rule.
    return dictionaryDir_ + QStringLiteral("TablesToCopy/");
}

QString TdmQxDBManager::GetTablesToReplacePathDelim() const
{
    return dictionaryDir_ + QStringLiteral("TablesToReplace/");
}

QString TdmQxDBManager::GetTablesTranslatedPathDelim() const
{
    return dictionaryDir_ + QStringLiteral("TablesTranslated/");
}

}  // namespace corvix
