#pragma once

// A menu item that stands for an action: it shows the action's caption, hint, icon, checked,
// enabled and visible state and triggers the action when chosen.

#include <QAction>
#include <QPointer>

class QMenuBar;

namespace corvix {

// Gives each menu of the bar whose caption has no accelerator the first of its letters that no
// other menu of the bar takes, as a main menu does by itself: Alt and that letter open it.
void SetAutoHotkeys(QMenuBar* bar);

class TActionMenuItem : public QAction {
    Q_OBJECT
public:
    explicit TActionMenuItem(QObject* owner = nullptr);

    QAction* Action() const { return action_; }
    // Links the action (null unlinks).
    void SetAction(QAction* action);

private:
    void ActionChanged();

    QPointer<QAction> action_;
    QMetaObject::Connection actionChanged_;
};

}  // namespace corvix
