/*
 * Shows objects as dataset records: an accessor made for the subject answers the objects, and each
 * field reads or writes the property path its name gives. A record is loaded field by field with
 * conversion to the field's type; under a filter, with no calculated fields, loading is deferred
 * so the filter reads only the fields it asks for. An edited field goes to the object at once, its
 * old value kept in a record buffer for Cancel; Post stores the object, and a content buffer keeps
 * inserted, modified and deleted objects for Revert and ApplyChanges. A notifier reloads a
 * buffered record when its object changes. TPermaExposer adds the subject, a master link and
 * binding to a dataset field.
 */
#include "PermaExposer.h"

#include "Currency.h"
#include "PermaAttributes.h"
#include "PermaConnector.h"
#include "PermaContainers.h"
#include "PermaMessages.h"
#include "PermaModel.h"
#include "PermaNotifiers.h"
#include "PermaObjectClasses.h"
#include "PermaPresentationMessages.h"
#include "PermaUtils.h"
#include "Reflection.h"
#include "StringList.h"
#include "Variants.h"

#include <QScopedValueRollback>

#include <cmath>
#include <cstring>
#include <utility>

namespace corvix {

namespace {

TPermaObject* AsPersistent(TObject* object)
{
    return dynamic_cast<TPermaObject*>(object);
}

bool IsTextKind(TFieldType type)
{
    return type == ftString || type == ftWideString || type == ftFixedChar || type == ftFixedWideChar;
}

bool IsIntegerKind(TFieldType type)
{
    return type == ftInteger || type == ftSmallint || type == ftWord || type == ftAutoInc || type == ftLargeint;
}

// A field named "Self", in any case, stands for the object itself rather than one of its
// properties.
bool IsSelfField(const TField* field)
{
    return field->FieldName().compare(QLatin1String("Self"), Qt::CaseInsensitive) == 0;
}

// Holds one count on a persistent object for the scope; the object goes with it when that was the
// last count.
class THeldObject {
public:
    // An object that is not persistent gets no count, and nothing is done to it at the end of the
    // scope.
    explicit THeldObject(TObject* object) : object_(AsPersistent(object))
    {
        if (object_)
            object_->AddRef();
    }
    ~THeldObject()
    {
        if (object_)
            object_->Free();
    }
    THeldObject(const THeldObject&) = delete;
    THeldObject& operator=(const THeldObject&) = delete;

private:
    TPermaObject* object_;
};

// The ordinal of an enumeration name, through the type of the property the field names.
int EnumOrdinal(TObject* object, const QString& path, const QVariant& value)
{
    // An unknown path, a property that is not an enumeration, or a name the enumeration lacks all
    // give 0.
    const TPropInfo* prop = ResolvePathProperty(object->ClassType(), path);
    if (!prop || !prop->EnumInfo.isValid())
        return 0;
    bool ok = false;
    const int ordinal = prop->EnumInfo.keyToValue(value.toString().toLatin1().constData(), &ok);
    return ok ? ordinal : 0;
}

bool BoolOf(const QVariant& value)
{
    // Text counts as true only when it reads "True" in any case: "yes" or "1" as text give false.
    if (VarIsStr(value))
        return value.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    return value.toBool();
}

Currency CurrencyOf(const QVariant& value)
{
    // A value already holding a Currency keeps its exact amount; anything else goes through
    // double.
    if (value.canConvert<Currency>() && value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>();
    return Currency::FromDouble(value.toDouble());
}

// A number written to an object-typed property must stand for a live object of the property's
// class; anything else is refused before the object is touched.
void CheckObjectNumber(TObject* object, const QString& path, const QVariant& value)
{
    // Null, empty and non-ordinal values are written without this check.
    if (!object || VarIsNullOrEmpty(value) || !VarIsOrdinal(value))
        return;
    TObject* instance = object;
    const TPropInfo* prop = ResolvePathProperty(object->ClassType(), path, &instance);
    const qint64 number = value.toLongLong();
    // A number 0 stands for no object and is let through, as are paths that are not writable
    // object properties.
    if (!prop || prop->Kind != tkClass || !prop->Writable || !instance || number == 0)
        return;
    const TObject* target = NumberedObject(number);
    if (!target || !target->InheritsFrom(prop->PropClass))
        throw EPermaError(presmsg::MsgErrNessunOggetto()(ClassNameOf(prop->PropClass)));
}

TPermaCustomExposer::TBlobStreamFactory& BlobStreamFactory()
{
    // One factory for every exposer, empty until SetBlobStreamFactory fills it; CreateBlobStream
    // raises while it is empty.
    static TPermaCustomExposer::TBlobStreamFactory factory;
    return factory;
}

}  // namespace

TBookmark EncodePermaBookmark(const TPermaBookmark& bookmark)
{
    // The bookmark is the raw bytes of the structure, object pointer included: it means something
    // only within this process and while that object lives.
    return TBookmark(reinterpret_cast<const char*>(&bookmark), sizeof bookmark);
}

TPermaBookmark DecodePermaBookmark(const TBookmark& bookmark)
{
    TPermaBookmark result;
    // A bookmark of any other size is not read, and the result stays as default-constructed.
    if (bookmark.size() == sizeof result)
        std::memcpy(&result, bookmark.constData(), sizeof result);
    return result;
}

// --- TPermaCustomExposer: life ----------------------------------------------------------------

TPermaCustomExposer::TPermaCustomExposer(TComponent* owner) : TDataSet(owner)
{
    // EncodePermaBookmark and DecodePermaBookmark rely on the bookmark size being that of
    // TPermaBookmark.
    SetBookmarkSize(sizeof(TPermaBookmark));
    SetObjectView(true);
    SetZeroDateTimeIsNull(true);
    SetNestedDataSetClass(&TPermaExposer::staticMetaObject);
    // Parts are records too: their changes count.
    notifier_ = std::make_unique<TPermaObjectNotifier>(nullptr, true);
    // A change and a refresh of an object are handled alike: a buffered record showing it is
    // reloaded.
    notifier_->OnObjectChanged = [this](TPermaObject* object) { ObjectChanged(object); };
    notifier_->OnObjectRefreshed = [this](TPermaObject* object) { ObjectChanged(object); };
}

TPermaCustomExposer::~TPermaCustomExposer()
{
    Destroying();
    if (Active())
        Close();
    notifier_.reset();
    accessor_.reset();
}

// --- accessor ---------------------------------------------------------------------------------

TPermaAccessor* TPermaCustomExposer::GetAccessor()
{
    // Made on first use and configured once; FreeAccessor drops it, and the next call builds
    // another from the settings kept in this exposer.
    if (!accessor_) {
        accessor_ = CreateAccessor();
        ConfigureAccessor(accessor_.get());
    }
    return accessor_.get();
}

std::unique_ptr<TPermaAccessor> TPermaCustomExposer::CreateAccessor()
{
    TObject* subject = GetSubject();
    // Without a subject the base accessor is used, with a null subject.
    if (!subject)
        return std::make_unique<TPermaAccessor>(nullptr);
    // AccessorClassFor raises when no accessor class is registered for the subject's class or its
    // ancestors.
    return CreateAccessorOf(AccessorClassFor(subject->ClassType()), subject);
}

void TPermaCustomExposer::ConfigureAccessor(TPermaAccessor* accessor)
{
    // With changes disabled, the setters below do not call AccessorChanged while the accessor is
    // half configured; Finally enables them again on every way out.
    accessor->DisableChanges();
    const auto enable = Finally([accessor] { accessor->EnableChanges(); });
    accessor->SetOnChange(TPermaChangeEvent(this, &TPermaCustomExposer::AccessorChanged));
    accessor->SetOnCompare(onCompare_);
    accessor->SetOnLimit(onLimit_);
    accessor->SetOnProgress(onProgress_);
    // Class and class name go to the accessor only when set here, so the accessor's own defaults
    // stand otherwise.
    if (objectClass_)
        accessor->SetObjectClass(objectClass_);
    if (!objectClassName_.isEmpty())
        accessor->SetObjectClassName(objectClassName_);
    accessor->SetContainerName(containerName_);
    accessor->SetMode(mode_);
    accessor->SetLimited(limited_);
    accessor->SetSorted(sorted_);
}

void TPermaCustomExposer::FreeAccessor()
{
    accessor_.reset();
}

void TPermaCustomExposer::AccessorChanged(TObject*, TPermaChangeType changeType)
{
    // A change of appearance rebuilds the fields by a reset; a change of data refreshes an open
    // dataset and reports the scroll.
    if (changeType == ctAppearance) {
        Reset();
    } else if (Active()) {
        Refresh();
        DoAfterScroll();
    }
}

// --- settings ---------------------------------------------------------------------------------

int TPermaCustomExposer::ObjectCount()
{
    // Without a subject the answer is 0 and no accessor is made.
    return HasSubject() ? GetAccessor()->ObjectCount() : 0;
}

int TPermaCustomExposer::TotalCount()
{
    return GetAccessor()->TotalCount();
}

void TPermaCustomExposer::SetOptions(TPermaExposerOptions value)
{
    if (value == options_)
        return;
    // Options cannot change while a content buffer exists or an object was placed through this
    // exposer, since both were shaped by the old options.
    if (contentBuffer_ || insertedThrough_)
        throw EPermaError(PermaMessage(presmsg::SExposerChanged));
    options_ = value;
}

void TPermaCustomExposer::SetFieldOptions(TPermaExposerFieldOptions value)
{
    if (value == fieldOptions_)
        return;
    fieldOptions_ = value;
    // Field options decide the field definitions, so the fields are rebuilt.
    Reset();
}

bool TPermaCustomExposer::Limited()
{
    return GetAccessor()->Limited();
}

void TPermaCustomExposer::SetLimited(bool value)
{
    if (value == Limited())
        return;
    limited_ = value;
    GetAccessor()->SetLimited(value);
}

bool TPermaCustomExposer::Sorted() const
{
    // Answered without making an accessor; sorted_ keeps the value for ConfigureAccessor.
    return accessor_ ? accessor_->Sorted() : sorted_;
}

void TPermaCustomExposer::SetSorted(bool value)
{
    if (value == Sorted())
        return;
    sorted_ = value;
    if (accessor_)
        accessor_->SetSorted(value);
}

TPermaAccessMode TPermaCustomExposer::Mode()
{
    return GetAccessor()->Mode();
}

void TPermaCustomExposer::SetMode(TPermaAccessMode value)
{
    if (value == Mode())
        return;
    mode_ = value;
    GetAccessor()->SetMode(value);
}

TClass TPermaCustomExposer::ObjectClass()
{
    return GetAccessor()->ObjectClass();
}

void TPermaCustomExposer::SetObjectClass(TClass value)
{
    // Both the kept value and the accessor's answer must match before the call is skipped.
    if (value == objectClass_ && value == ObjectClass())
        return;
    objectClass_ = value;
    GetAccessor()->SetObjectClass(value);
}

QString TPermaCustomExposer::ObjectClassName()
{
    return GetAccessor()->ObjectClassName();
}

void TPermaCustomExposer::SetObjectClassName(const QString& value)
{
    if (value == ObjectClassName())
        return;
    objectClassName_ = value;
    GetAccessor()->SetObjectClassName(value);
}

void TPermaCustomExposer::SetContainerName(const QString& value)
{
    if (value == containerName_)
        return;
    containerName_ = value;
    // Without an accessor the name waits in containerName_ for ConfigureAccessor.
    if (accessor_)
        accessor_->SetContainerName(value);
}

TPermaCompareObjectsEvent TPermaCustomExposer::OnCompare() const
{
    return accessor_ ? accessor_->OnCompare() : onCompare_;
}

void TPermaCustomExposer::SetOnCompare(TPermaCompareObjectsEvent value)
{
    if (value == OnCompare())
        return;
    onCompare_ = value;
    if (accessor_)
        accessor_->SetOnCompare(std::move(value));
}

TPermaLimitObjectsEvent TPermaCustomExposer::OnLimit() const
{
    return accessor_ ? accessor_->OnLimit() : onLimit_;
}

void TPermaCustomExposer::SetOnLimit(TPermaLimitObjectsEvent value)
{
    if (value == OnLimit())
        return;
    onLimit_ = value;
    if (accessor_)
        accessor_->SetOnLimit(std::move(value));
}

TPermaProgressEvent TPermaCustomExposer::OnProgress() const
{
    return accessor_ ? accessor_->OnProgress() : onProgress_;
}

void TPermaCustomExposer::SetOnProgress(TPermaProgressEvent value)
{
    if (value == OnProgress())
        return;
    onProgress_ = value;
    if (accessor_)
        accessor_->SetOnProgress(std::move(value));
}

bool TPermaCustomExposer::UseUnicode()
{
    // The connector's answer wins and is kept in useUnicode_; with no connector the kept value is
    // returned.
    TPermaConnector* connector = accessor_ ? accessor_->Connector() : nullptr;
    if (!connector)
        connector = GetDefaultConnector();
    if (connector)
        useUnicode_ = connector->UseUnicode();
    return useUnicode_;
}

void TPermaCustomExposer::SetUseUnicode(bool value)
{
    TPermaConnector* connector = nullptr;
    // A failure to find a connector counts as having none.
    try {
        connector = accessor_ ? accessor_->Connector() : nullptr;
        if (!connector)
            connector = GetDefaultConnector();
    } catch (const EPermaError&) {
        connector = nullptr;
    }
    // A value that differs from the connector's raises; with no connector any value is accepted.
    if (connector && connector->UseUnicode() != value)
        throw EPermaError(PermaMessage(presmsg::SUnicodeMismatch));
    useUnicode_ = value;
}

bool TPermaCustomExposer::GetCanModify() const
{
    auto* self = const_cast<TPermaCustomExposer*>(this);
    // GetSubject is not const; a dataset without a subject, or read-only, cannot be modified.
    return TDataSet::GetCanModify() && self->GetSubject() && !readOnly_;
}

bool TPermaCustomExposer::IsChanged()
{
    // Changed when the content changed, the current edit holds changes, or any detail dataset is
    // changed.
    if (contentChanged_ || (recordBuffer_ && recordBuffer_->IsChanged()))
        return true;
    for (TPermaCustomExposer* detail : DetailExposers())
        if (detail->IsChanged())
            return true;
    return false;
}

void TPermaCustomExposer::DisableChanges()
{
    GetAccessor()->DisableChanges();
    notifier_->Disable();
}

void TPermaCustomExposer::EnableChanges()
{
    GetAccessor()->EnableChanges();
    notifier_->Enable();
}

bool TPermaCustomExposer::ChangesDisabled() const
{
    // Both the accessor and the notifier must be disabled; with no accessor yet the answer is
    // false.
    return accessor_ && accessor_->ChangesDisabled() && notifier_->Disabled();
}

// --- details ----------------------------------------------------------------------------------

QList<TPermaCustomExposer*> TPermaCustomExposer::DetailExposers() const
{
    QList<TPermaCustomExposer*> result;
    // The datasets nested in dataset fields come first, then the registered details not already
    // listed; a detail already destroyed is skipped.
    for (TField* field : Fields())
        if (auto* dataSetField = qobject_cast<TDataSetField*>(field))
            if (auto* nested = qobject_cast<TPermaCustomExposer*>(dataSetField->NestedDataSet()))
                result << nested;
    for (const QPointer<TPermaCustomExposer>& detail : details_)
        if (detail && !result.contains(detail.data()))
            result << detail.data();
    return result;
}

void TPermaCustomExposer::AddDetailExposer(TPermaCustomExposer* detail)
{
    if (!details_.contains(detail))
        details_ << detail;
}

void TPermaCustomExposer::RemoveDetailExposer(TPermaCustomExposer* detail)
{
    details_.removeAll(detail);
}

// --- open and close ---------------------------------------------------------------------------

void TPermaCustomExposer::DoSetActive(bool value)
{
    // Field edits that were never posted are undone in the objects before the dataset closes.
    if (!value && Active())
        UndoRecordBuffer();
    TDataSet::DoSetActive(value);
}

TDataSet* TPermaCustomExposer::CreateNestedDataSet(TDataSetField* field)
{
    // A nested dataset made for an undo would open, and with recursive nesting make its own.
    return undoing_ ? nullptr : TDataSet::CreateNestedDataSet(field);
}

void TPermaCustomExposer::InternalOpen()
{
    // eoAutoRemember starts keeping revert information each time the dataset opens.
    if (options_.testFlag(eoAutoRemember))
        Remember();
    // recNo_ is the 1-based fetch position: 0 stands before the first object, count + 1 after the
    // last.
    recNo_ = 0;
    InitFieldDefs();
    // Without persistent fields the default fields are made from the definitions; for a persistent
    // class Id and ClassId are key fields, and when either is missing every indexed simple
    // attribute joins the key.
    if (FieldCount() == 0) {
        CreateFields();
        SetDefaultFields(true);
        const TClass cls = ObjectClass();
        if (ClassInheritsFrom(cls, PermaObjectRootClass())) {
            TField* id = FindField(QStringLiteral("Id"));
            TField* classId = FindField(QStringLiteral("ClassId"));
            for (TField* key : {id, classId})
                if (key)
                    key->SetProviderFlags(key->ProviderFlags() | pfInKey);
            if (!id || !classId) {
                for (TField* field : Fields()) {
                    // Path fields, blobs and object fields never join the key.
                    if (field->FieldName().contains(QLatin1Char('.')) || field->IsBlob() ||
                        qobject_cast<TObjectField*>(field))
                        continue;
                    if (TPermaAttributeMetadata* metadata = FieldAttributeMetadata(cls, field->FieldName());
                        metadata && metadata->IsIndexed())
                        field->SetProviderFlags(field->ProviderFlags() | pfInKey);
                }
            }
        }
        for (TField* field : Fields())
            InitField(field);
    }
    BindFields(true);
    // One slot per record slot, holding the class each field was last set up for; null means not
    // set up yet.
    setupClasses_.assign(size_t(GetRecordSize()), nullptr);
    isOpen_ = true;
}

void TPermaCustomExposer::InternalClose()
{
    isOpen_ = false;
    BindFields(false);
    // Persistent fields outlive the close; only default fields are destroyed.
    if (DefaultFields())
        DestroyFields();
    // Closing drops the revert and undo information; DoSetActive has undone the unposted edits
    // before this point.
    contentChanged_ = false;
    contentBuffer_.reset();
    recordBuffer_.reset();
    setupClasses_.clear();
}

void TPermaCustomExposer::InternalInitFieldDefs()
{
    FieldDefs().Clear();
    // With persistent fields, the definitions follow those fields instead of the class.
    if (FieldCount() > 0) {
        InitFieldDefsFromFields();
        return;
    }
    // The builder walks the object class's properties, asking IncludeField, DoAddClassFieldDef and
    // InitFieldDef about each one.
    TPermaFieldDefBuilder builder(&FieldDefs());
    builder.Options = fieldOptions_;
    builder.Nested = IsNested();
    builder.UseUnicode = useUnicode_;
    builder.IncludeField = [this](const QString& name, bool defaultAnswer) {
        return IncludeField(name, defaultAnswer);
    };
    builder.AddClassFieldDef = [this](const QString& name) { return DoAddClassFieldDef(name); };
    builder.InitFieldDef = [this](TFieldDef* def) { InitFieldDef(def); };
    builder.Build(ObjectClass(), KeepsFieldOrder());
}

bool TPermaCustomExposer::IsDefaultFields() const
{
    return DefaultFields() || FieldCount() == 0;
}

bool TPermaCustomExposer::IncludeField(const QString& fieldName, bool defaultAnswer)
{
    bool include = defaultAnswer;
    // With persistent fields, a field is included only when one of that name exists, whatever the
    // builder's default; the event may change the answer either way.
    if (!IsDefaultFields())
        include = FindField(fieldName) != nullptr;
    DoIncludeField(fieldName, include);
    return include;
}

void TPermaCustomExposer::DoIncludeField(const QString& fieldName, bool& include)
{
    if (OnIncludeField)
        OnIncludeField(this, fieldName, include);
}

bool TPermaCustomExposer::DoAddClassFieldDef(const QString& fieldName)
{
    bool breakProcess = false;
    if (OnAddClassFieldDef)
        OnAddClassFieldDef(fieldName, breakProcess);
    // True stops the builder from adding further field definitions.
    return breakProcess;
}

void TPermaCustomExposer::InitFieldDef(TFieldDef* fieldDef)
{
    if (OnInitFieldDef)
        OnInitFieldDef(this, fieldDef);
}

void TPermaCustomExposer::InitField(TField* field)
{
    InitFieldFromMetadata(ObjectClass(), field);
    if (OnInitField)
        OnInitField(this, field);
}

void TPermaCustomExposer::Reset()
{
    // Finally enables the controls again even when the reset raises.
    DisableControls();
    const auto enable = Finally([this] { EnableControls(); });
    InternalReset();
}

void TPermaCustomExposer::InternalReset()
{
    // The dataset reopens only when it was open and has a subject or is nested; the accessor's
    // view is dropped in between.
    const bool wasActive = Active();
    Close();
    FieldDefs().Clear();
    if (accessor_)
        accessor_->Reset();
    if (wasActive && (HasSubject() || IsNested()))
        Open();
}

// --- records ----------------------------------------------------------------------------------

TRecordBuffer TPermaCustomExposer::AllocRecordBuffer()
{
    // Data holds one cell per field slot, Calc one per calculated slot.
    auto* buffer = new TPermaRecBuf;
    buffer->Data.resize(GetRecordSize());
    buffer->Calc.resize(CalcFieldsSize());
    return buffer;
}

void TPermaCustomExposer::InternalInitRecord(TRecordBuffer buffer)
{
    TDataSet::InternalInitRecord(buffer);
    // A new record has no object and no position yet: RecNo -1 and a bookmark {-1, null}.
    Buf(buffer)->RecNo = -1;
    buffer->BookmarkFlag = bfInserted;
    Buf(buffer)->BM = TPermaBookmark{-1, nullptr};
}

void TPermaCustomExposer::EmptyBuffer(TRecordBuffer buffer)
{
    // The cells are cleared and also resized to the current record and calculated sizes.
    buffer->Data.fill(QVariant(), GetRecordSize());
    buffer->Calc.fill(QVariant(), CalcFieldsSize());
    Buf(buffer)->RecNo = -1;
    buffer->BookmarkFlag = bfCurrent;
    Buf(buffer)->BM = TPermaBookmark{-1, nullptr};
}

int TPermaCustomExposer::RecordCount() const
{
    auto* self = const_cast<TPermaCustomExposer*>(this);
    // A filter makes the count a walk over every object, each read into a scratch record and
    // tested.
    if (!isOpen_ || !HasFilter())
        return self->ObjectCount();
    return self->FilteredCount();
}

int TPermaCustomExposer::FilteredCount()
{
    const int objects = ObjectCount();
    const std::function<bool(TObject*)> passes = FilterTest();
    int count = 0;
    for (int i = 0; i < objects; ++i)
        if (!passes || passes(Objects(i)))
            ++count;
    return count;
}

std::function<bool(TObject*)> TPermaCustomExposer::FilterTest()
{
    if (!HasFilter())
        return {};
    // Each object is read into one scratch record and put to the filter, as a walk does.
    auto scratch = std::make_shared<TPermaRecBuf>();
    scratch->Data.resize(GetRecordSize());
    scratch->Calc.resize(CalcFieldsSize());
    return [this, scratch](TObject* object) {
        // The pending record is set aside while the test loads its object and comes back when the
        // test ends, so the active record's deferred fields are not lost.
        const auto keep = KeepPendingRecord();
        // With deferred loading, only the fields the filter reads are loaded from the object.
        DeferredLoad([&] { LoadOrDefer(scratch.get(), object); });
        return FilterRecord(scratch.get());
    };
}

bool TPermaCustomExposer::HasRecordBeside(bool prior)
{
    if (!Active() || IsEmpty())
        return false;
    const int step = prior ? -1 : 1;
    const int count = ObjectCount();
    const std::function<bool(TObject*)> passes = FilterTest();
    // Looks from the current record in the given direction for a record that passes the filter: at
    // RecNo 3, prior tries 2 and then 1.
    for (int recNo = RecNo() + step; recNo >= 1 && recNo <= count; recNo += step)
        if (!passes || passes(Objects(recNo - 1)))
            return true;
    return false;
}

int TPermaCustomExposer::RecNo() const
{
    if (!isOpen_)
        return 0;
    // While the filter runs, the record number is that of the record under test.
    if (State() == dsFilter && FilterBuffer())
        return Buf(FilterBuffer())->RecNo;
    if (IsEmpty() || !ActiveBuffer())
        return 0;
    return Buf(ActiveBuffer())->RecNo;
}

TObject* TPermaCustomExposer::GetCurrentObject()
{
    if (!Active() || deletingCurrentObject_)
        return nullptr;
    // While inserting, the current object is the one in the active buffer's bookmark, placed or
    // not.
    if (State() == dsInsert)
        return ActiveBuffer() ? Buf(ActiveBuffer())->BM.Instance : nullptr;
    if (State() == dsFilter && FilterBuffer())
        return Buf(FilterBuffer())->BM.Instance;
    // In object mode the subject is the one record.
    if (!InContent())
        return GetSubject();
    const int recNo = RecNo();
    if (recNo > 0 && recNo <= ObjectCount())
        return Objects(recNo - 1);
    return nullptr;
}

TGetResult TPermaCustomExposer::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck)
{
    if (!HasFilter())
        return InternalGetRecord(buffer, mode, doCheck);
    // Records the filter rejects are skipped until one passes or BOF or EOF is met; a rejected
    // current record turns the request into a move to the next.
    for (;;) {
        bool passes = false;
        const TGetResult result = FetchFiltered(buffer, mode, doCheck, passes);
        if (result != grOK || passes)
            return result;
        if (mode == gmCurrent)
            mode = gmNext;
    }
}

TGetResult TPermaCustomExposer::FetchFiltered(TRecordBuffer buffer, TGetMode mode, bool doCheck, bool& passes)
{
    const auto keep = KeepPendingRecord();
    TGetResult result = grOK;
    DeferredLoad([&] { result = InternalGetRecord(buffer, mode, doCheck); });
    passes = result == grOK && FilterRecord(buffer);
    // The record shown holds every field, not only those the filter read.
    if (passes && pending_.Buffer)
        LoadObject(buffer, pending_.Object);
    return result;
}

TFinally<std::function<void()>> TPermaCustomExposer::KeepPendingRecord()
{
    return Finally(
        std::function<void()>([this, saved = std::exchange(pending_, TPendingRecord{})] { pending_ = saved; }));
}

void TPermaCustomExposer::DeferredLoad(const std::function<void()>& load)
{
    // Loading is deferred only while there are no calculated fields; the earlier setting comes
    // back when the load ends.
    const QScopedValueRollback<bool> defer(deferLoad_, CanDeferLoad());
    load();
}

bool TPermaCustomExposer::CanDeferLoad() const
{
    // A calculated field is computed from the whole record as it is loaded.
    return CalcFieldsSize() == 0;
}

void TPermaCustomExposer::LoadOrDefer(TRecordBuffer buffer, TObject* object)
{
    // Without deferring, or with no object, the record is loaded whole at once.
    if (!deferLoad_ || !object) {
        LoadObject(buffer, object);
        return;
    }
    CheckObjectClass(object);
    // A new round makes every field of the buffer unread; the rounds start again when they wrap.
    if (++loadRound_ == 0) {
        std::fill(loadedInRound_.begin(), loadedInRound_.end(), 0);
        loadRound_ = 1;
    }
    // The buffer now only names its object: GetFieldData loads each field of the active record
    // when it is first read.
    pending_ = TPendingRecord{buffer, object};
    Buf(buffer)->BM.Instance = object;
}

void TPermaCustomExposer::LoadPendingField(TField* field)
{
    // Only the pending record when it is the active one, and only data fields that are not blobs.
    if (GetActiveRecBuf() != pending_.Buffer || field->FieldKind() != fkData || field->IsBlob())
        return;
    const int slot = field->FieldNo() - 1;
    if (slot < 0)
        return;
    if (size_t(slot) >= loadedInRound_.size())
        loadedInRound_.resize(size_t(slot) + 1, 0);
    // A field already loaded in this round is not read again.
    if (loadedInRound_[size_t(slot)] == loadRound_)
        return;
    loadedInRound_[size_t(slot)] = loadRound_;
    // While reading_ is above 0, ObjectChanged ignores notifications the reading itself causes.
    const QScopedValueRollback<int> reading(reading_, reading_ + 1);
    LoadField(pending_.Buffer, pending_.Object, field);
}

TGetResult TPermaCustomExposer::InternalGetRecord(TRecordBuffer buffer, TGetMode mode, bool)
{
    const int count = ObjectCount();
    if (mode == gmNext)
        ++recNo_;
    else if (mode == gmPrior)
        --recNo_;
    TGetResult result = grOK;
    if (recNo_ <= 0) {
        recNo_ = 0;
        result = grBOF;
    } else if (recNo_ > count) {
        // Past the end, the position rests one after the last: with 5 objects, recNo_ 7 becomes 6
        // and EOF; with none it becomes 0.
        recNo_ = count == 0 ? 0 : count + 1;
        result = grEOF;
    } else if (State() == dsInsert && count == 1 && mode != gmCurrent) {
        result = mode == gmNext ? grEOF : grBOF;
    }
    if (recNo_ < 1 || recNo_ > count) {
        EmptyBuffer(buffer);
        return result;
    }
    TObject* object = Objects(recNo_ - 1);
    // A record number in range without an object is an error, not the end.
    if (!object)
        throw Exception(PermaMessage(presmsg::SObjectNotFoundAtRecord, recNo_));
    LoadOrDefer(buffer, object);
    Buf(buffer)->RecNo = recNo_;
    buffer->BookmarkFlag = bfCurrent;
    // The bookmark pairs the record number with the object, so UpdateBookmark can find the object
    // again after the list moves.
    Buf(buffer)->BM = TPermaBookmark{recNo_, object};
    return result;
}

void TPermaCustomExposer::LoadObject(TRecordBuffer buffer, TObject* object)
{
    if (!object) {
        EmptyBuffer(buffer);
        return;
    }
    CheckObjectClass(object);
    const QScopedValueRollback<int> reading(reading_, reading_ + 1);
    // The buffer may be older than the current fields, so it is sized again before loading.
    if (buffer->Data.size() != GetRecordSize())
        buffer->Data.resize(GetRecordSize());
    const TFields& fields = Fields();
    for (int i = 0; i < fields.Count(); ++i)
        LoadField(buffer, object, fields[i]);
    Buf(buffer)->BM.Instance = object;
    // Calculated fields are worked out after every data field has its value.
    if (CalcFieldsSize() > 0)
        GetCalcFields(buffer);
}

void TPermaCustomExposer::CheckObjectClass(TObject* object)
{
    const TClass expected = ObjectClass();
    // With no object class set, any object is accepted.
    if (expected && !ClassInheritsFrom(object->ClassType(), expected))
        throw Exception(PermaMessage(permamsg::SUnexpectedClass, object->ClassName(), ClassNameOf(expected)));
}

void TPermaCustomExposer::LoadField(TRecordBuffer buffer, TObject* object, TField* field)
{
    if (field->FieldKind() != fkData || field->IsBlob())
        return;
    // The metadata set-up depends on the object's class only: once per class and field (kept by
    // the field's slot, which stays when the fields are moved or taken out of the list).
    const int slot = field->FieldNo() - 1;
    // A field without a slot in the table, such as one loaded while the dataset is closed, is set
    // up on every load.
    if (slot >= 0 && size_t(slot) < setupClasses_.size()) {
        if (setupClasses_[size_t(slot)] != object->ClassType()) {
            SetupFieldFromMetadata(object, field);
            setupClasses_[size_t(slot)] = object->ClassType();
        }
    } else {
        SetupFieldFromMetadata(object, field);
    }
    LoadFieldValue(buffer, object, field);
}

void TPermaCustomExposer::LoadFieldValue(TRecordBuffer buffer, TObject* object, TField* field)
{
    if (!object || field->FieldKind() != fkData || field->IsBlob())
        return;
    const int slot = field->FieldNo() - 1;
    if (slot < 0)
        return;
    if (slot >= buffer->Data.size())
        buffer->Data.resize(slot + 1);
    QVariant value;
    // The Self field holds the object itself as a variant.
    if (IsSelfField(field)) {
        value = ObjectToVariant(object);
    } else {
        try {
            ReadFieldValue(field, object, value);
        } catch (const Exception& e) {
            // A handled error leaves the cell null and loading goes on; otherwise the error goes
            // up.
            if (!DoFieldError(e, field, false, QVariant()))
                throw;
            buffer->Data[slot] = QVariant();
            return;
        }
    }
    const bool null = VarIsNullOrEmpty(value);
    const TFieldType type = field->DataType();
    QVariant& cell = buffer->Data[slot];
    if (IsTextKind(type)) {
        // Null text becomes an empty string; text longer than the field's size is cut: size 10 and
        // 15 characters keep the first 10.
        QString text = null ? QString(QStringLiteral("")) : VarToStr(value);
        if (field->Size() > 0 && text.size() > field->Size())
            text.truncate(field->Size());
        cell = text;
    } else if (IsIntegerKind(type)) {
        if (null)
            cell = 0;
        else if (VarIsStr(value))
            cell = EnumOrdinal(object, field->FieldName(), value);
        else if (type == ftLargeint || IsSelfField(field))
            cell = value.toLongLong();
        else
            cell = value.toInt();
    } else if (type == ftBoolean) {
        cell = null ? false : BoolOf(value);
    } else if (type == ftFloat || type == ftSingle || type == ftExtended) {
        cell = null ? 0.0 : value.toDouble();
    } else if (type == ftBCD || type == ftCurrency || type == ftFMTBcd) {
        cell = QVariant::fromValue(null ? Currency() : CurrencyOf(value));
    } else if (type == ftDate) {
        const double days = null ? 0.0 : value.toDouble();
        // A date keeps whole days only: 45000.75 is stored as 45000.
        cell = days == 0.0 ? 0.0 : std::trunc(days);
    } else if (type == ftTime) {
        const double time = null ? 0.0 : value.toDouble();
        // Time is rounded to the millisecond, 86400000 to a day: 0.5000000001 becomes 0.5.
        cell = time == 0.0 ? 0.0 : std::round(time * 86400000.0) / 86400000.0;
    } else if (type == ftDateTime || type == ftTimeStamp) {
        const double stamp = null ? 0.0 : value.toDouble();
        cell = stamp == 0.0 ? 0.0 : std::round(stamp * 86400000.0) / 86400000.0;
    } else {
        // Other types keep the object's value as it is; null becomes an invalid variant.
        cell = null ? QVariant() : value;
    }
}

void TPermaCustomExposer::ReadFieldValue(TField* field, TObject* object, QVariant& value)
{
    ReadPathValue(object, field->FieldName(), value);
    // The translation hook runs with false when reading and with true when writing.
    if (OnTranslate)
        OnTranslate(this, field, value, false);
}

void TPermaCustomExposer::WriteFieldValue(TField* field, TObject* object, const QVariant& value)
{
    QVariant translated = value;
    if (OnTranslate)
        OnTranslate(this, field, translated, true);
    // The object number is checked on the value after translation, the one the object will get.
    CheckObjectNumber(object, field->FieldName(), translated);
    WritePathValue(object, field->FieldName(), translated);
}

void TPermaCustomExposer::SetupFieldFromMetadata(TObject* object, TField* field)
{
    corvix::SetupFieldFromMetadata(object, field);
}

bool TPermaCustomExposer::DoFieldError(const Exception& e, TField* field, bool write, const QVariant& value)
{
    // An abort is never handled, so it goes on unchanged.
    if (dynamic_cast<const EAbort*>(&e))
        return false;
    if (OnFieldError) {
        bool handled = false;
        OnFieldError(this, e, field, value, write, handled);
        // With a handler, its answer decides; false makes the caller raise the original error
        // again.
        return handled;
    }
    // The field as the user knows it, in the interface's language, as the cause's own text is.
    if (write)
        throw EPermaError(presmsg::MsgErrScritturaCampo()(VarToStr(value), field->DisplayLabel(), e.Message()));
    throw EPermaError(presmsg::MsgErrLetturaCampo()(field->DisplayLabel(), e.Message()));
}

// --- field data -------------------------------------------------------------------------------

bool TPermaCustomExposer::GetFieldData(TField* field, QVariant& value)
{
    // A deferred field is loaded from the object on its first read.
    if (pending_.Buffer)
        LoadPendingField(field);
    if (!TDataSet::GetFieldData(field, value))
        return false;
    // An empty text is no value, so that a required field asks for one.
    return !(IsTextKind(field->DataType()) && value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

void TPermaCustomExposer::SetFieldData(TField* field, const QVariant& value)
{
    TRecordBuffer buffer = GetActiveRecBuf();
    // Calculated fields live in Calc at their offset, data fields in Data at FieldNo - 1.
    const bool calc = field->CalcOffset() >= 0;
    const int index = calc ? field->CalcOffset() : field->FieldNo() - 1;
    QVariant old;
    if (buffer && index >= 0) {
        QVector<QVariant>& cells = calc ? buffer->Calc : buffer->Data;
        if (index >= cells.size())
            cells.resize(index + 1);
        old = cells[index];
        cells[index] = value;
    }
    const TDataSetState state = State();
    // In these states the value stays in the buffer only: no write to the object and no event.
    const bool quiet = state == dsCalcFields || state == dsFilter || state == dsNewValue || state == dsInternalCalc;
    // A SetFieldData reached from within this one (an event, a control) only stores its value; the
    // outer call writes to the object.
    if (!quiet && !inSetFieldData_) {
        QScopedValueRollback<bool> guard(inSetFieldData_, true);
        if (field->FieldKind() == fkData && !field->IsBlob()) {
            DoBeforePostField(field);
            // The object's own texts as they stand: those it changes with this one (a caption that
            // follows a description) are undone with it when the edit is cancelled.
            std::unique_ptr<TPermaRecordBuffer> others;
            if (TObject* object = CurrentObject(); object && buffer) {
                others = std::make_unique<TPermaRecordBuffer>(object, nullptr);
                for (TField* other : Fields())
                    if (other != field && other->FieldKind() == fkData && IsTextKind(other->DataType()) &&
                        !other->FieldName().contains(QLatin1Char('.')) &&
                        !(recordBuffer_ && recordBuffer_->IsRecorded(other)))
                        others->RegisterField(other);
            }
            try {
                PostFieldValue(field);
            } catch (...) {
                // The object kept its value: so does the record.
                if (buffer && index >= 0)
                    (calc ? buffer->Calc : buffer->Data)[index] = old;
                throw;
            }
            // The other texts are recorded only once the write succeeded, marked derived so that
            // Post does not write them back.
            if (others && recordBuffer_)
                recordBuffer_->TakeDerived(*others);
            // Properties the object computes from the one written show at once; a field whose
            // value changed tells its controls.
            if (TObject* object = CurrentObject(); object && buffer) {
                // A copy of the cells from before the reload, compared after it to find what
                // changed.
                const QVector<QVariant> before = buffer->Data;
                for (TField* other : Fields())
                    if (other != field && other->FieldKind() == fkData && !other->IsBlob())
                        LoadFieldValue(buffer, object, other);
                if (CalcFieldsSize() > 0)
                    GetCalcFields(buffer);
                for (TField* other : Fields()) {
                    const int slot = other->FieldNo() - 1;
                    // Each other field whose cell differs after the reload tells its controls.
                    if (other != field && slot >= 0 && slot < before.size() && before[slot] != buffer->Data[slot])
                        DataEvent(deFieldChange, reinterpret_cast<qintptr>(other));
                }
            }
            DoAfterPostField(field);
        }
    }
    // The field itself tells its controls in every state that is not quiet, even when nothing was
    // written.
    if (!quiet)
        DataEvent(deFieldChange, reinterpret_cast<qintptr>(field));
}

void TPermaCustomExposer::PostFieldValue(TField* field)
{
    TObject* object = CurrentObject();
    if (!object)
        return;
    // The old value is recorded before the write, so Cancel can give it back.
    RecordFieldForUndo(field);
    WriteBufferValue(field, object);
}

void TPermaCustomExposer::RecordFieldForUndo(TField* field, TPermaAttribute* attribute)
{
    TObject* object = CurrentObject();
    if (!object)
        return;
    // The first recorded field makes the undo buffer; for content, the top owner of the subject is
    // recorded whole.
    if (!recordBuffer_) {
        recordBuffer_ = std::make_unique<TPermaRecordBuffer>(object, nullptr);
        // A part is stored with the object that holds the content: all of it is recorded.
        TPermaObject* unit = InContent() && !IsSelector() ? AsPersistent(GetSubject()) : nullptr;
        while (unit && unit->Owner())
            unit = unit->Owner();
        recordBuffer_->RegisterObjectState(unit);
    }
    if (attribute)
        recordBuffer_->RegisterAttribute(field, attribute);
    else
        recordBuffer_->RegisterField(field);
}

void TPermaCustomExposer::WriteBufferValue(TField* field, TObject* object)
{
    // Self, blobs and non-data fields are never written back from the record.
    if (!object || IsSelfField(field) || field->IsBlob() || field->FieldKind() != fkData)
        return;
    TRecordBuffer buffer = GetActiveRecBuf();
    const int slot = field->FieldNo() - 1;
    if (!buffer || slot < 0 || slot >= buffer->Data.size())
        return;
    const QVariant& cell = buffer->Data[slot];
    // An invalid cell writes the type's zero or an empty text.
    const bool null = cell.isNull();
    const TFieldType type = field->DataType();
    QVariant value;
    if (IsTextKind(type))
        value = null ? QString(QStringLiteral("")) : cell.toString();
    else if (type == ftLargeint)
        value = null ? qlonglong(0) : cell.toLongLong();
    else if (IsIntegerKind(type))
        value = null ? 0 : cell.toInt();
    else if (type == ftBoolean)
        value = (!null && cell.toBool()) ? QStringLiteral("True") : QStringLiteral("False");
    else if (type == ftFloat || type == ftSingle || type == ftExtended)
        value = null ? 0.0 : cell.toDouble();
    else if (type == ftBCD || type == ftCurrency || type == ftFMTBcd)
        value = QVariant::fromValue(null ? Currency() : CurrencyOf(cell));
    else if (type == ftDate)
        value = null || cell.toDouble() == 0.0 ? QVariant(0) : QVariant(std::trunc(cell.toDouble()));
    else if (type == ftTime)
        value = null ? 0.0 : cell.toDouble();
    else if (type == ftDateTime || type == ftTimeStamp)
        value = null || cell.toDouble() == 0.0 ? QVariant(0) : QVariant(cell.toDouble());
    else
        return;  // memos, blobs, pictures and datasets go through their own streams and datasets
    try {
        WriteFieldValue(field, object, value);
    } catch (const Exception& e) {
        if (!DoFieldError(e, field, true, value))
            throw;
    }
}

void TPermaCustomExposer::DoBeforePostField(TField* field)
{
    if (BeforePostField)
        BeforePostField(this, field);
}

void TPermaCustomExposer::DoAfterPostField(TField* field)
{
    if (AfterPostField)
        AfterPostField(this, field);
}

void TPermaCustomExposer::RefreshField(TObject* object, TField* field)
{
    // Refreshing sets the field up again for the object, reloads the active record's value with
    // reading_ raised, and tells the controls.
    SetupFieldFromMetadata(object, field);
    if (TRecordBuffer buffer = ActiveBuffer(); buffer && object) {
        const QScopedValueRollback<int> reading(reading_, reading_ + 1);
        LoadFieldValue(buffer, object, field);
    }
    DataEvent(deFieldChange, reinterpret_cast<qintptr>(field));
}

void TPermaCustomExposer::LoadFields()
{
    TObject* object = CurrentObject();
    for (TField* field : Fields())
        if (field->FieldKind() == fkData && !field->IsBlob())
            RefreshField(object, field);
    if (CalcFieldsSize() > 0 && ActiveBuffer())
        GetCalcFields(ActiveBuffer());
}

void TPermaCustomExposer::AssignFieldValue(TField* field, const QVariant& value)
{
    // The value goes straight to the object, without undo record or record buffer; every field is
    // then reloaded from the object.
    WriteFieldValue(field, CurrentObject(), value);
    LoadFields();
}

int TPermaCustomExposer::GetFieldStrings(TField* field, TStrings* strings)
{
    if (!field)
        return -1;
    // Only enumeration fields answer: their names, each translated; the answer is the index of the
    // field's current text, or -1.
    const TPropInfo* prop = ResolvePathProperty(ObjectClass(), field->FieldName());
    if (!prop || prop->Kind != tkEnumeration || !prop->EnumInfo.isValid()) {
        strings->Clear();
        return -1;
    }
    EnumNamesToList(prop->EnumInfo, strings, 0);
    for (int i = 0; i < strings->Count(); ++i) {
        QVariant text = strings->Strings(i);
        if (OnTranslate)
            OnTranslate(this, field, text, false);
        strings->SetStrings(i, text.toString());
    }
    return strings->IndexOf(field->AsString());
}

std::unique_ptr<TStream> TPermaCustomExposer::CreateBlobStream(TField* field, TBlobStreamMode mode)
{
    if (BlobStreamFactory())
        return BlobStreamFactory()(this, field, mode);
    // DatabaseError raises, so nothing follows it.
    DatabaseError(PermaMessage(presmsg::SNoBlobStream, field->FieldName()), this);
}

void TPermaCustomExposer::SetBlobStreamFactory(TBlobStreamFactory factory)
{
    BlobStreamFactory() = std::move(factory);
}

// --- bookmarks and navigation -----------------------------------------------------------------

void TPermaCustomExposer::GetBookmarkData(TRecordBuffer buffer, TBookmark& data)
{
    data = EncodePermaBookmark(Buf(buffer)->BM);
}

void TPermaCustomExposer::SetBookmarkData(TRecordBuffer buffer, const TBookmark& data)
{
    Buf(buffer)->BM = DecodePermaBookmark(data);
}

void TPermaCustomExposer::UpdateBookmark(TPermaBookmark& bookmark)
{
    const int count = ObjectCount();
    // An empty dataset, or a bookmark to the object being removed, gives {-1, null}.
    if (count == 0 || (removedObject_ && bookmark.Instance == removedObject_)) {
        bookmark = TPermaBookmark{-1, nullptr};
        return;
    }
    if (bookmark.RecNo >= 1 && bookmark.RecNo <= count && Objects(bookmark.RecNo - 1) == bookmark.Instance)
        return;
    // A record number that no longer shows its object is looked up by instance: the object moved
    // to index 1 gives RecNo 2; one not found gives 0.
    bookmark.RecNo = bookmark.Instance ? GetAccessor()->IndexOfInstance(bookmark.Instance) + 1 : 0;
}

bool TPermaCustomExposer::BookmarkValid(const TBookmark& bookmark)
{
    if (!Active() || bookmark.isEmpty())
        return false;
    TPermaBookmark bm = DecodePermaBookmark(bookmark);
    UpdateBookmark(bm);
    return bm.RecNo > 0;
}

int TPermaCustomExposer::CompareBookmarks(const TBookmark& a, const TBookmark& b)
{
    // An empty bookmark compares equal to anything.
    if (a.isEmpty() || b.isEmpty())
        return 0;
    TPermaBookmark x = DecodePermaBookmark(a);
    TPermaBookmark y = DecodePermaBookmark(b);
    UpdateBookmark(x);
    UpdateBookmark(y);
    // Both bookmarks are brought up to date first, so the order is that of the list as it stands
    // now.
    return x.RecNo < y.RecNo ? -1 : (x.RecNo > y.RecNo ? 1 : 0);
}

void TPermaCustomExposer::InternalGotoBookmark(const TBookmark& bookmark)
{
    TPermaBookmark bm = DecodePermaBookmark(bookmark);
    UpdateBookmark(bm);
    // A bookmark whose object is gone raises record not found.
    if (bm.RecNo < 1 || bm.RecNo > ObjectCount())
        DatabaseError(QString::fromLatin1(dbmsg::SRecordNotFound), this);
    recNo_ = bm.RecNo;
}

void TPermaCustomExposer::InternalSetToRecord(TRecordBuffer buffer)
{
    TPermaBookmark bm = Buf(buffer)->BM;
    UpdateBookmark(bm);
    // A stale bookmark leaves the position where it was, without an error.
    if (bm.RecNo >= 1 && bm.RecNo <= ObjectCount())
        recNo_ = bm.RecNo;
}

void TPermaCustomExposer::InternalLast()
{
    // One past the last, so the next move back fetches the last record.
    recNo_ = ObjectCount() + 1;
}

void TPermaCustomExposer::DoSetRecNo(int value)
{
    // Compared with the active record, not the fetch position, which a window of several
    // buffers leaves elsewhere.
    if (value == RecNo())
        return;
    CheckBrowseMode();
    DoBeforeScroll();
    recNo_ = value;
    TDataSet::Resync(TResyncMode::rmCenter);
    DoAfterScroll();
}

void TPermaCustomExposer::GotoRecord(int recNo)
{
    recNo_ = recNo;
    // Exact and centred: the record fetched is the one at recNo.
    TDataSet::Resync(TResyncModes(TResyncMode::rmExact) | TResyncMode::rmCenter);
    DoAfterScroll();
}

bool TPermaCustomExposer::GotoObject(TObject* object)
{
    const int index = Active() ? IndexOfObject(object) : -1;
    if (index != -1) {
        GotoRecord(index + 1);
        return true;
    }
    // An object not found puts the position before the first record.
    recNo_ = 0;
    if (Active())
        TDataSet::Resync({});
    return false;
}

void TPermaCustomExposer::Resync()
{
    if (!Active())
        return;
    const int count = ObjectCount();
    // A list that shrank pulls the position back to its last record.
    if (recNo_ > count)
        recNo_ = count;
    CursorPosChanged();
    TDataSet::Resync({});
}

bool TPermaCustomExposer::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    DoBeforeScroll();
    // Only case-insensitivity and partial keys go on to the search.
    TLocateOptions allowed;
    if (options.testFlag(loCaseInsensitive))
        allowed |= loCaseInsensitive;
    if (options.testFlag(loPartialKey))
        allowed |= loPartialKey;
    const int index = FindObject(keyFields, keyValues, allowed);
    if (index < 0)
        return false;
    GotoRecord(index + 1);
    return true;
}

int TPermaCustomExposer::FindObject(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    if (!HasSubject())
        return -1;
    const QScopedValueRollback<int> reading(reading_, reading_ + 1);
    // Only a record the list shows can be found: a filter bounds a search as it bounds a walk.
    return GetAccessor()->FindObject(keyFields, keyValues, options, FilterTest());
}

QVariant TPermaCustomExposer::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    CheckBrowseMode();
    DoBeforeScroll();
    const int index = FindObject(keyFields, keyValues, {});
    // Nothing found gives Null and leaves the position where it was.
    if (index < 0)
        return Null();
    GotoRecord(index + 1);
    // The result comes from the record the search moved to.
    return FieldValues(resultFields);
}

// --- insert, post, cancel, delete -------------------------------------------------------------

void TPermaCustomExposer::BeginInsertAppend()
{
    // Without a subject a new object has nowhere to go: the insert ends silently.
    if (!HasSubject())
        Abort();
    TDataSet::BeginInsertAppend();
}

void TPermaCustomExposer::DoBeforeInsert()
{
    // In object mode the subject is the only record, so an insert is refused silently.
    if (!InContent())
        Abort();
    TDataSet::DoBeforeInsert();
}

TObject* TPermaCustomExposer::CreateObject()
{
    TObject* object = nullptr;
    // The handler may supply the object; the accessor makes one only when it did not.
    if (OnCreateObject)
        OnCreateObject(this, object);
    if (!object)
        object = GetAccessor()->CreateObject();
    if (AfterCreateObject)
        AfterCreateObject(this, object);
    return object;
}

void TPermaCustomExposer::PlaceNewObject(TObject* object, bool append, int recNo)
{
    {
        // Disabled, the accessor does not refresh the dataset in the middle of the insert; Finally
        // enables it again.
        GetAccessor()->DisableChanges();
        const auto enable = Finally([this] { GetAccessor()->EnableChanges(); });
        CursorPosChanged();
        const int count = ObjectCount();
        // The object is appended when asked, when the list is empty, or when there is no position
        // to insert at; otherwise it goes in at recNo.
        if (append || count == 0 || recNo < 1 || recNo_ > count) {
            const int index = GetAccessor()->AddObject(object);
            if (index >= 0)
                recNo_ = index + 1;
        } else {
            InsertObjectAtRecNo(recNo, object);
        }
    }
    insertedThrough_ = true;
    // The subject holds its own count now.
    if (TPermaObject* persistent = AsPersistent(object))
        persistent->Release();
}

TObject* TPermaCustomExposer::NewObjectForBuffer(TRecordBuffer buffer, bool append)
{
    TObject* object = CreateObject();
    // With eoDeferInsert the object is placed only when the record is posted.
    if (!options_.testFlag(eoDeferInsert))
        PlaceNewObject(object, append, Buf(buffer)->BM.RecNo);
    LoadObject(buffer, object);
    return object;
}

void TPermaCustomExposer::InternalInsert()
{
    removedObject_ = nullptr;
    TRecordBuffer buffer = ActiveBuffer();
    // An insert at the end of the list appends.
    newObject_ = NewObjectForBuffer(buffer, buffer->BookmarkFlag == bfEOF);
}

void TPermaCustomExposer::InternalAddRecord(TRecordBuffer buffer, bool append)
{
    // The values were set before the object existed: they go to the new object before it joins
    // the subject.
    removedObject_ = nullptr;
    TObject* object = CreateObject();
    // Every data field of the record is written to the new object before it is placed.
    for (TField* field : Fields())
        if (field->FieldKind() == fkData && !field->IsBlob())
            WriteBufferValue(field, object);
    PlaceNewObject(object, append, recNo_);
    Buf(buffer)->RecNo = recNo_;
    if (InContent()) {
        if (saveRevertBuffer_)
            EnsureContentBuffer()->RegisterAsInserted(object);
        contentChanged_ = true;
    }
    TPermaObject* persistent = AsPersistent(object);
    // With eoAutoApply the new object is stored at once, when it can be.
    if (options_.testFlag(eoAutoApply) && persistent && persistent->CanStore())
        WriteObject(persistent);
    // A sorted view may move the object; -1 without a view leaves the position as it is.
    if (const int index = GetAccessor()->RepositionObject(object); index >= 0)
        recNo_ = index + 1;
}

TPermaContentBuffer* TPermaCustomExposer::EnsureContentBuffer()
{
    // The content buffer is told whether objects are stored as they change.
    if (!contentBuffer_)
        contentBuffer_ = std::make_unique<TPermaContentBuffer>(options_.testFlag(eoAutoApply));
    return contentBuffer_.get();
}

void TPermaCustomExposer::WriteObject(TPermaObject* object, bool dispose)
{
    if (BeforeWriteObject)
        BeforeWriteObject(this, object);
    if (dispose)
        object->Dispose(caFail);
    else
        object->Store(caFail);
}

void TPermaCustomExposer::InternalPost()
{
    TObject* object = CurrentObject();
    const bool inserting = State() == dsInsert;
    TRecordBuffer buffer = ActiveBuffer();
    // Only the fields written in this edit go back: the others stand in the record cut to the
    // field's size or zeroed where the object holds more.
    if (recordBuffer_ && object)
        for (int i = 0; i < recordBuffer_->FieldBufferCount(); ++i)
            if (!recordBuffer_->FieldBuffers(i).Derived)
                WriteBufferValue(recordBuffer_->FieldBuffers(i).Field, object);
    if (inserting && options_.testFlag(eoDeferInsert) && object) {
        const TPermaBookmark bm = Buf(buffer)->BM;
        // A deferred object is placed now: appended when the record stood at the end or had no
        // position.
        PlaceNewObject(object, buffer->BookmarkFlag == bfEOF || bm.RecNo < 1, bm.RecNo);
    }
    TPermaObject* persistent = AsPersistent(object);
    if (options_.testFlag(eoAutoApply) && persistent && persistent->CanStore()) {
        try {
            WriteObject(persistent);
        } catch (...) {
            // The object stays in edit: a deferred new object leaves the subject again, with the
            // count the dataset holds until it is posted.
            if (inserting && options_.testFlag(eoDeferInsert)) {
                persistent->AddRef();
                DoRemoveObject(object);
                removedObject_ = nullptr;
            }
            throw;
        }
        // The record is reloaded after the store to show what the store changed in the object.
        LoadObject(buffer, object);
    }
    // The undo buffer is handed over or freed only once the store succeeded; what it kept of the
    // other objects stored with the record only a cancel needs.
    if (recordBuffer_)
        recordBuffer_->ForgetUnitState();
    if (InContent()) {
        if (saveRevertBuffer_) {
            TPermaContentBuffer* content = EnsureContentBuffer();
            // An edit of an existing object hands its undo buffer to the content buffer for
            // Revert; an insert is registered without one.
            if (!inserting && recordBuffer_)
                content->AddRecordBuffer(recordBuffer_.release());
            content->RegisterAsModified(object, inserting);
        }
        contentChanged_ = true;
    }
    recordBuffer_.reset();
    if (inserting)
        newObject_ = nullptr;
    // A sorted view may move the edited object; the position follows it.
    if (const int index = GetAccessor()->RepositionObject(object); index >= 0)
        recNo_ = index + 1;
}

void TPermaCustomExposer::DoBeforeCancel()
{
    TDataSet::DoBeforeCancel();
    // The objects get their old values back before the edited record is dropped.
    UndoRecordBuffer();
}

void TPermaCustomExposer::UndoRecordBuffer()
{
    // Only a nested dataset there is can hold an edit.
    const QScopedValueRollback undoing(undoing_, true);
    // Details first, then this dataset's own edit.
    for (TPermaCustomExposer* detail : DetailExposers())
        detail->UndoRecordBuffer();
    if (recordBuffer_) {
        // recordBuffer_ is empty while the values are restored, so any field recorded meanwhile
        // starts a new buffer instead of growing this one.
        const std::unique_ptr<TPermaRecordBuffer> buffer = std::move(recordBuffer_);
        RestoreRecordBuffer(buffer.get());
        buffer->RestoreChangeFlags();
    }
}

void TPermaCustomExposer::InternalCancel()
{
    if (State() == dsInsert && newObject_) {
        TObject* object = std::exchange(newObject_, nullptr);
        // Without eoDeferInsert the object was placed at the insert and is removed again; a
        // deferred one was never placed and loses the count CreateObject gave it.
        if (!options_.testFlag(eoDeferInsert)) {
            const TPermaBookmark bm = Buf(ActiveBuffer())->BM;
            // A new record's bookmark holds -1, which puts the position at the last object.
            recNo_ = bm.RecNo < 0 ? ObjectCount() : bm.RecNo;
            DoRemoveObject(object);
            removedObject_ = nullptr;
        } else if (TPermaObject* persistent = AsPersistent(object)) {
            persistent->Free();
        }
    }
    // An empty list leaves no record to show.
    if (ObjectCount() == 0 && ActiveBuffer())
        EmptyBuffer(ActiveBuffer());
}

bool TPermaCustomExposer::MayDispose()
{
    // With eoNotDisposeReferences, an object deleted from a references container is only taken
    // out, not disposed.
    return !(options_.testFlag(eoNotDisposeReferences) && InContent() &&
             dynamic_cast<TPermaReferences*>(SubjectContainer()));
}

TPermaContainer* TPermaCustomExposer::SubjectContainer()
{
    TPermaObject* subject = AsPersistent(GetSubject());
    return subject ? subject->FindContainer(containerName_) : nullptr;
}

void TPermaCustomExposer::InternalDelete()
{
    TObject* object = CurrentObject();
    const bool dispose = MayDispose();
    const int recNo = recNo_;
    // The object stays alive through its removal until the content buffer has it registered.
    const THeldObject held(object);
    {
        // While deleting, CurrentObject answers null.
        QScopedValueRollback<bool> deleting(deletingCurrentObject_, true);
        TPermaObject* persistent = AsPersistent(object);
        if (options_.testFlag(eoAutoApply) && persistent && dispose && persistent->CanDispose())
            WriteObject(persistent, true);
        DoRemoveObject(object);
    }
    // Registered only once the object is disposed and out of the content.
    if (InContent()) {
        if (saveRevertBuffer_)
            EnsureContentBuffer()->RegisterAsDeleted(object, recNo, dispose);
        contentChanged_ = true;
    }
    if (ActiveBuffer())
        EmptyBuffer(ActiveBuffer());
    // The position stays within the objects that remain.
    if (ObjectCount() < recNo_)
        recNo_ = ObjectCount();
}

void TPermaCustomExposer::DoAfterDelete()
{
    removedObject_ = nullptr;
    TDataSet::DoAfterDelete();
}

void TPermaCustomExposer::DoBeforeRefresh()
{
    TDataSet::DoBeforeRefresh();
    // Before a refresh in browse mode, the current record is loaded again from its object.
    if (Active() && State() == dsBrowse && !IsEmpty()) {
        const int recNo = RecNo();
        if (recNo >= 1 && recNo <= ObjectCount())
            LoadObject(ActiveBuffer(), Objects(recNo - 1));
    }
}

void TPermaCustomExposer::InternalRefresh()
{
    if (ObjectCount() == 0 && BufferCount() > 0)
        EmptyBuffer(Buffers(0));
}

// --- objects ----------------------------------------------------------------------------------

int TPermaCustomExposer::DoRemoveObject(TObject* object)
{
    // A container gives back its count without freeing: an object that nobody else holds goes
    // with the removal.
    const THeldObject held(object);
    TPermaAccessor* accessor = GetAccessor();
    accessor->DisableChanges();
    const auto enable = Finally([accessor] { accessor->EnableChanges(); });
    // Marks the object so that bookmarks to it count as invalid; callers clear the mark
    // afterwards.
    removedObject_ = object;
    return accessor->RemoveObject(object);
}

int TPermaCustomExposer::InsertObjectAtRecNo(int recNo, TObject* object)
{
    // No record before the first: recNo 0 answers -1 and inserts nothing.
    if (recNo - 1 < 0)
        return recNo - 1;
    const int index = GetAccessor()->InsertObject(recNo - 1, object);
    if (index != -1)
        recNo_ = index + 1;
    return index;
}

int TPermaCustomExposer::AddObject(TObject* object)
{
    const int index = GetAccessor()->AddObject(object);
    if (index == -1)
        return -1;
    recNo_ = index + 1;
    GotoObject(object);
    if (saveRevertBuffer_)
        EnsureContentBuffer()->RegisterAsInserted(object);
    contentChanged_ = true;
    return index;
}

void TPermaCustomExposer::InsertObject(TObject* object)
{
    // Inserted at the current record; an empty dataset has RecNo 0 and inserts nothing.
    if (InsertObjectAtRecNo(RecNo(), object) == -1)
        return;
    GotoObject(object);
    if (saveRevertBuffer_)
        EnsureContentBuffer()->RegisterAsInserted(object);
    contentChanged_ = true;
}

int TPermaCustomExposer::RemoveObject(TObject* object)
{
    // Held for the registration below; Finally clears the removal mark on every way out.
    const THeldObject held(object);
    const auto clear = Finally([this] { removedObject_ = nullptr; });
    const int index = DoRemoveObject(object);
    if (index != -1 && InContent()) {
        if (saveRevertBuffer_)
            EnsureContentBuffer()->RegisterAsDeleted(object, index + 1, false);
        contentChanged_ = true;
    }
    if (Active())
        Resync();
    return index;
}

void TPermaCustomExposer::Remove()
{
    // From a references container the object is only taken out; otherwise the record is deleted,
    // and the object disposed where MayDispose allows.
    if (InContent() && dynamic_cast<TPermaReferences*>(SubjectContainer()))
        RemoveObject(CurrentObject());
    else
        Delete();
}

// --- changes ----------------------------------------------------------------------------------

void TPermaCustomExposer::PostChanges(bool forceStore)
{
    // Details post first, storing only as their own eoAutoApply allows.
    for (TPermaCustomExposer* detail : DetailExposers())
        detail->PostChanges(false);
    // An open edit is posted instead, which stores as InternalPost does.
    if (State() == dsEdit || State() == dsInsert) {
        Post();
        return;
    }
    TPermaObject* persistent = AsPersistent(CurrentObject());
    // In browse mode the current object is stored when changed and either the caller forces it or
    // eoAutoApply is set.
    if (persistent && persistent->IsChanged() && (forceStore || options_.testFlag(eoAutoApply)) &&
        persistent->CanStore()) {
        WriteObject(persistent);
        if (ActiveBuffer() && !IsEmpty()) {
            LoadObject(ActiveBuffer(), persistent);
            DataEvent(deRecordChange, 0);
        }
    }
}

void TPermaCustomExposer::ApplyChanges()
{
    PostChanges(true);
    GetAccessor()->ApplyChanges();
    if (contentBuffer_) {
        // Without eoAutoApply the deleted objects were not disposed at delete and are disposed
        // here.
        if (InContent() && !options_.testFlag(eoAutoApply))
            contentBuffer_->DisposeDeletedObjects();
        contentBuffer_.reset();
    }
    contentChanged_ = false;
}

void TPermaCustomExposer::Remember()
{
    for (TPermaCustomExposer* detail : DetailExposers())
        detail->Remember();
    // From now on edits and content changes are kept for Revert.
    saveRevertBuffer_ = true;
}

void TPermaCustomExposer::Revert()
{
    for (TPermaCustomExposer* detail : DetailExposers())
        detail->Revert();
    // An open edit is cancelled before the content is reverted.
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    if (InContent()) {
        if (contentBuffer_) {
            const std::unique_ptr<TPermaContentBuffer> content = std::move(contentBuffer_);
            GetAccessor()->DisableChanges();
            // Finally enables the accessor, clears the removal mark and resyncs, even when
            // reverting raises.
            const auto enable = Finally([this] {
                GetAccessor()->EnableChanges();
                removedObject_ = nullptr;
                Resync();
            });
            content->RevertChanges(this);
        }
        contentChanged_ = false;
    } else {
        RefreshDataView();
    }
}

void TPermaCustomExposer::Clear()
{
    // An open edit is cancelled before the objects go.
    Cancel();
    GetAccessor()->Clear();
    if (Active())
        Resync();
}

void TPermaCustomExposer::RefreshCurrentObject()
{
    if (TPermaObject* persistent = AsPersistent(CurrentObject()))
        persistent->Refresh();
}

// --- notifications ----------------------------------------------------------------------------

void TPermaCustomExposer::ObjectChanged(TPermaObject* object)
{
    if (!Active() || !object || reading_ > 0)
        return;
    // A change of the subject in content mode refreshes the whole dataset, but only while
    // browsing.
    if (InContent() && object == GetSubject()) {
        if (State() == dsBrowse)
            RefreshData();
        return;
    }
    TRecordBuffer found = nullptr;
    // Only the records in the window are searched; an object outside it is left alone.
    for (int i = 0; i < BufferedRecordCount(); ++i)
        if (Buf(Buffers(i))->BM.Instance == object) {
            found = Buffers(i);
            break;
        }
    if (!found)
        return;
    const TDataSetState state = State();
    const bool editing = state == dsEdit || state == dsInsert || state == dsSetKey;
    // While browsing, the object must be of the dataset's class; while editing, only the active
    // record follows, and only with eoSyncEdit.
    const bool applies = (state == dsBrowse && ClassInheritsFrom(object->ClassType(), ObjectClass())) ||
                         (found == ActiveBuffer() && editing && options_.testFlag(eoSyncEdit));
    // The echo of a value this exposer is writing: the write shows what the object made of it field
    // by field, and a record shown afresh would take from the controls what they hold unwritten (a
    // name picked into an edit, written when the record is).
    if (!applies || (inSetFieldData_ && found == ActiveBuffer()))
        return;
    LoadObject(found, object);
    // A record reloaded during an edit counts as modified.
    if (editing)
        SetModified(true);
    DataEvent(deDataSetChange, 0);
}

void TPermaCustomExposer::DataEvent(TDataEvent event, qintptr info)
{
    TDataSet::DataEvent(event, info);
}

// --- TPermaExposerLink ------------------------------------------------------------------------

TPermaExposerLink::TPermaExposerLink(TPermaExposer* detailExposer)
    : TMasterDataLink(detailExposer), detailExposer_(detailExposer)
{}

TPermaCustomExposer* TPermaExposerLink::MasterExposer() const
{
    TDataSet* dataSet = DataSet();
    if (!dataSet)
        return nullptr;
    auto* exposer = qobject_cast<TPermaCustomExposer*>(dataSet);
    // A master that is not an exposer raises.
    if (!exposer)
        throw EPermaError(
            PermaMessage(presmsg::SInvalidMasterDataSet, dataSet->ClassName(), QStringLiteral("TPermaCustomExposer")));
    return exposer;
}

TObject* TPermaExposerLink::Subject() const
{
    TPermaCustomExposer* master = MasterExposer();
    if (!master)
        return nullptr;
    TObject* object = master->CurrentObject();
    // Without a master property, the subject is the master's current object itself.
    if (!object || masterProperty_.isEmpty())
        return object;
    const TPropInfo* prop = ResolvePathProperty(object->ClassType(), masterProperty_);
    // The master property must name an object-typed property.
    if (!prop || prop->Kind != tkClass)
        throw EPermaError(PermaMessage(presmsg::SNotPublishedProperty, masterProperty_));
    QVariant value;
    ReadPathValue(object, masterProperty_, value);
    return VariantToObject(value);
}

void TPermaExposerLink::ActiveChanged()
{
    detailExposer_->MasterChanged();
}

void TPermaExposerLink::RecordChanged(TField* field)
{
    // A change of one field is ignored while the detail is open; a record change, or any change to
    // a closed detail, takes the subject again.
    if (!field || !detailExposer_->Active())
        detailExposer_->MasterChanged();
}

// --- TPermaExposer ----------------------------------------------------------------------------

TPermaExposer::TPermaExposer(TComponent* owner) : TPermaCustomExposer(owner) {}

TPermaExposer::~TPermaExposer()
{
    Destroying();
    if (masterExposer_)
        masterExposer_->RemoveDetailExposer(this);
    if (masterLink_)
        masterLink_->SetDataSource(nullptr);
    if (Active())
        Close();
    // The subject is cleared before the accessor is freed.
    subject_ = nullptr;
    FreeAccessor();
}

void TPermaExposer::SetSubject(TObject* value)
{
    if (value == subject_)
        return;
    // The pending edit is undone in the old subject's objects before the subject changes.
    UndoRecordBuffer();
    subject_ = value;
    // The accessor is made anew for the new subject on next use.
    FreeAccessor();
    DisableControls();
    const auto enable = Finally([this] { EnableControls(); });
    SubjectChanged();
}

void TPermaExposer::SubjectChanged()
{
    if (Active())
        Reset();
    else
        Open();
}

TPermaExposerLink* TPermaExposer::MasterLink()
{
    if (!masterLink_)
        masterLink_ = std::make_unique<TPermaExposerLink>(this);
    return masterLink_.get();
}

TDataSource* TPermaExposer::MasterSource() const
{
    return masterLink_ ? masterLink_->DataSource() : nullptr;
}

void TPermaExposer::SetMasterSource(TDataSource* value)
{
    if (value == MasterSource())
        return;
    // The master keeps its detail for IsChanged, undo, PostChanges, Remember and Revert.
    if (masterExposer_)
        masterExposer_->RemoveDetailExposer(this);
    masterExposer_ = value ? qobject_cast<TPermaCustomExposer*>(value->DataSet()) : nullptr;
    if (masterExposer_)
        masterExposer_->AddDetailExposer(this);
    MasterLink()->SetDataSource(value);
    Reset();
}

QString TPermaExposer::MasterProperty() const
{
    return masterLink_ ? masterLink_->MasterProperty() : QString();
}

void TPermaExposer::SetMasterProperty(const QString& value)
{
    if (value == MasterProperty())
        return;
    MasterLink()->SetMasterProperty(value);
    Reset();
}

void TPermaExposer::MasterChanged()
{
    // Without an active master link the detail closes.
    if (!masterLink_ || !masterLink_->Active()) {
        Close();
        return;
    }
    SetSubject(masterLink_->Subject());
    if (!Active())
        Open();
}

void TPermaExposer::SetDataSetField(TDataSetField* field)
{
    if (field == DataSetField())
        return;
    TPermaCustomExposer::SetDataSetField(field);
    if (field)
        BindToDataSetField();
}

void TPermaExposer::DataEvent(TDataEvent event, qintptr info)
{
    // When the parent moves to another record, the detail binds to that record's object.
    if (event == deParentScroll)
        BindToDataSetField();
    TPermaCustomExposer::DataEvent(event, info);
}

void TPermaExposer::BindToDataSetField()
{
    TDataSetField* field = DataSetField();
    auto* master = field ? qobject_cast<TPermaCustomExposer*>(field->DataSet()) : nullptr;
    if (!master)
        return;
    // A nested dataset always shows content.
    SetMode(amContent);
    if (Options() != master->Options())
        SetOptions(master->Options());
    if (FieldOptions() != master->FieldOptions())
        SetFieldOptions(master->FieldOptions());
    TObject* object = master->CurrentObject();
    const QString name = field->FieldName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dotted field name splits into a path and a container: "Parent.Items" reads Parent from the
    // master's object and shows its Items container.
    if (dot >= 0) {
        QVariant value;
        ReadPathValue(object, name.left(dot), value);
        object = VariantToObject(value);
        SetContainerName(name.mid(dot + 1));
    } else {
        SetContainerName(name);
    }
    // Without an object, the class comes from the attribute's metadata, so the fields can still be
    // defined.
    if (!object)
        if (TPermaAttributeMetadata* metadata = FindAttributeMetadataByPath(master->ObjectClass(), name))
            SetObjectClass(metadata->GetObjectClass());
    SetSubject(object);
    if (!Active())
        Open();
}

}  // namespace corvix
