#include "SimpleDataSet.h"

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

}  // namespace corvix
