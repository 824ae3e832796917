#include "MaskEdit.h"

#include "Formats.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace corvix;

namespace {

TFormatSettings SlashDates()
{
    TFormatSettings settings = GetFormatSettings();
    settings.DateSeparator = u'/';
    settings.TimeSeparator = u':';
    return settings;
}

}  // namespace

TEST(MaskEditTest, TypingFillsTheSlotsAndPassesOverLiterals)
{
    test::Override<TFormatSettings> settings(GetFormatSettings, SetFormatSettings, SlashDates());
    struct Case {
        QString mask;
        QString typed;
        QString shown;
        QString value;
    };
    const Case cases[] = {
        {"!99/99/9999;1; ", "25122026", "25/12/2026", "25/12/2026"},
        {"!99/99/9999;1; ", "2x5", "25/  /    ", "25/  /    "},  // a letter does not fit a digit
        {"00:00;0;_", "0930", "09:30", "0930"},                  // literals left out of the value
        {">LL-000;1;_", "ab123", "AB-123", "AB-123"},            // ">" upper-cases
        {"<ll>ll<>l;1;_", "AbCdE", "abCDE", "abCDE"},            // "<" lower, ">" upper, "<>" as typed
        {"\\(000\\) 00;1;_", "12345", "(123) 45", "(123) 45"},   // "\" literals
        {"AAA;1;*", "a1", "a1*", "a1 "},                         // the blank character shows empty slots
        {"CCC;1;_", "+ x", "+ x", "+ x"},
    };
    for (const Case& c : cases) {
        TMaskEdit edit;
        edit.SetEditMask(c.mask);
        edit.setCursorPosition(0);
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.EditText(), c.shown) << c.mask.toStdString();
        EXPECT_EQ(edit.Text(), c.value) << c.mask.toStdString();
    }
}

TEST(MaskEditTest, BackspaceEmptiesTheSlotBeforeTheCursor)
{
    test::Override<TFormatSettings> settings(GetFormatSettings, SetFormatSettings, SlashDates());
    TMaskEdit edit;
    edit.SetEditMask("99/99/9999;1;_");
    edit.SetText("01/02/2003");
    edit.setCursorPosition(3);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.EditText(), "0_/02/2003");
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.EditText(), "0_/02/2003") << "Delete at the emptied slot";
    edit.setSelection(3, 2);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.EditText(), "0_/__/2003");
}

TEST(MaskEditTest, RequiredSlotsAndTextsThatDoNotFit)
{
    test::Override<TFormatSettings> settings(GetFormatSettings, SetFormatSettings, SlashDates());
    TMaskEdit edit;
    edit.SetEditMask("00/00/0000;1;_");
    edit.SetText("ab/cd/2020");
    EXPECT_EQ(edit.EditText(), "__/__/2020") << "characters that do not fit leave their slots empty";
    EXPECT_EQ(test::ErrorOf([&] { edit.ValidateEdit(); }),
              "EDBEditError: Invalid input value.  Use escape key to abandon changes");
    EXPECT_EQ(edit.cursorPosition(), 0);
    edit.SetText("01/02/2020");
    EXPECT_EQ(test::ErrorOf([&] { edit.ValidateEdit(); }), "no error");

    edit.SetEditMask("!999;1;_");
    edit.SetText("7");
    EXPECT_EQ(edit.EditText(), "__7") << "\"!\" puts missing optional characters first";

    edit.SetEditMask("");
    edit.SetText("<libero>");
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(edit.Text(), "<libero>x") << "without a mask a plain edit";
}
