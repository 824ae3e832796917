#pragma once

#include "Object.h"

#include <QList>
#include <QObject>

namespace corvix {

enum class TOperation { opInsert, opRemove };

// A named object owned by another component; the owner frees what it owns (as QObject parent).
// The remove notifications of a dying component (to its owner and to whoever asked through
// FreeNotification) go out from Destroying, while the component is whole: the owner and
// FreeComponent call it before they delete a component, and the destructors of the classes others link to
// (fields, datasets, data sources) call it first; ~TComponent calls it for the rest.
class TComponent : public QObject, public TPersistent {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(QString, Name)
    CORVIX_PUBLISHED(int, Tag)
public:
    explicit TComponent(TComponent* owner = nullptr);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    QString Name() const { return objectName(); }
    void SetName(const QString& name);
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // Owned components, in the order they were inserted.
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;
    TComponent* FindComponent(const QString& name) const;
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    // Asks to be told through Notification when `component` is freed.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    bool IsDestroying() const { return destroying_; }
    // Sends the remove notifications once and leaves the owner; the first step of destruction.
    void Destroying();

protected:
    virtual void Notification(TComponent* component, TOperation operation);

private:
    TComponent* owner_ = nullptr;
    QList<TComponent*> components_;
    QList<TComponent*> freeNotifies_;
    int tag_ = 0;
    bool destroying_ = false;
};

// Deletes a component after its remove notifications went out while it was whole.
void FreeComponent(TComponent* component);

}  // namespace corvix
