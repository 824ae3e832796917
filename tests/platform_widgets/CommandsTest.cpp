/*
 * Tests how MakeCommands turns one table of TCommand entries into actions of a TActionList, and
 * how FillCommandPlaces puts them into targets chosen by index. The tests also check that Enabled
 * and Checked rules take effect on the list's idle pass, and that a shared short cut resolves to
 * the first enabled action. A thrown handler error reaches the application's exception shower
 * once, and a place whose index lies outside the targets makes FillCommandPlaces throw.
 */
#include "Commands.h"

#include "ActionList.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

using namespace corvix;

namespace {

// The captions (or "|" for a separator) of what a tool bar or menu holds.
QStringList Shown(const QWidget* target)
{
    QStringList captions;
    // Separators show as "|" so that a test can see where groups break.
    for (const QAction* action : target->actions())
        captions << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return captions;
}

// Lets the loop come to the point where it would wait (the action list's idle pass).
void RunUntilIdle()
{
    QEventLoop loop;
    // aboutToBlock fires once the dispatcher has nothing left and would wait, which is the idle
    // point; the loop quits there.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     &QEventLoop::quit);
    // If the dispatcher never blocks, the loop still ends after 5 seconds, so a test cannot hang.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
}

// A window with a tool bar, a menu and a pop-up filled from one table of four commands.
struct CommandWindow {
    // These are indices into the target list given to FillCommandPlaces, in the order bar, menu,
    // popup; the first value of each place names one of them.
    enum { Bar, Menu, Popup };
    QMainWindow window;
    QToolBar* bar = new QToolBar(&window);
    QMenu* menu = new QMenu(&window);
    QMenu* popup = new QMenu(&window);
    TActionList* list = new TActionList(&window, QStringLiteral("alTest"));
    // The OpenDB entry's Made field points here, so it receives the action made for that command.
    TContainedAction* open = nullptr;
    // Read by the Enabled and Checked lambdas, so a test flips these and then runs to idle to see
    // the actions change.
    bool connected = false;
    bool filtered = false;
    QStringList ran;
    QList<TCommand> commands;
    QList<TContainedAction*> actions;

    CommandWindow()
    {
        window.addToolBar(bar);
        // OpenDB and Filter share F3, and their Enabled rules test connected in opposite ways, so
        // exactly one of them is enabled at any time.
        commands = {
            {.Name = "OpenDB",
             .Caption = QStringLiteral("Connetti"),
             .Hint = QStringLiteral("Connetti al database"),
             .ShortCut = QKeySequence(Qt::Key_F3),
             .Places = {{Bar, 0}, {Menu, 0}},
             .Execute = [this] { ran << QStringLiteral("open"); },
             .Enabled = [this] { return !connected; },
             .Made = &open},
            {.Name = "Filter",
             .Caption = QStringLiteral("Filtro"),
             .ShortCut = QKeySequence(Qt::Key_F3),
             .Places = {{Bar, 1}, {Popup, 0}},
             .Execute = [this] { ran << QStringLiteral("filter"); },
             .Enabled = [this] { return connected; },
             .Checked = [this] { return filtered; }},
            {.Name = "Fail",
             .Caption = QStringLiteral("Guasto"),
             .Places = {{Menu, 1, 1}, {Popup, 0}},
             .Execute = [] { throw EDatabaseError(QStringLiteral("Tabella bloccata")); }},
            {.Name = "Close",
             .Caption = QStringLiteral("Esci"),
             .Places = {{Menu, 1, 0}, {Bar, 1}},
             .Setup = [this](TContainedAction* action) { action->setProperty("Closing", true); }},
        };
        // The actions come back in table order, one per command.
        actions = MakeCommands(list, commands);
        FillCommandPlaces(commands, actions, {bar, menu, popup});
    }
};

}  // namespace

TEST(CommandsTest, EachCommandIsAnActionOfTheListInItsPlaces)
{
    CommandWindow w;
    ASSERT_EQ(w.list->ActionCount(), 4);
    EXPECT_EQ(w.actions, (QList<TContainedAction*>{w.list->Actions(0), w.list->Actions(1), w.list->Actions(2),
                                                   w.list->Actions(3)}));
    EXPECT_EQ(w.open, w.actions[0]);
    EXPECT_EQ(w.open->objectName(), QStringLiteral("OpenDB"));
    EXPECT_EQ(w.open->toolTip(), QStringLiteral("Connetti al database"));
    EXPECT_EQ(w.open->statusTip(), QStringLiteral("Connetti al database"));
    // Without a hint the tool tip is the caption.
    EXPECT_EQ(w.actions[2]->toolTip(), QStringLiteral("Guasto"));
    EXPECT_TRUE(w.actions[1]->isCheckable());
    EXPECT_FALSE(w.actions[0]->isCheckable());
    EXPECT_TRUE(w.actions[3]->property("Closing").toBool());

    // By group, then order, then the table's order, a separator between two groups.
    EXPECT_EQ(Shown(w.bar), (QStringList{"Connetti", "|", "Filtro", "Esci"}));
    // In the menu, OpenDB is in group 0 and Close and Fail in group 1. Close's order 0 puts Esci
    // before Guasto, after a separator.
    EXPECT_EQ(Shown(w.menu), (QStringList{"Connetti", "|", "Esci", "Guasto"}));
    // In the popup, Filter and Fail share group 0, so there is no separator and table order
    // decides.
    EXPECT_EQ(Shown(w.popup), (QStringList{"Filtro", "Guasto"}));
}

TEST(CommandsTest, RulesRunOnIdleAndTheKeyGoesToTheFirstEnabledCommand)
{
    CommandWindow w;
    w.window.show();
    // On the first idle pass connected is false, so OpenDB is enabled, Filter is not, and F3 goes
    // to OpenDB.
    RunUntilIdle();
    EXPECT_TRUE(w.actions[0]->isEnabled());
    EXPECT_FALSE(w.actions[1]->isEnabled());
    EXPECT_EQ(w.list->ActionForShortCut(QKeySequence(Qt::Key_F3)), w.actions[0]);

    w.connected = true;
    w.filtered = true;
    RunUntilIdle();
    EXPECT_FALSE(w.actions[0]->isEnabled());
    EXPECT_TRUE(w.actions[1]->isEnabled());
    EXPECT_TRUE(w.actions[1]->isChecked());
    // Once the flags flip, the same key goes to Filter, which is now the enabled one.
    EXPECT_EQ(w.list->ActionForShortCut(QKeySequence(Qt::Key_F3)), w.actions[1]);

    // A command without a handler or a rule keeps the action's own: enabled, doing nothing.
    EXPECT_TRUE(w.actions[3]->isEnabled());
    // Execute on the enabled Filter runs its handler and returns true; on the disabled OpenDB it
    // returns false and nothing runs, so ran holds only "filter".
    EXPECT_TRUE(w.actions[1]->Execute());
    EXPECT_FALSE(w.actions[0]->Execute());
    EXPECT_EQ(w.ran, QStringList{"filter"});
}

TEST(CommandsTest, AHandlersErrorReachesTheApplicationsErrorDisplayOnce)
{
    QStringList shown;
    // For this test, the application's exception shower is replaced with one that collects each
    // message.
    test::Override<TExceptionShower> shower([] { return SetApplicationExceptionShower({}); },
                                            SetApplicationExceptionShower,
                                            [&](const std::exception& e) { shown << QString::fromUtf8(e.what()); });
    CommandWindow w;
    w.actions[2]->trigger();
    // The error message arrives exactly once, and the throwing handler added nothing to ran.
    EXPECT_EQ(shown, QStringList{"Tabella bloccata"});
    EXPECT_TRUE(w.ran.isEmpty());
}

TEST(CommandsTest, APlaceOutsideTheListIsRefused)
{
    TActionList list(nullptr);
    // Place index 2 is used while only one target is passed.
    const QList<TCommand> commands = {{.Name = "Lost", .Places = {{2, 0}}}};
    const QList<TContainedAction*> actions = MakeCommands(&list, commands);
    QMenu menu;
    EXPECT_THROW(FillCommandPlaces(commands, actions, {&menu}), Exception);
}

TEST(CommandsTest, PlacesMadeLaterAreFilledByASecondCall)
{
    CommandWindow w;
    QMenu later;
    // nullptr targets are passed over, and the new menu receives exactly what the first menu got.
    FillCommandPlaces(w.commands, w.actions, {nullptr, &later, nullptr});
    EXPECT_EQ(Shown(&later), (QStringList{"Connetti", "|", "Esci", "Guasto"}));
}
