#pragma once

// A window's commands as data: one row per command with its name (the action's object name, on
// which the translation repository keys), caption, hint, picture, key, the places it stands in,
// its handler and its enabled rule. MakeCommands makes the actions in the table's order in the
// window's action list; FillCommandPlaces puts them in the window's tool bars, menus and pop-ups.

#include "ContainedAction.h"

#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace corvix {

class TActionList;

// Where a command stands: the place (the index of a tool bar, menu or pop-up in the list given to
// FillCommandPlaces), the group in it (a separator stands between two groups) and the order in the
// group (equal orders keep the table's order).
struct TCommandPlace {
    int Place = 0;
    int Group = 0;
    int Order = 0;
};

struct TCommand {
    const char* Name = "";
    QString Caption;
    // The tool tip (the caption when empty) and the status-bar text.
    QString Hint;
    QIcon Icon;
    int ImageIndex = -1;
    QKeySequence ShortCut;
    QList<TCommandPlace> Places;
    // The command's work, run guarded by the action; without one the action's own.
    std::function<void()> Execute;
    // Run on each idle pass: the action is enabled when the rule holds, and checked when the
    // check rule does (an action with a check rule is checkable). Without either the action's own
    // update runs.
    std::function<bool()> Enabled;
    std::function<bool()> Checked;
    // Makes an action of another class (a dataset action, say); a plain action without one.
    std::function<TContainedAction*(TActionList* list)> Make;
    // What else the made action needs (handlers of its own class).
    std::function<void(TContainedAction* action)> Setup;
    // The window's member that keeps the made action, when given.
    TContainedAction** Made = nullptr;
};

// A maker of an action of class T for a command's Make.
template <class T>
std::function<TContainedAction*(TActionList* list)> CommandOfClass()
{
    return [](TActionList* list) -> TContainedAction* { return new T(list); };
}

// The table's actions made in its order in the list, each named, captioned and with its picture,
// key and handlers; answered in the table's order.
QList<TContainedAction*> MakeCommands(TActionList* list, const QList<TCommand>& commands);

// Each command's action added to the places it stands in (a tool bar, a menu or a pop-up: any
// widget that takes actions), by group and order, with a separator between two groups. A null
// place is passed over (a window that makes its places at two moments fills them in two calls).
void FillCommandPlaces(const QList<TCommand>& commands, const QList<TContainedAction*>& actions,
                       const QList<QWidget*>& places);

}  // namespace corvix
