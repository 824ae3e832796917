#pragma once

#include "Object.h"

#include <QList>

namespace corvix {

class TObjectList;

enum class TListNotification { lnAdded, lnExtracted, lnDeleted };

// Orders two items: negative when the first comes before the second, 0 when equal.
using TListSortCompare = int (*)(void* item1, void* item2);

// A list of untyped pointers. It owns nothing; descendants learn of every item that enters or
// leaves through Notify. A descendant that overrides Notify and must hear of the items removed
// at destruction calls Clear in its own destructor.
class TList : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;
    ~TList() override;

    int Add(void* item);
    void Insert(int index, void* item);
    void Delete(int index);
    // Deletes the first occurrence of item; its former index, or -1.
    int Remove(void* item);
    // Takes the first occurrence of item out of the list without deleting it; item, or null.
    void* Extract(void* item);
    int IndexOf(void* item) const;
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    void Clear();
    // Removes the null items.
    void Pack();
    void Sort(TListSortCompare compare);

    int Count() const { return static_cast<int>(items_.size()); }
    // Growing adds null items; shrinking deletes the items beyond the new count.
    void SetCount(int count);
    int Capacity() const { return static_cast<int>(items_.capacity()); }
    void SetCapacity(int capacity);

    // Checked; the check is inline so that the loops over a list stay cheap.
    void* Items(int index) const
    {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(items_.size()))
            CheckIndex(index);
        return items_.at(index);
    }
    void SetItems(int index, void* item);
    void* operator[](int index) const { return Items(index); }
    void* First() const { return Items(0); }
    void* Last() const { return Items(Count() - 1); }

    [[noreturn]] static void Error(const QString& format, int data);

protected:
    virtual void Notify(void* item, TListNotification action) {}

private:
    void CheckIndex(int index) const;
    void* TakeAt(int index);

    QList<void*> items_;
};

// A list of objects that, while OwnsObjects is true, frees every object deleted from it.
class TObjectList : public TList {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TObjectList(bool ownsObjects = true) : ownsObjects_(ownsObjects) {}
    ~TObjectList() override;

    bool OwnsObjects() const { return ownsObjects_; }
    void SetOwnsObjects(bool value) { ownsObjects_ = value; }

    int Add(TObject* object) { return TList::Add(object); }
    void Insert(int index, TObject* object) { TList::Insert(index, object); }
    int Remove(TObject* object) { return TList::Remove(object); }
    TObject* Extract(TObject* object) { return static_cast<TObject*>(TList::Extract(object)); }
    int IndexOf(TObject* object) const { return TList::IndexOf(object); }
    TObject* Items(int index) const { return static_cast<TObject*>(TList::Items(index)); }
    void SetItems(int index, TObject* object) { TList::SetItems(index, object); }
    TObject* operator[](int index) const { return Items(index); }
    TObject* First() const { return Items(0); }
    TObject* Last() const { return Items(Count() - 1); }

protected:
    void Notify(void* item, TListNotification action) override;

private:
    bool ownsObjects_;
};

}  // namespace corvix
