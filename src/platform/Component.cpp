/*
 * Builds an ownership tree on top of QObject parenting, plus a two-way list of components that
 * asked to hear of each other's removal. Destroying sends every remove notification once, while
 * the component is still whole, and detaches it from its owner. Destructors and FreeComponent call
 * it before anything is torn down.
 */
#include "Component.h"

#include "Exceptions.h"

namespace corvix {

TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    Destroying();
    // Free the owned components, newest first, each told while it is whole.
    while (!components_.isEmpty()) {
        // Each child is detached from this component and from QObject parenting before it is
        // freed. This way QObject does not delete it a second time, and its own Destroying finds
        // no owner to leave.
        TComponent* c = components_.takeLast();
        c->owner_ = nullptr;
        c->setParent(nullptr);
        FreeComponent(c);
    }
}

void TComponent::Destroying()
{
    if (destroying_)
        return;
    destroying_ = true;
    // The loop runs over a copy, since a peer's Notification may add or remove links while it
    // runs. Each peer drops its link back to this component before it is told.
    const QList<TComponent*> notifies = freeNotifies_;
    for (TComponent* c : notifies) {
        c->freeNotifies_.removeAll(this);
        c->Notification(this, TOperation::opRemove);
    }
    if (owner_)
        owner_->RemoveComponent(this);
}

void TComponent::SetName(const QString& name)
{
    if (name == objectName())
        return;
    if (!name.isEmpty() && owner_) {
        TComponent* other = owner_->FindComponent(name);
        // Names compare case-insensitively, so "Edit1" and "EDIT1" clash; an empty name is never
        // checked.
        if (other && other != this)
            throw EInvalidOperation(QStringLiteral("A component named %1 already exists").arg(name));
    }
    setObjectName(name);
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= components_.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return components_.at(index);
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (TComponent* c : components_)
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
    if (!component || component->owner_ == this)
        return;
    if (component->owner_)
        component->owner_->RemoveComponent(component);
    component->owner_ = this;
    component->setParent(this);
    components_.append(component);
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (!component || component->owner_ != this)
        return;
    // The owner is notified while the component is still in its list.
    Notification(component, TOperation::opRemove);
    components_.removeOne(component);
    component->owner_ = nullptr;
    component->setParent(nullptr);
}

void TComponent::FreeNotification(TComponent* component)
{
    if (!component || component == this)
        return;
    // The link is kept on both sides, so whichever of the two is destroyed first tells the other
    // and takes itself out of the other's list.
    if (!freeNotifies_.contains(component))
        freeNotifies_.append(component);
    if (!component->freeNotifies_.contains(this))
        component->freeNotifies_.append(this);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (!component)
        return;
    freeNotifies_.removeAll(component);
    component->freeNotifies_.removeAll(this);
}

void TComponent::Notification(TComponent*, TOperation) {}

void FreeComponent(TComponent* component)
{
    if (!component)
        return;
    component->Destroying();
    delete component;
}

}  // namespace corvix
