#pragma once

// A window's actions kept in a list (the actions themselves, TContainedAction, stand below the
// widgets: ContainedAction.h). The list brings every action up to date in one
// pass when the event loop is about to wait (OnUpdate), and owns the shortcuts: one shortcut per
// key on the list's window, which runs the first enabled action of that key in list order.

#include "ContainedAction.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPointer>

#include <functional>

class QShortcut;
class QWidget;

namespace corvix {

class TActionList : public TActionContainer {
    Q_OBJECT
public:
    // The window whose shortcuts the list owns (its parent).
    explicit TActionList(QWidget* window, const QString& name = {});
    ~TActionList() override;

    QWidget* Window() const { return window_; }
    int ActionCount() const { return int(actions_.size()); }
    TContainedAction* Actions(int index) const { return actions_.at(index); }
    TContainedAction* FindAction(const QString& name) const;
    void AddAction(TContainedAction* action) override;
    void RemoveAction(TContainedAction* action) override;

    // Brings every visible action up to date, in list order (also run on each idle moment
    // while the window is visible).
    void UpdateActions();
    // The action a key runs now: the first enabled one of that key; null when none.
    TContainedAction* ActionForShortCut(const QKeySequence& key) const;

    // Runs on each idle pass before the actions' own updates.
    std::function<void()> OnUpdate;

protected:
    void ShortCutsChanged() override;

private:
    void Idle();

    QWidget* window_;
    QList<TContainedAction*> actions_;
    QHash<QKeySequence, QShortcut*> shortCuts_;
    bool updating_ = false;
};

}  // namespace corvix
