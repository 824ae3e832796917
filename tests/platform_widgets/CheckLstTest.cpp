/*
 * Exercises TCheckListBox's drag support and its check box geometry. Under dmAutomatic, a drag
 * inside the list reports enter and move states to OnDragOver, and OnDragDrop follows only when
 * that handler accepted. The check box is located from the leading edge in both layout directions,
 * so the text beyond it is never taken for the box.
 */
#include "CheckLst.h"

#include <QTest>

#include <gtest/gtest.h>

namespace corvix {
namespace {

TEST(CheckListBox, ADragDropsOnlyWhereItIsAcceptedAndStatesComeInOrder)
{
    TCheckListBox list;
    list.resize(160, 120);
    for (const char* text : {"a", "b", "c"})
        list.AddItem(QString::fromLatin1(text));
    list.SetDragMode(dmAutomatic);
    QList<TDragState> states;
    QList<QPoint> drops;
    bool accept = false;
    // Each state is recorded, and the answer is the current value of accept, so the first drag is
    // refused and the second accepted by the same handler.
    list.OnDragOver = [&](QObject* sender, QObject* source, int x, int y, TDragState state, bool& accepted) {
        EXPECT_EQ(sender, &list);
        EXPECT_EQ(source, &list);
        states << state;
        accepted = accept;
    };
    list.OnDragDrop = [&](QObject*, QObject*, int x, int y) { drops << QPoint(x, y); };
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Both points sit 20 pixels right of the item centres, off the check box, and go from the
    // first item to the third.
    const QPoint from = list.visualItemRect(list.item(0)).center() + QPoint(20, 0);
    const QPoint to = list.visualItemRect(list.item(2)).center() + QPoint(20, 0);
    const auto drag = [&] {
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(list.viewport(), to);
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, to);
    };
    drag();
    // A refused drag sees only an enter and a move, and no drop is reported.
    EXPECT_EQ(states, (QList<TDragState>{dsDragEnter, dsDragMove}));
    EXPECT_TRUE(drops.isEmpty()) << "refused";
    EXPECT_EQ(list.ItemIndex(), 0) << "dragging does not move the selection";
    accept = true;
    drag();
    EXPECT_EQ(drops, QList<QPoint>{to});
    EXPECT_EQ(list.ItemAtPos(to, true), 2);
    // This point lies below the three items: with the true flag it matches no item and gives -1,
    // and without it the result is 3, one past the last index.
    EXPECT_EQ(list.ItemAtPos(QPoint(5, 110), true), -1);
    EXPECT_EQ(list.ItemAtPos(QPoint(5, 110), false), 3);
    // Without automatic dragging the same moves only select.
    list.SetDragMode(dmManual);
    // Under dmManual the same press, move and release must not reach OnDragDrop.
    drops.clear();
    drag();
    EXPECT_TRUE(drops.isEmpty());
}

TEST(CheckListBox, TheCheckBoxIsMeasuredFromTheLeadingEdge)
{
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        TCheckListBox list;
        list.setLayoutDirection(direction);
        list.resize(160, 80);
        list.AddItem(QStringLiteral("voce"));
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        const QRect box = list.CheckBoxRect(0);
        const QRect item = list.visualItemRect(list.item(0));
        EXPECT_TRUE(list.IsOnCheckBox(box.center()));
        // The probe is 20 pixels past the box towards the text: to its right when left to right,
        // to its left when right to left. It must fall inside the item but not on the box.
        const QPoint text = direction == Qt::LeftToRight ? QPoint(box.right() + 20, box.center().y())
                                                         : QPoint(box.left() - 20, box.center().y());
        EXPECT_FALSE(list.IsOnCheckBox(text));
        EXPECT_TRUE(item.contains(text));
    }
}

}  // namespace
}  // namespace corvix
