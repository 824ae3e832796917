/*
 * These actions bind to a data source and run one dataset command each (move, insert, delete,
 * edit, post, cancel) on the dataset behind it. Update defers to OnUpdate when one is set;
 * otherwise it asks UpdateTarget, given the held data source, to set the enabled state.
 * ExecuteDefault calls ExecuteTarget only when that source yields a dataset, so on that path each
 * subclass's ExecuteTarget can use GetDataSet without a null check. The anonymous helpers hold the
 * enabled rules that several subclasses share.
 */
#include "DBActions.h"

#include "Application.h"
#include "db/DataSet.h"
#include "db/DataSource.h"

namespace corvix {

namespace {

// True only for an open dataset in browse state; a null pointer gives false before any member is
// read.
bool Browsing(const TDataSet* dataSet)
{
    return dataSet && dataSet->Active() && dataSet->State() == dsBrowse;
}

// First and Prior can move while the cursor is not on the first record, Next and Last while it is
// not on the last.
bool CanMoveBack(const TDataSet* dataSet)
{
    return dataSet && dataSet->Active() && !dataSet->Bof();
}

bool CanMoveOn(const TDataSet* dataSet)
{
    return dataSet && dataSet->Active() && !dataSet->Eof();
}

// True in edit or insert state; null gives false.
bool Editing(const TDataSet* dataSet)
{
    return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
}

}  // namespace

TDataSet* TDataSetAction::GetDataSet(QObject* target) const
{
    // qobject_cast yields null for any object that is not a TDataSource, and for a null target.
    auto* source = qobject_cast<TDataSource*>(target);
    return source ? source->DataSet() : nullptr;
}

void TDataSetAction::UpdateTarget(QObject* target)
{
    TDataSet* dataSet = GetDataSet(target);
    // The base rule: enabled for any open dataset, whatever its position or state.
    setEnabled(dataSet && dataSet->Active());
}

bool TDataSetAction::Update()
{
    if (OnUpdate)
        return TContainedAction::Update();
    // dataSource_ is a QPointer, so a deleted data source arrives here as null, GetDataSet gives
    // null, and each UpdateTarget then disables the action.
    RunGuarded([this] { UpdateTarget(dataSource_); });
    return true;
}

void TDataSetAction::ExecuteDefault()
{
    // This check is what lets every ExecuteTarget below dereference GetDataSet directly.
    if (GetDataSet(dataSource_))
        ExecuteTarget(dataSource_);
}

void TDataSetFirst::ExecuteTarget(QObject* target)
{
    GetDataSet(target)->First();
}

void TDataSetFirst::UpdateTarget(QObject* target)
{
    setEnabled(CanMoveBack(GetDataSet(target)));
}

void TDataSetPrior::ExecuteTarget(QObject* target)
{
    GetDataSet(target)->Prior();
}

void TDataSetPrior::UpdateTarget(QObject* target)
{
    setEnabled(CanMoveBack(GetDataSet(target)));
}

void TDataSetNext::ExecuteTarget(QObject* target)
{
    GetDataSet(target)->Next();
}

void TDataSetNext::UpdateTarget(QObject* target)
{
    setEnabled(CanMoveOn(GetDataSet(target)));
}

void TDataSetLast::ExecuteTarget(QObject* target)
{
    GetDataSet(target)->Last();
}

void TDataSetLast::UpdateTarget(QObject* target)
{
    setEnabled(CanMoveOn(GetDataSet(target)));
}

void TDataSetInsert::ExecuteTarget(QObject* target)
{
    GetDataSet(target)->Insert();
}

void TDataSetInsert::UpdateTarget(QObject* target)
{
    TDataSet* dataSet = GetDataSet(target);
    // Insert also needs a dataset that can be modified; the cursor position does not matter.
    setEnabled(dataSet && dataSet->Active() && dataSet->CanModify());
}

void TDataSetDelete::ExecuteTarget(QObject* target)
{
    GetDataSet(target)->Delete();
}

void TDataSetDelete::UpdateTarget(QObject* target)
{
    TDataSet* dataSet = GetDataSet(target);
    // Bof and Eof together mean there is no current record to delete.
    setEnabled(dataSet && dataSet->Active() && dataSet->CanModify() && !(dataSet->Bof() && dataSet->Eof()));
}

void TDataSetEdit::ExecuteTarget(QObject* target)
{
    GetDataSet(target)->Edit();
}

void TDataSetEdit::UpdateTarget(QObject* target)
{
    TDataSet* dataSet = GetDataSet(target);
    // Browsing checks for null first, so dataSet is dereferenced only when it is non-null; Edit
    // starts only from browse state and only with a record present.
    setEnabled(Browsing(dataSet) && dataSet->CanModify() && !dataSet->IsEmpty());
}

void TDataSetPost::ExecuteTarget(QObject* target)
{
    GetDataSet(target)->Post();
}

void TDataSetPost::UpdateTarget(QObject* target)
{
    // Post and Cancel follow the same rule: enabled only while a record is in edit or insert.
    setEnabled(Editing(GetDataSet(target)));
}

void TDataSetCancel::ExecuteTarget(QObject* target)
{
    GetDataSet(target)->Cancel();
}

void TDataSetCancel::UpdateTarget(QObject* target)
{
    setEnabled(Editing(GetDataSet(target)));
}

}  // namespace corvix
