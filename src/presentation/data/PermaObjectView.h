#pragma once

// The view of an accessor: its objects in their own order, as a balanced tree that counts the
// objects under each node, so that reading, inserting and removing at an index, finding the
// index of an object and finding the sorted place of an object each take O(log n). A hash goes
// from each object to its node. A node may own a reference to its object.

#include <QHash>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace corvix {

class TObject;
class TPermaObjectReference;

class TPermaObjectView {
public:
    struct TNode {
        TObject* Object = nullptr;
        TPermaObjectReference* Reference = nullptr;  // owned
        TNode* Left = nullptr;
        TNode* Right = nullptr;
        TNode* Parent = nullptr;
        std::uint32_t Priority = 0;
        int Size = 1;
    };
    // Negative when `other` sorts before the object being placed, 0 when equal, positive after.
    using TCompareWith = std::function<int(TObject* other)>;

    TPermaObjectView() = default;
    TPermaObjectView(const TPermaObjectView&) = delete;
    TPermaObjectView& operator=(const TPermaObjectView&) = delete;
    ~TPermaObjectView() { Clear(); }

    int Count() const { return root_ ? root_->Size : 0; }
    void Clear();
    // Replaces the contents with the objects in this order, each with its reference (or none).
    void Assign(const std::vector<TObject*>& objects, const std::vector<TPermaObjectReference*>& references);
    const TNode* At(int index) const;
    void Insert(int index, TObject* object, TPermaObjectReference* reference);
    // The index of the (first) node of the object, or -1.
    int IndexOf(TObject* object) const;
    // Removes the node of the object; its former index, or -1.
    int Remove(TObject* object);
    // The place of an object by the comparison: the index of a node that compares equal, else
    // the index before which it goes.
    int SortedPosition(const TCompareWith& compareWith) const;

private:
    static int SizeOf(const TNode* node) { return node ? node->Size : 0; }
    static void Update(TNode* node);
    static int IndexOfNode(const TNode* node);
    // Deletes the references of the tree's nodes.
    static void FreeReferences(TNode* node);
    // A node from the free ones, else a new one.
    TNode* NewNode(TObject* object, TPermaObjectReference* reference);
    // Splits into the first `count` nodes and the rest.
    static void Split(TNode* node, int count, TNode*& left, TNode*& right);
    static TNode* Merge(TNode* left, TNode* right);
    TNode* Build(int first, int last, int depth, int height, std::vector<TNode*>& nodes);
    std::uint32_t NextPriority();

    TNode* root_ = nullptr;
    // The nodes live in blocks (one per bulk build, single ones for insertions); removed nodes wait
    // in the free list for the next insertion.
    std::vector<std::unique_ptr<TNode[]>> blocks_;
    std::vector<TNode*> free_;
    QHash<TObject*, TNode*> nodes_;
    // An object held twice makes the hash answer for one of its nodes only: then the lookups walk.
    int duplicates_ = 0;
    std::uint32_t seed_ = 2463534242u;
};

}  // namespace corvix
