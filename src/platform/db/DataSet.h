#pragma once

// TDataSet: the record cursor that the fields, data sources and controls work on. Descendants
// supply the records through the protected virtual interface (buffers, GetRecord, bookmarks,
// Internal... steps, field data).

#include "Component.h"
#include "DB.h"
#include "Fields.h"
#include "Streams.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace corvix {

class TDataSource;
class TDataLink;
class TFilterExpression;

// The blob stream of the base dataset: a memory stream over the field's bytes that writes them
// back to the record when closed or destroyed, if it was written to (bmWrite: always).
// Close raises when the dataset refuses the value; the destructor drops such errors.
class TBlobStream : public TMemoryStream {
    Q_GADGET
    CORVIX_CLASS
public:
    TBlobStream(TDataSet* dataSet, TField* field, TBlobStreamMode mode);
    ~TBlobStream() override;

    qint64 Write(const void* buffer, qint64 count) override;
    void SetSize(qint64 size) override;
    void Close();

private:
    QPointer<TDataSet> dataSet_;
    QPointer<TField> field_;
    TBlobStreamMode mode_;
    bool changed_ = false;
};

using TDataSetNotifyEvent = std::function<void(TDataSet* dataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet* dataSet, bool& accept)>;

// Descendants implement the record source (GetRecord, Internal... steps) and close themselves
// in their own destructor (the steps are pure virtual in the base). A descendant that is to be
// made by class reference (nested datasets) has a Q_INVOKABLE constructor taking the owner.
class TDataSet : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(bool, Active)
    CORVIX_PUBLISHED(bool, AutoCalcFields)
    CORVIX_PUBLISHED(QString, Filter)
    CORVIX_PUBLISHED(bool, Filtered)
    CORVIX_PUBLISHED(corvix::db_enums::TFilterOptions, FilterOptions)
    CORVIX_PUBLISHED(bool, ObjectView)
    CORVIX_PUBLISHED_READONLY(corvix::db_enums::TDataSetState, State)
    CORVIX_PUBLISHED(int, RecNo)
    CORVIX_PUBLISHED_READONLY(int, RecordCount)
    CORVIX_PUBLISHED_READONLY(bool, Bof)
    CORVIX_PUBLISHED_READONLY(bool, Eof)
    CORVIX_PUBLISHED_READONLY(bool, Modified)
    CORVIX_PUBLISHED_READONLY(bool, CanModify)
public:
    explicit TDataSet(TComponent* owner = nullptr);
    ~TDataSet() override;

    // Life cycle.
    bool Active() const { return state_ != dsInactive && state_ != dsOpening; }
    void SetActive(bool value) { DoSetActive(value); }
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return state_; }
    void CheckActive() const
    {
        if (!Active())
            RaiseClosed();
    }
    void CheckInactive() const;
    void CheckBrowseMode();

    // Navigation.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    virtual int RecNo() const { return -1; }
    void SetRecNo(int value) { DoSetRecNo(value); }
    virtual int RecordCount() const { return 0; }
    // True when RecNo is the record's place among the records the dataset shows, so that RecNo of
    // RecordCount places it; a filter that leaves records out keeps the numbers of them all.
    virtual bool IsSequenced() const { return !HasFilter(); }
    bool IsEmpty() const;
    void Resync(TResyncModes mode);
    void UpdateCursorPos();
    void CursorPosChanged() { currentRecord_ = -1; }

    // Editing.
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void Refresh();
    void AppendRecord(const QVariantList& values);
    void InsertRecord(const QVariantList& values);
    void SetFields(const QVariantList& values);
    void ClearFields();
    // Writes into the record what its controls hold and have not written yet.
    void UpdateRecord();
    // The record is taking its controls' texts, one after the other.
    bool UpdatingRecord() const { return updatingRecord_; }
    bool Modified() const { return modified_; }
    void SetModified(bool value) { modified_ = value; }
    bool CanModify() const { return GetCanModify(); }
    void CheckRequiredFields();

    // Bookmarks.
    TBookmark Bookmark() const;
    void SetBookmark(const TBookmark& bookmark) { GotoBookmark(bookmark); }
    TBookmark GetBookmark() const { return Bookmark(); }
    void GotoBookmark(const TBookmark& bookmark);
    bool BookmarkAvailable() const;
    virtual bool BookmarkValid(const TBookmark& bookmark);
    virtual int CompareBookmarks(const TBookmark& a, const TBookmark& b);
    int BookmarkSize() const { return bookmarkSize_; }

    // Searching.
    virtual bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options);
    virtual QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    // Fields.
    TFields& Fields() { return fields_; }
    const TFields& Fields() const { return fields_; }
    TFields& FieldList() { return fields_; }
    int FieldCount() const { return fields_.Count(); }
    TField* FindField(const QString& name) const { return fields_.FindField(name); }
    TField* FieldByName(const QString& name) const { return fields_.FieldByName(name); }
    QStringList GetFieldNames() const { return fields_.Names(); }
    // The fields named by "A;B", in that order; raises for an unknown name.
    QList<TField*> GetFieldList(const QString& names) const;
    QVariant FieldValues(const QString& names) const;
    TFieldDefs& FieldDefs() { return fieldDefs_; }
    TIndexDefs& IndexDefs() { return indexDefs_; }
    bool DefaultFields() const { return defaultFields_; }
    bool ObjectView() const { return objectView_; }
    void SetObjectView(bool value) { objectView_ = value; }
    // A date, time or date-time value of 0 (1899-12-30 00:00) reads as null when set; off by
    // default, where 0 is a value like any other (the object exposer turns it on).
    bool ZeroDateTimeIsNull() const { return zeroDateTimeIsNull_; }
    void SetZeroDateTimeIsNull(bool value) { zeroDateTimeIsNull_ = value; }
    // The dataset field this dataset is nested in, if any.
    TDataSetField* DataSetField() const { return dataSetField_; }
    virtual void SetDataSetField(TDataSetField* field);
    TDataSet* ParentDataSet() const;
    // The class a dataset field of this dataset creates its nested dataset with.
    TClass NestedDataSetClass() const { return nestedDataSetClass_; }
    void SetNestedDataSetClass(TClass cls) { nestedDataSetClass_ = cls; }
    // The field class this dataset makes for a type (the DefaultFieldClasses entry by default).
    virtual TFieldClass GetFieldClass(TFieldType type) const;
    // Makes the nested dataset of a dataset field.
    virtual TDataSet* CreateNestedDataSet(TDataSetField* field);

    // Filters.
    QString Filter() const { return filter_; }
    void SetFilter(const QString& text);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool value) { DoSetFiltered(value); }
    TFilterOptions FilterOptions() const { return filterOptions_; }
    void SetFilterOptions(TFilterOptions value);
    bool AutoCalcFields() const { return autoCalcFields_; }
    void SetAutoCalcFields(bool value) { autoCalcFields_ = value; }

    // True for a data field whose value is its record slot as it stands (text, integer and
    // plain float fields): its value may be read from a record's slots by FieldSlotValue.
    static bool ValueIsTheSlot(const TField* field);
    // Such a field's value in a record's slots, as the field answers it: the slot itself, or
    // scratch holding the value made from it.
    static const QVariant& FieldSlotValue(const TField* field, const QVector<QVariant>& cells, QVariant& scratch);

    // Controls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ != 0; }
    bool IsLinkedTo(const TDataSource* dataSource) const;
    virtual void DataEvent(TDataEvent event, qintptr info);

    // Record buffers as data links see them.
    int ActiveRecord() const { return activeRecord_; }
    void SetActiveRecord(int index) { activeRecord_ = index; }
    int BufferCount() const { return bufferCount_; }
    // A unidirectional dataset moves forward only and keeps one record buffer.
    bool IsUniDirectional() const { return isUniDirectional_; }
    int BufferedRecordCount() const { return recordCount_; }
    TRecordBuffer ActiveBuffer() const;

    // Raw field data of the active record (or of the calc or filter buffer in those states).
    virtual bool GetFieldData(TField* field, QVariant& value);
    virtual void SetFieldData(TField* field, const QVariant& value);
    // A stream over a blob field's data; writing modes need edit or insert state.
    virtual std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode);

    // Events, fired in the original order.
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TFilterRecordEvent OnFilterRecord;

protected:
    // ---- the interface descendants implement ----
    virtual TRecordBuffer AllocRecordBuffer();
    virtual void FreeRecordBuffer(TRecordBuffer& buffer);
    virtual void InitRecord(TRecordBuffer buffer);
    virtual void InternalInitRecord(TRecordBuffer buffer);
    virtual void ClearCalcFields(TRecordBuffer buffer);
    // Number of data slots in a record (default: the highest field number of the definitions).
    virtual int GetRecordSize() const;
    int CalcFieldsSize() const { return calcFieldsSize_; }
    virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) = 0;
    virtual void GetBookmarkData(TRecordBuffer buffer, TBookmark& data);
    virtual void SetBookmarkData(TRecordBuffer buffer, const TBookmark& data);
    virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer);
    virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag);
    void SetBookmarkSize(int size) { bookmarkSize_ = size; }
    virtual void InternalFirst() = 0;
    virtual void InternalLast() = 0;
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual bool IsCursorOpen() const = 0;
    virtual void InternalInitFieldDefs() {}
    virtual void InternalInsert() {}
    virtual void InternalAddRecord(TRecordBuffer buffer, bool append);
    virtual void InternalEdit() {}
    virtual void InternalPost() {}
    virtual void InternalCancel() {}
    virtual void InternalDelete();
    virtual void InternalRefresh() {}
    virtual void InternalGotoBookmark(const TBookmark& bookmark);
    virtual void InternalSetToRecord(TRecordBuffer buffer);
    virtual bool GetCanModify() const { return true; }
    virtual void DoSetActive(bool value);
    virtual void DoSetRecNo(int) {}
    virtual void DoSetFiltered(bool value);
    virtual void SetFilterText(const QString& text);
    virtual TRecordBuffer GetActiveRecBuf() const;

    // ---- the event steps ----
    virtual void DoBeforeOpen() { Fire(BeforeOpen); }
    virtual void DoAfterOpen() { Fire(AfterOpen); }
    virtual void DoBeforeClose() { Fire(BeforeClose); }
    virtual void DoAfterClose() { Fire(AfterClose); }
    virtual void DoBeforeInsert() { Fire(BeforeInsert); }
    virtual void DoAfterInsert() { Fire(AfterInsert); }
    virtual void DoBeforeEdit() { Fire(BeforeEdit); }
    virtual void DoAfterEdit() { Fire(AfterEdit); }
    virtual void DoBeforePost() { Fire(BeforePost); }
    virtual void DoAfterPost() { Fire(AfterPost); }
    virtual void DoBeforeCancel() { Fire(BeforeCancel); }
    virtual void DoAfterCancel() { Fire(AfterCancel); }
    virtual void DoBeforeDelete() { Fire(BeforeDelete); }
    virtual void DoAfterDelete() { Fire(AfterDelete); }
    virtual void DoBeforeRefresh() { Fire(BeforeRefresh); }
    virtual void DoAfterRefresh() { Fire(AfterRefresh); }
    virtual void DoBeforeScroll() { Fire(BeforeScroll); }
    virtual void DoAfterScroll() { Fire(AfterScroll); }
    virtual void DoOnNewRecord() { Fire(OnNewRecord); }
    virtual void DoOnCalcFields() { Fire(OnCalcFields); }

    // ---- helpers for descendants ----
    void SetState(TDataSetState value);
    // Switches the state without notifying the controls (calc, filter steps); RestoreState
    // returns to the state that SetTempState answered.
    TDataSetState SetTempState(TDataSetState value);
    void RestoreState(TDataSetState value);
    void SetFilterBuffer(TRecordBuffer buffer) { filterBuffer_ = buffer; }
    void SetCalcBuffer(TRecordBuffer buffer) { calcBuffer_ = buffer; }
    void CreateFields();
    void SetDefaultFields(bool value) { defaultFields_ = value; }
    void DestroyFields();
    // Matches the fields to the definitions (field numbers, calc slots).
    virtual void BindFields(bool binding);
    void InitFieldDefs();
    void InitFieldDefsFromFields();
    void GetCalcFields(TRecordBuffer buffer);
    virtual void CalculateFields(TRecordBuffer buffer);
    void CalculateLookupField(TField* field);
    // Filter step for GetRecord: evaluates the filter text and OnFilterRecord on the buffer in
    // the filter state; true when the record is accepted.
    virtual bool FilterRecord(TRecordBuffer buffer);
    bool HasFilter() const { return filtered_ && (filterExpr_ || OnFilterRecord); }
    const TFilterExpression* FilterExpression() const { return filterExpr_.get(); }
    // Counts the changes of the filter text, options and switch.
    quint64 FilterVersion() const { return filterVersion_; }
    // GetRecord for a dataset whose records are a list of `count`, `cursor` on the current one
    // (-1 before the first, count after the last): steps by mode, has load(index, buffer) fill
    // the buffer's Data and Bookmark, and skips the records the filter rejects. With `rejects`,
    // a record for which rejects(index) holds is skipped before it is loaded (the dataset then
    // answers the filter itself, and the loaded record is taken as it is).
    template <typename Load>
    TGetResult GetListRecord(int& cursor, int count, TGetMode mode, TRecordBuffer buffer, Load load)
    {
        return GetListRecord(cursor, count, mode, buffer, load, nullptr);
    }
    template <typename Load, typename Rejects>
    TGetResult GetListRecord(int& cursor, int count, TGetMode mode, TRecordBuffer buffer, Load load, Rejects rejects)
    {
        constexpr bool prefiltered = !std::is_same_v<Rejects, std::nullptr_t>;
        const int size = GetRecordSize();
        for (int step = mode == gmNext ? 1 : mode == gmPrior ? -1 : 0;; step = step == 0 ? 1 : step) {
            const int i = cursor + step;
            if (i < 0) {
                cursor = -1;
                return grBOF;
            }
            if (i >= count) {
                cursor = count;
                return grEOF;
            }
            cursor = i;
            if constexpr (prefiltered) {
                if (rejects(i))
                    continue;
            }
            load(i, buffer);
            if (buffer->Data.size() != size)
                buffer->Data.resize(size);
            buffer->BookmarkFlag = bfCurrent;
            if constexpr (prefiltered)
                return grOK;
            else if (AcceptLoadedRecord(buffer))
                return grOK;
        }
    }
    // Calculates the fields of a record just loaded and asks the filter of it.
    bool AcceptLoadedRecord(TRecordBuffer buffer);
    TRecordBuffer FilterBuffer() const { return filterBuffer_; }
    TRecordBuffer CalcBuffer() const { return calcBuffer_; }
    TRecordBuffer Buffers(int index) const { return buffers_.at(index); }
    int CurrentRecord() const { return currentRecord_; }
    void ClearBuffers();
    void SetBufferCount(int count);
    void UpdateBufferCount();
    void SetUniDirectional(bool value) { isUniDirectional_ = value; }
    bool GetNextRecord();
    bool GetPriorRecord();
    int GetNextRecords();
    int GetPriorRecords();
    void SetCurrentRecord(int index)
    {
        if (currentRecord_ != index)
            PositionOnBuffer(index);
    }
    TRecordBuffer TempBuffer() const { return buffers_.at(recordCount_); }
    void CheckCanModify() const;
    // Raises when the dataset is unidirectional: it keeps no record behind the current one.
    virtual void CheckBiDirectional();
    // The first step of an insert or an append: a pending edit is posted, then a dataset that
    // cannot be modified refuses, then the before-insert event.
    virtual void BeginInsertAppend();
    // Scans from the first record for one whose fields match the values; on success the cursor
    // and the temporary buffer hold it.
    virtual bool ScanForRecord(const QList<TField*>& fields, const QVariantList& values, TLocateOptions options);
    // Compares a field value with a search value under locate options.
    static bool LocateValueMatches(const QVariant& fieldValue, const QVariant& keyValue, TLocateOptions options);

private:
    friend class TDataSource;
    friend class TDataLink;
    friend class TField;
    friend class TFieldDefs;
    void InternalInsertRecord(const QVariantList& values, bool append);

    void Fire(const TDataSetNotifyEvent& event)
    {
        if (event)
            event(this);
    }
    void OpenCursor();
    void CloseCursor();
    void ActivateBuffers();
    void SetBufListSize(int size);
    void MoveBuffer(int from, int to)
    {
        if (from == to - 1 || from == to + 1)
            std::swap(buffers_[from], buffers_[to]);
        else if (from != to)
            RotateBuffers(from, to);
    }
    void RotateBuffers(int from, int to);
    void PositionOnBuffer(int index);
    void KeepOldValues(bool inserting);
    void EndInsertAppend();
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    void UpdateCalcOffsets();
    bool FilterExpressionAccepts();
    [[noreturn]] void RaiseClosed() const;
    void FieldChanged(TField* field);
    void NotifyListeners(TDataEvent event, qintptr info);
    void NotifyNested(TDataEvent event);

    TFields fields_;
    TFieldDefs fieldDefs_;
    TIndexDefs indexDefs_;
    QList<TDataSource*> dataSources_;
    std::vector<TRecordBuffer> buffers_;
    TDataSetState state_ = dsInactive;
    TDataSetState disableState_ = dsInactive;
    TDataEvent enableEvent_ = deDataSetChange;
    int disableCount_ = 0;
    int bufferCount_ = 0;
    bool isUniDirectional_ = false;
    int recordCount_ = 0;
    int activeRecord_ = 0;
    int currentRecord_ = -1;
    int calcFieldsSize_ = 0;
    int bookmarkSize_ = 0;
    mutable int fieldSlots_ = 0;                       // the highest field number of the data fields
    mutable quint64 fieldSlotsVersion_ = ~quint64(0);  // the fields' version it was counted at
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    bool updatingRecord_ = false;
    bool defaultFields_ = false;
    bool autoCalcFields_ = true;
    bool objectView_ = false;
    bool zeroDateTimeIsNull_ = false;
    bool filtered_ = false;
    quint64 filterVersion_ = 0;
    bool internalOpenComplete_ = false;
    QString filter_;
    TFilterOptions filterOptions_;
    std::unique_ptr<TFilterExpression> filterExpr_;
    std::unique_ptr<TRecBuf> oldValueBuffer_;  // the record as it was when editing began
    TRecordBuffer calcBuffer_ = nullptr;
    TRecordBuffer filterBuffer_ = nullptr;
    QPointer<TDataSetField> dataSetField_;
    QList<QPointer<TDataSet>> nestedDataSets_;
    TClass nestedDataSetClass_ = nullptr;
};

// Evaluates filter texts: comparisons of fields with literals ("Status='A' or Status='B'"),
// with and, or, not, parentheses, "is null" / "is not null"; strings may end in "*" for a
// partial match unless the options forbid it.
class TFilterExpression {
public:
    TFilterExpression(const QString& text, TFilterOptions options);
    ~TFilterExpression();
    bool Evaluate(const TDataSet& dataSet) const;
    // Evaluates on a record's values (slots); every field of the expression must pass `plain`.
    bool Evaluate(const TDataSet& dataSet, const QVector<QVariant>& cells) const;
    // True when every field the expression names exists and passes `plain`.
    bool ReadsOnly(const TDataSet& dataSet, bool (*plain)(const TField*)) const;
    struct Node;
    struct SlotTest;
    class TSlotFilter;

private:
    std::unique_ptr<Node> root_;
    TFilterOptions options_;
};

// The expression on records' slots for a run of records of one dataset (as Evaluate with cells):
// the fields are found once, and a conjunction of comparisons of fields with literals is
// evaluated in a flat loop of terms taken apart beforehand (slot, field size, literal), each
// slot compared in place by its type.
class TFilterExpression::TSlotFilter {
public:
    TSlotFilter(const TFilterExpression& expression, const TDataSet& dataSet);
    ~TSlotFilter();
    bool operator()(const QVector<QVariant>& cells) const;

private:
    static constexpr int kMaxTerms = 8;
    struct Term;
    const TFilterExpression& expression_;
    const TDataSet& dataSet_;
    std::vector<Term> terms_;
    bool flat_ = false;  // false: not a flat conjunction, the tree answers
};

}  // namespace corvix
