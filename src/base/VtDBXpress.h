#pragma once

// The library's layer over the SQL access components: a connection whose transactions go through
// a small transaction object, a table that reads definitions from the database, and a simple
// dataset that collects the errors of applying its changes and makes the library's fields.

#include "StringList.h"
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
    int ApplyUpdates(int maxErrors);
    const TStringList& ErrorList() const { return errorList_; }
    TFieldClass GetFieldClass(TFieldType type) const override;

private:
    TStringList errorList_;
};

}  // namespace corvix
