#include "VtXMenus.h"

#include "ActionList.h"

#include <QActionGroup>
#include <QToolBar>
#include <QWidgetAction>

namespace corvix {

TVtXPopUpMenu::TVtXPopUpMenu(QWidget* parent, const QString& name) : QMenu(parent)
{
    setObjectName(name);
}

namespace {

// A radio group (a group index other than 0) is an exclusive action group; a checkable action
// checks itself.
bool InRadioGroup(const QAction* action)
{
    return action->actionGroup() && action->actionGroup()->isExclusive();
}

bool Takes(QAction* action, const QString& category)
{
    auto* contained = qobject_cast<TContainedAction*>(action);
    if (!contained)
        return true;
    if (contained->isChecked() && contained->isCheckable() && InRadioGroup(contained))
        return false;
    return category.isEmpty() || contained->Category().compare(category, Qt::CaseInsensitive) == 0;
}

}  // namespace

void FillPopupMenuFromToolBar(QMenu* menu, QToolBar* toolBar, const QString& category)
{
    if (!menu || !toolBar || !toolBar->isVisible())
        return;
    if (QWidget* parent = toolBar->parentWidget(); parent && (!parent->isEnabled() || !parent->isVisible()))
        return;
    const QList<QAction*> buttons = toolBar->actions();
    if (!buttons.isEmpty())
        menu->addSeparator();
    for (QAction* button : buttons) {
        if (button->isSeparator()) {
            menu->addSeparator();
            continue;
        }
        // A control placed on the tool bar is no button.
        if (qobject_cast<QWidgetAction*>(button))
            continue;
        QWidget* widget = toolBar->widgetForAction(button);
        if (!button->isEnabled() || (widget && !widget->isEnabled()))
            continue;
        if (!Takes(button, category))
            continue;
        auto* item = new TVtXMenuItem(menu);
        item->SetAction(button);
        menu->addAction(item);
    }
}

}  // namespace corvix
