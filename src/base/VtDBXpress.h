#pragma once

// The SQL access layer of the library: DDL statement builders and the readers of index
// definitions.

#include "StringList.h"
#include "VtDbLib.h"
#include "db/Fields.h"
#include "dbx/SqlConnection.h"
#include "dbx/SqlDataSet.h"

#include <QString>
#include <memory>

namespace corvix {

// --- DDL statement builders ----------------------------------------------------------------------
// Each builder returns its statement for the connection's database system and runs it only when
// execute is true (in a transaction of its own unless one is active); an execution failure is
// raised as EDatabaseError with the builder's message and the statement.

// Runs a statement without a result set; starts and commits a transaction when none is active,
// rolling back the one it started on failure.
void SqlExecInTransaction(TSQLConnection* connection, const QString& sql);

QString SqlCreateTable(TSQLConnection* connection, const QString& tableName, const QString& tableSpace,
                       const TFieldDefs& fieldDefs, bool noConstraints, const TStrings* defaultValues,
                       bool execute);
// Copies the rows of sourceTable into destTable: columns of the same name, else the expression
// of the destination field's position ("=" first dropped), else NULL.
QString SqlCopyTableData(TSQLConnection* connection, const QString& sourceTable, const QString& destTable,
                         const TFieldDefs& sourceDefs, const TFieldDefs& destDefs, const TStrings* expressions,
                         bool execute);
QString SqlDropTable(TSQLConnection* connection, const QString& tableName, bool execute);
QString SqlDeleteAll(TSQLConnection* connection, const QString& tableName, bool execute);
QString SqlCreateIndex(TSQLConnection* connection, const QString& tableName, const TIndexDef& indexDef,
                       bool execute);
QString SqlDropIndex(TSQLConnection* connection, const QString& tableName, const TIndexDef& indexDef,
                     bool execute);
// Rules: "C" cascades, anything else restricts.
QString SqlAddForeignKey(TSQLConnection* connection, const QString& masterTable, const QString& detailTable,
                         const QString& masterFields, const QString& detailFields, const QString& constraintName,
                         const QString& updateRule, const QString& deleteRule, bool withCheck, bool execute);
QString SqlDropForeignKey(TSQLConnection* connection, const QString& masterTable, const QString& detailTable,
                          const QString& constraintName, bool execute);
QString SqlCreateTrigger(TSQLConnection* connection, const QString& triggerName, const QString& tableName,
                         const QString& body, bool execute);
QString SqlDropTrigger(TSQLConnection* connection, const QString& triggerName, bool execute);
QString SqlCreateProcedure(TSQLConnection* connection, const QString& procedureName, const QString& body,
                           bool execute);
QString SqlDropProcedure(TSQLConnection* connection, const QString& procedureName, bool execute);
QString SqlCreateView(TSQLConnection* connection, const QString& definition, bool execute);
QString SqlDropView(TSQLConnection* connection, const QString& viewName, bool execute);
// An empty default builds nothing.
QString SqlSetDefaultValue(TSQLConnection* connection, const QString& columnName, const QString& tableName,
                           const QString& defaultValue, TFieldType dataType, const QString& constraintName,
                           bool execute);
QString SqlDropDefaultValue(TSQLConnection* connection, const QString& columnName, const QString& tableName,
                            const QString& constraintName, bool execute);
QString SqlSwitchIdentityInsert(TSQLConnection* connection, const QString& switchText, const QString& tableName,
                                bool execute);
// Runs the text as it stands, without a transaction of its own.
QString SqlExecScript(TSQLConnection* connection, const QString& text, bool execute);
// --- Index definitions -------------------------------------------------------------------------

// Puts the column at the 0-based position of the index's ";"-separated field list, padding the
// list with empty entries.
void SetIndexFieldPosition(TIndexDef& indexDef, const QString& columnName, int position);
bool IsPrimaryIndexOptions(const QString& name, TIndexOptions options);
// An open schema dataset, or null when it cannot be opened (the error's text goes to failure).
std::unique_ptr<TSQLDataSet> OpenSchemaDataSet(TSQLConnection* connection, TSchemaType schemaType,
                                               const QString& objectName, const QString& schemaPattern,
                                               const QString& packageName, const QString& schemaName,
                                               QString* failure = nullptr);
// Frees a schema dataset (null allowed) without closing the connection.
void FreeKeepingConnection(TSQLConnection* connection, std::unique_ptr<TSQLDataSet>& dataSet);
// The dataset, or EDatabaseError "DataSet" followed by the cause when it is null.
TSQLDataSet* DbxErrorIfNil(TSQLDataSet* dataSet, const QString& cause = {});
// Fills indexDefs with the table's indexes from the schema information (only the primary one
// unless allIndexes); through the InterBase system tables when the connection's LibraryName
// says so.
void SqlGetIndexDefs(TSQLConnection* connection, const QString& schemaName, const QString& tableName,
                     bool allIndexes, TIndexDefs& indexDefs);
void SqlGetInterBaseIndexDefs(TSQLConnection* connection, const QString& schemaName, const QString& tableName,
                              bool allIndexes, TIndexDefs& indexDefs);

int SqlRecordCount(TSQLConnection* connection, const QString& tableName);
bool SqlTableIsEmpty(TSQLConnection* connection, const QString& tableName);

}  // namespace corvix
