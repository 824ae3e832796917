// The manager's steps of a database build that touch one object: a foreign key, a trigger, and
// the zero dates of one table.

#include "DQxDbManager.h"

#include "DateTime.h"
#include "Formats.h"
#include "VtDBXpress.h"
#include "VtDbxMetadata.h"
#include "VtStrUtils.h"
#include "WexgGlobal.h"
#include "db/Params.h"

#include <functional>
#include <iterator>

namespace corvix {

namespace {

// Ends every line added to the message text built by SetZeroDatesToNull, so the collected errors
// and counts read one per line.
const QString kCrLf = QStringLiteral("\r\n");

// The ";"-separated field list as the comma list of a key, each name checked.
QString KeyFieldList(const QString& fields)
{
    // The names are split on ';' and trimmed, and each is passed to CheckPlainTableName before the
    // join. For example "Class; ID" gives "Class,ID". A trailing ';' leaves an empty name in the
    // list.
    QStringList names = fields.split(QLatin1Char(';'));
    for (QString& name : names) {
        name = name.trimmed();
        CheckPlainTableName(name);
    }
    return names.join(QLatin1Char(','));
}

bool IsZeroDateType(TFieldType type)
{
    // Only these three types can hold the zero date. Time columns and every other type are skipped
    // by SetZeroDatesToNull.
    return type == ftDate || type == ftDateTime || type == ftTimeStamp;
}

// Where the catalogue keeps the objects of a kind: its table, the name's column and, for views,
// the condition that tells them from tables.
struct TCatalogue {
    // The catalogue table that holds the objects of the kind.
    QLatin1StringView table;
    // The column of that table that holds the object's stored name.
    QLatin1StringView column;
    // An extra filter that only views carry. It is empty for every other kind, and then both
    // queries leave it out.
    QLatin1StringView condition;
};

TCatalogue CatalogueOf(TDbObjectKind kind)
{
    // Each kind in kDroppedKinds has its own case here. Any other value falls through to the
    // return below and gets all three fields empty.
    switch (kind) {
    case TDbObjectKind::View:
        return {QLatin1StringView("RDB$RELATIONS"), QLatin1StringView("RDB$RELATION_NAME"),
                QLatin1StringView("RDB$VIEW_BLR IS NOT NULL")};
    case TDbObjectKind::StoredProc:
        return {QLatin1StringView("RDB$PROCEDURES"), QLatin1StringView("RDB$PROCEDURE_NAME")};
    case TDbObjectKind::Constraint:
        return {QLatin1StringView("RDB$RELATION_CONSTRAINTS"), QLatin1StringView("RDB$CONSTRAINT_NAME")};
    case TDbObjectKind::Trigger: return {QLatin1StringView("RDB$TRIGGERS"), QLatin1StringView("RDB$TRIGGER_NAME")};
    }
    return {};
}

// The catalogue query that finds one object of the kind by its stored name.
QString CatalogueLookup(TDbObjectKind kind)
{
    // For a trigger this builds "SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?". A view
    // also gets " AND RDB$VIEW_BLR IS NOT NULL", so a table of the same name is not taken for the
    // view. DropNeeded binds the stored name to the "?".
    const TCatalogue c = CatalogueOf(kind);
    QString text = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(c.table, c.column);
    if (!c.condition.isEmpty())
        text += QStringLiteral(" AND ") + c.condition;
    return text;
}

// A kind's position in this array is the number written into each row by CatalogueList, and
// ReadCatalogue reads that number back as an index into the same array. Both therefore depend on
// this one order.
constexpr TDbObjectKind kDroppedKinds[] = {TDbObjectKind::View, TDbObjectKind::StoredProc, TDbObjectKind::Constraint,
                                           TDbObjectKind::Trigger};

// The catalogue query that lists every object of the kinds wanted by its stored name, each row led
// by the kind's place in kDroppedKinds: one statement to prepare instead of one per kind.
QString CatalogueList(const std::function<bool(TDbObjectKind kind)>& wanted)
{
    QStringList parts;
    // The loop runs over indexes so that the number can go into the query. If only Constraint and
    // Trigger are wanted, the result is "SELECT 2, TRIM(RDB$CONSTRAINT_NAME) FROM
    // RDB$RELATION_CONSTRAINTS UNION ALL SELECT 3, TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS".
    for (int kind = 0; kind < int(std::size(kDroppedKinds)); ++kind) {
        if (!wanted(kDroppedKinds[kind]))
            continue;
        const TCatalogue c = CatalogueOf(kDroppedKinds[kind]);
        // The first arg fills %1 with the index. The second call then fills %2 with the column and
        // %3 with the table.
        QString text = QStringLiteral("SELECT %1, TRIM(%2) FROM %3").arg(kind).arg(c.column, c.table);
        if (!c.condition.isEmpty())
            text += QStringLiteral(" WHERE ") + c.condition;
        parts << text;
    }
    // When no kind is wanted this returns an empty string. ReadCatalogue returns before asking for
    // it in that case.
    return parts.join(QStringLiteral(" UNION ALL "));
}

// Reads the names of the kinds `names` lacks into it (an empty list for a kind with none).
void ReadCatalogue(TVtSQLConnection* connection, std::map<TDbObjectKind, QSet<QString>>& names)
{
    // This lambda serves two purposes: it seeds the map below, and it is the filter handed to
    // CatalogueList, so only the absent kinds are queried.
    const auto missing = [&names](TDbObjectKind kind) { return !names.contains(kind); };
    std::map<TDbObjectKind, QSet<QString>> read;
    // Each missing kind starts as an empty set. A kind with no objects in the database then still
    // ends up present in names, and it is not read again.
    for (TDbObjectKind each : kDroppedKinds)
        if (missing(each))
            read[each];
    // When every kind is already held, no query is run.
    if (read.empty())
        return;
    const std::unique_ptr<TSQLCommand> command = connection->Prepare(CatalogueList(missing));
    command->Execute(nullptr);
    // The command is closed however this function ends, including when Next or Value throws.
    const auto close = Finally([&command] { command->Close(); });
    while (command->Next())
        read[kDroppedKinds[command->Value(0).toInt()]].insert(command->Value(1).toString());
    // read holds only keys that names lacks, so every entry moves into names.
    names.merge(read);
}

// The name as the catalogue keeps it: the statements name objects unquoted, which it keeps in upper
// case.
QString StoredName(const QString& name, TSQLType sqlType)
{
    // The name is truncated first and then upper-cased, so it compares equal to the names the
    // catalogue queries return. For example "myView" becomes "MYVIEW".
    return TruncateIdentifier(name, sqlType).toUpper();
}

}  // namespace

bool TdmQxDBManager::DropNeeded(TDbObjectKind kind, const QString& name, bool executeImmediate)
{
    // A script is written for the connected database: it drops only what that database holds,
    // as an executed build does.
    const TSQLType sqlType = GetConnectionSQLType(SQLMetaData_);
    // On other database types no check is made, and the drop statement is always issued.
    if (sqlType != TSQLFirebird)
        return true;
    const QString stored = StoredName(name, sqlType);
    // While a script is written, catalogueNames_ is read once and reused. It stays until a call
    // that executes clears it.
    if (!executeImmediate) {
        // Nothing is executed while a script is written, so the catalogue stays as it was read.
        if (catalogueNames_.empty())
            ReadCatalogue(SQLMetaData_, catalogueNames_);
        return catalogueNames_[kind].contains(stored);
    }
    // A call that executes makes the script-mode lists stale, so they are dropped here.
    catalogueNames_.clear();
    // Inside a build, the scope's lists are reused for as long as no statement has run since they
    // were read or updated.
    if (buildScope_) {
        // Any statement run since the lists were in step may have changed the catalogue.
        std::map<TDbObjectKind, QSet<QString>>& held = buildScope_->Catalogue;
        // For example, CatalogueInStep 10 with StatementsRun() at 12 means two statements ran
        // meanwhile, so every list is discarded and read again.
        if (buildScope_->CatalogueInStep != StatementsRun())
            held.clear();
        // This reads only the kinds that are missing. After a clear, that means all of them.
        if (!held.contains(kind)) {
            ReadCatalogue(SQLMetaData_, held);
            buildScope_->CatalogueInStep = StatementsRun();
        }
        return held[kind].contains(stored);
    }
    // Outside a build and while executing, each call runs one lookup. The name is bound as a
    // parameter, not pasted into the text.
    TParams params;
    params.CreateParam(ftString, {}, ptInput)->SetValue(stored);
    const std::unique_ptr<TSQLCommand> command = SQLMetaData_->Prepare(CatalogueLookup(kind));
    command->Execute(&params);
    const auto close = Finally([&command] { command->Close(); });
    // A row means the object exists. No row means there is nothing to drop.
    return command->Next();
}

void TdmQxDBManager::AddCatalogueScript(TDbObjectKind kind, const QString& name, bool made, bool executeImmediate,
                                        const std::function<QString()>& statement)
{
    // Taking the count before the statement lets the check below tell whether exactly this one
    // statement ran.
    const quint64 before = StatementsRun();
    AddScript(statement());
    // The held lists are updated by hand only when a build that executes had them in step before
    // this statement, and when this statement was the only one run. For example, before 7 and 8
    // afterwards. Otherwise they are left alone, and DropNeeded rereads them once it sees the
    // count moved.
    if (!executeImmediate || !buildScope_ || buildScope_->ScriptOnly || buildScope_->CatalogueInStep != before ||
        StatementsRun() != before + 1)
        return;
    std::map<TDbObjectKind, QSet<QString>>& held = buildScope_->Catalogue;
    // Only a kind already read is patched. A kind that is absent will be read whole when
    // DropNeeded next asks for it.
    if (const auto names = held.find(kind); names != held.end()) {
        // The name is normalised the same way DropNeeded does, so later lookups match.
        const QString stored = StoredName(name, GetConnectionSQLType(SQLMetaData_));
        if (made)
            names->second.insert(stored);
        else
            names->second.remove(stored);
    }
    // Dropping a view or a constraint may take triggers with it.
    if (!made && (kind == TDbObjectKind::View || kind == TDbObjectKind::Constraint))
        held.erase(TDbObjectKind::Trigger);
    // Marks the lists as matching the catalogue after this statement, which saves the next
    // DropNeeded a reread.
    buildScope_->CatalogueInStep = before + 1;
}

void TdmQxDBManager::ComputeRelation(bool drop, bool create, const QString& constraintName, const QString& masterTable,
                                     const QString& detailTable, const QString& masterFields,
                                     const QString& detailFields, const QString& updateRule, const QString& deleteRule,
                                     bool withCheck, bool executeImmediate)
{
    // The database is about to change, so the script-mode lists cached by DropNeeded would be
    // stale.
    if (executeImmediate)
        catalogueNames_.clear();
    // Relations whose master is VTPO or VTSELECT, in any case, are left untouched both ways.
    for (const char* framework : {"VTPO", "VTSELECT"})
        if (masterTable.compare(QLatin1String(framework), Qt::CaseInsensitive) == 0)
            return;
    // Relations whose master is a dictionary view are skipped as well.
    if (IsDictView(masterTable))
        return;
    // The checks run inside each try block. Anything they throw as EDatabaseError is therefore
    // logged against this constraint, and the call still returns normally.
    const auto checkNames = [&] {
        for (const QString& name : {constraintName, masterTable, detailTable})
            CheckPlainTableName(name);
    };
    // The drop comes before the create, so with both flags set an existing constraint is replaced.
    // A failed drop is logged and the create is still attempted.
    if (drop) {
        try {
            checkNames();
            if (DropNeeded(TDbObjectKind::Constraint, constraintName, executeImmediate)) {
                AddCatalogueScript(TDbObjectKind::Constraint, constraintName, false, executeImmediate, [&] {
                    return SqlDropForeignKey(SQLMetaData_, masterTable, detailTable, constraintName, executeImmediate);
                });
            }
        } catch (const EDatabaseError& e) {
            AppendError(DQxDbManager::MsgEliminazioneRelazioneFallita()(constraintName));
            AppendMsg(e.Message());
        }
    }
    if (create) {
        try {
            checkNames();
            // The field lists are converted before the statement is built. Their check can
            // therefore fail within this try block without any script being added.
            const QString masterList = KeyFieldList(masterFields);
            const QString detailList = KeyFieldList(detailFields);
            // The lambda captures by reference. AddCatalogueScript calls it at once, so the
            // captured locals are still alive.
            AddCatalogueScript(TDbObjectKind::Constraint, constraintName, true, executeImmediate, [&] {
                return SqlAddForeignKey(SQLMetaData_, masterTable, detailTable, masterList, detailList, constraintName,
                                        updateRule, deleteRule, withCheck, executeImmediate);
            });
        } catch (const EDatabaseError& e) {
            AppendError(DQxDbManager::MsgCreazioneRelazioneFallita()(constraintName));
            AppendMsg(e.Message());
        }
    }
}

void TdmQxDBManager::ComputeTrigger(bool drop, bool create, const QString& tableName, const QString& triggerName,
                                    const QString& text, bool executeImmediate)
{
    // The same reason applies as in ComputeRelation: the script-mode lists would go stale once
    // statements are executed.
    if (executeImmediate)
        catalogueNames_.clear();
    if (drop) {
        try {
            // The trigger name is checked before the catalogue is queried.
            CheckPlainTableName(triggerName);
            if (DropNeeded(TDbObjectKind::Trigger, triggerName, executeImmediate)) {
                AddCatalogueScript(TDbObjectKind::Trigger, triggerName, false, executeImmediate,
                                   [&] { return SqlDropTrigger(SQLMetaData_, triggerName, executeImmediate); });
            }
        } catch (const EDatabaseError& e) {
            AppendError(DQxDbManager::MsgEliminazioneTriggerFallita()(triggerName));
            AppendMsg(e.Message());
        }
    }
    if (create) {
        try {
            // Creating a trigger needs both the trigger's name and its table's name to pass the
            // check.
            CheckPlainTableName(triggerName);
            CheckPlainTableName(tableName);
            AddCatalogueScript(TDbObjectKind::Trigger, triggerName, true, executeImmediate, [&] {
                return SqlCreateTrigger(SQLMetaData_, triggerName, tableName, text, executeImmediate);
            });
        } catch (const EDatabaseError& e) {
            AppendError(DQxDbManager::MsgCreazioneTriggerFallita()(triggerName));
            AppendMsg(e.Message());
        }
    }
}

void TdmQxDBManager::UpdateZeroDatesTable(const QString& logicalName, const QString& physicalName,
                                          bool blobStreamingXML, bool multilanguage, bool forPermaObjects,
                                          bool executeImmediate)
{
    // Only these four options are set. Every other field of TDbBuildOptions keeps its default.
    UpdateZeroDatesTable(logicalName, physicalName,
                         TDbBuildOptions{.ForPermaObjects = forPermaObjects,
                                         .Multilanguage = multilanguage,
                                         .BlobStreamingXML = blobStreamingXML,
                                         .ExecuteImmediate = executeImmediate});
}

void TdmQxDBManager::UpdateZeroDatesTable(const QString& logicalName, const QString& physicalName,
                                          const TDbBuildOptions& options)
{
    try {
        TLoadedTable loaded;
        // SetZeroDatesToNull compares the field definitions held in cdsDictDefinition_ and
        // VtSQLTable_, so it runs only after this load.
        LoadTableDefinitions(logicalName, physicalName, options, loaded);
        // A table that is an SQL view is loaded but never updated.
        if (!loaded.isSQLView)
            SetZeroDatesToNull(physicalName, options.ExecuteImmediate);
    } catch (const EDatabaseError& e) {
        // The failure goes through AppendMsg, not AppendError, followed by the error's own
        // message.
        AppendMsg(DQxDbManager::MsgAggiornaCampiDataZero()(physicalName));
        AppendMsg(e.Message());
    }
}

void TdmQxDBManager::SetZeroDatesToNull(const QString& tableName, bool executeImmediate)
{
    const TFieldDefs& dictDefs = cdsDictDefinition_->FieldDefs();
    const TFieldDefs& dbDefs = VtSQLTable_->FieldDefs();
    // When the counts differ, DatabaseError is called before any column is examined.
    if (dictDefs.Count() != dbDefs.Count())
        DatabaseError(Format(VtDbLib::ERR_NUM_CAMPI_DIVERSI() + kCrLf, {dictDefs.Count(), dbDefs.Count()}));
    QString lines;
    // The walk follows the dictionary's fields and looks up each one by name among the database's
    // fields.
    for (int i = 0; i < dictDefs.Count(); ++i) {
        const TFieldDef* dictDef = dictDefs.Items(i);
        const TFieldDef* dbDef = FindCollectionItemByName(dbDefs, dictDef->Name);
        if (!dbDef)
            DatabaseError(Format(VtDbLib::ERR_CAMPO_NON_TROVATO() + kCrLf, {dictDef->Name}));
        // A type mismatch adds a line, and the column is left unchanged.
        if (dictDef->DataType != dbDef->DataType) {
            // A column of another type is reported, never updated.
            lines += WexgGlobal::MsgErrTipoCampoDiverso()(tableName, dictDef->Name, GetFieldTypeName(dictDef->DataType),
                                                          GetFieldTypeName(dbDef->DataType)) +
                     kCrLf;
            continue;
        }
        // A required flag that differs is also only reported.
        if (dictDef->Required() != dbDef->Required()) {
            lines += Format(VtDbLib::ERR_OBBL_CAMPO_DIVERSO(),
                            {dictDef->Name, BoolToYesNo(dictDef->Required()), BoolToYesNo(dbDef->Required())}) +
                     kCrLf;
            continue;
        }
        // Only optional date-type columns are cleared. UPDTIMESTAMP is excluded in any case.
        if (dictDef->Required() || !IsZeroDateType(dictDef->DataType) ||
            dictDef->Name.compare(QLatin1String("UPDTIMESTAMP"), Qt::CaseInsensitive) == 0)
            continue;
        const int updated = NullZeroDates(tableName, dbDef->Name, dictDef->DataType, executeImmediate);
        // While a script is written, the count is 0 and no line is added. When executing, each
        // column adds its count line. lines is then not empty, and the DatabaseError below carries
        // the counts together with any mismatches.
        if (executeImmediate)
            lines += Format(VtDbLib::STR_RECORD_AGGIORNATI(), {updated, tableName}) + kCrLf;
    }
    if (!lines.isEmpty())
        DatabaseError(lines);
}

int TdmQxDBManager::NullZeroDates(const QString& tableName, const QString& columnName, TFieldType dataType,
                                  bool executeImmediate)
{
    CheckPlainTableName(tableName);
    CheckPlainTableName(columnName);
    // The script names the zero date as a literal of the column's kind.
    const QString zero = dataType == ftDate ? QStringLiteral("'1899-12-30'") : QStringLiteral("'1899-12-30 00:00:00'");
    // The literal form is always written to the script. What is executed is the query below.
    AddScript(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %2 = %3").arg(tableName, columnName, zero));
    // In script mode nothing is run here, and no rows are reported as changed.
    if (!executeImmediate)
        return 0;
    TSQLQuery query;
    query.SetSQLConnection(SQLMetaData_);
    // The executed query binds the zero date as a parameter instead of the literal. Its ExecSQL
    // result is the count reported by SetZeroDatesToNull.
    query.SetSQL(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %2 = :DATA_ZERO").arg(tableName, columnName));
    query.Params().SetParamValues(QStringLiteral("DATA_ZERO"), DateTimeToQDateTime(0));
    return query.ExecSQL();
}

}  // namespace corvix
