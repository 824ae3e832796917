/*
 * Builds SQL statement texts for several database systems without running them. kTexts holds one
 * TSqlTexts per system, indexed by TSQLType through SqlTexts. FillSqlText puts the caller's values
 * into a text's %1..%9 placeholders and turns a null text into an empty string, so a clause the
 * system lacks simply vanishes. The statement builders take the system's pieces from the table and
 * add the parts all systems share, such as column lists joined by a comma and CRLF. Field
 * definitions, default values and copy expressions are matched by position, and a leading '='
 * marks a copy expression rather than a default.
 */
#include "VtSqlTexts.h"

#include "StringList.h"

#include <array>

namespace corvix {

namespace {

// In the order of TSQLType.
constexpr std::array<TSqlTexts, SQLTypeCount> kTexts{{
    // NexusDB
    {
        .ColumnDefaultBeforeNull = nullptr,
        .ColumnDefaultAfterNull = nullptr,
        .ColumnNotNull = " NOT NULL ",
        .ColumnNull = nullptr,
        .AutoIncNotNull = false,
        .TableSpace = nullptr,
        .IdentityInsert = false,
        .DropIndex = "DROP INDEX %2",
        .ForeignKeyNoCheck = nullptr,
        .ForeignKeyRules = true,
        .CascadeUpdate = true,
        .NoAction = "RESTRICT",
        .CreateTrigger = "CREATE OR ALTER TRIGGER %1\r\nFOR %2\r\n%3",
        .SetDefault = "ALTER TABLE %1\r\nALTER COLUMN %2\r\nSET DEFAULT %3\r\n",
        .DropDefault = "ALTER TABLE %1\r\nALTER COLUMN %2\r\nDROP DEFAULT",
        .AddColumn = nullptr,
        .RenameColumn = nullptr,
        .DropColumn = "ALTER TABLE %1\r\n  DROP COLUMN %2",
        .CopyColumn = "UPDATE %1\r\n  SET %2 = %3",
        .SetNotNull = nullptr,
        .ModifyNull = nullptr,
        .ModifyType = nullptr,
        .OptionalColumnNull = " null",
        .SetSavepoint = nullptr,
        .RollbackToSavepoint = nullptr,
        .ReleaseSavepoint = nullptr,
    },
    // Firebird
    {
        .ColumnDefaultBeforeNull = " DEFAULT %1 ",
        .ColumnDefaultAfterNull = nullptr,
        .ColumnNotNull = " NOT NULL ",
        .ColumnNull = nullptr,
        .AutoIncNotNull = false,
        .TableSpace = nullptr,
        .IdentityInsert = false,
        .DropIndex = "DROP INDEX %2",
        .ForeignKeyNoCheck = nullptr,
        .ForeignKeyRules = true,
        .CascadeUpdate = true,
        .NoAction = "NO ACTION",
        .CreateTrigger = "CREATE OR ALTER TRIGGER %1\r\nFOR %2\r\n%3",
        .SetDefault = "ALTER TABLE %1\r\nALTER COLUMN %2\r\nSET DEFAULT %3\r\n",
        .DropDefault = "ALTER TABLE %1\r\nALTER COLUMN %2\r\nDROP DEFAULT",
        .AddColumn = "ALTER TABLE %1\r\n  ADD %2 %3 %4 %5",
        .RenameColumn = "ALTER TABLE %1\r\n  ALTER COLUMN %2 TO %3",
        .DropColumn = "ALTER TABLE %1\r\n  DROP %2",
        .CopyColumn = "UPDATE %1\r\n  SET %2 = %3",
        .SetNotNull = "ALTER TABLE %1 ALTER COLUMN %2 SET NOT NULL",
        .ModifyNull = nullptr,
        .ModifyType = "ALTER TABLE %1 ALTER COLUMN %2 TYPE %3",
        .OptionalColumnNull = "",
        .SetSavepoint = "SAVEPOINT %1",
        .RollbackToSavepoint = "ROLLBACK TO SAVEPOINT %1",
        .ReleaseSavepoint = "RELEASE SAVEPOINT %1",
    },
    // Microsoft SQL Server
    {
        .ColumnDefaultBeforeNull = nullptr,
        .ColumnDefaultAfterNull = nullptr,
        .ColumnNotNull = " NOT NULL ",
        .ColumnNull = " NULL ",
        .AutoIncNotNull = true,
        .TableSpace = nullptr,
        .IdentityInsert = true,
        .DropIndex = "DROP INDEX %1.%2",
        .ForeignKeyNoCheck = " WITH NOCHECK",
        .ForeignKeyRules = true,
        .CascadeUpdate = true,
        .NoAction = "NO ACTION",
        .CreateTrigger = "CREATE TRIGGER %1\r\nON %2\r\n%3",
        .SetDefault = "ALTER TABLE %1\r\nADD CONSTRAINT %4\r\nDEFAULT %3 FOR %2\r\n",
        .DropDefault = "ALTER TABLE %1\r\nDROP CONSTRAINT %4",
        .AddColumn = "ALTER TABLE %1\r\n  ADD %2 %3 ",
        .RenameColumn = nullptr,
        .DropColumn = "ALTER TABLE %1\r\n  DROP COLUMN %2",
        .CopyColumn = "UPDATE %1\r\n  SET %2 = %3",
        .SetNotNull = "ALTER TABLE %1 ALTER COLUMN %2 %3 NOT NULL",
        .ModifyNull = "ALTER TABLE %1 ALTER COLUMN %2 %3 %4",
        .ModifyType = "ALTER TABLE %1 ALTER COLUMN %2 %3 %4",
        .OptionalColumnNull = " null",
        .SetSavepoint = "SAVE TRANSACTION %1",
        .RollbackToSavepoint = "ROLLBACK TRANSACTION %1",
        .ReleaseSavepoint = nullptr,
    },
    // Oracle
    {
        .ColumnDefaultBeforeNull = " DEFAULT %1 ",
        .ColumnDefaultAfterNull = nullptr,
        .ColumnNotNull = " NOT NULL ",
        .ColumnNull = nullptr,
        .AutoIncNotNull = false,
        .TableSpace = " TABLESPACE %1",
        .IdentityInsert = false,
        .DropIndex = "DROP INDEX %2",
        .ForeignKeyNoCheck = nullptr,
        .ForeignKeyRules = false,
        .CascadeUpdate = true,
        .NoAction = "NO ACTION",
        .CreateTrigger = "CREATE OR REPLACE TRIGGER %1\r\n%4\r\nON %2\r\n%5",
        .SetDefault = "ALTER TABLE %1\r\nMODIFY %2\r\nDEFAULT %3\r\n",
        .DropDefault = "ALTER TABLE %1\r\nMODIFY %2\r\nDEFAULT NULL",
        .AddColumn = "ALTER TABLE %1\r\n  ADD %2 %3 %4 %5",
        .RenameColumn = "ALTER TABLE %1\r\n  RENAME COLUMN %2 to %3",
        .DropColumn = "ALTER TABLE %1\r\n  DROP COLUMN %2",
        .CopyColumn = "UPDATE %1\r\n  SET %2 = %3",
        .SetNotNull = nullptr,
        .ModifyNull = "ALTER TABLE %1 MODIFY %2 %4",
        .ModifyType = "ALTER TABLE %1 MODIFY %2 %3",
        .OptionalColumnNull = " null",
        .SetSavepoint = "SAVEPOINT %1",
        .RollbackToSavepoint = "ROLLBACK TO SAVEPOINT %1",
        .ReleaseSavepoint = nullptr,
    },
    // DB2
    {
        .ColumnDefaultBeforeNull = nullptr,
        .ColumnDefaultAfterNull = " WITH DEFAULT %1 ",
        .ColumnNotNull = " NOT NULL ",
        .ColumnNull = nullptr,
        .AutoIncNotNull = false,
        .TableSpace = " IN  %1",
        .IdentityInsert = false,
        .DropIndex = "DROP INDEX %2",
        .ForeignKeyNoCheck = nullptr,
        .ForeignKeyRules = true,
        .CascadeUpdate = false,
        .NoAction = "NO ACTION",
        .CreateTrigger = "CREATE TRIGGER %1\r\n%4\r\nON %2\r\n%5",
        .SetDefault = "ALTER TABLE %1\r\nALTER COLUMN %2\r\nSET DEFAULT %3\r\n",
        .DropDefault = "ALTER TABLE %1\r\nALTER COLUMN %2\r\nDROP DEFAULT",
        .AddColumn = "ALTER TABLE %1\r\n  ADD COLUMN %2 %3 %4 %5",
        .RenameColumn = nullptr,
        .DropColumn = "ALTER TABLE %1\r\n  DROP COLUMN %2",
        .CopyColumn = "UPDATE %1\r\n  SET %2 = %3",
        .SetNotNull = nullptr,
        .ModifyNull = "ALTER TABLE %1 ALTER COLUMN %2 %3 %4",
        .ModifyType = "ALTER TABLE %1 ALTER COLUMN %2 %3 %4",
        .OptionalColumnNull = " null",
        .SetSavepoint = "SAVEPOINT %1 ON ROLLBACK RETAIN CURSORS",
        .RollbackToSavepoint = "ROLLBACK TO SAVEPOINT %1",
        .ReleaseSavepoint = "RELEASE SAVEPOINT %1",
    },
}};

const QString kCrLf = QStringLiteral("\r\n");
// Joins column items and column lists, one per line.
const QString kListSeparator = QStringLiteral(",\r\n");

QString Text(const char* text)
{
    return QString::fromLatin1(text);
}

QString IndexFieldList(const QString& fields)
{
    // Index and key field lists are held with ';' between names and written with ',': "ID;NAME"
    // gives "ID,NAME".
    return QString(fields).replace(QLatin1Char(';'), QLatin1Char(','));
}

bool HasUsableDefault(const TStrings* values, int index, bool noConstraints)
{
    // A default is usable only with a list, with constraints allowed, and with an entry at this
    // column's position.
    if (!values || noConstraints || index >= values->Count())
        return false;
    const QString value = values->Strings(index);
    // A value starting with '=' is a copy expression for CopySourceExpression, not a column
    // default, so CREATE TABLE leaves it out.
    return !value.isEmpty() && !value.startsWith(QLatin1Char('='));
}

QString ColumnItem(TSQLType sqlType, const TFieldDef& def, int index, bool noConstraints, const TStrings* defaults)
{
    const TSqlTexts& texts = SqlTexts(sqlType);
    // The item is "name type", then the default placed before the null clause, the null clause,
    // and the default placed after it. A system fills only one of the two default texts, and
    // FillSqlText gives empty for the null one, so the default appears once. With " DEFAULT %1 "
    // and default 0, a required column reads "name type DEFAULT 0  NOT NULL ".
    QString item = def.Name + QLatin1Char(' ') + GetSQLFieldType(def.DataType, sqlType, def.Size, def.Precision);
    const QString value = HasUsableDefault(defaults, index, noConstraints) ? defaults->Strings(index) : QString();
    // noConstraints drops the NOT NULL of required columns, but an auto-increment column stays NOT
    // NULL on a system whose AutoIncNotNull is set.
    const bool notNull = (!noConstraints && def.Required()) || (texts.AutoIncNotNull && def.DataType == ftAutoInc);
    if (!value.isEmpty())
        item += FillSqlText(texts.ColumnDefaultBeforeNull, {value});
    // Only one system in the table sets ColumnNull; for the others an optional column gets no
    // clause.
    item += Text(notNull ? texts.ColumnNotNull : texts.ColumnNull);
    if (!value.isEmpty())
        item += FillSqlText(texts.ColumnDefaultAfterNull, {value});
    return item;
}

QString CopySourceExpression(TSQLType sqlType, const TFieldDefs& sourceDefs, const TFieldDef& dest, int index,
                             const TStrings* expressions)
{
    // A destination column with a same-named source column is copied from it. A string column made
    // shorter is cast to VARCHAR of the new size, so going from 40 to 20 characters gives
    // "CAST(NAME AS VARCHAR(20))".
    if (const TFieldDef* source = FindCollectionItemByName(sourceDefs, dest.Name)) {
        const bool shortened = (dest.DataType == ftString || dest.DataType == ftFixedChar) && dest.Size < source->Size;
        return shortened ? QStringLiteral("CAST(%1 AS VARCHAR(%2))").arg(dest.Name).arg(dest.Size) : dest.Name;
    }
    // Otherwise the expression at the column's position is used, without a leading '=': "=0" gives
    // "0".
    const QString expression = expressions && index < expressions->Count() ? expressions->Strings(index) : QString();
    if (!expression.isEmpty())
        return expression.startsWith(QLatin1Char('=')) ? expression.mid(1) : expression;
    // With no source and no expression the column gets NULL: bare for blob, memo and graphic
    // columns, and cast to the column's SQL type for the others.
    if (dest.DataType == ftBlob || dest.DataType == ftMemo || dest.DataType == ftGraphic)
        return QStringLiteral("NULL");
    return QStringLiteral("CAST (NULL AS ") + GetSQLFieldType(dest.DataType, sqlType, dest.Size, dest.Precision) +
           QLatin1Char(')');
}

QString ForeignKeyRule(const TSqlTexts& texts, bool cascade)
{
    // A rule that does not cascade is written with the system's NoAction text.
    return cascade ? QStringLiteral("CASCADE") : Text(texts.NoAction);
}

QString DefaultConstraintName(const QString& constraintName, const QString& tableName, const QString& columnName)
{
    // With no name given, the constraint is named from table and column, so ORDERS and STATUS give
    // "DF_ORDERS_STATUS"; only texts with %4 use it.
    return constraintName.isEmpty() ? QStringLiteral("DF_") + tableName + QLatin1Char('_') + columnName
                                    : constraintName;
}

}  // namespace

const TSqlTexts& SqlTexts(TSQLType sqlType)
{
    // kTexts is laid out in TSQLType order, so the enum value is the index.
    return kTexts[sqlType];
}

QString FillSqlText(const char* text, const QStringList& values)
{
    QString filled;
    // A null text is a statement the system lacks, and it becomes an empty string.
    if (!text)
        return filled;
    for (const char* c = text; *c; ++c) {
        // Only one digit after '%' counts, so "%0" or a '%' before anything else is copied as it
        // stands, and "%10" is value 1 followed by "0".
        if (c[0] == '%' && c[1] >= '1' && c[1] <= '9') {
            const int index = c[1] - '1';
            filled += index < values.size() ? values[index] : QString();
            // Steps over the digit just used.
            ++c;
        } else {
            // The texts are Latin-1, one byte to one character.
            filled += QLatin1Char(*c);
        }
    }
    return filled;
}

QString CreateTableStatement(TSQLType sqlType, const QString& tableName, const QString& tableSpace,
                             const TFieldDefs& fieldDefs, bool noConstraints, const TStrings* defaultValues)
{
    QStringList items;
    // Default values are matched to field definitions by the position i.
    for (int i = 0; i < fieldDefs.Count(); ++i)
        items << ColumnItem(sqlType, *fieldDefs[i], i, noConstraints, defaultValues);
    // Puts "CREATE TABLE", the name with "(", each column item and ")" on lines of their own.
    QString sql = QStringLiteral("CREATE TABLE") + kCrLf + tableName + QLatin1Char('(') + kCrLf +
                  items.join(kListSeparator) + kCrLf + QLatin1Char(')');
    // A system without a TableSpace text ignores the table space, since FillSqlText gives empty
    // for it.
    if (!tableSpace.isEmpty())
        sql += FillSqlText(SqlTexts(sqlType).TableSpace, {tableSpace});
    return sql;
}

QString CopyTableDataStatement(TSQLType sqlType, const QString& sourceTable, const QString& destTable,
                               const TFieldDefs& sourceDefs, const TFieldDefs& destDefs, const TStrings* expressions)
{
    QStringList columns;
    QStringList sources;
    // The destination definitions drive both lists, so the INSERT names every destination column
    // and the SELECT gives one source for each in the same order; expressions are matched by that
    // same position.
    for (int i = 0; i < destDefs.Count(); ++i) {
        columns << destDefs[i]->Name;
        sources << CopySourceExpression(sqlType, sourceDefs, *destDefs[i], i, expressions);
    }
    return QStringLiteral("INSERT INTO ") + destTable + kCrLf + QLatin1Char('(') + columns.join(kListSeparator) +
           QLatin1Char(')') + kCrLf + QStringLiteral(" SELECT ") + kCrLf + sources.join(kListSeparator) + kCrLf +
           QStringLiteral(" FROM ") + sourceTable;
}

QString CreateIndexStatement(const QString& tableName, const TIndexDef& indexDef)
{
    const QString fields = IndexFieldList(indexDef.Fields);
    // A primary key is added as a table constraint, and other indexes are written as CREATE
    // [UNIQUE ][DESC ]INDEX. The text is the same for every system, so this takes no sqlType.
    if (indexDef.Options.testFlag(ixPrimary))
        return QStringLiteral("ALTER TABLE ") + tableName + QStringLiteral(" ADD CONSTRAINT ") + indexDef.Name +
               QStringLiteral(" PRIMARY KEY (") + fields + QLatin1Char(')');
    return QStringLiteral("CREATE ") + (indexDef.Options.testFlag(ixUnique) ? QStringLiteral("UNIQUE ") : QString()) +
           (indexDef.Options.testFlag(ixDescending) ? QStringLiteral("DESC ") : QString()) + QStringLiteral("INDEX ") +
           indexDef.Name + QStringLiteral(" ON ") + tableName + QLatin1Char('(') + fields + QLatin1Char(')');
}

QString DropIndexStatement(TSQLType sqlType, const QString& tableName, const TIndexDef& indexDef)
{
    // A primary key is dropped as a constraint on every system. Other indexes use the system's
    // DropIndex text, and some of those name the table (%1) as well as the index (%2).
    if (indexDef.Options.testFlag(ixPrimary))
        return QStringLiteral("ALTER TABLE ") + tableName + QStringLiteral(" DROP CONSTRAINT ") + indexDef.Name;
    return FillSqlText(SqlTexts(sqlType).DropIndex, {tableName, indexDef.Name});
}

QString AddForeignKeyStatement(TSQLType sqlType, const QString& masterTable, const QString& detailTable,
                               const QString& masterFields, const QString& detailFields, const QString& constraintName,
                               const QString& updateRule, const QString& deleteRule, bool withCheck)
{
    const TSqlTexts& texts = SqlTexts(sqlType);
    // With withCheck false, the system's ForeignKeyNoCheck clause follows the detail table; where
    // that text is null, nothing is added.
    QString sql = QStringLiteral("ALTER TABLE ") + detailTable +
                  (withCheck ? QString() : Text(texts.ForeignKeyNoCheck)) + kCrLf + QStringLiteral("ADD CONSTRAINT ") +
                  TruncateIdentifier(constraintName, sqlType) + kCrLf + QStringLiteral("FOREIGN KEY (") +
                  IndexFieldList(detailFields) + QLatin1Char(')') + kCrLf + QStringLiteral("REFERENCES ") +
                  masterTable + QStringLiteral(" (") + IndexFieldList(masterFields) + QLatin1Char(')') + kCrLf;
    // Systems without ForeignKeyRules get no ON UPDATE or ON DELETE lines at all.
    if (texts.ForeignKeyRules) {
        // Only the exact text "C" means cascade. An update cascades only where the system's
        // CascadeUpdate is set and falls back to NoAction elsewhere; a delete cascades on every
        // system that writes the rules.
        const bool cascadeUpdate = updateRule == QStringLiteral("C") && texts.CascadeUpdate;
        sql += QStringLiteral("ON UPDATE ") + ForeignKeyRule(texts, cascadeUpdate) + kCrLf;
        sql += QStringLiteral("ON DELETE ") + ForeignKeyRule(texts, deleteRule == QStringLiteral("C")) + kCrLf;
    }
    return sql;
}

QString DropForeignKeyStatement(TSQLType sqlType, const QString& detailTable, const QString& constraintName)
{
    return QStringLiteral("ALTER TABLE ") + detailTable + kCrLf + QStringLiteral("DROP CONSTRAINT ") +
           TruncateIdentifier(constraintName, sqlType);
}

QString CreateTriggerStatement(TSQLType sqlType, const QString& triggerName, const QString& tableName,
                               const QString& body)
{
    // The body's first line is its event ("BEFORE INSERT OR UPDATE"), which some systems write
    // before the table.
    const qsizetype end = body.indexOf(QLatin1Char('\n'));
    // A body without a line break is all event and has no rest.
    QString event = end < 0 ? body : body.left(end);
    // Drops the CR of a CRLF break: "BEFORE INSERT\r\nAS ..." gives the event "BEFORE INSERT" and
    // the rest "AS ...".
    if (event.endsWith(QLatin1Char('\r')))
        event.chop(1);
    const QString rest = end < 0 ? QString() : body.mid(end + 1);
    // Texts using %3 put the whole body after the table; texts using %4 and %5 put the event
    // before the table and the rest after it.
    return FillSqlText(SqlTexts(sqlType).CreateTrigger, {triggerName, tableName, body, event, rest});
}

QString SetDefaultValueStatement(TSQLType sqlType, const QString& columnName, const QString& tableName,
                                 const QString& defaultValue, const QString& constraintName)
{
    // An empty default yields an empty statement, which the caller can skip.
    if (defaultValue.isEmpty())
        return {};
    return FillSqlText(SqlTexts(sqlType).SetDefault, {tableName, columnName, defaultValue,
                                                      DefaultConstraintName(constraintName, tableName, columnName)});
}

QString DropDefaultValueStatement(TSQLType sqlType, const QString& columnName, const QString& tableName,
                                  const QString& constraintName)
{
    // %3 stays empty because no value is set, and it keeps the constraint name in the fourth
    // place, where %4 expects it.
    return FillSqlText(SqlTexts(sqlType).DropDefault, {tableName, columnName, QString(),
                                                       DefaultConstraintName(constraintName, tableName, columnName)});
}

}  // namespace corvix
