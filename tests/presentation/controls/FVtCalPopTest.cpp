/*
 * Tests for the calendar popup that a date button edit opens with F3 or Alt+Down. They cover the
 * grid of day cells and the hit test that maps points to cells, and moving the day by keys and
 * clicks across months and leap years. They also check how the chosen date, and the time when the
 * style has one, is written back to the edit or its data field, where the popup is placed on
 * screen, and which owners it refuses. Each test runs under Italian format settings, so dates read
 * dd/mm/yyyy. Open is the common way in: it sets the edit's text, focuses it, presses F3 and
 * returns the popup the form sees, which is null when none opened.
 */
#include "FVtCalPop.h"

#include "Formats.h"
#include "MemDataSet.h"
#include "PopupTestForm.h"
#include "Screenshots.h"
#include "VtLibMessages.h"
#include "VtXButtonEdit.h"
#include "VtXControls.h"
#include "db/DataSource.h"
#include "db/Fields.h"

#include "MemDataSet.h"

using namespace corvix;

namespace {

// Opens the calendar of a date edit showing the text, through F3.
TfrmCalPop* Open(test::PopupTestForm& form, TVtXButtonEdit* edit, const QString& text)
{
    edit->SetText(text);
    form.Enter(edit);
    QTest::keyClick(edit, Qt::Key_F3);
    // Returns null when no calendar opened, which the tests guard with ASSERT_NE before using it.
    return form.Popup<TfrmCalPop>();
}

// A fixed 800x600 screen, so placement near the screen's corner can be computed regardless of the
// real monitor.
class ScreenOf800x600 : public TScreenService {
public:
    QRect ScreenRect(const QWidget*) const override { return {0, 0, 800, 600}; }
};

}  // namespace

TEST(FVtCalPopTest, DaysFillTheCellsOfTheirMonth)
{
    TScopedFormatSettings settings(test::ItalianFormatSettings());
    test::PopupTestForm form;
    auto* edit = form.Add<TVtXButtonEdit>(10, 10);
    edit->SetButtonEditStyle(besDate);
    // Cells are numbered from 1, seven per row, Monday first, so a month starting on Saturday
    // leaves cells 1 to 6 blank and day d lands in cell d + 6.
    TfrmCalPop* calendar = Open(form, edit, "01/03/2025");  // a Saturday, 31 days
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->CellText(6), "  ");
    EXPECT_EQ(calendar->CellText(7), "1");
    // Day 31 is cell 37 and cell 38 after it is blank.
    EXPECT_EQ(calendar->CellText(37), "31");
    EXPECT_EQ(calendar->CellText(38), "  ");
    EXPECT_EQ(calendar->CurrentDateIndex(), 7);
    const int w = calendar->FontWidth(), h = calendar->FontHeight();
    // The width is seven columns three characters wide (21 * w) plus 8; the height is eight font
    // rows plus 3, two rows above the six rows of the grid.
    EXPECT_EQ(calendar->size(), QSize(21 * w + 8, 8 * h + 3));
    // The grid starts at (4, 2h + 2); cell 9 is column (9 - 1) % 7 = 1 and row (9 - 1) / 7 = 1,
    // giving x = 4 + 3w and y = 2h + 2 + h.
    EXPECT_EQ(calendar->CellRect(9), QRect(4 + 3 * w, 3 * h + 2, 3 * w, h));
    EXPECT_FALSE(calendar->TimeEdit()->rect().translated(calendar->TimeEdit()->pos()).intersects(calendar->rect()))
        << "without a time field the time edit stands outside the form";
    test::SaveScreenshot(calendar, "TfrmCalPop");

    struct Hit {
        QPoint point;
        int cell;
    };
    // Cells 1 and 42 bound the 6x7 grid; a point on the left or top edge, or at y = 8h + 2 just
    // under the sixth row, hits no cell (0), while x = 21w + 3 still lies in the last column of
    // the first row.
    const Hit hits[] = {{calendar->CellRect(1).center(), 1}, {calendar->CellRect(42).center(), 42},
                        {QPoint(4, 2 * h + 5), 0},       // on the grid's left edge
                        {QPoint(10, 2 * h + 2), 0},      // on its top edge
                        {QPoint(21 * w + 3, 3 * h), 7},  // the last column
                        {QPoint(10, 8 * h + 2), 0}};
    for (const Hit& hit : hits)
        EXPECT_EQ(calendar->CellAt(hit.point), hit.cell) << hit.point.x() << "," << hit.point.y();
    QTest::keyClick(calendar, Qt::Key_Escape);
    EXPECT_EQ(form.Popup<TfrmCalPop>(), nullptr);
    // The edit keeps its text after the popup closes.
    EXPECT_EQ(edit->Text(), "01/03/2025") << "Escape writes nothing";
}

TEST(FVtCalPopTest, KeysMoveTheDayAcrossMonthsAndLeapYears)
{
    TScopedFormatSettings settings(test::ItalianFormatSettings());
    test::PopupTestForm form;
    auto* edit = form.Add<TVtXButtonEdit>(10, 10);
    edit->SetButtonEditStyle(besDate);
    struct Case {
        QString start;
        Qt::Key key;
        QString result;
    };
    // PageDown and PageUp move one month and cut the day to the month's length (31 January gives
    // 29 February in 2024 and 28 in 2023); Home moves a year ahead and End a year back, and 29
    // February 2024 plus a year becomes 1 March 2025; the arrows move one day or seven across
    // month and year ends.
    const Case cases[] = {
        {"31/01/2024", Qt::Key_PageDown, "29/02/2024"}, {"31/01/2023", Qt::Key_PageDown, "28/02/2023"},
        {"31/07/2025", Qt::Key_PageDown, "31/08/2025"}, {"31/08/2025", Qt::Key_PageUp, "31/07/2025"},
        {"31/03/2024", Qt::Key_PageUp, "29/02/2024"},   {"29/02/2024", Qt::Key_Home, "01/03/2025"},
        {"15/01/2024", Qt::Key_Home, "15/01/2025"},     {"15/03/2023", Qt::Key_Home, "15/03/2024"},
        {"15/03/2024", Qt::Key_End, "15/03/2023"},      {"01/03/2024", Qt::Key_End, "01/03/2023"},
        {"15/02/2025", Qt::Key_End, "15/02/2024"},      {"01/03/2025", Qt::Key_Left, "28/02/2025"},
        {"28/02/2024", Qt::Key_Right, "29/02/2024"},    {"27/12/2025", Qt::Key_Down, "03/01/2026"},
        {"03/01/2026", Qt::Key_Up, "27/12/2025"},
    };
    for (const Case& k : cases) {
        TfrmCalPop* calendar = Open(form, edit, k.start);
        ASSERT_NE(calendar, nullptr) << k.start.toStdString();
        QTest::keyClick(calendar, k.key);
        EXPECT_EQ(DateToStr(calendar->CurrentDateSelected()), k.result) << k.start.toStdString();
        // The marked cell must hold the new day's number after every move.
        EXPECT_EQ(calendar->CellText(calendar->CurrentDateIndex()),
                  QString::number(DayOf(calendar->CurrentDateSelected())))
            << "the marked cell follows the day";
        // A key with Shift must leave the selected day as it is, so Return still writes the
        // expected result.
        QTest::keyClick(calendar, Qt::Key_Right, Qt::ShiftModifier);  // keys with Shift do nothing
        QTest::keyClick(calendar, Qt::Key_Return);
        EXPECT_EQ(form.Popup<TfrmCalPop>(), nullptr);
        EXPECT_EQ(edit->Text(), k.result);
        // After Return the form's window is active again, the edit has the focus and all its text
        // is selected.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form.window));
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(edit->selectedText(), edit->text());
    }
}

TEST(FVtCalPopTest, ClicksPickDaysAndTurnMonths)
{
    TScopedFormatSettings settings(test::ItalianFormatSettings());
    test::PopupTestForm form;
    auto* edit = form.Add<TVtXButtonEdit>(10, 10);
    edit->SetButtonEditStyle(besDate);
    TfrmCalPop* calendar = Open(form, edit, "10/03/2025");
    ASSERT_NE(calendar, nullptr);
    // The month arrows keep the day of the month: 10 March goes to 10 April and back twice to 10
    // February.
    QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->NextMonthRect().center());
    EXPECT_EQ(DateToStr(calendar->CurrentDateSelected()), "10/04/2025");
    QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->PreviousMonthRect().center());
    QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->PreviousMonthRect().center());
    EXPECT_EQ(DateToStr(calendar->CurrentDateSelected()), "10/02/2025");
    QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->CellRect(1).center());  // before 1 February
    ASSERT_NE(form.Popup<TfrmCalPop>(), nullptr) << "a blank cell picks nothing";
    // February 2025 also starts on Saturday, so cell 20 less the six blank cells is day 14.
    QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->CellRect(20).center());  // Saturday 1st + 13
    EXPECT_EQ(form.Popup<TfrmCalPop>(), nullptr);
    EXPECT_EQ(edit->Text(), "14/02/2025");

    // Losing activation closes it without writing.
    calendar = Open(form, edit, "10/03/2025");
    ASSERT_NE(calendar, nullptr);
    QTest::keyClick(calendar, Qt::Key_Right);
    // Activating the form closes the popup and drops the move to 11 March.
    form.Activate();
    EXPECT_EQ(form.Popup<TfrmCalPop>(), nullptr);
    EXPECT_EQ(edit->Text(), "10/03/2025");
}

TEST(FVtCalPopTest, TimeFieldPlacementAndBadOwners)
{
    TScopedFormatSettings settings(test::ItalianFormatSettings());
    test::PopupTestForm form;
    auto* edit = form.Add<TVtXButtonEdit>(10, 10, 180);
    // A wider edit with a date and time style, so the popup adds its time edit.
    edit->SetButtonEditStyle(besDateHHMM);
    TfrmCalPop* calendar = Open(form, edit, "10/03/2025 08:45");
    ASSERT_NE(calendar, nullptr);
    const int h = calendar->FontHeight();
    // Two more font rows than the date-only calendar hold the time edit.
    EXPECT_EQ(calendar->height(), 10 * h + 3);
    EXPECT_EQ(calendar->TimeEdit()->text(), "08:45");
    EXPECT_TRUE(calendar->TimeEdit()->hasFocus());
    EXPECT_EQ(calendar->TimeEdit()->BoundCaption(), VtLibMessages::TIME_LABEL());
    // The popup opens one pixel right of and under the edit's bottom-left corner.
    EXPECT_EQ(calendar->pos(), edit->mapToGlobal(QPoint(1, edit->height() + 1)));
    test::SaveScreenshot(calendar, "TfrmCalPop_time");
    QTest::keyClick(calendar, Qt::Key_Right);  // the arrows move the day, not the caret
    // The time edit formats the four digits as "11:30"; Enter writes the day moved to 11 March
    // together with that time.
    QTest::keyClicks(calendar->TimeEdit(), "1130");
    EXPECT_EQ(calendar->TimeEdit()->text(), "11:30");
    QTest::keyClick(calendar->TimeEdit(), Qt::Key_Enter);
    EXPECT_EQ(edit->Text(), "11/03/2025 11:30");

    // An owner text that is no date opens on today.
    edit->SetButtonEditStyle(besDate);
    calendar = Open(form, edit, "99/99/9999");
    ASSERT_NE(calendar, nullptr);
    // Date() is the current date, used when the owner text cannot be read as a date.
    EXPECT_EQ(calendar->CurrentDateSelected(), Date());
    QTest::keyClick(calendar, Qt::Key_Escape);

    // Near the bottom right corner of the screen it opens above and against the right edge.
    ScreenOf800x600 screen;
    // Makes the popup see the fixed screen while the override lives.
    test::Override<TScreenService*> service([] { return SetScreenService(nullptr); }, SetScreenService, &screen);
    // At (700, 540) on an 800x600 screen there is no room under or right of the edit.
    form.window.move(700, 540);
    QApplication::processEvents();
    calendar = Open(form, edit, "10/03/2025");
    ASSERT_NE(calendar, nullptr);
    // The popup is pulled left against the right edge, one pixel inside, and placed so its bottom
    // meets the edit's top.
    EXPECT_EQ(calendar->x(), 800 - calendar->width() - 1);
    EXPECT_EQ(calendar->y(), edit->mapToGlobal(QPoint(0, 0)).y() - calendar->height());
    QTest::keyClick(calendar, Qt::Key_Escape);

    QLineEdit plain(&form.window);
    // A plain line edit is not an edit the popup can take its font from, so InitForm raises
    // EComponentError, which TextOrError returns as text instead of "opened".
    auto* stray = new TfrmCalPop(&form.window);
    EXPECT_EQ(test::TextOrError([&] {
                  stray->InitForm(&plain, besDate);
                  return QString("opened");
              }),
              "EComponentError: la Funzione TfrmCalPop.GetEditFont non è in grado di restituire un valore valido");
    delete stray;
    edit->setEnabled(false);
    // A disabled edit cannot take the focus, so no popup is made.
    EXPECT_EQ(ShowCalendarPopup(edit->font(), edit, besDate), nullptr) << "no calendar for an edit that takes no focus";
}

TEST(FVtCalPopTest, DataAwareEditsTakeTheDateThroughTheirField)
{
    TScopedFormatSettings settings(test::ItalianFormatSettings());
    test::TMemDataSet data;
    // Both fields are date-time fields; the dataset is opened only after the fields are created
    // and bound to it.
    data.defs = {{"Born", ftDateTime}, {"Seen", ftDateTime}};
    auto* born = new TDateTimeField(&data);
    born->SetFieldName("Born");
    born->SetDataSet(&data);
    auto* seen = new TDateTimeField(&data);
    seen->SetFieldName("Seen");
    seen->SetDisplayFormat("dd/mm/yyyy hh:nn:ss");
    // The seen field's mask and display format carry seconds, which turn its edit into a date,
    // hours, minutes and seconds edit.
    seen->SetEditMask("!99/99/9999 99:99:99;1; ");
    seen->SetDataSet(&data);
    data.AddRow({EncodeDate(2025, 3, 10), EncodeDateTime(2025, 3, 10, 9, 15, 0, 0)});
    data.Open();
    TDataSource source;
    source.SetDataSet(&data);
    test::PopupTestForm form;
    auto bind = [&](const QString& field, int top) {
        auto* edit = form.Add<TVtXDBButtonEdit>(10, top, 180);
        edit->SetDataSource(&source);
        edit->SetDataField(field);
        return edit;
    };
    TVtXDBButtonEdit* bornEdit = bind("Born", 10);
    TVtXDBButtonEdit* seenEdit = bind("Seen", 40);
    EXPECT_EQ(bornEdit->ButtonEditStyle(), besDate) << "a date-time field makes a date edit";

    // Browsing without editing by itself: the calendar opens but writes nothing.
    source.SetAutoEdit(false);
    form.Enter(bornEdit);
    // Alt+Down opens the same calendar as F3.
    QTest::keyClick(bornEdit, Qt::Key_Down, Qt::AltModifier);
    TfrmCalPop* calendar = form.Popup<TfrmCalPop>();
    ASSERT_NE(calendar, nullptr);
    QTest::keyClick(calendar, Qt::Key_Right);
    QTest::keyClick(calendar, Qt::Key_Return);
    // Without auto edit the dataset cannot enter edit state, so Return closes the calendar but the
    // field keeps 10 March.
    EXPECT_EQ(data.State(), dsBrowse);
    EXPECT_EQ(DateToStr(born->AsDateTime()), "10/03/2025");

    source.SetAutoEdit(true);
    form.Enter(bornEdit);
    QTest::keyClick(bornEdit, Qt::Key_F3);
    calendar = form.Popup<TfrmCalPop>();
    ASSERT_NE(calendar, nullptr);
    QTest::keyClick(calendar, Qt::Key_Right);
    QTest::keyClick(calendar, Qt::Key_Return);
    // With auto edit on, writing the date puts the dataset in edit state.
    EXPECT_EQ(data.State(), dsEdit);
    EXPECT_EQ(bornEdit->text(), "11/03/2025");

    // The field's mask asks for seconds: the calendar keeps the time and writes the display format.
    form.Enter(seenEdit);
    QTest::keyClick(seenEdit, Qt::Key_F3);
    calendar = form.Popup<TfrmCalPop>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->IsGestioneOra());
    EXPECT_EQ(seenEdit->ButtonEditStyle(), besDateHHMMSS);
    EXPECT_EQ(calendar->TimeEdit()->text(), "09:15:00");
    // Down moves seven days, 10 to 17 March, and the time read from the field is kept.
    QTest::keyClick(calendar, Qt::Key_Down);
    QTest::keyClick(calendar, Qt::Key_Return);
    EXPECT_EQ(seenEdit->Text(), "17/03/2025 09:15:00");
    // Leaving the edit hands its text to the field before Post stores both values.
    form.Leave();
    data.Post();
    EXPECT_EQ(DateToStr(born->AsDateTime()), "11/03/2025");
    EXPECT_EQ(DateTimeToStr(seen->AsDateTime()), "17/03/2025 09:15:00");
}
