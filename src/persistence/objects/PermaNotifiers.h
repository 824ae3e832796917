#pragma once

// Object notifiers: observers of the creation, change, retrieval, refresh, store and dispose of
// persistent objects, and the lists that deliver to them.

#include "PermaObject.h"

#include <memory>
#include <vector>

namespace corvix {

class TPermaObjectNotifiers;

using TPermaObjectNotifyEvent = std::function<void(TPermaObject* sender, TPermaObjectNotification notification)>;

// Receives the notifications of the objects of its class (and, with IncludeOwned, of part
// objects). Joins its owner list when made and leaves it when destroyed.
class TPermaObjectNotifier : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    // Without objectClass: every persistent object; without owner: the process-wide list.
    explicit TPermaObjectNotifier(TPermaObjectClass objectClass = nullptr, bool includeOwned = false,
                                  TPermaObjectNotifiers* owner = nullptr);
    ~TPermaObjectNotifier() override;
    TPermaObjectNotifier(const TPermaObjectNotifier&) = delete;
    TPermaObjectNotifier& operator=(const TPermaObjectNotifier&) = delete;

    bool IncludeOwned() const { return includeOwned_; }
    void SetIncludeOwned(bool value) { includeOwned_ = value; }
    TPermaObjectClass ObjectClass() const;
    TPermaObjectNotifiers* Owner() const;

    void Disable() { ++disableCount_; }
    void Enable();
    bool Disabled() const { return disableCount_ != 0; }
    void Notify(TPermaObject* object, TPermaObjectNotification notification);

    TPermaNotifyEvent OnObjectChanged;
    TPermaNotifyEvent OnObjectCreated;
    TPermaNotifyEvent OnObjectDisposed;
    TPermaNotifyEvent OnObjectRefreshed;
    TPermaNotifyEvent OnObjectRetrieved;
    TPermaNotifyEvent OnObjectStored;
    TPermaObjectNotifyEvent OnNotify;

protected:
    virtual bool IncludeObject(TPermaObject* object);
    virtual void ObjectChanged(TPermaObject* object) {}
    virtual void ObjectCreated(TPermaObject* object) {}
    virtual void ObjectDisposed(TPermaObject* object) {}
    virtual void ObjectRefreshed(TPermaObject* object) {}
    virtual void ObjectRetrieved(TPermaObject* object) {}
    virtual void ObjectStored(TPermaObject* object) {}

private:
    friend class TPermaObjectNotifiers;

    int disableCount_ = 0;
    // Cleared when the notifier goes, so that a notification running when a handler frees it
    // stops at once.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool includeOwned_ = false;
    TPermaObjectClass objectClass_ = nullptr;
    TPermaObjectNotifiers* owner_ = nullptr;
};

// A list that owns its notifiers and delivers to them; notifiers may come and go (and free
// themselves) while a notification runs.
class TPermaObjectNotifiers : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaObjectNotifiers(TPermaObjectClass objectClass = nullptr);
    ~TPermaObjectNotifiers() override;
    TPermaObjectNotifiers(const TPermaObjectNotifiers&) = delete;
    TPermaObjectNotifiers& operator=(const TPermaObjectNotifiers&) = delete;

    // Appended when accepted (the list then owns it); its index, or -1.
    int Add(TPermaObjectNotifier* item);
    // Frees the item; its former index, or -1.
    int Remove(TPermaObjectNotifier* item);
    // Takes the item out without freeing it.
    void Extract(TPermaObjectNotifier* item);
    void Disable() { ++disableCount_; }
    void Enable();
    bool Disabled() const { return disableCount_ != 0; }
    void Notify(TPermaObject* object, TPermaObjectNotification notification);
    // Entries, empty ones (left by a removal during a notification) included.
    int Count() const { return static_cast<int>(items_.size()); }
    TPermaObjectNotifier* Items(int index) const;
    TPermaObjectClass ObjectClass() const;

protected:
    virtual bool AcceptItem(TPermaObjectNotifier* item) { return true; }

private:
    int IndexOf(TPermaObjectNotifier* item) const;
    // Takes the item out (leaving an empty entry while a notification runs); its former index,
    // or -1.
    int Unlist(TPermaObjectNotifier* item);
    // Drops the empty entries once no notification runs.
    void Pack();

    int notifyingCount_ = 0;
    std::vector<TPermaObjectNotifier*> items_;
    int disableCount_ = 0;
    TPermaObjectClass objectClass_ = nullptr;
};

// The process-wide list every persistent object reports to (made on first use).
TPermaObjectNotifiers* PermaObjectNotifiers();

}  // namespace corvix
