/*
 * Turns a table of command rows into actions, then adds those actions to menus, tool bars or any
 * other widget. MakeCommands builds one action per row in row order, so its result lines up index
 * by index with the table. FillCommandPlaces relies on that pairing: it gathers each place's rows,
 * sorts them by group, order and row, and puts separators where the group changes. MakeCommands
 * must therefore run first, and its result must be passed back together with the same table.
 */
#include "Commands.h"

#include "ActionList.h"
#include "Exceptions.h"

#include <QMenu>
#include <QToolBar>
#include <QWidget>

#include <algorithm>
#include <tuple>

namespace corvix {

namespace {

TContainedAction* MakeAction(TActionList* list, const TCommand& command)
{
    // The row's maker decides the class; whatever it answers is then named and set up exactly as a
    // plain action would be.
    TContainedAction* action = command.Make ? command.Make(list) : new TContainedAction(list);
    action->setObjectName(QString::fromLatin1(command.Name));
    action->setText(command.Caption);
    action->setToolTip(command.Hint.isEmpty() ? command.Caption : command.Hint);
    action->setStatusTip(command.Hint);
    action->setIcon(command.Icon);
    action->SetImageIndex(command.ImageIndex);
    if (!command.ShortCut.isEmpty())
        action->SetShortCut(command.ShortCut);
    // The handler is captured by value, so the table row may be destroyed after the call.
    if (command.Execute)
        action->OnExecute = [execute = command.Execute](QAction*) { execute(); };
    if (command.Checked)
        action->setCheckable(true);
    // One update handler serves both rules. An absent rule leaves its state alone, so a row with
    // only Checked never changes enabled.
    if (command.Enabled || command.Checked)
        action->OnUpdate = [enabled = command.Enabled, checked = command.Checked](QAction* self) {
            if (enabled)
                self->setEnabled(enabled());
            if (checked)
                self->setChecked(checked());
        };
    // Setup runs after everything else, so it can override any of the settings above.
    if (command.Setup)
        command.Setup(action);
    if (command.Made)
        *command.Made = action;
    return action;
}

// A separator between two groups: a menu and a tool bar each have their own.
void AddSeparator(QWidget* target)
{
    if (auto* menu = qobject_cast<QMenu*>(target))
        menu->addSeparator();
    else if (auto* toolBar = qobject_cast<QToolBar*>(target))
        toolBar->addSeparator();
    else {
        auto* separator = new QAction(target);
        separator->setSeparator(true);
        target->addAction(separator);
    }
}

}  // namespace

QList<TContainedAction*> MakeCommands(TActionList* list, const QList<TCommand>& commands)
{
    QList<TContainedAction*> actions;
    actions.reserve(commands.size());
    for (const TCommand& command : commands)
        actions.append(MakeAction(list, command));
    return actions;
}

void FillCommandPlaces(const QList<TCommand>& commands, const QList<TContainedAction*>& actions,
                       const QList<QWidget*>& places)
{
    Assert(actions.size() == commands.size(), QStringLiteral("The commands and their actions differ in number"));
    struct TStanding {
        int group;
        int order;
        int row;
    };
    // One bucket per place. A row that lists the same place twice is added there twice.
    QList<QList<TStanding>> standing(places.size());
    for (int row = 0; row < commands.size(); ++row)
        for (const TCommandPlace& place : commands[row].Places) {
            Assert(place.Place >= 0 && place.Place < places.size(),
                   QStringLiteral("Command %1 stands in no known place").arg(QLatin1String(commands[row].Name)));
            standing[place.Place].append({place.Group, place.Order, row});
        }
    for (int place = 0; place < places.size(); ++place) {
        // A null place still had its rows checked and bucketed above, but nothing is added to it.
        if (!places[place])
            continue;
        QList<TStanding>& items = standing[place];
        // The row is part of the key, so equal group and order keep table order: rows 4 and 2,
        // both group 1 and order 0, land as 2 then 4.
        std::stable_sort(items.begin(), items.end(), [](const TStanding& a, const TStanding& b) {
            return std::tie(a.group, a.order, a.row) < std::tie(b.group, b.order, b.row);
        });
        for (int i = 0; i < items.size(); ++i) {
            // A separator goes only between groups, never before the first item: groups 0, 0, 2
            // give two items, a separator, then the third.
            if (i > 0 && items[i].group != items[i - 1].group)
                AddSeparator(places[place]);
            places[place]->addAction(actions[items[i].row]);
        }
    }
}

}  // namespace corvix
