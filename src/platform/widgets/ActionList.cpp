/*
 * Keeps a window's actions in list order, refreshes them each time the thread's event loop is
 * about to block, and maps their keys to window shortcuts. AddAction takes an action from any
 * previous container, parents it to the list and adds it to the window. AddAction and RemoveAction
 * both rebuild the shortcuts through ShortCutsChanged. That rebuild keeps one QShortcut per
 * distinct non-empty key, reusing existing ones and deleting those no action still uses. A fired
 * shortcut first refreshes every action bound to its key, then triggers the first enabled, visible
 * one.
 */
#include "ActionList.h"

#include "Application.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QThread>
#include <QWidget>

namespace corvix {

TActionList* TContainedAction::ActionList() const
{
    // qobject_cast yields null when the container is not a TActionList.
    return qobject_cast<TActionList*>(list_);
}

// ---- TActionList --------------------------------------------------------------------------------

TActionList::TActionList(QWidget* window, const QString& name) : TActionContainer(window), window_(window)
{
    setObjectName(name);
    // Without a dispatcher on this thread Idle never runs, and actions refresh only through
    // explicit UpdateActions calls or a fired shortcut.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TActionList::Idle);
}

TActionList::~TActionList()
{
    // The body runs before QObject deletes the child actions, so no action still names this list
    // as its container while they are torn down.
    for (TContainedAction* action : std::as_const(actions_))
        SetContainerOf(action, nullptr);
}

TContainedAction* TActionList::FindAction(const QString& name) const
{
    // The match ignores case; with duplicate names the first in list order wins.
    for (TContainedAction* action : actions_)
        if (action->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return action;
    return nullptr;
}

void TActionList::AddAction(TContainedAction* action)
{
    // Adding an action twice changes nothing, so the list never holds duplicates.
    if (ContainerOf(action) == this)
        return;
    // The previous container lets the action go first, so an action sits in at most one container.
    if (TActionContainer* previous = ContainerOf(action))
        previous->RemoveAction(action);
    SetContainerOf(action, this);
    action->setParent(this);
    actions_.append(action);
    if (window_)
        window_->addAction(action);
    // The new action may bring a key with no shortcut yet.
    ShortCutsChanged();
}

void TActionList::RemoveAction(TContainedAction* action)
{
    if (ContainerOf(action) != this)
        return;
    SetContainerOf(action, nullptr);
    actions_.removeOne(action);
    if (window_)
        window_->removeAction(action);
    ShortCutsChanged();
}

void TActionList::UpdateActions()
{
    // A nested call from OnUpdate or an Update returns at once; the rollback clears the flag even
    // if a handler throws.
    if (updating_)
        return;
    QScopedValueRollback<bool> running(updating_, true);
    if (OnUpdate)
        RunGuarded(OnUpdate);
    // Iterating a copy keeps the loop valid when an Update adds or removes actions.
    for (TContainedAction* action : QList<TContainedAction*>(actions_))
        if (action->isVisible())
            action->Update();
}

void TActionList::Idle()
{
    // One pass each time the loop is about to wait, while the window is up; never from a
    // nested update.
    if (window_ && window_->isVisible())
        UpdateActions();
}

TContainedAction* TActionList::ActionForShortCut(const QKeySequence& key) const
{
    for (TContainedAction* action : actions_)
        if (action->ShortCut() == key && action->isEnabled() && action->isVisible())
            return action;
    return nullptr;
}

void TActionList::ShortCutsChanged()
{
    if (!window_)
        return;
    QHash<QKeySequence, QShortcut*> kept;
    for (TContainedAction* action : std::as_const(actions_)) {
        const QKeySequence key = action->ShortCut();
        // For example, A and B on Ctrl+S and C with no key give a single Ctrl+S shortcut, shared
        // by A and B.
        if (key.isEmpty() || kept.contains(key))
            continue;
        // take() moves a reused shortcut out of the old map, so only the unused ones are left for
        // deletion below.
        QShortcut* shortCut = shortCuts_.take(key);
        if (!shortCut) {
            shortCut = new QShortcut(key, window_);
            shortCut->setContext(Qt::WindowShortcut);
            connect(shortCut, &QShortcut::activated, this, [this, key] {
                // The state of the moment decides, as an idle pass would have left it.
                for (TContainedAction* candidate : QList<TContainedAction*>(actions_))
                    if (candidate->ShortCut() == key)
                        candidate->Update();
                // After that refresh, the first enabled, visible action of the key in list order
                // runs; if none qualifies, nothing runs.
                if (TContainedAction* target = ActionForShortCut(key))
                    target->trigger();
            });
        }
        kept.insert(key, shortCut);
    }
    // Only shortcuts whose key no action still uses remain here and get deleted.
    qDeleteAll(shortCuts_);
    shortCuts_ = kept;
}

}  // namespace corvix
