// One table at a time: the dictionary's definition against the database's, verified, created, or
// brought up to date through a temporary copy or with ALTER TABLE statements, then its indexes.

#include "DQxDbManager.h"

#include "Formats.h"
#include "VtDB.h"
#include "VtDBXpress.h"
#include "VtDbxMetadata.h"
#include "VtSqlTexts.h"
#include "VtStrUtils.h"
#include "WexgGlobal.h"
#include "db/Params.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

namespace corvix {

namespace {

// A table's temporary copy during a rebuild takes this prefix before the table's name, so ORDERS
// becomes APP_ORDERS. FinishInterruptedRebuild, RebuildTable and DropTablesWithoutPages all find
// the copy by this rule.
const QString kCopyPrefix = QStringLiteral("APP_");
// Longer than any column name the catalogue holds.
constexpr int kMaxColumnName = 80;

// Position of each name, upper-cased; the first of a repeated name.
QHash<QString, int> NamePositions(const TFieldDefs& defs)
{
    // QHash::insert overwrites an existing key, so walking from the end makes the lowest index
    // win. For the names A, B, a this gives A mapped to 0, not 2.
    QHash<QString, int> positions;
    for (int i = defs.Count() - 1; i >= 0; --i)
        positions.insert(defs[i]->Name.toUpper(), i);
    return positions;
}

QString LineOf(const TStringList& lines, int index)
{
    // A defaults list shorter than the fields gives an empty text for the missing positions.
    // ColumnSpec and the comparisons here read that as no default.
    return index < lines.Count() ? lines[index] : QString();
}

bool SameTypeAndSize(const TFieldDef& a, const TFieldDef& b)
{
    // Name and nullability are left out, so ChangeColumns can tell a change of type or size from
    // one of requirement or default only.
    return a.DataType == b.DataType && a.Size == b.Size && a.Precision == b.Precision;
}

bool SameColumns(const TFieldDefs& a, const TFieldDefs& b)
{
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i)
        if (!SameTextNoCase(a[i]->Name, b[i]->Name) || !SameTypeAndSize(*a[i], *b[i]))
            return false;
    return true;
}

// Runs the catalogue query, whose one parameter (if any) is the table's name, and hands over each
// row.
void ReadCatalogue(TVtSQLConnection* connection, const QString& sql, const QString& tableName,
                   const std::function<void(TSQLCommand&)>& row)
{
    TParams params;
    // Without a table name no parameter is created, for queries that read the whole catalogue. The
    // name is upper-cased before it is bound.
    if (!tableName.isEmpty())
        params.CreateParam(ftString, {}, ptInput)->SetValue(tableName.toUpper());
    const std::unique_ptr<TSQLCommand> command = connection->Prepare(sql);
    command->Execute(&params);
    // The command is closed on every exit, including when the row callback throws.
    const auto close = Finally([&command] { command->Close(); });
    while (command->Next())
        row(*command);
}

// The number the catalogue gave the table when it was made, which grows with every table made
// (-1 for a missing table or a database that keeps no such number).
int CatalogueTableId(TVtSQLConnection* connection, const QString& tableName)
{
    // Stays -1 when the connection is not Firebird or no catalogue row matches.
    int id = -1;
    if (GetConnectionSQLType(connection) != TSQLFirebird)
        return id;
    ReadCatalogue(connection, QStringLiteral("SELECT RDB$RELATION_ID FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"),
                  tableName, [&id](TSQLCommand& row) { id = row.Value(0).toInt(); });
    return id;
}

// The tables, upper-cased, that the catalogue holds without the pages their rows need: a drop
// killed at its commit can leave one, which cannot be read. Two reads of the whole catalogue,
// matched here: the page list has no index to look a table up by.
QSet<QString> CatalogueTablesWithoutPages(TVtSQLConnection* connection)
{
    QSet<QString> tables;
    if (GetConnectionSQLType(connection) != TSQLFirebird)
        return tables;
    QSet<int> withPages;
    // First read: every relation id that owns at least one page. Second read: the user tables (no
    // views, no system tables), each kept only when its id is missing from that set.
    ReadCatalogue(connection, QStringLiteral("SELECT DISTINCT RDB$RELATION_ID FROM RDB$PAGES"), {},
                  [&withPages](TSQLCommand& row) { withPages.insert(row.Value(0).toInt()); });
    ReadCatalogue(
        connection,
        QStringLiteral(
            "SELECT TRIM(RDB$RELATION_NAME), RDB$RELATION_ID FROM RDB$RELATIONS WHERE "
            "COALESCE(RDB$RELATION_TYPE, 0) = 0 AND RDB$VIEW_BLR IS NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
        {}, [&](TSQLCommand& row) {
            if (!withPages.contains(row.Value(1).toInt()))
                tables.insert(row.Value(0).toString());
        });
    return tables;
}

// The first column of what the catalogue answers for the table, in order.
QStringList CatalogueNames(TVtSQLConnection* connection, const QString& sql, const QString& tableName)
{
    QStringList names;
    ReadCatalogue(connection, sql, tableName, [&names](TSQLCommand& row) { names << row.Value(0).toString(); });
    return names;
}

// A column of the table as the catalogue has it: its number, which grows with every column added,
// and the column a temporary column stands for (its description; of any other column, the start
// of whatever description it has).
struct TCatalogueColumn {
    QString name;
    int id = 0;
    QString standsFor;
};

QList<TCatalogueColumn> CatalogueColumns(TVtSQLConnection* connection, const QString& tableName)
{
    QList<TCatalogueColumn> columns;
    ReadCatalogue(
        connection,
        QStringLiteral("SELECT TRIM(RDB$FIELD_NAME), RDB$FIELD_ID, TRIM(CAST(SUBSTRING(RDB$DESCRIPTION FROM 1 FOR %1) "
                       "AS VARCHAR(%1))) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ?")
            .arg(kMaxColumnName),
        tableName, [&columns](TSQLCommand& row) {
            columns.append({row.Value(0).toString(), row.Value(1).toInt(), row.Value(2).toString()});
        });
    return columns;
}

// The temporary column of a change of a column's requirement: "F" and the time it was made.
bool IsTemporaryColumn(const QString& name)
{
    // Exactly F followed by 14 digits, the shape of the yyyyMMddHHmmss stamp that
    // ChangeRequirementThroughColumn gives its temporary column.
    static const QRegularExpression pattern(QStringLiteral("^F\\d{14}$"));
    return pattern.match(name).hasMatch();
}

}  // namespace

// ---- Loading and verifying --------------------------------------------------------------------

void TdmQxDBManager::LoadTableDefinitions(const QString& logicalName, const QString& physicalName,
                                          const TDbBuildOptions& options, TLoadedTable& loaded)
{
    // cdsDictDefinition_ is shared by every table and by ReadTableDefs, so its definitions are
    // cleared before each load.
    cdsDictDefinition_->FieldDefs().Clear();
    cdsDictDefinition_->IndexDefs().Clear();
    loaded.dictDefaults.Clear();
    loaded.dbDefaults.Clear();
    LoadDictTableDefs(logicalName, physicalName, cdsDictDefinition_->FieldDefs(), cdsDictDefinition_->IndexDefs(),
                      loaded.dictDefaults, options);
    // Fills VtSQLTable_ with the database's fields and indexes and sets the view and
    // stored-procedure flags. The database defaults go into dbDefaults.
    GetSQLTableDef(physicalName, loaded.isSQLView, loaded.isSQLSP, &loaded.dbDefaults);
    // Whatever GetSQLTableDef reported, the checks and changes that follow treat the object as not
    // being a stored procedure.
    loaded.isSQLSP = false;
    SqlAdjustFieldDefs(SQLMetaData_, cdsDictDefinition_, &loaded.dictDefaults, VtSQLTable_);
}

void TdmQxDBManager::VerifyTable(const QString& logicalName, const QString& physicalName,
                                 const TVtProgressEvent& progressEvent, bool blobStreamingXML, bool multilanguage,
                                 bool forPermaObjects)
{
    // Forwards the separate flags as a TDbBuildOptions, leaving every option not named here at its
    // default.
    VerifyTable(logicalName, physicalName,
                TDbBuildOptions{.ForPermaObjects = forPermaObjects,
                                .Multilanguage = multilanguage,
                                .BlobStreamingXML = blobStreamingXML,
                                .ProgressEvent = progressEvent});
}

void TdmQxDBManager::VerifyTable(const QString& logicalName, const QString& physicalName,
                                 const TDbBuildOptions& options)
{
    try {
        TLoadedTable loaded;
        LoadTableDefinitions(logicalName, physicalName, options, loaded);
        // A table with no fields in the database is missing. The error raised here is caught below
        // like any other check failure.
        if (VtSQLTable_->FieldDefs().Count() == 0)
            DatabaseError(WexgGlobal::MsgErrTabellaNonEsisteInDb()(physicalName) + QStringLiteral("\r\n"));
        CheckFieldDefsEqual(cdsDictDefinition_->FieldDefs(), VtSQLTable_->FieldDefs(), loaded.isSQLView, loaded.isSQLSP,
                            &loaded.dictDefaults, &loaded.dbDefaults, true);
        if (!loaded.isSQLView)
            CheckIndexDefsEqual(cdsDictDefinition_->IndexDefs(), VtSQLTable_->IndexDefs(), loaded.isSQLView,
                                loaded.isSQLSP, true);
    } catch (const EDatabaseError& e) {
        AppendError(DQxDbManager::MsgVerificaTabellaFallita()(physicalName));
        AppendMsg(e.Message());
    }
}

// ---- Creating and upgrading -------------------------------------------------------------------

void TdmQxDBManager::UpdateTable(TUpgradeMode upgradeMode, const QString& logicalName, const QString& physicalName,
                                 const QString& tableSpace, bool forPermaObjects, bool multilanguage,
                                 bool blobStreamingXML, bool executeImmediate, const TVtProgressEvent& progressEvent)
{
    // Packs the separate parameters into TDbBuildOptions and hands over to the overload below.
    UpdateTable(logicalName, physicalName, tableSpace,
                TDbBuildOptions{.UpgradeMode = upgradeMode,
                                .ForPermaObjects = forPermaObjects,
                                .Multilanguage = multilanguage,
                                .BlobStreamingXML = blobStreamingXML,
                                .ExecuteImmediate = executeImmediate,
                                .ProgressEvent = progressEvent});
}

void TdmQxDBManager::UpdateTable(const QString& logicalName, const QString& physicalName, const QString& tableSpace,
                                 const TDbBuildOptions& options)
{
    const bool executeImmediate = options.ExecuteImmediate;
    TIndexDefs dbIndexes;
    TLoadedTable loaded;
    // Whatever path the update takes, the ALTER TABLE report lives only for this one table.
    const auto endReport = Finally([this] { alterReport_.reset(); });
    try {
        // Dictionary views are not made here. Stored procedures return further down, once the
        // definitions are loaded.
        if (IsDictView(physicalName))
            return;
        // The repairs run before the definitions are read. Reading a table left without its pages
        // would stop the engine, and a leftover copy or temporary column would distort the
        // comparison.
        if (executeImmediate)
            FreePagesOfUnmadeTables();
        DropTablesWithoutPages(physicalName, executeImmediate);
        FinishInterruptedRebuild(physicalName, tableSpace, executeImmediate);
        FinishInterruptedColumnChange(physicalName, executeImmediate);
        TFieldDefs dbDefs(nullptr);
        LoadTableDefinitions(logicalName, physicalName, options, loaded);
        // Named members, not a structured binding: the lambdas below capture them.
        TStringList& dictDefaults = loaded.dictDefaults;
        TStringList& dbDefaults = loaded.dbDefaults;
        bool& isSQLView = loaded.isSQLView;
        bool& isSQLSP = loaded.isSQLSP;
        // The database definitions are copied out before VtSQLTable_ is closed and reused by the
        // helpers below.
        dbDefs.Assign(VtSQLTable_->FieldDefs());
        dbIndexes.Assign(VtSQLTable_->IndexDefs());
        VtSQLTable_->Close();
        if (IsDictStoredProc(physicalName))
            return;
        const TFieldDefs& dictDefs = cdsDictDefinition_->FieldDefs();
        // A statement the table adds to the script is a change made (or, with the script only, to make).
        const int scriptLines = sqlScript_->Count();
        bool created = false;
        if (!CheckFieldDefsEqual(dictDefs, dbDefs, isSQLView, isSQLSP, &dictDefaults, &dbDefaults, false)) {
            // A table with no fields in the database is created from the dictionary. Any other
            // difference is altered or rebuilt, depending on the upgrade mode.
            created = dbDefs.Count() == 0;
            if (created) {
                ReopenMetadata();
                if (options.ProgressEvent)
                    options.ProgressEvent(DQxDbManager::MsgCreaStrutturaTabella()(physicalName), 0);
                TablesFollow(physicalName, [&] {
                    AddScript(SqlCreateTable(SQLMetaData_, physicalName, tableSpace, dictDefs, false, &dictDefaults,
                                             executeImmediate));
                });
            } else if (options.UpgradeMode == umAlterTable) {
                if (executeImmediate)
                    alterReport_.emplace().committedAt = StatementsRun();
                AlterTable(physicalName, &dbDefs, &dictDefs, dictDefaults, dbDefaults, executeImmediate, &dbIndexes);
            } else {
                RebuildTable(physicalName, tableSpace, dbDefs, dbIndexes, dictDefaults, dbDefaults, options);
                // The table made anew has none of the dropped table's indexes.
                dbIndexes.Clear();
                if (executeImmediate) {
                    // When executing, the table now exists with whatever indexes its creation
                    // made, so they are read again. When only scripting, dbIndexes stays empty and
                    // every dictionary index is scripted.
                    GetSQLTableDef(physicalName, isSQLView, isSQLSP, nullptr);
                    dbIndexes.Assign(VtSQLTable_->IndexDefs());
                    VtSQLTable_->Close();
                }
            }
        }
        // Indexes are brought up to date in every path, including when the fields already matched.
        TablesFollow({}, [&] { UpdateIndexes(physicalName, dbIndexes, isSQLView, isSQLSP, executeImmediate); });
        // The tally counts created tables, changed tables (those that added script lines) and
        // unchanged tables. Unchanged tables are counted only, not named.
        if (created)
            tableTally_.Created << physicalName;
        else if (sqlScript_->Count() != scriptLines)
            tableTally_.Changed << physicalName;
        else
            ++tableTally_.Unchanged;
    } catch (const EDatabaseError& e) {
        AppendError(DQxDbManager::MsgCreaAggiornaTabellaFallita()(physicalName));
        AppendMsg(e.Message());
        tableTally_.Failed << physicalName;
        // The report exists only for an executed ALTER TABLE. It lists what was kept, what failed
        // and what was left, including indexes still missing.
        if (alterReport_)
            LogAlterReport(physicalName, IndexesToMake(dbIndexes, loaded.isSQLView, loaded.isSQLSP));
    }
}

bool TdmQxDBManager::DatabaseHasTable(const QString& tableName)
{
    bool isSQLView = false;
    bool isSQLSP = false;
    GetSQLTableDef(tableName, isSQLView, isSQLSP, nullptr);
    // A name with no fields, whether missing or not readable, counts as absent.
    const bool found = VtSQLTable_->FieldDefs().Count() > 0;
    VtSQLTable_->Close();
    return found;
}

void TdmQxDBManager::FreePagesOfUnmadeTables()
{
    // Only Firebird keeps the page list, and a build scope frees pages once per build.
    if (GetConnectionSQLType(SQLMetaData_) != TSQLFirebird || (buildScope_ && buildScope_->UnmadeTablesFreed))
        return;
    if (buildScope_)
        buildScope_->UnmadeTablesFreed = true;
    // The numbers still to be given that hold pages of no table, and whether a table of the
    // placeholder's name is there (left by a run killed while freeing them).
    const QString placeholder = QStringLiteral("DBM$FREED_PAGES");
    // The first count is pages whose relation id is at or above the next id the database will give
    // and that belong to no table. The second count is 1 when the placeholder table exists.
    const QString lookup =
        QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM RDB$PAGES P WHERE P.RDB$RELATION_ID >= D.RDB$RELATION_ID AND NOT EXISTS "
            "(SELECT 1 FROM RDB$RELATIONS R WHERE R.RDB$RELATION_ID = P.RDB$RELATION_ID)), (SELECT COUNT(*) FROM "
            "RDB$RELATIONS R WHERE R.RDB$RELATION_NAME = '%1') FROM RDB$DATABASE D")
            .arg(placeholder);
    bool freed = false;
    // Each round gives the next number to a table made and dropped; a bound keeps a catalogue that
    // never stops answering from holding the build.
    for (int round = 0; round < 64; ++round) {
        const std::unique_ptr<TSQLCommand> command = SQLMetaData_->Prepare(lookup);
        command->Execute(nullptr);
        const bool found = command->Next();
        // A query that returns no row counts as nothing left to free.
        const int unmade = found ? command->Value(0).toInt() : 0;
        const bool placeholderLeft = found && command->Value(1).toInt() > 0;
        command->Close();
        if (placeholderLeft)
            SqlDropTable(SQLMetaData_, placeholder, true);
        if (unmade == 0)
            break;
        // Making and dropping the placeholder uses up one id, and with it whatever pages were left
        // under that id. The loop repeats until the count reaches 0 or 64 rounds have run.
        SqlExecInTransaction(SQLMetaData_, QStringLiteral("CREATE TABLE %1 (ID INTEGER)").arg(placeholder));
        SqlDropTable(SQLMetaData_, placeholder, true);
        freed = true;
    }
    if (freed)
        AppendWarning(DQxDbManager::MsgPagineTabellaNonCreata());
}

void TdmQxDBManager::DropTablesWithoutPages(const QString& tableName, bool executeImmediate)
{
    // A build makes none: it reads them once.
    std::optional<QSet<QString>> unscoped;
    // Inside a build the set is read once and shared through buildScope_. Outside one, a local set
    // is read for this call alone.
    std::optional<QSet<QString>>& withoutPages = buildScope_ ? buildScope_->TablesWithoutPages : unscoped;
    if (!withoutPages)
        withoutPages = CatalogueTablesWithoutPages(SQLMetaData_);
    const QString copy = kCopyPrefix + tableName;
    for (const QString& name : {tableName, copy}) {
        // remove() takes each name out of the set, so a later call in the same build does not
        // handle that table again.
        if (!withoutPages->remove(name.toUpper()))
            continue;
        // Reading the table would stop the database engine for the whole program; its rows went
        // with its pages, and any the table held before are in the other one.
        QString stop = DQxDbManager::MsgTabellaSenzaPagine()(name);
        const QString other = name == copy ? tableName : copy;
        // The message points the reader at the partner table (table or copy) only when the
        // catalogue still numbers it.
        if (CatalogueTableId(SQLMetaData_, other) >= 0)
            stop += QStringLiteral("\r\n") + DQxDbManager::MsgRigheInTabellaCopia()(name, other);
        // A script cannot drop the table before reading it, so a run that only writes the script
        // stops here.
        if (!executeImmediate)
            DatabaseError(stop);
        ReopenMetadata();
        try {
            AddScript(SqlDropTable(SQLMetaData_, name, true));
        } catch (const EDatabaseError& e) {
            // A failed drop keeps the explanation of why the table was being dropped ahead of the
            // database's own error.
            DatabaseError(stop + QStringLiteral("\r\n") + e.Message());
        }
        AppendWarning(DQxDbManager::MsgTabellaSenzaPagineEliminata()(name));
    }
}

QString TdmQxDBManager::DropTableIndexesFirst(const QString& tableName, bool executeImmediate)
{
    // In script mode, or on any engine other than Firebird, the plain drop text is returned
    // without reading constraints.
    if (!executeImmediate || GetConnectionSQLType(SQLMetaData_) != TSQLFirebird)
        return SqlDropTable(SQLMetaData_, tableName, executeImmediate);
    // Its foreign keys first, then its primary and unique keys.
    QList<std::pair<QString, bool>> constraints;
    ReadCatalogue(
        SQLMetaData_,
        QStringLiteral("SELECT TRIM(RDB$CONSTRAINT_NAME), TRIM(RDB$CONSTRAINT_TYPE) FROM RDB$RELATION_CONSTRAINTS "
                       "WHERE RDB$RELATION_NAME = ? AND RDB$CONSTRAINT_TYPE IN ('FOREIGN KEY', 'PRIMARY KEY', "
                       "'UNIQUE') ORDER BY CASE RDB$CONSTRAINT_TYPE WHEN 'FOREIGN KEY' THEN 0 ELSE 1 END"),
        tableName, [&constraints](TSQLCommand& row) {
            constraints.append({row.Value(0).toString(), row.Value(1).toString() == QLatin1String("FOREIGN KEY")});
        });
    // Only user indexes that back no constraint. Constraint indexes go with their constraints
    // above.
    const QStringList indexes = CatalogueNames(
        SQLMetaData_,
        QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME) FROM RDB$INDICES I WHERE I.RDB$RELATION_NAME = ? AND "
                       "COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS C "
                       "WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)"),
        tableName);
    // A key goes as the constraint that holds its index.
    const auto dropIndex = [&](const QString& name, bool key) {
        TIndexDef index;
        index.Name = name;
        if (key)
            index.Options = ixPrimary;
        SqlDropIndex(SQLMetaData_, tableName, index, true);
    };
    for (const auto& [name, foreign] : constraints) {
        if (foreign)
            SqlDropForeignKey(SQLMetaData_, {}, tableName, name, true);
        else
            dropIndex(name, true);
    }
    for (const QString& name : indexes)
        dropIndex(name, false);
    // The constraints and indexes have been dropped by now; only the text of the table's drop
    // reaches the caller's script.
    return SqlDropTable(SQLMetaData_, tableName, true);
}

QStringList TdmQxDBManager::PrimaryKeyColumns(const QString& tableName)
{
    QStringList columns;
    // On Firebird the key's columns come from the catalogue in segment order. Elsewhere they come
    // from the ';'-separated Fields of the index marked ixPrimary. Both are upper-cased.
    if (GetConnectionSQLType(SQLMetaData_) == TSQLFirebird) {
        ReadCatalogue(SQLMetaData_,
                      QStringLiteral("SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C JOIN "
                                     "RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME WHERE "
                                     "C.RDB$RELATION_NAME = ? AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY "
                                     "S.RDB$FIELD_POSITION"),
                      tableName, [&columns](TSQLCommand& row) { columns << row.Value(0).toString().toUpper(); });
        return columns;
    }
    TIndexDefs indexes;
    SqlGetIndexDefs(SQLMetaData_, tbTabelle_->SchemaName(), tableName, false, indexes);
    for (int i = 0; i < indexes.Count(); ++i)
        if (indexes[i]->Options.testFlag(ixPrimary))
            for (const QString& column : indexes[i]->Fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                columns << column.trimmed().toUpper();
    return columns;
}

void TdmQxDBManager::ReadTableDefs(const QString& tableName, TFieldDefs& fieldDefs, TStringList* defaults)
{
    bool isSQLView = false;
    bool isSQLSP = false;
    GetSQLTableDef(tableName, isSQLView, isSQLSP, defaults);
    // The table is closed on every exit, including when the adjustment throws.
    const auto close = Finally([this] { VtSQLTable_->Close(); });
    // This overwrites the shared dictionary definitions. UpdateTable calls
    // FinishInterruptedRebuild, which uses this method, before LoadTableDefinitions fills them
    // again.
    cdsDictDefinition_->FieldDefs().Clear();
    cdsDictDefinition_->IndexDefs().Clear();
    SqlAdjustFieldDefs(SQLMetaData_, cdsDictDefinition_, nullptr, VtSQLTable_);
    fieldDefs.Assign(VtSQLTable_->FieldDefs());
}

void TdmQxDBManager::FinishInterruptedRebuild(const QString& tableName, const QString& tableSpace,
                                              bool executeImmediate)
{
    const QString copy = kCopyPrefix + tableName;
    // No leftover copy means no interrupted rebuild to finish.
    if (!DatabaseHasTable(copy))
        return;
    const QString refusal = DQxDbManager::MsgTabellaCopiaEsistente()(copy, tableName);
    // A script changes nothing before it is run: the copy stays, and so does the table.
    if (!executeImmediate)
        DatabaseError(refusal);
    // A rebuild makes the copy after the table and fills it from the table, drops the table, makes
    // it again, fills it from the copy and drops the copy. Each filling is one statement, done whole
    // or not at all, and the catalogue numbers the tables in the order they were made.
    const bool hasTable = DatabaseHasTable(tableName);
    // A missing table keeps the id -1 and 0 rows, so it can never count as made again.
    const int tableId = hasTable ? CatalogueTableId(SQLMetaData_, tableName) : -1;
    const int copyId = CatalogueTableId(SQLMetaData_, copy);
    const int copyRows = SqlRecordCount(SQLMetaData_, copy);
    const int tableRows = hasTable ? SqlRecordCount(SQLMetaData_, tableName) : 0;
    // For example, a copy numbered 140 and a table numbered 150 means the table was made after the
    // copy: the rebuild had already dropped and recreated it.
    const bool tableMadeAgain = copyId >= 0 && tableId > copyId;
    // An empty copy holds nothing the table could lack, whatever state the table is in.
    bool dropCopy = copyRows == 0;
    if (!dropCopy && tableRows > 0) {
        // Both tables hold rows, so the copy can go only when the table's rows are provably the
        // copy's rows.
        if (tableMadeAgain) {
            // Filled from the copy.
            dropCopy = tableRows == copyRows;
        } else if (tableId >= 0 && copyId > tableId) {
            // The copy of this very table, taken before it was dropped.
            TFieldDefs tableDefs(nullptr);
            TFieldDefs copyDefs(nullptr);
            ReadTableDefs(tableName, tableDefs);
            ReadTableDefs(copy, copyDefs);
            // Equal counts plus identical columns mean the copy is a full, unchanged image of the
            // table, which still stands.
            dropCopy = tableRows == copyRows && SameColumns(tableDefs, copyDefs);
        }
        if (!dropCopy)
            DatabaseError(refusal);
    }
    if (dropCopy) {
        ReopenMetadata();
        AddScript(SqlDropTable(SQLMetaData_, copy, true));
        AppendWarning(DQxDbManager::MsgCopiaInterrottaEliminata()(copy, tableName));
        return;
    }
    // The copy holds the only rows: the table was dropped, or made again and left empty. It is made
    // again as it was when copied; the upgrade then goes on from there.
    if (hasTable && !tableMadeAgain)
        DatabaseError(refusal);
    TFieldDefs copyDefs(nullptr);
    TStringList copyDefaults;
    ReadTableDefs(copy, copyDefs, &copyDefaults);
    // A remade but empty table is dropped, with its keys and indexes first, so it can be made
    // again with the copy's old columns.
    if (hasTable) {
        ReopenMetadata();
        AddScript(DropTableIndexesFirst(tableName, true));
    }
    AddScript(SqlCreateTable(SQLMetaData_, tableName, tableSpace, copyDefs, false, &copyDefaults, true));
    AddScript(SqlCopyTableData(SQLMetaData_, copy, tableName, copyDefs, copyDefs, nullptr, true));
    // On Firebird the refill is committed before the copy is dropped, so the rows sit in the table
    // before their last other home goes.
    ScriptCommit();
    ReopenMetadata();
    AddScript(SqlDropTable(SQLMetaData_, copy, true));
    AppendWarning(DQxDbManager::MsgTabellaRifattaDaCopia()(tableName, copy));
}

void TdmQxDBManager::FinishInterruptedColumnChange(const QString& tableName, bool executeImmediate)
{
    if (GetConnectionSQLType(SQLMetaData_) != TSQLFirebird)
        return;
    const QList<TCatalogueColumn> columns = CatalogueColumns(SQLMetaData_, tableName);
    for (const TCatalogueColumn& temp : columns) {
        // A name in the temporary shape without a description names no column, so it is left
        // alone.
        if (!IsTemporaryColumn(temp.name) || temp.standsFor.isEmpty())
            continue;
        const QString name = temp.standsFor;
        // Only an executed run can give the values back. A run that writes a script stops and
        // reports the leftover column.
        if (!executeImmediate)
            DatabaseError(DQxDbManager::MsgColonnaTemporaneaEsistente()(tableName, temp.name, name));
        const auto column = std::find_if(columns.begin(), columns.end(),
                                         [&](const TCatalogueColumn& c) { return SameTextNoCase(c.name, name); });
        const auto run = [&](const QString& sql) {
            ReopenMetadata();
            AddScript(SqlExecScript(SQLMetaData_, sql, true));
        };
        // The temporary column is made with the column's new type and filled from the column;
        // the column is then dropped, added again after it, filled back, and the temporary one goes.
        if (column == columns.end()) {
            run(RenameColumnSQL(tableName, temp.name, name));
        } else {
            // A higher id means the column was added back after the temporary one, so it may lack
            // values. For example, temp id 7 and column id 9 means copy back. Otherwise the column
            // was never dropped and still holds its values.
            if (column->id > temp.id)
                run(CopyColumnSQL(tableName, name, temp.name));
            run(DropColumnSQL(tableName, temp.name));
        }
        AppendWarning(DQxDbManager::MsgColonnaTemporaneaRipresa()(temp.name, tableName, name));
    }
}

void TdmQxDBManager::RebuildTable(const QString& tableName, const QString& tableSpace, const TFieldDefs& dbDefs,
                                  const TIndexDefs& dbIndexes, const TStringList& dictDefaults,
                                  const TStringList& dbDefaults, const TDbBuildOptions& options)
{
    const bool executeImmediate = options.ExecuteImmediate;
    const TVtProgressEvent& progressEvent = options.ProgressEvent;
    const QString copy = kCopyPrefix + tableName;
    // A copy left by an interrupted upgrade may hold the only rows of the table.
    if (DatabaseHasTable(copy))
        DatabaseError(DQxDbManager::MsgTabellaCopiaEsistente()(copy, tableName));
    const TFieldDefs& dictDefs = cdsDictDefinition_->FieldDefs();
    // The new table is made once under the copy's name: a definition the database refuses stops
    // the rebuild while the table is whole.
    if (executeImmediate) {
        ReopenMetadata();
        SqlCreateTable(SQLMetaData_, copy, tableSpace, dictDefs, false, &dictDefaults, true);
        ReopenMetadata();
        SqlDropTable(SQLMetaData_, copy, true);
    }
    // The rows come back by name, a renamed column from its old name.
    TStringList sources;
    // sources starts as the dictionary defaults, padded with empty entries to one per dictionary
    // field. Each pure rename's entry is then set to the old database name, and SqlCopyTableData
    // receives it with both definitions.
    sources.Assign(&dictDefaults);
    while (sources.Count() < dictDefs.Count())
        sources.Add(QString());
    for (int i : PureRenames(dbDefs, dictDefs, dictDefaults, dbDefaults, false))
        sources.SetStrings(i, dbDefs[i]->Name);
    // An empty table needs no copy: it is dropped and made anew directly.
    const bool empty = SqlTableIsEmpty(SQLMetaData_, tableName);
    if (!empty) {
        if (progressEvent)
            progressEvent(DQxDbManager::MsgCreaStrutturaTabella()(tableName), 0);
        // The copy is the table as it was but for its indexes, so that a run killed from here on can
        // make the table again from it.
        AddScript(SqlCreateTable(SQLMetaData_, copy, tableSpace, dbDefs, false, &dbDefaults, executeImmediate));
        // Until the table is dropped it holds the rows: a copy that failed goes.
        auto dropCopy = Finally([&] {
            ReopenMetadata();
            SqlDropTable(SQLMetaData_, copy, executeImmediate);
        });
        AddScript(SqlCopyTableData(SQLMetaData_, tableName, copy, dbDefs, dbDefs, nullptr, executeImmediate));
        // The rows are committed in the copy before the original is dropped.
        ScriptCommit();
        ReopenMetadata();
        AddScript(DropTableIndexesFirst(tableName, executeImmediate));
        // From here the copy may hold the only rows, so it must stay even if a later step throws.
        dropCopy.Dismiss();
    } else {
        ReopenMetadata();
        AddScript(DropTableIndexesFirst(tableName, executeImmediate));
    }
    bool created = false;
    try {
        AddScript(
            SqlCreateTable(SQLMetaData_, tableName, tableSpace, dictDefs, false, &dictDefaults, executeImmediate));
        // created tells RestoreTable whether a new table stands in the way and must be dropped
        // first.
        created = true;
        if (!empty) {
            AddScript(SqlCopyTableData(SQLMetaData_, copy, tableName, dbDefs, dictDefs, &sources, executeImmediate));
            ScriptCommit();
        }
    } catch (const EDatabaseError& e) {
        QString message = e.Message();
        try {
            RestoreTable(tableName, copy, tableSpace, dbDefs, dbIndexes, dbDefaults, created, empty);
            message += QStringLiteral("\r\n") + DQxDbManager::MsgTabellaRipristinata()(tableName);
        } catch (const Exception& restoreError) {
            message += QStringLiteral("\r\n") + restoreError.Message();
            if (!empty)
                message += QStringLiteral("\r\n") + DQxDbManager::MsgRigheInTabellaCopia()(tableName, copy);
        }
        DatabaseError(message);
    }
    // Reached only when the new table was made and refilled, so the copy is no longer needed.
    if (!empty) {
        ReopenMetadata();
        AddScript(SqlDropTable(SQLMetaData_, copy, executeImmediate));
    }
}

void TdmQxDBManager::RestoreTable(const QString& tableName, const QString& copy, const QString& tableSpace,
                                  const TFieldDefs& dbDefs, const TIndexDefs& dbIndexes, const TStringList& dbDefaults,
                                  bool created, bool empty)
{
    ReopenMetadata();
    // A new table made before the failure is dropped, with its keys and indexes, so the old
    // definition can be made again under the same name.
    if (created && DatabaseHasTable(tableName)) {
        ReopenMetadata();
        DropTableIndexesFirst(tableName, true);
    }
    ReopenMetadata();
    SqlCreateTable(SQLMetaData_, tableName, tableSpace, dbDefs, false, &dbDefaults, true);
    if (!empty)
        SqlCopyTableData(SQLMetaData_, copy, tableName, dbDefs, dbDefs, nullptr, true);
    // The copy was made without indexes, so the old ones are recreated from dbIndexes after the
    // rows are in.
    for (int i = 0; i < dbIndexes.Count(); ++i)
        SqlCreateIndex(SQLMetaData_, tableName, *dbIndexes[i], true);
    if (!empty) {
        ReopenMetadata();
        SqlDropTable(SQLMetaData_, copy, true);
    }
}

QList<const TIndexDef*> TdmQxDBManager::IndexesToMake(const TIndexDefs& dbIndexes, bool isSQLView, bool isSQLSP) const
{
    const TIndexDefs& dictIndexes = cdsDictDefinition_->IndexDefs();
    QList<const TIndexDef*> indexes;
    // When the two index sets match, nothing is made. Otherwise each dictionary index that is
    // missing by name, or that differs, is listed.
    if (CheckIndexDefsEqual(dictIndexes, dbIndexes, isSQLView, isSQLSP, false))
        return indexes;
    for (int i = 0; i < dictIndexes.Count(); ++i) {
        const TIndexDef* existing = FindIndexDefByName(dbIndexes, dictIndexes[i]->Name);
        if (!existing || !CompareIndexDefs(*dictIndexes[i], *existing).isEmpty())
            indexes << dictIndexes[i];
    }
    return indexes;
}

void TdmQxDBManager::UpdateIndexes(const QString& tableName, const TIndexDefs& dbIndexes, bool isSQLView, bool isSQLSP,
                                   bool executeImmediate)
{
    for (const TIndexDef* index : IndexesToMake(dbIndexes, isSQLView, isSQLSP)) {
        AlterChange(DQxDbManager::MsgCreazioneIndice()(index->Name), {}, [&] {
            // An index that exists under the same name but differs is dropped first, so the create
            // does not clash with it.
            if (FindIndexDefByName(dbIndexes, index->Name))
                AddScript(SqlDropIndex(SQLMetaData_, tableName, *index, executeImmediate));
            AddScript(SqlCreateIndex(SQLMetaData_, tableName, *index, executeImmediate));
        });
    }
}

// ---- ALTER TABLE ------------------------------------------------------------------------------

void TdmQxDBManager::AlterTable(const QString& tableName, const TFieldDefs* dbDefs, const TFieldDefs* dictDefs,
                                const TStringList& dictDefaults, const TStringList& dbDefaults, bool executeImmediate,
                                TIndexDefs* dbIndexes)
{
    // Null definitions are rejected before any transaction starts.
    if (!dbDefs || !dictDefs)
        throw Exception(
            QStringLiteral("Unable to evolve field definition: source or destination definitions are missing"));
    if (alterReport_)
        alterReport_->planned = AlterPlan(*dbDefs, *dictDefs, dictDefaults, dbDefaults);
    // Without execution there is nothing to commit: the script alone is written.
    if (executeImmediate)
        StartAlterTransaction();
    // Any throw rolls back the uncommitted part. Steps already committed by CommitAndRestart stay
    // in the database.
    auto rollback = Finally([this] { RollbackAlterTransaction(); });
    // The renames below change the names of this copy.
    TFieldDefs db(nullptr);
    db.Assign(*dbDefs);
    // Renames run first so that add, drop and change find columns under their new names. Adds are
    // committed before drops, so a failing drop cannot undo them.
    RenameColumns(tableName, db, *dictDefs, dictDefaults, dbDefaults, executeImmediate);
    AddColumns(tableName, db, *dictDefs, dictDefaults, executeImmediate);
    CommitAndRestart(executeImmediate);
    DropColumns(tableName, db, *dictDefs, dbDefaults, executeImmediate, dbIndexes);
    ChangeColumns(tableName, db, *dictDefs, dictDefaults, dbDefaults, executeImmediate, dbIndexes);
    rollback.Dismiss();
    CommitAlterTransaction();
}

QList<int> TdmQxDBManager::PureRenames(const TFieldDefs& dbDefs, const TFieldDefs& dictDefs,
                                       const TStringList& dictDefaults, const TStringList& dbDefaults,
                                       bool forAlter) const
{
    if (dbDefs.Count() != dictDefs.Count() ||
        (forAlter && RenameColumnSQL(QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("B")).isEmpty()))
        return {};
    const QHash<QString, int> dbNames = NamePositions(dbDefs);
    const QHash<QString, int> dictNames = NamePositions(dictDefs);
    QList<int> renames;
    for (int i = 0; i < dictDefs.Count(); ++i) {
        const TFieldDef& dictDef = *dictDefs[i];
        const TFieldDef& dbDef = *dbDefs[i];
        if (SameTextNoCase(dictDef.Name, dbDef.Name))
            continue;
        // A name found elsewhere is a moved or new column, not a rename.
        if (dbNames.contains(dictDef.Name.toUpper()) || dictNames.contains(dbDef.Name.toUpper()))
            return {};
        TFieldDef renamed;
        renamed.Assign(&dictDef);
        renamed.Name = dbDef.Name;
        // The dictionary field, given the database name, must match the database field exactly.
        // Otherwise the column changed as well as being renamed.
        if (!CompareFieldDefs(renamed, dbDef, i, false, false, LineOf(dictDefaults, i), LineOf(dbDefaults, i))
                 .isEmpty())
            return {};
        renames << i;
    }
    return renames;
}

void TdmQxDBManager::RenameColumns(const QString& tableName, TFieldDefs& dbDefs, const TFieldDefs& dictDefs,
                                   const TStringList& dictDefaults, const TStringList& dbDefaults,
                                   bool executeImmediate)
{
    for (int i : PureRenames(dbDefs, dictDefs, dictDefaults, dbDefaults, true)) {
        const QString oldName = dbDefs[i]->Name;
        const QString newName = dictDefs[i]->Name;
        AlterChange(DQxDbManager::MsgRidenominazioneCampo()(oldName, newName), {}, [&] {
            ExecuteColumnStatement(QStringLiteral("RenameColumn"), oldName,
                                   RenameColumnSQL(tableName, oldName, newName), executeImmediate, true);
        });
        // The local copy takes the new name, so the later steps see the column as already renamed.
        dbDefs[i]->Name = newName;
    }
}

void TdmQxDBManager::AddColumns(const QString& tableName, const TFieldDefs& dbDefs, const TFieldDefs& dictDefs,
                                const TStringList& dictDefaults, bool executeImmediate)
{
    const bool msSql = GetConnectionSQLType(SQLMetaData_) == TSQLMsSQL;
    const QHash<QString, int> dbNames = NamePositions(dbDefs);
    for (int i = 0; i < dictDefs.Count(); ++i) {
        const TFieldDef& field = *dictDefs[i];
        if (dbNames.contains(field.Name.toUpper()))
            continue;
        AlterChange(DQxDbManager::MsgAggiuntaCampo()(field.Name), {}, [&] {
            const QString defaultValue = LineOf(dictDefaults, i);
            const TColumnSpec parts = ColumnSpec(&field, false, defaultValue);
            ExecuteColumnStatement(
                QStringLiteral("AddColumn"), field.Name,
                AddColumnSQL(tableName, field.Name, parts.typeText, parts.defaultText, parts.nullText),
                executeImmediate, true);
            // On MS SQL the default is set by a separate statement, committed on its own. NOT NULL
            // is applied after the column exists.
            if (msSql && !defaultValue.isEmpty()) {
                AddScriptIfAny(SetColumnDefault(field.Name, tableName, defaultValue, field.DataType, executeImmediate));
                CommitAndRestart(executeImmediate);
            }
            if (msSql && field.Required())
                ExecuteColumnStatement(QStringLiteral("SetNotNull"), field.Name, SetNotNullSQL(tableName, field.Name),
                                       executeImmediate, true);
        });
    }
}

void TdmQxDBManager::DropColumns(const QString& tableName, const TFieldDefs& dbDefs, const TFieldDefs& dictDefs,
                                 const TStringList& dbDefaults, bool executeImmediate, TIndexDefs* dbIndexes)
{
    const bool msSql = GetConnectionSQLType(SQLMetaData_) == TSQLMsSQL;
    const QHash<QString, int> dictNames = NamePositions(dictDefs);
    for (int i = 0; i < dbDefs.Count(); ++i) {
        const QString name = dbDefs[i]->Name;
        if (dictNames.contains(name.toUpper()))
            continue;
        AlterChange(DQxDbManager::MsgEliminazioneCampo()(name), {}, [&] {
            // The default's constraint holds the column.
            if (msSql && !LineOf(dbDefaults, i).isEmpty())
                AddScriptIfAny(DropColumnDefault(name, tableName, executeImmediate));
            // Indexes that use the column are dropped first, each removed from dbIndexes so
            // UpdateIndexes later sees it as missing.
            DropIndexesOnColumn(tableName, name, dbIndexes, executeImmediate);
            ExecuteColumnStatement(QStringLiteral("DropColumn"), name, DropColumnSQL(tableName, name), executeImmediate,
                                   true);
        });
    }
}

void TdmQxDBManager::ChangeColumns(const QString& tableName, const TFieldDefs& dbDefs, const TFieldDefs& dictDefs,
                                   const TStringList& dictDefaults, const TStringList& dbDefaults,
                                   bool executeImmediate, TIndexDefs* dbIndexes)
{
    const QHash<QString, int> dictNames = NamePositions(dictDefs);
    for (int i = 0; i < dbDefs.Count(); ++i) {
        const TFieldDef& dbDef = *dbDefs[i];
        // Columns absent from the dictionary were dropped above and are skipped here.
        const int position = dictNames.value(dbDef.Name.toUpper(), -1);
        if (position < 0)
            continue;
        const TFieldDef& dictDef = *dictDefs[position];
        const QString name = dbDef.Name;
        const QString dictDefault = LineOf(dictDefaults, position);
        const QString dbDefault = LineOf(dbDefaults, i);
        if (CompareFieldDefs(dictDef, dbDef, i, false, false, dictDefault, dbDefault).isEmpty())
            continue;
        // A change of type the database refuses to ALTER is made by a copy of the table.
        AlterChange(DQxDbManager::MsgModificaCampo()(name), SameTypeAndSize(dictDef, dbDef) ? QString() : name, [&] {
            ChangeColumn(tableName, dbDef, dictDef, dbDefault, dictDefault, executeImmediate, dbIndexes);
        });
    }
}

void TdmQxDBManager::ChangeColumn(const QString& tableName, const TFieldDef& dbDef, const TFieldDef& dictDef,
                                  const QString& dbDefault, const QString& dictDefault, bool executeImmediate,
                                  TIndexDefs* dbIndexes)
{
    const TSQLType sqlType = GetConnectionSQLType(SQLMetaData_);
    const QString name = dbDef.Name;
    const bool requiredDiffers = dictDef.Required() != dbDef.Required();
    // On Firebird a change of requirement goes through a temporary column and returns here, so the
    // type and default are handled by that route too.
    if (requiredDiffers && sqlType == TSQLFirebird) {
        // The column is made anew with the dictionary's type and default.
        ChangeRequirementThroughColumn(tableName, dbDef, dictDef, dbDefault, dictDefault, executeImmediate, dbIndexes);
        return;
    }
    if (requiredDiffers)
        ExecuteColumnStatement(QStringLiteral("ModifyNull"), name, ModifyNullSQL(tableName, name, dictDef),
                               executeImmediate, false);
    if (!SameTypeAndSize(dictDef, dbDef))
        ExecuteColumnStatement(QStringLiteral("ModifyType"), name, ModifyTypeSQL(tableName, name, dictDef),
                               executeImmediate, false);
    const auto replaceDefault = [&](const QString& oldDefault) {
        if (!oldDefault.isEmpty())
            AddScriptIfAny(DropColumnDefault(name, tableName, executeImmediate));
        if (!dictDefault.isEmpty())
            AddScriptIfAny(SetColumnDefault(name, tableName, dictDefault, dictDef.DataType, executeImmediate));
    };
    // A different default drops the old one, if any, then sets the dictionary's one, if any.
    if (!SameDefaultValue(dictDefault, dbDefault))
        replaceDefault(dbDefault);
    // On MS SQL, after a requirement change, the dictionary default is dropped and set again. This
    // runs even when it equalled the old default.
    if (sqlType == TSQLMsSQL && requiredDiffers && !dictDefault.isEmpty())
        replaceDefault(dictDefault);
    if (sqlType == TSQLMsSQL && dictDef.Required())
        ExecuteColumnStatement(QStringLiteral("SetNotNull"), name, SetNotNullSQL(tableName, name), executeImmediate,
                               true);
}

void TdmQxDBManager::ChangeRequirementThroughColumn(const QString& tableName, const TFieldDef& dbDef,
                                                    const TFieldDef& dictDef, const QString& dbDefault,
                                                    const QString& dictDefault, bool executeImmediate,
                                                    TIndexDefs* dbIndexes)
{
    const QString name = dbDef.Name;
    if (dictDef.Required()) {
        // A column becoming required is refused while any row holds NULL in it, before anything is
        // changed.
        const int nulls =
            SqlRecordCount(SQLMetaData_, tableName + QStringLiteral(" WHERE ") + name + QStringLiteral(" IS NULL"));
        if (nulls > 0)
            DatabaseError(DQxDbManager::MsgCampoConValoriNull()(tableName, name, nulls));
    }
    // The temporary name is F plus the current time to the second, the shape IsTemporaryColumn
    // recognises.
    const QString temp = QLatin1Char('F') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const auto run = [&](const QString& stepName, const QString& sql) {
        ExecuteColumnStatement(stepName, name, sql, executeImmediate, true);
    };
    // The column is added without its NOT NULL, which the rows would break before they are
    // copied back; the requirement follows.
    bool added = false;
    const auto addFromTemp = [&](const TFieldDef& def, const QString& defaultValue) {
        const TColumnSpec parts = ColumnSpec(&def, true, defaultValue);
        // The column is added without a null clause. addFromTemp then copies the values back,
        // commits on Firebird, and adds NOT NULL only when the definition is required.
        run(QStringLiteral("AddColumn"), AddColumnSQL(tableName, name, parts.typeText, parts.defaultText, {}));
        added = true;
        run(QStringLiteral("CopyColumn"), CopyColumnSQL(tableName, name, temp));
        ScriptCommit();
        if (def.Required())
            run(QStringLiteral("SetNotNull"), SetNotNullSQL(tableName, name));
    };
    bool tempAdded = false;
    bool dropped = false;
    // A failure once the column is dropped puts it back as it was, from the temporary column;
    // the temporary column goes in any case.
    auto undo = Finally([&] {
        if (dropped) {
            if (added)
                run(QStringLiteral("DropColumn"), DropColumnSQL(tableName, name));
            addFromTemp(dbDef, dbDefault);
        }
        if (tempAdded)
            run(QStringLiteral("DropColumn"), DropColumnSQL(tableName, temp));
    });
    const TColumnSpec dictSpec = ColumnSpec(&dictDef, true, dictDefault);
    // restart is false, so the add is committed together with the description below.
    ExecuteColumnStatement(QStringLiteral("AddColumn"), name,
                           AddColumnSQL(tableName, temp, dictSpec.typeText, dictSpec.defaultText, {}), executeImmediate,
                           false);
    // The temporary column names the column it stands for, in the same commit: a run killed from
    // here on leaves the next one what it needs to give the values back.
    if (executeImmediate)
        SQLMetaData_->ExecuteDirect(
            QStringLiteral("COMMENT ON COLUMN %1.%2 IS '%3'").arg(tableName, temp, QString(name).replace('\'', "''")));
    CommitAndRestart(executeImmediate);
    // Set only after the commit, so the undo never drops a temporary column that was rolled back.
    tempAdded = true;
    run(QStringLiteral("CopyColumn"), CopyColumnSQL(tableName, temp, name));
    ScriptCommit();
    DropIndexesOnColumn(tableName, name, dbIndexes, executeImmediate);
    run(QStringLiteral("DropColumn"), DropColumnSQL(tableName, name));
    // From here a failure must rebuild the column from the temporary one, which the undo does.
    dropped = true;
    addFromTemp(dictDef, dictDefault);
    // The column is back with its new definition, so only the temporary column is left to drop.
    undo.Dismiss();
    run(QStringLiteral("DropColumn"), DropColumnSQL(tableName, temp));
}

QStringList TdmQxDBManager::AlterPlan(const TFieldDefs& dbDefs, const TFieldDefs& dictDefs,
                                      const TStringList& dictDefaults, const TStringList& dbDefaults) const
{
    QStringList plan;
    QStringList dbNames;
    for (int i = 0; i < dbDefs.Count(); ++i)
        dbNames << dbDefs[i]->Name;
    const QList<int> renames = PureRenames(dbDefs, dictDefs, dictDefaults, dbDefaults, true);
    // Renames are applied to dbNames first, matching AlterTable's order, so adds and drops compare
    // the renamed list.
    for (int i : renames) {
        plan << DQxDbManager::MsgRidenominazioneCampo()(dbNames[i], dictDefs[i]->Name);
        dbNames[i] = dictDefs[i]->Name;
    }
    const QHash<QString, int> dictPositions = NamePositions(dictDefs);
    QSet<QString> dbUpper;
    for (const QString& name : std::as_const(dbNames))
        dbUpper.insert(name.toUpper());
    for (int i = 0; i < dictDefs.Count(); ++i)
        if (!dbUpper.contains(dictDefs[i]->Name.toUpper()))
            plan << DQxDbManager::MsgAggiuntaCampo()(dictDefs[i]->Name);
    for (const QString& name : std::as_const(dbNames))
        if (!dictPositions.contains(name.toUpper()))
            plan << DQxDbManager::MsgEliminazioneCampo()(name);
    for (int i = 0; i < dbDefs.Count(); ++i) {
        const int position = dictPositions.value(dbNames[i].toUpper(), -1);
        // A rename was checked to be the same column apart from its name, so it plans no change.
        if (position < 0 || renames.contains(i))
            continue;
        if (!CompareFieldDefs(*dictDefs[position], *dbDefs[i], i, false, false, LineOf(dictDefaults, position),
                              LineOf(dbDefaults, i))
                 .isEmpty())
            plan << DQxDbManager::MsgModificaCampo()(dbNames[i]);
    }
    return plan;
}

void TdmQxDBManager::AlterChange(const QString& change, const QString& field, const std::function<void()>& run)
{
    // Without a report, which means script mode or an upgrade other than ALTER TABLE, the step
    // just runs.
    if (!alterReport_) {
        run();
        return;
    }
    // failing is set before running. If the step throws, it stays set and names the change that
    // failed.
    alterReport_->failing = change;
    alterReport_->failingField = field;
    run();
    alterReport_->failing.clear();
    alterReport_->failingField.clear();
    // Made when nothing ran since the last commit, or when it ran in a transaction of its own.
    if (StatementsRun() == alterReport_->committedAt || !SQLMetaData_->InTransaction())
        alterReport_->made << change;
    else
        alterReport_->pending.append({change, field});
}

void TdmQxDBManager::CommitAlterChanges()
{
    try {
        SQLMetaData_->Commit();
    } catch (...) {
        // A change whose error waits for its commit fails there, with any other pending one.
        if (alterReport_ && alterReport_->failing.isEmpty()) {
            QStringList changes;
            QStringList fields;
            for (const auto& [change, field] : std::as_const(alterReport_->pending)) {
                changes << change;
                if (!field.isEmpty())
                    fields << field;
            }
            alterReport_->failing = changes.join(QStringLiteral(", "));
            alterReport_->failingField = fields.join(QStringLiteral(", "));
        }
        throw;
    }
    if (!alterReport_)
        return;
    for (const auto& [change, field] : std::as_const(alterReport_->pending))
        alterReport_->made << change;
    alterReport_->pending.clear();
    // All pending changes are now made. committedAt moves to the current count for the next
    // AlterChange check.
    alterReport_->committedAt = StatementsRun();
}

void TdmQxDBManager::LogAlterReport(const QString& tableName, const QList<const TIndexDef*>& indexesLeft)
{
    // Callers must check alterReport_ first: UpdateTable calls this only when the report exists.
    const TAlterReport& report = *alterReport_;
    const QSet<QString> made(report.made.begin(), report.made.end());
    QStringList notDone;
    const auto left = [&](const QString& change) {
        // For example, with planned A, B, C, A made and B failing, only C is reported as not done.
        // Indexes still to make are checked the same way.
        if (change != report.failing && !made.contains(change))
            notDone << change;
    };
    for (const QString& change : report.planned)
        left(change);
    for (const TIndexDef* index : indexesLeft)
        left(DQxDbManager::MsgCreazioneIndice()(index->Name));
    const QString separator = QStringLiteral(", ");
    AppendMsg(DQxDbManager::MsgModificheEseguite()(
        tableName, made.isEmpty() ? DQxDbManager::MsgNessunaModifica() : report.made.join(separator)));
    if (!report.failing.isEmpty())
        AppendMsg(DQxDbManager::MsgModificaFallita()(tableName, report.failing));
    if (!notDone.isEmpty())
        AppendMsg(DQxDbManager::MsgModificheNonEseguite()(tableName, notDone.join(separator)));
    if (!report.failingField.isEmpty())
        AppendMsg(DQxDbManager::MsgModificaTramiteCopia()(report.failingField));
}

void TdmQxDBManager::DropIndexesOnColumn(const QString& tableName, const QString& columnName, TIndexDefs* dbIndexes,
                                         bool executeImmediate)
{
    if (!dbIndexes)
        return;
    // The loop walks backwards because Delete shifts later entries. Each index dropped is
    // committed on its own.
    for (int i = dbIndexes->Count() - 1; i >= 0; --i) {
        if (!SplitFieldNames((*dbIndexes)[i]->Fields).contains(columnName, Qt::CaseInsensitive))
            continue;
        AddScript(SqlDropIndex(SQLMetaData_, tableName, *(*dbIndexes)[i], executeImmediate));
        dbIndexes->Delete(i);
        CommitAndRestart(executeImmediate);
    }
}

void TdmQxDBManager::ExecuteColumnStatement(const QString& step, const QString& columnName, const QString& sql,
                                            bool executeImmediate, bool restart)
{
    // An empty statement means the dialect has no text for this step, which is raised as a
    // database error.
    if (sql.isEmpty())
        DatabaseError(DQxDbManager::MsgIstruzioneNonDisponibile()(step, columnName,
                                                                  SQLTypeToStr(GetConnectionSQLType(SQLMetaData_))));
    AddScript(SqlExecScript(SQLMetaData_, sql, executeImmediate));
    if (restart)
        CommitAndRestart(executeImmediate);
}

void TdmQxDBManager::ScriptCommit()
{
    // Only Firebird scripts get a COMMIT line, separating a statement's effects from what follows.
    if (GetConnectionSQLType(SQLMetaData_) == TSQLFirebird)
        AddScript(QStringLiteral("COMMIT"));
}

void TdmQxDBManager::AddScriptIfAny(const QString& sql)
{
    if (!sql.isEmpty())
        AddScript(sql);
}

// ---- Column statements ------------------------------------------------------------------------

TdmQxDBManager::TColumnSpec TdmQxDBManager::ColumnSpec(const TFieldDef* field, bool noNullClause,
                                                       const QString& defaultValue) const
{
    if (!field)
        throw Exception(WexgGlobal::MsgErrorFieldDefNotAssigned());
    const TSQLType sqlType = GetConnectionSQLType(SQLMetaData_);
    TColumnSpec parts;
    parts.typeText = GetSQLFieldType(field->DataType, sqlType, field->Size, field->Precision);
    if (!defaultValue.isEmpty())
        parts.defaultText = QStringLiteral("default ") + defaultValue;
    // With noNullClause the null text stays empty. Otherwise it is " not null" for a required
    // field, or the dialect's OptionalColumnNull text.
    if (!noNullClause)
        parts.nullText =
            field->Required() ? QStringLiteral(" not null") : QString::fromLatin1(SqlTexts(sqlType).OptionalColumnNull);
    return parts;
}

QString TdmQxDBManager::AddColumnSQL(const QString& tableName, const QString& columnName, const QString& typeText,
                                     const QString& defaultText, const QString& nullText) const
{
    return FillSqlText(SqlTexts(GetConnectionSQLType(SQLMetaData_)).AddColumn,
                       {tableName, columnName, typeText, defaultText, nullText});
}

QString TdmQxDBManager::RenameColumnSQL(const QString& tableName, const QString& oldName, const QString& newName) const
{
    return FillSqlText(SqlTexts(GetConnectionSQLType(SQLMetaData_)).RenameColumn, {tableName, oldName, newName});
}

QString TdmQxDBManager::DropColumnSQL(const QString& tableName, const QString& columnName) const
{
    return FillSqlText(SqlTexts(GetConnectionSQLType(SQLMetaData_)).DropColumn, {tableName, columnName});
}

QString TdmQxDBManager::CopyColumnSQL(const QString& tableName, const QString& target, const QString& source) const
{
    return FillSqlText(SqlTexts(GetConnectionSQLType(SQLMetaData_)).CopyColumn, {tableName, target, source});
}

QString TdmQxDBManager::SetNotNullSQL(const QString& tableName, const QString& columnName) const
{
    const char* text = SqlTexts(GetConnectionSQLType(SQLMetaData_)).SetNotNull;
    // A system that names the column's type again takes it from the dictionary's definition.
    QString typeText;
    // Dialects whose SetNotNull text has a %3 get the type from the dictionary field of that name,
    // and throw when it is absent.
    if (text && QByteArrayView(text).contains("%3")) {
        const int position = cdsDictDefinition_->FieldDefs().IndexOf(columnName);
        if (position < 0)
            throw Exception(WexgGlobal::MsgErrorRetrievingFieldInfo()(tableName, columnName));
        typeText = ColumnSpec(cdsDictDefinition_->FieldDefs()[position], false, {}).typeText;
    }
    return FillSqlText(text, {tableName, columnName, typeText});
}

QString TdmQxDBManager::ModifyNullSQL(const QString& tableName, const QString& columnName, const TFieldDef& field) const
{
    const TColumnSpec parts = ColumnSpec(&field, false, {});
    return FillSqlText(SqlTexts(GetConnectionSQLType(SQLMetaData_)).ModifyNull,
                       {tableName, columnName, parts.typeText, parts.nullText});
}

QString TdmQxDBManager::ModifyTypeSQL(const QString& tableName, const QString& columnName, const TFieldDef& field) const
{
    const TColumnSpec parts = ColumnSpec(&field, false, {});
    return FillSqlText(SqlTexts(GetConnectionSQLType(SQLMetaData_)).ModifyType,
                       {tableName, columnName, parts.typeText, parts.nullText});
}

// ---- Defaults ---------------------------------------------------------------------------------

QString TdmQxDBManager::SetColumnDefault(const QString& columnName, const QString& tableName,
                                         const QString& defaultValue, TFieldType dataType, bool executeImmediate)
{
    try {
        return SqlSetDefaultValue(SQLMetaData_, columnName, tableName, defaultValue, dataType, {}, executeImmediate);
    } catch (const EDatabaseError& e) {
        AppendError(e.Message());
        return {};
    }
}

QString TdmQxDBManager::DropColumnDefault(const QString& columnName, const QString& tableName, bool executeImmediate)
{
    try {
        return SqlDropDefaultValue(SQLMetaData_, columnName, tableName, {}, executeImmediate);
    } catch (const EDatabaseError& e) {
        AppendError(e.Message());
        return {};
    }
}

// ---- The transaction of ALTER TABLE -----------------------------------------------------------

void TdmQxDBManager::StartAlterTransaction()
{
    SQLMetaData_->StartTransaction();
}

void TdmQxDBManager::CommitAlterTransaction()
{
    if (SQLMetaData_->InTransaction())
        CommitAlterChanges();
}

void TdmQxDBManager::RollbackAlterTransaction()
{
    if (SQLMetaData_->InTransaction())
        SQLMetaData_->Rollback();
}

void TdmQxDBManager::CommitAndRestart(bool executeImmediate)
{
    // In script mode, or with no open transaction, nothing is committed or restarted.
    if (!executeImmediate || !SQLMetaData_->InTransaction())
        return;
    // A failed commit ends its transaction too: the next one starts however the commit went.
    const auto restart = Finally([this] { SQLMetaData_->StartTransaction(); });
    CommitAlterChanges();
}

}  // namespace corvix
