#include "DBClient.h"

#include "Files.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>

namespace corvix {

struct TCdsRecord {
    int Id = 0;
    int Slot = -1;  // its place in the store's pool (reused once the record leaves)
    TUpdateStatus Status = usUnmodified;
    QVector<QVariant> Values;
    QVector<QVariant> Original;   // the values before the logged change (modified, deleted)
    TCdsRecord* Prior = nullptr;  // the natural (insertion) order of the store
    TCdsRecord* Next = nullptr;
};

// The leading key field of a record as a number ordered as the field values compare, when it is
// an integer or a float (other values have none and compare through the record).
struct TKeyPrefix {
    enum TKind : quint8 { kNone, kInteger, kFloat } Kind = kNone;
    qint64 Value = 0;

    static TKeyPrefix Of(const QVariant& v)
    {
        switch (v.typeId()) {
        case QMetaType::Int: return {kInteger, *static_cast<const int*>(v.constData())};
        case QMetaType::LongLong: return {kInteger, *static_cast<const qlonglong*>(v.constData())};
        case QMetaType::Double: {
            const double d = *static_cast<const double*>(v.constData());
            if (d != d)
                return {};
            qint64 bits = 0;
            const double plain = d == 0 ? 0.0 : d;  // -0 equals 0
            memcpy(&bits, &plain, sizeof bits);
            return {kFloat, bits < 0 ? bits ^ std::numeric_limits<qint64>::max() : bits};
        }
        default: return {};
        }
    }
    // The prefix of the value in a slot of the values (none for a slot they lack).
    static TKeyPrefix OfSlot(const QVector<QVariant>& values, int slot)
    {
        return slot >= 0 && slot < values.size() ? Of(values[slot]) : TKeyPrefix{};
    }
    // -1, 0 or 1, or 2 when the prefixes cannot tell.
    static int Compare(const TKeyPrefix& a, const TKeyPrefix& b)
    {
        if (a.Kind == kNone || a.Kind != b.Kind)
            return 2;
        return a.Value < b.Value ? -1 : (a.Value > b.Value ? 1 : 0);
    }
};

namespace {

bool IsXmlFileName(const QString& fileName)
{
    return QFileInfo(fileName).suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0;
}

bool IsTextType(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

// -1, 0 or 1 as x is below, equal to or above y.
template <typename T>
int Order(const T& x, const T& y)
{
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

// Where a record sits in a view's tree, while the tree does not change.
struct TCdsViewSpot {
    const void* Leaf = nullptr;
    int At = 0;
    quint64 Changes = 0;
};

// The records a cursor shows, in its order: a B+-tree by position whose inner nodes keep each
// child's record count and first record beside the child, so that a record's place, the record
// at a place, inserting, erasing and the partition point of an order all take O(log n) with a
// few nodes touched. Stepping to a neighbouring place stays in the last leaf visited. Emptied
// nodes leave the tree; nodes are not merged. Each record's leaf is found by its slot in the
// store. The key indexes of the store are views too, in the order of their keys.
class TCdsView {
public:
    int Size() const { return size_; }
    bool Contains(const TCdsRecord* record) const { return LeafOf(record) != nullptr; }

    TCdsRecord* At(int index) const
    {
        if (index < 0 || index >= Size())
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
        if (!last_ || index < lastStart_ || index >= lastEnd_) {
            // Down by the counts, without reading the leaf's own header.
            const Node* node = root_.get();
            int start = 0;
            int count = size_;
            for (int level = height_; level > 0; --level) {
                const auto& inner = static_cast<const Inner&>(*node);
                int k = 0;
                while (index - start >= inner.Counts[k])
                    start += inner.Counts[k++];
                count = inner.Counts[k];
                node = inner.Children[k].get();
            }
            last_ = static_cast<const Leaf*>(node);
            lastStart_ = start;
            lastEnd_ = start + count;
            __builtin_prefetch(last_->Hints[index - lastStart_]);
        }
        return last_->Items[index - lastStart_];
    }

    // The record's place, or -1 when the view does not hold it.
    int IndexOf(const TCdsRecord* record) const
    {
        const Leaf* leaf = LeafOf(record);
        if (!leaf)
            return -1;
        int index = static_cast<int>(std::find(leaf->Items, leaf->Items + leaf->N, record) - leaf->Items);
        for (const Node* node = leaf; node->Parent; node = node->Parent) {
            const Inner& parent = *node->Parent;
            const int k = parent.SlotOf(node);
            index = std::accumulate(parent.Counts, parent.Counts + k, index);
        }
        return index;
    }

    // The number of leading records for which before(record, its leading key field) holds (the
    // view being partitioned by it).
    template <typename Pred>
    int CountWhile(Pred before) const
    {
        if (!root_ || Size() == 0 || !before(First(*root_), FirstKey(*root_)))
            return 0;
        int count = 0;
        const Node* node = root_.get();
        while (!node->IsLeaf) {
            // The last child whose first record still comes before.
            const auto& inner = static_cast<const Inner&>(*node);
            const int k =
                FirstFailing(1, inner.N, [&](int i) { return before(inner.Firsts[i], inner.FirstKeys[i]); }) - 1;
            count = std::accumulate(inner.Counts, inner.Counts + k, count);
            node = inner.Children[k].get();
        }
        const auto& leaf = static_cast<const Leaf&>(*node);
        return count + FirstFailing(0, leaf.N, [&](int i) { return before(leaf.Items[i], leaf.Keys[i]); });
    }

    void Insert(int index, TCdsRecord* record)
    {
        ++changes_;
        last_ = nullptr;
        if (!root_)
            root_ = std::make_unique<Leaf>();
        Node* node = root_.get();
        while (!node->IsLeaf) {
            auto& inner = static_cast<Inner&>(*node);
            int k = 0;
            while (k < inner.N - 1 && index > inner.Counts[k])
                index -= inner.Counts[k++];
            ++inner.Counts[k];
            node = inner.Children[k].get();
        }
        auto* leaf = static_cast<Leaf*>(node);
        std::copy_backward(leaf->Items + index, leaf->Items + leaf->N, leaf->Items + leaf->N + 1);
        std::copy_backward(leaf->Keys + index, leaf->Keys + leaf->N, leaf->Keys + leaf->N + 1);
        std::copy_backward(leaf->Hints + index, leaf->Hints + leaf->N, leaf->Hints + leaf->N + 1);
        leaf->Items[index] = record;
        leaf->Hints[index] = record->Values.constData();
        leaf->Keys[index] = KeyOf(record);
        ++leaf->N;
        SetLeaf(record, leaf);
        ++size_;
        if (index == 0)
            FirstChanged(leaf);
        if (leaf->N > kMax)
            Split(leaf);
    }

    // Fetches ahead of a walk on from the place (just read by At).
    void FetchAhead(int index) const
    {
        if (last_ && index >= lastStart_ && index < lastEnd_)
            FetchAhead(*last_, index - lastStart_);
    }

    TCdsViewSpot SpotOf(int index) const
    {
        At(index);
        return {last_, index - lastStart_, changes_};
    }

    // Takes the record out; a spot of it taken since the last change spares looking its leaf up.
    void Erase(const TCdsRecord* record, const TCdsViewSpot* spot = nullptr)
    {
        const bool known = spot && spot->Leaf && spot->Changes == changes_ &&
                           static_cast<const Leaf*>(spot->Leaf)->Items[spot->At] == record;
        Leaf* leaf = known ? static_cast<Leaf*>(const_cast<void*>(spot->Leaf)) : LeafOf(record);
        if (!leaf)
            return;
        ++changes_;
        last_ = nullptr;
        SetLeaf(record, nullptr);
        --size_;
        const int at =
            known ? spot->At : static_cast<int>(std::find(leaf->Items, leaf->Items + leaf->N, record) - leaf->Items);
        std::copy(leaf->Items + at + 1, leaf->Items + leaf->N, leaf->Items + at);
        std::copy(leaf->Keys + at + 1, leaf->Keys + leaf->N, leaf->Keys + at);
        std::copy(leaf->Hints + at + 1, leaf->Hints + leaf->N, leaf->Hints + at);
        --leaf->N;
        for (Node* node = leaf; node->Parent; node = node->Parent)
            --node->Parent->Counts[node->Parent->SlotOf(node)];
        if (leaf->N == 0)
            RemoveEmpty(leaf);
        else if (at == 0)
            FirstChanged(leaf);
    }

    // Replaces the contents by the records in that order, in O(n).
    void Assign(const std::vector<TCdsRecord*>& records)
    {
        Clear();
        std::vector<std::unique_ptr<Node>> level;
        for (size_t i = 0; i < records.size(); i += kFill) {
            auto leaf = std::make_unique<Leaf>();
            leaf->N = static_cast<int>(std::min<size_t>(kFill, records.size() - i));
            std::copy_n(records.begin() + i, leaf->N, leaf->Items);
            for (int j = 0; j < leaf->N; ++j) {
                SetLeaf(leaf->Items[j], leaf.get());
                leaf->Keys[j] = KeyOf(leaf->Items[j]);
                leaf->Hints[j] = leaf->Items[j]->Values.constData();
            }
            level.push_back(std::move(leaf));
        }
        while (level.size() > 1) {
            std::vector<std::unique_ptr<Node>> upper;
            for (size_t i = 0; i < level.size(); i += kFill) {
                auto inner = std::make_unique<Inner>();
                for (size_t j = i; j < level.size() && j < i + kFill; ++j)
                    inner->Append(std::move(level[j]));
                upper.push_back(std::move(inner));
            }
            level = std::move(upper);
            ++height_;
        }
        if (!level.empty())
            root_ = std::move(level.front());
        size_ = static_cast<int>(records.size());
    }

    // The field slot whose values the view holds beside its records (-1: none).
    void SetKeySlot(int slot) { keySlot_ = slot; }
    // The record's leading key field, as the view holds it.
    TKeyPrefix KeyOf(const TCdsRecord* record) const { return TKeyPrefix::OfSlot(record->Values, keySlot_); }

    void Clear()
    {
        root_.reset();
        leafOf_.clear();
        size_ = 0;
        height_ = 0;
        last_ = nullptr;
        ++changes_;
    }

    // The leading key field of the record at a place, as the view holds it.
    TKeyPrefix KeyAt(int index) const
    {
        At(index);
        return last_->Keys[index - lastStart_];
    }

    template <typename Fn>
    void ForEach(Fn fn) const
    {
        if (root_)
            Visit(*root_, fn);
    }

    // The place of the first record for which pred holds, or Size().
    template <typename Pred>
    int FindIndex(Pred pred) const
    {
        int index = 0;
        if (root_)
            Find(*root_, pred, index);
        return index;
    }

private:
    static constexpr int kMax = 64;   // records of a leaf, children of an inner node
    static constexpr int kFill = 48;  // filled by Assign, leaving room to insert
    struct Inner;
    struct Node {
        explicit Node(bool leaf) : IsLeaf(leaf) {}
        virtual ~Node() = default;
        const bool IsLeaf;
        Inner* Parent = nullptr;
        int N = 0;
    };
    struct Leaf : Node {
        Leaf() : Node(true) {}
        TCdsRecord* Items[kMax + 1];
        const void* Hints[kMax + 1];  // the items' values when placed: fetched beside the record
        TKeyPrefix Keys[kMax + 1];    // the items' leading key fields
    };
    struct Inner : Node {
        Inner() : Node(false) {}
        int Counts[kMax + 1];
        TCdsRecord* Firsts[kMax + 1];
        TKeyPrefix FirstKeys[kMax + 1];
        std::unique_ptr<Node> Children[kMax + 1];

        int SlotOf(const Node* child) const
        {
            int k = 0;
            while (Children[k].get() != child)
                ++k;
            return k;
        }
        void Append(std::unique_ptr<Node> child) { Put(N, std::move(child)); }
        // Puts a child at slot k, moving the later ones up.
        void Put(int k, std::unique_ptr<Node> child)
        {
            std::move_backward(Children + k, Children + N, Children + N + 1);
            std::copy_backward(Counts + k, Counts + N, Counts + N + 1);
            std::copy_backward(Firsts + k, Firsts + N, Firsts + N + 1);
            std::copy_backward(FirstKeys + k, FirstKeys + N, FirstKeys + N + 1);
            child->Parent = this;
            Counts[k] = CountOf(*child);
            Firsts[k] = First(*child);
            FirstKeys[k] = FirstKey(*child);
            Children[k] = std::move(child);
            ++N;
        }
        std::unique_ptr<Node> Take(int k)
        {
            std::unique_ptr<Node> child = std::move(Children[k]);
            std::move(Children + k + 1, Children + N, Children + k);
            std::copy(Counts + k + 1, Counts + N, Counts + k);
            std::copy(Firsts + k + 1, Firsts + N, Firsts + k);
            std::copy(FirstKeys + k + 1, FirstKeys + N, FirstKeys + k);
            --N;
            return child;
        }
    };

    // The first i of [lo, hi) for which holds(i) fails, holds being true on a prefix of them.
    template <typename Holds>
    static int FirstFailing(int lo, int hi, Holds holds)
    {
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (holds(mid))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    static int CountOf(const Node& node)
    {
        if (node.IsLeaf)
            return node.N;
        const auto& inner = static_cast<const Inner&>(node);
        return std::accumulate(inner.Counts, inner.Counts + inner.N, 0);
    }

    static TCdsRecord* First(const Node& node)
    {
        if (node.N == 0)
            return nullptr;
        return node.IsLeaf ? static_cast<const Leaf&>(node).Items[0] : static_cast<const Inner&>(node).Firsts[0];
    }
    static TKeyPrefix FirstKey(const Node& node)
    {
        if (node.N == 0)
            return {};
        return node.IsLeaf ? static_cast<const Leaf&>(node).Keys[0] : static_cast<const Inner&>(node).FirstKeys[0];
    }

    Leaf* LeafOf(const TCdsRecord* record) const
    {
        const size_t slot = static_cast<size_t>(record->Slot);
        return slot < leafOf_.size() ? leafOf_[slot] : nullptr;
    }
    void SetLeaf(const TCdsRecord* record, Leaf* leaf)
    {
        const size_t slot = static_cast<size_t>(record->Slot);
        if (slot >= leafOf_.size())
            leafOf_.resize(slot + 1);
        leafOf_[slot] = leaf;
    }

    // The node's first record changed: the parents' copies follow.
    static void FirstChanged(Node* node)
    {
        for (; node->Parent; node = node->Parent) {
            const int k = node->Parent->SlotOf(node);
            node->Parent->Firsts[k] = First(*node);
            node->Parent->FirstKeys[k] = FirstKey(*node);
            if (k != 0)
                break;
        }
    }

    // Moves the upper half of an overfull node into a new sibling after it.
    void Split(Node* node)
    {
        std::unique_ptr<Node> sibling;
        const int keep = node->N / 2;
        if (node->IsLeaf) {
            auto* leaf = static_cast<Leaf*>(node);
            auto right = std::make_unique<Leaf>();
            right->N = leaf->N - keep;
            std::copy(leaf->Items + keep, leaf->Items + leaf->N, right->Items);
            std::copy(leaf->Keys + keep, leaf->Keys + leaf->N, right->Keys);
            std::copy(leaf->Hints + keep, leaf->Hints + leaf->N, right->Hints);
            for (int j = 0; j < right->N; ++j)
                SetLeaf(right->Items[j], right.get());
            leaf->N = keep;
            sibling = std::move(right);
        } else {
            auto* inner = static_cast<Inner*>(node);
            auto right = std::make_unique<Inner>();
            while (inner->N > keep)
                right->Put(0, inner->Take(inner->N - 1));
            sibling = std::move(right);
        }
        if (!node->Parent) {
            auto root = std::make_unique<Inner>();
            root->Append(std::move(root_));
            root_ = std::move(root);
            ++height_;
        }
        Inner* parent = node->Parent;
        const int k = parent->SlotOf(node);
        parent->Counts[k] = CountOf(*node);
        parent->Put(k + 1, std::move(sibling));
        if (parent->N > kMax)
            Split(parent);
    }

    // Takes an emptied node out of the tree, with the parents it empties.
    void RemoveEmpty(Node* node)
    {
        while (node->Parent && node->N == 0) {
            Inner* parent = node->Parent;
            const int k = parent->SlotOf(node);
            parent->Take(k);
            if (k == 0 && parent->N > 0)
                FirstChanged(parent);
            node = parent;
        }
        if (node == root_.get() && node->N == 0) {
            root_.reset();
            height_ = 0;
            return;
        }
        // A root with one child gives way to it.
        while (!root_->IsLeaf && root_->N == 1) {
            std::unique_ptr<Node> child = static_cast<Inner&>(*root_).Take(0);
            child->Parent = nullptr;
            root_ = std::move(child);
            --height_;
        }
    }

    // Fetches ahead of a walk through a leaf: the record kAhead places on, and the values of the
    // record half as far, whose record was fetched that many steps before.
    static constexpr int kAhead = 8;
    static void FetchAhead(const Leaf& leaf, int j)
    {
        if (j + kAhead < leaf.N)
            __builtin_prefetch(leaf.Items[j + kAhead]);
        if (j + kAhead / 2 < leaf.N)
            __builtin_prefetch(leaf.Items[j + kAhead / 2]->Values.constData());
    }

    template <typename Fn>
    static void Visit(const Node& node, Fn& fn)
    {
        if (node.IsLeaf) {
            const auto& leaf = static_cast<const Leaf&>(node);
            for (int j = 0; j < leaf.N; ++j) {
                FetchAhead(leaf, j);
                fn(leaf.Items[j]);
            }
            return;
        }
        const auto& inner = static_cast<const Inner&>(node);
        for (int k = 0; k < inner.N; ++k)
            Visit(*inner.Children[k], fn);
    }

    template <typename Pred>
    static bool Find(const Node& node, Pred& pred, int& index)
    {
        if (node.IsLeaf) {
            const auto& leaf = static_cast<const Leaf&>(node);
            for (int j = 0; j < leaf.N; ++j) {
                FetchAhead(leaf, j);
                if (pred(leaf.Items[j])) {
                    index += j;
                    return true;
                }
            }
            index += leaf.N;
            return false;
        }
        const auto& inner = static_cast<const Inner&>(node);
        for (int k = 0; k < inner.N; ++k)
            if (Find(*inner.Children[k], pred, index))
                return true;
        return false;
    }

    std::unique_ptr<Node> root_;
    int size_ = 0;
    int keySlot_ = -1;
    std::vector<Leaf*> leafOf_;           // by the records' slots
    int height_ = 0;                      // the levels of inner nodes
    mutable const Leaf* last_ = nullptr;  // the leaf of the last At, and the places it spans
    mutable int lastStart_ = 0;
    mutable int lastEnd_ = 0;
    quint64 changes_ = 0;  // counts the changes of the tree's shape
};

// The live records of a table in the order of a unique index's key, for the key check: a view
// whose records of equal keys (a violation being refused) follow their ids.
struct TCdsKeyIndex {
    explicit TCdsKeyIndex(TClientDataSet::TIndexOrder order) : Order(std::move(order))
    {
        Records.SetKeySlot(Order.Slots.value(0, -1));
    }
    // The order of the first `count` key fields of two records: by their leading fields held
    // beside them, then by the records' values.
    static int CompareKeyed(const TClientDataSet::TIndexOrder& order, const TKeyPrefix& pa, const QVector<QVariant>& a,
                            const TKeyPrefix& pb, const QVector<QVariant>& b, int count)
    {
        int c = count > 0 ? TKeyPrefix::Compare(pa, pb) : 0;
        if (c == 2)
            return TClientDataSet::CompareKeys(order, a, b, count);
        if (order.Descending.value(0))
            c = -c;
        return c != 0 || count <= 1 ? c : TClientDataSet::CompareKeys(order, a, b, count);
    }
    // True when a record other than self has the key of the values among records in the order.
    static bool Holds(const TClientDataSet::TIndexOrder& order, const TCdsView& records,
                      const QVector<QVariant>& values, const TCdsRecord* self)
    {
        const TKeyPrefix key = TKeyPrefix::OfSlot(values, order.Slots.value(0, -1));
        const int count = order.Slots.size();
        const int first = records.CountWhile([&](const TCdsRecord* r, const TKeyPrefix& p) {
            return CompareKeyed(order, p, r->Values, key, values, count) < 0;
        });
        for (int i = first; i < records.Size(); ++i) {
            const TCdsRecord* record = records.At(i);
            if (CompareKeyed(order, records.KeyAt(i), record->Values, key, values, count) != 0)
                return false;
            if (record != self)
                return true;
        }
        return false;
    }
    void Insert(TCdsRecord* record)
    {
        const TKeyPrefix key = Records.KeyOf(record);
        Records.Insert(Records.CountWhile([&](const TCdsRecord* r, const TKeyPrefix& p) {
            const int c = CompareKeyed(Order, p, r->Values, key, record->Values, Order.Slots.size());
            return c < 0 || (c == 0 && r->Id < record->Id);
        }),
                       record);
    }
    // Makes the index of the live records at once.
    void Assign(std::vector<TCdsRecord*> records)
    {
        std::sort(records.begin(), records.end(), [this](const TCdsRecord* a, const TCdsRecord* b) {
            const int c = TClientDataSet::CompareKeys(Order, a->Values, b->Values, Order.Slots.size());
            return c != 0 ? c < 0 : a->Id < b->Id;
        });
        Records.Assign(records);
    }

    TClientDataSet::TIndexOrder Order;
    TCdsView Records;
};

// The records of a table, shared by the cursors cloned from it, in a pool of fixed blocks (a
// freed slot is used again) and linked in their natural (insertion) order; deleted ones stay
// while their delete is logged. The key indexes are made on the first key check and follow
// every change of a live record's values.
struct TCdsStore {
    QHash<int, TCdsRecord*> ById;
    std::map<QVector<int>, std::unique_ptr<TCdsKeyIndex>> KeyIndexes;
    int NextId = 1;
    int Lcid = 0;
    QList<TClientDataSet*> Cursors;

    TCdsStore() = default;
    TCdsStore(const TCdsStore&) = delete;
    TCdsStore& operator=(const TCdsStore&) = delete;

    // The records in natural order; erasing the record at hand is allowed while walking.
    class TIterator {
    public:
        explicit TIterator(TCdsRecord* record) : record_(record), next_(record ? record->Next : nullptr) {}
        TCdsRecord* operator*() const { return record_; }
        TIterator& operator++()
        {
            record_ = next_;
            next_ = record_ ? record_->Next : nullptr;
            return *this;
        }
        bool operator!=(const TIterator& other) const { return record_ != other.record_; }

    private:
        TCdsRecord* record_;
        TCdsRecord* next_;
    };
    struct TRange {
        TCdsRecord* First;
        TIterator begin() const { return TIterator(First); }
        TIterator end() const { return TIterator(nullptr); }
    };
    TRange Records() const { return {first_}; }
    int Count() const { return count_; }
    // The records the change log holds, counted as their status changes.
    int Changed() const { return changed_; }
    void SetStatus(TCdsRecord* record, TUpdateStatus status)
    {
        changed_ += int(status != usUnmodified) - int(record->Status != usUnmodified);
        record->Status = status;
    }

    // A new record, before `before` (at the end without it).
    TCdsRecord* Add(QVector<QVariant> values, TUpdateStatus status, TCdsRecord* before = nullptr)
    {
        TCdsRecord* record = NewRecord();
        record->Id = NextId++;
        record->Values = std::move(values);
        record->Status = usUnmodified;
        SetStatus(record, status);
        Link(record, before);
        ById.insert(record->Id, record);
        Attach(record);
        return record;
    }
    TCdsRecord* Find(int id) const { return ById.value(id); }
    void Erase(TCdsRecord* record)
    {
        changed_ -= record->Status != usUnmodified;
        Detach(record);
        ById.remove(record->Id);
        Unlink(record);
        FreeRecord(record);
    }
    template <typename Pred>
    void EraseIf(Pred pred)
    {
        for (TCdsRecord* record : Records())
            if (pred(record))
                Erase(record);
    }
    // A live record enters the key indexes; take it out before its values or status change.
    void Attach(TCdsRecord* record)
    {
        if (record->Status != usDeleted)
            for (auto& [signature, index] : KeyIndexes)
                index->Insert(record);
    }
    void Detach(const TCdsRecord* record)
    {
        for (auto& [signature, index] : KeyIndexes)
            index->Records.Erase(record);
    }
    // The records whose delete is not logged, in natural order.
    std::vector<TCdsRecord*> LiveRecords() const
    {
        std::vector<TCdsRecord*> live;
        live.reserve(count_);
        for (TCdsRecord* record : Records())
            if (record->Status != usDeleted)
                live.push_back(record);
        return live;
    }
    // After changes made to many records at once: the key indexes are made again when needed.
    void DropKeyIndexes() { KeyIndexes.clear(); }

private:
    static constexpr int kBlock = 1024;  // records of a pool block

    TCdsRecord* NewRecord()
    {
        int slot = 0;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = used_++;
            if (static_cast<size_t>(slot / kBlock) == blocks_.size())
                blocks_.push_back(std::make_unique<TCdsRecord[]>(kBlock));
        }
        TCdsRecord* record = &blocks_[slot / kBlock][slot % kBlock];
        record->Slot = slot;
        return record;
    }
    void FreeRecord(TCdsRecord* record)
    {
        const int slot = record->Slot;
        *record = TCdsRecord{};
        free_.push_back(slot);
    }
    void Link(TCdsRecord* record, TCdsRecord* before)
    {
        TCdsRecord* prior = before ? before->Prior : last_;
        record->Prior = prior;
        record->Next = before;
        (prior ? prior->Next : first_) = record;
        (before ? before->Prior : last_) = record;
        ++count_;
    }
    void Unlink(TCdsRecord* record)
    {
        (record->Prior ? record->Prior->Next : first_) = record->Next;
        (record->Next ? record->Next->Prior : last_) = record->Prior;
        record->Prior = record->Next = nullptr;
        --count_;
    }

    std::vector<std::unique_ptr<TCdsRecord[]>> blocks_;
    std::vector<int> free_;
    int used_ = 0;
    TCdsRecord* first_ = nullptr;
    TCdsRecord* last_ = nullptr;
    int count_ = 0;
    int changed_ = 0;
};

TClientDataSet::TClientDataSet(TComponent* owner) : TDataSet(owner), view_(std::make_unique<TCdsView>())
{
    SetBookmarkSize(sizeof(int));
}

// Closing saves to FileName as a close does; a failing save cannot be reported from here, so the
// dataset then closes without it.
TClientDataSet::~TClientDataSet()
{
    try {
        Close();
    } catch (...) {
        saveOnClose_ = false;
        try {
            Close();
        } catch (...) {
        }
    }
    DetachStore();
}

// ---- comparisons ------------------------------------------------------------------------------

namespace {

int CompareTexts(const QString& x, const QString& y, bool caseInsensitive)
{
    const int folded = x.compare(y, Qt::CaseInsensitive);
    if (folded != 0 || caseInsensitive)
        return Order(folded, 0);
    // Equal but for case: lower case first.
    return Order(y.compare(x), 0);
}

template <typename T>
const T& Held(const QVariant& v)
{
    return *static_cast<const T*>(v.constData());
}

}  // namespace

int TClientDataSet::CompareFieldValues(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    // Values of one type compare without conversions (none of these types is ever null).
    if (const int type = a.typeId(); type == b.typeId()) {
        switch (type) {
        case QMetaType::Int: return Order(Held<int>(a), Held<int>(b));
        case QMetaType::LongLong: return Order(Held<qlonglong>(a), Held<qlonglong>(b));
        case QMetaType::Double: return Order(Held<double>(a), Held<double>(b));
        case QMetaType::QString: return CompareTexts(Held<QString>(a), Held<QString>(b), caseInsensitive);
        default: break;
        }
    }
    const bool nullA = a.isNull();
    const bool nullB = b.isNull();
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    if (IsTextType(a) || IsTextType(b))
        return CompareTexts(a.toString(), b.toString(), caseInsensitive);
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return Order(a.toByteArray().compare(b.toByteArray()), 0);
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return int(a.toBool()) - int(b.toBool());
    const int currencyType = qMetaTypeId<Currency>();
    if (a.typeId() == currencyType && b.typeId() == currencyType)
        return Order(a.value<Currency>().Value, b.value<Currency>().Value);
    const int bcdType = qMetaTypeId<TBcd>();
    if (a.typeId() == bcdType && b.typeId() == bcdType)
        return Order(a.value<TBcd>(), b.value<TBcd>());
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double || a.typeId() == QMetaType::Float ||
        b.typeId() == QMetaType::Float || a.typeId() == currencyType || b.typeId() == currencyType ||
        a.typeId() == bcdType || b.typeId() == bcdType)
        return Order(a.toDouble(), b.toDouble());
    return Order(a.toLongLong(), b.toLongLong());
}

int TClientDataSet::CompareKeys(const TIndexOrder& ix, const QVector<QVariant>& a, const QVector<QVariant>& b,
                                int count)
{
    static const QVariant null;
    const int n = qMin(count, static_cast<int>(ix.Slots.size()));
    for (int i = 0; i < n; ++i) {
        const int slot = ix.Slots[i];
        int c = CompareFieldValues(slot < a.size() ? a[slot] : null, slot < b.size() ? b[slot] : null,
                                   ix.CaseInsensitive[i]);
        if (ix.Descending[i])
            c = -c;
        if (c != 0)
            return c;
    }
    return 0;
}

TClientDataSet::TIndexOrder TClientDataSet::OrderOf(const QString& fields, TIndexOptions options,
                                                    const QString& descFields, const QString& caseInsFields) const
{
    TIndexOrder ix;
    const QStringList desc = SplitFieldNames(descFields);
    const QStringList caseIns = SplitFieldNames(caseInsFields);
    auto listed = [](const QStringList& list, const QString& name) { return list.contains(name, Qt::CaseInsensitive); };
    for (const QString& name : SplitFieldNames(fields)) {
        const int index = const_cast<TClientDataSet*>(this)->FieldDefs().IndexOf(name);
        if (index < 0)
            DatabaseError(DbMessage(dbmsg::SFieldNotFound, name), this);
        ix.Slots << const_cast<TClientDataSet*>(this)->FieldDefs().Items(index)->FieldNo - 1;
        ix.Descending << (options.testFlag(ixDescending) || listed(desc, name));
        ix.CaseInsensitive << (options.testFlag(ixCaseInsensitive) || listed(caseIns, name));
    }
    return ix;
}

TClientDataSet::TIndexOrder TClientDataSet::OrderOf(const TIndexDef& def) const
{
    return OrderOf(def.Fields, def.Options, def.DescFields, def.CaseInsFields);
}

TClientDataSet::TIndexOrder TClientDataSet::CurrentOrder() const
{
    if (!indexFieldNames_.isEmpty())
        return OrderOf(indexFieldNames_, {}, {}, {});
    if (!indexName_.isEmpty()) {
        auto& defs = const_cast<TClientDataSet*>(this)->IndexDefs();
        const int i = defs.IndexOf(indexName_);
        if (i < 0)
            DatabaseError(DbMessage(dbmsg::SIndexNotFound, indexName_), this);
        return OrderOf(*defs.Items(i));
    }
    return {};
}

// ---- key checks -------------------------------------------------------------------------------

// The store's key index for a unique index, made from the live records when first asked for.
TCdsKeyIndex& TClientDataSet::KeyIndexOf(const TIndexOrder& ix) const
{
    QVector<int> signature;
    for (int i = 0; i < ix.Slots.size(); ++i)
        signature << (ix.Slots[i] * 4 + (ix.Descending[i] ? 2 : 0) + (ix.CaseInsensitive[i] ? 1 : 0));
    std::unique_ptr<TCdsKeyIndex>& index = store_->KeyIndexes[signature];
    if (!index) {
        index = std::make_unique<TCdsKeyIndex>(ix);
        index->Assign(store_->LiveRecords());
    }
    return *index;
}

// The primary and unique indexes as key keys, made again only when a definition changed.
const std::vector<TClientDataSet::TUniqueKey>& TClientDataSet::UniqueKeys() const
{
    auto& defs = const_cast<TClientDataSet*>(this)->IndexDefs();
    std::vector<const TIndexDef*> unique;
    for (int i = 0; i < defs.Count(); ++i)
        if (defs.Items(i)->Options & (ixPrimary | ixUnique))
            unique.push_back(defs.Items(i));
    const bool same = unique.size() == uniqueKeys_.size() &&
                      std::equal(unique.begin(), unique.end(), uniqueKeys_.begin(),
                                 [](const TIndexDef* def, const TUniqueKey& order) {
                                     return def == order.Def && def->Fields == order.Fields &&
                                            def->Options == order.Options && def->DescFields == order.DescFields &&
                                            def->CaseInsFields == order.CaseInsFields;
                                 });
    if (!same) {
        std::vector<TUniqueKey> keys;
        for (const TIndexDef* def : unique)
            keys.push_back({def, def->Fields, def->Options, def->DescFields, def->CaseInsFields, OrderOf(*def)});
        uniqueKeys_ = std::move(keys);
    }
    return uniqueKeys_;
}

void TClientDataSet::CheckKeyViolation(const QVector<QVariant>& values, const TCdsRecord* self) const
{
    for (const TUniqueKey& unique : UniqueKeys()) {
        // The view serves when it is in the key's order and holds every live record.
        const bool viewServes = !rangeActive_ && unique.Order.Slots == index_.Slots &&
                                unique.Order.Descending == index_.Descending &&
                                unique.Order.CaseInsensitive == index_.CaseInsensitive;
        const TCdsView& records = viewServes ? *view_ : KeyIndexOf(unique.Order).Records;
        if (TCdsKeyIndex::Holds(unique.Order, records, values, self)) {
            const QString message = DbMessage(dbmsg::SKeyViolation);
            throw EKeyViolation(Name().isEmpty() ? message : Name() + QStringLiteral(": ") + message);
        }
    }
}

void TClientDataSet::CheckUniqueIndex(const TIndexOrder& ix) const
{
    std::vector<TCdsRecord*> records = store_->LiveRecords();
    std::sort(records.begin(), records.end(), [&ix](const TCdsRecord* a, const TCdsRecord* b) {
        return CompareKeys(ix, a->Values, b->Values, ix.Slots.size()) < 0;
    });
    for (size_t i = 1; i < records.size(); ++i)
        if (CompareKeys(ix, records[i - 1]->Values, records[i]->Values, ix.Slots.size()) == 0)
            DatabaseError(DbMessage(dbmsg::SKeyViolation), this);
}

// ---- the view ---------------------------------------------------------------------------------

bool TClientDataSet::InRange(const TCdsRecord* record) const
{
    if (!rangeActive_)
        return true;
    return CompareKeys(index_, record->Values, rangeStart_, rangeStartCount_) >= 0 &&
           CompareKeys(index_, record->Values, rangeEnd_, rangeEndCount_) <= 0;
}

int TClientDataSet::ViewCount() const
{
    return view_->Size();
}

void TClientDataSet::RebuildView()
{
    view_->Clear();
    ViewChanged();
    if (!store_)
        return;
    std::vector<TCdsRecord*> records;
    records.reserve(store_->Count());
    for (TCdsRecord* record : store_->Records())
        if (record->Status != usDeleted && InRange(record))
            records.push_back(record);
    if (!index_.Slots.isEmpty())
        std::stable_sort(records.begin(), records.end(), [this](const TCdsRecord* a, const TCdsRecord* b) {
            return CompareKeys(index_, a->Values, b->Values, index_.Slots.size()) < 0;
        });
    view_->SetKeySlot(index_.Slots.value(0, -1));
    view_->Assign(records);
    ViewChanged();
}

// Puts a record (new or changed) where the current order wants it: after the records of the
// same key; without an index, at the natural position given.
void TClientDataSet::PlaceInView(TCdsRecord* record, int naturalPosition, const TCdsViewSpot* spot)
{
    view_->Erase(record, spot);
    ViewChanged();
    if (record->Status == usDeleted || !InRange(record))
        return;
    const int count = ViewCount();
    const TKeyPrefix key = TKeyPrefix::OfSlot(record->Values, index_.Slots.value(0, -1));
    const int at =
        !index_.Slots.isEmpty() ? view_->CountWhile([this, record, &key](const TCdsRecord* r, const TKeyPrefix& p) {
            return TCdsKeyIndex::CompareKeyed(index_, p, r->Values, key, record->Values, index_.Slots.size()) <= 0;
        })
                                : (naturalPosition < 0 || naturalPosition > count ? count : naturalPosition);
    view_->Insert(at, record);
    ViewChanged();
    lastPlace_ = {viewVersion_, record->Id, at};
}

// The place of a record in the natural order of an unindexed view: before the next live record.
int TClientDataSet::NaturalViewPosition(const TCdsRecord* record) const
{
    for (const TCdsRecord* next = record->Next; next; next = next->Next)
        if (const int index = view_->IndexOf(next); index >= 0)
            return index;
    return ViewCount();
}

int TClientDataSet::ViewIndexOf(int id) const
{
    if (lastPlace_.Version == viewVersion_ && lastPlace_.Id == id)
        return lastPlace_.Index;
    const TCdsRecord* record = store_ ? store_->Find(id) : nullptr;
    const int index = record ? view_->IndexOf(record) : -1;
    lastPlace_ = {viewVersion_, id, index};
    return index;
}

// Puts the cursor on the record with the id; without it in the view, keeps the position.
void TClientDataSet::SetCursorToId(int id)
{
    const int at = ViewIndexOf(id);
    cursor_ = at >= 0 ? at : qMin(cursor_, ViewCount());
}

int TClientDataSet::ActiveId() const
{
    return Active() && !IsEmpty() && ActiveBuffer() ? BookmarkId(ActiveBuffer()->Bookmark) : -1;
}

// A filter text alone, on plain data fields, without calculated fields: it may read the slots.
bool TClientDataSet::PlainFilter() const
{
    if (OnFilterRecord || CalcFieldsSize() != 0 || !FilterExpression())
        return false;
    if (plainFilterVersion_ != std::pair(FilterVersion(), openCount_)) {
        plainFilter_ = FilterExpression()->ReadsOnly(*this, &ValueIsTheSlot);
        slotFilter_ =
            plainFilter_ ? std::make_unique<TFilterExpression::TSlotFilter>(*FilterExpression(), *this) : nullptr;
        plainFilterVersion_ = {FilterVersion(), openCount_};
    }
    return plainFilter_;
}

// The filter on the records' slots, when the filter is plain.
const TFilterExpression::TSlotFilter* TClientDataSet::SlotFilter() const
{
    return PlainFilter() ? slotFilter_.get() : nullptr;
}

bool TClientDataSet::FilterRecord(TRecordBuffer buffer)
{
    if (const TFilterExpression::TSlotFilter* filter = HasFilter() ? SlotFilter() : nullptr)
        return (*filter)(buffer->Data);
    return TDataSet::FilterRecord(buffer);
}

bool TClientDataSet::Accepts(const TCdsRecord* record) const
{
    auto* self = const_cast<TClientDataSet*>(this);
    if (!self->HasFilter())
        return true;
    if (const TFilterExpression::TSlotFilter* filter = SlotFilter())
        return (*filter)(record->Values);
    TRecBuf buffer;
    buffer.Data = record->Values;  // shared, not copied, unless the record is short
    if (const int size = self->GetRecordSize(); buffer.Data.size() != size)
        buffer.Data.resize(size);
    buffer.Calc.resize(CalcFieldsSize());
    buffer.Bookmark = IdBookmark(record->Id);
    self->GetCalcFields(&buffer);
    return self->FilterRecord(&buffer);
}

// Rebuilds the view and resyncs on the record with the id (or the nearest one).
void TClientDataSet::ReloadCursor(int keepId)
{
    RebuildView();
    SetCursorToId(keepId);
    if (Active())
        Resync({});
}

// The records changed through another cursor: the view may hold records that are gone, so the
// current record is known by the active buffer's bookmark.
void TClientDataSet::StoreChanged()
{
    const int id = ActiveId();
    RebuildView();
    SetCursorToId(id);
}

// One record changed through another cursor (added, edited, deleted, or about to leave the
// store when gone): only its place in this view moves.
void TClientDataSet::RecordChanged(TCdsRecord* record, bool gone)
{
    const int id = ActiveId();
    view_->Erase(record);
    ViewChanged();
    if (!gone && record->Status != usDeleted && InRange(record))
        PlaceInView(record, index_.Slots.isEmpty() ? NaturalViewPosition(record) : -1);
    SetCursorToId(id);
}

void TClientDataSet::NotifyOthers(TCdsRecord* record, bool gone)
{
    if (!store_)
        return;
    for (TClientDataSet* cursor : store_->Cursors)
        if (cursor != this)
            cursor->RecordChanged(record, gone);
}

void TClientDataSet::NotifyAll()
{
    for (TClientDataSet* cursor : store_->Cursors)
        cursor->StoreChanged();
}

void TClientDataSet::GotoViewIndex(int index)
{
    CheckBrowseMode();
    DoBeforeScroll();
    cursor_ = index;
    Resync(TResyncModes(TResyncMode::rmExact) | TResyncMode::rmCenter);
    DoAfterScroll();
}

// ---- record source ----------------------------------------------------------------------------

TGetResult TClientDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool)
{
    const auto load = [this](int i, TRecordBuffer b) {
        const TCdsRecord* record = view_->At(i);
        view_->FetchAhead(i);
        b->Data = record->Values;
        SetIdBookmark(b->Bookmark, record->Id);
        lastPlace_ = {viewVersion_, record->Id, i};
    };
    // A filter text on plain fields reads the records themselves: rejected ones are not loaded.
    if (const TFilterExpression::TSlotFilter* filter = HasFilter() ? SlotFilter() : nullptr)
        return GetListRecord(cursor_, ViewCount(), mode, buffer, load, [this, filter](int i) {
            const TCdsRecord* record = view_->At(i);
            view_->FetchAhead(i);
            return !(*filter)(record->Values);
        });
    return GetListRecord(cursor_, ViewCount(), mode, buffer, load);
}

void TClientDataSet::InternalFirst()
{
    cursor_ = -1;
}

void TClientDataSet::InternalLast()
{
    cursor_ = ViewCount();
}

void TClientDataSet::InternalGotoBookmark(const TBookmark& bookmark)
{
    const int index = ViewIndexOf(BookmarkId(bookmark));
    if (index < 0)
        DatabaseError(DbMessage(dbmsg::SBookmarkNotFound), this);
    cursor_ = index;
}

bool TClientDataSet::BookmarkValid(const TBookmark& bookmark)
{
    return open_ && ViewIndexOf(BookmarkId(bookmark)) >= 0;
}

int TClientDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    return Order(ViewIndexOf(BookmarkId(a)), ViewIndexOf(BookmarkId(b)));
}

int TClientDataSet::RecordCount() const
{
    if (!open_)
        return 0;
    auto* self = const_cast<TClientDataSet*>(this);
    if (!self->HasFilter())
        return ViewCount();
    // A count is kept only for a filter text on the records' own slots, each of whose changes
    // changes the view's version. A filter event, or a calculated or lookup field, may read
    // anything: the count is then made when asked.
    const TFilterExpression::TSlotFilter* filter = SlotFilter();
    if (filter && filteredCountVersion_ == std::pair(viewVersion_, FilterVersion()))
        return filteredCount_;
    int count = 0;
    if (!filter) {
        view_->ForEach([this, &count](const TCdsRecord* r) { count += Accepts(r) ? 1 : 0; });
        return count;
    }
    view_->ForEach([filter, &count](const TCdsRecord* r) { count += (*filter)(r->Values) ? 1 : 0; });
    filteredCount_ = count;
    filteredCountVersion_ = {viewVersion_, FilterVersion()};
    return count;
}

int TClientDataSet::RecNo() const
{
    if (!open_ || IsEmpty() || !ActiveBuffer())
        return -1;
    if (State() == dsInsert)
        return -1;
    const int index = ViewIndexOf(BookmarkId(ActiveBuffer()->Bookmark));
    return index < 0 ? -1 : index + 1;
}

// Reads the values from the records themselves, in the view's order, when the fields are plain
// data fields and no filter event may run on the way; the filter is asked only of a record that
// matches.
bool TClientDataSet::ScanForRecord(const QList<TField*>& fields, const QVariantList& values, TLocateOptions options)
{
    if (!std::all_of(fields.begin(), fields.end(), ValueIsTheSlot) || (HasFilter() && !SlotFilter()))
        return TDataSet::ScanForRecord(fields, values, options);
    CursorPosChanged();
    QVariant scratch;
    cursor_ = view_->FindIndex([&](const TCdsRecord* record) {
        for (int i = 0; i < fields.size(); ++i)
            if (!LocateValueMatches(FieldSlotValue(fields[i], record->Values, scratch), values[i], options))
                return false;
        return Accepts(record);
    });
    return cursor_ < ViewCount() && GetRecord(TempBuffer(), gmCurrent, true) == grOK;
}

void TClientDataSet::DoSetRecNo(int value)
{
    if (value < 1 || value > ViewCount())
        return;
    GotoViewIndex(value - 1);
}

// ---- open and close ---------------------------------------------------------------------------

TDataSetProvider* TClientDataSet::Provider() const
{
    if (provider_)
        return provider_;
    if (!providerName_.isEmpty() && Owner())
        return qobject_cast<TDataSetProvider*>(Owner()->FindComponent(providerName_));
    return nullptr;
}

void TClientDataSet::InternalOpen()
{
    if (!store_) {
        if (TDataSetProvider* provider = Provider())
            ApplyPacket(provider->GetPacket());
        else if (!fileName_.isEmpty() && QFile::exists(fileName_))
            ApplyPacket(ReadDataPacket(ReadFileBytes(fileName_)));
        else
            DatabaseError(DbMessage(dbmsg::SMissingDataPacket), this);
    }
    if (FieldCount() == 0)
        CreateFields();
    BindFields(true);
    ++openCount_;
    uniqueKeys_.clear();
    index_ = CurrentOrder();
    open_ = true;
    RebuildView();
    cursor_ = -1;
}

void TClientDataSet::InternalClose()
{
    BindFields(false);
    if (DefaultFields())
        DestroyFields();
    open_ = false;
    view_->Clear();
    ViewChanged();
    cursor_ = -1;
    rangeActive_ = false;
    DetachStore();
}

void TClientDataSet::DetachStore()
{
    if (store_)
        store_->Cursors.removeAll(this);
    store_.reset();
}

bool TClientDataSet::WantsSaveOnClose() const
{
    return !fileName_.isEmpty() && store_ && (ChangeCount() > 0 || !QFile::exists(fileName_));
}

void TClientDataSet::DoSaveOnClose()
{
    if (WantsSaveOnClose())
        SaveToFile(fileName_);
}

// Closing saves first, so that a failing save leaves the dataset open with its data.
void TClientDataSet::DoSetActive(bool value)
{
    if (!value && Active() && saveOnClose_)
        DoSaveOnClose();
    TDataSet::DoSetActive(value);
}

void TClientDataSet::CreateDataSet()
{
    CheckInactive();
    if (FieldDefs().Count() == 0 && FieldCount() > 0)
        InitFieldDefsFromFields();
    if (FieldDefs().Count() == 0)
        DatabaseError(QStringLiteral("Field definitions missing"), this);
    DetachStore();
    store_ = std::make_shared<TCdsStore>();
    store_->Cursors << this;
    OpenOnStore();
}

// Opens on the store just attached; a failing open leaves it.
void TClientDataSet::OpenOnStore()
{
    auto detach = qScopeGuard([this] { DetachStore(); });
    Open();
    detach.dismiss();
}

void TClientDataSet::EmptyDataSet()
{
    CheckActive();
    CheckBrowseMode();
    store_->DropKeyIndexes();
    store_->EraseIf([this](const TCdsRecord* record) { return !logChanges_ || record->Status == usInserted; });
    for (TCdsRecord* record : store_->Records()) {
        if (record->Status == usUnmodified)
            record->Original = record->Values;
        store_->SetStatus(record, usDeleted);
    }
    NotifyAll();
    cursor_ = -1;
    First();
}

// ---- packets ----------------------------------------------------------------------------------

TDataPacket TClientDataSet::GetPacket() const
{
    auto* self = const_cast<TClientDataSet*>(this);
    TDataPacket packet;
    TFieldDefs& defs = self->FieldDefs();
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef* def = defs.Items(i);
        packet.Fields << TPacketField{def->Name, def->DataType, def->Size, def->Precision, def->Attributes};
    }
    TIndexDefs& indexes = self->IndexDefs();
    for (int i = 0; i < indexes.Count(); ++i) {
        const TIndexDef* def = indexes.Items(i);
        packet.Indexes << TPacketIndex{def->Name, def->Fields, def->Options, def->DescFields, def->CaseInsFields};
    }
    if (!store_)
        return packet;
    packet.Lcid = store_->Lcid;
    for (TCdsRecord* record : store_->Records()) {
        switch (record->Status) {
        case usUnmodified: packet.Rows.push_back({record->Values, prsUnmodified, -1}); break;
        case usInserted: packet.Rows.push_back({record->Values, prsInserted, -1}); break;
        case usDeleted: packet.Rows.push_back({record->Original, prsDeleted, -1}); break;
        case usModified:
            packet.Rows.push_back({record->Original, prsOriginal, -1});
            packet.Rows.push_back({record->Values, prsModified, static_cast<int>(packet.Rows.size()) - 1});
            break;
        }
    }
    for (TPacketRow& row : packet.Rows)
        row.Values.resize(packet.Fields.size());
    return packet;
}

// Replaces definitions and records by the packet's; nothing changes until the packet is whole.
void TClientDataSet::ApplyPacket(const TDataPacket& packet)
{
    auto store = std::make_shared<TCdsStore>();
    store->Lcid = packet.Lcid;
    std::vector<bool> isOriginalOf(packet.Rows.size(), false);
    for (const TPacketRow& row : packet.Rows)
        if (row.OriginalRow >= 0 && row.OriginalRow < static_cast<int>(packet.Rows.size()))
            isOriginalOf[row.OriginalRow] = true;
    for (size_t i = 0; i < packet.Rows.size(); ++i) {
        const TPacketRow& row = packet.Rows[i];
        QVector<QVariant> values = row.Values;
        values.resize(packet.Fields.size());
        if (row.State & prsDeleted) {
            TCdsRecord* record = store->Add(values, usDeleted);
            record->Original = values;
        } else if (row.State & prsInserted) {
            store->Add(values, usInserted);
        } else if (row.State & prsModified) {
            TCdsRecord* record = store->Add(values, usModified);
            record->Original = row.OriginalRow >= 0 ? packet.Rows[row.OriginalRow].Values : values;
            record->Original.resize(packet.Fields.size());
        } else if (!((row.State & prsOriginal) && isOriginalOf[i])) {
            store->Add(values, usUnmodified);
        }
    }
    FieldDefs().Clear();
    for (const TPacketField& field : packet.Fields) {
        TFieldDef* def = FieldDefs().Add(field.Name, field.DataType, field.Size);
        def->Precision = field.Precision;
        def->Attributes = field.Attributes;
    }
    FieldDefs().SetUpdated(true);
    IndexDefs().Clear();
    for (const TPacketIndex& index : packet.Indexes) {
        TIndexDef* def = IndexDefs().Add(index.Name, index.Fields, index.Options);
        def->DescFields = index.DescFields;
        def->CaseInsFields = index.CaseInsFields;
    }
    DetachStore();
    store_ = std::move(store);
    store_->Cursors << this;
}

void TClientDataSet::LoadPacket(const TDataPacket& packet)
{
    const bool wasActive = Active();
    if (wasActive) {
        const bool saved = saveOnClose_;
        saveOnClose_ = false;
        Close();
        saveOnClose_ = saved;
    }
    ApplyPacket(packet);
    Open();
}

void TClientDataSet::SetData(const QByteArray& bytes)
{
    LoadPacket(ReadDataPacket(bytes));
}

QByteArray TClientDataSet::XMLData() const
{
    return WriteXmlPacket(GetPacket());
}

void TClientDataSet::LoadFromFile(const QString& fileName)
{
    const QString name = fileName.isEmpty() ? fileName_ : fileName;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        DatabaseError(DbMessage(dbmsg::SCannotOpenFile, name, file.errorString()), this);
    const QByteArray bytes = file.readAll();
    LoadPacket(ReadDataPacket(bytes));
}

void TClientDataSet::SaveToFile(const QString& fileName)
{
    const QString name = fileName.isEmpty() ? fileName_ : fileName;
    SaveToFile(name, IsXmlFileName(name) ? dfXMLUTF8 : dfBinary);
}

void TClientDataSet::SaveToFile(const QString& fileName, TDataPacketFormat format)
{
    const QString name = fileName.isEmpty() ? fileName_ : fileName;
    if (Active())
        CheckBrowseMode();
    const TDataPacket packet = GetPacket();
    WriteFileAtomic(name, format == dfBinary ? WriteBinaryPacket(packet) : WriteXmlPacket(packet));
}

// ---- editing ----------------------------------------------------------------------------------

void TClientDataSet::InternalPost()
{
    if (!store_)
        DatabaseError(DbMessage(dbmsg::SDataSetClosed), this);
    TRecordBuffer buffer = ActiveBuffer();
    QVector<QVariant> values = buffer->Data;
    values.resize(FieldDefs().Count());
    if (State() == dsEdit) {
        const int index = ViewIndexOf(BookmarkId(buffer->Bookmark));
        if (index < 0)
            DatabaseError(DbMessage(dbmsg::SRecordNotFound), this);
        TCdsRecord* record = view_->At(index);
        const TCdsViewSpot spot = view_->SpotOf(index);
        CheckKeyViolation(values, record);
        store_->Detach(record);
        if (logChanges_ && record->Status == usUnmodified) {
            record->Original = record->Values;
            store_->SetStatus(record, usModified);
        }
        record->Values = values;
        store_->Attach(record);
        PlaceInView(record, index, &spot);
        SetCursorToId(record->Id);
        NotifyOthers(record, false);
    } else {
        InternalAddRecord(buffer, GetBookmarkFlag(buffer) == bfEOF);
    }
}

void TClientDataSet::InternalAddRecord(TRecordBuffer buffer, bool append)
{
    QVector<QVariant> values = buffer->Data;
    values.resize(FieldDefs().Count());
    CheckKeyViolation(values, nullptr);
    const int count = ViewCount();
    const bool atEnd = append || cursor_ < 0 || cursor_ >= count;
    const int viewAt = atEnd ? (cursor_ < 0 && !append ? 0 : count) : cursor_;
    TCdsRecord* before = viewAt < count ? view_->At(viewAt) : nullptr;
    TCdsRecord* record = store_->Add(values, logChanges_ ? usInserted : usUnmodified, before);
    PlaceInView(record, viewAt);
    SetCursorToId(record->Id);
    NotifyOthers(record, false);
}

void TClientDataSet::InternalDelete()
{
    TCdsRecord* record = view_->At(cursor_);
    view_->Erase(record);
    ViewChanged();
    if (logChanges_ && record->Status != usInserted) {
        store_->Detach(record);
        if (record->Status == usUnmodified)
            record->Original = record->Values;
        store_->SetStatus(record, usDeleted);
        NotifyOthers(record, false);
    } else {
        NotifyOthers(record, true);
        store_->Erase(record);
    }
}

void TClientDataSet::InternalRefresh()
{
    StoreChanged();
}

// ---- indexes ----------------------------------------------------------------------------------

void TClientDataSet::ApplyIndex(const QString& indexName, const QString& fieldNames)
{
    const QString oldName = indexName_;
    const QString oldFields = indexFieldNames_;
    indexName_ = indexName;
    indexFieldNames_ = fieldNames;
    if (!open_)
        return;
    CheckBrowseMode();
    auto restore = qScopeGuard([&] {
        indexName_ = oldName;
        indexFieldNames_ = oldFields;
    });
    index_ = CurrentOrder();
    restore.dismiss();
    rangeActive_ = false;
    const int id = cursor_ >= 0 && cursor_ < ViewCount() && !IsEmpty() ? BookmarkId(ActiveBuffer()->Bookmark) : -1;
    ReloadCursor(id);
}

void TClientDataSet::SetIndexName(const QString& value)
{
    ApplyIndex(value, {});
}

void TClientDataSet::SetIndexFieldNames(const QString& value)
{
    ApplyIndex({}, value);
}

void TClientDataSet::AddIndex(const QString& name, const QString& fields, TIndexOptions options,
                              const QString& descFields, const QString& caseInsFields)
{
    if (IndexDefs().IndexOf(name) >= 0)
        DatabaseError(QStringLiteral("Index '%1' already exists").arg(name), this);
    if (store_) {
        const TIndexOrder ix = OrderOf(fields, options, descFields, caseInsFields);
        if (options & (ixPrimary | ixUnique))
            CheckUniqueIndex(ix);
    }
    TIndexDef* def = IndexDefs().Add(name, fields, options);
    def->DescFields = descFields;
    def->CaseInsFields = caseInsFields;
}

void TClientDataSet::DeleteIndex(const QString& name)
{
    const int index = IndexDefs().IndexOf(name);
    if (index < 0)
        DatabaseError(DbMessage(dbmsg::SIndexNotFound, name), this);
    if (indexName_.compare(name, Qt::CaseInsensitive) == 0)
        SetIndexName({});
    IndexDefs().Delete(index);
}

QStringList TClientDataSet::GetIndexNames() const
{
    QStringList names;
    auto& defs = const_cast<TClientDataSet*>(this)->IndexDefs();
    for (int i = 0; i < defs.Count(); ++i)
        names << defs.Items(i)->Name;
    return names;
}

TField* TClientDataSet::IndexFields(int index) const
{
    const int slot = index_.Slots.value(index, -1);
    return slot < 0 ? nullptr : Fields().FieldByNumber(slot + 1);
}

QVector<QVariant> TClientDataSet::KeyRecord(const QVariantList& values) const
{
    if (index_.Slots.isEmpty())
        DatabaseError(DbMessage(dbmsg::SNoIndexFields), this);
    QVector<QVariant> key(const_cast<TClientDataSet*>(this)->FieldDefs().Count());
    for (int i = 0; i < values.size() && i < index_.Slots.size(); ++i) {
        QVariant value = values[i];
        // Compare numbers as numbers and texts as texts, whatever the caller passed.
        if (TField* field = Fields().FieldByNumber(index_.Slots[i] + 1);
            field && !value.isNull() && value.typeId() == QMetaType::QString && !IsStringType(field->DataType()))
            value = value.toDouble();
        key[index_.Slots[i]] = value;
    }
    return key;
}

int TClientDataSet::KeyCount(const QVariantList& values) const
{
    return qMin(static_cast<int>(values.size()), static_cast<int>(index_.Slots.size()));
}

// The place of the first record of the view whose first `count` index fields are not below the
// key's.
int TClientDataSet::LowerBound(const QVector<QVariant>& key, int count) const
{
    const TKeyPrefix prefix = TKeyPrefix::OfSlot(key, index_.Slots.value(0, -1));
    return view_->CountWhile([this, &key, &prefix, count](const TCdsRecord* r, const TKeyPrefix& p) {
        return TCdsKeyIndex::CompareKeyed(index_, p, r->Values, prefix, key, count) < 0;
    });
}

bool TClientDataSet::FindKey(const QVariantList& values)
{
    CheckBrowseMode();
    const QVector<QVariant> key = KeyRecord(values);
    const int n = KeyCount(values);
    for (int i = LowerBound(key, n); i < ViewCount() && CompareKeys(index_, view_->At(i)->Values, key, n) == 0; ++i) {
        if (Accepts(view_->At(i))) {
            GotoViewIndex(i);
            return true;
        }
    }
    return false;
}

void TClientDataSet::FindNearest(const QVariantList& values)
{
    CheckBrowseMode();
    const int at = LowerBound(KeyRecord(values), KeyCount(values));
    GotoViewIndex(at == ViewCount() ? ViewCount() - 1 : at);
}

void TClientDataSet::SetRange(const QVariantList& startValues, const QVariantList& endValues)
{
    CheckBrowseMode();
    rangeStart_ = KeyRecord(startValues);
    rangeEnd_ = KeyRecord(endValues);
    rangeStartCount_ = KeyCount(startValues);
    rangeEndCount_ = KeyCount(endValues);
    rangeActive_ = true;
    RebuildView();
    First();
}

void TClientDataSet::CancelRange()
{
    if (!rangeActive_)
        return;
    CheckBrowseMode();
    rangeActive_ = false;
    RebuildView();
    First();
}

// ---- change log -------------------------------------------------------------------------------

int TClientDataSet::ChangeCount() const
{
    return store_ ? store_->Changed() : 0;
}

TUpdateStatus TClientDataSet::UpdateStatus() const
{
    if (!open_ || IsEmpty() || State() == dsInsert)
        return State() == dsInsert ? usInserted : usUnmodified;
    const int index = ViewIndexOf(BookmarkId(ActiveBuffer()->Bookmark));
    return index < 0 ? usUnmodified : view_->At(index)->Status;
}

void TClientDataSet::MergeChangeLog()
{
    if (!store_)
        return;
    CheckBrowseMode();
    store_->EraseIf([](const TCdsRecord* r) { return r->Status == usDeleted; });
    for (TCdsRecord* record : store_->Records()) {
        store_->SetStatus(record, usUnmodified);
        record->Original.clear();
    }
}

void TClientDataSet::CancelUpdates()
{
    if (!store_)
        return;
    CheckBrowseMode();
    store_->DropKeyIndexes();
    store_->EraseIf([](const TCdsRecord* r) { return r->Status == usInserted; });
    for (TCdsRecord* record : store_->Records()) {
        if (record->Status == usModified || record->Status == usDeleted)
            record->Values = record->Original;
        store_->SetStatus(record, usUnmodified);
        record->Original.clear();
    }
    NotifyAll();
    if (Active())
        Resync({});
}

// ---- provider ---------------------------------------------------------------------------------

TDelta TClientDataSet::BuildDelta(std::vector<TCdsRecord*>& records) const
{
    TDelta delta;
    delta.Fields = GetPacket().Fields;
    for (TCdsRecord* record : store_->Records()) {
        if (record->Status == usUnmodified)
            continue;
        TDeltaRecord change;
        change.Status = record->Status;
        change.OldValues = record->Status == usInserted ? QVector<QVariant>(delta.Fields.size()) : record->Original;
        change.NewValues = record->Status == usDeleted ? QVector<QVariant>(delta.Fields.size()) : record->Values;
        delta.Records.push_back(std::move(change));
        records.push_back(record);
    }
    return delta;
}

int TClientDataSet::ApplyUpdates(int maxErrors)
{
    CheckActive();
    CheckBrowseMode();
    TDataSetProvider* provider = Provider();
    if (!provider)
        DatabaseError(DbMessage(dbmsg::SMissingDataPacket), this);
    std::vector<TCdsRecord*> records;
    const TDelta delta = BuildDelta(records);
    QList<int> applied;
    const int errors = provider->ApplyUpdates(delta, maxErrors, applied);
    for (int index : applied) {
        TCdsRecord* record = records[index];
        if (record->Status == usDeleted) {
            store_->Erase(record);
        } else {
            store_->SetStatus(record, usUnmodified);
            record->Original.clear();
        }
    }
    NotifyAll();
    Resync({});
    return errors;
}

// ---- clones -----------------------------------------------------------------------------------

void TClientDataSet::CloneCursor(TClientDataSet* source, bool reset, bool keepSettings)
{
    if (!source || !source->store_ || !source->Active())
        DatabaseError(DbMessage(dbmsg::SDataSetClosed), source);
    Close();
    FieldDefs().Assign(source->FieldDefs());
    IndexDefs().Assign(source->IndexDefs());
    if (!keepSettings && !reset) {
        indexName_ = source->indexName_;
        indexFieldNames_ = source->indexFieldNames_;
        SetFilter(source->Filter());
        SetFilterOptions(source->FilterOptions());
        SetFiltered(source->Filtered());
    } else if (reset) {
        indexName_.clear();
        indexFieldNames_.clear();
        SetFilter({});
        SetFiltered(false);
    }
    DetachStore();
    store_ = source->store_;
    store_->Cursors << this;
    OpenOnStore();
    if (!reset && !keepSettings && source->rangeActive_) {
        rangeStart_ = source->rangeStart_;
        rangeEnd_ = source->rangeEnd_;
        rangeStartCount_ = source->rangeStartCount_;
        rangeEndCount_ = source->rangeEndCount_;
        rangeActive_ = true;
        RebuildView();
        First();
    }
}

}  // namespace corvix
