/*
 * Checks InputStringValue, InputIntegerValue, InputFloatValue and InputDateValue, which all show
 * the TfmInputValue form. Text goes into MaskEdit, numbers into MoneyEdit and dates into
 * EditSearch. InputDriver installs a dialog runner that shows each form, passes it to drive and
 * rejects it if drive left it open. It also installs an exception shower that collects error
 * messages in shown instead of displaying them. A call returns true after OK and writes the value
 * back; after a cancel the caller's variable is unchanged.
 */
#include "FVtXInputValueVCL.h"

#include "DateTime.h"
#include "Dialogs.h"
#include "Formats.h"
#include "Screenshots.h"
#include "TestUtils.h"
#include "VtXButtonEdit.h"
#include "VtXButtons.h"
#include "VtXControls.h"
#include "VtXCurrencyEdit.h"

#include <QTest>

#include <gtest/gtest.h>

namespace corvix {
namespace {

// Drives each input dialog shown; what drive leaves open is cancelled.
struct InputDriver {
    // Runs inside the shown dialog; leaving the form open means the call ends as a cancel.
    std::function<void(TfmInputValue*)> drive;
    QStringList shown;
    test::Override<TExceptionShower> shower{[] { return SetApplicationExceptionShower({}); },
                                            SetApplicationExceptionShower,
                                            [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); }};
    test::Override<TDialogRunner> runner{DialogRunner, SetDialogRunner, [this](QDialog* dialog) {
                                             dialog->show();
                                             dialog->activateWindow();
                                             EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
                                             if (drive)
                                                 drive(qobject_cast<TfmInputValue*>(dialog));
                                             if (dialog->isVisible())
                                                 dialog->reject();
                                             return dialog->result();
                                         }};
};

TEST(FVtXInputValue, StringValueInUpperCase)
{
    InputDriver driver;
    driver.drive = [](TfmInputValue* form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Codice"));
        // In string mode the mask edit has the focus and the money edit is hidden.
        EXPECT_TRUE(form->MaskEdit->hasFocus());
        EXPECT_FALSE(form->MoneyEdit->isVisible());
        EXPECT_EQ(form->MaskEdit->BoundCaption(), QStringLiteral("Nuovo codice"));
        // The preset "ab" shows as "AB" because the call below passes true for upper case; the
        // typed "cd" becomes "CD" too, so the answer is "ABCD".
        EXPECT_EQ(form->MaskEdit->text(), QStringLiteral("AB"));
        EXPECT_EQ(form->bbCancel->text(), QStringLiteral("Annulla"));
        QTest::keyClick(form->MaskEdit, Qt::Key_End);
        QTest::keyClicks(form->MaskEdit, QStringLiteral("cd"));
        test::SaveScreenshot(form, QStringLiteral("vtx_input_string"));
        QTest::keyClick(form->MaskEdit, Qt::Key_Return);
    };
    QString value = QStringLiteral("ab");
    EXPECT_TRUE(InputStringValue(QStringLiteral("Codice"), QStringLiteral("Nuovo codice"), value, true));
    EXPECT_EQ(value, QStringLiteral("ABCD"));
    // This drive never presses OK, so the driver rejects the dialog and the typed "zz" is dropped.
    driver.drive = [](TfmInputValue* form) { QTest::keyClicks(form->MaskEdit, QStringLiteral("zz")); };
    EXPECT_FALSE(InputStringValue(QStringLiteral("Codice"), QStringLiteral("Nuovo codice"), value));
    EXPECT_EQ(value, QStringLiteral("ABCD")) << "cancelled: unchanged";
}

TEST(FVtXInputValue, IntegerValueRefusesWhatAnIntegerCannotHold)
{
    InputDriver driver;
    driver.drive = [](TfmInputValue* form) {
        EXPECT_TRUE(form->MoneyEdit->hasFocus());
        EXPECT_EQ(form->MoneyEdit->Decimals(), 0);
        // With no decimals, 11 characters fit "-2147483648", the longest int written out.
        EXPECT_EQ(form->MoneyEdit->MaxLength(), 11);
        QTest::keyClicks(form->MoneyEdit, QStringLiteral("1234"));
        test::SaveScreenshot(form, QStringLiteral("vtx_input_integer"));
        QTest::mouseClick(form->bbOK, Qt::LeftButton);
    };
    int value = 0;
    EXPECT_TRUE(InputIntegerValue(QStringLiteral("Quantità"), QStringLiteral("Pezzi"), value));
    EXPECT_EQ(value, 1234);

    bool stayedOpen = false;
    driver.drive = [&](TfmInputValue* form) {
        // 99999999999 is above 2147483647, so OK refuses it: the form stays open and one range
        // error is shown.
        form->MoneyEdit->SetTextAsFloat(99999999999.0);
        QTest::mouseClick(form->bbOK, Qt::LeftButton);
        stayedOpen = form->isVisible();
    };
    EXPECT_FALSE(InputIntegerValue(QStringLiteral("Quantità"), QStringLiteral("Pezzi"), value));
    EXPECT_TRUE(stayedOpen);
    // The refused value never reaches the caller, which keeps the earlier 1234.
    EXPECT_EQ(value, 1234);
    ASSERT_EQ(driver.shown.size(), 1);
    EXPECT_TRUE(driver.shown[0].contains(QStringLiteral("non è compreso tra -2147483648 e 2147483647")))
        << driver.shown[0].toStdString();
}

TEST(FVtXInputValue, FloatAndDateValues)
{
    InputDriver driver;
    driver.drive = [](TfmInputValue* form) {
        // The last argument of InputFloatValue, 3, becomes the edit's number of decimals.
        EXPECT_EQ(form->MoneyEdit->Decimals(), 3);
        QTest::mouseClick(form->bbOK, Qt::LeftButton);
    };
    double amount = -12.5;
    EXPECT_TRUE(InputFloatValue(QStringLiteral("Importo"), QStringLiteral("Euro"), amount, 3));
    // Pressing OK without typing returns the preset -12.5 unchanged.
    EXPECT_DOUBLE_EQ(amount, -12.5);

    // Italian dates, as the program's users type them.
    TFormatSettings italian = GetFormatSettings();
    italian.DateSeparator = u'/';
    italian.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    TScopedFormatSettings keep(italian);
    // A leap day checks that day, month and year survive the round trip through the text
    // "29/02/2024".
    const TDateTime day = EncodeDate(2024, 2, 29);
    TDateTime date = day;
    QString shownText;
    driver.drive = [&](TfmInputValue* form) {
        // In date mode the search edit takes the focus.
        EXPECT_TRUE(form->EditSearch->hasFocus());
        shownText = form->EditSearch->text();
        test::SaveScreenshot(form, QStringLiteral("vtx_input_date"));
        QTest::mouseClick(form->bbOK, Qt::LeftButton);
    };
    EXPECT_TRUE(InputDateValue(QStringLiteral("Data"), QStringLiteral("Scadenza"), date));
    EXPECT_EQ(shownText, QStringLiteral("29/02/2024"));
    EXPECT_DOUBLE_EQ(date, day);
}

}  // namespace
}  // namespace corvix
