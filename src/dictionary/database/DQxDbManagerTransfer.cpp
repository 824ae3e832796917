// The manager's table exports and imports: one table to a data packet file and back, and all
// the dictionary tables of the database to and from a folder of such files.

#include "DQxDbManager.h"

#include "Files.h"
#include "Formats.h"
#include "VtDB.h"
#include "VtDBXpress.h"
#include "VtDbxMetadata.h"
#include "VtStrUtils.h"
#include "WexgGlobal.h"

namespace corvix {

namespace {

// Reads the first column of a COUNT(*) query, so an empty result and a zero count both give false.
// ImportTable uses this to leave a table that already has rows untouched in amAppendIfEmpty mode.
bool TableHasRows(TSQLConnection* connection, const QString& tableName)
{
    const std::unique_ptr<TSQLCommand> count = connection->Prepare(QStringLiteral("SELECT COUNT(*) FROM ") + tableName);
    count->Execute(nullptr);
    const bool rows = count->Next() && count->Value(0).toLongLong() != 0;
    count->Close();
    return rows;
}

// A prepared statement over the source's fields as parameters.
std::unique_ptr<TSQLQuery> PrepareStatement(TSQLConnection* connection, const QString& text)
{
    auto query = std::make_unique<TSQLQuery>();
    query->SetSQLConnection(connection);
    query->SetSQL(text);
    query->Prepare();
    return query;
}

// A source field and the statement's parameter of its name.
struct TFieldParam {
    TField* Field;
    TParam* Param;
};

// The statement's parameters the source's fields fill, typed as the fields, looked up once for
// every row.
std::vector<TFieldParam> FieldParams(const TFields& fields, TParams& params)
{
    // A field is kept only when a parameter has its name, and that parameter takes the field's
    // data type. A field with no such parameter is left out, so each row needs no more name
    // lookups.
    std::vector<TFieldParam> bound;
    for (TField* field : fields) {
        if (TParam* param = params.FindParam(field->FieldName())) {
            param->SetDataType(field->DataType());
            bound.push_back({field, param});
        }
    }
    return bound;
}

// The row's values, as FieldsToParams puts them.
int ExecuteRow(TSQLQuery& query, const std::vector<TFieldParam>& bound)
{
    // Copies the source's current row into the bound parameters and returns ExecSQL's affected-row
    // count, which ImportTable uses to tell whether an update matched a row.
    for (const TFieldParam& item : bound)
        item.Param->SetValue(item.Field->Value());
    return query.ExecSQL();
}

}  // namespace

void TdmQxDBManager::ExportToClientDataSet(const QString& tableName, const QString& fileName)
{
    // The name is checked before any lookup. An invalid name, a view or a stored procedure all
    // stop the export through DatabaseError.
    if (!IsPlainTableName(tableName))
        DatabaseError(WexgGlobal::MsgErrNomeNonValido()(tableName));
    bool isView = false;
    bool isSP = false;
    GetSQLTableDef(tableName, isView, isSP, nullptr);
    if (isView || isSP)
        DatabaseError(DQxDbManager::MsgOperazioneVistaNonConsentita()(tableName));
    // On every way out, including a throwing save, the shared cdsImportExport_ gets its file name
    // cleared and is closed, so the next export or import finds it closed.
    const auto close = Finally([this] {
        cdsImportExport_->SetFileName({});
        cdsImportExport_->Close();
    });
    // NexusDB connections save as dfXML and all others as dfXMLUTF8.
    cdsImportExport_->SaveTableToFile(VtSQLTable_, fileName,
                                      GetConnectionSQLType(SQLMetaData_) == TSQLNexusDB ? dfXML : dfXMLUTF8);
}

bool TdmQxDBManager::ExportXMLTablesFromDB(const QString& dataPumpPath, bool, const TVtProgressEvent& progressEvent)
{
    // Metadata is reopened before the walk. Scrolling is switched on, and the guard switches it
    // off again if an export throws or the walk stops.
    ReopenMetadata();
    SetTablesScrolling(true);
    const auto resume = Finally([this] { SetTablesScrolling(false); });
    // Each file is dataPumpPath + name + ".xml", so the path must end with a delimiter: "/pump/"
    // and CUSTOMERS give "/pump/CUSTOMERS.xml". When ForEachDictTable returns false, this returns
    // false without reopening metadata.
    if (!ForEachDictTable(DQxDbManager::MsgEsportaTabellaXml(), progressEvent, [&](const QString& name) {
            ExportToClientDataSet(name, dataPumpPath + name + QStringLiteral(".xml"));
        }))
        return false;
    SetTablesScrolling(false);
    ReopenMetadata();
    return true;
}

void TdmQxDBManager::ImportFromClientDataSet(const QString& fileName, TVtAppendMode appendMode,
                                             TSQLConnection* connection, bool raiseError)
{
    // The target table is the file name without folder or extension, so "/pump/CUSTOMERS.xml"
    // imports into CUSTOMERS.
    const QString tableName = RemoveFileExt(ExtractFileName(fileName));
    const auto close = Finally([this] {
        cdsImportExport_->SetFileName({});
        cdsImportExport_->Close();
    });
    // Failures in either step are logged under the table name and rethrown. When raiseError is
    // true, a false ImportTable result becomes a DatabaseError carrying the log's text, which the
    // second handler also logs.
    try {
        cdsImportExport_->SetFileName(fileName);
        cdsImportExport_->Open();
    } catch (const Exception&) {
        AppendError(DQxDbManager::MsgCopiaTabellaFallita()(tableName));
        throw;
    }
    try {
        if (!ImportTable(tableName, cdsImportExport_, connection, appendMode) && raiseError)
            DatabaseError(logResult_->Text());
    } catch (const Exception&) {
        AppendMsg(DQxDbManager::MsgCopiaTabellaFallita()(tableName));
        throw;
    }
}

// Returns an empty string when the import may go ahead. Otherwise it returns the first reason
// found: a bad name, a table that is not a dictionary table, or a source field with no column of
// that name in the target's definitions. Extra target columns are allowed.
QString TdmQxDBManager::ImportRefusal(const QString& tableName, TClientDataSet* source, TSQLConnection* connection)
{
    if (!IsPlainTableName(tableName))
        return WexgGlobal::MsgErrNomeNonValido()(tableName);
    if (!IsDictTable(tableName, nullptr))
        return DQxDbManager::MsgErrorImportTable()(tableName);
    TVtSQLTable table;
    table.SetSQLConnection(connection);
    table.SetTableName(tableName);
    table.UpdateDefs();
    for (const TField* field : source->Fields())
        if (!FindCollectionItemByName(table.FieldDefs(), field->FieldName()))
            return Format(VtDbLib::ERR_CAMPO_NON_TROVATO(), {field->FieldName()});
    return {};
}

// lastStatement is empty when the import was refused before any SQL ran.
void TdmQxDBManager::LogImportError(const QString& tableName, const QString& message, const QString& lastStatement)
{
    AppendError(DQxDbManager::MsgImportFileXmlFallito()(tableName));
    AppendMsg(message);
    AppendMsg(lastStatement);
}

bool TdmQxDBManager::ImportTable(const QString& tableName, TClientDataSet* source, TSQLConnection* connection,
                                 TVtAppendMode appendMode)
{
    // A null connection falls back to SQLMetaData_.
    if (!connection)
        connection = SQLMetaData_;
    if (const QString refusal = ImportRefusal(tableName, source, connection); !refusal.isEmpty()) {
        LogImportError(tableName, refusal, {});
        return false;
    }
    // One transaction: a replace keeps all or nothing, the other modes keep the rows written
    // before a failure.
    TDBXTransaction* transaction = connection->InTransaction() ? nullptr : connection->BeginTransaction();
    // The guard reads this flag on every way out. Only a replace starts as rollback, and it is
    // switched to commit at the method's end.
    bool commit = appendMode != amReplace;
    const auto end = Finally([&] {
        if (!transaction)
            return;
        if (commit)
            connection->CommitFreeAndNil(transaction);
        else
            connection->RollbackFreeAndNil(transaction);
    });
    if (appendMode == amReplace)
        connection->ExecuteDirect(QStringLiteral("DELETE FROM ") + tableName);
    // The table already has rows, so nothing is written and the open transaction is committed
    // empty.
    if (appendMode == amAppendIfEmpty && TableHasRows(connection, tableName))
        return true;
    QString lastStatement;
    try {
        // lastStatement always holds the SQL being prepared or run, so a database error is logged
        // together with that SQL.
        lastStatement = BuildInsertStatement(source->Fields(), tableName);
        const std::unique_ptr<TSQLQuery> insert = PrepareStatement(connection, lastStatement);
        std::unique_ptr<TSQLQuery> update;
        // Merge and translation modes first try an update keyed on CLASS and ID.
        // BuildUpdateStatement also receives the mode.
        if (appendMode == amMerge || appendMode == amTranslations) {
            lastStatement = BuildUpdateStatement(source->Fields(), tableName,
                                                 {QStringLiteral("CLASS"), QStringLiteral("ID")}, appendMode);
            update = PrepareStatement(connection, lastStatement);
        }
        const TFields& fields = source->Fields();
        const std::vector<TFieldParam> insertParams = FieldParams(fields, insert->Params());
        const std::vector<TFieldParam> updateParams =
            update ? FieldParams(fields, update->Params()) : std::vector<TFieldParam>();
        // An update affecting at least one row finishes the row. Otherwise amTranslations skips
        // the row and every other mode inserts it. In amMerge, an existing CLASS/ID pair is
        // updated and a new one inserted; modes without an update insert every row.
        for (source->First(); !source->Eof(); source->Next()) {
            bool updated = false;
            if (update) {
                lastStatement = update->SQL();
                updated = ExecuteRow(*update, updateParams) > 0;
            }
            if (!updated && appendMode != amTranslations) {
                lastStatement = insert->SQL();
                ExecuteRow(*insert, insertParams);
            }
        }
    } catch (const EDatabaseError& e) {
        LogImportError(tableName, e.Message(), lastStatement);
        return false;
    }
    commit = true;
    return true;
}

bool TdmQxDBManager::ImportXMLTablesIntoDB(const QString& dataPumpPath, TVtAppendMode appendMode,
                                           const TDbBuildOptions& options)
{
    // Everything uses the unfiltered options, whose progress event reports each file.
    const TDbBuildOptions all = options.Unfiltered();
    const TVtProgressEvent& progressEvent = all.ProgressEvent;
    ReopenMetadata();
    SetTablesScrolling(true);
    const auto resume = Finally([this] { SetTablesScrolling(false); });
    // Each flag is set before its drop, so even a partly failed drop is created again.
    // std::exchange clears the flags, so recreate rebuilds each at most once, whether the end or
    // the guard calls it.
    bool relationsDropped = false;
    bool triggersDropped = false;
    // What was dropped is created again; false when a step failed.
    const auto recreate = [&] {
        bool created = true;
        if (std::exchange(relationsDropped, false))
            created = ComputeRelations(false, true, all);
        if (std::exchange(triggersDropped, false))
            created = ComputeTriggers(false, true, all) && created;
        return created;
    };
    // On every other way out, a failure to create them again is logged.
    const auto restore = Finally([&] {
        try {
            recreate();
        } catch (const Exception& e) {
            AppendError(e.Message());
        }
    });
    // Relations are dropped before triggers. A failed drop returns false, and the guard creates
    // again whatever was flagged.
    if (all.UpdateRelations) {
        relationsDropped = true;
        if (!ComputeRelations(true, false, all))
            return false;
    }
    if (all.UpdateTriggers) {
        triggersDropped = true;
        if (!ComputeTriggers(true, false, all))
            return false;
    }
    TStringList files;
    ListFilesWithPath(files, dataPumpPath + QStringLiteral("*.xml"));
    FirstTable();
    // Files import in listing order with raiseError false, so a refused table is only logged and
    // the next file follows. A progress callback returning false stops the import, and the guard
    // restores relations and triggers.
    for (int i = 0; i < files.Count(); ++i) {
        const QString fileName = files.Strings(i);
        if (progressEvent && !progressEvent(DQxDbManager::MsgImportazioneCds()(fileName), 1))
            return false;
        if (FileExists(fileName))
            ImportFromClientDataSet(fileName, appendMode, nullptr, false);
    }
    // A failed re-creation returns false and skips the final metadata reopen.
    if (!recreate())
        return false;
    SetTablesScrolling(false);
    ReopenMetadata();
    return true;
}

}  // namespace corvix
