/*
 * Links an action to its container and runs its handlers. A trigger and Execute both end in
 * RunHandlers; Execute first refreshes the action through OnUpdate.
 */
#include "ContainedAction.h"

#include "Guarded.h"

#include <QScopedValueRollback>

namespace corvix {

void TActionContainer::SetContainerOf(TContainedAction* action, TActionContainer* container)
{
    action->list_ = container;
}

TActionContainer* TActionContainer::ContainerOf(const TContainedAction* action)
{
    return action->list_;
}

TContainedAction::TContainedAction(TActionContainer* list, const QString& name) : QAction(list)
{
    setObjectName(name);
    connect(this, &QAction::triggered, this, &TContainedAction::Triggered);
    if (list)
        list->AddAction(this);
}

TContainedAction::~TContainedAction()
{
    if (list_)
        list_->RemoveAction(this);
}

void TContainedAction::SetShortCut(const QKeySequence& value)
{
    if (shortCut_ == value)
        return;
    shortCut_ = value;
    if (list_)
        list_->ShortCutsChanged();
}

bool TContainedAction::Update()
{
    if (!OnUpdate)
        return false;
    RunGuarded([this] { OnUpdate(this); });
    return true;
}

bool TContainedAction::Execute()
{
    // OnUpdate runs first so that it can disable the action before the enabled check.
    Update();
    if (!isEnabled())
        return false;
    return RunHandlers();
}

void TContainedAction::Triggered()
{
    // A trigger of a disabled action does not reach here; a checkable action has already
    // flipped its state.
    RunHandlers();
}

bool TContainedAction::RunHandlers()
{
    // A handler that triggers or executes the same action again gets false instead of recursing.
    // The rollback resets the flag however the block is left.
    if (executing_)
        return false;
    QScopedValueRollback<bool> running(executing_, true);
    return RunGuarded([this] {
        if (OnBeforeExecute)
            OnBeforeExecute(this);
        if (OnExecute)
            OnExecute(this);
        else
            ExecuteDefault();
    });
}

}  // namespace corvix
