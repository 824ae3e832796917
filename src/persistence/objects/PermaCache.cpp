/*
 * Caches persistent objects in a red-black tree keyed by PersistentId, with a hash index beside it
 * for quick hits and a subtree Size in each node so an object can be reached by its position in
 * key order. The enumerator walks the tree in key order through Successor. TPermaObjectStore runs
 * the broker calls to retrieve, store, dispose and refresh objects, keeps the cache in step with
 * each object's persistent id, and is a client of its connector exactly while its cache holds
 * objects. It also tracks objects created for Ids not yet stored. TPermaObjectStores looks stores
 * up by object class through a map that is rebuilt whenever the collection's version changes.
 */
#include "PermaCache.h"

#include "PermaConnector.h"
#include "PermaMessages.h"
#include "VtPermaMessages.h"

namespace corvix {

// TPermaCache: a red-black tree with a shared black sentinel leaf, keyed by PersistentId.

TPermaCacheNode::TPermaCacheNode(TPermaObject* item, TPermaCacheNode* leaf, TPermaCacheNode* parent,
                                 TPermaCacheNodeColor color)
    : Color(color), Item(item), Left(leaf), Parent(parent), Right(leaf)
{}

bool TPermaCacheNode::IsLeftChild() const
{
    // The shared leaf's parent pointer is rewritten during removal, so a parent check alone does
    // not prove the node is real.
    return Parent && Parent->Left == this;
}

bool TPermaCacheNode::IsRightChild() const
{
    return Parent && Parent->Right == this;
}

TPermaCacheNode* TPermaCacheNode::Sibling() const
{
    // Assumes the node has a parent; the root has none.
    return IsLeftChild() ? Parent->Right : Parent->Left;
}

TPermaCache::TPermaCache() : leaf_(std::make_unique<TPermaCacheNode>(nullptr, nullptr, nullptr, ncBlack))
{
    // The sentinel points to itself, so the child and parent links of the leaf never lead to null.
    leaf_->Left = leaf_->Right = leaf_->Parent = leaf_.get();
    root_ = leaf_.get();
}

TPermaCache::~TPermaCache()
{
    Clear();
}

TPermaCacheNode* TPermaCache::FindNode(const QString& key) const
{
    TPermaCacheNode* node = root_;
    while (node != Leaf()) {
        // The order comes from QString::compare, which is case-sensitive.
        const int order = key.compare(node->Item->PersistentId());
        if (order == 0)
            return node;
        node = order < 0 ? node->Left : node->Right;
    }
    return nullptr;
}

TPermaObject* TPermaCache::Find(const QString& objectId) const
{
    // The index answers for the keys as they were cached; an object whose key changed while
    // cached is found as the tree finds it.
    if (TPermaObject* object = byKey_.value(objectId); object && object->PersistentId() == objectId)
        return object;
    const TPermaCacheNode* node = FindNode(objectId);
    return node ? node->Item : nullptr;
}

bool TPermaCache::Add(TPermaObject* object)
{
    const QString key = object->PersistentId();
    // A key already held returns true only when it is the same object, so adding it twice is
    // harmless and a second instance is refused.
    if (const TPermaObject* cached = byKey_.value(key); cached && cached->PersistentId() == key)
        return cached == object;
    TPermaCacheNode* parent = Leaf();
    TPermaCacheNode* node = root_;
    int order = 0;
    while (node != Leaf()) {
        order = key.compare(node->Item->PersistentId());
        // The tree may know the key even when the index missed it; the same answer rule applies.
        if (order == 0)
            return node->Item == object;
        parent = node;
        node = order < 0 ? node->Left : node->Right;
    }
    // The tree owns its nodes; Clear and Remove free them.
    auto* added = new TPermaCacheNode(object, Leaf(), parent, ncRed);
    // The index and the node are added together, so Find can hit the index at once.
    byKey_.insert(key, object);
    added->Size = 1;
    // Every ancestor on the path gains one object in its subtree; Items depends on these counts.
    for (TPermaCacheNode* above = parent; above != Leaf(); above = above->Parent)
        ++above->Size;
    if (parent == Leaf())
        root_ = added;
    else if (order < 0)
        parent->Left = added;
    else
        parent->Right = added;
    // The new red node may sit under a red parent; the repair restores the colours, and the root
    // is made black afterwards.
    InsertRepair(added);
    root_->Color = ncBlack;
    ++count_;
    return true;
}

void TPermaCache::RotateLeft(TPermaCacheNode* node)
{
    TPermaCacheNode* child = node->Right;
    node->Right = child->Left;
    if (child->Left != Leaf())
        child->Left->Parent = node;
    Replace(node, child);
    child->Left = node;
    node->Parent = child;
    // The child now heads the same set of objects that node headed, so it takes over node's count,
    // and node is recounted from its new children.
    child->Size = node->Size;
    node->Size = node->Left->Size + node->Right->Size + 1;
}

void TPermaCache::RotateRight(TPermaCacheNode* node)
{
    TPermaCacheNode* child = node->Left;
    node->Left = child->Right;
    if (child->Right != Leaf())
        child->Right->Parent = node;
    Replace(node, child);
    child->Right = node;
    node->Parent = child;
    child->Size = node->Size;
    node->Size = node->Left->Size + node->Right->Size + 1;
}

// Puts child in node's place under node's parent.
void TPermaCache::Replace(TPermaCacheNode* node, TPermaCacheNode* child)
{
    // Also writes the leaf's Parent when child is the leaf, which DeleteRepair then follows
    // upwards.
    child->Parent = node->Parent;
    if (node->Parent == Leaf())
        root_ = child;
    else if (node == node->Parent->Left)
        node->Parent->Left = child;
    else
        node->Parent->Right = child;
}

void TPermaCache::InsertRepair(TPermaCacheNode* node)
{
    // A red parent is never the root, which is always black, so grand is a real node.
    while (node != root_ && node->Parent->Color == ncRed) {
        TPermaCacheNode* parent = node->Parent;
        TPermaCacheNode* grand = parent->Parent;
        const bool left = parent == grand->Left;
        TPermaCacheNode* uncle = left ? grand->Right : grand->Left;
        // A red uncle: both are blackened and the red moves up to grand, which is checked again in
        // the next pass.
        if (uncle->Color == ncRed) {
            parent->Color = ncBlack;
            uncle->Color = ncBlack;
            grand->Color = ncRed;
            node = grand;
            continue;
        }
        // An inner grandchild is first rotated to the outside, so that the single rotation at
        // grand that follows fixes both shapes.
        if (node == (left ? parent->Right : parent->Left)) {
            node = parent;
            left ? RotateLeft(node) : RotateRight(node);
        }
        node->Parent->Color = ncBlack;
        node->Parent->Parent->Color = ncRed;
        left ? RotateRight(node->Parent->Parent) : RotateLeft(node->Parent->Parent);
    }
}

TPermaCacheNode* TPermaCache::Minimum(TPermaCacheNode* node) const
{
    while (node->Left != Leaf())
        node = node->Left;
    return node;
}

TPermaCacheNode* TPermaCache::Successor(TPermaCacheNode* node) const
{
    if (node->Right != Leaf())
        return Minimum(node->Right);
    // With no right subtree, the successor is the first ancestor reached from its left side;
    // climbing to the root means none, given as the leaf.
    while (node != root_ && node == node->Parent->Right)
        node = node->Parent;
    return node == root_ ? Leaf() : node->Parent;
}

void TPermaCache::Remove(TPermaObject* object)
{
    const QString key = object->PersistentId();
    TPermaCacheNode* found = FindNode(key);
    // A node keyed as the object but holding another instance is left alone.
    if (!found || found->Item != object)
        return;
    if (const auto it = byKey_.constFind(key); it != byKey_.constEnd() && it.value() == object)
        byKey_.erase(it);
    else
        byKey_.removeIf([object](const auto& entry) { return entry.value() == object; });
    // A node with two real children is not unlinked itself: its in-order successor, which has at
    // most one real child, is spliced out and its item moved up.
    TPermaCacheNode* spliced = found->Left == Leaf() || found->Right == Leaf() ? found : Successor(found);
    TPermaCacheNode* child = spliced->Left != Leaf() ? spliced->Left : spliced->Right;
    // Sizes are lowered on the spliced node's ancestors before it leaves, since each of them loses
    // exactly one object.
    for (TPermaCacheNode* above = spliced->Parent; above != Leaf(); above = above->Parent)
        --above->Size;
    Replace(spliced, child);
    if (spliced != found)
        found->Item = spliced->Item;
    // Removing a red node keeps the black heights; a black one leaves child one black short.
    if (spliced->Color == ncBlack)
        DeleteRepair(child);
    delete spliced;
    --count_;
}

void TPermaCache::DeleteRepair(TPermaCacheNode* node)
{
    while (node != root_ && node->Color == ncBlack) {
        TPermaCacheNode* parent = node->Parent;
        const bool left = node == parent->Left;
        // The lambdas mirror the sides, so one body serves a node that is a left or a right child.
        auto outer = [left](TPermaCacheNode* n) { return left ? n->Right : n->Left; };
        auto inner = [left](TPermaCacheNode* n) { return left ? n->Left : n->Right; };
        auto rotateToNode = [&](TPermaCacheNode* n) { left ? RotateLeft(n) : RotateRight(n); };
        auto rotateFromNode = [&](TPermaCacheNode* n) { left ? RotateRight(n) : RotateLeft(n); };
        TPermaCacheNode* sibling = outer(parent);
        // A red sibling is turned into a black one by a rotation, and the cases below need that.
        if (sibling->Color == ncRed) {
            sibling->Color = ncBlack;
            parent->Color = ncRed;
            rotateToNode(parent);
            sibling = outer(parent);
        }
        // A sibling with two black children is made red, and the shortage moves up to parent.
        if (sibling->Left->Color == ncBlack && sibling->Right->Color == ncBlack) {
            sibling->Color = ncRed;
            node = parent;
            continue;
        }
        if (outer(sibling)->Color == ncBlack) {
            inner(sibling)->Color = ncBlack;
            sibling->Color = ncRed;
            rotateFromNode(sibling);
            sibling = outer(parent);
        }
        sibling->Color = parent->Color;
        parent->Color = ncBlack;
        outer(sibling)->Color = ncBlack;
        rotateToNode(parent);
        // The last rotation ends the shortage, so the loop is left through the root.
        node = root_;
    }
    node->Color = ncBlack;
}

void TPermaCache::Clear()
{
    byKey_.clear();
    FreeSubtree(root_);
    // FreeSubtree lowers count_ once for each freed node, so it is 0 afterwards.
    root_ = Leaf();
}

void TPermaCache::FreeSubtree(TPermaCacheNode* node)
{
    if (node == Leaf())
        return;
    FreeSubtree(node->Left);
    FreeSubtree(node->Right);
    delete node;
    --count_;
}

TPermaObject* TPermaCache::Items(int index) const
{
    if (index >= count_)
        throw EPermaError(PermaMessage(permamsg::SIndexOutOfBounds, index));
    // Index 0 is the smallest key. The node's left size says how many keys come before it: with a
    // left size of 3, index 5 moves right as index 1.
    index = qMax(index, 0);  // a negative index gives the first object
    for (TPermaCacheNode* node = root_; node != Leaf();) {
        const int before = node->Left->Size;
        if (index == before)
            return node->Item;
        if (index < before) {
            node = node->Left;
        } else {
            index -= before + 1;
            node = node->Right;
        }
    }
    return nullptr;
}

void TPermaCache::ForEach(const TPermaObjectProc& proc) const
{
    if (!proc)
        return;
    TPermaCacheEnumerator enumerator(this);
    while (TPermaCacheNode* node = enumerator.Next())
        proc(node->Item);
}

TPermaCacheEnumerator::TPermaCacheEnumerator(const TPermaCache* cache) : cache_(cache)
{
    Reset();
}

void TPermaCacheEnumerator::Reset()
{
    // The leaf stands for "before the first node", and null for "past the end".
    node_ = cache_->Leaf();
}

bool TPermaCacheEnumerator::HasNext() const
{
    if (!node_)
        return false;
    if (node_ == cache_->Leaf())
        return cache_->Count() > 0;
    // The last node has the leaf as its successor, so nothing follows it.
    return cache_->Successor(node_) != cache_->Leaf();
}

TPermaCacheNode* TPermaCacheEnumerator::Next()
{
    if (!node_)
        return nullptr;
    // From the leaf, the first call goes to the minimum, or stays at the leaf on an empty tree and
    // then ends as null.
    if (node_ != cache_->Leaf())
        node_ = cache_->Successor(node_);
    else if (cache_->root_ != cache_->Leaf())
        node_ = cache_->Minimum(cache_->root_);
    if (node_ == cache_->Leaf())
        node_ = nullptr;
    return node_;
}

// TPermaObjectStore

namespace {

// Runs body; an error that is no EPermaError nor the silent abort becomes an EPermaError with
// the message made from format, the class name, the Id and the error's message.
template <class Body>
decltype(auto) Wrapped(const QString& format, TPermaObject* object, const QString& id, Body&& body)
{
    try {
        // The body's result is returned unchanged, so the wrapped body may yield a value or
        // nothing.
        return body();
    } catch (const Exception& e) {
        // Errors that must pass unchanged are rethrown as they are, and every other Exception is
        // wrapped with the class name and the Id.
        if (IsPassingError(e))
            throw;
        throw EPermaError(Format(format, {object->ClassName(), id, e.Message()}), &e);
    }
}

template <class Body>
decltype(auto) Wrapped(TPermaMessageText<QString, QString, QString> message, TPermaObject* object, const QString& id,
                       Body&& body)
{
    return Wrapped(PermaMessageText(message.Data()), object, id, std::forward<Body>(body));
}

}  // namespace

TPermaObjectStore::TPermaObjectStore() : cache_(std::make_unique<TPermaCache>()) {}
// Objects made for missing Ids may outlive the store (it is no client of the connector while
// its cache is empty), so they lose their connector here.
TPermaObjectStore::~TPermaObjectStore()
{
    AbandonCreated();
}

int TPermaObjectStore::Count() const
{
    return cache_->Count();
}

TPermaObject* TPermaObjectStore::GetItems(int index) const
{
    return cache_->Items(index);
}

TPermaObject* TPermaObjectStore::Find(const QString& objectId) const
{
    return cache_->Find(objectId);
}

QString TPermaObjectStore::GetDisplayName() const
{
    if (!connector_ || !objectClass_)
        return {};
    return connector_->Name() + ClassNameOf(objectClass_);
}

TPermaBroker* TPermaObjectStore::RequireBroker() const
{
    TPermaBroker* broker = connector_ ? connector_->Broker() : nullptr;
    if (!broker)
        throw EPermaError(PermaMessage(permamsg::SBrokerNotAssigned));
    return broker;
}

bool TPermaObjectStore::IsStoredObject(TPermaObject* object) const
{
    // Only objects whose metadata is stored go to the broker; the others are ignored by the calls
    // below.
    return object && object->Metadata()->IsStored();
}

void TPermaObjectStore::SetObjectClass(TPermaObjectClass value)
{
    objectClass_ = value;
    if (Collection())
        Collection()->Touch();
}

void TPermaObjectStore::CheckNoOtherInstance(TPermaObject* object, const QString& objectId) const
{
    TPermaObject* cached = cache_->Find(objectId);
    if (cached && cached != object)
        throw EPermaError(PermaMessage(permamsg::SAnotherInstance, object->ClassName(), objectId));
}

bool TPermaObjectStore::RetrieveObject(const QString& objectId, TPermaObject* object,
                                       TPermaAbstractObjectData* objectData)
{
    if (!IsStoredObject(object))
        return false;
    TPermaBroker* broker = RequireBroker();
    // The Id is normalised by the object first, so the cache check and the broker see the same
    // key.
    const QString id = object->ReformatID(objectId);
    return Wrapped(permamsg::SRetrieveError, object, id, [&] {
        CheckNoOtherInstance(object, id);
        const bool found = WithChangesDisabled(object, [&] {
            const bool retrieved = broker->RetrieveObject(object, id, caFail, objectData);
            // On failure the persistent id and the update count are cleared, so the object reads
            // as new.
            object->SetPersistentId(retrieved ? id : QString());
            if (!retrieved)
                object->SetUpdateCount(0);
            return retrieved;
        });
        // AddToCache raises when another instance already holds the key.
        if (found)
            AddToCache(object);
        return found;
    });
}

void TPermaObjectStore::StoreObject(TPermaObject* object, TPermaConflictAction conflictAction)
{
    if (!IsStoredObject(object))
        return;
    TPermaBroker* broker = RequireBroker();
    object->SetInUpdate(true);
    // The guard clears the in-update flag on every way out, including a thrown error.
    auto inUpdate = qScopeGuard([object] { object->SetInUpdate(false); });
    // A write the folder or the database refuses is met by the user at every confirmation: it is
    // said in the interface's language.
    Wrapped(VtPermaMessages::ERR_STORE_OBJECT(), object, object->Id(), [&] {
        CheckNoOtherInstance(object, object->Id());
        if (!broker->StoreObject(object, conflictAction))
            return;
        // Read before SetPersistentId changes the persistent id.
        const bool isNew = !object->IsPersistent();
        const bool idChanged = !isNew && object->IsIdChanged();
        // Removal looks the node up by the current persistent id, so it must happen while the old
        // key is still set; adding afterwards files it under the new one.
        if (idChanged)
            RemoveFromCache(object);
        object->SetPersistentId(object->Id());
        if (isNew || idChanged)
            AddToCache(object);
    });
}

bool TPermaObjectStore::DisposeObject(TPermaObject* object, TPermaConflictAction conflictAction)
{
    if (!IsStoredObject(object))
        return false;
    TPermaBroker* broker = RequireBroker();
    return Wrapped(permamsg::SDisposeError, object, object->Id(), [&] {
        const bool disposed = broker->DisposeObject(object, conflictAction);
        // The object leaves the cache and becomes new even when the broker reports that nothing
        // was disposed.
        RemoveFromCache(object);
        object->SetPersistentId(QString());
        object->SetUpdateCount(0);
        return disposed;
    });
}

void TPermaObjectStore::RefreshObject(TPermaObject* object)
{
    if (!IsStoredObject(object))
        return;
    TPermaBroker* broker = RequireBroker();
    // Captured before the call, so the lookup uses the key under which the object is cached.
    const QString id = object->PersistentId();
    Wrapped(permamsg::SRefreshError, object, object->Id(), [&] {
        if (broker->RetrieveObject(object, id, caFail, nullptr)) {
            object->SetPersistentId(id);
            return;
        }
        // Gone from the storage: the object becomes a new one.
        RemoveFromCache(object);
        object->ResetAttributes();
        object->SetPersistentId(QString());
        object->SetUpdateCount(0);
    });
}

void TPermaObjectStore::ObjectDestroyed(TPermaObject* object)
{
    if (!object)
        return;
    DropCreated(object);
    // Only persistent objects can be in the cache.
    if (object->IsPersistent())
        RemoveFromCache(object);
}

void TPermaObjectStore::AbandonObjects()
{
    // Each object leaves the cache as it loses its connector.
    std::vector<TPermaObject*> objects;
    // Copied first, because each SetConnector(nullptr) takes its object out of the cache and would
    // disturb the walk.
    objects.reserve(cache_->Count());
    cache_->ForEach([&](TPermaObject* object) { objects.push_back(object); });
    for (TPermaObject* object : objects)
        object->SetConnector(nullptr);
    AbandonCreated();
}

void TPermaObjectStore::AbandonCreated()
{
    // The keys are taken as a list before connectors are reset, and both maps are then emptied
    // together.
    const QList<TPermaObject*> objects = createdIds_.keys();
    for (TPermaObject* object : objects)
        object->SetConnector(nullptr);
    created_.clear();
    createdIds_.clear();
}

void TPermaObjectStore::ObjectLeft(TPermaObject* object)
{
    DropCreated(object);
    RemoveFromCache(object);
}

void TPermaObjectStore::AddToCache(TPermaObject* object)
{
    if (!cache_->Add(object))
        CheckNoOtherInstance(object, object->PersistentId());
    DropCreated(object);
    // The first cached object makes the store a client of the connector.
    if (connector_ && cache_->Count() == 1)
        connector_->RegisterClient(this);
}

void TPermaObjectStore::RemoveFromCache(TPermaObject* object)
{
    const int before = cache_->Count();
    cache_->Remove(object);
    // Unregisters only when this call emptied the cache; removing an object the cache did not hold
    // changes nothing.
    if (connector_ && before == 1 && cache_->Count() == 0)
        connector_->UnregisterClient(this);
}

void TPermaObjectStore::AddCreated(TPermaObject* object)
{
    // created_ maps Id to object and createdIds_ maps object to Id; dropping first ensures an
    // object added again under a new Id leaves no entry under its old one.
    DropCreated(object);
    created_.insert(object->Id(), object);
    createdIds_.insert(object, object->Id());
}

TPermaObject* TPermaObjectStore::FindCreated(const QString& objectId)
{
    TPermaObject* object = created_.value(objectId);
    // An entry is stale once its object is persistent or carries another Id; it is dropped and no
    // object is returned.
    if (object && (object->IsPersistent() || object->Id() != objectId)) {
        DropCreated(object);
        return nullptr;
    }
    return object;
}

void TPermaObjectStore::DropCreated(TPermaObject* object)
{
    const auto it = createdIds_.constFind(object);
    if (it == createdIds_.constEnd())
        return;
    // The Id recorded when the object was added is used, since the object's current Id may differ.
    created_.remove(it.value());
    createdIds_.erase(it);
}

// TPermaObjectStores

TPermaObjectStores::TPermaObjectStores() : TPermaCollection(CollectionItemClass<TPermaObjectStore>()) {}

TPermaObjectStore* TPermaObjectStores::AddObjectStore()
{
    return static_cast<TPermaObjectStore*>(Add());
}

TPermaObjectStore* TPermaObjectStores::FindObjectStore(TPermaObjectClass objectClass) const
{
    // The map is rebuilt only when the collection's version has changed since the last build.
    if (byClassVersion_ != Version()) {
        byClass_.clear();
        // Walking from the last item to the first makes the lowest index win for a class that
        // appears twice: with stores 0 and 2 for one class, store 0 is inserted last and is found.
        for (int i = Count() - 1; i >= 0; --i)
            byClass_.insert(Items(i)->ObjectClass(), Items(i));
        byClassVersion_ = Version();
    }
    return byClass_.value(objectClass);
}

}  // namespace corvix
