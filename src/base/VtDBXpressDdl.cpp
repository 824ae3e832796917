// DDL statement builders of the SQL access layer.

#include "VtDBXpress.h"

#include "Formats.h"
#include "VtCommonMessages.h"
#include "VtDbLib.h"
#include "VtSqlTexts.h"
#include "dbx/SqlDataSet.h"

#include <functional>

namespace corvix {

namespace {

using TErrorText = std::function<QString(const QString& message)>;

// Runs the statement when asked; a failure becomes EDatabaseError with the builder's text.
void ExecuteOrRaise(bool execute, const std::function<void()>& run, const TErrorText& errorText)
{
    // When execute is false the function returns normally, and the builder just answers its
    // statement text.
    if (!execute)
        return;
    try {
        run();
    } catch (const std::exception& e) {
        // A library exception gives its Message and becomes the inner exception. Any other
        // std::exception gives what() read as UTF-8, and CaptureInner gets null. Exceptions not
        // derived from std::exception pass through unwrapped.
        const auto* error = dynamic_cast<const Exception*>(&e);
        const QString message = error ? error->Message() : QString::fromUtf8(e.what());
        EDatabaseError wrapped(errorText(message));
        wrapped.CaptureInner(error);
        throw wrapped;
    }
}

// Every builder refuses an unknown driver, also when it is not asked to execute.
void ExecuteInTransaction(TVtSQLConnection* connection, const QString& sql, bool execute, const TErrorText& errorText)
{
    // The answer is discarded; the call is made only for its check.
    GetConnectionSQLType(connection);
    ExecuteOrRaise(
        execute, [&] { SqlExecInTransaction(connection, sql); }, errorText);
}

// Runs a statement through a temporary query.
void SqlExecQuery(TVtSQLConnection* connection, const QString& sql)
{
    // A query scoped to this call and freed on return, whether ExecSQL succeeds or raises.
    TSQLQuery query;
    query.SetSQLConnection(connection);
    // Parameter checking is off so colons in the statement text are not taken as parameter
    // markers.
    query.SetParamCheck(false);
    query.SetSQL(sql);
    query.ExecSQL();
}

// True when any destination field is an autoincrement, which decides whether identity insert is
// switched around a copy.
bool HasAutoIncField(const TFieldDefs& defs)
{
    for (int i = 0; i < defs.Count(); ++i)
        if (defs[i]->DataType == ftAutoInc)
            return true;
    return false;
}

}  // namespace

void SqlExecInTransaction(TVtSQLConnection* connection, const QString& sql)
{
    // Inside a caller's transaction the statement joins it, and commit or rollback is left to that
    // caller.
    if (connection->InTransaction()) {
        connection->ExecuteDirect(sql);
        return;
    }
    connection->StartTransaction();
    // Rolls back only if ExecuteDirect raises. The guard is dismissed before Commit, so a failing
    // Commit is not followed by a rollback of the same transaction.
    auto rollback = Finally([&] { connection->Rollback(); });
    connection->ExecuteDirect(sql);
    rollback.Dismiss();
    connection->Commit();
}

QString SqlCreateTable(TVtSQLConnection* connection, const QString& tableName, const QString& tableSpace,
                       const TFieldDefs& fieldDefs, bool noConstraints, const TStrings* defaultValues, bool execute)
{
    const QString sql = CreateTableStatement(GetConnectionSQLType(connection), tableName, tableSpace, fieldDefs,
                                             noConstraints, defaultValues);
    // The error text takes the table, the driver message and the statement, in that order.
    ExecuteInTransaction(connection, sql, execute, [&](const QString& message) {
        return Format(VtCommonMessages::ERR_CREATE_TABLE(), {tableName, message, sql});
    });
    return sql;
}

QString SqlCopyTableData(TVtSQLConnection* connection, const QString& sourceTable, const QString& destTable,
                         const TFieldDefs& sourceDefs, const TFieldDefs& destDefs, const TStrings* expressions,
                         bool execute)
{
    const TSQLType sqlType = GetConnectionSQLType(connection);
    const QString sql = CopyTableDataStatement(sqlType, sourceTable, destTable, sourceDefs, destDefs, expressions);
    // Only when the system's texts say identity insert applies and the destination has an
    // autoincrement field, so key values copied from the source can be written explicitly.
    const bool switchIdentity = SqlTexts(sqlType).IdentityInsert && HasAutoIncField(destDefs);
    if (switchIdentity)
        SqlSwitchIdentityInsert(connection, QStringLiteral(" ON "), destTable, execute);
    // The copy goes through a plain query, not SqlExecInTransaction, so it starts no transaction
    // of its own.
    ExecuteOrRaise(
        execute, [&] { SqlExecQuery(connection, sql); },
        [&](const QString& message) {
            return Format(VtCommonMessages::ERR_COPY_DATA(), {sourceTable, destTable, message, sql});
        });
    // Reached only when the copy succeeded or did not run; a raised copy error leaves the OFF
    // statement unsent.
    if (switchIdentity)
        SqlSwitchIdentityInsert(connection, QStringLiteral(" OFF "), destTable, execute);
    return sql;
}

namespace {

// Shared by drop and delete-all. The error names the table, then gives the driver message and the
// statement.
QString DeleteTableStatement(TVtSQLConnection* connection, const QString& sql, const QString& tableName, bool execute)
{
    ExecuteInTransaction(connection, sql, execute, [&](const QString& message) {
        return Format(VtCommonMessages::ERR_DELETE_TABLE(), {tableName, message, sql});
    });
    return sql;
}

// A statement of the named object whose error text takes the message, the name and the statement.
QString ObjectStatement(TVtSQLConnection* connection, const QString& sql, const QString& name,
                        QString (*errorMessage)(), bool execute)
{
    ExecuteInTransaction(connection, sql, execute, [&](const QString& message) {
        // The argument order differs from the table and index builders: driver message first, then
        // the object name, then the statement.
        return Format(errorMessage(), {message, name, sql});
    });
    return sql;
}

// A statement whose error text takes the message and the statement.
QString PlainStatement(TVtSQLConnection* connection, const QString& sql, QString (*errorMessage)(), bool execute)
{
    // Used where no single object name fits the error text.
    ExecuteInTransaction(connection, sql, execute, [&](const QString& message) {
        return Format(errorMessage(), {message, sql});
    });
    return sql;
}

}  // namespace

QString SqlDropTable(TVtSQLConnection* connection, const QString& tableName, bool execute)
{
    // The name is concatenated as given and unquoted, unlike in SqlOpenTableRows, so a name that
    // needs delimiters must arrive already quoted.
    return DeleteTableStatement(connection, QStringLiteral("DROP TABLE ") + tableName, tableName, execute);
}

QString SqlDeleteAll(TVtSQLConnection* connection, const QString& tableName, bool execute)
{
    // Deletes every row but keeps the table; it shares the drop-table error message.
    return DeleteTableStatement(connection, QStringLiteral("DELETE FROM ") + tableName, tableName, execute);
}

QString SqlCreateIndex(TVtSQLConnection* connection, const QString& tableName, const TIndexDef& indexDef, bool execute)
{
    // Built without the SQL type, unlike the drop below; the driver is still checked inside
    // ExecuteInTransaction.
    const QString sql = CreateIndexStatement(tableName, indexDef);
    ExecuteInTransaction(connection, sql, execute, [&](const QString& message) {
        return Format(VtCommonMessages::ERR_CREATE_INDEX(), {indexDef.Name, tableName, message, sql});
    });
    return sql;
}

QString SqlDropIndex(TVtSQLConnection* connection, const QString& tableName, const TIndexDef& indexDef, bool execute)
{
    const QString sql = DropIndexStatement(GetConnectionSQLType(connection), tableName, indexDef);
    ExecuteInTransaction(connection, sql, execute, [&](const QString& message) {
        return Format(VtCommonMessages::ERR_DELETE_INDEX(), {indexDef.Name, tableName, message, sql});
    });
    return sql;
}

QString SqlAddForeignKey(TVtSQLConnection* connection, const QString& masterTable, const QString& detailTable,
                         const QString& masterFields, const QString& detailFields, const QString& constraintName,
                         const QString& updateRule, const QString& deleteRule, bool withCheck, bool execute)
{
    const QString sql = AddForeignKeyStatement(GetConnectionSQLType(connection), masterTable, detailTable, masterFields,
                                               detailFields, constraintName, updateRule, deleteRule, withCheck);
    // The constraint name is the object named in the error text.
    return ObjectStatement(connection, sql, constraintName, VtCommonMessages::ERR_SET_REF_INTEGRITY, execute);
}

QString SqlDropForeignKey(TVtSQLConnection* connection, const QString& /*masterTable*/, const QString& detailTable,
                          const QString& constraintName, bool execute)
{
    const QString sql = DropForeignKeyStatement(GetConnectionSQLType(connection), detailTable, constraintName);
    return ObjectStatement(connection, sql, constraintName, VtCommonMessages::ERR_DROP_SQL_REF_INTEGRITY, execute);
}

QString SqlCreateTrigger(TVtSQLConnection* connection, const QString& triggerName, const QString& tableName,
                         const QString& body, bool execute)
{
    const QString sql = CreateTriggerStatement(GetConnectionSQLType(connection), triggerName, tableName, body);
    return ObjectStatement(connection, sql, triggerName, VtCommonMessages::ERR_ADD_TRIGGER, execute);
}

QString SqlDropTrigger(TVtSQLConnection* connection, const QString& triggerName, bool execute)
{
    return ObjectStatement(connection, QStringLiteral("DROP TRIGGER ") + triggerName, triggerName,
                           VtCommonMessages::ERR_DROP_TRIGGER, execute);
}

QString SqlCreateProcedure(TVtSQLConnection* connection, const QString& procedureName, const QString& body,
                           bool execute)
{
    // E.g. name P1 and body "AS BEGIN END" give CREATE PROCEDURE P1, a CRLF, then AS BEGIN END;
    // every system gets the same text.
    return ObjectStatement(connection,
                           QStringLiteral("CREATE PROCEDURE ") + procedureName + QStringLiteral("\r\n") + body,
                           procedureName, VtCommonMessages::ERR_ADD_STORED_PROC, execute);
}

QString SqlDropProcedure(TVtSQLConnection* connection, const QString& procedureName, bool execute)
{
    return ObjectStatement(connection, QStringLiteral("DROP PROCEDURE ") + procedureName, procedureName,
                           VtCommonMessages::ERR_DROP_PROCEDURE, execute);
}

QString SqlCreateView(TVtSQLConnection* connection, const QString& definition, bool execute)
{
    // The definition is the whole statement, so the error text carries no separate name.
    return PlainStatement(connection, definition, VtCommonMessages::ERR_ADD_VIEW, execute);
}

QString SqlDropView(TVtSQLConnection* connection, const QString& viewName, bool execute)
{
    return ObjectStatement(connection, QStringLiteral("DROP VIEW ") + viewName, viewName,
                           VtCommonMessages::ERR_DROP_VIEW, execute);
}

QString SqlSetDefaultValue(TVtSQLConnection* connection, const QString& columnName, const QString& tableName,
                           const QString& defaultValue, TFieldType /*dataType*/, const QString& constraintName,
                           bool execute)
{
    const QString sql =
        SetDefaultValueStatement(GetConnectionSQLType(connection), columnName, tableName, defaultValue, constraintName);
    // Answered empty without running anything; the driver was still checked by
    // GetConnectionSQLType above.
    if (sql.isEmpty())
        return {};
    return PlainStatement(connection, sql, VtCommonMessages::ERR_SET_DEFAULT_VALUE, execute);
}

QString SqlDropDefaultValue(TVtSQLConnection* connection, const QString& columnName, const QString& tableName,
                            const QString& constraintName, bool execute)
{
    const QString sql =
        DropDefaultValueStatement(GetConnectionSQLType(connection), columnName, tableName, constraintName);
    return PlainStatement(connection, sql, VtCommonMessages::ERR_DROP_DEFAULT_VALUE, execute);
}

QString SqlSwitchIdentityInsert(TVtSQLConnection* connection, const QString& switchText, const QString& tableName,
                                bool execute)
{
    // switchText carries its own blanks, e.g. table T with " OFF " gives "SET IDENTITY_INSERT T
    // OFF ".
    const QString sql = QStringLiteral("SET IDENTITY_INSERT ") + tableName + switchText;
    ExecuteInTransaction(connection, sql, execute, [&](const QString& message) {
        return Format(VtCommonMessages::ERR_SWITCH_IDENTITY(), {tableName, message, sql});
    });
    return sql;
}

QString SqlExecScript(TVtSQLConnection* connection, const QString& text, bool execute)
{
    // Called only to refuse an unknown driver. The text then runs directly, without a transaction,
    // so nothing here rolls back on failure.
    GetConnectionSQLType(connection);
    ExecuteOrRaise(
        execute, [&] { connection->ExecuteDirect(text); },
        [&](const QString& message) {
            return Format(VtCommonMessages::ERR_EXEC_SCRIPT(), {message, text});
        });
    return text;
}

int SqlRecordCount(TVtSQLConnection* connection, const QString& tableName)
{
    TSQLQuery query;
    query.SetSQLConnection(connection);
    // The table name goes in unquoted, and the alias CONTEGGIO is the name read back below.
    // Failures are raised as they come, unwrapped.
    query.SetSQL(QStringLiteral("SELECT COUNT(*) AS CONTEGGIO FROM ") + tableName);
    query.Open();
    return query.FieldByName(QStringLiteral("CONTEGGIO"))->AsInteger();
}

bool SqlTableIsEmpty(TVtSQLConnection* connection, const QString& tableName)
{
    // Counts every row to decide whether the table is empty.
    return SqlRecordCount(connection, tableName) == 0;
}

}  // namespace corvix
