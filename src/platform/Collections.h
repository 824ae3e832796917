#pragma once

#include "Lists.h"
#include "Object.h"

#include <functional>
#include <memory>

namespace corvix {

class TCollection;

enum class TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

// One element of a TCollection. The collection owns its items: an item joins a collection
// through SetCollection (or the collection's Add) and is freed by the collection's Delete
// or Clear, or when the collection is freed.
class TCollectionItem : public TPersistent {
    Q_GADGET
    CORVIX_CLASS
public:
    TCollectionItem() = default;
    TCollectionItem(const TCollectionItem&) = delete;
    TCollectionItem& operator=(const TCollectionItem&) = delete;
    // Leaves the collection it belongs to.
    ~TCollectionItem() override;

    TCollection* Collection() const { return collection_; }
    // Moves the item to another collection (null: out of any collection, the caller owns it).
    void SetCollection(TCollection* value);
    int ID() const { return id_; }
    int Index() const;
    // Moves the item inside its collection; an index out of range raises EListError.
    void SetIndex(int value);
    QString DisplayName() const { return GetDisplayName(); }
    void SetDisplayName(const QString& value) { DoSetDisplayName(value); }

    TPersistent* GetOwner() const override;
    // "<collection name path>[<index>]", or the class name out of any collection.
    QString GetNamePath() const override;

protected:
    virtual QString GetDisplayName() const;
    virtual void DoSetDisplayName(const QString& value);
    // Tells the collection of a change: of every item (allItems) or of this one.
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
    int id_ = 0;
};

// Makes a new item, not yet in any collection.
using TCollectionItemFactory = std::function<std::unique_ptr<TCollectionItem>()>;

// Registers the factory of an item class; later registrations of the same class replace it.
void RegisterCollectionItemClass(TClass itemClass, TCollectionItemFactory factory);
// The factory registered for the class, or an empty function.
TCollectionItemFactory FindCollectionItemFactory(TClass itemClass);

// The item class T, registered with its default constructor as factory.
template <class T>
TClass CollectionItemClass()
{
    static const bool registered = [] {
        RegisterCollectionItemClass(&T::staticMetaObject, [] { return std::make_unique<T>(); });
        return true;
    }();
    (void)registered;
    return &T::staticMetaObject;
}

// An ordered, owning collection of items of one item class (or its descendants).
class TCollection : public TPersistent {
    Q_GADGET
    CORVIX_CLASS
public:
    // Items are made by the factory registered for itemClass (see CollectionItemClass).
    explicit TCollection(TClass itemClass);
    TCollection(TClass itemClass, TCollectionItemFactory factory);
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;
    // Frees the items. A descendant whose Notify must hear of them calls Clear itself.
    ~TCollection() override;

    TClass ItemClass() const { return itemClass_; }
    int Count() const { return items_.Count(); }
    TCollectionItem* Items(int index) const { return static_cast<TCollectionItem*>(items_.Items(index)); }
    // Assigns value to the item at index.
    void SetItems(int index, const TCollectionItem* value);
    TCollectionItem* operator[](int index) const { return Items(index); }

    // A new item of the item class at the end.
    TCollectionItem* Add();
    // A new item of the item class at index.
    TCollectionItem* Insert(int index);
    // Frees the item at index.
    void Delete(int index);
    void Clear();
    TCollectionItem* FindItemID(int id) const;

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // Clears, then adds an item for every item of a source collection and assigns it.
    void Assign(const TPersistent* source) override;
    TPersistent* GetOwner() const override { return nullptr; }
    // "<owner name path>.<property name>" when owned and named, else the class name.
    QString GetNamePath() const override;
    // The owner's property that holds this collection, used by GetNamePath.
    QString PropName() const { return propName_; }
    void SetPropName(const QString& value) { propName_ = value; }

protected:
    // Runs after a change of one item, or of the collection (null item), outside updates.
    virtual void Update(TCollectionItem* item) {}
    virtual void Notify(TCollectionItem* item, TCollectionNotification action) {}
    void Changed();

public:
    // Changes with every change of the list (an item added, removed or moved) and with Touch, and
    // never comes back, in this collection or another: what is kept beside a collection is valid
    // while its version is the one it was made at.
    quint64 Version() const { return version_; }
    // A change the list cannot see (an item renamed).
    void Touch();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);
    TCollectionItem* MakeItem();

    TClass itemClass_;
    TCollectionItemFactory factory_;
    TList items_;
    int updateCount_ = 0;
    int nextId_ = 0;
    QString propName_;
    quint64 version_ = 0;
};

}  // namespace corvix
