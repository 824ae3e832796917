#pragma once

// SQL datasets over a TSQLConnection: a command (query, table or stored procedure) or the schema
// information of the database, read through the connection's statements into the records of a read-only TDataSet.
// Changes reach the database through a provider, which turns them into SQL statements.

#include "FirebirdDatabase.h"
#include "SqlConnection.h"
#include "db/DataSet.h"
#include "db/Params.h"
#include "db/Provider.h"

#include <QPointer>
#include <memory>
#include <vector>

namespace corvix {

enum TSQLCommandType { ctQuery, ctTable, ctStoredProc };

class TCustomSQLDataSet : public TDataSet, public IProviderSupport {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(QString, CommandText)
    CORVIX_PUBLISHED_DEFAULT(int, MaxBlobSize, "-1")
    CORVIX_PUBLISHED_DEFAULT(bool, ParamCheck, "True")
    CORVIX_PUBLISHED(QString, SchemaName)
public:
    Q_INVOKABLE explicit TCustomSQLDataSet(corvix::TComponent* owner = nullptr);
    ~TCustomSQLDataSet() override;

    TSQLConnection* SQLConnection() const { return connection_; }
    void SetSQLConnection(TSQLConnection* connection);
    QString CommandText() const { return commandText_; }
    // Parses the ":Name" parameters (with ParamCheck), keeping the values of those that stay.
    virtual void SetCommandText(const QString& value);
    TSQLCommandType CommandType() const { return commandType_; }
    void SetCommandType(TSQLCommandType value);
    TParams& Params() { return params_; }
    const TParams& Params() const { return params_; }
    bool ParamCheck() const { return paramCheck_; }
    void SetParamCheck(bool value) { paramCheck_ = value; }
    // Kept for the callers that set it; blobs are always read whole.
    int MaxBlobSize() const { return maxBlobSize_; }
    void SetMaxBlobSize(int value) { maxBlobSize_ = value; }

    // Schema information in place of the command (stNoSchema: the command).
    void SetSchemaInfo(TSchemaType type, const QString& objectName, const QString& pattern,
                       const QString& packageName = {});
    TSchemaType SchemaType() const { return schemaType_; }
    QString SchemaObjectName() const { return schemaObject_; }
    QString SchemaPattern() const { return schemaPattern_; }
    // The schema of the database objects; Firebird has none and ignores it.
    QString SchemaName() const { return schemaName_; }
    void SetSchemaName(const QString& value) { schemaName_ = value; }

    bool Prepared() const { return prepared_; }
    void SetPrepared(bool value);
    void Prepare() { SetPrepared(true); }
    // Runs the command as a statement; answers the rows affected. execDirect skips parameters.
    int ExecSQL(bool execDirect = false);
    int RowsAffected() const { return rowsAffected_; }

    int RecordCount() const override;
    int RecNo() const override;
    bool BookmarkValid(const TBookmark& bookmark) override;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) override;

    // Provider support.
    QString PSGetTableName() override;
    QStringList PSGetKeyFields() override;
    int PSExecuteStatement(const QString& sql, const TParams& params) override;
    bool PSInTransaction() override;
    void PSStartTransaction() override;
    void PSEndTransaction(bool commit) override;
    bool PSIsReservedWord(const QString& name) override;

protected:
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
    void InternalFirst() override { cursor_ = -1; }
    void InternalLast() override { cursor_ = static_cast<int>(rows_.size()); }
    void InternalOpen() override;
    void InternalClose() override;
    bool IsCursorOpen() const override { return open_; }
    void InternalInitFieldDefs() override;
    void InternalGotoBookmark(const TBookmark& bookmark) override;
    bool GetCanModify() const override { return false; }
    void DoSetRecNo(int value) override;
    void DoAfterClose() override;

    // The statement that reads the records.
    virtual QString SelectText() const;
    // The field definitions of the records a query returns; a table reads the catalogue instead.
    virtual void DescribeFields(const TSQLCommand& command);
    TSQLConnection* CheckConnection();

private:
    void OpenSchema();
    void OpenQuery();
    std::unique_ptr<TSQLCommand> PrepareQuery(const QString& text);
    // Runs the command through the prepared statement, or a new one kept in `own`.
    TSQLCommand* ExecCommand(std::unique_ptr<TSQLCommand>& own);
    void MarkKeyFields();

    QPointer<TSQLConnection> connection_;
    QString commandText_;
    TSQLCommandType commandType_ = ctQuery;
    TParams params_;
    bool paramCheck_ = true;
    int maxBlobSize_ = -1;
    TSchemaType schemaType_ = stNoSchema;
    QString schemaObject_;
    QString schemaPattern_;
    QString schemaName_;
    bool prepared_ = false;
    std::unique_ptr<TSQLCommand> preparedQuery_;
    int rowsAffected_ = 0;
    std::vector<QVector<QVariant>> rows_;
    int cursor_ = -1;
    bool open_ = false;
    TDBXTransaction* transaction_ = nullptr;
};

// A dataset over a command text.
class TSQLDataSet : public TCustomSQLDataSet {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TSQLDataSet(corvix::TComponent* owner = nullptr) : TCustomSQLDataSet(owner) {}
};

// A dataset over the lines of an SQL text.
class TSQLQuery : public TCustomSQLDataSet {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TSQLQuery(corvix::TComponent* owner = nullptr) : TCustomSQLDataSet(owner) {}
    QString SQL() const { return CommandText(); }
    void SetSQL(const QString& text) { SetCommandText(text); }
};

// All rows of one table, whose field and index definitions come from the catalogue.
class TSQLTable : public TCustomSQLDataSet {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(QString, TableName)
public:
    Q_INVOKABLE explicit TSQLTable(corvix::TComponent* owner = nullptr);
    QString TableName() const { return CommandText(); }
    void SetTableName(const QString& value);
    // Reads the field and index definitions of the table without opening it.
    void UpdateDefs();

protected:
    void InternalInitFieldDefs() override;
    void DescribeFields(const TSQLCommand& command) override;
};

// The catalogue's form of a table name as a statement writes it: a quoted name without its quotes
// (inner doubled quotes made single), a plain one upper-cased.
QString CatalogueTableName(const QString& writtenName);

}  // namespace corvix
