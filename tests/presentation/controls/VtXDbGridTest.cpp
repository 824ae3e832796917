#include "VtXDbGrid.h"

#include "Colors.h"
#include "DateTime.h"
#include "Formats.h"
#include "MemDataSet.h"
#include "Screenshots.h"
#include "TestDatabase.h"
#include "VtFields.h"
#include "db/DBClient.h"
#include "dbx/SqlDataSet.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace corvix {
namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// A list dataset that sorts its rows through a published "OrderByClause" ("Field" or
// "Field DESC"), as the selectors do; an unknown field is refused.
class TOrderedDataSet : public test::TMemDataSet {
    Q_OBJECT
    Q_PROPERTY(QString OrderByClause READ OrderByClause WRITE SetOrderByClause)
public:
    QString OrderByClause() const { return orderBy_; }
    void SetOrderByClause(const QString& value)
    {
        QString name = value.section(u';', 0, 0);
        const bool descending = name.endsWith(S(" desc"), Qt::CaseInsensitive);
        if (descending)
            name.chop(5);
        int column = -1;
        for (int i = 0; i < defs.size(); ++i)
            if (defs[i].name.compare(name, Qt::CaseInsensitive) == 0)
                column = i;
        if (column < 0)
            throw Exception(S("Unknown field ") + name);
        orderBy_ = value;
        std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
            const int order = QVariant::compare(a.values[column], b.values[column]) == QPartialOrdering::Less      ? -1
                              : QVariant::compare(a.values[column], b.values[column]) == QPartialOrdering::Greater ? 1
                                                                                                                   : 0;
            return descending ? order > 0 : order < 0;
        });
        if (Active())
            First();
    }

private:
    QString orderBy_;
};

template <class F>
F* AddField(TDataSet& dataSet, const char* name, int size = 0)
{
    auto* field = new F(&dataSet);
    field->SetFieldName(S(name));
    if (size)
        field->SetSize(size);
    field->SetDataSet(&dataSet);
    return field;
}

const char* const kNames[] = {"Alpha", "Beta", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf"};

class VtXDbGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data.defs = {{S("Name"), ftString, 20}, {S("Qty"), ftInteger}, {S("Done"), ftBoolean},
                     {S("Born"), ftDateTime},   {S("Note"), ftMemo},   {S("File"), ftString, 80},
                     {S("Colour"), ftInteger}};
        AddField<TVtStringField>(data, "Name", 20)->SetColumnTitle(S("Full name"));
        AddField<TVtIntegerField>(data, "Qty");
        AddField<TVtBooleanField>(data, "Done");
        AddField<TVtDateTimeField>(data, "Born");
        AddField<TVtMemoField>(data, "Note");
        AddField<TVtStringField>(data, "File", 80)->SetExtFieldType(xftFileName);
        colour = AddField<TVtIntegerField>(data, "Colour");
        colour->SetForColor(true);
        colour->SetVisible(false);
        int i = 0;
        for (const char* name : kNames) {
            ++i;
            data.AddRow({S(name), i * 10, i == 3 ? QVariant() : QVariant(i % 2 == 0), 40000.0 + i, S("memo"),
                         QStringLiteral("/tmp/doc%1.txt").arg(i), 0x00FF00});
        }
        data.Open();
        source.SetDataSet(&data);
        grid.resize(640, 220);
        grid.SetDataSource(&source);
        grid.show();
        QApplication::processEvents();
    }
    QRect Cell(const char* field, int row)
    {
        return grid.CellRect(grid.ColumnIndexByFieldName(S(field)) + grid.IndicatorOffset(), row);
    }
    void ClickTitle(const char* field)
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, Cell(field, 0).center());
    }
    void Select(const char* field) { grid.SetSelectedIndex(grid.ColumnIndexByFieldName(S(field))); }
    TColumn* Column(const char* field) { return grid.ColumnByFieldName(S(field)); }
    int CharWidth() const { return QFontMetrics(grid.font()).averageCharWidth() + 2; }

    TOrderedDataSet data;
    TVtIntegerField* colour = nullptr;
    TDataSource source;
    TVtXDbGrid grid;
};

TEST_F(VtXDbGridTest, ColumnsComeFromTheFieldsOrTheLayout)
{
    // A grid without a layout takes the standard one: every field, titles from "ColumnTitle".
    QStringList names;
    for (int i = 0; i < grid.Columns().Count(); ++i)
        names << grid.Columns()[i]->FieldName();
    EXPECT_EQ(names, (QStringList{S("Name"), S("Qty"), S("Done"), S("Born"), S("Note"), S("File"), S("Colour")}));
    EXPECT_EQ(Column("Name")->Title()->Caption(), S("Full name"));
    EXPECT_EQ(Column("Name")->Width(), 20 * CharWidth());
    EXPECT_EQ(Column("Qty")->Alignment(), taRightJustify);
    EXPECT_EQ(Column("Done")->Alignment(), taCenter);
    EXPECT_EQ(Column("Born")->Alignment(), taCenter);
    EXPECT_EQ(Column("Name")->Alignment(), taLeftJustify);
    EXPECT_FALSE(Column("Colour")->Visible());

    // An empty layout: one column per field but the memo, three characters more.
    grid.CustomLayout()->Clear();
    grid.RefreshLayout();
    names.clear();
    for (int i = 0; i < grid.Columns().Count(); ++i)
        names << grid.Columns()[i]->FieldName();
    EXPECT_EQ(names, (QStringList{S("Name"), S("Qty"), S("Done"), S("Born"), S("File"), S("Colour")}));
    EXPECT_EQ(Column("Name")->Width(), (20 + 3) * CharWidth());
    EXPECT_EQ(Column("File")->Width(), (40 + 3) * CharWidth());
    EXPECT_EQ(Column("Qty")->Title()->Alignment(), taRightJustify);

    // A layout: its items in order, a missing field skipped, widths of at least three characters;
    // the fields' own column titles win over the items' captions.
    TVtCustomLayout layout;
    layout.SetText(
        S("Qty|5|+0|0|\"Amount\"\nMissing|10|+1|0|\"Nothing\"\nName|1|+1|0|\"ColumnTitle\"|TopLeft|-1|Center"));
    int created = 0;
    grid.AfterCreateColumnByLayout = [&](TColumn*) { ++created; };
    grid.SetCustomLayout(&layout);
    ASSERT_EQ(grid.Columns().Count(), 2);
    EXPECT_EQ(created, 2);
    EXPECT_EQ(grid.Columns()[0]->FieldName(), S("Qty"));
    EXPECT_EQ(grid.Columns()[0]->Width(), 5 * CharWidth());
    EXPECT_EQ(grid.Columns()[1]->Title()->Caption(), S("Full name"));
    EXPECT_EQ(grid.Columns()[1]->Title()->Alignment(), taCenter);
    EXPECT_EQ(grid.Columns()[1]->Width(), 3 * CharWidth());

    // No data source, or a dataset without fields: no columns.
    TVtXDbGrid bare;
    bare.CreateStandardLayout();
    EXPECT_EQ(bare.Columns().Count(), 0);
    test::TMemDataSet empty;
    TDataSource emptySource;
    emptySource.SetDataSet(&empty);
    bare.SetDataSource(&emptySource);
    bare.RefreshLayout();
    EXPECT_EQ(bare.Columns().Count(), 0);
}

TEST_F(VtXDbGridTest, SortStateIsReadFromTheOrder)
{
    TField* name = data.FieldByName(S("Name"));
    const struct {
        const char* clause;
        TVtSortOrder expected;
    } cases[] = {{"Name", soAscending}, {"NAME", soAscending}, {"Name DESC", soDescending},
                 {"name desc", soNone}, {"Qty", soNone},       {"Name;Qty", soNone}};
    for (const auto& c : cases) {
        data.SetOrderByClause(S(c.clause));
        EXPECT_EQ(grid.GetSortOrder(name), c.expected) << c.clause;
    }
    grid.OnSortedField = [](TVtXDbGrid*, TField*, TVtSortOrder& sorted) { sorted = soDescending; };
    EXPECT_EQ(grid.GetSortOrder(name), soDescending);
}

TEST_F(VtXDbGridTest, TitleClicksAlternateTheOrderOfSortableFields)
{
    grid.SetShowSortOrder(true);
    ClickTitle("Name");
    EXPECT_EQ(data.OrderByClause(), S("Name"));
    ClickTitle("Name");
    EXPECT_EQ(data.OrderByClause(), S("Name DESC"));
    EXPECT_EQ(data.FieldByName(S("Name"))->AsString(), S("Golf"));
    ClickTitle("Name");
    EXPECT_EQ(data.OrderByClause(), S("Name"));

    // Unsortable by name (without case) and memos never sort.
    grid.SetUnsortableFields(S("x;QTY"));
    ClickTitle("Qty");
    EXPECT_EQ(data.OrderByClause(), S("Name"));
    TField* note = data.FieldByName(S("Note"));
    EXPECT_FALSE(grid.IsSortableField(note));

    // Without ShowSortOrder nothing; a handler replaces the sort and is called once.
    int handled = 0;
    grid.OnTitleClick = [&](TColumn*) { ++handled; };
    ClickTitle("Qty");
    grid.SetOptions(grid.Options() | dgTitleClick);
    ClickTitle("Qty");
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(data.OrderByClause(), S("Name"));
    grid.OnTitleClick = nullptr;
    grid.SetShowSortOrder(false);
    ClickTitle("Born");
    EXPECT_EQ(data.OrderByClause(), S("Name"));
}

TEST_F(VtXDbGridTest, ARefusedOrderPassesItsErrorOnWithTheCursorBackAtDefault)
{
    grid.SetShowSortOrder(true);
    data.defs[1].name = S("Renamed");  // the dataset no longer knows "Qty" by that name
    EXPECT_THROW(grid.StandardTitleClick(Column("Qty")), Exception);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The arrow's lines in a title cell of the plan.
QList<QLine> ArrowLines(TVtXDbGrid& grid, int col)
{
    QList<QLine> lines;
    for (const TGridPaintItem& item : grid.PaintPlan())
        if (item.Kind == TGridPaintItem::pkLine && item.Col == col && item.Row == 0)
            lines << QLine(item.From, item.To);
    return lines;
}

TEST_F(VtXDbGridTest, TheSortArrowIsDrawnWithItsLines)
{
    grid.SetShowSortOrder(true);
    const int col = grid.ColumnIndexByFieldName(S("Name")) + 1;
    const QRect cell = grid.CellRect(col, 0);
    const int cx = (cell.left() + cell.width() - 16 + cell.left() + cell.width()) / 2;
    const int l = cx - 4;
    const int t = (cell.top() + cell.top() + cell.height()) / 2 - 3;
    const int b = t + 7;
    data.SetOrderByClause(S("Name"));
    EXPECT_EQ(ArrowLines(grid, col), (QList<QLine>{{l + 3, t, l, b},
                                                   {l + 2, t + 1, l, b - 1},
                                                   {l + 1, b - 1, l + 7, b - 1},
                                                   {l + 7, b - 1, l + 4, t - 1},
                                                   {l + 4, t + 1, l + 7, b - 1}}));
    data.SetOrderByClause(S("Name DESC"));
    EXPECT_EQ(ArrowLines(grid, col), (QList<QLine>{{l + 7, t, l, t},
                                                   {l, t, l + 3, b},
                                                   {l + 1, t + 1, l + 3, b - 1},
                                                   {l + 7, t + 1, l + 4, b},
                                                   {l + 6, t + 1, l + 4, b - 1}}));
    grid.setFocus();
    test::SaveScreenshot(&grid, S("vtxdbgrid_sorted"));
    Column("Name")->SetWidth(15);
    EXPECT_TRUE(ArrowLines(grid, col).isEmpty());
}

}  // namespace
}  // namespace corvix

#include "VtXDbGridTest.moc"
