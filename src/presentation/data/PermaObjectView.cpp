/*
 * Keeps an ordered sequence of objects in a tree that holds no keys, only subtree sizes, so an
 * index is found by descending on left-subtree sizes. Random priorities are kept in heap order,
 * with a parent above its children, to keep the tree balanced. Assign builds a balanced tree in
 * one block, and Insert and Remove splice single nodes through Split and Merge, recycling freed
 * nodes via free_. nodes_ maps each object to one node, and duplicates_ decides whether lookups
 * may trust that map.
 */
#include "PermaObjectView.h"

#include "PermaElements.h"

#include <limits>
#include <utility>

namespace corvix {

// Must run after any change of a node's children: the count is recomputed and the children's
// Parent points back here, which IndexOfNode and Remove rely on; the node's own Parent is left to
// the caller.
void TPermaObjectView::Update(TNode* node)
{
    node->Size = 1 + SizeOf(node->Left) + SizeOf(node->Right);
    if (node->Left)
        node->Left->Parent = node;
    if (node->Right)
        node->Right->Parent = node;
}

int TPermaObjectView::IndexOfNode(const TNode* node)
{
    // Climbing up, each arrival from a right child puts the parent and its left subtree before the
    // node: a right child with no left subtree, under a root whose left subtree holds 3, has index
    // 0 + 3 + 1 = 4.
    int index = SizeOf(node->Left);
    for (const TNode* parent = node->Parent; parent; node = parent, parent = parent->Parent)
        if (parent->Right == node)
            index += SizeOf(parent->Left) + 1;
    return index;
}

void TPermaObjectView::FreeReferences(TNode* node)
{
    // An explicit stack rather than recursion; only references are deleted, because the nodes go
    // with their blocks.
    std::vector<TNode*> pending;
    if (node)
        pending.push_back(node);
    while (!pending.empty()) {
        TNode* current = pending.back();
        pending.pop_back();
        if (current->Left)
            pending.push_back(current->Left);
        if (current->Right)
            pending.push_back(current->Right);
        delete std::exchange(current->Reference, nullptr);
    }
}

TPermaObjectView::TNode* TPermaObjectView::NewNode(TObject* object, TPermaObjectReference* reference)
{
    TNode* node = nullptr;
    if (!free_.empty()) {
        node = free_.back();
        free_.pop_back();
        *node = TNode();
    } else {
        // A block of one node, so the addresses of existing nodes never move.
        blocks_.push_back(std::make_unique<TNode[]>(1));
        node = blocks_.back().get();
    }
    node->Object = object;
    node->Reference = reference;
    node->Priority = NextPriority();
    return node;
}

void TPermaObjectView::Clear()
{
    // References go first while the tree is reachable; clearing blocks_ destroys every node, so
    // free_ and nodes_, which point into them, are emptied too.
    FreeReferences(std::exchange(root_, nullptr));
    blocks_.clear();
    free_.clear();
    nodes_.clear();
    duplicates_ = 0;
}

std::uint32_t TPermaObjectView::NextPriority()
{
    // Xorshift on 32 bits; from a nonzero seed it never reaches zero.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return seed_;
}

TPermaObjectView::TNode* TPermaObjectView::Build(int first, int last, int depth, int height, std::vector<TNode*>& nodes)
{
    if (first > last)
        return nullptr;
    const int mid = first + (last - first) / 2;
    TNode* node = nodes[size_t(mid)];
    // Priorities fall with the depth, each level in a band of its own, so that the balanced tree
    // is a heap of them and later insertions find their level as in any randomized tree.
    const std::uint32_t band = std::numeric_limits<std::uint32_t>::max() / std::uint32_t(height + 1);
    // Worked: for 3 nodes height is 2 and band is 4294967295 / 3 = 1431655765, so the root gets a
    // priority in [2·band, 3·band) and its children one in [band, 2·band); depth stays below
    // height, so no priority leaves 32 bits.
    node->Priority = band * std::uint32_t(height - depth) + NextPriority() % band;
    node->Left = Build(first, mid - 1, depth + 1, height, nodes);
    node->Right = Build(mid + 1, last, depth + 1, height, nodes);
    Update(node);
    return node;
}

void TPermaObjectView::Assign(const std::vector<TObject*>& objects,
                              const std::vector<TPermaObjectReference*>& references)
{
    Clear();
    std::vector<TNode*> nodes;
    nodes.reserve(objects.size());
    nodes_.reserve(qsizetype(objects.size()));
    if (!objects.empty())
        blocks_.push_back(std::make_unique<TNode[]>(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i) {
        TNode* node = &blocks_.back()[i];
        node->Object = objects[i];
        // The view owns the references given; a missing one leaves the node without one.
        node->Reference = i < references.size() ? references[i] : nullptr;
        nodes.push_back(node);
        // Only the first node of each object enters the hash; every repeat is counted.
        if (nodes_.contains(node->Object))
            ++duplicates_;
        else
            nodes_.insert(node->Object, node);
    }
    int height = 0;
    // Height is the bit count of the size: 3 nodes give 2, 4 give 3.
    while ((size_t(1) << height) <= nodes.size())
        ++height;
    root_ = Build(0, int(nodes.size()) - 1, 0, height, nodes);
    if (root_)
        root_->Parent = nullptr;
}

const TPermaObjectView::TNode* TPermaObjectView::At(int index) const
{
    const TNode* node = root_;
    // Any index outside 0..Count()-1, negative ones included, ends at a null child.
    while (node) {
        const int left = SizeOf(node->Left);
        if (index < left) {
            node = node->Left;
        } else if (index == left) {
            return node;
        } else {
            index -= left + 1;
            node = node->Right;
        }
    }
    return nullptr;
}

void TPermaObjectView::Split(TNode* node, int count, TNode*& left, TNode*& right)
{
    if (!node) {
        left = right = nullptr;
        return;
    }
    // Split pieces are written straight into the node's child links; the roots' Parent is left to
    // the caller.
    if (SizeOf(node->Left) >= count) {
        Split(node->Left, count, left, node->Left);
        right = node;
    } else {
        Split(node->Right, count - SizeOf(node->Left) - 1, node->Right, right);
        left = node;
    }
    Update(node);
}

TPermaObjectView::TNode* TPermaObjectView::Merge(TNode* left, TNode* right)
{
    // Every node of left must precede every node of right; the higher priority becomes the root.
    if (!left)
        return right;
    if (!right)
        return left;
    if (left->Priority > right->Priority) {
        left->Right = Merge(left->Right, right);
        Update(left);
        return left;
    }
    right->Left = Merge(left, right->Left);
    Update(right);
    return right;
}

void TPermaObjectView::Insert(int index, TObject* object, TPermaObjectReference* reference)
{
    TNode* node = NewNode(object, reference);
    // Down to the first node of a lower priority on the way to the index: the new node takes its
    // place, with what was there split around it.
    TNode** link = &root_;
    TNode* parent = nullptr;
    while (*link && (*link)->Priority > node->Priority) {
        TNode* current = *link;
        // The new node will end below this one, so the count grows on the way down.
        ++current->Size;
        parent = current;
        const int left = SizeOf(current->Left);
        if (index <= left) {
            link = &current->Left;
        } else {
            index -= left + 1;
            link = &current->Right;
        }
    }
    // What was at this link has no higher priority, so it is split at the remaining local index
    // around the new node.
    Split(*link, index, node->Left, node->Right);
    Update(node);
    node->Parent = parent;
    *link = node;
    if (nodes_.contains(object))
        ++duplicates_;
    else
        nodes_.insert(object, node);
}

int TPermaObjectView::IndexOf(TObject* object) const
{
    if (duplicates_ == 0) {
        const TNode* node = nodes_.value(object);
        return node ? IndexOfNode(node) : -1;
    }
    // With any duplicate the hash may point at a later copy, so the first index is found by
    // walking every index.
    for (int i = 0; i < Count(); ++i)
        if (At(i)->Object == object)
            return i;
    return -1;
}

int TPermaObjectView::Remove(TObject* object)
{
    const int index = IndexOf(object);
    if (index < 0)
        return -1;
    // With duplicates, the node at the first index, which may differ from the one in the hash.
    TNode* middle = duplicates_ == 0 ? nodes_.value(object) : const_cast<TNode*>(At(index));
    // Its children, joined, take its place; the nodes above count one less.
    TNode* joined = Merge(middle->Left, middle->Right);
    TNode* parent = middle->Parent;
    if (joined)
        joined->Parent = parent;
    if (!parent)
        root_ = joined;
    else if (parent->Left == middle)
        parent->Left = joined;
    else
        parent->Right = joined;
    for (; parent; parent = parent->Parent)
        --parent->Size;
    nodes_.remove(object);
    if (duplicates_ > 0) {
        // Another node of the same object takes its place in the hash.
        const int other = IndexOf(object);
        if (other >= 0) {
            --duplicates_;
            nodes_.insert(object, const_cast<TNode*>(At(other)));
        }
    }
    // The node waits in free_ for NewNode; its owned reference is deleted now.
    delete std::exchange(middle->Reference, nullptr);
    free_.push_back(middle);
    return index;
}

int TPermaObjectView::SortedPosition(const TCompareWith& compareWith) const
{
    int offset = 0;
    const TNode* node = root_;
    while (node) {
        // Negative means the node sorts before, so the search counts it with its left subtree and
        // goes right: placing D among A, C, E, C gives offset 2 and E sends it left, so 2 is
        // returned. Among equal nodes the first met on the path answers.
        const int compare = compareWith(node->Object);
        if (compare == 0)
            return offset + SizeOf(node->Left);
        if (compare < 0) {
            offset += SizeOf(node->Left) + 1;
            node = node->Right;
        } else {
            node = node->Left;
        }
    }
    return offset;
}

}  // namespace corvix
