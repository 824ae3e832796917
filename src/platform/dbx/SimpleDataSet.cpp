#include "SimpleDataSet.h"

#include "Exceptions.h"
#include "SqlConnection.h"

namespace corvix {

namespace {

TUpdateKind KindOf(TUpdateStatus status)
{
    switch (status) {
    case usInserted: return ukInsert;
    case usDeleted: return ukDelete;
    default: return ukModify;
    }
}

}  // namespace

TSimpleDataSet::TSimpleDataSet(TComponent* owner)
    : TClientDataSet(owner), dataSet_(new TSQLDataSet(this)), provider_(new TDataSetProvider(this))
{
    dataSet_->SetName(QStringLiteral("InternalDataSet"));
    provider_->SetName(QStringLiteral("InternalProvider"));
    provider_->SetDataSet(dataSet_);
    provider_->OnReconcileError = [this](const TDeltaRecord& record, const QString& message) {
        return OnReconcileError ? OnReconcileError(this, message, KindOf(record.Status)) : raSkip;
    };
    SetProvider(provider_);
}

TSimpleDataSet::~TSimpleDataSet()
{
    try {
        Close();
    } catch (...) {
    }
}

void TSimpleDataSet::SetCommandText(const QString& value)
{
    TClientDataSet::SetCommandText(value);
    dataSet_->SetCommandText(value);
}

int TSimpleDataSet::ApplyUpdates(int maxErrors)
{
    TSQLConnection* connection = Connection();
    // The rows to apply are counted once the record being edited is in the log.
    if (Active())
        CheckBrowseMode();
    const int pending = Active() ? ChangeCount() : 0;
    if (pending == 0 || Savepoint.Set.isEmpty() || !connection || !connection->Connected() ||
        !connection->InTransaction())
        return TClientDataSet::ApplyUpdates(maxErrors);
    connection->ExecuteDirect(Savepoint.Set);
    auto takeBack = Finally([&] { connection->ExecuteDirect(Savepoint.RollbackTo); });
    const int errors = TClientDataSet::ApplyUpdates(maxErrors);
    // An apply the provider gave up on keeps every record in the log: none of them stays written.
    // Records that failed alone wrote nothing, and those applied left the log.
    if (errors > 0 && ChangeCount() == pending)
        return errors;
    takeBack.Dismiss();
    if (!Savepoint.Release.isEmpty())
        connection->ExecuteDirect(Savepoint.Release);
    return errors;
}

}  // namespace corvix
