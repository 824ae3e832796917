// DDL statement builders of the SQL access layer.

#include "VtDBXpress.h"

#include "Formats.h"
#include "VtCommonMessages.h"
#include "VtDbLib.h"
#include "dbx/SqlDataSet.h"

#include <functional>

namespace corvix {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kListSeparator = QStringLiteral(",\r\n");

using TErrorText = std::function<QString(const QString& message)>;

// Runs the statement when asked; a failure becomes EDatabaseError with the builder's text.
void ExecuteOrRaise(bool execute, const std::function<void()>& run, const TErrorText& errorText)
{
    if (!execute)
        return;
    try {
        run();
    } catch (const std::exception& e) {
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
    GetConnectionSQLType(connection);
    ExecuteOrRaise(
        execute, [&] { SqlExecInTransaction(connection, sql); }, errorText);
}

QString IndexFieldList(const QString& fields)
{
    return QString(fields).replace(QLatin1Char(';'), QLatin1Char(','));
}

bool HasUsableDefault(const TStrings* values, int index, bool noConstraints)
{
    if (!values || noConstraints || index >= values->Count())
        return false;
    const QString value = values->Strings(index);
    return !value.isEmpty() && !value.startsWith(QLatin1Char('='));
}

QString ColumnItem(TSQLType sqlType, const TFieldDef& def, int index, bool noConstraints, const TStrings* defaults)
{
    QString item = def.Name + QLatin1Char(' ') + GetSQLFieldType(def.DataType, sqlType, def.Size, def.Precision);
    const bool withDefault = HasUsableDefault(defaults, index, noConstraints);
    const bool notNull = !noConstraints && def.Required();
    if ((sqlType == TSQLFirebird || sqlType == TSQLOracle) && withDefault)
        item += Format(QStringLiteral(" DEFAULT %s "), {defaults->Strings(index)});
    if (sqlType == TSQLMsSQL)
        item += notNull || def.DataType == ftAutoInc ? QStringLiteral(" NOT NULL ") : QStringLiteral(" NULL ");
    else if (notNull)
        item += QStringLiteral(" NOT NULL ");
    if (sqlType == TSQLDb2 && withDefault)
        item += Format(QStringLiteral(" WITH DEFAULT %s "), {defaults->Strings(index)});
    return item;
}

QString CopySourceExpression(TSQLType sqlType, const TFieldDefs& sourceDefs, const TFieldDef& dest, int index,
                             const TStrings* expressions)
{
    if (const TFieldDef* source = FindCollectionItemByName(sourceDefs, dest.Name)) {
        const bool shortened = (dest.DataType == ftString || dest.DataType == ftFixedChar) && dest.Size < source->Size;
        return shortened ? QStringLiteral("CAST(%1 AS VARCHAR(%2))").arg(dest.Name).arg(dest.Size) : dest.Name;
    }
    const QString expression = expressions && index < expressions->Count() ? expressions->Strings(index) : QString();
    if (!expression.isEmpty())
        return expression.startsWith(QLatin1Char('=')) ? expression.mid(1) : expression;
    if (dest.DataType == ftBlob || dest.DataType == ftMemo || dest.DataType == ftGraphic)
        return QStringLiteral("NULL");
    return QStringLiteral("CAST (NULL AS ") + GetSQLFieldType(dest.DataType, sqlType, dest.Size, dest.Precision) +
           QLatin1Char(')');
}

// Runs a statement through a temporary query.
void SqlExecQuery(TVtSQLConnection* connection, const QString& sql)
{
    TSQLQuery query;
    query.SetSQLConnection(connection);
    query.SetParamCheck(false);
    query.SetSQL(sql);
    query.ExecSQL();
}

bool HasAutoIncField(const TFieldDefs& defs)
{
    for (int i = 0; i < defs.Count(); ++i)
        if (defs[i]->DataType == ftAutoInc)
            return true;
    return false;
}

QString ForeignKeyRule(TSQLType sqlType, bool cascade)
{
    if (cascade)
        return QStringLiteral("CASCADE");
    return sqlType == TSQLNexusDB ? QStringLiteral("RESTRICT") : QStringLiteral("NO ACTION");
}

QString DefaultConstraintName(const QString& constraintName, const QString& tableName, const QString& columnName)
{
    return constraintName.isEmpty() ? QStringLiteral("DF_") + tableName + QLatin1Char('_') + columnName
                                    : constraintName;
}

}  // namespace

void SqlExecInTransaction(TVtSQLConnection* connection, const QString& sql)
{
    if (connection->InTransaction()) {
        connection->ExecuteDirect(sql);
        return;
    }
    connection->StartTransaction();
    auto rollback = Finally([&] { connection->Rollback(); });
    connection->ExecuteDirect(sql);
    rollback.Dismiss();
    connection->Commit();
}

QString SqlCreateTable(TVtSQLConnection* connection, const QString& tableName, const QString& tableSpace,
                       const TFieldDefs& fieldDefs, bool noConstraints, const TStrings* defaultValues, bool execute)
{
    const TSQLType sqlType = GetConnectionSQLType(connection);
    QStringList items;
    for (int i = 0; i < fieldDefs.Count(); ++i)
        items << ColumnItem(sqlType, *fieldDefs[i], i, noConstraints, defaultValues);
    QString sql = QStringLiteral("CREATE TABLE") + kCrLf + tableName + QLatin1Char('(') + kCrLf +
                  items.join(kListSeparator) + kCrLf + QLatin1Char(')');
    if (!tableSpace.isEmpty() && sqlType == TSQLDb2)
        sql += QStringLiteral(" IN  ") + tableSpace;
    else if (!tableSpace.isEmpty() && sqlType == TSQLOracle)
        sql += QStringLiteral(" TABLESPACE ") + tableSpace;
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
    QStringList columns;
    QStringList sources;
    for (int i = 0; i < destDefs.Count(); ++i) {
        columns << destDefs[i]->Name;
        sources << CopySourceExpression(sqlType, sourceDefs, *destDefs[i], i, expressions);
    }
    const QString sql = QStringLiteral("INSERT INTO ") + destTable + kCrLf + QLatin1Char('(') +
                        columns.join(kListSeparator) + QLatin1Char(')') + kCrLf + QStringLiteral(" SELECT ") + kCrLf +
                        sources.join(kListSeparator) + kCrLf + QStringLiteral(" FROM ") + sourceTable;
    const bool switchIdentity = sqlType == TSQLMsSQL && HasAutoIncField(destDefs);
    if (switchIdentity)
        SqlSwitchIdentityInsert(connection, QStringLiteral(" ON "), destTable, execute);
    ExecuteOrRaise(
        execute, [&] { SqlExecQuery(connection, sql); },
        [&](const QString& message) {
            return Format(VtCommonMessages::ERR_COPY_DATA(), {sourceTable, destTable, message, sql});
        });
    if (switchIdentity)
        SqlSwitchIdentityInsert(connection, QStringLiteral(" OFF "), destTable, execute);
    return sql;
}

namespace {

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
        return Format(errorMessage(), {message, name, sql});
    });
    return sql;
}

// A statement whose error text takes the message and the statement.
QString PlainStatement(TVtSQLConnection* connection, const QString& sql, QString (*errorMessage)(), bool execute)
{
    ExecuteInTransaction(connection, sql, execute, [&](const QString& message) {
        return Format(errorMessage(), {message, sql});
    });
    return sql;
}

}  // namespace

QString SqlDropTable(TVtSQLConnection* connection, const QString& tableName, bool execute)
{
    return DeleteTableStatement(connection, QStringLiteral("DROP TABLE ") + tableName, tableName, execute);
}

QString SqlDeleteAll(TVtSQLConnection* connection, const QString& tableName, bool execute)
{
    return DeleteTableStatement(connection, QStringLiteral("DELETE FROM ") + tableName, tableName, execute);
}

QString SqlCreateIndex(TVtSQLConnection* connection, const QString& tableName, const TIndexDef& indexDef, bool execute)
{
    const QString fields = IndexFieldList(indexDef.Fields);
    QString sql;
    if (indexDef.Options.testFlag(ixPrimary)) {
        sql = QStringLiteral("ALTER TABLE ") + tableName + QStringLiteral(" ADD CONSTRAINT ") + indexDef.Name +
              QStringLiteral(" PRIMARY KEY (") + fields + QLatin1Char(')');
    } else {
        sql =
            QStringLiteral("CREATE ") + (indexDef.Options.testFlag(ixUnique) ? QStringLiteral("UNIQUE ") : QString()) +
            (indexDef.Options.testFlag(ixDescending) ? QStringLiteral("DESC ") : QString()) + QStringLiteral("INDEX ") +
            indexDef.Name + QStringLiteral(" ON ") + tableName + QLatin1Char('(') + fields + QLatin1Char(')');
    }
    ExecuteInTransaction(connection, sql, execute, [&](const QString& message) {
        return Format(VtCommonMessages::ERR_CREATE_INDEX(), {indexDef.Name, tableName, message, sql});
    });
    return sql;
}

QString SqlDropIndex(TVtSQLConnection* connection, const QString& tableName, const TIndexDef& indexDef, bool execute)
{
    const TSQLType sqlType = GetConnectionSQLType(connection);
    QString sql;
    if (indexDef.Options.testFlag(ixPrimary))
        sql = QStringLiteral("ALTER TABLE ") + tableName + QStringLiteral(" DROP CONSTRAINT ") + indexDef.Name;
    else if (sqlType == TSQLMsSQL)
        sql = QStringLiteral("DROP INDEX ") + tableName + QLatin1Char('.') + indexDef.Name;
    else
        sql = QStringLiteral("DROP INDEX ") + indexDef.Name;
    ExecuteInTransaction(connection, sql, execute, [&](const QString& message) {
        return Format(VtCommonMessages::ERR_DELETE_INDEX(), {indexDef.Name, tableName, message, sql});
    });
    return sql;
}

QString SqlAddForeignKey(TVtSQLConnection* connection, const QString& masterTable, const QString& detailTable,
                         const QString& masterFields, const QString& detailFields, const QString& constraintName,
                         const QString& updateRule, const QString& deleteRule, bool withCheck, bool execute)
{
    const TSQLType sqlType = GetConnectionSQLType(connection);
    // Only Microsoft SQL Server can add a key without checking the rows already there.
    const bool noCheck = !withCheck && sqlType == TSQLMsSQL;
    QString sql = QStringLiteral("ALTER TABLE ") + detailTable +
                  (noCheck ? QStringLiteral(" WITH NOCHECK") : QString()) + kCrLf + QStringLiteral("ADD CONSTRAINT ") +
                  TruncateIdentifier(constraintName, sqlType) + kCrLf + QStringLiteral("FOREIGN KEY (") +
                  IndexFieldList(detailFields) + QLatin1Char(')') + kCrLf + QStringLiteral("REFERENCES ") +
                  masterTable + QStringLiteral(" (") + IndexFieldList(masterFields) + QLatin1Char(')') + kCrLf;
    if (sqlType != TSQLOracle) {
        const bool cascadeUpdate = updateRule == QStringLiteral("C") && sqlType != TSQLDb2;
        sql += QStringLiteral("ON UPDATE ") + ForeignKeyRule(sqlType, cascadeUpdate) + kCrLf;
        sql += QStringLiteral("ON DELETE ") + ForeignKeyRule(sqlType, deleteRule == QStringLiteral("C")) + kCrLf;
    }
    return ObjectStatement(connection, sql, constraintName, VtCommonMessages::ERR_SET_REF_INTEGRITY, execute);
}

QString SqlDropForeignKey(TVtSQLConnection* connection, const QString& /*masterTable*/, const QString& detailTable,
                          const QString& constraintName, bool execute)
{
    const TSQLType sqlType = GetConnectionSQLType(connection);
    const QString sql = QStringLiteral("ALTER TABLE ") + detailTable + kCrLf + QStringLiteral("DROP CONSTRAINT ") +
                        TruncateIdentifier(constraintName, sqlType);
    return ObjectStatement(connection, sql, constraintName, VtCommonMessages::ERR_DROP_SQL_REF_INTEGRITY, execute);
}

QString SqlCreateTrigger(TVtSQLConnection* connection, const QString& triggerName, const QString& tableName,
                         const QString& body, bool execute)
{
    // Each system's own heading. Oracle and DB2 name the table after the event, which is the
    // body's first line ("BEFORE INSERT OR UPDATE"): the table goes in after that line.
    const auto afterEvent = [&] {
        const qsizetype end = body.indexOf(QLatin1Char('\n'));
        QString event = end < 0 ? body : body.left(end);
        if (event.endsWith(QLatin1Char('\r')))
            event.chop(1);
        return event + kCrLf + QStringLiteral("ON ") + tableName + kCrLf + (end < 0 ? QString() : body.mid(end + 1));
    };
    QString sql;
    switch (GetConnectionSQLType(connection)) {
    case TSQLMsSQL:
        sql =
            QStringLiteral("CREATE TRIGGER ") + triggerName + kCrLf + QStringLiteral("ON ") + tableName + kCrLf + body;
        break;
    case TSQLOracle: sql = QStringLiteral("CREATE OR REPLACE TRIGGER ") + triggerName + kCrLf + afterEvent(); break;
    case TSQLDb2: sql = QStringLiteral("CREATE TRIGGER ") + triggerName + kCrLf + afterEvent(); break;
    default:
        sql = QStringLiteral("CREATE OR ALTER TRIGGER ") + triggerName + kCrLf + QStringLiteral("FOR ") + tableName +
              kCrLf + body;
        break;
    }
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
    return ObjectStatement(connection, QStringLiteral("CREATE PROCEDURE ") + procedureName + kCrLf + body,
                           procedureName, VtCommonMessages::ERR_ADD_STORED_PROC, execute);
}

QString SqlDropProcedure(TVtSQLConnection* connection, const QString& procedureName, bool execute)
{
    return ObjectStatement(connection, QStringLiteral("DROP PROCEDURE ") + procedureName, procedureName,
                           VtCommonMessages::ERR_DROP_PROCEDURE, execute);
}

QString SqlCreateView(TVtSQLConnection* connection, const QString& definition, bool execute)
{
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
    const TSQLType sqlType = GetConnectionSQLType(connection);
    if (defaultValue.isEmpty())
        return {};
    QString sql = QStringLiteral("ALTER TABLE ") + tableName + kCrLf;
    if (sqlType == TSQLMsSQL)
        sql += QStringLiteral("ADD CONSTRAINT ") + DefaultConstraintName(constraintName, tableName, columnName) +
               kCrLf + QStringLiteral("DEFAULT ") + defaultValue + QStringLiteral(" FOR ") + columnName + kCrLf;
    else if (sqlType == TSQLOracle)
        sql += QStringLiteral("MODIFY ") + columnName + kCrLf + QStringLiteral("DEFAULT ") + defaultValue + kCrLf;
    else
        sql += QStringLiteral("ALTER COLUMN ") + columnName + kCrLf + QStringLiteral("SET DEFAULT ") + defaultValue +
               kCrLf;
    return PlainStatement(connection, sql, VtCommonMessages::ERR_SET_DEFAULT_VALUE, execute);
}

QString SqlDropDefaultValue(TVtSQLConnection* connection, const QString& columnName, const QString& tableName,
                            const QString& constraintName, bool execute)
{
    const TSQLType sqlType = GetConnectionSQLType(connection);
    QString sql = QStringLiteral("ALTER TABLE ") + tableName + kCrLf;
    if (sqlType == TSQLMsSQL)
        sql += QStringLiteral("DROP CONSTRAINT ") + DefaultConstraintName(constraintName, tableName, columnName);
    else if (sqlType == TSQLOracle)
        sql += QStringLiteral("MODIFY ") + columnName + kCrLf + QStringLiteral("DEFAULT NULL");
    else
        sql += QStringLiteral("ALTER COLUMN ") + columnName + kCrLf + QStringLiteral("DROP DEFAULT");
    return PlainStatement(connection, sql, VtCommonMessages::ERR_DROP_DEFAULT_VALUE, execute);
}

QString SqlSwitchIdentityInsert(TVtSQLConnection* connection, const QString& switchText, const QString& tableName,
                                bool execute)
{
    const QString sql = QStringLiteral("SET IDENTITY_INSERT ") + tableName + switchText;
    ExecuteInTransaction(connection, sql, execute, [&](const QString& message) {
        return Format(VtCommonMessages::ERR_SWITCH_IDENTITY(), {tableName, message, sql});
    });
    return sql;
}

QString SqlExecScript(TVtSQLConnection* connection, const QString& text, bool execute)
{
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
    query.SetSQL(QStringLiteral("SELECT COUNT(*) AS CONTEGGIO FROM ") + tableName);
    query.Open();
    return query.FieldByName(QStringLiteral("CONTEGGIO"))->AsInteger();
}

bool SqlTableIsEmpty(TVtSQLConnection* connection, const QString& tableName)
{
    return SqlRecordCount(connection, tableName) == 0;
}

}  // namespace corvix
