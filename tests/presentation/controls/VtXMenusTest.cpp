/*
 * Checks that FillPopupMenuFromToolBar copies a tool bar's enabled entries and separators into a
 * TVtXPopUpMenu, and that TVtXBitBtn kinds and linked actions set a button's modal result, caption
 * and state. ToolWindow gives each menu test a shown main window holding one tool bar. MenuTexts
 * flattens a menu so a whole menu is compared in one expectation. The button tests put TVtXBitBtn
 * buttons on a TModalDialog, where a click or Esc sets the dialog's modal result.
 */
#include "VtXMenus.h"

#include "Screenshots.h"
#include "VtAction.h"
#include "VtXButtons.h"

#include <QActionGroup>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace corvix {
namespace {

// Separators become "-" and other items their text, so a menu reads as one list such as {"-",
// "Primo", "-"}.
QStringList MenuTexts(const QMenu& menu)
{
    QStringList texts;
    for (QAction* item : menu.actions())
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return texts;
}

struct ToolWindow {
    QMainWindow window;
    // The bar's parent is the window, so it is destroyed with the window and ToolWindow needs no
    // destructor.
    QToolBar* bar = new QToolBar(&window);
    ToolWindow()
    {
        window.addToolBar(bar);
        // The window is shown so the bar counts as visible; a hidden bar, as the second test
        // shows, adds nothing to the menu.
        window.show();
    }
};

TEST(VtXMenus, FillsTheMenuFromTheEnabledButtonsAndSeparators)
{
    ToolWindow w;
    auto* first = new TVtAction(nullptr, QStringLiteral("acFirst"));
    first->setText(QStringLiteral("Primo"));
    auto* second = new TVtAction(nullptr, QStringLiteral("acSecond"));
    second->setText(QStringLiteral("Secondo"));
    // A disabled action is left out of the menu, so "Secondo" must not appear below.
    second->setEnabled(false);
    w.bar->addAction(first);
    w.bar->addAction(second);
    w.bar->addSeparator();
    TVtXPopUpMenu menu(nullptr, QStringLiteral("pmMain"));
    FillPopupMenuFromToolBar(&menu, w.bar);
    EXPECT_EQ(MenuTexts(menu), (QStringList{"-", "Primo", "-"}));
    // Index 1 skips the leading separator and lands on the item made for the first action.
    auto* item = qobject_cast<TVtXMenuItem*>(menu.actions().at(1));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent(), &menu);
    EXPECT_EQ(item->Action(), first);
    // The item follows its action and runs it.
    int runs = 0;
    // The handler is set only after the menu was filled, so the trigger reaching it shows that the
    // item runs the action at click time.
    first->OnExecute = [&](QAction*) { ++runs; };
    item->trigger();
    EXPECT_EQ(runs, 1);
    // Renaming the action after the fill must rename the item as well.
    first->setText(QStringLiteral("Inizio"));
    EXPECT_EQ(item->text(), QStringLiteral("Inizio"));
    menu.popup({10, 10});
    test::SaveScreenshot(&menu, QStringLiteral("vtx_popup_menu_from_toolbar"));
    menu.hide();
    // Both actions were made without a parent, so the test deletes them itself.
    qDeleteAll(QList<QObject*>{first, second});
}

TEST(VtXMenus, CategoryAndRadioGroupsFilterTheLibrarysActions)
{
    ToolWindow w;
    TVtAction edit(nullptr, QStringLiteral("acEdit"));
    edit.setText(QStringLiteral("Modifica"));
    edit.SetCategory(QStringLiteral("Edit"));
    TVtAction view(nullptr, QStringLiteral("acView"));
    view.setText(QStringLiteral("Vista"));
    view.SetCategory(QStringLiteral("View"));
    QAction plain(QStringLiteral("Semplice"));
    QActionGroup group(nullptr);
    TVtAction radio(nullptr, QStringLiteral("acRadio"));
    radio.setText(QStringLiteral("Scelta"));
    radio.SetCategory(QStringLiteral("edit"));
    radio.setCheckable(true);
    radio.setChecked(true);
    group.addAction(&radio);
    w.bar->addActions({&edit, &view, &plain, &radio});
    TVtXPopUpMenu menu;
    // "EDIT" matches both "Edit" and "edit", so the category match ignores case; "Vista" is in
    // another category and is dropped. The plain QAction has no category and is kept, while the
    // checked radio action in a group is not.
    FillPopupMenuFromToolBar(&menu, w.bar, QStringLiteral("EDIT"));
    EXPECT_EQ(MenuTexts(menu), (QStringList{"-", "Modifica", "Semplice"}));

    // A hidden tool bar, or one on a disabled parent, adds nothing.
    TVtXPopUpMenu empty;
    // Only the parent is disabled here; the bar itself stays enabled and visible.
    w.window.setEnabled(false);
    FillPopupMenuFromToolBar(&empty, w.bar);
    w.window.setEnabled(true);
    w.bar->hide();
    FillPopupMenuFromToolBar(&empty, w.bar);
    // Both fills, the one under a disabled window and the one from a hidden bar, left the menu
    // empty.
    EXPECT_TRUE(empty.actions().isEmpty());
}

TEST(VtXButtons, KindsGiveTheModalResultAndLinkedActionsTheFace)
{
    TModalDialog dialog;
    auto* ok = new TVtXBitBtn(&dialog);
    ok->setObjectName(QStringLiteral("bbOK"));
    // bkOK gives mrOk and makes the button the dialog's default.
    ok->SetKind(bkOK);
    auto* cancel = new TVtXBitBtn(&dialog);
    cancel->SetKind(bkCancel);
    cancel->move(0, 40);
    auto* help = new TVtXBitBtn(&dialog);
    help->SetKind(bkHelp);
    help->move(0, 80);
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(cancel->ModalResult(), mrCancel);
    EXPECT_TRUE(cancel->Cancel());
    // A Help button closes nothing, so its modal result stays mrNone.
    EXPECT_EQ(help->ModalResult(), mrNone);
    EXPECT_EQ(ok->ImageIndex(), -1);
    EXPECT_FALSE(ok->DoubleBuffered());
    EXPECT_TRUE(ok->ParentDoubleBuffered());

    dialog.show();
    // The Help click must leave the dialog open with no result.
    QTest::mouseClick(help, Qt::LeftButton);
    EXPECT_EQ(dialog.ModalResult(), mrNone);
    EXPECT_TRUE(dialog.isVisible());
    test::SaveScreenshot(&dialog, QStringLiteral("vtx_bitbtn_kinds"));
    // Clicking OK copies the button's mrOk into the dialog's modal result.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.ModalResult(), mrOk);

    // A linked action gives its caption, hint and state, and runs on a click.
    TVtAction action;
    action.setText(QStringLiteral("Salva"));
    action.SetDescription(QStringLiteral("su file"));
    int runs = 0;
    action.OnExecute = [&](QAction*) { ++runs; };
    TVtXBitBtn linked;
    linked.SetAction(&action);
    EXPECT_EQ(linked.text(), QStringLiteral("Salva"));
    // The hint joins the action's caption and description with a space: "Salva" and "su file" give
    // "Salva su file".
    EXPECT_EQ(linked.toolTip(), QStringLiteral("Salva su file"));
    linked.click();
    EXPECT_EQ(runs, 1);
    // The button follows the action's enabled state after the link is made.
    action.setEnabled(false);
    EXPECT_FALSE(linked.isEnabled());
}

TEST(VtXButtons, EscPressesTheCancelButton)
{
    TModalDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    auto* cancel = new TVtXBitBtn(&dialog);
    cancel->SetKind(bkCancel);
    cancel->move(0, 40);
    int clicks = 0;
    QObject::connect(cancel, &QPushButton::clicked, [&] { ++clicks; });
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Focus is on the line edit, not on the button, so the Esc below is handled by the dialog and
    // passed on to its cancel button.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(clicks, 1);
    // The cancel button's mrCancel reaches the dialog as well as the click.
    EXPECT_EQ(dialog.ModalResult(), mrCancel);
}

}  // namespace
}  // namespace corvix
