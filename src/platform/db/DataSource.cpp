/*
 * Connects one dataset to many data links. The dataset pushes events into TDataSource::DataEvent,
 * which recomputes the source's state, forwards the event to each registered link and then fires
 * the source's own handlers. Each TDataLink turns the source's state into its own active and
 * editing flags, and keeps a window of its own buffers over the dataset's buffers, with
 * firstRecord_ as the offset. TFieldDataLink binds one named field and tracks whether the
 * control's text is still pending. TMasterDataLink resolves a list of master fields and tells its
 * detail dataset when they change.
 */
#include "DataSource.h"

#include "DataSet.h"

#include <QScopedValueRollback>

namespace corvix {

// =============================================================================================
// TDataSource

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource()
{
    Destroying();
    // The loop runs over a copy, so it is not disturbed if a link's handlers change links_. Each
    // link is detached and refreshed, so it ends inactive before the source is gone.
    const QList<TDataLink*> links = links_;
    for (TDataLink* link : links) {
        link->dataSource_ = nullptr;
        link->UpdateState();
    }
    links_.clear();
    if (dataSet_)
        dataSet_->RemoveDataSource(this);
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    // The order matters: unregister from the old dataset, store, register with the new one, then
    // recompute the state so the links follow.
    if (dataSet == dataSet_)
        return;
    if (dataSet_)
        dataSet_->RemoveDataSource(this);
    dataSet_ = dataSet;
    if (dataSet)
        dataSet->AddDataSource(this);
    UpdateState();
}

void TDataSource::SetEnabled(bool value)
{
    enabled_ = value;
    UpdateState();
}

void TDataSource::UpdateState()
{
    // For example, if the source is enabled and the dataset is in dsEdit, the state is dsEdit. If
    // the source is disabled or has no dataset, the state is dsInactive whatever the dataset does.
    SetState(enabled_ && dataSet_ ? dataSet_->State() : dsInactive);
}

void TDataSource::SetState(TDataSetState value)
{
    if (state_ == value)
        return;
    const TDataSetState prior = state_;
    state_ = value;
    // Links are told first, then OnStateChange fires. Leaving dsInactive for any state also fires
    // OnDataChange with no field, so handlers can load the newly available data.
    NotifyDataLinks(deUpdateState, 0);
    if (OnStateChange)
        OnStateChange(this);
    if (prior == dsInactive && OnDataChange)
        OnDataChange(this, nullptr);
}

void TDataSource::Edit()
{
    // The call is ignored unless AutoEdit is on and the source is browsing.
    if (autoEdit_ && state_ == dsBrowse && dataSet_)
        dataSet_->Edit();
}

bool TDataSource::IsLinkedTo(const TDataSet* dataSet) const
{
    return dataSet && dataSet_ == dataSet;
}

void TDataSource::DataEvent(TDataEvent event, qintptr info)
{
    // deUpdateState is handled even while inactive, since it is the event that can make the source
    // active.
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    // Every other event is dropped while inactive, both for links and for handlers.
    if (state_ == dsInactive)
        return;
    NotifyDataLinks(event, info);
    switch (event) {
    case deFieldChange:
        if (OnDataChange)
            OnDataChange(this, reinterpret_cast<TField*>(info));
        break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange)
            OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData(this);
        break;
    default: break;
    }
}

void TDataSource::NotifyDataLinks(TDataEvent event, qintptr info)
{
    const QList<TDataLink*> links = links_;
    // The loop walks a snapshot. The contains check skips a link that an earlier link's handler
    // removed during this pass.
    for (TDataLink* link : links)
        if (links_.contains(link))
            link->DataEvent(event, info);
}

void TDataSource::AddDataLink(TDataLink* link)
{
    // A duplicate add is ignored, but the dataset still recounts the buffers it needs for its
    // links.
    if (!links_.contains(link))
        links_.append(link);
    if (dataSet_)
        dataSet_->UpdateBufferCount();
}

void TDataSource::RemoveDataLink(TDataLink* link)
{
    links_.removeAll(link);
    if (dataSet_)
        dataSet_->UpdateBufferCount();
}

// =============================================================================================
// TDataLink

TDataLink::TDataLink() = default;

TDataLink::~TDataLink()
{
    if (dataSource_)
        dataSource_->RemoveDataLink(this);
}

TDataSet* TDataLink::DataSet() const
{
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

void TDataLink::SetDataSource(TDataSource* source)
{
    if (source == dataSource_)
        return;
    if (dataSource_)
        dataSource_->RemoveDataLink(this);
    dataSource_ = source;
    if (source)
        source->AddDataLink(this);
    UpdateState();
}

void TDataLink::SetReadOnly(bool value)
{
    if (value == readOnly_)
        return;
    readOnly_ = value;
    UpdateState();
}

void TDataLink::UpdateState()
{
    // dataSource_ is a QPointer, so a destroyed source reads as null here and the link goes
    // inactive.
    SetActive(dataSource_ && dataSource_->State() != dsInactive);
    const TDataSetState state = dataSource_ ? dataSource_->State() : dsInactive;
    // Editing needs dsEdit, dsInsert or dsSetKey, and the link must not be read-only. In dsBrowse
    // it is false.
    SetEditing((state == dsEdit || state == dsInsert || state == dsSetKey) && !readOnly_);
}

void TDataLink::SetActive(bool value)
{
    if (active_ == value)
        return;
    active_ = value;
    // Becoming active clamps the window around the current record. Becoming inactive resets the
    // offset to 0.
    if (value)
        UpdateRange();
    else
        firstRecord_ = 0;
    ActiveChanged();
}

void TDataLink::SetEditing(bool value)
{
    if (editing_ == value)
        return;
    editing_ = value;
    EditingChanged();
}

int TDataLink::ActiveRecord() const
{
    TDataSet* dataSet = DataSet();
    if (!dataSet || !active_)
        return 0;
    // The result is the dataset's active buffer minus the window offset. For example, active 7
    // with firstRecord_ 5 gives 2.
    return dataSet->activeRecord_ - firstRecord_;
}

void TDataLink::SetActiveRecord(int value)
{
    if (TDataSet* dataSet = DataSet(); dataSet && active_)
        dataSet->activeRecord_ = value + firstRecord_;
}

void TDataLink::SetBufferCount(int value)
{
    // Counts below 1 and unchanged counts are ignored.
    if (value < 1 || value == bufferCount_)
        return;
    bufferCount_ = value;
    if (TDataSet* dataSet = DataSet()) {
        dataSet->UpdateBufferCount();
        if (active_)
            UpdateRange();
    }
}

int TDataLink::RecordCount() const
{
    TDataSet* dataSet = DataSet();
    if (!dataSet || !active_)
        return 0;
    // For example, with 10 dataset records, firstRecord_ 5 and bufferCount_ 3, min(5,3) gives 3.
    // An offset past the end gives a negative value that is clamped to 0.
    return qBound(0, dataSet->recordCount_ - firstRecord_, bufferCount_);
}

void TDataLink::UpdateRange()
{
    TDataSet* dataSet = DataSet();
    if (!dataSet)
        return;
    const int active = dataSet->activeRecord_;
    // low keeps the active record within the window's last slot, and high keeps the window inside
    // the dataset's buffers. For example, active 7, link buffers 3 and dataset buffers 10 give low
    // 5 and high 7, so an offset of 2 becomes 5. high is applied last, so it wins if low exceeds
    // high.
    const int low = qMax(0, active - bufferCount_ + 1);
    const int high = qMin(qMax(0, dataSet->bufferCount_ - bufferCount_), active);
    if (firstRecord_ < low)
        firstRecord_ = low;
    if (firstRecord_ > high)
        firstRecord_ = high;
}

bool TDataLink::Edit()
{
    if (!readOnly_ && dataSource_)
        dataSource_->Edit();
    // The result reports the editing flag, whether or not the dataset actually entered edit state.
    return editing_;
}

void TDataLink::UpdateRecord()
{
    // The rollback puts the previous updating_ value back when UpdateData returns.
    QScopedValueRollback<bool> updating(updating_, true);
    UpdateData();
}

void TDataLink::DataEvent(TDataEvent event, qintptr info)
{
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!active_)
        return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        // While this link is writing its own data, field and record changes are not echoed back to
        // it.
        if (!updating_)
            RecordChanged(reinterpret_cast<TField*>(info));
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
        const int oldFirst = firstRecord_;
        // For deDataSetScroll, info is how far the dataset shifted its buffers. The offset follows
        // the shift and is then clamped. DataSetScrolled receives the clamping's correction: for
        // example, offset 5 with info -2 becomes 3, is clamped to 4, and the distance is 4-5+2=1.
        if (event == deDataSetScroll)
            firstRecord_ += static_cast<int>(info);
        UpdateRange();
        if (event == deDataSetScroll)
            DataSetScrolled(firstRecord_ - oldFirst - static_cast<int>(info));
        else if (event == deLayoutChange)
            LayoutChanged();
        else
            DataSetChanged();
        break;
    }
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    // info is a TField** that the handler may clear to claim the focus request.
    case deFocusControl: FocusControl(reinterpret_cast<TField**>(info)); break;
    default: break;
    }
}

// =============================================================================================
// TFieldDataLink

void TFieldDataLink::SetFieldName(const QString& name)
{
    if (name == fieldName_)
        return;
    fieldName_ = name;
    UpdateField();
}

void TFieldDataLink::UpdateField()
{
    if (Active() && !fieldName_.isEmpty())
        SetField(DataSet()->FieldByName(fieldName_));
    else
        SetField(nullptr);
}

void TFieldDataLink::SetField(TField* field)
{
    if (field_ == field)
        return;
    field_ = field;
    // When the bound field changes, the editing flag is recomputed against the new field and the
    // control is refreshed.
    EditingChanged();
    RecordChanged(nullptr);
}

bool TFieldDataLink::CanModify() const
{
    return !ReadOnly() && field_ && field_->CanModify();
}

bool TFieldDataLink::Edit()
{
    if (CanModify())
        TDataLink::Edit();
    return fieldEditing_;
}

void TFieldDataLink::SetFieldEditing(bool value)
{
    if (fieldEditing_ == value)
        return;
    fieldEditing_ = value;
    // Any flip of the editing flag drops the pending-text flag.
    modified_ = false;
    if (OnEditingChange)
        OnEditingChange();
}

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    if (OnActiveChange)
        OnActiveChange();
}

void TFieldDataLink::EditingChanged()
{
    SetFieldEditing(TDataLink::Editing() && CanModify());
}

void TFieldDataLink::FocusControl(TField** field)
{
    if (field && *field && *field == field_ && OnFocusControl) {
        *field = nullptr;
        OnFocusControl();
    }
}

void TFieldDataLink::LayoutChanged()
{
    // A field taken out of the dataset's list leaves the control without a field. The same field
    // may hold another record now (the dataset was closed and opened again with its controls off):
    // the control shows it all the same.
    TField* const prior = field_;
    if (Active() && !fieldName_.isEmpty())
        SetField(DataSet()->FindField(fieldName_));
    else
        SetField(nullptr);
    // If the field stayed the same, SetField returned early, so the refresh is made here.
    if (field_ == prior)
        RecordChanged(nullptr);
}

void TFieldDataLink::RecordChanged(TField* field)
{
    // A text written while the record takes its controls' texts may set this field by a rule of
    // its own (a name that gives the description): a text typed here and not taken yet stands, and
    // is taken in its turn.
    if (field && field == field_ && modified_ && DataSet()->UpdatingRecord())
        return;
    // A null field means the whole record. The control reloads and any pending text is discarded.
    if (!field || field == field_) {
        if (OnDataChange)
            OnDataChange();
        modified_ = false;
    }
}

void TFieldDataLink::UpdateData()
{
    // There is nothing to write unless the control's text was modified. The flag is cleared even
    // when no field is bound.
    if (!modified_)
        return;
    if (field_ && OnUpdateData)
        OnUpdateData();
    modified_ = false;
}

void TFieldDataLink::Reset()
{
    RecordChanged(nullptr);
}

// =============================================================================================
// TMasterDataLink

void TMasterDataLink::SetFieldNames(const QString& names)
{
    if (names == fieldNames_)
        return;
    fieldNames_ = names;
    // ActiveChanged both re-resolves the fields and notifies the detail dataset.
    ActiveChanged();
}

void TMasterDataLink::UpdateFields()
{
    fields_.clear();
    if (Active() && !fieldNames_.isEmpty())
        fields_ = DataSet()->GetFieldList(fieldNames_);
}

void TMasterDataLink::ActiveChanged()
{
    UpdateFields();
    // No notification is sent while the detail dataset is absent or inactive.
    if (!detail_ || !detail_->Active())
        return;
    if (Active() && !fields_.isEmpty()) {
        if (OnMasterChange)
            OnMasterChange();
    } else if (OnMasterDisable) {
        // This fires when the link is inactive or no master fields resolved.
        OnMasterDisable();
    }
}

void TMasterDataLink::CheckBrowseMode()
{
    if (detail_ && detail_->Active())
        detail_->CheckBrowseMode();
}

void TMasterDataLink::LayoutChanged()
{
    ActiveChanged();
}

void TMasterDataLink::RecordChanged(TField* field)
{
    // Changes are ignored in dsSetKey, without an active detail dataset, or when no master fields
    // are resolved.
    if (!DataSource() || DataSource()->State() == dsSetKey || !detail_ || !detail_->Active() || fields_.isEmpty())
        return;
    // Only a whole-record change or a change to one of the master fields reaches the detail
    // dataset.
    if ((!field || fields_.contains(field)) && OnMasterChange)
        OnMasterChange();
}

}  // namespace corvix
