/*
 * Tests the masked line edit. It covers how mask characters accept, convert or refuse input, how
 * literals are passed over, and how blanks are shown. It also covers Backspace and Delete emptying
 * slots, required-slot validation, and leading blanks under "!". Every route by which text enters
 * must go through the same slot filtering: typing, Ctrl+V, context-menu paste, drag and drop,
 * input-method commit and the X11 middle click. kInputs lists those routes, and the character test
 * crosses each route with each slot kind. Most tests install SlashDates first so that the expected
 * texts do not depend on the machine's locale.
 */
#include "MaskEdit.h"

#include "Formats.h"
#include "RunOnX11.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHash>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace corvix;

namespace {

// Only the two separators change, starting from the current settings. Expected texts such as
// "25/12/2026" and "09:30" then hold on any locale.
TFormatSettings SlashDates()
{
    TFormatSettings settings = GetFormatSettings();
    settings.DateSeparator = u'/';
    settings.TimeSeparator = u':';
    return settings;
}

// Entries are matched by objectName, not by their translated text. A missing entry fails the test
// and returns nullptr, so the caller skips the trigger.
QAction* MenuAction(QMenu& menu, const char* name)
{
    for (QAction* action : menu.actions())
        if (action->objectName() == QLatin1String(name))
            return action;
    ADD_FAILURE() << "no action " << name;
    return nullptr;
}

// Opens the edit's context menu as the user does and chooses an entry.
void ChooseFromMenu(TMaskEdit& edit, const char* name)
{
    // A keyboard-reason context-menu event makes the edit open its menu as a popup, which is then
    // found through activePopupWidget. The popup is closed even when no action matched, so the
    // next call starts without a popup open.
    QContextMenuEvent open(QContextMenuEvent::Keyboard, QPoint(1, 1), edit.mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&edit, &open);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    if (QAction* action = MenuAction(*menu, name))
        action->trigger();
    menu->close();
}

void PasteByMenu(TMaskEdit& edit, const QString& text)
{
    // Goes through the system clipboard, so it replaces whatever the clipboard held before.
    QGuiApplication::clipboard()->setText(text);
    ChooseFromMenu(edit, "edit-paste");
}

// The ways text comes into an edit from outside.
struct TInput {
    const char* name;
    std::function<void(TMaskEdit&, const QString&)> put;
};

// Each route is one callable taking the edit and the text. The character test loops over all five,
// so a route that skips the slots fails under its own name.
const TInput kInputs[] = {
    {"typed",
     [](TMaskEdit& edit, const QString& text) { QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, text, {}); }},
    {"pasted by key",
     [](TMaskEdit& edit, const QString& text) {
         QGuiApplication::clipboard()->setText(text);
         QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
     }},
    {"pasted by the menu", PasteByMenu},
    {"dropped",
     [](TMaskEdit& edit, const QString& text) {
         QMimeData data;
         data.setText(text);
         // The drop point sits inside the edit, near its left edge at mid-height. A drag-enter is
         // sent before the drop, as a real drag would send it.
         const QPoint at(1, edit.height() / 2);
         QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
         QApplication::sendEvent(&edit, &enter);
         QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
         QApplication::sendEvent(&edit, &drop);
     }},
    {"committed by an input method",
     [](TMaskEdit& edit, const QString& text) {
         // A commit string with no preedit is what an input method sends when composition ends.
         QInputMethodEvent commit;
         commit.setCommitString(text);
         QApplication::sendEvent(&edit, &commit);
     }},
};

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
    // After the mask come the literal flag and the blank character. With flag 1, Text keeps
    // literals such as "/"; with flag 0 in "00:00;0;_", Text drops the ":" and gives "0930". In
    // "2x5", 2 fills slot 0, x is refused and 5 takes slot 1. In "AAA;1;*" the blank "*" shows
    // only in EditText, and Text holds a space.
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
        // The cursor starts at 0 so that the first typed character meets the first slot.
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
    // Position 3 is just after the first "/". Backspace passes back over that literal and empties
    // slot 1, giving "0_". Delete at the emptied slot changes nothing. Selection (3,2) then covers
    // "02", and both of its slots become "_".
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
    // "0" slots take only digits, so each letter leaves its slot empty while the literal "/" and
    // "2020" stay.
    edit.SetText("ab/cd/2020");
    EXPECT_EQ(edit.EditText(), "__/__/2020") << "characters that do not fit leave their slots empty";
    // ValidateEdit reports the empty required slots with this exact message and moves the cursor
    // to 0.
    EXPECT_EQ(test::ErrorOf([&] { edit.ValidateEdit(); }),
              "EDBEditError: Invalid input value.  Use escape key to abandon changes");
    EXPECT_EQ(edit.cursorPosition(), 0);
    edit.SetText("01/02/2020");
    EXPECT_EQ(test::ErrorOf([&] { edit.ValidateEdit(); }), "no error");

    // With "!", missing optional characters are counted at the front: "7" in three "9" slots lands
    // in the last one.
    edit.SetEditMask("!999;1;_");
    edit.SetText("7");
    EXPECT_EQ(edit.EditText(), "__7") << "\"!\" puts missing optional characters first";

    // An empty mask makes it a plain edit. "<" and ">" are then ordinary text, and typing appends.
    edit.SetEditMask("");
    edit.SetText("<libero>");
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(edit.Text(), "<libero>x") << "without a mask a plain edit";
}

// Whatever way a character comes in, it goes through the slots, which refuse what they do not take:
// a character outside the basic plane, format characters, private-use characters.
TEST(MaskEditTest, EveryCharacterFromOutsideGoesThroughTheSlots)
{
    // takenBy lists the mask letters whose slots accept the character. An empty list means every
    // slot kind refuses it.
    struct Char {
        QString text;
        const char* takenBy;  // the slot kinds that take it
    };
    const Char chars[] = {
        {QString::fromUtf8("\U0001F600"), ""},  // an emoji: a surrogate pair
        {QString(QChar(0x00AD)), ""},           // soft hyphen
        {QString(QChar(0x200D)), ""},           // zero-width joiner
        {QString(QChar(0x200F)), ""},           // right-to-left mark
        {QString(QChar(0xE000)), ""},           // private use
        {QStringLiteral("k"), "LAC"},          {QStringLiteral("7"), "9AC#"}, {QStringLiteral("-"), "C#"},
    };
    // The EditText after a refused character followed by "7k". Each mask keeps from "7k" only what
    // its slots take, starting at the first slot. "LLL" refuses 7 and takes k, giving "k__". "999"
    // takes 7 and refuses k, giving "7__". "AAA" takes both, giving "7k_".
    const QHash<QString, QString> behind = {
        {"999", "7__"}, {"LLL", "k__"}, {"AAA", "7k_"}, {"CCC", "7k_"}, {"###", "7__"}};
    for (const TInput& input : kInputs)
        for (const QString mask : {"999", "LLL", "AAA", "CCC", "###"})
            for (const Char& c : chars) {
                SCOPED_TRACE(QStringLiteral("%1, mask %2, U+%3")
                                 .arg(QLatin1String(input.name), mask)
                                 .arg(c.text[0].unicode(), 4, 16, QLatin1Char('0'))
                                 .toStdString());
                TMaskEdit edit;
                edit.SetEditMask(mask + QStringLiteral(";1;_"));
                edit.setCursorPosition(0);
                // All three slots in a mask are the same kind, so mask[0] decides. taken is true
                // when that letter appears in takenBy.
                const bool taken = QByteArray(c.takenBy).contains(mask[0].toLatin1());
                input.put(edit, c.text);
                // A taken character fills slot 0. A refused one, including either half of the
                // surrogate pair, leaves all three slots blank.
                EXPECT_EQ(edit.EditText(), taken ? c.text + QStringLiteral("__") : QStringLiteral("___"));
                if (!taken) {
                    // Behind a refused character the next ones still find the first slot.
                    input.put(edit, c.text + QStringLiteral("7k"));
                    EXPECT_EQ(edit.EditText(), behind.value(mask));
                }
                // Select-all plus Backspace must empty every slot whatever came in. Text then
                // shows three spaces, not the "_" blank character.
                edit.selectAll();
                QTest::keyClick(&edit, Qt::Key_Backspace);
                EXPECT_EQ(edit.EditText(), QStringLiteral("___"));
                EXPECT_EQ(edit.Text(), QStringLiteral("   "));
            }
}

TEST(MaskEditTest, TheMenuPastesCutsAndDeletesThroughTheSlots)
{
    test::Override<TFormatSettings> settings(GetFormatSettings, SetFormatSettings, SlashDates());
    TMaskEdit edit;
    edit.SetEditMask("!99/99/9999;1;_");
    edit.setCursorPosition(0);
    // The "/" characters inside the pasted text meet the mask's literals and are passed over, not
    // spent on slots.
    PasteByMenu(edit, "25/12/2026");
    EXPECT_EQ(edit.EditText(), "25/12/2026") << "the literals typed with the text are passed over";
    // Selection (3,2) covers "12". Pasting "x0": x is refused, 0 fills position 3, and position 4
    // is emptied because it was selected. With (0,2) and "xy", nothing is taken, so the selected
    // "25" is not cleared.
    edit.setSelection(3, 2);
    PasteByMenu(edit, "x0");
    EXPECT_EQ(edit.EditText(), "25/0_/2026") << "the selection is replaced";
    edit.setSelection(0, 2);
    PasteByMenu(edit, "xy");
    EXPECT_EQ(edit.EditText(), "25/0_/2026") << "nothing taken: the selection stays";

    // Cutting positions 6 to 9 puts "2026" on the clipboard and empties those slots. Deleting
    // (0,3) empties "25" but leaves the literal "/".
    edit.setSelection(6, 4);
    ChooseFromMenu(edit, "edit-cut");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "2026");
    EXPECT_EQ(edit.EditText(), "25/0_/____");
    edit.setSelection(0, 3);
    ChooseFromMenu(edit, "edit-delete");
    EXPECT_EQ(edit.EditText(), "__/0_/____");
    // A freshly created menu must offer Undo and Redo disabled, even after the edits above.
    const std::unique_ptr<QMenu> menu(edit.CreateContextMenu());
    for (QAction* action : menu->actions()) {
        if (action->text().startsWith("&Undo") || action->text().startsWith("&Redo")) {
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }
    }
}

// With "!" the characters given move to the end only where their slots take them.
TEST(MaskEditTest, LeadingBlanksNeverMoveACharacterIntoASlotThatRefusesIt)
{
    struct Case {
        QString mask;
        QString value;
        QString shown;
    };
    // Under "!" a character moves toward the end only if the slot it would land in takes it. "!c9"
    // with "s": the 9 slot refuses s, so it stays first, giving "s_". With "5" the 9 takes it,
    // giving "_5". "!c99" with "a1": shifting would put a into a digit slot, so it stays "a1_".
    const Case cases[] = {
        {"!c9", "s", "s_"}, {"!c9", "5", "_5"},    {"!999", "7", "__7"},
        {"!a9", "b", "b_"}, {"!cc9", "x4", "_x4"}, {"!c99", "a1", "a1_"},
    };
    for (const Case& c : cases) {
        TMaskEdit edit;
        edit.SetEditMask(c.mask);
        edit.SetText(c.value);
        EXPECT_EQ(edit.EditText(), c.shown) << c.mask.toStdString() << " " << c.value.toStdString();
        // Setting Text back from its own value must give the same display, so the round trip is
        // stable.
        edit.SetText(edit.Text());
        EXPECT_EQ(edit.EditText(), c.shown) << c.mask.toStdString() << " set again";
    }
}

// A middle click pastes the X11 selection where it was pressed, through the slots: mask "00" takes
// the "7" of "x7" and never shows what its value does not hold. Offscreen has no selection, so
// there the test runs itself again on X11.
TEST(MaskEditTest, AMiddleClickPastesTheSelectionThroughTheSlots)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // There is no selection clipboard offscreen. RunCurrentTestOnX11 answers nullopt when no X
    // display can be had, and otherwise the failure text, which is empty when the re-run passed.
    if (!clipboard->supportsSelection()) {
        const std::optional<QString> failure = test::RunCurrentTestOnX11();
        if (!failure)
            GTEST_SKIP() << "no X display and no Xvfb";
        EXPECT_EQ(*failure, QString());
        return;
    }
    const auto middleClick = [](QWidget& edit, int x) {
        QTest::mouseClick(&edit, Qt::MiddleButton, {}, QPoint(x, edit.height() / 2));
    };
    TMaskEdit edit;
    edit.SetEditMask(QStringLiteral("00;1;_"));
    // The edit is sized, shown and exposed so that the click at x=2 lands in a laid-out widget
    // near its first slot.
    edit.resize(160, 30);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    // Mask "00" takes only the 7 of "x7". EditText shows "7_" and Text "7 ", so the refused x
    // never appears.
    clipboard->setText(QStringLiteral("x7"), QClipboard::Selection);
    middleClick(edit, 2);
    EXPECT_EQ(edit.EditText(), QStringLiteral("7_"));
    EXPECT_EQ(edit.Text(), QStringLiteral("7 "));

    // A selection with nothing the slots take leaves the text unchanged, and a read-only edit
    // refuses even the acceptable "5".
    clipboard->setText(QStringLiteral("x"), QClipboard::Selection);
    middleClick(edit, 2);
    EXPECT_EQ(edit.EditText(), QStringLiteral("7_")) << "nothing that the slots take";
    edit.setReadOnly(true);
    clipboard->setText(QStringLiteral("5"), QClipboard::Selection);
    middleClick(edit, 2);
    EXPECT_EQ(edit.EditText(), QStringLiteral("7_")) << "read-only";

    // Without a mask the line edit pastes as it always does.
    TMaskEdit plain;
    // The unmasked edit pastes the selection as it is, x included.
    plain.resize(160, 30);
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    clipboard->setText(QStringLiteral("x7"), QClipboard::Selection);
    middleClick(plain, 2);
    EXPECT_EQ(plain.Text(), QStringLiteral("x7"));
}
