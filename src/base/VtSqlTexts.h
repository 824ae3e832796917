#pragma once

// The texts of the statements the library and the database manager write, one table per database
// system, and the routines that make a statement from them without running it. A text names its
// values %1, %2, ... (FillSqlText); a null text means the system has no such statement. The SQL
// types of the field types, with the few type and default texts one system writes its own way,
// stand in the type map of VtDbLib.

#include "VtDbLib.h"
#include "db/Fields.h"

#include <QString>
#include <QStringList>

namespace corvix {

class TStrings;

struct TSqlTexts {
    // CREATE TABLE's column item, after "name type": the default written before the null clause
    // or after it (%1 the value), the clause of a required column and of an optional one.
    const char* ColumnDefaultBeforeNull;
    const char* ColumnDefaultAfterNull;
    const char* ColumnNotNull;
    const char* ColumnNull;
    // An auto-increment column is written required, also without constraints.
    bool AutoIncNotNull;
    // After the closing parenthesis (%1 the table space).
    const char* TableSpace;
    // Rows copied into a table with an auto-increment column need the identity switched on.
    bool IdentityInsert;
    // %1 table, %2 index.
    const char* DropIndex;
    // After "ALTER TABLE detail" of a foreign key the rows already there need not satisfy.
    const char* ForeignKeyNoCheck;
    // The ON UPDATE / ON DELETE lines, whether an update cascades, and the rule otherwise.
    bool ForeignKeyRules;
    bool CascadeUpdate;
    const char* NoAction;
    // %1 trigger, %2 table, %3 body, %4 the body's first line (its event), %5 the rest of it.
    const char* CreateTrigger;
    // %1 table, %2 column, %3 value, %4 constraint.
    const char* SetDefault;
    const char* DropDefault;

    // The database manager's column statements. %1 table, %2 column; AddColumn: %3 type,
    // %4 default clause, %5 null clause; RenameColumn: %3 new name; SetNotNull: %3 type;
    // ModifyNull and ModifyType: %3 type, %4 null clause. CopyColumn: %3 source column.
    const char* AddColumn;
    const char* RenameColumn;
    const char* DropColumn;
    const char* CopyColumn;
    const char* SetNotNull;
    const char* ModifyNull;
    const char* ModifyType;
    // The null clause of an optional column in those statements.
    const char* OptionalColumnNull;

    // A savepoint inside the open transaction (%1 its name): set, gone back to, let go of (null
    // where the transaction's end lets go of it). Null SetSavepoint: the system has none.
    const char* SetSavepoint;
    const char* RollbackToSavepoint;
    const char* ReleaseSavepoint;
};

// The texts of the system.
const TSqlTexts& SqlTexts(TSQLType sqlType);

// The text with %1 ... %9 replaced by the values (an empty value where none is given); the values
// are not read again for placeholders. Null text: empty.
QString FillSqlText(const char* text, const QStringList& values);

// ---- Statements made, not run -------------------------------------------------------------------

QString CreateTableStatement(TSQLType sqlType, const QString& tableName, const QString& tableSpace,
                             const TFieldDefs& fieldDefs, bool noConstraints, const TStrings* defaultValues);
QString CopyTableDataStatement(TSQLType sqlType, const QString& sourceTable, const QString& destTable,
                               const TFieldDefs& sourceDefs, const TFieldDefs& destDefs, const TStrings* expressions);
QString CreateIndexStatement(const QString& tableName, const TIndexDef& indexDef);
QString DropIndexStatement(TSQLType sqlType, const QString& tableName, const TIndexDef& indexDef);
QString AddForeignKeyStatement(TSQLType sqlType, const QString& masterTable, const QString& detailTable,
                               const QString& masterFields, const QString& detailFields, const QString& constraintName,
                               const QString& updateRule, const QString& deleteRule, bool withCheck);
QString DropForeignKeyStatement(TSQLType sqlType, const QString& detailTable, const QString& constraintName);
QString CreateTriggerStatement(TSQLType sqlType, const QString& triggerName, const QString& tableName,
                               const QString& body);
// Empty for an empty default.
QString SetDefaultValueStatement(TSQLType sqlType, const QString& columnName, const QString& tableName,
                                 const QString& defaultValue, const QString& constraintName);
QString DropDefaultValueStatement(TSQLType sqlType, const QString& columnName, const QString& tableName,
                                  const QString& constraintName);

}  // namespace corvix
