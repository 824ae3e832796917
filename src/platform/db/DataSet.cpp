/*
 * The record engine of a dataset: a window of record buffers filled through GetRecord from a
 * subclass's Internal* hooks, with navigation, editing, bookmarks, searching, field binding,
 * calculated and lookup fields, blob streams, nested datasets and filter expressions. buffers_
 * holds bufferCount_ visible records plus one spare buffer at index recordCount_, into which each
 * fetch reads before the buffers are reordered. state_ decides which buffer field reads and writes
 * reach (GetActiveRecBuf); SetTempState and RestoreState wrap calculation, filtering and scanning
 * so that calcBuffer_ or filterBuffer_ stand in without events reaching listeners. Every change
 * goes out through DataEvent to the data sources and nested datasets, held back while
 * DisableControls is in force. Filters are parsed into a Node tree and evaluated against field
 * values or straight against a record's slots, and TSlotFilter flattens a pure conjunction of
 * field-against-literal tests.
 */
#include "DataSet.h"

#include "DataSource.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

#include <array>
#include <limits>
#include <utility>

namespace corvix {

// Always throws; when the component has a name the message is prefixed with it, so a component
// named "Orders" and the message "Key violation." give "Orders: Key violation.".
void DatabaseError(const QString& message, const TComponent* component)
{
    if (component && !component->Name().isEmpty())
        throw EDatabaseError(component->Name() + QStringLiteral(": ") + message);
    throw EDatabaseError(message);
}

// Each QString::arg call fills the lowest-numbered placeholder still in the text, so the message
// "%1 of %2" with the arguments "a" and "b" becomes "a of b" before it is raised.
void DatabaseErrorFmt(const QString& message, const QStringList& args, const TComponent* component)
{
    QString text = message;
    for (const QString& arg : args)
        text = text.arg(arg);
    DatabaseError(text, component);
}

namespace {

// The two states in which the active buffer holds a record that has not been posted yet.
bool IsEditState(TDataSetState state)
{
    return state == dsEdit || state == dsInsert;
}

}  // namespace

// =============================================================================================

TDataSet::TDataSet(TComponent* owner) : TComponent(owner), fields_(this), fieldDefs_(this) {}

// Tears down in an order that leaves nothing pointing back at this dataset: buffers are freed,
// data sources and fields lose their back pointers, and a nested dataset unhooks itself from its
// parent and its dataset field.
TDataSet::~TDataSet()
{
    Destroying();
    for (TRecordBuffer buffer : buffers_)
        delete buffer;
    buffers_.clear();
    state_ = dsInactive;
    // The loop runs over a copy, so changes to dataSources_ made while a source goes inactive
    // cannot invalidate it; each source's dataSet_ is cleared first so it no longer reaches this
    // dataset.
    const QList<TDataSource*> sources = dataSources_;
    for (TDataSource* source : sources) {
        source->dataSet_ = nullptr;
        source->SetState(dsInactive);
    }
    dataSources_.clear();
    // Fields lose their back pointer before the list is cleared.
    for (TField* field : fields_)
        field->dataSet_ = nullptr;
    fields_.Clear();
    // A field this dataset owns but took out of its list still names it: it goes with the owned
    // components, after this dataset's members, and must not reach back into them.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* field = dynamic_cast<TField*>(Components(i)); field && field->dataSet_ == this)
            field->dataSet_ = nullptr;
    // A nested dataset leaves its parent's nestedDataSets_ list, so the parent never notifies a
    // destroyed child.
    if (dataSetField_) {
        if (TDataSet* parent = dataSetField_->DataSet())
            parent->nestedDataSets_.removeAll(this);
        dataSetField_->AssignNestedDataSet(nullptr);
    }
}

// ---- life cycle ----------------------------------------------------------------------------

void TDataSet::DoSetActive(bool value)
{
    // Opening runs DoBeforeOpen, OpenCursor, then dsBrowse and DoAfterOpen; DoAfterScroll follows
    // only when the first fetch found a record. Closing sets dsInactive before CloseCursor, so
    // listeners learn of the change while the buffers still exist.
    if (value == Active())
        return;
    if (value) {
        DoBeforeOpen();
        try {
            OpenCursor();
        } catch (...) {
            if (IsCursorOpen())
                CloseCursor();
            state_ = dsInactive;
            throw;
        }
        SetState(dsBrowse);
        DoAfterOpen();
        if (!IsEmpty())
            DoAfterScroll();
    } else {
        DoBeforeClose();
        SetState(dsInactive);
        CloseCursor();
        DoAfterClose();
    }
}

// dsOpening is set without an event. internalOpenComplete_ must be true before UpdateBufferCount,
// because SetBufferCount only fetches records once it is set; bof_ is reset afterwards since the
// first fetch's ActivateBuffers clears it while the cursor is on the first record.
void TDataSet::OpenCursor()
{
    state_ = dsOpening;
    InternalOpen();
    internalOpenComplete_ = true;
    ClearBuffers();
    UpdateBufferCount();
    bof_ = true;
}

// internalOpenComplete_ goes false first so that the buffer resizing below fetches nothing;
// InternalClose runs last, once no buffer refers to the open cursor.
void TDataSet::CloseCursor()
{
    internalOpenComplete_ = false;
    ClearBuffers();
    SetBufListSize(0);
    bufferCount_ = 0;
    InternalClose();
}

void TDataSet::RaiseClosed() const
{
    DatabaseError(DbMessage(dbmsg::SDataSetClosed), this);
}

void TDataSet::CheckInactive() const
{
    if (Active())
        DatabaseError(DbMessage(dbmsg::SDataSetOpen), this);
}

// Ends any edit before a navigation or state change: listeners get deCheckBrowseMode, then an edit
// or insert is posted when modified_ is set and cancelled otherwise. In dsSetKey, Post runs
// UpdateRecord and returns, since dsSetKey is not an edit state.
void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode, 0);
    switch (state_) {
    case dsEdit:
    case dsInsert:
        UpdateRecord();
        if (modified_)
            Post();
        else
            Cancel();
        break;
    case dsSetKey: Post(); break;
    default: break;
    }
}

void TDataSet::CheckCanModify() const
{
    if (!CanModify())
        DatabaseError(DbMessage(dbmsg::SDataSetReadOnly), this);
}

// A repeated state returns early and keeps modified_. Any other change clears modified_, drops the
// old-value buffer unless the new state is dsEdit or dsInsert, and broadcasts deUpdateState.
void TDataSet::SetState(TDataSetState value)
{
    if (state_ == value)
        return;
    if (!IsEditState(value))
        oldValueBuffer_.reset();
    state_ = value;
    modified_ = false;
    DataEvent(deUpdateState, 0);
}

// A temporary state sends no event; raising disableCount_ keeps DataEvent from reaching listeners
// until RestoreState. Calls must nest, each RestoreState receiving the value its SetTempState
// returned.
TDataSetState TDataSet::SetTempState(TDataSetState value)
{
    const TDataSetState old = state_;
    state_ = value;
    ++disableCount_;
    return old;
}

void TDataSet::RestoreState(TDataSetState value)
{
    --disableCount_;
    state_ = value;
}

// ---- buffers ---------------------------------------------------------------------------------

TRecordBuffer TDataSet::AllocRecordBuffer()
{
    auto* buffer = new TRecBuf;
    buffer->Data.resize(GetRecordSize());
    buffer->Calc.resize(calcFieldsSize_);
    return buffer;
}

void TDataSet::FreeRecordBuffer(TRecordBuffer& buffer)
{
    delete buffer;
    buffer = nullptr;
}

// A new record starts with null data and calc slots and the bfInserted flag, so PositionOnBuffer
// places the cursor through its bookmark.
void TDataSet::InitRecord(TRecordBuffer buffer)
{
    InternalInitRecord(buffer);
    ClearCalcFields(buffer);
    SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::InternalInitRecord(TRecordBuffer buffer)
{
    buffer->Data.fill(QVariant(), GetRecordSize());
}

void TDataSet::ClearCalcFields(TRecordBuffer buffer)
{
    buffer->Calc.fill(QVariant(), calcFieldsSize_);
}

// The highest FieldNo among data and internal-calc fields is cached and recomputed only when
// fields_.Version() changes. FieldNo is 1-based, so with 3 field defs and a data field numbered 5
// the record has max(3, 5) = 5 slots.
int TDataSet::GetRecordSize() const
{
    if (fieldSlotsVersion_ != fields_.Version()) {
        int size = 0;
        for (TField* field : fields_)
            if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc)
                size = qMax(size, field->FieldNo());
        fieldSlots_ = size;
        fieldSlotsVersion_ = fields_.Version();
    }
    return qMax(fieldDefs_.Count(), fieldSlots_);
}

void TDataSet::GetBookmarkData(TRecordBuffer buffer, TBookmark& data)
{
    data = buffer->Bookmark;
}

void TDataSet::SetBookmarkData(TRecordBuffer buffer, const TBookmark& data)
{
    buffer->Bookmark = data;
}

TBookmarkFlag TDataSet::GetBookmarkFlag(TRecordBuffer buffer)
{
    return buffer->BookmarkFlag;
}

void TDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag)
{
    buffer->BookmarkFlag = flag;
}

// Null when no buffers are allocated or the active index is past them, for instance before the
// cursor has been opened.
TRecordBuffer TDataSet::ActiveBuffer() const
{
    if (buffers_.empty() || activeRecord_ >= static_cast<int>(buffers_.size()))
        return nullptr;
    return buffers_[activeRecord_];
}

// Picks the buffer that field reads and writes reach in the current state. Browsing an empty
// window gives null, so fields read as null; dsOldValue and dsCurValue use the copy KeepOldValues
// made during an edit and fall back to the active record otherwise; the calc and filter states use
// the buffer their caller installed.
TRecordBuffer TDataSet::GetActiveRecBuf() const
{
    switch (state_) {
    case dsBrowse: return IsEmpty() ? nullptr : ActiveBuffer();
    case dsCalcFields:
    case dsInternalCalc: return calcBuffer_;
    case dsFilter: return filterBuffer_;
    case dsOldValue:
    case dsCurValue:
        if (oldValueBuffer_)
            return oldValueBuffer_.get();
        return IsEmpty() ? nullptr : ActiveBuffer();
    case dsNewValue: return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsSetKey: return ActiveBuffer();
    default: return nullptr;
    }
}

// Keeps one more buffer than the window: the spare at index recordCount_ receives each fetch in
// GetNextRecord, GetPriorRecord and Resync. A size of 3 gives 4 buffers; 0 frees all of them.
void TDataSet::SetBufListSize(int size)
{
    const int wanted = size > 0 ? size + 1 : 0;
    while (static_cast<int>(buffers_.size()) < wanted)
        buffers_.push_back(AllocRecordBuffer());
    while (static_cast<int>(buffers_.size()) > wanted) {
        TRecordBuffer buffer = buffers_.back();
        buffers_.pop_back();
        FreeRecordBuffer(buffer);
    }
}

// Moves the buffer at from to position to and shifts those between by one place: on [A, B, C, D],
// from 0 to 3 gives [B, C, D, A], and from 3 to 0 gives [D, A, B, C].
void TDataSet::RotateBuffers(int from, int to)
{
    const auto at = [this](int i) { return buffers_.begin() + i; };
    if (from < to)
        std::rotate(at(from), at(from + 1), at(to + 1));
    else
        std::rotate(at(to), at(from), at(from + 1));
}

// Empties the window by its counters only; the buffers stay allocated for the next fetch, and bof_
// and eof_ both true mark the empty state.
void TDataSet::ClearBuffers()
{
    recordCount_ = 0;
    activeRecord_ = 0;
    currentRecord_ = -1;
    bof_ = true;
    eof_ = true;
}

// The window holds exactly one record, in buffer 0, which is both active and current.
void TDataSet::ActivateBuffers()
{
    recordCount_ = 1;
    activeRecord_ = 0;
    currentRecord_ = 0;
    bof_ = false;
    eof_ = false;
}

// The window is as large as the largest BufferCount asked for by any link of any data source, at
// least 1; a unidirectional dataset keeps a single record. Nothing happens while the cursor is
// closed.
void TDataSet::UpdateBufferCount()
{
    if (!IsCursorOpen())
        return;
    int count = 1;
    for (TDataSource* source : dataSources_)
        for (TDataLink* link : source->links_)
            count = qMax(count, link->BufferCount());
    SetBufferCount(isUniDirectional_ ? 1 : count);
}

// When the window shrinks below the records held, as many buffers as needed are moved from the
// front to the back so the active record stays inside: with 10 records, active 8 and a new count
// of 5, drop = 8 - 5 + 1 = 4, leaving the active record at 4 of 5. The cursor position is then
// unknown, so currentRecord_ is reset. A larger window is filled at once, except while a record is
// being edited or inserted.
void TDataSet::SetBufferCount(int count)
{
    if (count == bufferCount_)
        return;
    if (count < recordCount_) {
        // Keep the active record inside the smaller window.
        const int drop = qMax(0, activeRecord_ - count + 1);
        for (int i = 0; i < drop; ++i)
            MoveBuffer(0, static_cast<int>(buffers_.size()) - 1);
        activeRecord_ -= drop;
        recordCount_ = count;
        if (currentRecord_ >= 0)
            currentRecord_ = -1;
    }
    SetBufListSize(count);
    bufferCount_ = count;
    if (internalOpenComplete_ && !IsEditState(state_))
        GetNextRecords();
}

// Puts the cursor on the record of the buffer.
void TDataSet::PositionOnBuffer(int index)
{
    TRecordBuffer buffer = buffers_[index];
    switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted: InternalSetToRecord(buffer); break;
    case bfBOF: InternalFirst(); break;
    case bfEOF: InternalLast(); break;
    }
    currentRecord_ = index;
}

// Nothing to position on in an empty window.
void TDataSet::UpdateCursorPos()
{
    if (recordCount_ > 0)
        SetCurrentRecord(activeRecord_);
}

// Places the cursor on the last buffered record and fetches the next one into the spare buffer.
// The first record activates the window; while there is room the window grows; when it is full,
// MoveBuffer(0, recordCount_) reorders the buffers and activeRecord_ drops by one so it keeps
// pointing at the same record. A failed fetch leaves the cursor position unknown, hence
// CursorPosChanged.
bool TDataSet::GetNextRecord()
{
    if (recordCount_ > 0)
        SetCurrentRecord(recordCount_ - 1);
    if (GetRecord(buffers_[recordCount_], gmNext, true) != grOK) {
        CursorPosChanged();
        return false;
    }
    if (recordCount_ == 0) {
        ActivateBuffers();
    } else if (recordCount_ < bufferCount_) {
        ++recordCount_;
    } else {
        MoveBuffer(0, recordCount_);
        if (activeRecord_ > 0)
            --activeRecord_;
    }
    currentRecord_ = recordCount_ - 1;
    return true;
}

// The mirror of GetNextRecord: the fetched record ends at index 0, and the active index rises by
// one, capped at the last record, so it stays on the same record.
bool TDataSet::GetPriorRecord()
{
    if (recordCount_ > 0)
        SetCurrentRecord(0);
    if (GetRecord(buffers_[recordCount_], gmPrior, true) != grOK) {
        CursorPosChanged();
        return false;
    }
    if (recordCount_ == 0) {
        ActivateBuffers();
    } else {
        MoveBuffer(recordCount_, 0);
        if (recordCount_ < bufferCount_)
            ++recordCount_;
        activeRecord_ = qMin(activeRecord_ + 1, recordCount_ - 1);
    }
    currentRecord_ = 0;
    return true;
}

// Fetches forward until the window is full or no record follows; returns how many were added.
int TDataSet::GetNextRecords()
{
    int count = 0;
    while (recordCount_ < bufferCount_ && GetNextRecord())
        ++count;
    return count;
}

// Fetches backward until the window is full or no record precedes; returns how many were added.
int TDataSet::GetPriorRecords()
{
    int count = 0;
    while (recordCount_ < bufferCount_ && GetPriorRecord())
        ++count;
    return count;
}

// Rebuilds the window around the cursor's current record, read into the spare buffer. rmExact
// requires that exact record and raises SRecordNotFound otherwise; without it the next, then the
// prior record is accepted, and if none exists the window is emptied. That record becomes buffer
// 0, then up to count earlier records are fetched before it: with rmCenter and 5 buffers, (5 - 1)
// / 2 = 2, else the old active index. Forward and backward fills complete the window, and
// deDataSetChange goes out even if a fetch throws.
void TDataSet::Resync(TResyncModes mode)
{
    TRecordBuffer temp = buffers_[recordCount_];
    if (mode.testFlag(TResyncMode::rmExact)) {
        CursorPosChanged();
        if (GetRecord(temp, gmCurrent, true) != grOK)
            DatabaseError(DbMessage(dbmsg::SRecordNotFound), this);
    } else if (GetRecord(temp, gmCurrent, false) != grOK && GetRecord(temp, gmNext, false) != grOK &&
               GetRecord(temp, gmPrior, false) != grOK) {
        ClearBuffers();
        DataEvent(deDataSetChange, 0);
        return;
    }
    int count = mode.testFlag(TResyncMode::rmCenter) ? (bufferCount_ - 1) / 2 : activeRecord_;
    MoveBuffer(recordCount_, 0);
    ActivateBuffers();
    auto changed = Finally([this] { DataEvent(deDataSetChange, 0); });
    while (count > 0 && GetPriorRecord())
        --count;
    GetNextRecords();
    GetPriorRecords();
}

// True for an empty window, where activeRecord_ 0 is not below recordCount_ 0, and for an active
// index past the last record.
bool TDataSet::IsEmpty() const
{
    return activeRecord_ >= recordCount_;
}

// ---- navigation ------------------------------------------------------------------------------

void TDataSet::First()
{
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    {
        auto changed = Finally([this] {
            bof_ = true;
            DataEvent(deDataSetChange, 0);
        });
        InternalFirst();
        GetNextRecord();
        GetNextRecords();
    }
    DoAfterScroll();
}

// The mirror of First: filled backward from the last record, ending with eof_ set.
void TDataSet::Last()
{
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    {
        auto changed = Finally([this] {
            eof_ = true;
            DataEvent(deDataSetChange, 0);
        });
        InternalLast();
        GetPriorRecord();
        GetPriorRecords();
    }
    DoAfterScroll();
}

void TDataSet::CheckBiDirectional()
{
    if (isUniDirectional_)
        DatabaseError(DbMessage(dbmsg::SDataSetUnidirectional), this);
}

// Moves the active record by distance and returns how far it actually got, negative for backward
// moves. Inside the window only activeRecord_ changes; at its edge a record is fetched, and when
// the window was full the fetch scrolls it by one row, counted in scrollCount. With 3 full
// buffers, active 2 and MoveBy(2), two fetches give scrollCount -2, result 2, active still 2.
// Listeners get deDataSetScroll with that count, or deDataSetChange if the window grew. Nothing
// moves when already at the end in that direction.
int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    // Also at the first record, and before any record kept in a buffer is served.
    if (distance < 0)
        CheckBiDirectional();
    int result = 0;
    DoBeforeScroll();
    if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
        bof_ = false;
        eof_ = false;
        const int oldRecordCount = recordCount_;
        int scrollCount = 0;
        {
            const auto finish = Finally([&] {
                if (recordCount_ != oldRecordCount)
                    DataEvent(deDataSetChange, 0);
                else
                    DataEvent(deDataSetScroll, scrollCount);
            });
            while (distance > 0) {
                if (activeRecord_ < recordCount_ - 1) {
                    ++activeRecord_;
                } else {
                    // A fetch into a full window shifts its rows by one; into a partly filled one
                    // it only appends.
                    const int shift = recordCount_ < bufferCount_ ? 0 : 1;
                    if (!GetNextRecord()) {
                        eof_ = true;
                        break;
                    }
                    scrollCount -= shift;
                    if (activeRecord_ < recordCount_ - 1)
                        ++activeRecord_;
                }
                --distance;
                ++result;
            }
            while (distance < 0) {
                if (activeRecord_ > 0) {
                    --activeRecord_;
                } else {
                    const int shift = recordCount_ < bufferCount_ ? 0 : 1;
                    // A failed backward fetch means the first record was reached; the loop stops
                    // with result short of the distance asked for.
                    if (!GetPriorRecord()) {
                        bof_ = true;
                        break;
                    }
                    scrollCount += shift;
                    if (activeRecord_ > 0)
                        --activeRecord_;
                }
                ++distance;
                --result;
            }
        }
        DoAfterScroll();
    }
    return result;
}

// ---- editing ---------------------------------------------------------------------------------

void TDataSet::BeginInsertAppend()
{
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeInsert();
}

// Keeps the values dsOldValue reads: a copy of the active record for an edit, empty slots for an
// insert, so old values of a new record read as null.
void TDataSet::KeepOldValues(bool inserting)
{
    auto old = std::make_unique<TRecBuf>();
    if (TRecordBuffer active = ActiveBuffer(); active && !inserting) {
        old->Data = active->Data;
        old->Calc = active->Calc;
    } else {
        old->Data.resize(GetRecordSize());
        old->Calc.resize(calcFieldsSize_);
    }
    oldValueBuffer_ = std::move(old);
}

// DoOnNewRecord may fill defaults, and modified_ is cleared afterwards so that defaults alone let
// CheckBrowseMode cancel the record instead of posting it. If DoOnNewRecord throws, the state
// returns to dsBrowse and Resync drops the unposted row from the window before the exception goes
// on.
void TDataSet::EndInsertAppend()
{
    SetState(dsInsert);
    KeepOldValues(true);
    try {
        DoOnNewRecord();
    } catch (...) {
        UpdateCursorPos();
        SetState(dsBrowse);
        Resync({});
        throw;
    }
    modified_ = false;
    DataEvent(deDataSetChange, 0);
    DoAfterInsert();
}

// The bookmark of the record under the cursor is taken before the buffers move. The new buffer
// takes the active position and carries that bookmark, so PositionOnBuffer places the cursor at
// the insertion point; in an empty dataset it is flagged bfBOF instead. The record count grows
// only while the window has room.
void TDataSet::Insert()
{
    BeginInsertAppend();
    const TBookmark oldCurrent = Bookmark();
    MoveBuffer(recordCount_, activeRecord_);
    TRecordBuffer buffer = ActiveBuffer();
    InitRecord(buffer);
    if (recordCount_ == 0)
        SetBookmarkFlag(buffer, bfBOF);
    else
        SetBookmarkData(buffer, oldCurrent);
    if (recordCount_ < bufferCount_)
        ++recordCount_;
    InternalInsert();
    EndInsertAppend();
}

// The window is cleared and the new record sits alone in buffer 0 flagged bfEOF; GetPriorRecords
// then positions on it, which PositionOnBuffer turns into InternalLast, and fetches the last
// records before it, so the new row shows after the dataset's end.
void TDataSet::Append()
{
    BeginInsertAppend();
    ClearBuffers();
    TRecordBuffer buffer = buffers_[0];
    InitRecord(buffer);
    SetBookmarkFlag(buffer, bfEOF);
    recordCount_ = 1;
    bof_ = false;
    GetPriorRecords();
    InternalInsert();
    EndInsertAppend();
}

// Already editing is a no-op, and an empty dataset turns into an insert. The cursor is placed on
// the active record before InternalEdit, and calculated fields are refreshed before KeepOldValues
// so the old values include them.
void TDataSet::Edit()
{
    if (IsEditState(state_))
        return;
    if (recordCount_ == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeEdit();
    UpdateCursorPos();
    InternalEdit();
    GetCalcFields(ActiveBuffer());
    KeepOldValues(false);
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    DoAfterEdit();
}

// Raises outside an edit, insert or set-key state. updatingRecord_ is true only while listeners
// handle deUpdateRecord and is restored even if one throws.
void TDataSet::UpdateRecord()
{
    if (!IsEditState(state_) && state_ != dsSetKey)
        DatabaseError(DbMessage(dbmsg::SNotEditing), this);
    QScopedValueRollback<bool> updating(updatingRecord_, true);
    DataEvent(deUpdateRecord, 0);
}

// Raises for the first required, writable data field that is null, after moving focus to it; the
// message has no dataset name prefix since no component is passed.
void TDataSet::CheckRequiredFields()
{
    for (TField* field : fields_) {
        if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData && field->IsNull()) {
            field->FocusControl();
            DatabaseError(DbMessage(dbmsg::SFieldRequired, field->DisplayName()));
        }
    }
}

// A throw from DoBeforePost, the required-field check or InternalPost leaves the record in its
// edit state, so the caller can correct it and post again. After InternalPost the state is
// dsBrowse and Resync reloads the window around the posted record.
void TDataSet::Post()
{
    UpdateRecord();
    if (!IsEditState(state_))
        return;
    DataEvent(deCheckBrowseMode, 0);
    DoBeforePost();
    CheckRequiredFields();
    UpdateCursorPos();
    InternalPost();
    SetState(dsBrowse);
    Resync({});
    DoAfterPost();
}

// Does nothing outside edit, insert and set-key states; otherwise InternalCancel discards the
// record and Resync reloads the window.
void TDataSet::Cancel()
{
    if (!IsEditState(state_) && state_ != dsSetKey)
        return;
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeCancel();
    UpdateCursorPos();
    InternalCancel();
    SetState(dsBrowse);
    Resync({});
    DoAfterCancel();
}

// Deleting an unposted insert or a set-key record only cancels it; an empty dataset raises
// SDataSetEmpty. After InternalDelete the window is reloaded around whichever record the cursor
// reached.
void TDataSet::Delete()
{
    CheckActive();
    if (state_ == dsInsert || state_ == dsSetKey) {
        Cancel();
        return;
    }
    if (recordCount_ == 0)
        DatabaseError(DbMessage(dbmsg::SDataSetEmpty), this);
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeDelete();
    DoBeforeScroll();
    UpdateCursorPos();
    InternalDelete();
    SetState(dsBrowse);
    Resync({});
    DoAfterDelete();
    DoAfterScroll();
}

// The window is resynced even if InternalRefresh throws, so it never shows records of a cursor
// that has moved on.
void TDataSet::Refresh()
{
    DoBeforeRefresh();
    CheckBrowseMode();
    UpdateCursorPos();
    {
        auto resync = Finally([this] { Resync({}); });
        InternalRefresh();
    }
    DoAfterRefresh();
}

// This base version always raises SNotImplemented.
void TDataSet::InternalDelete()
{
    DatabaseError(DbMessage(dbmsg::SNotImplemented), this);
}

// This base version always raises SNotImplemented.
void TDataSet::InternalAddRecord(TRecordBuffer, bool)
{
    DatabaseError(DbMessage(dbmsg::SNotImplemented), this);
}

// This base version always raises SNotImplemented, and so does InternalSetToRecord, which goes
// through it.
void TDataSet::InternalGotoBookmark(const TBookmark&)
{
    DatabaseError(DbMessage(dbmsg::SNotImplemented), this);
}

// Places the cursor on a buffered record through the bookmark stored in it.
void TDataSet::InternalSetToRecord(TRecordBuffer buffer)
{
    TBookmark bookmark;
    GetBookmarkData(buffer, bookmark);
    InternalGotoBookmark(bookmark);
}

// Assigns values to fields by position; extra values or extra fields are skipped, so 2 values for
// 4 fields set only the first two.
void TDataSet::SetFields(const QVariantList& values)
{
    if (!IsEditState(state_))
        DatabaseError(DbMessage(dbmsg::SNotEditing), this);
    for (int i = 0; i < values.size() && i < fields_.Count(); ++i)
        fields_[i]->AssignValue(values[i]);
}

// All data slots of the edited record become null, then calculated fields are recomputed from
// them.
void TDataSet::ClearFields()
{
    if (!IsEditState(state_))
        DatabaseError(DbMessage(dbmsg::SNotEditing), this);
    InternalInitRecord(ActiveBuffer());
    GetCalcFields(ActiveBuffer());
    DataEvent(deRecordChange, 0);
}

void TDataSet::AppendRecord(const QVariantList& values)
{
    InternalInsertRecord(values, true);
}

void TDataSet::InsertRecord(const QVariantList& values)
{
    InternalInsertRecord(values, false);
}

// Adds and posts a whole record in one call, with controls disabled, so listeners never see an
// open insert. state_ is set to dsInsert directly, without an event. The guards unwind in reverse
// order: dsBrowse returns, the new buffer is moved back to the spare position, controls are
// re-enabled, and if the call failed with an empty window or an unknown cursor position the window
// is resynced.
void TDataSet::InternalInsertRecord(const QVariantList& values, bool append)
{
    BeginInsertAppend();
    if (!append)
        UpdateCursorPos();
    DisableControls();
    auto resyncOnFailure = Finally([this] {
        if (recordCount_ == 0 || currentRecord_ < 0)
            Resync({});
    });
    const auto enable = Finally([this] { EnableControls(); });
    MoveBuffer(recordCount_, activeRecord_);
    {
        auto restoreBuffers = Finally([this] { MoveBuffer(activeRecord_, recordCount_); });
        TRecordBuffer buffer = ActiveBuffer();
        InitRecord(buffer);
        if (append)
            SetBookmarkFlag(buffer, bfEOF);
        // The field writes of SetFields need dsInsert to pass its edit check and to reach the
        // active buffer.
        state_ = dsInsert;
        auto browse = Finally([this] {
            state_ = dsBrowse;
            modified_ = false;
        });
        DoOnNewRecord();
        DoAfterInsert();
        SetFields(values);
        DoBeforePost();
        CheckRequiredFields();
        // The subclass stores the record; append tells it to go at the end rather than at the
        // cursor.
        InternalAddRecord(buffer, append);
    }
    // An appended record is the last one, so the window is rebuilt backward from the end and eof_
    // set; an inserted one is found again by Resync.
    if (append) {
        ClearBuffers();
        InternalLast();
        GetPriorRecord();
        GetPriorRecords();
        eof_ = true;
        DataEvent(deDataSetChange, 0);
    } else {
        Resync({});
    }
    DoAfterPost();
    // Success leaves the window as rebuilt above, so the resync of the failure path is cancelled.
    resyncOnFailure.Dismiss();
}

// ---- bookmarks -------------------------------------------------------------------------------

bool TDataSet::BookmarkAvailable() const
{
    if (state_ != dsBrowse && state_ != dsEdit && state_ != dsInsert)
        return false;
    if (IsEmpty())
        return false;
    return const_cast<TDataSet*>(this)->GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
}

// An empty bookmark stands for no position.
TBookmark TDataSet::Bookmark() const
{
    TBookmark bookmark;
    if (BookmarkAvailable())
        const_cast<TDataSet*>(this)->GetBookmarkData(ActiveBuffer(), bookmark);
    return bookmark;
}

// An empty bookmark is ignored; otherwise the target record is required to exist and lands in the
// middle of the window.
void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    if (bookmark.isEmpty())
        return;
    CheckBrowseMode();
    DoBeforeScroll();
    InternalGotoBookmark(bookmark);
    Resync(TResyncModes(TResyncMode::rmExact) | TResyncMode::rmCenter);
    DoAfterScroll();
}

// This base version accepts no bookmark.
bool TDataSet::BookmarkValid(const TBookmark&)
{
    return false;
}

// An empty bookmark sorts before any other, two empty ones are equal, and the rest use the type's
// own compare reduced to -1, 0 or 1.
int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---- searching -------------------------------------------------------------------------------

bool TDataSet::LocateValueMatches(const QVariant& fieldValue, const QVariant& keyValue, TLocateOptions options)
{
    const Qt::CaseSensitivity cs = options.testFlag(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Two texts compare in place (a text variant is never null).
    if (fieldValue.typeId() == QMetaType::QString && keyValue.typeId() == QMetaType::QString) {
        const QString& a = *static_cast<const QString*>(fieldValue.constData());
        const QString& b = *static_cast<const QString*>(keyValue.constData());
        return options.testFlag(loPartialKey) ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
    }
    const bool fieldNull = fieldValue.isNull();
    const bool keyNull = keyValue.isNull();
    if (fieldNull || keyNull)
        return fieldNull && keyNull;
    const bool textual = fieldValue.typeId() == QMetaType::QString || keyValue.typeId() == QMetaType::QString;
    if (textual) {
        const QString a = fieldValue.toString();
        const QString b = keyValue.toString();
        if (options.testFlag(loPartialKey))
            return a.startsWith(b, cs);
        return a.compare(b, cs) == 0;
    }
    bool okA = false;
    bool okB = false;
    const double a = fieldValue.toDouble(&okA);
    const double b = keyValue.toDouble(&okB);
    if (okA && okB)
        return a == b;
    return fieldValue == keyValue;
}

QList<TField*> TDataSet::GetFieldList(const QString& names) const
{
    QList<TField*> list;
    for (const QString& name : SplitFieldNames(names))
        list << FieldByName(name);
    return list;
}

// One field name gives its bare value; several give a list in the order named.
QVariant TDataSet::FieldValues(const QString& names) const
{
    const QList<TField*> list = GetFieldList(names);
    if (list.size() == 1)
        return list.first()->Value();
    QVariantList values;
    for (TField* field : list)
        values << field->Value();
    return values;
}

namespace {

// Several key fields need a list with exactly one value each: 3 values for 2 fields raise "3 key
// values for 2 key fields". A single field takes a bare value, or a one-element list.
QVariantList KeyValueList(const QVariant& keyValues, int fieldCount)
{
    if (fieldCount > 1 || keyValues.typeId() == QMetaType::QVariantList) {
        QVariantList list = keyValues.toList();
        if (list.size() != fieldCount)
            throw EVariantError(QStringLiteral("Invalid variant array: %1 key values for %2 key fields")
                                    .arg(list.size())
                                    .arg(fieldCount));
        return list;
    }
    return {keyValues};
}

}  // namespace

// Scans from the first record for a match; on success the cursor stays on it.
bool TDataSet::ScanForRecord(const QList<TField*>& fields, const QVariantList& values, TLocateOptions options)
{
    CursorPosChanged();
    TRecordBuffer buffer = TempBuffer();
    const TDataSetState saved = SetTempState(dsFilter);
    // The previous filterBuffer_ is kept and restored with the state, even on a throw, so an
    // enclosing use of dsFilter gets its buffer back.
    TRecordBuffer savedFilter = std::exchange(filterBuffer_, buffer);
    auto restore = qScopeGuard([&] {
        filterBuffer_ = savedFilter;
        RestoreState(saved);
    });
    bool found = false;
    InternalFirst();
    // Stops at the first record whose key fields all match, or when GetRecord stops returning
    // grOK.
    while (!found && GetRecord(buffer, gmNext, true) == grOK) {
        found = true;
        for (int i = 0; i < fields.size() && found; ++i)
            found = LocateValueMatches(fields[i]->Value(), values[i], options);
    }
    return found;
}

// A match is loaded into the window's middle and becomes active; without one the cursor returns to
// the active record. DoBeforeScroll runs in either case, DoAfterScroll only on a match.
bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    const QList<TField*> fields = GetFieldList(keyFields);
    const QVariantList values = KeyValueList(keyValues, static_cast<int>(fields.size()));
    DoBeforeScroll();
    const bool found = ScanForRecord(fields, values, options);
    if (found) {
        Resync(TResyncModes(TResyncMode::rmExact) | TResyncMode::rmCenter);
        DoAfterScroll();
    } else {
        CursorPosChanged();
        UpdateCursorPos();
    }
    return found;
}

// Finds a record without moving the visible position. The result fields are read under dsFilter
// through TempBuffer(), as ScanForRecord reads them, then the cursor returns to the active record.
// No match gives a null variant; keys compare exactly and case-sensitively.
QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    CheckBrowseMode();
    const QList<TField*> fields = GetFieldList(keyFields);
    const QList<TField*> results = GetFieldList(resultFields);
    const QVariantList values = KeyValueList(keyValues, static_cast<int>(fields.size()));
    QVariant result;
    if (ScanForRecord(fields, values, {})) {
        const TDataSetState saved = SetTempState(dsFilter);
        TRecordBuffer savedFilter = std::exchange(filterBuffer_, TempBuffer());
        auto restore = qScopeGuard([&] {
            filterBuffer_ = savedFilter;
            RestoreState(saved);
        });
        if (results.size() == 1) {
            result = results.first()->Value();
        } else {
            QVariantList list;
            for (TField* field : results)
                list << field->Value();
            result = list;
        }
    }
    CursorPosChanged();
    UpdateCursorPos();
    return result;
}

// ---- fields ----------------------------------------------------------------------------------

TFieldClass TDataSet::GetFieldClass(TFieldType type) const
{
    // A type outside the table has no field class.
    if (type < 0 || type >= FieldTypeCount)
        return nullptr;
    return DefaultFieldClasses[type];
}

// Creates a default field for each field def that has a known type and no field of that name yet.
// If a creation throws, the fields made so far are removed and freed before the exception goes on,
// and defaultFields_ is set only on success.
void TDataSet::CreateFields()
{
    QList<TField*> created;
    try {
        for (int i = 0; i < fieldDefs_.Count(); ++i) {
            TFieldDef* def = fieldDefs_.Items(i);
            if (def->DataType == ftUnknown || FindField(def->Name))
                continue;
            created << def->CreateField(this);
        }
    } catch (...) {
        // A failed creation leaves no half set of default fields behind.
        for (TField* field : created) {
            fields_.Remove(field);
            field->dataSet_ = nullptr;
            FreeComponent(field);
        }
        throw;
    }
    defaultFields_ = true;
}

void TDataSet::DestroyFields()
{
    // The list is copied and cleared before the fields are freed, so no freed field stays in
    // fields_.
    const QList<TField*> list(fields_.begin(), fields_.end());
    fields_.Clear();
    for (TField* field : list) {
        field->dataSet_ = nullptr;
        FreeComponent(field);
    }
    defaultFields_ = false;
}

// Binding gives each data or internal-calc field the FieldNo of the def with its full name, and
// gives calculated, lookup and aggregate fields consecutive calc offsets; calcFieldsSize_ is their
// count. Fields Data, Calc and Lookup give offsets 0 and 1 and a size of 2. A top-level data field
// without a def raises SFieldNotFound. Unbinding sets every offset to -1 and the size to 0.
void TDataSet::BindFields(bool binding)
{
    int calcSlot = 0;
    for (TField* field : fields_) {
        if (!binding) {
            field->SetCalcOffset(-1);
            continue;
        }
        switch (field->FieldKind()) {
        case fkData:
        case fkInternalCalc: {
            const int index = fieldDefs_.IndexOf(field->FullName());
            if (index < 0) {
                // Child fields and internal-calc fields without a def are left unbound rather than
                // raising.
                if (field->FieldKind() == fkData && !field->ParentField())
                    DatabaseError(DbMessage(dbmsg::SFieldNotFound, field->DisplayName()), this);
                break;
            }
            field->SetFieldNo(fieldDefs_.Items(index)->FieldNo);
            field->SetCalcOffset(-1);
            break;
        }
        case fkCalculated:
        case fkLookup:
        case fkAggregate:
            field->SetFieldNo(-1);
            field->SetCalcOffset(calcSlot++);
            break;
        }
    }
    calcFieldsSize_ = binding ? calcSlot : 0;
}

void TDataSet::InitFieldDefs()
{
    InternalInitFieldDefs();
    fieldDefs_.SetUpdated(true);
}

// Rebuilds the defs from the persistent fields: only top-level data and internal-calc fields, and
// a precision only for float fields.
void TDataSet::InitFieldDefsFromFields()
{
    fieldDefs_.Clear();
    for (TField* field : fields_) {
        if (field->FieldKind() != fkData && field->FieldKind() != fkInternalCalc)
            continue;
        if (field->ParentField())
            continue;
        TFieldDef* def = fieldDefs_.AddFieldDef();
        def->Name = field->FieldName();
        def->DataType = field->DataType();
        def->Size = field->Size();
        def->SetRequired(field->Required());
        def->Attributes.setFlag(faReadonly, field->ReadOnly());
        def->InternalCalcField = field->FieldKind() == fkInternalCalc;
        if (auto* f = qobject_cast<TFloatField*>(field))
            def->Precision = f->Precision();
    }
    fieldDefs_.SetUpdated(true);
}

// No calc slots or no buffer means nothing to do. Under dsCalcFields, field reads and writes reach
// the given buffer through calcBuffer_; the calc slots are cleared first, and the previous buffer,
// state and modified_ are restored even if a handler throws.
void TDataSet::GetCalcFields(TRecordBuffer buffer)
{
    if (calcFieldsSize_ == 0 || !buffer)
        return;
    const TDataSetState saved = SetTempState(dsCalcFields);
    const bool savedModified = modified_;
    TRecordBuffer savedCalc = calcBuffer_;
    calcBuffer_ = buffer;
    auto restore = Finally([&] {
        calcBuffer_ = savedCalc;
        RestoreState(saved);
        modified_ = savedModified;
    });
    ClearCalcFields(buffer);
    CalculateFields(buffer);
}

// Lookup fields are filled before DoOnCalcFields, so the handler can read them; in dsInternalCalc
// the handler runs only when autoCalcFields_ is set.
void TDataSet::CalculateFields(TRecordBuffer)
{
    for (TField* field : fields_)
        if (field->FieldKind() == fkLookup)
            CalculateLookupField(field);
    if (autoCalcFields_ || state_ != dsInternalCalc)
        DoOnCalcFields();
}

// Nothing is looked up without an open lookup dataset and both lookup field lists; a null key
// leaves the field null, as ClearCalcFields left it. One key field passes a bare value, several a
// list, matching KeyValueList; no match yields a null value.
void TDataSet::CalculateLookupField(TField* field)
{
    TDataSet* lookupSet = field->LookupDataSet();
    if (!lookupSet || !lookupSet->Active() || field->LookupKeyFields().isEmpty() ||
        field->LookupResultField().isEmpty())
        return;
    const QList<TField*> keys = GetFieldList(field->KeyFields());
    QVariantList values;
    for (TField* key : keys) {
        if (key->IsNull())
            return;
        values << key->Value();
    }
    const QVariant keyValue = values.size() == 1 ? values.first() : QVariant(values);
    field->SetAsVariant(lookupSet->Lookup(field->LookupKeyFields(), keyValue, field->LookupResultField()));
}

// Calc fields read Calc[CalcOffset()], the rest Data[FieldNo() - 1], so FieldNo 3 reads Data[2].
// False for no buffer, an index out of range or a null value.
bool TDataSet::GetFieldData(TField* field, QVariant& value)
{
    TRecordBuffer buffer = GetActiveRecBuf();
    if (!buffer)
        return false;
    const bool calc = field->CalcOffset() >= 0;
    const QVector<QVariant>& cells = calc ? buffer->Calc : buffer->Data;
    const int index = calc ? field->CalcOffset() : field->FieldNo() - 1;
    if (index < 0 || index >= cells.size())
        return false;
    value = cells[index];
    return !value.isNull();
}

// The record grows to take a slot past its end, and a negative index is not written. deFieldChange
// carries the field pointer as an integer for DataEvent to turn back, and is not sent in the calc,
// filter, new-value and internal-calc states.
void TDataSet::SetFieldData(TField* field, const QVariant& value)
{
    TRecordBuffer buffer = GetActiveRecBuf();
    if (buffer) {
        const bool calc = field->CalcOffset() >= 0;
        QVector<QVariant>& cells = calc ? buffer->Calc : buffer->Data;
        const int index = calc ? field->CalcOffset() : field->FieldNo() - 1;
        if (index >= 0) {
            if (index >= cells.size())
                cells.resize(index + 1);
            cells[index] = value;
        }
    }
    if (state_ != dsCalcFields && state_ != dsFilter && state_ != dsNewValue && state_ != dsInternalCalc)
        DataEvent(deFieldChange, reinterpret_cast<qintptr>(field));
}

// Writing requires a writable field and an edit or insert state; reading has no condition.
std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode)
{
    if (mode != bmRead) {
        if (field->ReadOnly())
            DatabaseError(DbMessage(dbmsg::SFieldReadOnly, field->DisplayName()), this);
        if (!IsEditState(state_))
            DatabaseError(DbMessage(dbmsg::SNotEditing), this);
    }
    return std::make_unique<TBlobStream>(this, field, mode);
}

// ---- blob stream -----------------------------------------------------------------------------

TBlobStream::TBlobStream(TDataSet* dataSet, TField* field, TBlobStreamMode mode)
    : dataSet_(dataSet), field_(field), mode_(mode), changed_(mode == bmWrite)
{
    if (mode != bmWrite) {
        QVariant value;
        if (dataSet->GetFieldData(field, value) && !value.isNull())
            data_ = value.toByteArray();
    }
}

// Close may raise a database error; a destructor must not let it escape.
TBlobStream::~TBlobStream()
{
    try {
        Close();
    } catch (...) {
    }
}

// A read stream accepts no bytes and reports 0 written.
qint64 TBlobStream::Write(const void* buffer, qint64 count)
{
    if (mode_ == bmRead)
        return 0;
    changed_ = true;
    return TMemoryStream::Write(buffer, count);
}

void TBlobStream::SetSize(qint64 size)
{
    if (mode_ == bmRead)
        return;
    changed_ = true;
    TMemoryStream::SetSize(size);
}

// Writes the bytes back once: changed_ is cleared first, so a second Close does nothing, and
// nothing is written when the dataset or field is gone. A blob field is also marked modified.
void TBlobStream::Close()
{
    if (!changed_ || !dataSet_ || !field_)
        return;
    changed_ = false;
    dataSet_->SetFieldData(field_, data_);
    if (auto* blob = qobject_cast<TBlobField*>(field_.data()))
        blob->SetModified(true);
}

// ---- nested datasets -------------------------------------------------------------------------

void TDataSet::SetDataSetField(TDataSetField* field)
{
    if (field == dataSetField_)
        return;
    if (dataSetField_) {
        if (TDataSet* parent = dataSetField_->DataSet())
            parent->nestedDataSets_.removeAll(this);
        dataSetField_->AssignNestedDataSet(nullptr);
    }
    dataSetField_ = field;
    if (field) {
        field->AssignNestedDataSet(this);
        if (TDataSet* parent = field->DataSet())
            parent->nestedDataSets_.append(this);
        objectView_ = true;
    }
}

TDataSet* TDataSet::ParentDataSet() const
{
    return dataSetField_ ? dataSetField_->DataSet() : nullptr;
}

// The nested dataset is built with the dataset field as its owner argument; an object that is not
// a TDataSet is deleted and reported. Without a class set, nothing is created.
TDataSet* TDataSet::CreateNestedDataSet(TDataSetField* field)
{
    if (!nestedDataSetClass_)
        return nullptr;
    QObject* object = nestedDataSetClass_->newInstance(Q_ARG(corvix::TComponent*, field));
    auto* dataSet = qobject_cast<TDataSet*>(object);
    if (!dataSet) {
        delete object;
        DatabaseError(
            QStringLiteral("Cannot create a nested dataset of class %1").arg(ClassNameOf(nestedDataSetClass_)), this);
    }
    dataSet->SetDataSetField(field);
    return dataSet;
}

// Runs over a copy, and the QPointer skips any nested dataset destroyed meanwhile.
void TDataSet::NotifyNested(TDataEvent event)
{
    const QList<QPointer<TDataSet>> nested = nestedDataSets_;
    for (const QPointer<TDataSet>& dataSet : nested)
        if (dataSet)
            dataSet->DataEvent(event, 0);
}

// ---- filters ---------------------------------------------------------------------------------

void TDataSet::SetFilter(const QString& text)
{
    SetFilterText(text);
}

// The text is parsed before anything changes, so a parse error leaves the old filter in force;
// blank text means no expression. An open, filtered dataset refetches from the first record.
void TDataSet::SetFilterText(const QString& text)
{
    if (text == filter_)
        return;
    std::unique_ptr<TFilterExpression> expr;
    if (!text.trimmed().isEmpty())
        expr = std::make_unique<TFilterExpression>(text, filterOptions_);
    filter_ = text;
    filterExpr_ = std::move(expr);
    ++filterVersion_;
    if (Active() && filtered_)
        First();
}

// The options are built into the parsed expression, so a non-blank filter is parsed again with
// them.
void TDataSet::SetFilterOptions(TFilterOptions value)
{
    if (value == filterOptions_)
        return;
    filterOptions_ = value;
    if (!filter_.trimmed().isEmpty())
        filterExpr_ = std::make_unique<TFilterExpression>(filter_, filterOptions_);
    ++filterVersion_;
    if (Active() && filtered_)
        First();
}

// An open dataset ends pending edits first and refetches from the first record when the flag
// really changes; a closed one only records the flag.
void TDataSet::DoSetFiltered(bool value)
{
    if (Active()) {
        CheckBrowseMode();
        if (filtered_ == value)
            return;
        filtered_ = value;
        ++filterVersion_;
        First();
    } else {
        filtered_ = value;
        ++filterVersion_;
    }
}

// Calculated fields are computed before the filter runs, so a filter can test them.
bool TDataSet::AcceptLoadedRecord(TRecordBuffer buffer)
{
    GetCalcFields(buffer);
    return FilterRecord(buffer);
}

// True when a field's value is its slot as stored: a bound data field of exactly one of these
// classes, compared by metaObject so subclasses do not count, and not a currency slot.
bool TDataSet::ValueIsTheSlot(const TField* field)
{
    static const QMetaObject* const classes[] = {&TStringField::staticMetaObject,   &TWideStringField::staticMetaObject,
                                                 &TIntegerField::staticMetaObject,  &TSmallintField::staticMetaObject,
                                                 &TWordField::staticMetaObject,     &TAutoIncField::staticMetaObject,
                                                 &TLargeintField::staticMetaObject, &TFloatField::staticMetaObject};
    return field->FieldKind() == fkData && field->FieldNo() > 0 && field->CalcOffset() < 0 &&
           std::find(std::begin(classes), std::end(classes), field->metaObject()) != std::end(classes) &&
           !IsCurrencySlot(field->DataType());
}

// Returns the slot in place when possible; a missing slot gives null, and a text longer than the
// field is cut into scratch, so size 5 and "abcdefgh" give "abcde". The reference lives as long as
// cells and scratch.
const QVariant& TDataSet::FieldSlotValue(const TField* field, const QVector<QVariant>& cells, QVariant& scratch)
{
    const int slot = field->FieldNo() - 1;
    if (slot >= cells.size())
        return scratch = QVariant();
    const QVariant& value = cells[slot];
    // A text longer than its field reads cut to the field's size, as the field gives it.
    if (value.typeId() == QMetaType::QString && field->Size() > 0 &&
        static_cast<const QString*>(value.constData())->size() > field->Size())
        return scratch = static_cast<const QString*>(value.constData())->left(field->Size());
    return value;
}

// Under dsFilter the record's fields read the given buffer. The expression decides first, and
// OnFilterRecord runs only for records it accepted and may still reject them; state, buffer and
// modified_ are restored even on a throw.
bool TDataSet::FilterRecord(TRecordBuffer buffer)
{
    if (!HasFilter())
        return true;
    const TDataSetState saved = SetTempState(dsFilter);
    const bool savedModified = modified_;
    TRecordBuffer savedFilter = std::exchange(filterBuffer_, buffer);
    auto restore = qScopeGuard([&] {
        filterBuffer_ = savedFilter;
        RestoreState(saved);
        modified_ = savedModified;
    });
    bool accept = true;
    if (filterExpr_)
        accept = filterExpr_->Evaluate(*this);
    if (accept && OnFilterRecord)
        OnFilterRecord(this, accept);
    return accept;
}

// ---- controls --------------------------------------------------------------------------------

void TDataSet::DisableControls()
{
    if (disableCount_ == 0) {
        disableState_ = state_;
        enableEvent_ = deDataSetChange;
    }
    ++disableCount_;
}

// Surplus calls are ignored. The last one sends deUpdateState if the state changed meanwhile, then
// the pending event (deDataSetChange, or deLayoutChange after a layout change or a close) unless
// the dataset was closed before or is closed now.
void TDataSet::EnableControls()
{
    if (disableCount_ == 0)
        return;
    if (--disableCount_ != 0)
        return;
    if (disableState_ != state_)
        DataEvent(deUpdateState, 0);
    if (disableState_ != dsInactive && state_ != dsInactive)
        DataEvent(enableEvent_, 0);
}

bool TDataSet::IsLinkedTo(const TDataSource* dataSource) const
{
    return dataSource && dataSource->DataSet() == this;
}

// A source is listed once, and the window is resized since its links may want more rows.
void TDataSet::AddDataSource(TDataSource* source)
{
    if (!dataSources_.contains(source))
        dataSources_.append(source);
    UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* source)
{
    dataSources_.removeAll(source);
    UpdateBufferCount();
}

// A field change is always applied to the dataset itself; listeners hear events only while
// controls are enabled. While disabled, a layout change or a close upgrades the pending re-enable
// event to deLayoutChange.
void TDataSet::DataEvent(TDataEvent event, qintptr info)
{
    if (event == deFieldChange)
        FieldChanged(reinterpret_cast<TField*>(info));
    if (disableCount_ == 0) {
        if (!dataSources_.isEmpty() || !nestedDataSets_.isEmpty())
            NotifyListeners(event, info);
    } else if ((event == deUpdateState && state_ == dsInactive) || event == deLayoutChange) {
        enableEvent_ = deLayoutChange;
    }
}

// Only data and internal-calc fields mark the record modified; in dsSetKey no recalculation or
// change notification happens.
void TDataSet::FieldChanged(TField* field)
{
    if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc)
        modified_ = true;
    if (state_ != dsSetKey) {
        if (calcFieldsSize_ > 0 && autoCalcFields_ && field->FieldKind() == fkData)
            GetCalcFields(ActiveBuffer());
        field->Change();
    }
}

// Sources are notified from a copy of the list, then nested datasets get deParentScroll for a
// change, scroll or layout event.
void TDataSet::NotifyListeners(TDataEvent event, qintptr info)
{
    const QList<TDataSource*> sources = dataSources_;
    for (TDataSource* source : sources)
        source->DataEvent(event, info);
    if (event == deDataSetChange || event == deDataSetScroll || event == deLayoutChange)
        NotifyNested(deParentScroll);
}

// =============================================================================================
// Filter expressions

// A parsed filter. A field operand finds its field on first use and keeps it while it lives; a
// literal keeps its text and its number, so that rows compare without converting it again.
struct TFilterExpression::Node {
    // Or and And use left and right, Not and IsNull only left, Compare holds its two operands, and
    // Field and Literal are leaves.
    enum Kind { Or, And, Not, Compare, IsNull, Field, Literal } kind;
    // The order matters: Satisfies indexes its outcome table by this value.
    enum Op { Eq, Ne, Lt, Gt, Le, Ge } op = Eq;  // comparison operator
    QString name;                                // field name
    QVariant value;                              // literal
    QString text;                                // the literal as text
    bool starred = false;                        // the text ends in "*"
    double number = 0;                           // the literal as a number, when numberOk
    bool numberOk = false;
    bool textual = false;  // the literal is a string
    bool null = true;      // the literal is null
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
    // Cached on first use; the QPointer empties when the field is destroyed, and the lookup is
    // then redone.
    mutable QPointer<TField> field;
    // A lookup is redone when the node is evaluated against another dataset.
    mutable const TDataSet* fieldOf = nullptr;  // the dataset the field was found in

    // Precomputes every form a comparison needs: a literal of 3 keeps number 3 and is not textual,
    // a text '12*' is textual and starred with numberOk false, and the null literal has null set.
    void SetValue(const QVariant& literal)
    {
        value = literal;
        text = literal.toString();
        starred = text.endsWith(QLatin1Char('*'));
        number = literal.toDouble(&numberOk);
        textual = literal.typeId() == QMetaType::QString;
        null = literal.isNull();
    }
    TField* FieldOf(const TDataSet& dataSet) const
    {
        if (!field || fieldOf != &dataSet) {
            field = dataSet.FieldByName(name);
            fieldOf = &dataSet;
        }
        return field;
    }
};

namespace {

struct Token {
    enum Type { End, Ident, String, Number, Op, LParen, RParen } type = End;
    QString text;
};

// Recursive descent with the precedence or, then and, then not, then comparison; both binary
// operators group to the left. The first token is read on construction, keywords match in any
// case, and Parse fails unless all text is consumed.
class FilterParser {
public:
    explicit FilterParser(const QString& text) : text_(text) { Advance(); }

    std::unique_ptr<TFilterExpression::Node> Parse()
    {
        auto node = ParseOr();
        if (token_.type != Token::End)
            Fail();
        return node;
    }

private:
    using Node = TFilterExpression::Node;

    // The message carries the whole filter text.
    [[noreturn]] void Fail() const { throw EDatabaseError(DbMessage(dbmsg::SFilterExpression, text_)); }

    bool IsKeyword(const char* word) const
    {
        return token_.type == Token::Ident && token_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // Reads one token. Quoted strings in ' or " double their quote to contain it, so 'O''Brien'
    // gives O'Brien; [brackets] take a field name with spaces; numbers are digits and dots with a
    // minus only directly before a digit; names may contain dots. Two-character operators are
    // tried first, so "<>" is not read as "<" then ">".
    void Advance()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
        token_ = Token{};
        if (pos_ >= text_.size())
            return;
        const QChar c = text_[pos_];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar quote = c;
            QString value;
            ++pos_;
            while (true) {
                if (pos_ >= text_.size())
                    Fail();
                if (text_[pos_] == quote) {
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == quote) {
                        value += quote;
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                value += text_[pos_++];
            }
            token_ = {Token::String, value};
        } else if (c == QLatin1Char('[')) {
            const int end = text_.indexOf(QLatin1Char(']'), pos_);
            if (end < 0)
                Fail();
            token_ = {Token::Ident, text_.mid(pos_ + 1, end - pos_ - 1)};
            pos_ = end + 1;
        } else if (c.isDigit() || (c == QLatin1Char('-') && pos_ + 1 < text_.size() && text_[pos_ + 1].isDigit())) {
            const int start = pos_++;
            while (pos_ < text_.size() && (text_[pos_].isDigit() || text_[pos_] == QLatin1Char('.')))
                ++pos_;
            token_ = {Token::Number, text_.mid(start, pos_ - start)};
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = pos_;
            while (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == QLatin1Char('_') ||
                                           text_[pos_] == QLatin1Char('.')))
                ++pos_;
            token_ = {Token::Ident, text_.mid(start, pos_ - start)};
        } else if (c == QLatin1Char('(')) {
            ++pos_;
            token_ = {Token::LParen, QStringLiteral("(")};
        } else if (c == QLatin1Char(')')) {
            ++pos_;
            token_ = {Token::RParen, QStringLiteral(")")};
        } else {
            static const char* const ops[] = {"<>", "<=", ">=", "=", "<", ">"};
            for (const char* op : ops) {
                const QLatin1String o(op);
                if (QStringView(text_).mid(pos_).startsWith(o)) {
                    pos_ += o.size();
                    token_ = {Token::Op, QString(o)};
                    return;
                }
            }
            Fail();
        }
    }

    std::unique_ptr<Node> Make(Node::Kind kind, std::unique_ptr<Node> left = {}, std::unique_ptr<Node> right = {})
    {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    // "a or b or c" becomes Or(Or(a, b), c).
    std::unique_ptr<Node> ParseOr()
    {
        auto node = ParseAnd();
        while (IsKeyword("or")) {
            Advance();
            node = Make(Node::Or, std::move(node), ParseAnd());
        }
        return node;
    }

    std::unique_ptr<Node> ParseAnd()
    {
        auto node = ParseNot();
        while (IsKeyword("and")) {
            Advance();
            node = Make(Node::And, std::move(node), ParseNot());
        }
        return node;
    }

    // Recursion lets "not not x" nest.
    std::unique_ptr<Node> ParseNot()
    {
        if (IsKeyword("not")) {
            Advance();
            return Make(Node::Not, ParseNot());
        }
        return ParseComparison();
    }

    // A parenthesised group is a whole expression, so "(a = 1 or b = 2) and c = 3" works. "x is
    // not null" becomes Not(IsNull(x)); otherwise an operator and a second operand are required.
    std::unique_ptr<Node> ParseComparison()
    {
        if (token_.type == Token::LParen) {
            Advance();
            auto node = ParseOr();
            if (token_.type != Token::RParen)
                Fail();
            Advance();
            return node;
        }
        auto left = ParseOperand();
        if (IsKeyword("is")) {
            Advance();
            bool negate = false;
            if (IsKeyword("not")) {
                negate = true;
                Advance();
            }
            if (!IsKeyword("null"))
                Fail();
            Advance();
            auto node = Make(Node::IsNull, std::move(left));
            return negate ? Make(Node::Not, std::move(node)) : std::move(node);
        }
        if (token_.type != Token::Op)
            Fail();
        static const QHash<QString, Node::Op> ops = {
            {QStringLiteral("="), Node::Eq}, {QStringLiteral("<>"), Node::Ne}, {QStringLiteral("<"), Node::Lt},
            {QStringLiteral(">"), Node::Gt}, {QStringLiteral("<="), Node::Le}, {QStringLiteral(">="), Node::Ge}};
        // The lexer only produces these six operator texts, so the lookup always finds one.
        const Node::Op op = ops.value(token_.text);
        Advance();
        auto node = Make(Node::Compare, std::move(left), ParseOperand());
        node->op = op;
        return node;
    }

    // A quoted text stays a text literal even if it holds digits, a number becomes a double,
    // "null" is the null literal, and any other name is a field.
    std::unique_ptr<Node> ParseOperand()
    {
        std::unique_ptr<Node> node;
        switch (token_.type) {
        case Token::String:
            node = Make(Node::Literal);
            node->SetValue(token_.text);
            break;
        case Token::Number:
            node = Make(Node::Literal);
            node->SetValue(token_.text.toDouble());
            break;
        case Token::Ident:
            if (IsKeyword("null")) {
                node = Make(Node::Literal);
                node->SetValue({});
            } else {
                node = Make(Node::Field);
                node->name = token_.text;
            }
            break;
        default: Fail();
        }
        Advance();
        return node;
    }

    QString text_;
    int pos_ = 0;
    Token token_;
};

using TFilterNode = TFilterExpression::Node;

// The value of an operand: a literal's, a field's Value(), or with cells, the field's slot (in
// place when the field answers it as it stands, else in scratch).
const QVariant& OperandValue(const TFilterNode& node, const TDataSet& dataSet, const QVector<QVariant>* cells,
                             QVariant& scratch)
{
    if (node.kind != TFilterNode::Field)
        return node.value;
    TField* field = node.FieldOf(dataSet);
    return cells ? TDataSet::FieldSlotValue(field, *cells, scratch) : (scratch = field->Value());
}

// Whether a comparison's outcome (negative, zero, positive) satisfies the operator.
inline bool Satisfies(int c, TFilterNode::Op op)
{
    // Per operator, the outcomes that satisfy it: bit 0 less, bit 1 equal, bit 2 greater.
    static constexpr quint8 kOutcomes[] = {0b010, 0b101, 0b001, 0b100, 0b011, 0b110};
    // The outcome maps to 0, 1 or 2 for less, equal, greater and picks that bit of the operator's
    // mask: Le has 0b011, so -1 gives 1 (true) and +1 gives 0 (false); Ne has 0b101, so 0 gives
    // false.
    return (kOutcomes[op] >> ((c > 0) - (c < 0) + 1)) & 1;
}

bool IsNumberType(int type)
{
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double ||
           type == QMetaType::UInt || type == QMetaType::ULongLong;
}

// Texts compare as texts; a trailing "*" of the second matches any rest unless the options
// forbid partial matches. The choices are made once, for comparing many texts.
class TTextComparison {
public:
    // "=" and "<>" against a starred text compare as a prefix unless foNoPartialCompare is set, so
    // 'Jo*' matches "John"; case-sensitive equality needs no ordering; everything else orders by
    // compare with the chosen case rule.
    TTextComparison(TFilterNode::Op op, TFilterOptions options, bool starred)
        : op_(op), cs_(options.testFlag(foCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive)
    {
        const bool equality = op == TFilterNode::Eq || op == TFilterNode::Ne;
        if (starred && !options.testFlag(foNoPartialCompare) && equality)
            mode_ = Prefix;
        else if (cs_ == Qt::CaseSensitive && equality)
            mode_ = Equal;  // texts of other lengths differ at once
    }

    bool operator()(const QString& a, const QString& b) const
    {
        switch (mode_) {
        case Equal: return (a == b) == (op_ == TFilterNode::Eq);
        // chopped(1) drops the trailing "*" before the prefix test.
        case Prefix: return a.startsWith(QStringView(b).chopped(1), cs_) == (op_ == TFilterNode::Eq);
        case Order: break;
        }
        return Satisfies(a.compare(b, cs_), op_);
    }

private:
    enum TMode : quint8 { Order, Equal, Prefix };
    TFilterNode::Op op_;
    Qt::CaseSensitivity cs_;
    TMode mode_ = Order;
};

bool CompareTexts(const QString& a, const QString& b, TFilterNode::Op op, TFilterOptions options, bool starred)
{
    return TTextComparison(op, options, starred)(a, b);
}

// Any two values: texts as texts unless both are numbers and the first is no text; numbers as
// numbers; the rest as variants. Null matches nothing.
bool CompareValues(const QVariant& a, const QVariant& b, TFilterNode::Op op, TFilterOptions options)
{
    if (a.isNull() || b.isNull())
        return false;
    const bool textual = a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString;
    bool okA = false;
    bool okB = false;
    const double da = a.toDouble(&okA);
    const double db = b.toDouble(&okB);
    if (textual && !(okA && okB && a.typeId() != QMetaType::QString)) {
        const QString text = b.toString();
        return CompareTexts(a.toString(), text, op, options, text.endsWith(QLatin1Char('*')));
    }
    if (okA && okB)
        return Satisfies(da < db ? -1 : (da > db ? 1 : 0), op);
    const QPartialOrdering order = QVariant::compare(a, b);
    return Satisfies(order == QPartialOrdering::Equivalent ? 0 : (order == QPartialOrdering::Less ? -1 : 1), op);
}

// A value compared in place with a literal, by the value's type: a text through text(value,
// result), an integer or a float against the literal's number. False when the general comparison
// must answer (another type, no number in the literal, or text declining).
template <typename TextCompare>
bool CompareInPlace(const QVariant& a, bool numberOk, double number, TFilterNode::Op op, TextCompare text, bool& result)
{
    const auto numbers = [&](double da) {
        result = Satisfies(da < number ? -1 : (da > number ? 1 : 0), op);
        return true;
    };
    switch (a.data_ptr().typeId()) {
    case QMetaType::QString: return text(*static_cast<const QString*>(a.constData()), result);
    case QMetaType::Double: return numberOk && numbers(*static_cast<const double*>(a.constData()));
    case QMetaType::Int: return numberOk && numbers(*static_cast<const int*>(a.constData()));
    case QMetaType::LongLong:
        return numberOk && numbers(static_cast<double>(*static_cast<const qlonglong*>(a.constData())));
    default: return false;
    }
}

// A field's value against a literal, by the value's type: a text field's text against the
// literal's text, a number against the literal's number, without converting texts per row.
bool CompareWithLiteral(const QVariant& a, const TFilterNode& literal, TFilterNode::Op op, TFilterOptions options)
{
    // Texts and numbers are never null variants; a null literal matches nothing.
    if (literal.null)
        return false;
    // A text value compares with the literal's text even when the literal is a number: "Smith"
    // against 5 compares "Smith" with "5".
    bool result = false;
    const auto text = [&](const QString& value, bool& outcome) {
        outcome = CompareTexts(value, literal.text, op, options, literal.starred);
        return true;
    };
    if (CompareInPlace(a, literal.numberOk, literal.number, op, text, result))
        return result;
    // An empty variant fails every operator, as CompareValues would decide.
    if (a.isNull())
        return false;
    // Number types not read in place, such as UInt, still compare against the literal's number; an
    // int against 'abc' has no number and falls to CompareValues, which compares texts.
    if (IsNumberType(a.typeId()) && literal.numberOk) {
        const double da = a.toDouble();
        return Satisfies(da < literal.number ? -1 : (da > literal.number ? 1 : 0), op);
    }
    return CompareValues(a, literal.value, op, options);
}

// One evaluation: the dataset, the options, the record's slots (or none: the fields' values) and
// scratch values for operands made on the way (each used before the next is made).
struct TFilterRun {
    const TDataSet& DataSet;
    TFilterOptions Options;
    const QVector<QVariant>* Cells;
    // Left holds the left operand, Right the right one, so both references stay valid during a
    // field-against-field comparison.
    QVariant Left;
    QVariant Right;
};

}  // namespace

// A comparison of a field's slot with a literal, taken apart once: the slot, the field's size,
// the literal's number and text and how texts compare under the options. It compares a number
// or a text no longer than its field in place, by the slot's type; the rest (a null literal,
// other types, longer texts) is left to the general comparison.
struct TFilterExpression::SlotTest {
    // FieldNo is 1-based, hence the slot FieldNo() - 1. Text points into the literal node, which
    // must outlive the test, and the text comparison mode is chosen once here.
    SlotTest(const TField& field, const Node& literal, Node::Op op, TFilterOptions options)
        : Slot(literal.null ? std::numeric_limits<int>::max() : field.FieldNo() - 1),
          Size(field.Size()),
          Op(op),
          NumberOk(literal.numberOk),
          Number(literal.number),
          Text(&literal.text),
          CompareText(op, options, literal.starred)
    {}

    // False when the general comparison must answer; else the comparison's outcome in result.
    bool operator()(const QVector<QVariant>& cells, bool& result) const
    {
        // A slot past the record, as for an unbound field or a short record, also declines.
        if (Slot >= cells.size())
            return false;  // also for a null literal (no slot), which the general comparison answers
        const auto text = [this](const QString& value, bool& outcome) {
            // A text longer than the field would be cut by FieldSlotValue, so it goes to the
            // general path: size 3 and "abcd" compare as "abc" there.
            if (Size > 0 && value.size() > Size)
                return false;
            outcome = CompareText(value, *Text);
            return true;
        };
        return CompareInPlace(cells.data()[Slot], NumberOk, Number, Op, text, result);
    }

    int Slot;
    qsizetype Size;
    Node::Op Op;
    bool NumberOk;
    double Number;
    const QString* Text;
    TTextComparison CompareText;
};

namespace {

// And and Or stop at the first deciding side. A field-against-literal comparison over slots tries
// a SlotTest first and falls back to reading operands when it declines; a bare field or literal
// counts as its toBool() value.
bool EvaluateNode(const TFilterNode& node, TFilterRun& run)
{
    switch (node.kind) {
    case TFilterNode::Or: return EvaluateNode(*node.left, run) || EvaluateNode(*node.right, run);
    case TFilterNode::And: return EvaluateNode(*node.left, run) && EvaluateNode(*node.right, run);
    case TFilterNode::Not: return !EvaluateNode(*node.left, run);
    case TFilterNode::IsNull: return OperandValue(*node.left, run.DataSet, run.Cells, run.Left).isNull();
    case TFilterNode::Compare: {
        if (run.Cells && node.left->kind == TFilterNode::Field && node.right->kind == TFilterNode::Literal) {
            bool result = false;
            if (TFilterExpression::SlotTest(*node.left->FieldOf(run.DataSet), *node.right, node.op, run.Options)(
                    *run.Cells, result))
                return result;
        }
        const QVariant& left = OperandValue(*node.left, run.DataSet, run.Cells, run.Left);
        if (node.right->kind == TFilterNode::Literal)
            return CompareWithLiteral(left, *node.right, node.op, run.Options);
        return CompareValues(left, OperandValue(*node.right, run.DataSet, run.Cells, run.Right), node.op, run.Options);
    }
    case TFilterNode::Field: return OperandValue(node, run.DataSet, run.Cells, run.Left).toBool();
    case TFilterNode::Literal: return node.value.toBool();
    }
    return false;
}

// True when every field named in the tree exists and passes plain; literals and a missing subtree
// count as true, an unknown field as false.
bool NodeReadsOnly(const TFilterNode* node, const TDataSet& dataSet, bool (*plain)(const TField*))
{
    if (!node)
        return true;
    if (node->kind == TFilterNode::Field) {
        TField* field = dataSet.FindField(node->name);
        return field && plain(field);
    }
    return NodeReadsOnly(node->left.get(), dataSet, plain) && NodeReadsOnly(node->right.get(), dataSet, plain);
}

}  // namespace

// A parse error raises from here, before the expression exists.
TFilterExpression::TFilterExpression(const QString& text, TFilterOptions options)
    : root_(FilterParser(text).Parse()), options_(options)
{}

TFilterExpression::~TFilterExpression() = default;

// Fields are read through their Value(), so the caller must already have the dataset showing the
// record, as FilterRecord does under dsFilter.
bool TFilterExpression::Evaluate(const TDataSet& dataSet) const
{
    TFilterRun run{dataSet, options_, nullptr, {}, {}};
    return root_ ? EvaluateNode(*root_, run) : true;
}

// Fields are read from the given slots instead of through the dataset's buffers.
bool TFilterExpression::Evaluate(const TDataSet& dataSet, const QVector<QVariant>& cells) const
{
    TFilterRun run{dataSet, options_, &cells, {}, {}};
    return root_ ? EvaluateNode(*root_, run) : true;
}

struct TFilterExpression::TSlotFilter::Term {
    SlotTest Test;
    // The comparison node, evaluated whole when the in-place test declines.
    const Node* Compare;
    QPointer<TField> Field;  // a field freed meanwhile sends the row to the tree
};

// Flattens the tree when it is only And nodes over field-against-literal comparisons, collecting
// the terms leftmost first with a stack of pending right branches: "a = 1 and (b > 2 and c < 3)"
// gives a, b, c. Any other node, an unknown field or more than kMaxTerms terms returns early with
// flat_ false, and terms_ is only set on success.
TFilterExpression::TSlotFilter::TSlotFilter(const TFilterExpression& expression, const TDataSet& dataSet)
    : expression_(expression), dataSet_(dataSet)
{
    // The comparisons of the conjunction, leftmost first, as the tree evaluates them.
    std::array<const Node*, kMaxTerms> stack{};
    int pending = 0;
    std::vector<Term> terms;
    const Node* node = expression.root_.get();
    while (node) {
        if (node->kind == TFilterNode::And) {
            if (pending == kMaxTerms)
                return;
            stack[pending++] = node->right.get();
            node = node->left.get();
            continue;
        }
        if (node->kind != TFilterNode::Compare || node->left->kind != TFilterNode::Field ||
            node->right->kind != TFilterNode::Literal || terms.size() == kMaxTerms)
            return;
        TField* field = node->left->FieldOf(dataSet);
        if (!field)
            return;
        terms.push_back({SlotTest(*field, *node->right, node->op, expression.options_), node, field});
        node = pending > 0 ? stack[--pending] : nullptr;
    }
    terms_ = std::move(terms);
    flat_ = true;
}

TFilterExpression::TSlotFilter::~TSlotFilter() = default;

// An unflattened filter evaluates the whole tree. Otherwise each term is tested in place; a
// destroyed field or a declined test sends just that comparison through the tree. The first false
// term rejects the row, in the order the tree's And would stop.
bool TFilterExpression::TSlotFilter::operator()(const QVector<QVariant>& cells) const
{
    if (!flat_)
        return expression_.Evaluate(dataSet_, cells);
    for (const Term& term : terms_) {
        bool result = false;
        if (term.Field.isNull() || !term.Test(cells, result)) {
            TFilterRun run{dataSet_, expression_.options_, &cells, {}, {}};
            result = EvaluateNode(*term.Compare, run);
        }
        if (!result)
            return false;
    }
    return true;
}

// Asks whether every field the filter names passes plain, such as ValueIsTheSlot.
bool TFilterExpression::ReadsOnly(const TDataSet& dataSet, bool (*plain)(const TField*)) const
{
    return NodeReadsOnly(root_.get(), dataSet, plain);
}

}  // namespace corvix
