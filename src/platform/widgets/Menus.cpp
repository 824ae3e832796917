#include "Menus.h"

namespace corvix {

TActionMenuItem::TActionMenuItem(QObject* owner) : QAction(owner)
{
    connect(this, &QAction::triggered, this, [this] {
        if (action_)
            action_->trigger();
    });
}

void TActionMenuItem::SetAction(QAction* action)
{
    if (action_ == action)
        return;
    disconnect(actionChanged_);
    action_ = action;
    if (!action)
        return;
    actionChanged_ = connect(action, &QAction::changed, this, &TActionMenuItem::ActionChanged);
    ActionChanged();
}

void TActionMenuItem::ActionChanged()
{
    setText(action_->text());
    setToolTip(action_->toolTip());
    setStatusTip(action_->statusTip());
    setIcon(action_->icon());
    setEnabled(action_->isEnabled());
    setVisible(action_->isVisible());
    // The item shows the action's check mark.
    setCheckable(action_->isCheckable());
    setChecked(action_->isChecked());
}

}  // namespace corvix
