#pragma once

// The object cache of one class on one connector (a red-black tree keyed by PersistentId) and
// the object stores that retrieve, store, refresh and dispose objects through the broker.

#include "PermaObject.h"

#include <QHash>

#include <functional>
#include <memory>

namespace corvix {

class TPermaBroker;

enum TPermaCacheNodeColor { ncRed, ncBlack };

using TPermaObjectProc = std::function<void(TPermaObject* object)>;

// One node of the cache's tree; missing children point to the cache's sentinel leaf.
class TPermaCacheNode : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaCacheNode(TPermaObject* item, TPermaCacheNode* leaf, TPermaCacheNode* parent, TPermaCacheNodeColor color);

    // The parent's other child.
    TPermaCacheNode* Sibling() const;
    bool IsLeftChild() const;
    bool IsRightChild() const;

    TPermaCacheNodeColor Color = ncBlack;
    TPermaObject* Item = nullptr;
    TPermaCacheNode* Left = nullptr;
    TPermaCacheNode* Parent = nullptr;
    TPermaCacheNode* Right = nullptr;
    int Size = 0;  // the nodes of the subtree under this one, itself included (the leaf's 0)
};

// The objects of one class in memory, by PersistentId (ordinal, case-sensitive); not owned.
class TPermaCache : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaCache();
    ~TPermaCache() override;
    TPermaCache(const TPermaCache&) = delete;
    TPermaCache& operator=(const TPermaCache&) = delete;

    // Caches the object under its PersistentId. A key already cached is left as it is: false
    // when another instance holds it.
    bool Add(TPermaObject* object);
    // Removes the object when this very instance is cached under its PersistentId.
    void Remove(TPermaObject* object);
    TPermaObject* Find(const QString& objectId) const;
    void Clear();
    void ForEach(const TPermaObjectProc& proc) const;
    // In key order, O(log n) through the subtree sizes; an index at or beyond Count raises "Indice fuori dai limiti
    // (%d)".
    TPermaObject* Items(int index) const;
    int Count() const { return count_; }

    TPermaCacheNode* Root() const { return root_; }
    TPermaCacheNode* Leaf() const { return leaf_.get(); }

private:
    friend class TPermaCacheEnumerator;
    TPermaCacheNode* FindNode(const QString& key) const;
    TPermaCacheNode* Minimum(TPermaCacheNode* node) const;
    TPermaCacheNode* Successor(TPermaCacheNode* node) const;
    // Puts child in node's place under node's parent.
    void Replace(TPermaCacheNode* node, TPermaCacheNode* child);
    void FreeSubtree(TPermaCacheNode* node);
    void RotateLeft(TPermaCacheNode* node);
    void RotateRight(TPermaCacheNode* node);
    void InsertRepair(TPermaCacheNode* node);
    void DeleteRepair(TPermaCacheNode* node);

    int count_ = 0;
    // The cached objects by key, beside the tree, so that a lookup costs the same at any size.
    QHash<QString, TPermaObject*> byKey_;
    // The sentinel; the other nodes are owned by the tree and freed by Remove and Clear.
    std::unique_ptr<TPermaCacheNode> leaf_;
    TPermaCacheNode* root_ = nullptr;
};

// Walks a cache in key order.
class TPermaCacheEnumerator : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaCacheEnumerator(const TPermaCache* cache);

    bool HasNext() const;
    // The next node; null at the end.
    TPermaCacheNode* Next();
    void Reset();

private:
    const TPermaCache* cache_;
    TPermaCacheNode* node_;
};

// The objects of one class on one connector, and the path to its broker.
class TPermaObjectStore : public TPermaCollectionItem {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaObjectStore();
    ~TPermaObjectStore() override;

    TPermaObjectClass ObjectClass() const { return objectClass_; }
    void SetObjectClass(TPermaObjectClass value);
    TPermaConnector* Connector() const { return connector_; }
    void SetConnector(TPermaConnector* value) { connector_ = value; }
    int Count() const;
    TPermaObject* Items(int index) const { return GetItems(index); }
    TPermaObject* GetItems(int index) const;
    TPermaCache* Cache() const { return cache_.get(); }

    TPermaObject* Find(const QString& objectId) const;
    // The storage operations through the connector's broker. Each does nothing for a null object
    // or a class that is not stored, raises "Broker non assegnato" without a broker and refuses
    // to give a second instance the Id of a cached one.
    bool RetrieveObject(const QString& objectId, TPermaObject* object, TPermaAbstractObjectData* objectData);
    void StoreObject(TPermaObject* object, TPermaConflictAction conflictAction);
    // The broker's result: false when it found nothing to dispose.
    bool DisposeObject(TPermaObject* object, TPermaConflictAction conflictAction);
    void RefreshObject(TPermaObject* object);
    void ObjectDestroyed(TPermaObject* object);
    // Every cached and created object loses its connector.
    void AbandonObjects();
    // The object is going to another connector or to none: it is no longer cached or created here.
    void ObjectLeft(TPermaObject* object);
    // Raises EPermaError when another instance is cached under the object's PersistentId.
    void AddToCache(TPermaObject* object);
    void RemoveFromCache(TPermaObject* object);
    // A new object that Retrieve made for a missing Id, found again by a later Retrieve of the
    // same Id until it is stored, its Id changes or it is destroyed.
    void AddCreated(TPermaObject* object);
    TPermaObject* FindCreated(const QString& objectId);

protected:
    QString GetDisplayName() const override;

private:
    TPermaBroker* RequireBroker() const;
    bool IsStoredObject(TPermaObject* object) const;
    void CheckNoOtherInstance(TPermaObject* object, const QString& objectId) const;
    void DropCreated(TPermaObject* object);
    void AbandonCreated();

    TPermaObjectClass objectClass_ = nullptr;
    TPermaConnector* connector_ = nullptr;
    std::unique_ptr<TPermaCache> cache_;
    QHash<QString, TPermaObject*> created_;
    QHash<TPermaObject*, QString> createdIds_;
};

// The object stores of one connector.
class TPermaObjectStores : public TPermaCollection {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaObjectStores();

    TPermaObjectStore* AddObjectStore();
    // The first store of exactly that class, or null.
    TPermaObjectStore* FindObjectStore(TPermaObjectClass objectClass) const;
    TPermaObjectStore* Items(int index) const
    {
        return static_cast<TPermaObjectStore*>(TPermaCollection::Items(index));
    }

private:
    // The first store of each class, made again when the list has changed since.
    mutable QHash<TPermaObjectClass, TPermaObjectStore*> byClass_;
    mutable quint64 byClassVersion_ = 0;
};

}  // namespace corvix
