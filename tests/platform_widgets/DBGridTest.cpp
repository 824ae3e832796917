#include "DBCtrls.h"
#include "DBGrids.h"
#include "MemDataSet.h"
#include "MessageForms.h"
#include "Screenshots.h"
#include "TestUtils.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace corvix;
using corvix::test::TMemDataSet;

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// A dataset that counts the records it loads and the times it is asked for its record count.
class TCountingDataSet : public TMemDataSet {
public:
    int loads = 0;
    mutable int counts = 0;
    int RecordCount() const override
    {
        ++counts;
        return TMemDataSet::RecordCount();
    }

protected:
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override
    {
        ++loads;
        return TMemDataSet::GetRecord(buffer, mode, doCheck);
    }
};

class DBGridTest : public ::testing::Test {
protected:
    void SetUp() override { Fill(40); }

    void Fill(int rows)
    {
        data.defs = {{S("Name"), ftString, 20}, {S("Qty"), ftInteger}, {S("Done"), ftBoolean}};
        data.rows.clear();
        for (int i = 1; i <= rows; ++i)
            data.AddRow({QStringLiteral("Row %1").arg(i), i * 10, i % 2 == 0});
        data.Open();
        source.SetDataSet(&data);
        grid.resize(360, 200);
        grid.SetDataSource(&source);
        grid.show();
        QApplication::processEvents();
    }
    // The texts of the plan's cells in a grid row, by grid column.
    QStringList RowTexts(int row)
    {
        QStringList texts;
        for (const TGridPaintItem& item : grid.PaintPlan())
            if (item.Kind == TGridPaintItem::pkText && item.Row == row && item.Col >= 1)
                texts << item.Text;
        return texts;
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&grid, static_cast<Qt::Key>(key), modifiers);
    }
    void ClickCell(int col, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, grid.CellRect(col, row).center());
    }

    TCountingDataSet data;
    TDataSource source;
    TDBGrid grid;
};

TEST_F(DBGridTest, ColumnsFollowTheVisibleFieldsAndRowsTheBufferWindow)
{
    ASSERT_EQ(grid.Columns().Count(), 3);
    EXPECT_EQ(grid.Columns().State(), csDefault);
    EXPECT_EQ(grid.Columns()[1]->Field(), data.FieldByName(S("Qty")));
    EXPECT_EQ(grid.Columns()[1]->Alignment(), taRightJustify);
    EXPECT_EQ(grid.DataLink()->BufferCount(), grid.VisibleRowCount());
    EXPECT_EQ(grid.DataLink()->RecordCount(), grid.VisibleRowCount());
    EXPECT_EQ(RowTexts(0), (QStringList{S("Name"), S("Qty"), S("Done")}));
    EXPECT_EQ(RowTexts(1), (QStringList{S("Row 1"), S("10"), S("False")}));

    data.FieldByName(S("Qty"))->SetVisible(false);
    EXPECT_EQ(grid.Columns().Count(), 2);

    grid.BeginLayout();
    TColumn* column = grid.Columns().Add();
    column->SetFieldName(S("Done"));
    column->Title()->SetCaption(S("Finished"));
    grid.EndLayout();
    EXPECT_EQ(grid.Columns().State(), csCustomized);
    EXPECT_EQ(grid.Columns().Count(), 1);
    EXPECT_EQ(RowTexts(0), QStringList{S("Finished")});

    data.Close();
    EXPECT_EQ(grid.DataLink()->RecordCount(), 0);
    EXPECT_EQ(grid.Columns()[0]->Field(), nullptr);
}

TEST_F(DBGridTest, KeysAndScrollBarMoveTheCursorByTheVisibleRows)
{
    const int page = grid.VisibleRowCount();
    QScrollBar* bar = grid.verticalScrollBar();
    Key(Qt::Key_Down);
    EXPECT_EQ(data.RecNo(), 2);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(data.RecNo(), 2 + page);
    EXPECT_EQ(bar->value(), data.RecNo() - 1);
    EXPECT_EQ(bar->maximum(), 39);
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(data.RecNo(), 40);
    EXPECT_EQ(RowTexts(grid.Row()).value(0), S("Row 40"));
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(data.RecNo(), 1);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(data.RecNo(), 1 + page);
    EXPECT_EQ(bar->value(), page);
    bar->setSliderPosition(19);
    bar->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(data.RecNo(), 20);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    EXPECT_EQ(grid.SelectedField(), data.FieldByName(S("Done")));
    Key(Qt::Key_Home);
    EXPECT_EQ(grid.SelectedIndex(), 0);
}

// A filter leaves records out but keeps the numbers of them all: the scroll bar stands for the
// first, a middle and the last place, a drag to the middle leaves the cursor where it is (it would
// land on a record the filter hides), and no move asks the dataset for its count.
TEST_F(DBGridTest, AFilteredDataSetGetsTheFirstMiddleAndLastPlaces)
{
    TField* qty = data.FieldByName(S("Qty"));
    data.OnFilterRecord = [qty](TDataSet*, bool& accept) { accept = qty->AsInteger() % 30 == 0; };
    data.SetFiltered(true);
    data.counts = 0;
    QScrollBar* bar = grid.verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 2);
    EXPECT_EQ(bar->value(), 0);
    Key(Qt::Key_Down);
    EXPECT_EQ(qty->AsInteger(), 60);
    EXPECT_EQ(bar->value(), 1);
    bar->setSliderPosition(1);
    bar->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(qty->AsInteger(), 60);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(qty->AsInteger(), 390);
    EXPECT_EQ(bar->value(), 2);
    EXPECT_EQ(data.counts, 0);
    corvix::test::SaveScreenshot(&grid, S("platform_dbgrid_filtered"));
    data.SetFiltered(false);
    EXPECT_EQ(bar->maximum(), 39);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(DBGridTest, AScrollLoadsAPageWhateverTheDataSetsSize)
{
    for (int rows : {1000, 100000}) {
        grid.SetDataSource(nullptr);
        data.Close();
        Fill(rows);
        Key(Qt::Key_PageDown);
        data.loads = 0;
        Key(Qt::Key_PageDown);
        grid.PaintPlan();
        EXPECT_LE(data.loads, 3 * grid.VisibleRowCount()) << rows;
        data.loads = 0;
        grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        grid.PaintPlan();
        EXPECT_EQ(data.RecNo(), rows);
        EXPECT_LE(data.loads, 3 * grid.VisibleRowCount()) << rows;
    }
}

TEST_F(DBGridTest, MouseSelectsCellsAndRaisesTitleAndCellClicks)
{
    QStringList clicks;
    grid.OnTitleClick = [&](TColumn* column) { clicks << S("title ") + column->FieldName(); };
    grid.OnCellClick = [&](TColumn* column) { clicks << S("cell ") + column->FieldName(); };
    ClickCell(2, 4);
    EXPECT_EQ(data.RecNo(), 4);
    EXPECT_EQ(grid.SelectedIndex(), 1);
    ClickCell(1, 0);
    grid.SetOptions(grid.Options() & ~TDBGridOptions(dgTitleClick));
    ClickCell(1, 0);
    EXPECT_EQ(clicks, (QStringList{S("cell Qty"), S("title Name")}));

    const QRect cell = grid.CellRect(3, 2);
    const TGridCoord coord = grid.MouseCoord(cell.center().x(), cell.center().y());
    EXPECT_EQ(coord.X, 3);
    EXPECT_EQ(coord.Y, 2);
    EXPECT_EQ(grid.MouseCoord(cell.center().x(), 5000).X, -1);
}

// A column's title dragged sideways past a few pixels moves the column to the title it is released
// over, the current record and field staying; a press and release without that drag is a title
// click; a release outside the titles or Esc during the drag moves nothing.
TEST_F(DBGridTest, DraggingATitleMovesItsColumn)
{
    QStringList clicks;
    grid.OnTitleClick = [&](TColumn* column) { clicks << column->FieldName(); };
    auto names = [&] {
        QStringList result;
        for (int i = 0; i < grid.Columns().Count(); ++i)
            result << grid.Columns()[i]->FieldName();
        return result;
    };
    auto title = [&](int col) { return grid.CellRect(col, 0).center(); };
    struct Case {
        const char* name;
        int from;  // grid column whose title is pressed
        std::function<QPoint()> to;
        bool escape;
        QStringList columns;
        QStringList clicks;
    };
    const QStringList fields = {S("Name"), S("Qty"), S("Done")};
    const Case cases[] = {
        // clang-format off
        {"onto the first", 3, [&] { return title(1); }, false, {S("Done"), S("Name"), S("Qty")}, {}},
        {"onto the next", 1, [&] { return title(2); }, false, {S("Qty"), S("Name"), S("Done")}, {}},
        {"a click", 2, [&] { return title(2) + QPoint(2, 0); }, false, fields, {S("Qty")}},
        {"onto a cell", 3, [&] { return grid.CellRect(1, 2).center(); }, false, fields, {}},
        {"onto the indicator", 3, [&] { return grid.CellRect(0, 0).center(); }, false, fields, {}},
        {"Esc", 3, [&] { return title(1); }, true, fields, {}},
        // clang-format on
    };
    grid.setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A moved column moves its field: the fields go back to their first order.
        for (int i = 0; i < fields.size(); ++i)
            data.FieldByName(fields[i])->SetIndex(i);
        grid.Columns().RebuildColumns();
        ClickCell(2, 4);
        clicks.clear();
        const QPoint from = title(c.from);
        const QPoint to = c.to();
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(grid.viewport(), (from + to) / 2);
        QTest::mouseMove(grid.viewport(), to);
        if (c.columns != fields) {
            // A marker where the column would go.
            const auto& plan = grid.PaintPlan();
            EXPECT_TRUE(std::any_of(plan.begin(), plan.end(), [](const TGridPaintItem& item) {
                return item.Kind == TGridPaintItem::pkLine && item.Color == clHighlight;
            }));
            corvix::test::SaveScreenshot(&grid, S("platform_dbgrid_moving_column"));
        }
        if (c.escape)
            Key(Qt::Key_Escape);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, to);
        EXPECT_EQ(names(), c.columns);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(data.RecNo(), 4);
        EXPECT_EQ(grid.SelectedField(), data.FieldByName(S("Qty")));
        EXPECT_EQ(RowTexts(0), c.columns);
        if (c.columns != fields)
            corvix::test::SaveScreenshot(&grid, S("platform_dbgrid_column_moved"));
    }
}

// The columns made from the fields are made again at each change of the fields (a field
// relabelled, hidden and shown): a column moved by dragging its title has moved its field, so it
// keeps its place, and the columns of fields still shown keep the widths the user gave.
TEST_F(DBGridTest, AMovedColumnKeepsItsPlaceWhenTheFieldsChange)
{
    auto names = [&] {
        QStringList result;
        for (int i = 0; i < grid.Columns().Count(); ++i)
            result << grid.Columns()[i]->FieldName();
        return result;
    };
    // Qty's title edge dragged 30 pixels wider, then Done's title dragged onto Name's.
    const int qtyWidth = grid.Columns()[1]->Width();
    const QPoint edge = grid.CellRect(2, 0).topRight() + QPoint(1, grid.CellRect(2, 0).height() / 2);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(grid.viewport(), edge + QPoint(30, 0));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, edge + QPoint(30, 0));
    ASSERT_EQ(grid.Columns()[1]->Width(), qtyWidth + 30);
    const QPoint from = grid.CellRect(3, 0).center();
    const QPoint to = grid.CellRect(1, 0).center();
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(grid.viewport(), (from + to) / 2);
    QTest::mouseMove(grid.viewport(), to);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, to);
    const QStringList moved = {S("Done"), S("Name"), S("Qty")};
    ASSERT_EQ(names(), moved);

    data.FieldByName(S("Qty"))->SetDisplayLabel(S("Quantity"));
    EXPECT_EQ(names(), moved);
    EXPECT_EQ(RowTexts(0), (QStringList{S("Done"), S("Name"), S("Quantity")}));
    EXPECT_EQ(grid.Columns()[2]->Width(), qtyWidth + 30);
    corvix::test::SaveScreenshot(&grid, S("platform_dbgrid_moved_column_relabelled"));
    data.FieldByName(S("Name"))->SetVisible(false);
    EXPECT_EQ(names(), (QStringList{S("Done"), S("Qty")}));
    data.FieldByName(S("Name"))->SetVisible(true);
    EXPECT_EQ(names(), moved);
    EXPECT_EQ(grid.Columns()[2]->Width(), qtyWidth + 30);
}

// A cell being edited stays under its editor when the grid scrolls sideways; scrolled out of
// sight, its text goes to the field (the record stays in edit) and the editor closes.
TEST_F(DBGridTest, TheEditorFollowsItsCellWhenTheGridScrollsSideways)
{
    // Name and Qty shown whole, Done only in part.
    for (int i = 0; i < 3; ++i)
        grid.Columns()[i]->SetWidth(i == 0 ? 100 : 80);
    grid.resize(220, 200);
    QApplication::processEvents();
    QScrollBar* bar = grid.horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    grid.setFocus();
    ClickCell(2, 1);
    QTest::keyClicks(&grid, S("5"));
    ASSERT_TRUE(grid.EditorMode());
    ASSERT_EQ(grid.LeftCol(), 1);
    const auto scrollRight = [&] {
        const int before = bar->value();
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 4, bar->height() / 2));
        ASSERT_EQ(bar->value(), before + 1);
    };
    scrollRight();
    EXPECT_EQ(grid.LeftCol(), 2);
    ASSERT_TRUE(grid.EditorMode());
    EXPECT_EQ(grid.InplaceEditor()->geometry(), grid.CellRect(2, 1));
    EXPECT_EQ(grid.InplaceEditor()->text(), S("5"));
    corvix::test::SaveScreenshot(&grid, S("platform_dbgrid_editor_scrolled"));
    // Qty and Done fit the grid: it scrolls no further until it is too narrow for them.
    ASSERT_EQ(bar->maximum(), bar->value());
    grid.resize(160, 200);
    QApplication::processEvents();
    scrollRight();
    EXPECT_FALSE(grid.EditorMode());
    EXPECT_EQ(data.State(), dsEdit);
    EXPECT_EQ(data.FieldByName(S("Qty"))->AsInteger(), 5);
}

TEST_F(DBGridTest, TheCurrentCellIsPaintedHighlightedWhileFocused)
{
    grid.setFocus();
    grid.SetSelectedIndex(1);
    grid.PaintPlan();
    EXPECT_EQ(grid.CellBrush(2, 1), clHighlight);
    EXPECT_EQ(grid.CellBrush(1, 1), clWindow);
    EXPECT_EQ(grid.CellBrush(2, 2), clWindow);
    EXPECT_EQ(grid.CellBrush(0, 1), clBtnFace);
    corvix::test::SaveScreenshot(&grid, S("platform_dbgrid"));
}

TEST_F(DBGridTest, CtrlSpaceKeepsTheSelectedRowsInTheDataSetsOrder)
{
    grid.SetOptions(grid.Options() | dgMultiSelect);
    for (int recNo : {9, 2, 5}) {
        data.SetRecNo(recNo);
        Key(Qt::Key_Space, Qt::ControlModifier);
    }
    ASSERT_EQ(grid.SelectedRows().Count(), 3);
    EXPECT_EQ(BookmarkId(grid.SelectedRows()[0]), 2);
    EXPECT_EQ(BookmarkId(grid.SelectedRows()[1]), 5);
    EXPECT_EQ(BookmarkId(grid.SelectedRows()[2]), 9);
    data.SetRecNo(5);
    Key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(grid.SelectedRows().Count(), 2);
    EXPECT_FALSE(grid.SelectedRows().CurrentRowSelected());

    ClickCell(1, 3);
    EXPECT_EQ(grid.SelectedRows().Count(), 1);
    ClickCell(1, 1, Qt::ControlModifier);
    EXPECT_EQ(grid.SelectedRows().Count(), 2);
    // A move with the keys alone lets go of the rows marked; with Shift they stay.
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid.SelectedRows().Count(), 2);
    Key(Qt::Key_Down);
    EXPECT_EQ(grid.SelectedRows().Count(), 0);
}

TEST_F(DBGridTest, TypingOpensTheInPlaceEditorAndMovingOnPostsIt)
{
    grid.setFocus();
    QTest::keyClick(&grid, 'X');
    ASSERT_TRUE(grid.EditorMode());
    QTest::keyClicks(grid.InplaceEditor(), S("y"));
    EXPECT_EQ(grid.InplaceEditor()->text(), S("Xy"));
    EXPECT_EQ(data.State(), dsEdit);
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Return);
    EXPECT_FALSE(grid.EditorMode());
    EXPECT_EQ(data.FieldByName(S("Name"))->AsString(), S("Xy"));
    Key(Qt::Key_Down);
    EXPECT_EQ(data.State(), dsBrowse);
    EXPECT_EQ(data.rows[0].values[0].toString(), S("Xy"));

    // The first Esc takes back what was typed into the cell, the next one gives the record back.
    QTest::keyClicks(&grid, S("Z"));
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Escape);
    EXPECT_TRUE(grid.EditorMode());
    EXPECT_EQ(grid.InplaceEditor()->text(), S("Row 2"));
    EXPECT_EQ(data.State(), dsEdit);
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Escape);
    EXPECT_FALSE(grid.EditorMode());
    EXPECT_EQ(data.State(), dsBrowse);

    // F2 closes the editor keeping what was typed in the record.
    QTest::keyClicks(&grid, S("W"));
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_F2);
    EXPECT_FALSE(grid.EditorMode());
    EXPECT_EQ(data.FieldByName(S("Name"))->AsString(), S("W"));
    data.Cancel();
    EXPECT_EQ(data.FieldByName(S("Name"))->AsString(), S("Row 2"));

    grid.SetReadOnly(true);
    QTest::keyClicks(&grid, S("Q"));
    EXPECT_FALSE(grid.EditorMode());
}

// Each handler of the grid that fails reaches the application's error handler once, and the grid
// goes on.
TEST_F(DBGridTest, AFailingHandlerReachesTheErrorHandlerOnce)
{
    QStringList shown;
    test::Override<TExceptionShower> shower([] { return SetApplicationExceptionShower({}); },
                                            SetApplicationExceptionShower,
                                            [&](const std::exception& e) { shown << QString::fromUtf8(e.what()); });
    auto fail = [](const char* text) { throw EDatabaseError(QString::fromLatin1(text)); };
    struct Case {
        const char* name;
        std::function<void()> arm;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"title click", [&] { grid.OnTitleClick = [&](TColumn*) { fail("title click"); }; }, [&] { ClickCell(1, 0); }},
        {"cell click", [&] { grid.OnCellClick = [&](TColumn*) { fail("cell click"); }; }, [&] { ClickCell(1, 2); }},
        {"double click", [&] { grid.OnDblClick = [&](TDBGrid*) { fail("double click"); }; },
         [&] { QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(1, 2).center()); }},
        {"key", [&] { grid.OnColExit = [&](TDBGrid*) { fail("key"); }; }, [&] { Key(Qt::Key_Right); }},
        {"scroll bar", [&] { data.BeforeScroll = [&](TDataSet*) { fail("scroll bar"); }; },
         [&] { grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
        {"cell edit", [&] { data.FieldByName(S("Qty"))->OnValidate = [&](TField*) { fail("cell edit"); }; },
         [&] {
             grid.SetSelectedIndex(1);
             QTest::keyClick(&grid, '7');
             QTest::keyClick(grid.InplaceEditor(), Qt::Key_Return);
         }},
        {"painting",
         [&] {
             QApplication::processEvents();
             grid.OnDrawColumnCell = [&](TDBGrid*, const QRect&, int, TColumn*, TGridDrawState) { fail("painting"); };
         },
         [&] { grid.viewport()->repaint(); }},
    };
    grid.setFocus();
    for (const Case& c : cases) {
        shown.clear();
        c.arm();
        c.act();
        EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.name)}) << c.name;
        grid.OnTitleClick = grid.OnCellClick = nullptr;
        grid.OnDblClick = grid.OnColExit = nullptr;
        grid.OnDrawColumnCell = nullptr;
        data.BeforeScroll = nullptr;
        data.FieldByName(S("Qty"))->OnValidate = nullptr;
        if (data.State() != dsBrowse)
            data.Cancel();
        grid.SetEditorMode(false);
    }
    EXPECT_EQ(data.State(), dsBrowse);
}

TEST_F(DBGridTest, InsertAndCtrlDeleteFollowTheOptionsAndTheConfirmation)
{
    grid.setFocus();
    int asked = 0;
    bool answer = false;
    grid.ConfirmDelete = [&] {
        ++asked;
        return answer;
    };
    // Insert needs the editing option and a dataset that can be changed.
    data.SetRecNo(3);
    Key(Qt::Key_Insert);
    EXPECT_EQ(data.State(), dsInsert);
    EXPECT_EQ(grid.Row(), 3);
    corvix::test::SaveScreenshot(&grid, S("platform_dbgrid_inserting"));
    Key(Qt::Key_Escape);
    EXPECT_EQ(data.State(), dsBrowse);
    grid.SetOptions(grid.Options() & ~TDBGridOptions(dgEditing));
    Key(Qt::Key_Insert);
    EXPECT_EQ(data.State(), dsBrowse);

    // Ctrl+Delete asks with dgConfirmDelete; a refusal keeps the record.
    data.SetRecNo(3);
    Key(Qt::Key_Delete);
    EXPECT_EQ(asked, 0);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(data.RecordCount(), 40);
    answer = true;
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(data.RecordCount(), 39);
    EXPECT_EQ(data.FieldByName(S("Name"))->AsString(), S("Row 4"));
    grid.SetOptions(grid.Options() & ~TDBGridOptions(dgConfirmDelete));
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(data.RecordCount(), 38);
    // Neither a read-only grid nor a read-only dataset loses a record.
    grid.SetReadOnly(true);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    grid.SetReadOnly(false);
    data.readOnly = true;
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(data.RecordCount(), 38);
}

TEST_F(DBGridTest, TheDefaultDeleteConfirmationIsAMessageWithOkAndCancel)
{
    grid.setFocus();
    QString text;
    test::Override<TDialogRunner> runner(DialogRunner, SetDialogRunner, [&](QDialog* dialog) {
        auto* form = qobject_cast<TMessageForm*>(dialog);
        auto* message = form ? form->findChild<QLabel*>(QStringLiteral("Message")) : nullptr;
        text = message ? message->text() : QString();
        EXPECT_TRUE(form && form->Button(mbOK) && form->Button(mbCancel));
        return mrCancel;
    });
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(data.RecordCount(), 40);
}

TEST_F(DBGridTest, APickListDropsDownAndWritesTheChosenEntry)
{
    TColumn* name = grid.Columns()[0];
    name->SetPickList({S("Alpha"), S("Beta"), S("Gamma"), S("Delta")});
    name->SetDropDownRows(3);
    grid.setFocus();
    grid.SetSelectedIndex(0);
    Key(Qt::Key_F2);
    ASSERT_TRUE(grid.EditorMode());
    EXPECT_TRUE(grid.DropDownButton()->isVisible());
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Down, Qt::AltModifier);
    QListWidget* list = grid.PickListBox();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->count(), 4);
    // Three rows show; the rest scrolls.
    EXPECT_LT(list->viewport()->height(), 4 * list->sizeHintForRow(0));
    EXPECT_GE(list->viewport()->height(), 3 * list->sizeHintForRow(0) - 1);
    {
        // The grid with the list over it, as the user sees them.
        const QString file = corvix::test::SaveScreenshot(&grid, S("platform_dbgrid_picklist"));
        QPixmap picture(file);
        QPainter painter(&picture);
        painter.drawPixmap(list->pos() - grid.mapToGlobal(QPoint(0, 0)), list->grab());
        painter.end();
        picture.save(file);
    }
    // Esc closes it unchanged; a click on an entry writes it.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(data.FieldByName(S("Name"))->AsString(), S("Row 1"));
    QTest::mouseClick(grid.DropDownButton(), Qt::LeftButton);
    ASSERT_TRUE(list->isVisible());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(data.FieldByName(S("Name"))->AsString(), S("Gamma"));
    EXPECT_EQ(grid.InplaceEditor()->text(), S("Gamma"));
    // The keyboard: F4 opens on the current entry, Down and Enter choose the next.
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_F4);
    EXPECT_EQ(list->currentRow(), 2);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(data.FieldByName(S("Name"))->AsString(), S("Delta"));
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Return);
    Key(Qt::Key_Down);
    EXPECT_EQ(data.rows[0].values[0].toString(), S("Delta"));
    // A column without a pick list has no button.
    grid.SetSelectedIndex(1);
    Key(Qt::Key_F2);
    EXPECT_FALSE(grid.DropDownButton()->isVisible());
}

// A window with a navigator above a grid, as the pages that edit a table's rows have.
class GridInsertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data.defs = {{S("Name"), ftString, 20}, {S("Qty"), ftInteger}};
        for (int i = 1; i <= 10; ++i)
            data.AddRow({QStringLiteral("Row %1").arg(i), i * 10});
        data.Open();
        source.SetDataSet(&data);
        auto* layout = new QVBoxLayout(&window);
        navigator = new TDBNavigator(&window);
        navigator->SetDataSource(&source);
        grid = new TDBGrid(&window);
        grid->SetDataSource(&source);
        layout->addWidget(navigator);
        layout->addWidget(grid);
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QApplication::processEvents();
    }
    void ClickCell(int col, int row) { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, Center(col, row)); }
    QPoint Center(int col, int row) const { return grid->CellRect(col, row).center(); }
    void Press(TNavigateBtn button) { QTest::mouseClick(navigator->GetButton(button), Qt::LeftButton); }
    // Keys and text go where the keyboard focus is, as the user's do.
    static void Type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    bool GridHasFocus() const { return grid->hasFocus() || grid->InplaceEditor()->hasFocus(); }

    TMemDataSet data;
    TDataSource source;
    QWidget window;
    TDBNavigator* navigator = nullptr;
    TDBGrid* grid = nullptr;
};

// After the navigator's "+" the grid has the keyboard on the record's first column, after its edit
// button on the column the user chose: what is typed goes into the cell (a space too, which no
// longer presses the button again).
TEST_F(GridInsertTest, TheNavigatorsInsertAndEditHandTheKeyboardToTheGrid)
{
    for (TNavigateBtn button : {nbInsert, nbEdit}) {
        SCOPED_TRACE(TDBNavigator::ButtonName(button).toStdString());
        ClickCell(2, 3);
        navigator->GetButton(button)->setFocus();
        Press(button);
        EXPECT_EQ(data.State(), button == nbInsert ? dsInsert : dsEdit);
        EXPECT_TRUE(GridHasFocus());
        EXPECT_EQ(grid->SelectedIndex(), button == nbInsert ? 0 : 1);
        Type(S("A b"));
        EXPECT_EQ(data.RecordCount(), 10);
        ASSERT_TRUE(grid->EditorMode());
        EXPECT_TRUE(grid->InplaceEditor()->text().endsWith(S("A b")));
        corvix::test::SaveScreenshot(&window, S("platform_dbgrid_after_navigator_") + TDBNavigator::ButtonName(button));
        Key(Qt::Key_Escape);
        Key(Qt::Key_Escape);
        EXPECT_EQ(data.State(), dsBrowse);
    }
}

// A click or a double click into the row being inserted keeps it and only moves the cell: the
// values typed into it are posted as a new record, the others unchanged.
TEST_F(GridInsertTest, AClickIntoTheRowBeingInsertedKeepsIt)
{
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "double click" : "click");
        ClickCell(1, twice ? 3 : 2);
        ASSERT_EQ(data.FieldByName(S("Name"))->AsString(), S("Row 2"));
        Press(nbInsert);
        ASSERT_EQ(data.State(), dsInsert);
        const int row = grid->Row();
        if (twice)
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, Center(2, row));
        else
            ClickCell(2, row);
        EXPECT_EQ(data.State(), dsInsert);
        EXPECT_EQ(grid->Row(), row);
        EXPECT_EQ(grid->SelectedIndex(), 1);
        Type(S("77"));
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        Type(twice ? S("Again") : S("New"));
        corvix::test::SaveScreenshot(&window, S("platform_dbgrid_typed_into_inserted_row"));
        Press(nbPost);
        EXPECT_EQ(data.State(), dsBrowse);
    }
    QStringList names = {S("Row 1"), S("New"), S("Again")};
    for (int i = 2; i <= 10; ++i)
        names << QStringLiteral("Row %1").arg(i);
    EXPECT_EQ(data.Column(0), names);
    EXPECT_EQ(data.Column(1).mid(0, 4), (QStringList{S("10"), S("77"), S("77"), S("20")}));
}

// Only a move to another record drops an inserted record that holds nothing, and the move lands on
// the record the user aimed at: the one below the dropped row moves up into its place.
TEST_F(GridInsertTest, LeavingAnEmptyInsertedRowDropsItAndLandsWhereAimed)
{
    struct Case {
        const char* name;
        std::function<void(int insertedRow)> move;
        const char* lands;
    };
    const Case cases[] = {
        {"a click on a row below", [&](int row) { ClickCell(1, row + 3); }, "Row 4"},
        {"a click on the row above", [&](int row) { ClickCell(1, row - 1); }, "Row 1"},
        {"Down", [&](int) { Key(Qt::Key_Down); }, "Row 2"},
        {"Up", [&](int) { Key(Qt::Key_Up); }, "Row 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickCell(1, 2);
        Press(nbInsert);
        grid->setFocus();
        ASSERT_EQ(data.State(), dsInsert);
        c.move(grid->Row());
        EXPECT_EQ(data.State(), dsBrowse);
        EXPECT_EQ(data.RecordCount(), 10);
        EXPECT_EQ(data.FieldByName(S("Name"))->AsString(), QString::fromLatin1(c.lands));
    }
}

TEST_F(DBGridTest, ScalingChangesTheRowHeightSet)
{
    grid.SetDefaultRowHeight(20);
    grid.ScaleBy(3, 2);
    EXPECT_EQ(grid.DefaultRowHeight(), 30);
    grid.ScaleBy(1, 0);
    EXPECT_EQ(grid.DefaultRowHeight(), 30);
    EXPECT_EQ(MulDiv(5, 1, 2), 3);
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(7, 1, 0), -1);
}

}  // namespace
