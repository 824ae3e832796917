/*
 * Checks RunSelectOption, which shows a TfmSelectOption with one radio button per line of its
 * items text and returns the chosen index, or -1. The call takes the items, an optional font, a
 * resize flag, a title, a help context and a preset index. Driver installs a dialog runner that
 * shows each form, hands it to drive and rejects it if it is still open. The tests cover the
 * form's size from its items and title, the preset choice's focus, the button layout on a taller
 * screen, and a Help button that appears only when a help context is given.
 */
#include "FVtXSelectOption.h"

#include "Dialogs.h"
#include "Screenshots.h"
#include "TestUtils.h"
#include "VtXButtons.h"
#include "VtXControls.h"
#include "VtXForms.h"

#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace corvix {
namespace {

// Runs each dialog shown through drive and answers its result.
struct Driver {
    // Runs inside the shown form; a form left open is rejected, so the call answers -1.
    std::function<void(TfmSelectOption*)> drive;
    test::Override<TDialogRunner> runner{DialogRunner, SetDialogRunner, [this](QDialog* dialog) {
                                             dialog->show();
                                             dialog->activateWindow();
                                             EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
                                             if (drive)
                                                 drive(qobject_cast<TfmSelectOption*>(dialog));
                                             if (dialog->isVisible())
                                                 dialog->reject();
                                             return dialog->result();
                                         }};
};

TEST(FVtXSelectOption, SizesItselfToTheChoicesAndAnswersTheChosenIndex)
{
    Driver driver;
    int requestedHeight = 0;
    int formWidth = 0;
    bool helpVisible = true;
    QStringList items;
    driver.drive = [&](TfmSelectOption* form) {
        requestedHeight = form->fcMain->FormHeight();
        formWidth = form->width();
        helpVisible = form->paHelp->isVisible();
        items = form->gb->Items();
        EXPECT_EQ(form->bbOK->text(), QStringLiteral("Seleziona"));
        EXPECT_EQ(form->bbCancel->text(), QStringLiteral("Esci"));
        EXPECT_EQ(form->gb->title(), QStringLiteral("Opzioni"));
        const QList<QRadioButton*> buttons = form->gb->findChildren<QRadioButton*>();
        ASSERT_EQ(buttons.size(), 3);
        EXPECT_TRUE(buttons[1]->hasFocus()) << "the preset choice has the focus";
        QTest::mouseClick(buttons[2], Qt::LeftButton);
        test::SaveScreenshot(form, QStringLiteral("vtx_select_option"));
        QTest::mouseClick(form->bbOK, Qt::LeftButton);
    };
    // The text is split on CRLF, and the trailing line break adds no fourth item. Preset 1 puts
    // the focus on "Due", and clicking the third button answers 2.
    EXPECT_EQ(RunSelectOption(QStringLiteral("Uno\r\nDue\r\nUn modello di aiuto\r\n"), nullptr, false, {}, 0, 1), 2);
    EXPECT_EQ(requestedHeight, 160);
    EXPECT_EQ(items, (QStringList{"Uno", "Due", "Un modello di aiuto"}));
    // The help context argument is 0 here.
    EXPECT_FALSE(helpVisible) << "no help context, no Help button";
    // 7 x 19 characters is less than the buttons need: 171 + 86 + 10.
    EXPECT_EQ(formWidth, 267);

    // A long title widens the form by 7 pixels a character.
    const QString title(50, u'T');
    driver.drive = [&](TfmSelectOption* form) {
        formWidth = form->width();
        EXPECT_EQ(form->windowTitle(), title);
    };
    // This drive presses nothing, so the form is rejected and the answer is -1.
    EXPECT_EQ(RunSelectOption(QStringLiteral("A\nB"), nullptr, false, title, 0, 0), -1);
    // 50 characters × 7 pixels = 350, more than the 267 the buttons need.
    EXPECT_EQ(formWidth, 350);
}

TEST(FVtXSelectOption, CancelEscapeAndNoChoiceAnswerMinusOne)
{
    Driver driver;
    driver.drive = [](TfmSelectOption* form) { QTest::mouseClick(form->bbCancel, Qt::LeftButton); };
    // The Cancel button, Esc and OK with no preset choice all answer -1.
    EXPECT_EQ(RunSelectOption(QStringLiteral("Uno\nDue"), nullptr, false, QStringLiteral("Scegli"), 0, 0), -1);
    driver.drive = [](TfmSelectOption* form) { QTest::keyClick(form, Qt::Key_Escape); };
    EXPECT_EQ(RunSelectOption(QStringLiteral("Uno\nDue"), nullptr, false, QStringLiteral("Scegli"), 0, 0), -1);
    driver.drive = [](TfmSelectOption* form) { QTest::mouseClick(form->bbOK, Qt::LeftButton); };
    // Preset -1 checks no button, so OK with no choice still answers -1.
    EXPECT_EQ(RunSelectOption(QStringLiteral("Uno\nDue"), nullptr, false, QStringLiteral("Scegli"), 0, -1), -1);
}

// Resizing on, on a screen taller than the one the dialog was drawn for: everything grows by the
// screen's height, the bottom panel and its fixed-width button panel with the buttons they hold,
// so that both buttons show whole.
TEST(FVtXSelectOption, OnATallerScreenTheButtonsGrowWithTheirPanel)
{
    // A 1600 × 1000 screen at 96 pixels per inch, taller than the one the form was drawn for.
    struct TTallScreen : TScreenService {
        QRect ScreenRect(const QWidget*) const override { return {0, 0, 1600, 1000}; }
        QRect WorkArea(const QWidget*) const override { return {0, 0, 1600, 1000}; }
        int PixelsPerInch(const QWidget*) const override { return 96; }
    } screen;
    test::Override<TScreenService*> keep(ScreenService, SetScreenService, &screen);
    Driver driver;
    driver.drive = [&](TfmSelectOption* form) {
        test::SaveScreenshot(form, QStringLiteral("vtx_select_option_tall_screen"));
        EXPECT_GT(form->bbCancel->width(), 78) << "the buttons grew";
        // Each button must lie inside paButtons, paButtons inside paBottom, and paBottom inside
        // the form.
        for (QWidget* button : {static_cast<QWidget*>(form->bbOK), static_cast<QWidget*>(form->bbCancel)}) {
            EXPECT_TRUE(form->paButtons->rect().contains(button->geometry()))
                << button->objectName().toStdString() << " lies within its panel";
        }
        EXPECT_TRUE(form->paBottom->rect().contains(form->paButtons->geometry()));
        EXPECT_TRUE(form->rect().contains(form->paBottom->geometry()));
        QTest::mouseClick(form->bbCancel, Qt::LeftButton);
        EXPECT_FALSE(form->isVisible());
    };
    EXPECT_EQ(RunSelectOption(QStringLiteral("Italiano\nInglese"), nullptr, true, QStringLiteral("Lingua"), 0, 0), -1);
}

TEST(FVtXSelectOption, HelpShowsTheDialogsHelpContext)
{
    struct Help : THelpService {
        QList<int> contexts;
        void ShowHelpContext(int helpContext, const QString&) override { contexts << helpContext; }
    } help;
    // The help service records each context it is asked to show, instead of opening help.
    test::Override<THelpService*> keep([] { return SetHelpService(nullptr); }, SetHelpService, &help);
    Driver driver;
    // A 13-point font passed to RunSelectOption becomes the form's font.
    QFont font(QStringLiteral("DejaVu Sans"), 13);
    driver.drive = [&](TfmSelectOption* form) {
        EXPECT_TRUE(form->paHelp->isVisible());
        EXPECT_EQ(form->HelpContext(), 345);
        EXPECT_EQ(form->font().pointSize(), 13);
        QTest::mouseClick(form->btHelp, Qt::LeftButton);
        EXPECT_TRUE(form->isVisible()) << "Help does not close the dialog";
        test::SaveScreenshot(form, QStringLiteral("vtx_select_option_help"));
    };
    EXPECT_EQ(RunSelectOption(QStringLiteral("Uno\nDue"), &font, false, QStringLiteral("Modello"), 345, 0), -1);
    // A single Help click asks once, for the context passed in.
    EXPECT_EQ(help.contexts, QList<int>{345});
}

}  // namespace
}  // namespace corvix
