/*
 * Keeps an ordered list of untyped pointers in a QList and reports each non-null item that enters
 * or leaves through the virtual Notify. Every removal that deletes goes through TakeAt and then
 * Delete, so Remove, SetCount, Clear and SetItems all reach Notify with lnDeleted. Extract reports
 * lnExtracted instead. TObjectList overrides Notify to free owned objects only on lnDeleted. Bad
 * indexes, counts and capacities throw EListError with the offending number in the message.
 */
#include "Lists.h"

#include "Exceptions.h"

#include <algorithm>

namespace corvix {

namespace {
const char* const ListIndexError = "List index out of bounds (%1)";
const char* const ListCountError = "List count out of bounds (%1)";
const char* const ListCapacityError = "List capacity out of bounds (%1)";
}  // namespace

TList::~TList()
{
    items_.clear();
}

void TList::Error(const QString& format, int data)
{
    // The format carries %1, which arg fills with data: index 5 gives "List index out of bounds
    // (5)".
    throw EListError(format.arg(data));
}

void TList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        Error(QLatin1String(ListIndexError), index);
}

int TList::Add(void* item)
{
    items_.append(item);
    if (item)
        Notify(item, TListNotification::lnAdded);
    return Count() - 1;
}

void TList::Insert(int index, void* item)
{
    // Insert accepts index == Count(), which appends; CheckIndex would reject that index.
    if (index < 0 || index > Count())
        Error(QLatin1String(ListIndexError), index);
    items_.insert(index, item);
    if (item)
        Notify(item, TListNotification::lnAdded);
}

void* TList::TakeAt(int index)
{
    CheckIndex(index);
    return items_.takeAt(index);
}

void TList::Delete(int index)
{
    // The item is out of items_ before Notify runs, so a descendant that frees it leaves no
    // dangling pointer in the list.
    void* item = TakeAt(index);
    if (item)
        Notify(item, TListNotification::lnDeleted);
}

int TList::Remove(void* item)
{
    const int index = IndexOf(item);
    if (index >= 0)
        Delete(index);
    return index;
}

void* TList::Extract(void* item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return nullptr;
    TakeAt(index);
    // lnExtracted tells descendants the item left without being deleted, so an owning list does
    // not free it.
    Notify(item, TListNotification::lnExtracted);
    return item;
}

int TList::IndexOf(void* item) const
{
    return static_cast<int>(items_.indexOf(item));
}

void TList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    items_.swapItemsAt(index1, index2);
}

void TList::Move(int curIndex, int newIndex)
{
    // Equal indexes return before any check, so Move(7, 7) on a three-item list does not throw.
    if (curIndex == newIndex)
        return;
    CheckIndex(newIndex);
    CheckIndex(curIndex);
    items_.move(curIndex, newIndex);
}

void TList::Clear()
{
    // SetCount(0) sends each item through Delete and Notify; squeeze then releases the storage.
    SetCount(0);
    items_.squeeze();
}

void TList::Pack()
{
    // Null items never got lnAdded, so removing them needs no notification.
    items_.removeAll(nullptr);
}

void TList::Sort(TListSortCompare compare)
{
    std::stable_sort(items_.begin(), items_.end(), [compare](void* a, void* b) { return compare(a, b) < 0; });
}

void TList::SetCount(int count)
{
    if (count < 0)
        Error(QLatin1String(ListCountError), count);
    // Growing pads with nulls, which get no lnAdded. Shrinking deletes from the end down so
    // nothing shifts: 5 to 2 deletes index 4, then 3, then 2.
    if (count > Count())
        items_.resize(count, nullptr);
    else
        for (int i = Count() - 1; i >= count; --i)
            Delete(i);
}

void TList::SetCapacity(int capacity)
{
    if (capacity < Count())
        Error(QLatin1String(ListCapacityError), capacity);
    if (capacity > Capacity())
        items_.reserve(capacity);
    else
        items_.squeeze();
}

void TList::SetItems(int index, void* item)
{
    CheckIndex(index);
    void* old = items_.at(index);
    // Storing the pointer already there notifies nothing, so an owning list does not free an
    // object it still holds.
    if (old == item)
        return;
    items_[index] = item;
    if (old)
        Notify(old, TListNotification::lnDeleted);
    if (item)
        Notify(item, TListNotification::lnAdded);
}

TObjectList::~TObjectList()
{
    // Once ~TList runs, its calls no longer reach this class's Notify, so owned objects must be
    // freed here.
    Clear();
}

void TObjectList::Notify(void* item, TListNotification action)
{
    // Only lnDeleted frees; lnAdded and lnExtracted leave the object alive.
    if (ownsObjects_ && action == TListNotification::lnDeleted)
        delete static_cast<TObject*>(item);
    TList::Notify(item, action);
}

}  // namespace corvix
