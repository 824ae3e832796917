#include "PermaAccessors.h"

#include "Collections.h"
#include "Exceptions.h"
#include "Lists.h"
#include "PermaBase.h"
#include "PermaContainers.h"
#include "PermaElements.h"
#include "PermaMessages.h"
#include "PermaObject.h"
#include "PermaObjectClasses.h"
#include "PermaPresentationMessages.h"
#include "PermaQuery.h"
#include "PermaUtils.h"
#include "Reflection.h"
#include "StringList.h"

#include <algorithm>
#include <vector>

namespace corvix {

namespace {

struct TAccessorClassEntry {
    TClass AccessorClass;
    TClass SubjectClass;
    TPermaAccessorFactory Factory;
};

QList<TAccessorClassEntry>& AccessorClasses()
{
    static QList<TAccessorClassEntry> classes;
    return classes;
}

const TAccessorClassEntry* EntryOf(TClass accessorClass)
{
    for (const TAccessorClassEntry& entry : AccessorClasses())
        if (entry.AccessorClass == accessorClass)
            return &entry;
    return nullptr;
}

TClass FindExactly(TClass subjectClass)
{
    for (const TAccessorClassEntry& entry : AccessorClasses())
        if (entry.SubjectClass == subjectClass)
            return entry.AccessorClass;
    return nullptr;
}

// Parts take over the count handed in, references take one of their own: the count a parts
// container takes is a new one, so the caller keeps its count with either kind.
class THandedCount {
public:
    THandedCount(TPermaContainer* container, TPermaObject* object)
        : object_(dynamic_cast<TPermaParts*>(container) ? object : nullptr)
    {
        if (object_)
            object_->AddRef();
    }
    ~THandedCount()
    {
        if (object_)
            object_->Release();
    }
    THandedCount(const THandedCount&) = delete;
    THandedCount& operator=(const THandedCount&) = delete;
    int Done(int index) const
    {
        object_ = nullptr;
        return index;
    }

private:
    mutable TPermaObject* object_;
};

TPermaCompareOptions CompareOptionsOf(TLocateOptions options)
{
    TPermaCompareOptions result;
    if (options.testFlag(loCaseInsensitive))
        result |= coCaseInsensitive;
    if (options.testFlag(loPartialKey))
        result |= coPartial;
    return result;
}

}  // namespace

// --- TPermaAccessor ---------------------------------------------------------------------------

TPermaAccessor::~TPermaAccessor() = default;

TObject* TPermaAccessor::Subject() const
{
    if (!subject_)
        throw Exception(PermaMessage(presmsg::SSubjectUnassigned));
    return subject_;
}

bool TPermaAccessor::Altered() const
{
    return limited_ || sorted_ || bool(onProgress_);
}

void TPermaAccessor::DoChange(TPermaChangeType changeType)
{
    if (!ChangesDisabled() && onChange_)
        onChange_(this, changeType);
}

void TPermaAccessor::DestroyView()
{
    view_.Clear();
    viewBuilt_ = false;
}

int TPermaAccessor::GetObjectCount()
{
    if (!Altered())
        return InternalGetObjectCount();
    BuildView();
    return ViewCount();
}

void TPermaAccessor::BuildView()
{
    if (viewBuilt_)
        return;
    viewBuilt_ = true;
    const int count = InternalGetObjectCount();
    // The accepted objects are sorted once, in O(n log n), rather than each put at its place:
    // objects of equal keys keep the subject's order.
    std::vector<TObject*> accepted;
    accepted.reserve(size_t(count));
    for (int i = 0; i < InternalGetObjectCount(); ++i) {
        TObject* object = InternalGetObjects(i);
        if (onProgress_) {
            bool continueBuilding = true;
            onProgress_(this, i + 1, continueBuilding);
            if (!continueBuilding)
                break;
        }
        bool accept = object != nullptr;
        if (accept && limited_ && onLimit_)
            onLimit_(this, object, accept);
        if (accept)
            accepted.push_back(object);
    }
    if (sorted_ && onCompare_)
        std::stable_sort(accepted.begin(), accepted.end(), [this](TObject* a, TObject* b) {
            int compare = 0;
            onCompare_(this, a, b, compare);
            return compare < 0;
        });
    std::vector<TPermaObjectReference*> references;
    references.reserve(accepted.size());
    try {
        for (TObject* object : accepted)
            references.push_back(ViewReferenceTo(object));
    } catch (...) {
        for (TPermaObjectReference* reference : references)
            delete reference;
        throw;
    }
    view_.Assign(accepted, references);
}

int TPermaAccessor::AppendToView(TObject* object)
{
    view_.Insert(ViewCount(), object, ViewReferenceTo(object));
    return ViewCount() - 1;
}

void TPermaAccessor::InsertInView(int index, TObject* object)
{
    view_.Insert(index, object, ViewReferenceTo(object));
}

TObject* TPermaAccessor::GetViewObject(int index)
{
    const TPermaObjectView::TNode* node = view_.At(index);
    if (!node)
        TList::Error(QStringLiteral("List index out of bounds (%d)"), index);
    return node->Object;
}

TObject* TPermaAccessor::InternalCreateObject()
{
    const TClass cls = ObjectClass();
    if (ClassInheritsFrom(cls, PermaObjectRootClass()))
        return TPermaObject::Create(cls, Connector());
    return CreateInstance(cls).release();
}

int TPermaAccessor::AddToView(TObject* object)
{
    return InsertIntoView(ViewCount() + 1, object);
}

int TPermaAccessor::InsertIntoView(int index, TObject* object)
{
    if (!object)
        return -1;
    bool accept = true;
    if (limited_ && onLimit_)
        onLimit_(this, object, accept);
    if (!accept)
        return -1;
    if (sorted_ && onCompare_)
        index = SortedPosition(object);
    if (index < ViewCount()) {
        InsertInView(index, object);
        return index;
    }
    AppendToView(object);
    return ViewCount() - 1;
}

int TPermaAccessor::SortedPosition(TObject* object)
{
    return view_.SortedPosition([this, object](TObject* other) {
        int compare = 0;
        onCompare_(this, other, object, compare);
        return compare;
    });
}

int TPermaAccessor::AddObject(TObject* object)
{
    const int index = InternalAddObject(object);
    ChangedData();
    return index;
}

int TPermaAccessor::InsertObject(int index, TObject* object)
{
    const int result = InternalInsertObject(index, object);
    ChangedData();
    return result;
}

int TPermaAccessor::RemoveObject(TObject* object)
{
    const int index = InternalRemoveObject(object);
    ChangedData();
    return index;
}

void TPermaAccessor::Clear()
{
    InternalClear();
    Reset();
}

TObject* TPermaAccessor::Objects(int index)
{
    if (!Altered())
        return InternalGetObjects(index);
    BuildView();
    return GetViewObject(index);
}

int TPermaAccessor::IndexOfInstance(TObject* instance)
{
    if (!Altered())
        return InternalIndexOfInstance(instance);
    BuildView();
    return ViewIndexOfObject(instance);
}

int TPermaAccessor::IndexOfObject(TObject* object)
{
    if (!Altered())
        return InternalIndexOfObject(object);
    BuildView();
    return ViewIndexOfObject(object);
}

int TPermaAccessor::RepositionObject(TObject* object)
{
    if (!Altered())
        return -1;
    BuildView();
    const int removed = RemoveFromView(object);
    if (removed < 0)
        return removed;
    return AddToView(object);
}

int TPermaAccessor::FindObject(const QString& keyFields, const QVariant& keyValues, TLocateOptions options,
                               const std::function<bool(TObject*)>& accepts)
{
    const TPermaCompareOptions compareOptions = CompareOptionsOf(options);
    TStringList paths;
    const bool several = keyFields.contains(QLatin1Char(';'));
    if (several)
        DelimitedTextToList(keyFields, &paths, MakeCharSet(QStringLiteral(";")));
    const QString path = keyFields.trimmed();
    for (int i = 0; i < GetObjectCount(); ++i) {
        TObject* object = Objects(i);
        const bool matches = several ? ObjectMatchesPathValues(object, &paths, keyValues, compareOptions)
                                     : ObjectMatchesPathValue(object, path, keyValues, compareOptions);
        if (matches && (!accepts || accepts(object)))
            return i;
    }
    return -1;
}

void TPermaAccessor::Refresh()
{
    DestroyView();
    RefreshObjects();
    ChangedData();
}

void TPermaAccessor::RefreshView()
{
    DestroyView();
    ChangedData();
}

void TPermaAccessor::ChangedAppearance()
{
    Reset();
    DoChange(ctAppearance);
}

void TPermaAccessor::ChangedClass()
{
    cachedClass_ = nullptr;
    ChangedAppearance();
}

void TPermaAccessor::EnableChanges()
{
    if (changesDisabledCount_ > 0)
        --changesDisabledCount_;
}

void TPermaAccessor::SetContainerName(const QString& value)
{
    if (value == containerName_)
        return;
    containerName_ = value;
    ChangedClass();
}

void TPermaAccessor::SetLimited(bool value)
{
    if (value == limited_)
        return;
    limited_ = value;
    RefreshView();
}

void TPermaAccessor::SetMode(TPermaAccessMode value)
{
    if (value == mode_)
        return;
    mode_ = value;
    ChangedClass();
}

TClass TPermaAccessor::ObjectClass()
{
    if (objectClass_)
        return objectClass_;
    const QString name = ObjectClassName();
    if (!name.isEmpty()) {
        if (!cachedClass_) {
            cachedClass_ = GetClass(name);
            if (!cachedClass_)
                throw EPermaError(PermaMessage(permamsg::SClassNotRegistered, name));
        }
        return cachedClass_;
    }
    if (!subject_ || InContent()) {
        const TClass cls = InternalGetObjectClass();
        return cls ? cls : &TObject::staticMetaObject;
    }
    return subject_->ClassType();
}

void TPermaAccessor::SetObjectClass(TClass value)
{
    if (value == objectClass_)
        return;
    objectClass_ = value;
    ChangedClass();
}

QString TPermaAccessor::ObjectClassName() const
{
    return objectClassName_.isEmpty() ? InternalGetObjectClassName() : objectClassName_;
}

void TPermaAccessor::SetObjectClassName(const QString& value)
{
    if (value == ObjectClassName())
        return;
    objectClassName_ = value;
    ChangedClass();
}

void TPermaAccessor::SetSorted(bool value)
{
    if (value == sorted_)
        return;
    sorted_ = value;
    RefreshView();
}

void TPermaAccessor::SetOnCompare(TPermaCompareObjectsEvent value)
{
    if (value == onCompare_)
        return;
    onCompare_ = std::move(value);
    RefreshView();
}

void TPermaAccessor::SetOnLimit(TPermaLimitObjectsEvent value)
{
    if (value == onLimit_)
        return;
    onLimit_ = std::move(value);
    RefreshView();
}

void TPermaAccessor::SetOnProgress(TPermaProgressEvent value)
{
    if (value == onProgress_)
        return;
    onProgress_ = std::move(value);
    RefreshView();
}

// --- TPermaObjectAccessor ---------------------------------------------------------------------

TPermaObjectAccessor::TPermaObjectAccessor(TObject* subject) : TPermaAccessor(subject)
{
    if (TPermaObject* object = dynamic_cast<TPermaObject*>(subject))
        object->AddRef();
}

TPermaObjectAccessor::~TPermaObjectAccessor()
{
    DestroyView();
    // The subject goes with the accessor's count when nobody else holds it.
    if (TPermaObject* object = dynamic_cast<TPermaObject*>(subject_))
        object->Free();
}

TClass TPermaObjectAccessor::SubjectClass()
{
    return PermaObjectRootClass();
}

TPermaObject* TPermaObjectAccessor::Subject() const
{
    return CheckedCast<TPermaObject>(TPermaAccessor::Subject());
}

TPermaContainer* TPermaObjectAccessor::Container() const
{
    return Subject()->ContainerByName(ContainerName());
}

TPermaObject* TPermaObjectAccessor::Persistent(TObject* object, const QString& expectedClassName)
{
    auto* persistent = dynamic_cast<TPermaObject*>(object);
    if (!persistent)
        throw EPermaError(
            PermaMessage(permamsg::SClassNotExpected, object ? object->ClassName() : QString(), expectedClassName));
    return persistent;
}

TPermaObjectReference* TPermaObjectAccessor::ViewReferenceTo(TObject* object)
{
    return new TPermaObjectReference(Persistent(object, InternalGetObjectClassName()), true, nullptr);
}

TPermaConnector* TPermaObjectAccessor::GetConnector() const
{
    return Subject()->Connector();
}

int TPermaObjectAccessor::InternalAddObject(TObject* object)
{
    auto* persistent = dynamic_cast<TPermaObject*>(object);
    if (!InContent() || !persistent)
        return -1;
    TPermaContainer* container = Container();
    const THandedCount handed(container, persistent);
    return handed.Done(container->Add(persistent));
}

void TPermaObjectAccessor::InternalApplyChanges()
{
    Subject()->Store(caFail);
}

void TPermaObjectAccessor::InternalClear()
{
    if (InContent())
        Container()->Clear();
}

bool TPermaObjectAccessor::InternalGetIsChanged()
{
    return Subject()->IsChanged();
}

QString TPermaObjectAccessor::InternalGetObjectClassName() const
{
    if (!InContent())
        return {};
    return Container()->RequiredClassName();
}

int TPermaObjectAccessor::InternalGetObjectCount()
{
    return InContent() ? Container()->Count() : 1;
}

TObject* TPermaObjectAccessor::InternalGetObjects(int index)
{
    return InContent() ? Container()->Items(index) : Subject();
}

TObject* TPermaObjectAccessor::GetViewObject(int index)
{
    const TPermaObjectView::TNode* node = View().At(index);
    if (!node)
        TList::Error(QStringLiteral("List index out of bounds (%d)"), index);
    return node->Reference->Dereference(Connector(), true);
}

int TPermaObjectAccessor::InternalIndexOfInstance(TObject* instance)
{
    auto* persistent = dynamic_cast<TPermaObject*>(instance);
    return InContent() && persistent ? Container()->IndexOfInstance(persistent) : -1;
}

int TPermaObjectAccessor::InternalIndexOfObject(TObject* object)
{
    auto* persistent = dynamic_cast<TPermaObject*>(object);
    return InContent() && persistent ? Container()->IndexOf(persistent) : -1;
}

int TPermaObjectAccessor::InternalInsertObject(int index, TObject* object)
{
    auto* persistent = dynamic_cast<TPermaObject*>(object);
    if (!InContent() || !persistent)
        return -1;
    TPermaContainer* container = Container();
    const THandedCount handed(container, persistent);
    container->Insert(index, persistent);
    return handed.Done(index);
}

int TPermaObjectAccessor::InternalRemoveObject(TObject* object)
{
    auto* persistent = dynamic_cast<TPermaObject*>(object);
    if (!InContent() || !persistent)
        return -1;
    return Container()->Remove(persistent);
}

// --- TPermaListAccessor -----------------------------------------------------------------------

TClass TPermaListAccessor::SubjectClass()
{
    return &TList::staticMetaObject;
}

TList* TPermaListAccessor::Subject() const
{
    return CheckedCast<TList>(TPermaAccessor::Subject());
}

int TPermaListAccessor::InternalAddObject(TObject* object)
{
    if (!InContent())
        return -1;
    Subject()->Add(object);
    return InternalIndexOfObject(object);
}

void TPermaListAccessor::InternalClear()
{
    if (InContent())
        Subject()->Clear();
}

int TPermaListAccessor::InternalGetObjectCount()
{
    return InContent() ? Subject()->Count() : 1;
}

TObject* TPermaListAccessor::InternalGetObjects(int index)
{
    return InContent() ? static_cast<TObject*>(Subject()->Items(index)) : Subject();
}

int TPermaListAccessor::InternalIndexOfObject(TObject* object)
{
    return InContent() ? Subject()->IndexOf(object) : -1;
}

int TPermaListAccessor::InternalInsertObject(int index, TObject* object)
{
    if (!InContent())
        return -1;
    Subject()->Insert(index, object);
    return index;
}

int TPermaListAccessor::InternalRemoveObject(TObject* object)
{
    return InContent() ? Subject()->Remove(object) : -1;
}

// --- TPermaCollectionAccessor -----------------------------------------------------------------

TClass TPermaCollectionAccessor::SubjectClass()
{
    return &TCollection::staticMetaObject;
}

TCollection* TPermaCollectionAccessor::Subject() const
{
    return CheckedCast<TCollection>(TPermaAccessor::Subject());
}

int TPermaCollectionAccessor::InternalAddObject(TObject* object)
{
    auto* item = dynamic_cast<TCollectionItem*>(object);
    if (!item)
        return -1;
    item->SetCollection(Subject());
    return item->Index();
}

void TPermaCollectionAccessor::InternalClear()
{
    Subject()->Clear();
}

TObject* TPermaCollectionAccessor::InternalCreateObject()
{
    const TClass cls = ObjectClass();
    if (!ClassInheritsFrom(cls, &TCollectionItem::staticMetaObject))
        return TPermaAccessor::InternalCreateObject();
    if (cls == Subject()->ItemClass())
        return Subject()->Add();
    const TCollectionItemFactory factory = FindCollectionItemFactory(cls);
    if (!factory)
        return Subject()->Add();
    TCollectionItem* item = factory().release();
    item->SetCollection(Subject());
    return item;
}

TClass TPermaCollectionAccessor::InternalGetObjectClass() const
{
    return Subject()->ItemClass();
}

int TPermaCollectionAccessor::InternalGetObjectCount()
{
    return Subject()->Count();
}

TObject* TPermaCollectionAccessor::InternalGetObjects(int index)
{
    return Subject()->Items(index);
}

int TPermaCollectionAccessor::InternalIndexOfObject(TObject* object)
{
    auto* item = dynamic_cast<TCollectionItem*>(object);
    return item && item->Collection() == Subject() ? item->Index() : -1;
}

int TPermaCollectionAccessor::InternalInsertObject(int index, TObject* object)
{
    auto* item = dynamic_cast<TCollectionItem*>(object);
    if (!item)
        return -1;
    item->SetCollection(Subject());
    item->SetIndex(index);
    return item->Index();
}

int TPermaCollectionAccessor::InternalRemoveObject(TObject* object)
{
    const int index = InternalIndexOfObject(object);
    if (index >= 0)
        Subject()->Delete(index);
    return index;
}

// --- TPermaQueryAccessor ----------------------------------------------------------------------

TClass TPermaQueryAccessor::SubjectClass()
{
    return &TPermaQuery::staticMetaObject;
}

TPermaQuery* TPermaQueryAccessor::Subject() const
{
    return CheckedCast<TPermaQuery>(TPermaAccessor::Subject());
}

TPermaConnector* TPermaQueryAccessor::GetConnector() const
{
    return Subject()->Connector();
}

int TPermaQueryAccessor::InternalAddObject(TObject* object)
{
    const int index = Subject()->AddObject(object);
    if (Altered() && ViewBuilt()) {
        const int viewIndex = AddToView(object);
        if (viewIndex >= 0)
            return viewIndex;
    }
    return index;
}

void TPermaQueryAccessor::InternalApplyChanges()
{
    Subject()->ApplyChanges();
}

bool TPermaQueryAccessor::InternalGetIsChanged()
{
    return Subject()->HasChangedObject();
}

QString TPermaQueryAccessor::InternalGetObjectClassName() const
{
    return Subject()->ObjectClassName();
}

int TPermaQueryAccessor::InternalGetObjectCount()
{
    return Subject()->ObjectCount();
}

TObject* TPermaQueryAccessor::InternalGetObjects(int index)
{
    return Subject()->Objects(index);
}

int TPermaQueryAccessor::InternalIndexOfObject(TObject* object)
{
    return Subject()->IndexOfObject(object);
}

int TPermaQueryAccessor::InternalInsertObject(int index, TObject* object)
{
    Subject()->InsertObject(index, object);
    if (Altered() && ViewBuilt())
        InsertIntoView(index, object);
    return index;
}

void TPermaQueryAccessor::InternalRefreshObjects()
{
    Subject()->RefreshObjects();
}

void TPermaQueryAccessor::InternalReleaseObject(TObject* object)
{
    Subject()->ReleaseObject(object);
}

int TPermaQueryAccessor::InternalRemoveObject(TObject* object)
{
    const int index = Subject()->RemoveObject(object);
    if (Altered() && ViewBuilt()) {
        const int viewIndex = RemoveFromView(object);
        if (viewIndex >= 0)
            return viewIndex;
    }
    return index;
}

// --- registry ---------------------------------------------------------------------------------

void RegisterAccessorClass(TClass accessorClass, TClass subjectClass, TPermaAccessorFactory factory)
{
    if (accessorClass)
        AccessorClasses().append({accessorClass, subjectClass, std::move(factory)});
}

TClass FindAccessorClass(TClass subjectClass)
{
    if (!subjectClass)
        return nullptr;
    for (TClass cls = subjectClass; cls; cls = cls->superClass())
        if (TClass found = FindExactly(cls))
            return found;
    // Components descend from QObject in their meta-objects, not from the root class.
    return FindExactly(&TObject::staticMetaObject);
}

TClass AccessorClassFor(TClass subjectClass)
{
    if (TClass found = FindAccessorClass(subjectClass))
        return found;
    throw EPermaError(PermaMessage(presmsg::SAccessorClassNotFound, ClassNameOf(subjectClass)));
}

std::unique_ptr<TPermaAccessor> CreateAccessorOf(TClass accessorClass, TObject* subject)
{
    const TAccessorClassEntry* entry = EntryOf(accessorClass);
    if (!entry)
        throw EPermaError(PermaMessage(presmsg::SAccessorClassNotFound, ClassNameOf(accessorClass)));
    return entry->Factory(subject);
}

void InitializePermaAccessors()
{
    AccessorClasses().clear();
    RegisterAccessorClassOf<TPermaAccessor>();
    RegisterAccessorClassOf<TPermaQueryAccessor>();
    RegisterAccessorClassOf<TPermaObjectAccessor>();
    RegisterAccessorClassOf<TPermaListAccessor>();
    RegisterAccessorClassOf<TPermaCollectionAccessor>();
}

}  // namespace corvix
