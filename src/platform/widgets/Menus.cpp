/*
 * Gives a menu bar's menus access letters, and mirrors a QAction onto a menu item. SetAutoHotkeys
 * first collects the letters claimed by titles that already carry a mnemonic. Then, in bar order,
 * each remaining menu claims its first free letter or digit, so earlier menus win clashes.
 * TActionMenuItem keeps a guarded pointer to its action and one connection to its changed signal,
 * and SetAction swaps that connection.
 */
#include "Menus.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace corvix {

void SetAutoHotkeys(QMenuBar* bar)
{
    QSet<QChar> taken;
    QList<QMenu*> without;
    for (QAction* item : bar->actions()) {
        QMenu* menu = item->menu();
        if (!menu)
            continue;
        const QKeySequence own = QKeySequence::mnemonic(menu->title());
        if (own.isEmpty())
            without << menu;
        else
            taken << QChar(own[0].key()).toUpper();
    }
    for (QMenu* menu : without) {
        QString title = menu->title();
        // Example: with 'F' taken by "&File", "Format" gets 'O' and becomes "F&ormat".
        for (qsizetype i = 0; i < title.size(); ++i) {
            const QChar letter = title[i].toUpper();
            if (!title[i].isLetterOrNumber() || taken.contains(letter))
                continue;
            taken << letter;
            menu->setTitle(title.insert(i, u'&'));
            break;
        }
    }
}

TActionMenuItem::TActionMenuItem(QObject* owner) : QAction(owner)
{
    connect(this, &QAction::triggered, this, [this] {
        // The guarded pointer turns null when the action is destroyed, so the trigger is skipped.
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
    // Copies the state at once instead of waiting for the action's next change.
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
