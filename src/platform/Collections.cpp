/*
 * Keeps a process-wide, mutex-guarded map from item class to factory, and implements the owning
 * item list. Items enter a collection only through TCollection::InsertItem and leave only through
 * RemoveItem, which keep the item's collection_ link, the list, the version and the notifications
 * in step. SetCollection, Add, Insert, Delete, Clear and both destructors all go through that
 * pair. Update runs after a change only while updateCount_ is zero.
 */
#include "Collections.h"

#include "Exceptions.h"

#include <QHash>
#include <QMutex>

namespace corvix {

namespace {

struct FactoryRegistry {
    QMutex mutex;
    QHash<TClass, TCollectionItemFactory> factories;
};

FactoryRegistry& Registry()
{
    // A function-local static, so the registry is built on first use even when item classes
    // register from other static initialisers.
    static FactoryRegistry registry;
    return registry;
}

}  // namespace

void RegisterCollectionItemClass(TClass itemClass, TCollectionItemFactory factory)
{
    FactoryRegistry& registry = Registry();
    QMutexLocker lock(&registry.mutex);
    registry.factories.insert(itemClass, std::move(factory));
}

TCollectionItemFactory FindCollectionItemFactory(TClass itemClass)
{
    FactoryRegistry& registry = Registry();
    QMutexLocker lock(&registry.mutex);
    // QHash::value yields an empty function when the class was never registered.
    return registry.factories.value(itemClass);
}

// TCollectionItem

TCollectionItem::~TCollectionItem()
{
    // A collection removes an item before it frees it, so collection_ is already null then; this
    // step runs only for an item deleted directly.
    if (collection_)
        collection_->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* value)
{
    if (value == collection_)
        return;
    // The class check comes before the item leaves its old collection, so a rejected move leaves
    // the item where it was.
    if (value && !ClassInheritsFrom(ClassType(), value->ItemClass()))
        throw EListError(QStringLiteral("Invalid property value"));
    if (collection_)
        collection_->RemoveItem(this);
    if (value)
        value->InsertItem(this);
}

int TCollectionItem::Index() const
{
    return collection_ ? collection_->items_.IndexOf(const_cast<TCollectionItem*>(this)) : -1;
}

void TCollectionItem::SetIndex(int value)
{
    const int current = Index();
    if (current >= 0 && current != value) {
        collection_->items_.Move(current, value);
        collection_->Touch();
        Changed(true);
    }
}

TPersistent* TCollectionItem::GetOwner() const
{
    return collection_;
}

QString TCollectionItem::GetNamePath() const
{
    if (!collection_)
        return ClassName();
    return QStringLiteral("%1[%2]").arg(collection_->GetNamePath()).arg(Index());
}

QString TCollectionItem::GetDisplayName() const
{
    return ClassName();
}

void TCollectionItem::DoSetDisplayName(const QString&)
{
    Changed(false);
}

void TCollectionItem::Changed(bool allItems)
{
    if (collection_ && collection_->updateCount_ == 0)
        collection_->Update(allItems ? nullptr : this);
}

// TCollection

TCollection::TCollection(TClass itemClass) : TCollection(itemClass, FindCollectionItemFactory(itemClass)) {}

TCollection::TCollection(TClass itemClass, TCollectionItemFactory factory)
    : itemClass_(itemClass), factory_(std::move(factory))
{
    Touch();
}

TCollection::~TCollection()
{
    // A non-zero update count keeps RemoveItem's Changed from calling Update for each item freed
    // here. Removing from the end takes RemoveItem's fast path.
    updateCount_ = 1;
    while (items_.Count() > 0) {
        auto* item = static_cast<TCollectionItem*>(items_.Last());
        RemoveItem(item);
        delete item;
    }
}

void TCollection::SetItems(int index, const TCollectionItem* value)
{
    Items(index)->Assign(value);
}

TCollectionItem* TCollection::MakeItem()
{
    if (!factory_)
        throw EListError(QStringLiteral("No factory for the item class %1").arg(ClassNameOf(itemClass_)));
    // The item stays in the unique_ptr until it has joined, so a class that SetCollection rejects
    // is freed; once it has joined, the collection owns it.
    std::unique_ptr<TCollectionItem> item = factory_();
    item->SetCollection(this);
    return item.release();
}

TCollectionItem* TCollection::Add()
{
    return MakeItem();
}

TCollectionItem* TCollection::Insert(int index)
{
    TCollectionItem* item = Add();
    try {
        item->SetIndex(index);
    } catch (...) {
        // The new item is removed through Delete, so it gets the same cnDeleting and cnExtracting
        // notifications as any other deleted item.
        Delete(item->Index());  // a failed insertion leaves no item behind
        throw;
    }
    return item;
}

void TCollection::Delete(int index)
{
    TCollectionItem* item = Items(index);
    // Notify sees cnDeleting while the item is still in the list, and then cnExtracting from
    // RemoveItem.
    Notify(item, TCollectionNotification::cnDeleting);
    RemoveItem(item);
    delete item;
}

void TCollection::Clear()
{
    if (items_.Count() == 0)
        return;
    WithinUpdate(*this, [&] {
        while (items_.Count() > 0)
            Delete(items_.Count() - 1);
    });
}

TCollectionItem* TCollection::FindItemID(int id) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->ID() == id)
            return Items(i);
    return nullptr;
}

void TCollection::Touch()
{
    // One counter is shared by every collection, so no two versions are equal and a version once
    // replaced does not come back.
    static quint64 versions = 0;
    version_ = ++versions;
}

void TCollection::EndUpdate()
{
    --updateCount_;
    Changed();
}

void TCollection::Changed()
{
    if (updateCount_ == 0)
        Update(nullptr);
}

void TCollection::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TCollection*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    WithinUpdate(*this, [&] {
        Clear();
        for (int i = 0; i < other->Count(); ++i)
            Add()->Assign(other->Items(i));
    });
}

QString TCollection::GetNamePath() const
{
    const TPersistent* owner = GetOwner();
    if (!owner)
        return ClassName();
    const QString ownerPath = owner->GetNamePath();
    if (ownerPath.isEmpty() || propName_.isEmpty())
        return ClassName();
    // With owner path "Owner1" and property "Items" this gives "Owner1.Items", and the item at
    // index 2 then reports "Owner1.Items[2]".
    return ownerPath + QLatin1Char('.') + propName_;
}

void TCollection::InsertItem(TCollectionItem* item)
{
    items_.Add(item);
    Touch();
    item->collection_ = this;
    // nextId_ only grows, so IDs stay unique within the collection even after deletions;
    // FindItemID looks them up by a linear search.
    item->id_ = nextId_++;
    Notify(item, TCollectionNotification::cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item)
{
    Notify(item, TCollectionNotification::cnExtracting);
    // Removing the last item, as Clear and the destructor do, skips the search through the list.
    if (items_.Count() > 0 && items_.Last() == item)
        items_.Delete(items_.Count() - 1);
    else
        items_.Remove(item);
    Touch();
    item->collection_ = nullptr;
    Changed();
}

}  // namespace corvix
