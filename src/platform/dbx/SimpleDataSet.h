#pragma once

// TSimpleDataSet: a client dataset over an internal SQL dataset and provider. Opening reads the
// command's rows into memory; ApplyUpdates writes the changes back as SQL statements.

#include "SqlDataSet.h"
#include "db/DBClient.h"

namespace corvix {

enum TUpdateKind { ukModify, ukInsert, ukDelete };

class TSimpleDataSet;
// Asked for every record that could not be applied: raSkip keeps it in the change log and lets
// the others be written, raAbort writes nothing of this apply.
using TSimpleReconcileErrorEvent =
    std::function<TReconcileAction(TSimpleDataSet* dataSet, const QString& message, TUpdateKind kind)>;

class TSimpleDataSet : public TClientDataSet {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TSimpleDataSet(corvix::TComponent* owner = nullptr);
    ~TSimpleDataSet() override;

    TSQLConnection* Connection() const { return dataSet_->SQLConnection(); }
    void SetConnection(TSQLConnection* connection) { dataSet_->SetSQLConnection(connection); }
    // The internal dataset and provider.
    TSQLDataSet* DataSet() const { return dataSet_; }
    TDataSetProvider* InternalProvider() const { return provider_; }
    // The command of the internal dataset.
    void SetCommandText(const QString& value) override;
    // Inside a transaction the connection holds, an apply writes all its records or none: the
    // transaction goes back to a savepoint set before it when a record fails, so that what the
    // change log keeps is what the database does not hold. The statements are the database
    // system's own; without them (a system that has none) the apply writes as it can.
    int ApplyUpdates(int maxErrors) override;
    struct TSavepointStatements {
        QString Set;
        QString RollbackTo;
        // Empty where the system lets go of a savepoint with its transaction only.
        QString Release;
    };
    TSavepointStatements Savepoint;

    TSimpleReconcileErrorEvent OnReconcileError;

private:
    TSQLDataSet* dataSet_;
    TDataSetProvider* provider_;
};

}  // namespace corvix
