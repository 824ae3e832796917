/*
 * Tests for the analog clock control and for the clock popup of time edits. Each hand ends at the
 * centre (50, 50) plus its radius times the sine and cosine of its angle, with y growing downward;
 * the seconds hand also has a 10-pixel tail on the opposite side. The popup test checks that the
 * spin edits and the clock stay in step. It also checks that the time reaches the edit on Return
 * or on a click on the clock, and that Escape or losing activation writes nothing.
 */
#include "FVtClock.h"

#include "Formats.h"
#include "PopupTestForm.h"
#include "Screenshots.h"
#include "VtClock.h"
#include "VtLibMessages.h"
#include "VtXButtonEdit.h"
#include "VtXControls.h"

#include <cmath>

using namespace corvix;

TEST(VtClockTest, HandsPointAtTheTimeOnAFixedSizeClock)
{
    TVtClock clock;
    EXPECT_EQ(clock.size(), QSize(100, 100));
    // The hand radii are fixed on a 100x100 clock: 40 for seconds, 36 for minutes and 28 for
    // hours.
    EXPECT_EQ(clock.SecondsIndicator()->Radius(), 40);
    EXPECT_EQ(clock.MinutesIndicator()->Radius(), 36);
    EXPECT_EQ(clock.HoursIndicator()->Radius(), 28);
    EXPECT_EQ(TClockIndicator().Radius(), 80) << "created at 80, though the stream default says 90";
    int changed = 0;
    clock.OnTimeChanged = [&](TVtClock*) { ++changed; };
    struct Case {
        int hour, minutes, seconds;
        QPoint hoursEnd, minutesEnd, secondsEnd, secondsTail;
    };
    const double half = std::sqrt(0.5);
    // At 3:00:00 the hour hand points right, 28 pixels, to (78, 50), and minutes and seconds point
    // up; at 6:30:45 the hour angle is 6.5 of 12 hours, minutes point down and seconds left with
    // the tail right; at 1:30:07 the hour hand is at 45 degrees, so sqrt(0.5) gives both offsets.
    const Case cases[] = {
        {3, 0, 0, {78, 50}, {50, 14}, {50, 10}, {50, 60}},
        {6,
         30,
         45,
         {50 + int(std::lround(28 * std::sin(6.5 * M_PI / 6))), 50 - int(std::lround(28 * std::cos(6.5 * M_PI / 6)))},
         {50, 86},
         {10, 50},
         {60, 50}},
        {1,
         30,
         7,
         {50 + int(std::lround(28 * half)), 50 - int(std::lround(28 * half))},
         {50, 86},
         {50 + int(std::lround(40 * std::sin(7 * M_PI / 30))), 50 - int(std::lround(40 * std::cos(7 * M_PI / 30)))},
         {50 - int(std::lround(10 * std::sin(7 * M_PI / 30))), 50 + int(std::lround(10 * std::cos(7 * M_PI / 30)))}},
    };
    for (const Case& k : cases) {
        clock.UpdateClock(EncodeTime(k.hour, k.minutes, k.seconds, 0));
        EXPECT_EQ(clock.HandEnd(*clock.HoursIndicator(), clock.HoursAngle()), k.hoursEnd) << k.hour;
        EXPECT_EQ(clock.HandEnd(*clock.MinutesIndicator(), clock.MinutesAngle()), k.minutesEnd) << k.hour;
        EXPECT_EQ(clock.HandEnd(*clock.SecondsIndicator(), clock.SecondsAngle()), k.secondsEnd) << k.hour;
        EXPECT_EQ(clock.TailEnd(*clock.SecondsIndicator(), clock.SecondsAngle()), k.secondsTail) << k.hour;
    }
    // OnTimeChanged runs once for each UpdateClock.
    EXPECT_EQ(changed, 3);
    // Changing the minutes leaves the hour and the seconds set by the last update.
    clock.SetMinutes(59);
    EXPECT_EQ(clock.Hour(), 1);
    EXPECT_EQ(clock.Seconds(), 7);

    // A bigger face keeps the clock at 100 x 100 round its centre; an icon face is never transparent.
    TPicture wide;
    TBitmap bitmap;
    bitmap.SetImage(QImage(200, 150, QImage::Format_RGB32));
    wide.SetGraphic(&bitmap);
    clock.SetPicture(&wide);
    clock.SetBounds(5, 6, 300, 200);
    // Bounds of 300x200 and a 200x150 face still give a 100x100 clock at the requested corner,
    // centred at (50, 50).
    EXPECT_EQ(clock.geometry(), QRect(5, 6, 100, 100));
    EXPECT_EQ(QPoint(clock.CenterX(), clock.CenterY()), QPoint(50, 50));
    EXPECT_TRUE(clock.Transparent());
    TPicture iconPicture;
    TIcon icon;
    icon.SetImage(QImage(32, 32, QImage::Format_ARGB32));
    iconPicture.SetGraphic(&icon);
    clock.SetPicture(&iconPicture);
    EXPECT_FALSE(clock.Transparent());
    clock.SetTransparent(true);
    // With an icon face, Transparent stays false even after it is set to true.
    EXPECT_FALSE(clock.Transparent());
}

TEST(FVtClockTest, SpinsAndClockKeepInStepAndWriteTheTimeBack)
{
    TScopedFormatSettings settings(test::ItalianFormatSettings());
    test::PopupTestForm form;
    auto* edit = form.Add<TVtXButtonEdit>(10, 10);
    edit->SetButtonEditStyle(besTimeHHMMSS);
    edit->SetText("10:20:30");
    // The text is formatted with seconds and has no edit mask.
    EXPECT_TRUE(edit->EditMask().isEmpty()) << "this style has no mask";
    form.Enter(edit);
    QTest::keyClick(edit, Qt::Key_F3);
    auto* clock = form.Popup<TfmVtClock>();
    ASSERT_NE(clock, nullptr);
    // The popup has a fixed 167x152 size, and its spin edits start at the edit's time.
    EXPECT_EQ(clock->size(), QSize(167, 152));
    EXPECT_EQ(clock->VtClock()->Hour(), 10);
    EXPECT_EQ(clock->seMinutes()->value(), 20);
    EXPECT_EQ(clock->seSeconds()->value(), 30);
    EXPECT_TRUE(clock->seSeconds()->isVisible());
    EXPECT_EQ(clock->seHours()->BoundCaption(), VtLibMessages::STR_ORE());
    test::SaveScreenshot(clock, "TfmVtClock");

    clock->seHours()->setFocus();
    clock->seHours()->selectAll();
    QTest::keyClicks(clock->seHours(), "7");
    // Typing in the hours spin edit moves the clock's hour hand at once.
    EXPECT_EQ(clock->VtClock()->Hour(), 7) << "typing moves the hour hand";
    EXPECT_EQ(clock->seHours()->text(), "7") << "and leaves the focused spin edit as typed";
    // Setting the time updates the spin edits that lack the focus, and Return writes the clock's
    // time, not the "7" typed before.
    clock->SetCurrentTime(EncodeTime(8, 5, 9, 0));
    EXPECT_EQ(clock->seMinutes()->value(), 5) << "the other spin edits follow the clock";
    EXPECT_EQ(clock->seHours()->text(), "7");
    QTest::keyClick(clock, Qt::Key_Return);
    EXPECT_EQ(form.Popup<TfmVtClock>(), nullptr);
    EXPECT_EQ(edit->Text(), "08:05:09");

    // besTime: no seconds; the clock is confirmed with a click.
    edit->SetButtonEditStyle(besTime);
    edit->SetText("07:05");
    form.Enter(edit);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    clock = form.Popup<TfmVtClock>();
    ASSERT_NE(clock, nullptr);
    EXPECT_FALSE(clock->seSeconds()->isVisible());
    EXPECT_FALSE(clock->VtClock()->SecondsIndicator()->Visible());
    // Without seconds the seconds spin edit and hand are hidden and the hours spin edit starts at
    // x 36.
    EXPECT_EQ(clock->seHours()->x(), 12 + 24);
    test::SaveScreenshot(clock, "TfmVtClock_time");
    // A click at the clock's centre confirms the time and closes the popup.
    QTest::mouseClick(clock->VtClock(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(form.Popup<TfmVtClock>(), nullptr);
    EXPECT_EQ(edit->Text(), "07:05");
    form.Leave();
    EXPECT_EQ(edit->Text(), "07:05") << "leaving formats with seconds, cut to five characters";

    // Escape and losing activation write nothing.
    form.Enter(edit);
    QTest::keyClick(edit, Qt::Key_F3);
    clock = form.Popup<TfmVtClock>();
    ASSERT_NE(clock, nullptr);
    // The time set to 9:00 is dropped both by Escape and by activating the form.
    clock->SetCurrentTime(EncodeTime(9, 0, 0, 0));
    QTest::keyClick(clock, Qt::Key_Escape);
    EXPECT_EQ(edit->Text(), "07:05");
    form.Enter(edit);
    QTest::keyClick(edit, Qt::Key_F3);
    clock = form.Popup<TfmVtClock>();
    ASSERT_NE(clock, nullptr);
    clock->SetCurrentTime(EncodeTime(9, 0, 0, 0));
    form.Activate();
    EXPECT_EQ(form.Popup<TfmVtClock>(), nullptr);
    EXPECT_EQ(edit->Text(), "07:05");

    QLineEdit plain(&form.window);
    // A plain line edit gives the popup no font to take, so InitForm raises EComponentError.
    TfmVtClock stray;
    EXPECT_EQ(test::TextOrError([&] {
                  stray.InitForm(&plain, besTime);
                  return QString("opened");
              }),
              "EComponentError: la Funzione TfmVtClock.GetEditFont non è in grado di restituire un valore valido");
}
