/*
 * Tests the modal dialog layer: button results and Esc ending a dialog, the fixed order of the
 * message-box buttons, placement inside a work area that a screen service supplies, screenshots,
 * and which exceptions reach the installed exception display. No dialog here runs a real modal
 * loop. DriveDialogs swaps the dialog runner for one that shows the dialog, lets the test press
 * something and returns the dialog's result. ShowModal and ModalResult are then checked against
 * that result.
 */
#include "Dialogs.h"

#include "Exceptions.h"
#include "Screenshots.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <stdexcept>

using namespace corvix;

namespace {

// A dialog with an OK and a "Maybe" button (result 42) and one without a result.
struct TwoButtonDialog : TModalDialog {
    QPushButton* ok = new QPushButton("OK", this);
    QPushButton* maybe = new QPushButton("Maybe", this);
    QPushButton* idle = new QPushButton("Idle", this);
    TwoButtonDialog()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(ok);
        layout->addWidget(maybe);
        layout->addWidget(idle);
        // Only ok and maybe get a modal result. Clicking idle therefore must not end the dialog,
        // and the test relies on that before its real press.
        SetButtonModalResult(ok, mrOk);
        SetButtonModalResult(maybe, 42);
    }
};

// Runs each dialog shown, not modal, lets `drive` press its keys and buttons and answers the
// dialog's result.
test::Override<TDialogRunner> DriveDialogs(std::function<void(QDialog*)> drive)
{
    // This lambda becomes the runner that ShowModal goes through. It returns dialog->result()
    // after drive has acted, so whatever drive pressed decides what ShowModal answers.
    return test::Override<TDialogRunner>(DialogRunner, SetDialogRunner, [drive](QDialog* dialog) {
        dialog->show();
        drive(dialog);
        return dialog->result();
    });
}

}  // namespace

TEST(DialogsTest, ModalResultsFollowTheButtonsAndEscCancels)
{
    struct Case {
        const char* press;
        TModalResult expected;
    };
    // Each case builds a fresh dialog. Esc and closing the window both give mrCancel, while maybe
    // gives its own number, 42.
    const Case cases[] = {{"ok", mrOk}, {"maybe", 42}, {"esc", mrCancel}, {"close", mrCancel}};
    for (const Case& c : cases) {
        TwoButtonDialog dialog;
        const auto runner = DriveDialogs([&](QDialog* d) {
            auto* shown = static_cast<TwoButtonDialog*>(d);
            // Idle is clicked first in every case, so each case also proves that a result-less
            // button leaves the dialog open.
            QTest::mouseClick(shown->idle, Qt::LeftButton);
            EXPECT_TRUE(shown->isVisible()) << "a button without a result keeps the dialog open";
            const QString press = c.press;
            if (press == "ok")
                QTest::mouseClick(shown->ok, Qt::LeftButton);
            else if (press == "maybe")
                QTest::mouseClick(shown->maybe, Qt::LeftButton);
            else if (press == "esc")
                QTest::keyClick(shown, Qt::Key_Escape);
            else
                shown->close();
        });
        // The value returned by ShowModal and the value kept in ModalResult must agree, and the
        // dialog must be hidden once it has ended.
        EXPECT_EQ(dialog.ShowModal(), c.expected) << c.press;
        EXPECT_EQ(dialog.ModalResult(), c.expected) << c.press;
        EXPECT_FALSE(dialog.isVisible());
    }
    // These two checks pin result constants to fixed numbers, so reordering the enumeration fails
    // here.
    EXPECT_EQ(mrYesToAll, 14);
    EXPECT_EQ(mrClose, 8);
}

TEST(DialogsTest, ButtonsKeepTheirOrder)
{
    // MsgDlgButtonIndex gives a button's position in the fixed order: mbYes first at 0, mbNoToAll
    // at 8, mbClose at 11. TMsgDlgButtons is a flag set built with |.
    EXPECT_EQ(MsgDlgButtonIndex(mbYes), 0);
    EXPECT_EQ(MsgDlgButtonIndex(mbNoToAll), 8);
    EXPECT_EQ(MsgDlgButtonIndex(mbClose), 11);
    const TMsgDlgButtons set = mbYes | mbNo | mbCancel;
    EXPECT_TRUE(set.testFlag(mbNo));
    EXPECT_FALSE(set.testFlag(mbOK));
}

TEST(DialogsTest, PlacesOnTheInjectedWorkArea)
{
    struct FixedScreen : TScreenService {
        QRect ScreenRect(const QWidget*) const override { return {0, 0, 1000, 800}; }
        QRect WorkArea(const QWidget*) const override { return {100, 50, 800, 700}; }
    } screen;
    test::Override<TScreenService*> keep(ScreenService, SetScreenService, &screen);
    // Work area {100,50,800,700} with size 200x100. With -1 on both axes the dialog is centred: x
    // = 100 + (800-200)/2 = 400, y = 50 + (700-100)/2 = 350. Given coordinates are offsets from
    // the work area's corner: 10,20 gives 110,70. -1,0 centres x and puts y at the top, 50.
    EXPECT_EQ(PlaceOnWorkArea(nullptr, {200, 100}, -1, -1), QPoint(400, 350));
    EXPECT_EQ(PlaceOnWorkArea(nullptr, {200, 100}, 10, 20), QPoint(110, 70));
    EXPECT_EQ(PlaceOnWorkArea(nullptr, {200, 100}, -1, 0), QPoint(400, 50));
}

TEST(DialogsTest, ScreenshotSavesThePicture)
{
    TwoButtonDialog dialog;
    const QString file = test::SaveScreenshot(&dialog, "platform_modal_dialog");
    EXPECT_FALSE(QImage(file).isNull());
}

TEST(DialogsTest, ExceptionsReachTheInstalledDisplayExceptTheSilentAbort)
{
    // Every exception that reaches the display is appended here. EAbort must be skipped, so only
    // the database error and the runtime error appear, in the order raised.
    QStringList shown;
    test::Override<TExceptionShower> shower([] { return SetApplicationExceptionShower({}); },
                                            SetApplicationExceptionShower,
                                            [&](const std::exception& e) { shown << QString::fromUtf8(e.what()); });
    ApplicationHandleException(EDatabaseError("Tabella bloccata"));
    ApplicationHandleException(EAbort("silenzio"));
    ApplicationHandleException(std::runtime_error("altro"));
    EXPECT_EQ(shown, (QStringList{"Tabella bloccata", "altro"}));
}
