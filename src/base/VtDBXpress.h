#pragma once

// The library's layer over the SQL access components: a connection whose transactions go through
// a small transaction object, a table that reads definitions from the database, and a simple
// dataset that collects the errors of applying its changes and makes the library's fields; the
// DDL statement builders and the readers of index definitions.

#include "StringList.h"
#include "VtDbLib.h"
#include "db/Fields.h"
#include "dbx/SimpleDataSet.h"
#include "dbx/SqlConnection.h"
#include "dbx/SqlDataSet.h"

#include <QPointer>
#include <memory>

namespace corvix {

class TVtDBXTransaction;

class TVtSQLConnection : public TSQLConnection {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TVtSQLConnection(corvix::TComponent* owner = nullptr);
    ~TVtSQLConnection() override;

    // Each raises "Cannot perform this operation on a closed connection" unless connected.
    void StartTransaction();
    void Commit();
    void Rollback();
    // The transaction object exists and holds an active transaction.
    bool InTransaction() const override;

protected:
    // Connection failures become EDatabaseError with the library's connection messages.
    void DoConnect() override;
    // Frees the transaction object after disconnecting.
    void DoDisconnect() override;

private:
    TVtDBXTransaction* Transaction();

    std::unique_ptr<TVtDBXTransaction> transaction_;
};

// The transaction of one connection.
class TVtDBXTransaction {
public:
    // Raises "Assertion failure" without a connection.
    explicit TVtDBXTransaction(TVtSQLConnection* sqlConnection);
    virtual ~TVtDBXTransaction() = default;
    virtual void Start() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool IsActive() const = 0;

protected:
    TVtSQLConnection* sqlConnection_;
};

// A transaction through the connection's transaction objects. Starting while one is held
// commits the held one first, so that its work is never dropped unseen.
class TVtDBX4Transaction : public TVtDBXTransaction {
public:
    using TVtDBXTransaction::TVtDBXTransaction;
    ~TVtDBX4Transaction() override;
    void Start() override;
    void Commit() override;
    void Rollback() override;
    bool IsActive() const override { return !transaction_.isNull(); }

private:
    QPointer<TDBXTransaction> transaction_;
};

// Reads a table's field and index definitions, and the rows of small tables.
class TVtSQLTable : public TSQLTable {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TVtSQLTable(corvix::TComponent* owner = nullptr) : TSQLTable(owner) {}
};

// A simple dataset whose fields are the library's field classes and whose apply raises one
// error listing every record that failed.
class TCbSimpleDataSet : public TSimpleDataSet {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TCbSimpleDataSet(corvix::TComponent* owner = nullptr);

    // Raises ERR_UPDATE with the message of each failed record on its own line when any failed;
    // otherwise answers the error count (0 or less).
    int ApplyUpdates(int maxErrors) override;
    const TStringList& ErrorList() const { return errorList_; }
    TFieldClass GetFieldClass(TFieldType type) const override;
    // An empty text written to a string field is a null value, as the client dataset holds it:
    // a column that must have a value refuses it.
    void SetFieldData(TField* field, const QVariant& value) override;

protected:
    // A record whose key another row already has is refused naming the table and the key.
    void InternalPost() override;

private:
    TStringList errorList_;
};

// Puts the rows of one table into the dataset: closed, the field and index definitions of the
// table before cleared, the command the whole table under its quoted name (so that any name the
// catalogue lists, lower case, blanks or reserved words, reaches its table), then opened when
// asked and a table is named. The one way a window shows a table's rows.
void SqlOpenTableRows(TCbSimpleDataSet* rows, const QString& tableName, bool open);

// --- DDL statement builders ----------------------------------------------------------------------
// Each builder returns its statement for the connection's database system and runs it only when
// execute is true (in a transaction of its own unless one is active); an execution failure is
// raised as EDatabaseError with the builder's message and the statement.

// Runs a statement without a result set; starts and commits a transaction when none is active,
// rolling back the one it started on failure.
void SqlExecInTransaction(TVtSQLConnection* connection, const QString& sql);

QString SqlCreateTable(TVtSQLConnection* connection, const QString& tableName, const QString& tableSpace,
                       const TFieldDefs& fieldDefs, bool noConstraints, const TStrings* defaultValues, bool execute);
// Copies the rows of sourceTable into destTable: columns of the same name, else the expression
// of the destination field's position ("=" first dropped), else NULL.
QString SqlCopyTableData(TVtSQLConnection* connection, const QString& sourceTable, const QString& destTable,
                         const TFieldDefs& sourceDefs, const TFieldDefs& destDefs, const TStrings* expressions,
                         bool execute);
QString SqlDropTable(TVtSQLConnection* connection, const QString& tableName, bool execute);
QString SqlDeleteAll(TVtSQLConnection* connection, const QString& tableName, bool execute);
QString SqlCreateIndex(TVtSQLConnection* connection, const QString& tableName, const TIndexDef& indexDef, bool execute);
QString SqlDropIndex(TVtSQLConnection* connection, const QString& tableName, const TIndexDef& indexDef, bool execute);
// Rules: "C" cascades, anything else restricts.
QString SqlAddForeignKey(TVtSQLConnection* connection, const QString& masterTable, const QString& detailTable,
                         const QString& masterFields, const QString& detailFields, const QString& constraintName,
                         const QString& updateRule, const QString& deleteRule, bool withCheck, bool execute);
QString SqlDropForeignKey(TVtSQLConnection* connection, const QString& masterTable, const QString& detailTable,
                          const QString& constraintName, bool execute);
// Firebird and NexusDB: "CREATE OR ALTER TRIGGER n\r\nFOR t\r\n" + body; Microsoft SQL Server
// "CREATE TRIGGER n\r\nON t\r\n" + body; Oracle "CREATE OR REPLACE TRIGGER n\r\n" and DB2
// "CREATE TRIGGER n\r\n", then the body's first line (its event), "\r\nON t\r\n" and the rest.
QString SqlCreateTrigger(TVtSQLConnection* connection, const QString& triggerName, const QString& tableName,
                         const QString& body, bool execute);
QString SqlDropTrigger(TVtSQLConnection* connection, const QString& triggerName, bool execute);
QString SqlCreateProcedure(TVtSQLConnection* connection, const QString& procedureName, const QString& body,
                           bool execute);
QString SqlDropProcedure(TVtSQLConnection* connection, const QString& procedureName, bool execute);
QString SqlCreateView(TVtSQLConnection* connection, const QString& definition, bool execute);
QString SqlDropView(TVtSQLConnection* connection, const QString& viewName, bool execute);
// An empty default builds nothing.
QString SqlSetDefaultValue(TVtSQLConnection* connection, const QString& columnName, const QString& tableName,
                           const QString& defaultValue, TFieldType dataType, const QString& constraintName,
                           bool execute);
QString SqlDropDefaultValue(TVtSQLConnection* connection, const QString& columnName, const QString& tableName,
                            const QString& constraintName, bool execute);
QString SqlSwitchIdentityInsert(TVtSQLConnection* connection, const QString& switchText, const QString& tableName,
                                bool execute);
// Runs the text as it stands, without a transaction of its own.
QString SqlExecScript(TVtSQLConnection* connection, const QString& text, bool execute);
// "SELECT COUNT(*) AS CONTEGGIO FROM " + table through a temporary query.
int SqlRecordCount(TVtSQLConnection* connection, const QString& tableName);
bool SqlTableIsEmpty(TVtSQLConnection* connection, const QString& tableName);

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
// The dataset, or the driver error 11 "DataSet" (followed by the cause) when it is null.
TSQLDataSet* DbxErrorIfNil(TSQLDataSet* dataSet, const QString& cause = {});
// Fills indexDefs with the table's indexes from the schema information (only the primary one
// unless allIndexes); through the InterBase system tables when the connection's LibraryName
// says so.
void SqlGetIndexDefs(TSQLConnection* connection, const QString& schemaName, const QString& tableName, bool allIndexes,
                     TIndexDefs& indexDefs);
void SqlGetInterBaseIndexDefs(TSQLConnection* connection, const QString& schemaName, const QString& tableName,
                              bool allIndexes, TIndexDefs& indexDefs);

}  // namespace corvix
