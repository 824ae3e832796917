/*
 * Keeps persistent objects in stores, each store owning a cache made of colored nodes with left,
 * right and parent links. A store answers Count, item lookups and Find by forwarding to its cache,
 * which it creates in its constructor and frees with itself. TPermaObjectStores is a collection of
 * such stores and finds one by the object class it serves. The cache's Find yields null for every
 * Id, Clear and ForEach do nothing, and its enumerator reports no items. The node navigation, the
 * tree operations and the store's retrieve, store, dispose and refresh operations raise
 * EAbstractError.
 */
#include "PermaCache.h"

namespace corvix {

namespace {

[[noreturn]] void NotBuilt()
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

}  // namespace

// Both children start as the same leaf argument, and the caller chooses the parent and the color.
TPermaCacheNode::TPermaCacheNode(TPermaObject* item, TPermaCacheNode* leaf, TPermaCacheNode* parent,
                                 TPermaCacheNodeColor color)
    : Color(color), Item(item), Left(leaf), Parent(parent), Right(leaf)
{
}

TPermaCacheNode* TPermaCacheNode::Sibling() const { NotBuilt(); }
bool TPermaCacheNode::IsLeftChild() const { NotBuilt(); }
bool TPermaCacheNode::IsRightChild() const { NotBuilt(); }

TPermaCache::TPermaCache() = default;
TPermaCache::~TPermaCache() = default;
void TPermaCache::Add(TPermaObject*) { NotBuilt(); }
void TPermaCache::Remove(TPermaObject*) { NotBuilt(); }
// Returns null for every Id, so TPermaObjectStore::Find below reports no object as cached.
TPermaObject* TPermaCache::Find(const QString&) const { return nullptr; }
void TPermaCache::Clear() {}
void TPermaCache::ForEach(const TPermaObjectProc&) const {}
TPermaObject* TPermaCache::Items(int) const { NotBuilt(); }
TPermaCacheNode* TPermaCache::Successor(TPermaCacheNode*) const { NotBuilt(); }
void TPermaCache::RotateLeft(TPermaCacheNode*) { NotBuilt(); }
void TPermaCache::RotateRight(TPermaCacheNode*) { NotBuilt(); }
void TPermaCache::InsertRepair(TPermaCacheNode*) { NotBuilt(); }
void TPermaCache::DeleteRepair(TPermaCacheNode*) { NotBuilt(); }

// Starts with no current node; HasNext then answers false and Next null regardless of the cache's
// content.
TPermaCacheEnumerator::TPermaCacheEnumerator(const TPermaCache* cache) : cache_(cache), node_(nullptr) {}
bool TPermaCacheEnumerator::HasNext() const { return false; }
TPermaCacheNode* TPermaCacheEnumerator::Next() { return nullptr; }
void TPermaCacheEnumerator::Reset() {}

// The cache is created together with the store, so the forwarding members below dereference it
// without a null check.
TPermaObjectStore::TPermaObjectStore() : cache_(std::make_unique<TPermaCache>()) {}
TPermaObjectStore::~TPermaObjectStore() = default;
int TPermaObjectStore::Count() const { return cache_->Count(); }
TPermaObject* TPermaObjectStore::GetItems(int index) const { return cache_->Items(index); }
TPermaObject* TPermaObjectStore::Find(const QString& objectId) const { return cache_->Find(objectId); }
bool TPermaObjectStore::RetrieveObject(const QString&, TPermaObject*, TPermaAbstractObjectData*) { NotBuilt(); }
void TPermaObjectStore::StoreObject(TPermaObject*, TPermaConflictAction) { NotBuilt(); }
void TPermaObjectStore::DisposeObject(TPermaObject*, TPermaConflictAction) { NotBuilt(); }
void TPermaObjectStore::RefreshObject(TPermaObject*) { NotBuilt(); }
// Does nothing, and neither does AbandonObjects below.
void TPermaObjectStore::ObjectDestroyed(TPermaObject*) {}
void TPermaObjectStore::AbandonObjects() {}
void TPermaObjectStore::AddToCache(TPermaObject*) { NotBuilt(); }
void TPermaObjectStore::RemoveFromCache(TPermaObject*) { NotBuilt(); }
QString TPermaObjectStore::GetDisplayName() const { return {}; }

// The collection creates its items as TPermaObjectStore, and the downcasts in AddObjectStore and
// FindObjectStore rely on that.
TPermaObjectStores::TPermaObjectStores() : TPermaCollection(CollectionItemClass<TPermaObjectStore>()) {}

TPermaObjectStore* TPermaObjectStores::AddObjectStore()
{
    return static_cast<TPermaObjectStore*>(Add());
}

// Linear scan comparing classes with ==: the first store whose ObjectClass equals the argument is
// returned, and null means no store matched.
TPermaObjectStore* TPermaObjectStores::FindObjectStore(TPermaObjectClass objectClass) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->ObjectClass() == objectClass)
            return Items(i);
    return nullptr;
}

}  // namespace corvix
