/*
 * Holds the process-wide registry of class infos and the base behaviour of streamables, collection
 * items and collections. The registry is made on first use with the framework's item and
 * collection infos. It maps classes and class names to infos under one mutex. Each registration
 * replaces its class's info, empties the shared map of nearest answers and moves
 * registryGeneration. FindNearest climbs from a class through its superclasses to the first info
 * the caller accepts, remembering answers in that shared map and in a 64-slot per-thread table
 * checked against the generation. Collections find items by name with A-Z-only case folding.
 */
#include "PermaBase.h"

#include "AsciiText.h"
#include "Formats.h"
#include "PermaMessages.h"

#include <QHash>
#include <QMutex>

#include <array>
#include <atomic>
#include <typeinfo>

namespace corvix {

namespace {

// Moved by every registration; answers remembered from the registry hold for one value of it.
std::atomic<unsigned> registryGeneration{1};

class ClassInfoRegistry {
public:
    // Because the constructor adds these, any first use of Registry(), even a lookup, registers
    // the framework's classes and moves the generation.
    ClassInfoRegistry()
    {
        CollectionItemClass<TPermaCollectionItem>();
        Add(std::make_unique<TPermaCollectionItemInfoOf<TPermaCollectionItem>>());
        Add(std::make_unique<TPermaCollectionInfoOf<TPermaCollection>>());
        Add(std::make_unique<TPermaCollectionInfoOf<TPermaOwnedCollection>>());
    }

    void Add(std::unique_ptr<TPermaClassInfo> info)
    {
        QMutexLocker lock(&mutex_);
        const TClass cls = info->ClassType();
        // byName_ keeps one class per name, so a later class with the same name takes over the
        // name lookup while infos_ still holds both classes.
        byName_.insert(ClassNameOf(cls), cls);
        infos_[cls] = std::move(info);
        // A new info can sit closer to some class than a remembered answer. Emptying nearest_ and
        // moving the generation together make both caches drop their old answers.
        nearest_.clear();
        registryGeneration.fetch_add(1, std::memory_order_release);
    }

    const TPermaClassInfo* Find(TClass cls)
    {
        QMutexLocker lock(&mutex_);
        auto it = infos_.find(cls);
        return it == infos_.end() ? nullptr : it->second.get();
    }

    const TPermaClassInfo* Find(const QString& name)
    {
        TClass cls = nullptr;
        {
            // The lock is released before Find(cls) takes it again; QMutex is not recursive by
            // default, so holding it across that call would deadlock.
            QMutexLocker lock(&mutex_);
            cls = byName_.value(name);
        }
        return cls ? Find(cls) : nullptr;
    }

    const TPermaClassInfo* FindNearest(TClass cls, const std::type_info& kind, bool (*accepts)(const TPermaClassInfo*))
    {
        // Asked for every object made and read: each thread keeps its last answers in a small
        // table of its own, good until the next registration, and takes no lock for them.
        static thread_local std::array<NearestSlot, 64> remembered;
        const NearestKey key{cls, &kind};
        // The slot index is the hash modulo 64, so two keys that land on the same index push each
        // other out; a miss costs only a locked lookup.
        NearestSlot& slot = remembered[NearestKeyHash()(key) % remembered.size()];
        // The generation is read before the lookup, so an answer found while a registration runs
        // is stored under the older value and dropped on the next call.
        const unsigned generation = registryGeneration.load(std::memory_order_acquire);
        // An empty slot fails on its null Info whatever its generation.
        if (slot.Info && slot.Key == key && slot.Generation == generation)
            return slot.Info;
        const TPermaClassInfo* found = FindNearestLocked(key, accepts);
        // Null answers are stored in neither cache, so a class with no accepted info is looked up
        // under the lock on every call.
        if (found)
            slot = {key, found, generation};
        return found;
    }

private:
    // By the kind's type_info object: a kind with two such objects only takes two entries.
    using NearestKey = std::pair<TClass, const std::type_info*>;
    struct NearestKeyHash {
        size_t operator()(const NearestKey& key) const
        {
            // XOR of the two hashes, the kind's scaled by 31, so the slot depends on both class
            // and kind.
            return std::hash<TClass>()(key.first) ^ (std::hash<const void*>()(key.second) * 31);
        }
    };

    struct NearestSlot {
        NearestKey Key{};
        const TPermaClassInfo* Info = nullptr;
        unsigned Generation = 0;
    };

    const TPermaClassInfo* FindNearestLocked(const NearestKey& key, bool (*accepts)(const TPermaClassInfo*))
    {
        QMutexLocker lock(&mutex_);
        // A kept answer here stays valid because Add empties nearest_.
        if (auto it = nearest_.find(key); it != nearest_.end())
            return it->second;
        // The walk starts at the class itself. For example, a class with no info of its own whose
        // parent has an accepted info gets the parent's info, and that answer is kept for the key.
        for (TClass c = key.first; c; c = c->superClass())
            if (auto it = infos_.find(c); it != infos_.end() && accepts(it->second.get()))
                return nearest_[key] = it->second.get();
        return nullptr;
    }

    QMutex mutex_;
    std::unordered_map<TClass, std::unique_ptr<TPermaClassInfo>> infos_;
    QHash<QString, TClass> byName_;
    // Nearest infos by (class, kind) as FindNearest answered them; emptied by every registration.
    std::unordered_map<NearestKey, const TPermaClassInfo*, NearestKeyHash> nearest_;
};

// As a function-local static it is built once, thread-safely by the language rule, and the
// framework classes are in before any outside registration.
ClassInfoRegistry& Registry()
{
    static ClassInfoRegistry registry;
    return registry;
}

// The item class, once the framework's own classes are registered.
TClass WithFrameworkClasses(TClass itemClass)
{
    // Touching the registry here makes it exist, with its framework classes, before the base
    // TCollection is built with itemClass.
    Registry();
    return itemClass;
}

}  // namespace

// EPermaError

EPermaError::EPermaError(const QString& message, const Exception* original) : Exception(message)
{
    CaptureInner(original);
}

EPermaError::EPermaError(const QString& format, const Exception* original, const QVariantList& args)
    : Exception(Format(format, args))
{
    CaptureInner(original);
}

void CheckObjectClass(TClass cls, TClass expected)
{
    // A null class on either side passes without a check.
    if (cls && expected && !ClassInheritsFrom(cls, expected))
        throw EPermaError(PermaMessage(permamsg::SClassNotExpected, ClassNameOf(cls), ClassNameOf(expected)));
}

// Streamables

void TPermaStreamable::Assign(const TPersistent* source)
{
    // dynamic_cast of a null source yields null, so a null source goes on to TPersistent::Assign.
    if (dynamic_cast<const TPermaStreamable*>(source))
        return;
    TPersistent::Assign(source);
}

void TPermaAbstractAttribute::SetMetadata(TPermaCollectionItem* value)
{
    metadata_ = value;
    // Initialize runs after the metadata is stored, so overrides can already read Metadata().
    Initialize();
}

// Collection items and collections

void TPermaCollectionItem::Assign(const TPersistent* source)
{
    // An item of the same class is one without asking what it derives from.
    const auto* item = source && typeid(*source) == typeid(*this) ? static_cast<const TPermaCollectionItem*>(source)
                                                                  : dynamic_cast<const TPermaCollectionItem*>(source);
    // Only the name is copied here.
    if (item) {
        SetName(item->GetName());
        return;
    }
    TCollectionItem::Assign(source);
}

void TPermaCollectionItem::SetName(const QString& value)
{
    name_ = value;
    // Touch is called only for an item that belongs to a collection; a free item just keeps the
    // name.
    if (Collection())
        Collection()->Touch();
}

void TPermaCollectionItem::DoSetDisplayName(const QString& value)
{
    // The name is set before the inherited call, so GetDisplayName, which answers the name,
    // already gives the new value during that call.
    SetName(value);
    TCollectionItem::DoSetDisplayName(value);
}

TPermaCollection::TPermaCollection(TClass itemClass) : TCollection(WithFrameworkClasses(itemClass))
{
    // The check runs after the base is built. An item class not derived from TPermaCollectionItem
    // raises EPermaError from the constructor; a null itemClass passes.
    CheckObjectClass(itemClass, &TPermaCollectionItem::staticMetaObject);
}

TPermaCollection::TPermaCollection(TClass itemClass, TCollectionItemFactory factory)
    : TCollection(itemClass, std::move(factory))
{
    CheckObjectClass(itemClass, &TPermaCollectionItem::staticMetaObject);
}

TPermaCollectionItem* TPermaCollection::Items(int index) const
{
    // The cast is unchecked and relies on the item class checked in the constructors.
    return static_cast<TPermaCollectionItem*>(TCollection::Items(index));
}

TPermaCollectionItem* TPermaCollection::Find(const QString& name) const
{
    const int index = IndexOf(name);
    return index < 0 ? nullptr : Items(index);
}

int TPermaCollection::IndexOf(const QString& name) const
{
    // This is a linear scan in index order, so among duplicate names the lowest index wins.
    // SameTextAscii makes "Description" match "DESCRIPTION".
    for (int i = 0; i < Count(); ++i)
        if (SameTextAscii(Items(i)->GetName(), name))
            return i;
    return -1;
}

int TPermaCollection::IndexOf(const TCollectionItem* item) const
{
    // Asking the item's own collection avoids a scan; a null item or one from another collection
    // gives -1.
    return item && item->Collection() == this ? item->Index() : -1;
}

int TPermaCollection::Remove(TCollectionItem* item)
{
    const int index = IndexOf(item);
    // Delete runs only for an item found here, so a foreign item is left untouched and -1 is
    // returned.
    if (index >= 0)
        Delete(index);
    return index;
}

void TPermaCollection::GetItemNames(TStrings* list) const
{
    WithinUpdate(*list, [&] {
        list->Clear();
        for (int i = 0; i < Count(); ++i) {
            const QString name = Items(i)->GetName();
            // Items with empty names are skipped, so the list can be shorter than Count().
            if (!name.isEmpty())
                list->Add(name);
        }
    });
}

TPermaOwnedCollection::TPermaOwnedCollection(TPersistent* owner, TClass itemClass)
    : TPermaCollection(itemClass), owner_(owner)
{}

void TPermaOwnedCollection::Assign(const TPersistent* source)
{
    TPermaCollection::Assign(source);
    // The base assignment runs first. The owner is taken only from an owned source, so a plain
    // TPermaCollection source leaves owner_ as it was.
    if (auto* owned = dynamic_cast<const TPermaOwnedCollection*>(source))
        owner_ = owned->owner_;
}

// Object data

TPermaAbstractObjectData::~TPermaAbstractObjectData()
{
    Destroying();
}

// Class operations

void RegisterPermaClassInfo(std::unique_ptr<TPermaClassInfo> info)
{
    Registry().Add(std::move(info));
}

unsigned PermaClassRegistryGeneration()
{
    // The registry's first use registers the framework's classes and so moves it too.
    return registryGeneration.load(std::memory_order_acquire);
}

const TPermaClassInfo* FindPermaClassInfo(TClass cls)
{
    return Registry().Find(cls);
}

const TPermaClassInfo* FindPermaClassInfo(const QString& className)
{
    return Registry().Find(className);
}

const TPermaClassInfo* FindNearestPermaClassInfo(TClass cls, const std::type_info& kind,
                                                 bool (*accepts)(const TPermaClassInfo*))
{
    return Registry().FindNearest(cls, kind, accepts);
}

const TPermaClassInfo& PermaClassInfo(TClass cls)
{
    const TPermaClassInfo* info = FindPermaClassInfo(cls);
    if (!info)
        throw EClassNotFound(PermaMessage(permamsg::SClassNotFound, ClassNameOf(cls)));
    return *info;
}

TPermaAbstractObject* TPermaAbstractObjectInfo::Retrieve(const QString&, bool, bool, TComponent*,
                                                         TPermaAbstractObjectData*) const
{
    throw EAbstractError(PermaMessage(permamsg::SAbstractError));
}

std::unique_ptr<TPermaAbstractAttribute> TPermaAbstractAttributeInfo::Create(TPermaAbstractObject* owner,
                                                                             TPermaCollectionItem* metadata) const
{
    // MakeInstance gets a null arg, so no collection owns the instance and made holds it.
    std::unique_ptr<TPersistent> made(MakeInstance(nullptr));
    // The class check stands for the cast's: an attribute class's description follows its bases.
    CheckObjectClass(made->ClassType(), &TPermaAbstractAttribute::staticMetaObject);
    // The release happens only after the class check, so a check that throws still frees the
    // instance through made.
    std::unique_ptr<TPermaAbstractAttribute> result(static_cast<TPermaAbstractAttribute*>(made.release()));
    // The owner is set before the metadata, so Initialize, run by SetMetadata, already sees the
    // owner.
    result->SetOwner(owner);
    result->SetMetadata(metadata);
    return result;
}

TClass TPermaCollectionInfo::ItemClassOf(void* arg)
{
    // A null arg means the plain TPermaCollectionItem class; any other arg is taken as a TClass as
    // it is.
    return arg ? static_cast<TClass>(arg) : &TPermaCollectionItem::staticMetaObject;
}

}  // namespace corvix
