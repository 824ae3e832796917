/*
 * Delivers object notifications from a notifier list to the notifiers registered on it. Each
 * notifier adds itself on construction to the list given, or to the process-wide one, and removes
 * itself on destruction. The list's Notify filters by class and enabled state, then calls each
 * notifier, which filters again by its own class and owned-object setting and runs the general
 * handler, the handler for that notification, and a virtual hook. Removals during a pass only null
 * their slot, and the list is packed when the outermost pass ends. A shared alive flag stops a
 * notifier's remaining calls once a handler has destroyed it.
 */
#include "PermaNotifiers.h"

#include "PermaMessages.h"

#include <QScopeGuard>

#include <algorithm>

namespace corvix {

// TPermaObjectNotifier

TPermaObjectNotifier::TPermaObjectNotifier(TPermaObjectClass objectClass, bool includeOwned,
                                           TPermaObjectNotifiers* owner)
    : includeOwned_(includeOwned), objectClass_(objectClass)
{
    // The list sets owner_ when it takes the notifier; a refused one keeps no pointer to it.
    (owner ? owner : PermaObjectNotifiers())->Add(this);
}

// The shared flag goes false first, so a Notify still running on the stack stops before touching
// this notifier.
TPermaObjectNotifier::~TPermaObjectNotifier()
{
    *alive_ = false;
    if (owner_)
        owner_->Extract(this);
}

TPermaObjectClass TPermaObjectNotifier::ObjectClass() const
{
    // A null class stands for TPermaObject, so every persistent object matches.
    return objectClass_ ? objectClass_ : &TPermaObject::staticMetaObject;
}

TPermaObjectNotifiers* TPermaObjectNotifier::Owner() const
{
    return owner_ ? owner_ : PermaObjectNotifiers();
}

void TPermaObjectNotifier::Enable()
{
    // Enable never goes below zero: an Enable without a matching Disable is ignored.
    if (disableCount_ > 0)
        --disableCount_;
}

bool TPermaObjectNotifier::IncludeObject(TPermaObject* object)
{
    // Owned objects pass only when includeOwned was set.
    return !object->IsOwned() || includeOwned_;
}

void TPermaObjectNotifier::Notify(TPermaObject* object, TPermaObjectNotification notification)
{
    if (Disabled() || !object || !object->InheritsFrom(ObjectClass()) || !IncludeObject(object))
        return;
    // The handlers run as copies and the hook only while the notifier lives: a handler may free it.
    const std::shared_ptr<bool> alive = alive_;
    if (const TPermaObjectNotifyEvent onNotify = OnNotify)
        onNotify(object, notification);
    const auto deliver = [&](const TPermaNotifyEvent& event, void (TPermaObjectNotifier::*hook)(TPermaObject*)) {
        if (!*alive)
            return;
        if (const TPermaNotifyEvent handler = event)
            handler(object);
        if (*alive)
            (this->*hook)(object);
    };
    switch (notification) {
    case onChanged: deliver(OnObjectChanged, &TPermaObjectNotifier::ObjectChanged); break;
    case onCreated: deliver(OnObjectCreated, &TPermaObjectNotifier::ObjectCreated); break;
    case onDisposed: deliver(OnObjectDisposed, &TPermaObjectNotifier::ObjectDisposed); break;
    case onRefreshed: deliver(OnObjectRefreshed, &TPermaObjectNotifier::ObjectRefreshed); break;
    case onRetrieved: deliver(OnObjectRetrieved, &TPermaObjectNotifier::ObjectRetrieved); break;
    case onStored: deliver(OnObjectStored, &TPermaObjectNotifier::ObjectStored); break;
    }
}

// TPermaObjectNotifiers

TPermaObjectNotifiers::TPermaObjectNotifiers(TPermaObjectClass objectClass) : objectClass_(objectClass) {}

TPermaObjectNotifiers::~TPermaObjectNotifiers()
{
    // The vector is swapped out, so items_ is empty while notifiers are deleted; clearing owner_
    // keeps their destructors from calling Extract back into this list.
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
    if (index < 0 || index >= Count())
        throw EListError(PermaMessage(permamsg::SListIndexError, index));
    return items_[index];
}

int TPermaObjectNotifiers::IndexOf(TPermaObjectNotifier* item) const
{
    auto it = std::find(items_.begin(), items_.end(), item);
    // A null item answers -1, even while null slots are waiting to be packed.
    return !item || it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TPermaObjectNotifiers::Add(TPermaObjectNotifier* item)
{
    // A refused item gets no owner and answers -1.
    if (!item || !AcceptItem(item))
        return -1;
    items_.push_back(item);
    item->owner_ = this;
    return Count() - 1;
}

int TPermaObjectNotifiers::Unlist(TPermaObjectNotifier* item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return -1;
    // During a pass the slot is only nulled, so the indexes of the loop in Notify stay valid.
    if (notifyingCount_ > 0)
        items_[index] = nullptr;
    else
        items_.erase(items_.begin() + index);
    item->owner_ = nullptr;
    return index;
}

int TPermaObjectNotifiers::Remove(TPermaObjectNotifier* item)
{
    const int index = Unlist(item);
    // Remove deletes the notifier, while Extract only unlists it.
    if (index >= 0)
        delete item;
    return index;
}

void TPermaObjectNotifiers::Extract(TPermaObjectNotifier* item)
{
    Unlist(item);
}

void TPermaObjectNotifiers::Enable()
{
    if (disableCount_ > 0)
        --disableCount_;
}

void TPermaObjectNotifiers::Notify(TPermaObject* object, TPermaObjectNotification notification)
{
    // Every change of every attribute comes here: with no one listening, nothing is asked.
    if (items_.empty() || Disabled() || !object || !object->InheritsFrom(ObjectClass()))
        return;
    // Nested passes are counted; the scope guard packs only when the outermost pass ends, even
    // when a handler throws.
    ++notifyingCount_;
    const auto done = qScopeGuard([this] {
        if (--notifyingCount_ == 0)
            Pack();
    });
    // Notifiers added during a pass are not called in it, and the size check guards against a
    // shrinking list.
    const size_t count = items_.size();
    for (size_t i = 0; i < count && i < items_.size(); ++i)
        if (TPermaObjectNotifier* item = items_[i])
            item->Notify(object, notification);
}

void TPermaObjectNotifiers::Pack()
{
    std::erase(items_, nullptr);
}

TPermaObjectNotifiers* PermaObjectNotifiers()
{
    // Created on first call and shared by the whole process.
    static TPermaObjectNotifiers list;
    return &list;
}

}  // namespace corvix
