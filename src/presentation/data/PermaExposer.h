#pragma once

// The object datasets: records that are objects. An accessor supplies the objects; each field
// stands for a property path of the object ("Name", "Owner.Name", "Self"), and every value a
// control writes into a field goes to the object at once, its old value kept in the record undo
// buffer so that Cancel restores it. TPermaExposer has an explicit subject (an object, a list, a
// collection), a master link to another exposer, and binds itself to a dataset field of a master
// exposer as the nested dataset of one of its containers.

#include "PermaAccessors.h"
#include "PermaExposerBuffers.h"
#include "PermaFieldDefs.h"
#include "db/DataSet.h"
#include "db/DataSource.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace corvix {

class TPermaObjectNotifier;
class TStrings;

class TPermaExposerOptionEnums {
    Q_GADGET
public:
    // eoAutoApply: store an object as soon as its record is posted, dispose it as soon as it is
    // deleted; eoAutoRemember: Remember whenever the dataset opens; eoNotDisposeReferences:
    // deleting a record of a references container only removes the reference; eoDeferInsert: a
    // new object goes into the subject only when posted; eoSyncEdit: a change of the object being
    // edited shows in the record being edited.
    enum TPermaExposerOption {
        eoAutoApply = 1,
        eoAutoRemember = 2,
        eoNotDisposeReferences = 4,
        eoDeferInsert = 8,
        eoSyncEdit = 16
    };
    Q_DECLARE_FLAGS(TPermaExposerOptions, TPermaExposerOption)
    Q_FLAG(TPermaExposerOptions)
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TPermaExposerOptionEnums::TPermaExposerOptions)
using TPermaExposerOptions = TPermaExposerOptionEnums::TPermaExposerOptions;
using enum TPermaExposerOptionEnums::TPermaExposerOption;

// The bookmark of a record: its number and its object.
struct TPermaBookmark {
    int RecNo = 0;
    TObject* Instance = nullptr;
};
TBookmark EncodePermaBookmark(const TPermaBookmark& bookmark);
// A value of another length decodes as (0, nil).
TPermaBookmark DecodePermaBookmark(const TBookmark& bookmark);

class TPermaCustomExposer;

using TPermaFieldEvent = std::function<void(TPermaCustomExposer* sender, TField* field)>;
using TPermaFieldErrorEvent = std::function<void(TPermaCustomExposer* sender, const Exception& e, TField* field,
                                                 const QVariant& value, bool write, bool& handled)>;
using TPermaFieldDefEvent = std::function<void(TPermaCustomExposer* sender, TFieldDef* fieldDef)>;
using TPermaFieldTranslateEvent =
    std::function<void(TPermaCustomExposer* sender, TField* field, QVariant& value, bool write)>;
using TPermaCreateObjectEvent = std::function<void(TPermaCustomExposer* sender, TObject*& object)>;
using TPermaAfterCreateObjectEvent = std::function<void(TPermaCustomExposer* sender, TObject* object)>;
using TPermaIncludeFieldEvent =
    std::function<void(TPermaCustomExposer* sender, const QString& fieldName, bool& include)>;
using TPermaAddClassFieldDefEvent = std::function<void(const QString& fieldName, bool& breakProcess)>;

// A record buffer of an object dataset: the field slots, the record number (-1 for a record that
// has no object yet) and the bookmark.
struct TPermaRecBuf : TRecBuf {
    int RecNo = -1;
    TPermaBookmark BM;
};

class TPermaCustomExposer : public TDataSet, public IPermaRevertTarget {
    Q_OBJECT
    CORVIX_QCLASS
public:
    explicit TPermaCustomExposer(TComponent* owner = nullptr);
    ~TPermaCustomExposer() override;

    // --- objects ---
    int AddObject(TObject* object);
    void InsertObject(TObject* object);
    int RemoveObject(TObject* object);
    int DeleteObject(int index) { return RemoveObject(Objects(index)); }
    void ReleaseObject(TObject* object) { DoReleaseObject(object); }
    // Removes the current record: only the reference in a references container, else Delete.
    void Remove();
    bool GotoObject(TObject* object);
    int IndexOfObject(TObject* object) { return GetAccessor()->IndexOfObject(object); }
    TObject* Objects(int index) { return GetAccessor()->Objects(index); }
    TObject* CurrentObject() { return GetCurrentObject(); }
    TPermaAccessor* Accessor() override { return GetAccessor(); }

    // --- fields ---
    void LoadFields();
    void AssignFieldValue(TField* field, const QVariant& value);
    // The names of the enumeration behind the field, translated; the index of the field's text.
    int GetFieldStrings(TField* field, TStrings* strings);
    bool IsDefaultFields() const;

    // --- changes ---
    void PostChanges(bool forceStore);
    void ApplyChanges();
    void Remember();
    void Revert();
    void Clear();
    void RefreshCurrentObject();
    void RefreshData() { GetAccessor()->Refresh(); }
    void RefreshDataView() { GetAccessor()->RefreshView(); }
    void Reset();
    void DisableChanges();
    void EnableChanges();
    bool ChangesDisabled() const;
    bool IsChanged();
    bool IsSubjectChanged() { return GetAccessor()->IsChanged(); }
    bool IsRemembering() const { return saveRevertBuffer_; }
    TPermaContentBuffer* ContentBuffer() const { return contentBuffer_.get(); }
    TPermaRecordBuffer* RecordBuffer() const { return recordBuffer_.get(); }
    // Records the field's value in the record undo buffer (made on demand) before it is changed
    // other than through SetFieldData; with an attribute, that attribute of the current object
    // which a write through the field changes too.
    void RecordFieldForUndo(TField* field, TPermaAttribute* attribute = nullptr);

    // --- the dataset ---
    int RecNo() const override;
    // With a filter, the objects it lets through, counted when asked: the objects' values change by
    // roads the dataset does not hear, and a filter event may read anything. ObjectCount counts
    // them all.
    int RecordCount() const override;
    // Whether the records shown hold one before (prior) or after the current record. With a filter
    // it steps over the objects the filter leaves out up to the first it lets through, so a caller
    // that asks often keeps the answer until the dataset tells of a change.
    bool HasRecordBeside(bool prior);
    bool BookmarkValid(const TBookmark& bookmark) override;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) override;
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) override;
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields) override;
    bool GetFieldData(TField* field, QVariant& value) override;
    void SetFieldData(TField* field, const QVariant& value) override;
    // The blob stream of a field; the object blob streams plug in through SetBlobStreamFactory.
    std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
    using TBlobStreamFactory =
        std::function<std::unique_ptr<TStream>(TPermaCustomExposer* exposer, TField* field, TBlobStreamMode mode)>;
    static void SetBlobStreamFactory(TBlobStreamFactory factory);
    void DataEvent(TDataEvent event, qintptr info) override;
    void UpdateBookmark(TPermaBookmark& bookmark);
    // The exposers linked to this one as details through their master link.
    void AddDetailExposer(TPermaCustomExposer* detail);
    void RemoveDetailExposer(TPermaCustomExposer* detail);

    // --- settings ---
    bool HasSubject() { return GetSubject() != nullptr; }
    TObject* Subject() { return GetSubject(); }
    int ObjectCount() override;
    int TotalCount();
    TPermaExposerOptions Options() const { return options_; }
    void SetOptions(TPermaExposerOptions value);
    TPermaExposerFieldOptions FieldOptions() const { return fieldOptions_; }
    void SetFieldOptions(TPermaExposerFieldOptions value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    bool Limited();
    void SetLimited(bool value);
    bool Sorted() const;
    void SetSorted(bool value);
    TPermaAccessMode Mode();
    void SetMode(TPermaAccessMode value);
    TClass ObjectClass();
    void SetObjectClass(TClass value);
    QString ObjectClassName();
    void SetObjectClassName(const QString& value);
    QString ContainerName() const { return containerName_; }
    void SetContainerName(const QString& value);
    TPermaCompareObjectsEvent OnCompare() const;
    void SetOnCompare(TPermaCompareObjectsEvent value);
    TPermaLimitObjectsEvent OnLimit() const;
    void SetOnLimit(TPermaLimitObjectsEvent value);
    TPermaProgressEvent OnProgress() const;
    void SetOnProgress(TPermaProgressEvent value);
    bool UseUnicode();
    void SetUseUnicode(bool value);
    bool InContent() { return Mode() == amContent; }
    bool IsNested() const { return DataSetField() != nullptr; }

    TPermaFieldEvent AfterPostField, BeforePostField, OnInitField;
    TPermaFieldErrorEvent OnFieldError;
    TPermaFieldDefEvent OnInitFieldDef;
    TPermaFieldTranslateEvent OnTranslate;
    TPermaCreateObjectEvent OnCreateObject;
    TPermaAfterCreateObjectEvent AfterCreateObject;
    TPermaIncludeFieldEvent OnIncludeField;
    TPermaAddClassFieldDefEvent OnAddClassFieldDef;
    // Before the dataset stores or disposes one of its objects: raises to refuse the write.
    TPermaAfterCreateObjectEvent BeforeWriteObject;

    // --- IPermaRevertTarget ---
    TObject* RevertSubject() override { return GetSubject(); }
    int DoRemoveObject(TObject* object) override;
    int InsertObjectAtRecNo(int recNo, TObject* object) override;
    void Resync() override;
    using TDataSet::Resync;
    bool IsSelector() const override { return false; }
    void UndoRecordBuffer();

protected:
    // Stores (or disposes) an object of the dataset, once BeforeWriteObject lets it.
    void WriteObject(TPermaObject* object, bool dispose = false);
    virtual TGetResult InternalGetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck);
    virtual std::unique_ptr<TPermaAccessor> CreateAccessor();
    virtual void DoAfterPostField(TField* field);
    virtual void DoBeforePostField(TField* field);
    virtual void DoIncludeField(const QString& fieldName, bool& include);
    TPermaAccessor* GetAccessor();
    virtual TObject* GetCurrentObject();
    virtual TObject* GetSubject() = 0;
    // True when the error was handled; an abort is never handled.
    virtual bool DoFieldError(const Exception& e, TField* field, bool write, const QVariant& value);
    virtual void InitField(TField* field);
    virtual void InitFieldDef(TFieldDef* fieldDef);
    virtual void DoReleaseObject(TObject* object) { GetAccessor()->ReleaseObject(object); }
    virtual void InternalReset();
    virtual void RefreshField(TObject* object, TField* field);
    virtual void SetupFieldFromMetadata(TObject* object, TField* field);
    virtual void ReadFieldValue(TField* field, TObject* object, QVariant& value);
    virtual void PostFieldValue(TField* field);
    virtual void RestoreRecordBuffer(TPermaRecordBuffer* buffer) { buffer->UndoChanges(); }
    virtual void WriteFieldValue(TField* field, TObject* object, const QVariant& value);
    virtual bool DoAddClassFieldDef(const QString& fieldName);
    virtual TObject* CreateObject();
    bool IncludeField(const QString& fieldName, bool defaultAnswer);
    // The field definitions keep the order of the class's properties; else they are sorted by name.
    virtual bool KeepsFieldOrder() const { return false; }
    void FreeAccessor();
    // The exposers nested in this one, or linked to it as details.
    QList<TPermaCustomExposer*> DetailExposers() const;

    // The dataset's steps.
    TRecordBuffer AllocRecordBuffer() override;
    void InternalInitRecord(TRecordBuffer buffer) override;
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
    void GetBookmarkData(TRecordBuffer buffer, TBookmark& data) override;
    void SetBookmarkData(TRecordBuffer buffer, const TBookmark& data) override;
    void InternalFirst() override { recNo_ = 0; }
    void InternalLast() override;
    void InternalOpen() override;
    void InternalClose() override;
    bool IsCursorOpen() const override { return isOpen_; }
    void InternalInitFieldDefs() override;
    void InternalInsert() override;
    void InternalAddRecord(TRecordBuffer buffer, bool append) override;
    void InternalPost() override;
    void InternalCancel() override;
    void InternalDelete() override;
    void InternalRefresh() override;
    void InternalGotoBookmark(const TBookmark& bookmark) override;
    void InternalSetToRecord(TRecordBuffer buffer) override;
    bool GetCanModify() const override;
    void DoSetActive(bool value) override;
    TDataSet* CreateNestedDataSet(TDataSetField* field) override;
    void DoSetRecNo(int value) override;
    void BeginInsertAppend() override;
    void DoBeforeInsert() override;
    void DoBeforeCancel() override;
    void DoBeforeRefresh() override;
    void DoAfterDelete() override;

    int recNo_ = 0;  // 0 before the first record, count + 1 after the last

private:
    void ConfigureAccessor(TPermaAccessor* accessor);
    void AccessorChanged(TObject* sender, TPermaChangeType changeType);
    void ObjectChanged(TPermaObject* object);
    void LoadObject(TRecordBuffer buffer, TObject* object);
    void CheckObjectClass(TObject* object);
    // One data field of the object into the buffer, its metadata set up for the object's class.
    void LoadField(TRecordBuffer buffer, TObject* object, TField* field);
    void LoadFieldValue(TRecordBuffer buffer, TObject* object, TField* field);
    // Under a filter a record is put to it with only the fields it reads loaded (LoadOrDefer
    // then LoadPendingField as each is read), and loaded whole once it passes: a record the
    // filter leaves out costs the fields its filter reads, not the whole record.
    bool CanDeferLoad() const;
    void LoadOrDefer(TRecordBuffer buffer, TObject* object);
    void LoadPendingField(TField* field);
    // One fetch of a record under the filter: the fetch's result (BOF, EOF), and whether the
    // filter lets the record through.
    TGetResult FetchFiltered(TRecordBuffer buffer, TGetMode mode, bool doCheck, bool& passes);
    // A fetch nested in another's filter (a filter reading a detail) leaves the outer record
    // pending as it found it.
    TFinally<std::function<void()>> KeepPendingRecord();
    // Runs the loading with the record's fields deferred to the filter's reads, where it can be.
    void DeferredLoad(const std::function<void()>& load);
    void EmptyBuffer(TRecordBuffer buffer);
    void WriteBufferValue(TField* field, TObject* object);
    TObject* NewObjectForBuffer(TRecordBuffer buffer, bool append);
    void PlaceNewObject(TObject* object, bool append, int recNo);
    void GotoRecord(int recNo);
    // The objects the filter lets through now.
    int FilteredCount();
    // The filter's test of an object, empty when no filter is on.
    std::function<bool(TObject*)> FilterTest();
    int FindObject(const QString& keyFields, const QVariant& keyValues, TLocateOptions options);
    TPermaContentBuffer* EnsureContentBuffer();
    bool MayDispose();
    TPermaContainer* SubjectContainer();
    TPermaRecBuf* Buf(TRecordBuffer buffer) const { return static_cast<TPermaRecBuf*>(buffer); }
    TPermaRecBuf* ActiveBuf() const { return Buf(GetActiveRecBuf()); }

    std::unique_ptr<TPermaAccessor> accessor_;
    QString containerName_;
    std::unique_ptr<TPermaContentBuffer> contentBuffer_;
    bool contentChanged_ = false;
    bool undoing_ = false;  // an undo visits the nested datasets there are and makes none
    TPermaExposerFieldOptions fieldOptions_ = foThorough;
    bool inSetFieldData_ = false;
    bool isOpen_ = false;
    bool limited_ = false;
    TPermaAccessMode mode_ = amObject;
    TObject* newObject_ = nullptr;
    bool insertedThrough_ = false;  // an object was inserted through the dataset
    std::unique_ptr<TPermaObjectNotifier> notifier_;
    TClass objectClass_ = nullptr;
    QString objectClassName_;
    TPermaExposerOptions options_ = TPermaExposerOptions(eoAutoApply) | eoAutoRemember;
    bool readOnly_ = false;
    std::unique_ptr<TPermaRecordBuffer> recordBuffer_;
    TObject* removedObject_ = nullptr;
    bool saveRevertBuffer_ = false;
    bool sorted_ = false;
    TPermaCompareObjectsEvent onCompare_;
    TPermaLimitObjectsEvent onLimit_;
    TPermaProgressEvent onProgress_;
    bool useUnicode_ = false;
    bool deletingCurrentObject_ = false;
    // Above 0 while the dataset reads its objects: what they write as they are read (attributes
    // derived again on reading) is already in the record being read and moves no cursor.
    int reading_ = 0;
    // The record being put to the filter, loaded field by field as the filter reads it: the fields
    // read are those whose slot holds the current round.
    struct TPendingRecord {
        TRecordBuffer Buffer = nullptr;
        TObject* Object = nullptr;
    };
    TPendingRecord pending_;
    bool deferLoad_ = false;
    quint32 loadRound_ = 0;
    std::vector<quint32> loadedInRound_;
    QList<QPointer<TPermaCustomExposer>> details_;
    // The class each field was last set up from metadata for, by field index.
    std::vector<TClass> setupClasses_;
};

class TPermaExposer;

// The master link of an exposer: the detail's subject is the master's current object, or the
// object in its property MasterProperty.
class TPermaExposerLink : public TMasterDataLink {
public:
    explicit TPermaExposerLink(TPermaExposer* detailExposer);
    TPermaExposer* DetailExposer() const { return detailExposer_; }
    // The master dataset as an exposer; EPermaError when it is another kind of dataset.
    TPermaCustomExposer* MasterExposer() const;
    QString MasterProperty() const { return masterProperty_; }
    void SetMasterProperty(const QString& value) { masterProperty_ = value; }
    TObject* Subject() const;

protected:
    void ActiveChanged() override;
    void RecordChanged(TField* field) override;
    void CheckBrowseMode() override {}

private:
    TPermaExposer* detailExposer_;
    QString masterProperty_;
};

class TPermaExposer : public TPermaCustomExposer {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TPermaExposer(corvix::TComponent* owner = nullptr);
    ~TPermaExposer() override;

    void SetSubject(TObject* value);
    TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* value);
    QString MasterProperty() const;
    void SetMasterProperty(const QString& value);
    TPermaExposerLink* MasterLink();
    void SetDataSetField(TDataSetField* field) override;
    void DataEvent(TDataEvent event, qintptr info) override;

protected:
    TObject* GetSubject() override { return subject_; }
    virtual void SubjectChanged();

private:
    friend class TPermaExposerLink;
    void MasterChanged();
    void BindToDataSetField();

    std::unique_ptr<TPermaExposerLink> masterLink_;
    TObject* subject_ = nullptr;
    QPointer<TPermaCustomExposer> masterExposer_;
};

}  // namespace corvix
