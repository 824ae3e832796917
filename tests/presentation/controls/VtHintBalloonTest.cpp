/*
 * Tests the hint balloon and the extended progress bar through their public members and their test
 * accessors. The balloon tests go from pure choices, such as which title and text a hint yields
 * and which arrow position suits a point on a desktop rectangle, to the laid-out window: label and
 * icon geometry, where the arrow tip lands and what the window's shape contains. The last balloon
 * test turns tooltip help events into balloons after InstallBalloonHints. The progress bar tests
 * cover the marquee delay and timer, the range kept across marquee mode, stepping past the
 * maximum, and colour integers. Screenshots are saved along the way.
 */
#include "VtExProgressBar.h"
#include "VtHintBalloon.h"

#include "Screenshots.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvix {
namespace {

// The case tables hold plain UTF-8 literals, and every comparison against the controls needs a
// QString.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// A control with a bound caption, as the library's edits publish it.
class TCaptionedEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString BoundCaption READ BoundCaption)
public:
    QString caption;
    // Q_PROPERTY needs a READ method; it returns the caption field as each case last set it.
    QString BoundCaption() const { return caption; }
};

// A caption becomes the title and the hint becomes the text, unless the two are equal, in which
// case the text is empty. Without a caption, a tooltip such as "Short|The long text" splits at the
// bar into title "Short" and text "The long text".
TEST(VtHintBalloon, TheTextsComeFromTheBoundCaptionOrTheHintsParts)
{
    TCaptionedEdit captioned;
    QLineEdit plain;
    const struct {
        const char* caption;
        const char* tooltip;
        const char* hint;
        bool hasControl;
        const char* title;
        const char* text;
    } cases[] = {
        {"Customer", "Who buys", "Who buys", true, "Customer", "Who buys"},
        {"Customer", "Customer", "Customer", true, "Customer", ""},  // a caption equal to the hint
        {"", "Short|The long text", "Short", true, "Short", "The long text"},
        {"", "Same", "Same", true, "Same", ""},
        {"", "", "Given", false, "Given", ""},
    };
    for (const auto& c : cases) {
        captioned.caption = S(c.caption);
        // An empty caption selects the plain edit, which has no BoundCaption property, so the
        // title must come from the hint or its tooltip.
        QWidget* control = S(c.caption).isEmpty() ? static_cast<QWidget*>(&plain) : &captioned;
        control->setToolTip(S(c.tooltip));
        QString title;
        QString text;
        // The last case passes no control, so only the hint is left: title "Given" and an empty
        // text.
        EXPECT_TRUE(TVtHintBalloonWindow::ChooseTexts(S(c.hint), c.hasControl ? control : nullptr, title, text));
        EXPECT_EQ(title, S(c.title)) << c.tooltip;
        EXPECT_EQ(text, S(c.text)) << c.tooltip;
    }
    QString title;
    QString text;
    // An empty hint yields false, meaning there is no balloon to show.
    EXPECT_FALSE(TVtHintBalloonWindow::ChooseTexts(QString(), &plain, title, text));
}

// The desktop is 1000 by 800, so its middle is (500, 400). A point exactly there falls on the
// right and lower side and opens like the lower-right point.
TEST(VtHintBalloon, TheBalloonOpensTowardsTheMiddleOfTheDesktop)
{
    const QRect desktop(0, 0, 1000, 800);
    const struct {
        QPoint point;
        TVtHintBalloonWindowPosition expected;
    } cases[] = {
        {{900, 700}, blnArrowTopLeft},      // lower right: above and to the left
        {{100, 700}, blnArrowTopRight},     // lower left
        {{100, 100}, blnArrowBottomRight},  // upper left: below and to the right
        {{900, 100}, blnArrowBottomLeft},   // upper right
        {{500, 400}, blnArrowTopLeft},      // the middle counts as right and lower
    };
    for (const auto& c : cases)
        EXPECT_EQ(TVtHintBalloonWindow::ChoosePosition(c.point, desktop), c.expected)
            << c.point.x() << "," << c.point.y();
}

// Positions whose arrow points to the top lie above the spot and keep a 20-pixel band for the
// arrow below the body. Bottom positions keep that band above the body, which is why their title
// and icon sit 20 pixels lower: 32 against 12, and 30 against 10.
TEST(VtHintBalloon, LayoutPlacementAndShapeFollowThePosition)
{
    TVtHintBalloonWindow balloon;
    const struct {
        TVtHintBalloonWindowPosition position;
        const char* name;
        int titleTop;
        int iconTop;
    } cases[] = {{blnArrowTopLeft, "topleft", 12, 10},
                 {blnArrowTopRight, "topright", 12, 10},
                 {blnArrowBottomLeft, "bottomleft", 32, 30},
                 {blnArrowBottomRight, "bottomright", 32, 30}};
    const QPoint spot(500, 400);
    for (const auto& c : cases) {
        balloon.ShowBalloon(spot.x(), spot.y(), S("Customer"), S("The one who buys the goods"), blnWarning, c.position);
        const int w = balloon.width();
        const int h = balloon.height();
        EXPECT_EQ(balloon.lblTitle()->y(), c.titleTop) << c.name;
        EXPECT_EQ(balloon.lblTitle()->x(), 34);
        EXPECT_EQ(balloon.iconBitmap()->geometry(), QRect(10, c.iconTop, 16, 16)) << c.name;
        // geometry().bottom() is inclusive, hence the +1, then an 8-pixel gap between the title
        // and the text.
        EXPECT_EQ(balloon.lblText()->y(), balloon.lblTitle()->geometry().bottom() + 1 + 8);
        const int textBottom = balloon.lblText()->geometry().bottom() + 1;
        const bool above = c.position == blnArrowTopLeft || c.position == blnArrowTopRight;
        // The body ends 10 pixels under the text; an above position adds the 20-pixel arrow band
        // below it, giving 30.
        EXPECT_EQ(h, textBottom + (above ? 30 : 10)) << c.name;
        // The width is the rightmost label edge, plus 1 for the inclusive right(), plus a 10-pixel
        // margin.
        EXPECT_EQ(w, std::max(balloon.lblTitle()->geometry().right(), balloon.lblText()->geometry().right()) + 1 + 10);
        // The arrow's tip sits on the spot, and the shape holds the tip.
        QPoint tip;
        // The tip sits 10 pixels in from the side the arrow is on: at the bottom edge (h) for
        // above positions, and at y 2 for below positions.
        switch (c.position) {
        case blnArrowTopLeft: tip = QPoint(w - 10, h); break;
        case blnArrowTopRight: tip = QPoint(10, h); break;
        case blnArrowBottomRight: tip = QPoint(10, 2); break;
        case blnArrowBottomLeft: tip = QPoint(w - 10, 2); break;
        }
        // The window is moved so the tip lands at the spot's x, 20 pixels above the spot for above
        // positions and 8 pixels above it for below positions.
        const QPoint placed = balloon.pos() + tip;
        EXPECT_EQ(placed.x(), spot.x()) << c.name;
        EXPECT_EQ(placed.y(), above ? spot.y() - 20 : spot.y() - 8) << c.name;
        // One pixel towards the centre and three pixels into the balloon from the tip must lie
        // inside the shape. The corner on the arrow band's side must lie outside, and the middle
        // of the body must lie inside.
        const QPoint inside = tip + QPoint(tip.x() > w / 2 ? -1 : 1, above ? -3 : 3);
        EXPECT_TRUE(balloon.Shape().contains(inside)) << c.name;
        EXPECT_FALSE(balloon.Shape().contains(QPoint(0, above ? h - 1 : 0))) << c.name;
        EXPECT_TRUE(balloon.Shape().contains(QPoint(w / 2, above ? 4 : 26))) << c.name;
        test::SaveScreenshot(&balloon, S("balloon_") + S(c.name));
    }
    // With no text, the text label is hidden, but the height still counts the 8-pixel gap and the
    // 10-pixel margin after the title.
    balloon.ShowBalloon(10, 10, S("Only a title"), QString(), blnError, blnArrowBottomRight);
    EXPECT_FALSE(balloon.lblText()->isVisible());
    EXPECT_EQ(balloon.height(), balloon.lblTitle()->geometry().bottom() + 1 + 8 + 10);
    test::SaveScreenshot(&balloon, S("balloon_title_only"));
}

TEST(VtHintBalloon, TooltipsShowAsBalloonsThatGoOnAClick)
{
    // The scope guard removes the hook even when the ASSERT_NE below returns from the test early.
    InstallBalloonHints();
    const auto remove = qScopeGuard([] { RemoveBalloonHints(); });
    QWidget window;
    window.resize(300, 200);
    TCaptionedEdit edit;
    edit.setParent(&window);
    edit.caption = S("Customer");
    edit.setToolTip(S("Who buys|The one who buys the goods"));
    window.show();
    // Sending the help event straight to the edit shows the balloon at once, without waiting for a
    // tooltip delay. The caption wins the title, and only the part before the bar becomes the
    // text.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&edit, &help);
    TVtHintBalloonWindow* balloon = CurrentHintBalloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->isVisible());
    // A tooltip window that shows without activating leaves the test window active and the focus
    // where it was.
    EXPECT_TRUE(balloon->windowFlags().testFlag(Qt::ToolTip));
    EXPECT_TRUE(balloon->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(balloon->lblTitle()->text(), S("Customer"));
    EXPECT_EQ(balloon->lblText()->text(), S("Who buys"));
    // A click anywhere on the window hides the balloon.
    QTest::mouseClick(&window, Qt::LeftButton);
    EXPECT_FALSE(balloon->isVisible());

    // A control without a hint shows nothing.
    QLineEdit bare(&window);
    // The same balloon object is checked again: a help event on an edit with no tooltip leaves it
    // hidden.
    QHelpEvent none(QEvent::ToolTip, QPoint(1, 1), bare.mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&bare, &none);
    EXPECT_FALSE(balloon->isVisible());
}

TEST(VtExProgressBar, MarqueeDelayKeepsPositiveNewValues)
{
    TVtExProgressBar bar;
    // Zero and the negative value are ignored, so only the last, positive value, 50, is kept.
    for (int value : {0, -5, 50})
        bar.SetMarqueeDelay(value);
    EXPECT_EQ(bar.MarqueeDelay(), 50);
    bar.SetMarquee(true);
    // With the marquee on, a new delay also becomes the running timer's interval.
    bar.SetMarqueeDelay(20);
    EXPECT_EQ(bar.MarqueeDelay(), 20);
    EXPECT_EQ(bar.MarqueeTimer()->interval(), 20);
    EXPECT_TRUE(bar.MarqueeTimer()->isActive());
}

TEST(VtExProgressBar, MarqueeSetsCanMarqueeAndGivesTheRangeBack)
{
    TVtExProgressBar bar;
    bar.resize(200, 20);
    bar.SetMin(5);
    bar.SetMax(40);
    bar.SetPosition(17);
    // A fresh bar reports false; SetMarquee(true) turns it on, and turning the marquee off does
    // not reset it.
    EXPECT_FALSE(bar.CanMarquee());
    bar.SetMarquee(true);
    EXPECT_TRUE(bar.CanMarquee());
    // The bar must be shown and given 200 ms for the timer to move the marquee offset.
    bar.show();
    const int start = bar.MarqueeOffset();
    QTest::qWait(200);
    EXPECT_NE(bar.MarqueeOffset(), start);
    test::SaveScreenshot(&bar, S("progressbar_marquee"));
    bar.SetMarquee(false);
    EXPECT_FALSE(bar.MarqueeTimer()->isActive());
    EXPECT_TRUE(bar.CanMarquee());
    // Marquee mode does not lose the range 5 to 40 or the position 17 set before it.
    EXPECT_EQ(bar.Min(), 5);
    EXPECT_EQ(bar.Max(), 40);
    EXPECT_EQ(bar.Position(), 17);
}

TEST(VtExProgressBar, StepItReachesTheMaximumAfterItsSteps)
{
    TVtExProgressBar bar;
    bar.resize(200, 20);
    bar.SetMax(12);
    bar.SetStep(1);
    for (int i = 0; i < 12; ++i)
        bar.StepIt();
    EXPECT_EQ(bar.Position(), 12);
    test::SaveScreenshot(&bar, S("progressbar_full"));
    // Past the maximum of 12, a further step of 1 starts the position again and leaves it at 1.
    bar.StepIt();
    EXPECT_EQ(bar.Position(), 1);
    // A new bar steps by 10.
    EXPECT_EQ(TVtExProgressBar().Step(), 10);
}

TEST(VtExProgressBar, ColourSettersTakeColourValues)
{
    TVtExProgressBar bar;
    // The integers carry red in the low byte: 0x0000FF gives red and 0x00FF00 gives green.
    bar.SetBarColor(0x0000FF);
    bar.SetBackgroundColor(0x00FF00);
    EXPECT_EQ(bar.palette().color(QPalette::Highlight), QColor(Qt::red));
    EXPECT_EQ(bar.palette().color(QPalette::Base), QColor(Qt::green));
}

}  // namespace
}  // namespace corvix

#include "VtHintBalloonTest.moc"
