/*
 * Dispatches object notifications (changed, created, disposed, refreshed, retrieved, stored) from
 * a list to the notifiers registered in it. A notifier joins a list when constructed, either its
 * given owner or the process-wide list from PermaObjectNotifiers, and leaves it on destruction.
 * The list deletes notifiers in Remove and in its own destructor. During a Notify pass, removal
 * only nulls the slot. The list packs out the nulls when the outermost pass finishes, so indexes
 * stay valid while callbacks add or remove notifiers. Both levels filter by a disable count and by
 * class; a notifier also filters out owned objects unless asked to include them.
 */
#include "PermaNotifiers.h"

#include <algorithm>

namespace corvix {

// TPermaObjectNotifier

TPermaObjectNotifier::TPermaObjectNotifier(TPermaObjectClass objectClass, bool includeOwned,
                                           TPermaObjectNotifiers* owner)
    : includeOwned_(includeOwned), objectClass_(objectClass), owner_(owner)
{
    // Joins the given list, or the process-wide one when none is given. Add sets owner_ to the
    // accepting list; if AcceptItem rejects this notifier, owner_ keeps the constructor's value.
    Owner()->Add(this);
}

TPermaObjectNotifier::~TPermaObjectNotifier()
{
    // A list deleting this notifier clears owner_ first, so only a notifier still listed extracts
    // itself; extraction does not delete.
    if (owner_)
        owner_->Extract(this);
}

TPermaObjectClass TPermaObjectNotifier::ObjectClass() const
{
    // A null class stands for TPermaObject itself, so Notify's InheritsFrom test passes for every
    // TPermaObject descendant.
    return objectClass_ ? objectClass_ : &TPermaObject::staticMetaObject;
}

TPermaObjectNotifiers* TPermaObjectNotifier::Owner() const
{
    return owner_ ? owner_ : PermaObjectNotifiers();
}

void TPermaObjectNotifier::Enable()
{
    // Disabling is counted; Enable stops at zero, so extra Enable calls cannot drive the count
    // below zero.
    if (disableCount_ > 0)
        --disableCount_;
}

bool TPermaObjectNotifier::IncludeObject(TPermaObject* object)
{
    // Unowned objects always pass; owned ones pass only when includeOwned_ was set at
    // construction.
    return !object->IsOwned() || includeOwned_;
}

void TPermaObjectNotifier::Notify(TPermaObject* object, TPermaObjectNotification notification)
{
    if (Disabled() || !object || !object->InheritsFrom(ObjectClass()) || !IncludeObject(object))
        return;
    // The general OnNotify handler runs first, then the event for this kind of notification, then
    // the matching virtual hook.
    if (OnNotify)
        OnNotify(object, notification);
    // The event runs only if assigned, but the hook runs in either case.
    auto deliver = [object](const TPermaNotifyEvent& event, auto hook) {
        if (event)
            event(object);
        hook();
    };
    switch (notification) {
    case onChanged: deliver(OnObjectChanged, [&] { ObjectChanged(object); }); break;
    case onCreated: deliver(OnObjectCreated, [&] { ObjectCreated(object); }); break;
    case onDisposed: deliver(OnObjectDisposed, [&] { ObjectDisposed(object); }); break;
    case onRefreshed: deliver(OnObjectRefreshed, [&] { ObjectRefreshed(object); }); break;
    case onRetrieved: deliver(OnObjectRetrieved, [&] { ObjectRetrieved(object); }); break;
    case onStored: deliver(OnObjectStored, [&] { ObjectStored(object); }); break;
    }
}

// TPermaObjectNotifiers

TPermaObjectNotifiers::TPermaObjectNotifiers(TPermaObjectClass objectClass) : objectClass_(objectClass) {}

TPermaObjectNotifiers::~TPermaObjectNotifiers()
{
    // The vector is emptied by the swap before any deletion, and each notifier's owner_ is
    // cleared, so the deleted notifier's destructor does not call Extract on this list.
    std::vector<TPermaObjectNotifier*> items;
    items.swap(items_);
    for (TPermaObjectNotifier* item : items)
        if (item) {
            item->owner_ = nullptr;
            delete item;
        }
}

TPermaObjectClass TPermaObjectNotifiers::ObjectClass() const
{
    return objectClass_ ? objectClass_ : &TPermaObject::staticMetaObject;
}

TPermaObjectNotifier* TPermaObjectNotifiers::Items(int index) const
{
    // Out-of-range indexes go to TList::Error; during a pass an in-range slot may hold null.
    if (index < 0 || index >= Count())
        TList::Error(QStringLiteral("List index out of bounds (%d)"), index);
    return items_[index];
}

int TPermaObjectNotifiers::IndexOf(TPermaObjectNotifier* item) const
{
    auto it = std::find(items_.begin(), items_.end(), item);
    // A null argument gives -1 even while null slots exist, so an emptied slot is never reported
    // as found.
    return !item || it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TPermaObjectNotifiers::Add(TPermaObjectNotifier* item)
{
    // A null or rejected notifier is not added and gets -1; otherwise the result is its new, last
    // index.
    if (!item || !AcceptItem(item))
        return -1;
    items_.push_back(item);
    item->owner_ = this;
    return Count() - 1;
}

int TPermaObjectNotifiers::Remove(TPermaObjectNotifier* item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return -1;
    // While any Notify is running, the slot is nulled instead of erased, so the running loop's
    // indexes still point at the same notifiers; Pack removes the nulls later. The notifier is
    // deleted in both cases.
    if (notifyingCount_ > 0)
        items_[index] = nullptr;
    else
        items_.erase(items_.begin() + index);
    item->owner_ = nullptr;
    delete item;
    return index;
}

// Works like Remove but keeps the notifier alive; the notifier's destructor uses this path.
void TPermaObjectNotifiers::Extract(TPermaObjectNotifier* item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return;
    if (notifyingCount_ > 0)
        items_[index] = nullptr;
    else
        items_.erase(items_.begin() + index);
    item->owner_ = nullptr;
}

void TPermaObjectNotifiers::Enable()
{
    if (disableCount_ > 0)
        --disableCount_;
}

void TPermaObjectNotifiers::Notify(TPermaObject* object, TPermaObjectNotification notification)
{
    if (Disabled() || !object || !object->InheritsFrom(ObjectClass()))
        return;
    // A counter instead of a flag lets nested passes, such as a callback that notifies again, pack
    // only when the outermost pass ends. The guard's destructor does this even if a callback
    // throws.
    ++notifyingCount_;
    struct Done {
        TPermaObjectNotifiers* list;
        ~Done()
        {
            if (--list->notifyingCount_ == 0)
                list->Pack();
        }
    } done{this};
    // Notifiers added by callbacks are not reached in this pass, because the loop stops at the
    // starting count; the size check stops it early if the vector got shorter.
    const size_t count = items_.size();
    for (size_t i = 0; i < count && i < items_.size(); ++i)
        if (TPermaObjectNotifier* item = items_[i])
            item->Notify(object, notification);
}

void TPermaObjectNotifiers::Pack()
{
    // Drops every null slot left by Remove or Extract during a pass.
    std::erase(items_, nullptr);
}

TPermaObjectNotifiers* PermaObjectNotifiers()
{
    // A function-local static, created on first call and shared by every notifier constructed
    // without an owner.
    static TPermaObjectNotifiers list;
    return &list;
}

}  // namespace corvix
