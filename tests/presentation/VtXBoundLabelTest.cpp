/*
 * Tests for the caption labels bound to controls: where each of the twelve positions puts the
 * label around its control, and how the label follows the control through re-parenting, hiding,
 * moves, caption changes and deletion. They also check when the label is first made and how much
 * room a client-aligned control leaves for it in an align layout. The remaining tests cover the
 * current-row colour, font cell metrics, text rectangles and style helpers. LabelledEdit gives the
 * position tests one fixed geometry, so every expected point can be worked out by hand.
 */
#include "VtXBoundLabel.h"

#include "Colors.h"
#include "Screenshots.h"
#include "VtDbMultiValue.h"
#include "VtXControls.h"
#include "VtXDbGrid.h"
#include "VtXLayoutBase.h"

#include <gtest/gtest.h>

#include <QPalette>
#include <functional>

using namespace corvix;

namespace {

// An edit at (100, 20) sized 120 x 21 on a form, with a 50 x 13 caption of fixed size.
struct LabelledEdit {
    QWidget form;
    TVtXEdit* edit = new TVtXEdit(&form);
    LabelledEdit()
    {
        form.resize(400, 200);
        // Auto-size is turned off before the caption is set, so the label keeps its 50 x 13 size
        // whatever the caption's width.
        edit->BoundLabel()->SetAutoSize(false);
        edit->BoundLabel()->resize(50, 13);
        edit->SetBoundCaption("Nome");
        edit->setGeometry(100, 20, 120, 21);
        form.show();
    }
};

}  // namespace

TEST(VtXBoundLabelTest, TwelvePositions)
{
    struct Case {
        TVtXLabelPosition position;
        int spacing;
        QPoint at;
    };
    // Control (100, 20, 120, 21), label 50 x 13.
    const Case cases[] = {
        {lpTopLeft, 1, {100, 6}},     {lpTopCenter, 1, {135, 6}},     {lpTopRight, 1, {170, 6}},
        {lpBottomLeft, 1, {100, 42}}, {lpBottomCenter, 1, {135, 42}}, {lpBottomRight, 1, {170, 42}},
        {lpLeftTop, 4, {46, 20}},     {lpLeftMiddle, 4, {46, 24}},    {lpLeftBottom, 4, {46, 28}},
        {lpRightTop, 4, {224, 20}},   {lpRightMiddle, 4, {224, 24}},  {lpRightBottom, 4, {224, 28}},
    };
    // The expected points follow from the control at (100, 20, 120, 21) and the 50 x 13 label. Top
    // y = 20 - 1 - 13 = 6 and bottom y = 20 + 21 + 1 = 42. Centre x = 100 + (120 - 50) / 2 = 135
    // and right-aligned x = 100 + 120 - 50 = 170. Left x = 100 - 4 - 50 = 46 and right x = 100 +
    // 120 + 4 = 224. Middle y = 20 + (21 - 13) / 2 = 24 and bottom-aligned y = 20 + 21 - 13 = 28.
    for (const Case& c : cases) {
        // Each case gets a fresh form, so no case starts from the label placed by the one before.
        LabelledEdit e;
        e.edit->BoundLabel()->SetLabelSpacing(c.spacing);
        e.edit->BoundLabel()->SetLabelPosition(c.position);
        EXPECT_EQ(e.edit->BoundLabel()->geometry(), QRect(c.at, QSize(50, 13))) << int(c.position);
    }
    LabelledEdit top;
    // TopOffSet shifts the label down: after the move to (100, 40) its top is 40 - 1 - 13 + 22 =
    // 48.
    top.edit->BoundLabel()->TopOffSet = 22;
    top.edit->move(100, 40);
    EXPECT_EQ(top.edit->BoundLabel()->pos(), QPoint(100, 48));
}

TEST(VtXBoundLabelTest, LabelFollowsTheControl)
{
    // A control with no parent leaves its label without one; the label takes the control's parent
    // once it has one.
    auto* edit = new TVtXEdit;
    edit->SetBoundCaption("Codice");
    EXPECT_EQ(edit->BoundLabel()->parentWidget(), nullptr) << "no parent: the label waits";

    QWidget first, second;
    edit->setParent(&first);
    EXPECT_EQ(edit->BoundLabel()->parentWidget(), &first);
    // The control is hidden before it moves to a shown form, and the label comes over hidden with
    // it.
    edit->hide();
    second.show();
    edit->setParent(&second);
    EXPECT_EQ(edit->BoundLabel()->parentWidget(), &second);
    EXPECT_TRUE(edit->BoundLabel()->isHidden()) << "re-parenting copies the visibility";
    edit->show();
    EXPECT_TRUE(edit->BoundLabel()->isVisible());
    edit->move(50, 60);
    // The default position and spacing put the label's top one pixel plus its own height above the
    // control.
    EXPECT_EQ(edit->BoundLabel()->y(), 60 - 1 - edit->BoundLabel()->height());

    const QRect placed = edit->BoundLabel()->geometry();
    // The label is moved by hand, so any re-placement by the next call would show.
    edit->BoundLabel()->move(0, 0);
    edit->SetBoundCaption("Codice");
    EXPECT_EQ(edit->BoundLabel()->pos(), QPoint(0, 0)) << "the same caption neither rewrites nor moves";
    // A different caption places the label again, back at the y it had before the manual move.
    edit->SetBoundCaption("Codice cliente");
    EXPECT_EQ(edit->BoundLabel()->y(), placed.y());

    // QPointer becomes null when the label is destroyed, which shows that deleting the control
    // deletes its label.
    QPointer<TVtXBoundLabel> label = edit->BoundLabel();
    delete edit;
    EXPECT_TRUE(label.isNull()) << "the label goes with its control";
}

// A control has no label until one is used: the first use makes it where and as it would have stood
// from the start (the control's parent, its visibility, its place and its own offset), the same
// label answers after, and one that went is not made again.
TEST(VtXBoundLabelTest, TheLabelIsMadeOnFirstUse)
{
    // topOffset is the offset each control gives its own label; only the multi-value control has
    // one.
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget*)> make;
        int topOffset;
    };
    const Case cases[] = {
        {"edit", [](QWidget* parent) { return new TVtXEdit(parent); }, 0},
        {"memo", [](QWidget* parent) { return new TVtXMemo(parent); }, 0},
        {"grid", [](QWidget* parent) { return new TVtXDbGrid(parent); }, 0},
        {"multi-value", [](QWidget* parent) { return new TVtDbMultiValue(parent); }, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget form;
        form.resize(400, 300);
        QWidget* control = c.make(&form);
        control->setGeometry(100, 60, 150, 40);
        form.show();
        SetBoundCaptionProp(control, QString());
        EXPECT_TRUE(form.findChildren<TVtXBoundLabel*>().isEmpty()) << "no caption, no label";

        // The control is hidden before the first GetBoundLabelProp, so the label is made hidden,
        // inside the form, as the only label there.
        control->hide();
        TVtXBoundLabel* label = GetBoundLabelProp(control);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(form.findChildren<TVtXBoundLabel*>(), QList<TVtXBoundLabel*>{label});
        EXPECT_EQ(label->parentWidget(), &form);
        EXPECT_TRUE(label->isHidden()) << "made hidden with its control";
        control->show();
        EXPECT_TRUE(label->isVisible());
        SetBoundCaptionProp(control, QStringLiteral("Caption"));
        EXPECT_EQ(label->text(), QStringLiteral("Caption"));
        EXPECT_EQ(label->x(), 100);
        // QRect::bottom() is top + height - 1 and the top is 60 - 1 - height + topOffset, so the
        // bottom is 58 for most controls and 80 for the multi-value one.
        EXPECT_EQ(label->geometry().bottom(), 60 - 1 - 1 + c.topOffset);
        EXPECT_EQ(GetBoundLabelProp(control), label);

        // Once deleted, the label is not made again by the getter or by a new caption.
        delete label;
        EXPECT_EQ(GetBoundLabelProp(control), nullptr) << "a label that went is not made again";
        SetBoundCaptionProp(control, QStringLiteral("Other"));
        EXPECT_TRUE(form.findChildren<TVtXBoundLabel*>().isEmpty());
    }
    // A caption set first makes the label; a control that never had one makes none on the way out.
    QWidget form;
    auto* edit = new TVtXEdit(&form);
    edit->SetBoundCaption(QStringLiteral("Nome"));
    ASSERT_NE(edit->BoundLabel(), nullptr);
    EXPECT_EQ(edit->BoundLabel()->text(), QStringLiteral("Nome"));
    // This edit is moved, unparented and deleted without ever using a label, and the form keeps
    // only the first edit's label.
    auto* plain = new TVtXEdit(&form);
    plain->move(10, 10);
    plain->setParent(nullptr);
    delete plain;
    EXPECT_EQ(form.findChildren<TVtXBoundLabel*>().size(), 1);
}

TEST(VtXBoundLabelTest, ClientAlignedControlsMakeRoomForTheLabel)
{
    QWidget form;
    form.resize(300, 200);
    auto* layout = new TAlignLayout(&form);
    auto* top = new TVtXPanel(&form);
    top->resize(300, 30);
    SetControlAlign(top, alTop);
    auto* memo = new TVtXMemo(&form);
    SetControlAlign(memo, alClient);
    layout->addWidget(top);
    layout->addWidget(memo);
    form.show();

    // With no caption the memo fills everything below the 30-pixel top panel.
    layout->setGeometry(form.rect());
    EXPECT_EQ(memo->geometry(), QRect(0, 30, 300, 170)) << "an empty caption leaves the whole client area";

    memo->BoundLabel()->SetAutoSize(false);
    memo->BoundLabel()->resize(40, 13);
    memo->SetBoundCaption("Note");
    layout->setGeometry(form.rect());
    // A 13-pixel label with 1 pixel of spacing takes 14 pixels from the top of the client area,
    // and the label stands at the old top, y 30.
    EXPECT_EQ(memo->geometry(), QRect(0, 30 + 14, 300, 170 - 14));
    EXPECT_EQ(memo->BoundLabel()->geometry(), QRect(0, 30, 40, 13));

    struct Case {
        TVtXLabelPosition position;
        QRect bounds;
    };
    const Case cases[] = {
        {lpBottomLeft, {0, 0, 100, 86}}, {lpLeftMiddle, {41, 0, 59, 100}}, {lpRightTop, {0, 0, 59, 100}}};
    // On a 100 x 100 area, bottom-left takes 13 + 1 = 14 from the height, leaving 86. Left-middle
    // takes 40 + 1 = 41 from the left, leaving width 59, and right-top takes the same 41 from the
    // width.
    for (const Case& c : cases) {
        memo->BoundLabel()->SetLabelPosition(c.position);
        int l = 0, t = 0, w = 100, h = 100;
        AdjustBoundsForLabel(l, t, w, h, memo, memo->BoundLabel());
        EXPECT_EQ(QRect(l, t, w, h), c.bounds) << int(c.position);
    }
    auto* edit = new TVtXEdit(&form);
    edit->SetBoundCaption("Nome");
    int l = 0, t = 0, w = 100, h = 100;
    AdjustBoundsForLabel(l, t, w, h, edit, edit->BoundLabel());
    EXPECT_EQ(QRect(l, t, w, h), QRect(0, 0, 100, 100)) << "only client-aligned controls adjust";
}

TEST(VtXBoundLabelTest, CurrentRowColour)
{
    const auto palette = [](QColor infoBk, QColor window) {
        QPalette p;
        p.setColor(QPalette::ToolTipBase, infoBk);
        p.setColor(QPalette::Base, window);
        return p;
    };
    // The result is 0x88FFFF when the tooltip colour is (0xFF, 0xFF, 0xE1) on a white base or when
    // both colours are the same, and clInfoBk otherwise.
    EXPECT_EQ(CalcCurrentRowColor(palette(QColor(0xFF, 0xFF, 0xE1), Qt::white)), 0x88FFFF);
    EXPECT_EQ(CalcCurrentRowColor(palette(QColor(10, 20, 30), QColor(10, 20, 30))), 0x88FFFF);
    EXPECT_EQ(CalcCurrentRowColor(palette(QColor(10, 20, 30), Qt::white)), clInfoBk);
}

TEST(VtXBoundLabelTest, FontCellMetrics)
{
    TFontCellValues values;
    values.AverageCharWidth = 7;
    values.Height = 16;
    values.SystemBorderHeight = 1;
    values.SystemFontHeight = 20;
    int charWidth = 0, rowHeight = 0;
    // With average char width 7, height 16, border height 1 and system font height 20, the true
    // flag gives a char width of 9 and a row height of 24; the false flag gives a row height of
    // 22.
    CalcFontCellMetrics(values, true, charWidth, rowHeight);
    EXPECT_EQ(charWidth, 9);
    EXPECT_EQ(rowHeight, 24);
    CalcFontCellMetrics(values, false, charWidth, rowHeight);
    EXPECT_EQ(rowHeight, 22);
    // Without new-style controls and with border height 2, the row height is 28.
    values.NewStyleControls = false;
    values.SystemBorderHeight = 2;
    CalcFontCellMetrics(values, true, charWidth, rowHeight);
    EXPECT_EQ(rowHeight, 16 + 8 + 4);

    QRect rect(10, 10, 0, 0);
    // CalcTextRect keeps the rectangle's top-left and widens it to the text; the text with a tab
    // and more letters comes out wider.
    CalcTextRect(QFont(), "Abc", rect);
    QRect wider(10, 10, 0, 0);
    CalcTextRect(QFont(), "Abc\tdef", wider);
    EXPECT_EQ(rect.topLeft(), QPoint(10, 10));
    EXPECT_GT(rect.width(), 0);
    EXPECT_GT(wider.width(), rect.width());
}

TEST(VtXBoundLabelTest, StyleNames)
{
    EXPECT_TRUE(IsCustomStyleActive()) << "tests run under the fusion style";
    // A system colour resolves to its RGB value, and a plain colour passes through unchanged.
    EXPECT_EQ(StyledSystemColor(clWindow), ColorToRGB(clWindow));
    EXPECT_EQ(StyledSystemColor(clRed), clRed);
}
