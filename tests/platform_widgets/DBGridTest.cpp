#include "DBGrids.h"
#include "MemDataSet.h"
#include "Screenshots.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace corvix;
using corvix::test::TMemDataSet;

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// A dataset that counts the records it loads.
class TCountingDataSet : public TMemDataSet {
public:
    int loads = 0;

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

    // Esc gives the record back.
    QTest::keyClicks(&grid, S("Z"));
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Escape);
    EXPECT_EQ(data.State(), dsBrowse);
    EXPECT_EQ(data.FieldByName(S("Name"))->AsString(), S("Row 2"));

    grid.SetReadOnly(true);
    QTest::keyClicks(&grid, S("Q"));
    EXPECT_FALSE(grid.EditorMode());
}

}  // namespace
