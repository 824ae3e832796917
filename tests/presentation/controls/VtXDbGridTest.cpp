/*
 * Tests the data-bound grid TVtXDbGrid: how its columns come from fields or a layout, how wide
 * they are, how it reads and changes a dataset's sort order, how incremental search, check boxes
 * and file cells behave, which brush each cell gets, and how it copes with large datasets. The
 * fixture builds an in-memory dataset of eight rows and seven fields. It binds that dataset
 * through a data source to a shown 640x220 grid and processes events, so the grid has laid itself
 * out before each test starts. Most checks read the grid's paint plan, cell brushes or cell
 * rectangles rather than pixels, and screenshots are saved along the way. Tests that expect an
 * error also check that no override cursor is left set.
 */
#include "VtXDbGrid.h"

#include "Colors.h"
#include "DateTime.h"
#include "Dialogs.h"
#include "ExplorerSamples.h"
#include "Formats.h"
#include "MemDataSet.h"
#include "PermaElements.h"
#include "PermaExposer.h"
#include "PermaObjectClasses.h"
#include "PermaRegistry.h"
#include "Screenshots.h"
#include "TestDatabase.h"
#include "TestUtils.h"
#include "VtFields.h"
#include "VtPermaSelector.h"
#include "VtXBoundLabel.h"
#include "db/DBClient.h"
#include "dbx/SqlDataSet.h"

#include <QApplication>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace corvix {
namespace {

// Converts a UTF-8 literal, so text with accents such as the Italian heading below keeps its
// characters.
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
    // Only the part before the first ';' is parsed, so "Name;Qty" sorts by Name alone while the
    // whole text is still stored and returned by OrderByClause.
    void SetOrderByClause(const QString& value)
    {
        QString name = value.section(u';', 0, 0);
        // The suffix is matched without case, so "Name DESC" and "name desc" both sort descending;
        // chopping 5 characters removes " desc" and leaves "Name".
        const bool descending = name.endsWith(S(" desc"), Qt::CaseInsensitive);
        if (descending)
            name.chop(5);
        int column = -1;
        // Fields are looked up in defs by name without case, so renaming an entry of defs (as two
        // tests do) makes the old name unknown here. The loop does not stop at a match, so with
        // duplicate names the last one wins.
        for (int i = 0; i < defs.size(); ++i)
            if (defs[i].name.compare(name, Qt::CaseInsensitive) == 0)
                column = i;
        // The throw comes before orderBy_ is stored and before the rows move, so a refused clause
        // leaves the previous order and clause in place.
        if (column < 0)
            throw Exception(S("Unknown field ") + name);
        orderBy_ = value;
        // A stable sort keeps rows with equal keys in their previous order. Any comparison result
        // other than Less or Greater, for example against a null value, counts as equal.
        std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
            const int order = QVariant::compare(a.values[column], b.values[column]) == QPartialOrdering::Less      ? -1
                              : QVariant::compare(a.values[column], b.values[column]) == QPartialOrdering::Greater ? 1
                                                                                                                   : 0;
            return descending ? order > 0 : order < 0;
        });
        // After the rows are reordered an open dataset moves to the first row, as a re-sorted
        // query would.
        if (Active())
            First();
    }

    // Lets a test make every Locate fail, which is how the search tests reach the grid's error
    // path.
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) override
    {
        if (refuseLocate)
            throw Exception(S("Locate refused"));
        return TMemDataSet::Locate(keyFields, keyValues, options);
    }
    bool refuseLocate = false;

private:
    QString orderBy_;
};

// Creates a field of type F with the dataset passed to its constructor, names it, sets a size only
// when one is given (0 leaves the type's default), and attaches it to the dataset.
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

// Eight names in alphabetical order. Row i (counting from 1) gets Qty i*10 and Born 40000+i in the
// fixture, so "Golf" comes first when sorting by name descending.
const char* const kNames[] = {"Alpha", "Beta", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf"};

class VtXDbGridTest : public ::testing::Test {
protected:
    // The field definitions and the persistent fields are both built by name; rows are added in
    // the order of defs, and the dataset is opened before it is bound so the grid sees open
    // fields.
    void SetUp() override
    {
        data.defs = {{S("Name"), ftString, 20}, {S("Qty"), ftInteger}, {S("Done"), ftBoolean},
                     {S("Born"), ftDateTime},   {S("Note"), ftMemo},   {S("File"), ftString, 80},
                     {S("Colour"), ftInteger}};
        // The field's own column title, which later wins over the captions of a layout.
        AddField<TVtStringField>(data, "Name", 20)->SetColumnTitle(S("Full name"));
        AddField<TVtIntegerField>(data, "Qty");
        AddField<TVtBooleanField>(data, "Done");
        AddField<TVtDateTimeField>(data, "Born");
        AddField<TVtMemoField>(data, "Note");
        // Marks File as a file name, which makes its cells open through the grid's FileOpener and
        // show the hand cursor.
        AddField<TVtStringField>(data, "File", 80)->SetExtFieldType(xftFileName);
        colour = AddField<TVtIntegerField>(data, "Colour");
        // A colour field: its cells are painted in the colour they hold (0x00FF00 in every row).
        // It starts hidden and is shown only by the brush test.
        colour->SetForColor(true);
        colour->SetVisible(false);
        int i = 0;
        for (const char* name : kNames) {
            ++i;
            // Done is null for row 3, true for even rows and false for odd ones, so rows 1, 2 and
            // 3 show unchecked, checked and grayed boxes.
            data.AddRow({S(name), i * 10, i == 3 ? QVariant() : QVariant(i % 2 == 0), 40000.0 + i, S("memo"),
                         QStringLiteral("/tmp/doc%1.txt").arg(i), 0x00FF00});
        }
        data.Open();
        source.SetDataSet(&data);
        grid.resize(640, 220);
        grid.SetDataSource(&source);
        grid.show();
        // Processing events after show lets the grid lay out, so CellRect and the paint plan are
        // valid when a test starts.
        QApplication::processEvents();
    }
    QRect Cell(const char* field, int row)
    {
        // Field column indexes leave out the indicator column, so IndicatorOffset is added to get
        // the grid column. Row 0 is the title row, which ClickTitle uses.
        return grid.CellRect(grid.ColumnIndexByFieldName(S(field)) + grid.IndicatorOffset(), row);
    }
    void ClickTitle(const char* field)
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, Cell(field, 0).center());
    }
    void Select(const char* field) { grid.SetSelectedIndex(grid.ColumnIndexByFieldName(S(field))); }
    TColumn* Column(const char* field) { return grid.ColumnByFieldName(S(field)); }
    // The per-character unit the grid's widths are expected in: a 20-character Name column is
    // expected at 20 * CharWidth pixels.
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
    // Collects the field name of each column in grid order, so the check covers both which columns
    // exist and their order.
    for (int i = 0; i < grid.Columns().Count(); ++i)
        names << grid.Columns()[i]->FieldName();
    EXPECT_EQ(names, (QStringList{S("Name"), S("Qty"), S("Done"), S("Born"), S("Note"), S("File"), S("Colour")}));
    EXPECT_EQ(Column("Name")->Title()->Caption(), S("Full name"));
    // The width comes from the field's size of 20 characters.
    EXPECT_EQ(Column("Name")->Width(), 20 * CharWidth());
    EXPECT_EQ(Column("Qty")->Alignment(), taRightJustify);
    EXPECT_EQ(Column("Done")->Alignment(), taCenter);
    EXPECT_EQ(Column("Born")->Alignment(), taCenter);
    EXPECT_EQ(Column("Name")->Alignment(), taLeftJustify);
    EXPECT_FALSE(Column("Colour")->Visible());

    // An empty layout: one column per field but the memo, three characters more.
    grid.CustomLayout()->Clear();
    // Rebuilds the columns from the now empty layout; from here the memo column is gone and every
    // width carries three more characters.
    grid.RefreshLayout();
    names.clear();
    for (int i = 0; i < grid.Columns().Count(); ++i)
        names << grid.Columns()[i]->FieldName();
    EXPECT_EQ(names, (QStringList{S("Name"), S("Qty"), S("Done"), S("Born"), S("File"), S("Colour")}));
    EXPECT_EQ(Column("Name")->Width(), (20 + 3) * CharWidth());
    // The File field has size 80, yet its column is expected at 40 characters plus three.
    EXPECT_EQ(Column("File")->Width(), (40 + 3) * CharWidth());
    EXPECT_EQ(Column("Qty")->Title()->Alignment(), taRightJustify);

    // A layout: its items in order, a missing field skipped, widths of at least three characters;
    // the fields' own column titles win over the items' captions.
    TVtCustomLayout layout;
    // Each line names a field first and its width second: Qty at 5 characters, Missing (no such
    // field) and Name at 1 character, which the grid raises to the 3-character minimum.
    layout.SetText(
        S("Qty|5|+0|0|\"Amount\"\nMissing|10|+1|0|\"Nothing\"\nName|1|+1|0|\"ColumnTitle\"|TopLeft|-1|Center"));
    int created = 0;
    // Counts the columns built from the layout; the expected count of 2 shows that the skipped
    // Missing item gets no callback.
    grid.AfterCreateColumnByLayout = [&](TColumn*) { ++created; };
    grid.SetCustomLayout(&layout);
    ASSERT_EQ(grid.Columns().Count(), 2);
    EXPECT_EQ(created, 2);
    EXPECT_EQ(grid.Columns()[0]->FieldName(), S("Qty"));
    EXPECT_EQ(grid.Columns()[0]->Width(), 5 * CharWidth());
    // The caption "ColumnTitle" of the layout item gives way to the field's own title "Full name",
    // while the item's Center title alignment is kept.
    EXPECT_EQ(grid.Columns()[1]->Title()->Caption(), S("Full name"));
    EXPECT_EQ(grid.Columns()[1]->Title()->Alignment(), taCenter);
    EXPECT_EQ(grid.Columns()[1]->Width(), 3 * CharWidth());

    // Without a default dictionary the dictionary layouts are inert.
    EXPECT_FALSE(grid.LoadDictionaryLayout());
    grid.SaveDictionaryLayout();

    // The form translator reads and writes the titles through the grid.
    TVtColumnTitles* titles = &grid;
    titles->SetColumnTitle(0, S("Importo"));
    EXPECT_EQ(grid.Columns()[0]->Title()->Caption(), S("Importo"));
    EXPECT_EQ(titles->ColumnCount(), 2);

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

// A width the layout leaves to the field holds the column's title too, with the sort arrow's room
// when the grid shows it; a width the layout gives stays as given.
TEST_F(VtXDbGridTest, WidthsLeftToTheFieldHoldTheTitle)
{
    const QString heading = S("Quantit\u00e0 ordinata dal cliente");
    // A heading much wider than the Qty field's content, so the title decides that column's width
    // whenever the layout leaves the width to the field.
    static_cast<TVtIntegerField*>(data.FieldByName(S("Qty")))->SetColumnTitle(heading);
    const QFontMetrics metrics(grid.font());
    struct Case {
        const char* layout;  // empty: the standard layout; "-": no layout
        bool sortOrder;
        int qtyWidth;  // in characters; 0: the title's width
    };
    const Case cases[] = {
        {"", false, 0},
        {"", true, 0},
        {"-", false, 0},
        {"-", true, 0},
        {"Qty|4|+0|0|\"ColumnTitle\"\nName|-1|+1|0|\"ColumnTitle\"", true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + (c.sortOrder ? " sorted" : ""));
        grid.SetShowSortOrder(c.sortOrder);
        // Each case starts from an empty layout: "" rebuilds the standard layout, "-" stays empty,
        // and any other text is loaded as a layout.
        grid.CustomLayout()->Clear();
        if (!*c.layout)
            grid.CreateStandardLayout();
        else if (*c.layout != '-')
            grid.CustomLayout()->SetText(S(c.layout));
        grid.RefreshLayout();
        // The expected title width is the text's advance plus 4 pixels, plus 16 for the sort arrow
        // when ShowSortOrder is on; the arrow test below uses the same 16 pixels.
        const int title = metrics.horizontalAdvance(heading) + 4 + (c.sortOrder ? 16 : 0);
        EXPECT_EQ(Column("Qty")->Width(), c.qtyWidth ? c.qtyWidth * CharWidth() : title);
        // The name's content is wider than its title.
        const int name = (*c.layout == '-' ? 23 : 20) * CharWidth();
        EXPECT_EQ(Column("Name")->Width(), name);
        // Confirms Name's content is wider than its title even with the arrow's room, so Name's
        // width never depends on its title.
        EXPECT_GT(name, metrics.horizontalAdvance(S("Full name")) + 4 + 16);
        if (!*c.layout && c.sortOrder) {
            // Only the sorted standard case is captured, after sorting by Qty so the arrow shows
            // in that column.
            data.SetOrderByClause(S("Qty"));
            test::SaveScreenshot(&grid, S("vtxdbgrid_title_widths"));
        }
    }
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
    // A handler may replace the order the grid read: here it reports Name as descending whatever
    // the clause says.
    grid.OnSortedField = [](TVtXDbGrid*, TField*, TVtSortOrder& sorted) { sorted = soDescending; };
    EXPECT_EQ(grid.GetSortOrder(name), soDescending);
}

TEST_F(VtXDbGridTest, TitleClicksAlternateTheOrderOfSortableFields)
{
    grid.SetShowSortOrder(true);
    // With ShowSortOrder on, each click on a title flips the order: ascending first, then
    // descending, then ascending again.
    ClickTitle("Name");
    EXPECT_EQ(data.OrderByClause(), S("Name"));
    ClickTitle("Name");
    EXPECT_EQ(data.OrderByClause(), S("Name DESC"));
    // Sorting descending and moving to the first row leaves the cursor on "Golf", the last name
    // alphabetically.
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
    // With a handler set, every click on a title calls it and does not sort: handled reaches 2
    // after one click without dgTitleClick and one with it, and the order stays on Name.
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
    // Renaming the definition makes the dataset refuse "Qty", so the error comes from
    // SetOrderByClause inside the title click.
    data.defs[1].name = S("Renamed");  // the dataset no longer knows "Qty" by that name
    EXPECT_THROW(grid.StandardTitleClick(Column("Qty")), Exception);
    // The grid shows a busy cursor while sorting; after the error it must be removed.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(VtXDbGridTest, ErrorsOfTheGridsOwnStepsReachTheErrorHandlerOnce)
{
    QStringList shown;
    // Replaces the application's exception shower for this scope with one that records each
    // message. The first function fetches the shower in place and the second puts it back when the
    // scope ends.
    test::Override<TExceptionShower> shower([] { return SetApplicationExceptionShower({}); },
                                            SetApplicationExceptionShower,
                                            [&](const std::exception& e) { shown << QString::fromUtf8(e.what()); });
    // A title click whose order the dataset refuses.
    grid.SetShowSortOrder(true);
    data.defs[1].name = S("Renamed");
    // A real mouse click goes through the grid's own event handling, so the error is shown by the
    // shower instead of escaping, and only once.
    ClickTitle("Qty");
    EXPECT_EQ(shown, QStringList{S("Unknown field Qty")});
    data.defs[1].name = S("Qty");
    // A search whose locate the dataset refuses, when the timer fires.
    shown.clear();
    grid.SetIncrementalSearch(true);
    grid.setFocus();
    Select("Name");
    data.refuseLocate = true;
    QTest::keyClick(&grid, 'a');
    // 800 ms is past the 700 ms search delay, so the timer has fired and called the refused
    // Locate.
    QTest::qWait(800);
    EXPECT_EQ(shown, QStringList{S("Locate refused")});
    // After the failure the timer must be stopped, so the error is not shown again on later ticks.
    EXPECT_FALSE(grid.SearchTimer()->isActive());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A handler of the check boxes on a click.
    shown.clear();
    // A handler that throws while the grid asks whether the column can be edited, which it does
    // when Done's cell in row 2 is clicked.
    grid.CanEditColumn = [](TColumn*, bool&) { throw Exception(S("No editing")); };
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, Cell("Done", 2).center());
    EXPECT_EQ(shown, QStringList{S("No editing")});
}

TEST_F(VtXDbGridTest, ScalingScalesTheColumnsOfFields)
{
    grid.BeginLayout();
    // A column with no field, given a fixed width between BeginLayout and EndLayout.
    TColumn* free = grid.Columns().Add();
    free->SetWidth(50);
    grid.EndLayout();
    const int name = Column("Name")->Width();
    // Scaling by 3/2 rounds through MulDiv for columns of fields; the free column keeps its 50
    // pixels.
    grid.ScaleBy(3, 2);
    EXPECT_EQ(Column("Name")->Width(), MulDiv(name, 3, 2));
    EXPECT_EQ(free->Width(), 50);
}

// The arrow's lines in a title cell of the plan.
QList<QLine> ArrowLines(TVtXDbGrid& grid, int col)
{
    QList<QLine> lines;
    // Keeps the line items of the plan that belong to the given column in the title row 0.
    for (const TGridPaintItem& item : grid.PaintPlan())
        if (item.Kind == TGridPaintItem::pkLine && item.Col == col && item.Row == 0)
            lines << QLine(item.From, item.To);
    return lines;
}

TEST_F(VtXDbGridTest, TheSortArrowIsDrawnWithItsLines)
{
    grid.SetShowSortOrder(true);
    // The +1 skips the indicator column.
    const int col = grid.ColumnIndexByFieldName(S("Name")) + 1;
    const QRect cell = grid.CellRect(col, 0);
    // cx is the middle of the rightmost 16 pixels of the cell, the room kept for the arrow; the
    // arrow spans x from l = cx - 4 to l + 7, and y from t, 3 pixels above the cell's middle, to b
    // = t + 7.
    const int cx = (cell.left() + cell.width() - 16 + cell.left() + cell.width()) / 2;
    const int l = cx - 4;
    const int t = (cell.top() + cell.top() + cell.height()) / 2 - 3;
    const int b = t + 7;
    data.SetOrderByClause(S("Name"));
    // Ascending and descending each draw five lines, which are compared in order.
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
    // At 15 pixels the column is narrower than the arrow's 16, so no arrow is drawn.
    Column("Name")->SetWidth(15);
    EXPECT_TRUE(ArrowLines(grid, col).isEmpty());
}

TEST_F(VtXDbGridTest, IncrementalSearchLocatesAfterTheDelay)
{
    grid.SetIncrementalSearch(true);
    grid.setFocus();
    Select("Name");
    EXPECT_EQ(grid.IncrementalSearchDelay(), 700);
    // "be", a backspace and "r" leave "br". The caption shows the text as "[br]-" before the
    // title, and the cursor stays on row 1 until the timer fires.
    QTest::keyClicks(&grid, S("be"));
    QTest::keyClick(&grid, Qt::Key_Backspace);
    QTest::keyClick(&grid, 'r');
    EXPECT_EQ(grid.SearchText(), S("br"));
    EXPECT_EQ(Column("Name")->Title()->Caption(), S("[br]-Full name"));
    EXPECT_TRUE(grid.SearchTimer()->isActive());
    EXPECT_EQ(data.RecNo(), 1);
    test::SaveScreenshot(&grid, S("vtxdbgrid_searching"));
    QTest::qWait(800);
    EXPECT_FALSE(grid.SearchTimer()->isActive());
    // "br" is located as a prefix: "Beta" does not match, and "Bravo" is the first row that does.
    EXPECT_EQ(data.FieldByName(S("Name"))->AsString(), S("Bravo"));
    // The text stays, so a later key extends it; Esc clears it and the title's prefix.
    QTest::keyClick(&grid, 'a');
    EXPECT_EQ(grid.SearchText(), S("bra"));
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(grid.SearchText(), QString());
    EXPECT_EQ(Column("Name")->Title()->Caption(), S("Full name"));
    // Leaving the column clears it too.
    QTest::keyClick(&grid, 'c');
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.SearchText(), QString());
    EXPECT_EQ(Column("Name")->Title()->Caption(), S("Full name"));

    // A title holding "]-" loses its head while searching.
    Column("File")->Title()->SetCaption(S("Odd]-Title"));
    Select("File");
    QTest::keyClick(&grid, 'x');
    EXPECT_EQ(Column("File")->Title()->Caption(), S("[x]-Title"));
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(Column("File")->Title()->Caption(), S("Title"));
}

TEST_F(VtXDbGridTest, SearchTextsAreConvertedForNumbersAndDates)
{
    grid.SetIncrementalSearch(true);
    grid.setFocus();
    Select("Qty");
    QTest::keyClicks(&grid, S("50"));
    QTest::qWait(800);
    EXPECT_EQ(data.FieldByName(S("Name"))->AsString(), S("Delta"));
    // A letter is no number: the search is cleared and the cursor stays.
    QTest::keyClick(&grid, 'q');
    EXPECT_EQ(grid.SearchText(), QString());
    QTest::qWait(800);
    EXPECT_EQ(data.FieldByName(S("Name"))->AsString(), S("Delta"));

    Select("Born");
    // The date is typed in the text form DateTimeToStr gives for this value, so it converts back
    // however dates are formatted.
    const QString date = DateTimeToStr(40006.0);
    QTest::keyClicks(&grid, date);
    QTest::qWait(800);
    EXPECT_EQ(data.FieldByName(S("Name"))->AsString(), S("Echo")) << date.toStdString();
    QTest::keyClick(&grid, Qt::Key_Escape);
    // "99/99" is not a valid date, so the cursor is expected to stay where it was.
    QTest::keyClicks(&grid, S("99/99"));
    QTest::qWait(800);
    EXPECT_EQ(data.FieldByName(S("Name"))->AsString(), S("Echo"));

    // A locate the dataset refuses passes its error on, the cursor back at default.
    QTest::keyClick(&grid, Qt::Key_Escape);
    Select("Name");
    QTest::keyClick(&grid, 'a');
    // The timer is stopped so the tick can be called directly, where the refused Locate's error
    // escapes to the test.
    grid.SearchTimer()->stop();
    data.refuseLocate = true;
    EXPECT_THROW(grid.SearchTimerTick(), Exception);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The check box drawn in a cell of the last plan.
const TGridPaintItem* CheckBoxOf(TVtXDbGrid& grid, int col, int row)
{
    // Returns the check-box item drawn for the given grid column and row of the last paint plan,
    // or nullptr when the cell is not drawn as a check box.
    for (const TGridPaintItem& item : grid.PaintPlan())
        if (item.Kind == TGridPaintItem::pkCheckBox && item.Col == col && item.Row == row)
            return &item;
    return nullptr;
}

TEST_F(VtXDbGridTest, CheckBoxCellsShowAndToggleTheirValue)
{
    const int col = grid.ColumnIndexByFieldName(S("Done")) + 1;
    // Row 3 holds the null value, so its box must exist before its state is read.
    ASSERT_NE(CheckBoxOf(grid, col, 3), nullptr);
    EXPECT_EQ(CheckBoxOf(grid, col, 1)->CheckState, cbUnchecked);
    EXPECT_EQ(CheckBoxOf(grid, col, 2)->CheckState, cbChecked);
    EXPECT_EQ(CheckBoxOf(grid, col, 3)->CheckState, cbGrayed);
    // A chosen string field draws as a check box too, a handler has the last word.
    grid.SetCheckBoxedFields(S("x;file"));
    EXPECT_NE(CheckBoxOf(grid, grid.ColumnIndexByFieldName(S("File")) + 1, 1), nullptr);
    // The handler receives the grid's decision and may only clear it here, taking File's check
    // boxes away again.
    grid.OnIsCheckBoxedColumn = [](TColumn* column, bool& checkBoxed) {
        checkBoxed = checkBoxed && column->FieldName() != S("File");
    };
    EXPECT_EQ(CheckBoxOf(grid, grid.ColumnIndexByFieldName(S("File")) + 1, 1), nullptr);

    TField* done = data.FieldByName(S("Done"));
    grid.setFocus();
    Select("Done");
    // A read-only grid: space does nothing.
    grid.SetReadOnly(true);
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_FALSE(done->AsBoolean());
    grid.SetReadOnly(false);
    // Space on a check-box cell toggles the field and puts the dataset into edit without opening a
    // cell editor.
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_TRUE(done->AsBoolean());
    EXPECT_EQ(data.State(), dsEdit);
    EXPECT_FALSE(grid.EditorMode());
    data.Post();

    grid.SetOptions(grid.Options() | dgEditing);
    // A click on the image of row 3 (null) checks it; a click beside the image does not.
    const QRect cell = grid.CellRect(col, 3);
    const QRect box = grid.CheckBoxRect(cell, Column("Done"));
    // One click on the image moves to row 3 and turns its null value into checked.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(data.RecNo(), 3);
    EXPECT_TRUE(done->AsBoolean());
    data.Post();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 2, cell.center().y()));
    EXPECT_TRUE(done->AsBoolean());
    // A double click toggles with dgEditing; the press of its second click does not.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 2, cell.center().y()));
    EXPECT_FALSE(done->AsBoolean());
    data.Cancel();

    // A column the handler refuses is not toggled by its image.
    grid.CanEditColumn = [](TColumn*, bool& canEdit) { canEdit = false; };
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(data.State(), dsBrowse);
    test::SaveScreenshot(&grid, S("vtxdbgrid_checkboxes"));
}

// Runs the scope under the named application style, then puts the style of before back.
class TStyleOverride {
public:
    // Remembers the current style's name before switching, so the destructor can put it back.
    explicit TStyleOverride(const char* name) : previous_(QApplication::style()->name())
    {
        QApplication::setStyle(S(name));
    }
    ~TStyleOverride() { QApplication::setStyle(previous_); }

private:
    QString previous_;
};

TEST_F(VtXDbGridTest, CellBrushesFollowRowsColoursAndHandlers)
{
    SetDbGridAlternateRowColor(0xF0F0F0);
    // The alternate-row colour is set for every grid, so the scope guard restores the styled
    // window colour even when an expectation fails.
    const auto restore = qScopeGuard([] { SetDbGridAlternateRowColor(StyledSystemColor(clWindow)); });
    const int name = grid.ColumnIndexByFieldName(S("Name")) + 1;
    const int qty = grid.ColumnIndexByFieldName(S("Qty")) + 1;
    Column("Colour")->SetVisible(true);
    Column("File")->SetVisible(false);
    Column("Note")->SetVisible(false);
    const int col = grid.ColumnIndexByFieldName(S("Colour")) + 1;
    // Record 2 becomes current, and the grid loses focus, so its selected cell gets no highlight.
    data.SetRecNo(2);
    grid.clearFocus();
    const TColor face = ColorToRGB(clBtnFace);
    const struct {
        const char* style;
        int col;
        int row;
        TColor expected;
    } cases[] = {
        {"Windows", name, 1, 0xF0F0F0},           // odd record number: the alternate-row colour
        {"Windows", name, 3, 0xF0F0F0},           //
        {"Windows", name, 4, clWindow},           // even: the column's colour
        {"Windows", name, 2, CurrentRowColor()},  // the current record, its selected cell too while unfocused
        {"Windows", qty, 2, CurrentRowColor()},   //
        {"Windows", col, 4, 0x00FF00},            // a colour field shows its value, but on the current row
        {"Windows", col, 2, CurrentRowColor()},   //
        {"Fusion", name, 1, face},                // a custom style: its button face on alternate rows
        {"Fusion", name, 4, clWindow},            //
        {"Fusion", name, 2, clWindow},            // and no current-row colour
        {"Fusion", col, 2, 0x00FF00},             //
    };
    for (const auto& c : cases) {
        // Each case switches the style for its own iteration only, and PaintPlan recomputes the
        // brushes before they are read.
        TStyleOverride style(c.style);
        grid.PaintPlan();
        EXPECT_EQ(grid.CellBrush(c.col, c.row), c.expected) << c.style << " " << c.col << "," << c.row;
    }

    // The focused current cell is highlighted; a handler has the last word elsewhere.
    TStyleOverride style("Windows");
    grid.setFocus();
    // SetSelectedIndex takes a field column index, so the indicator offset included in qty is
    // taken off again.
    grid.SetSelectedIndex(qty - 1);
    // The handler sees whether the row is the current record and overrides the brush for Name
    // only; the focused selected Qty cell stays highlighted.
    grid.OnBkCellColorAssign = [](TColumn* column, bool currentRecord, TColor& color) {
        if (column->FieldName() == S("Name"))
            color = currentRecord ? 0x0000FF : 0x00FFFF;
    };
    grid.PaintPlan();
    EXPECT_EQ(grid.CellBrush(qty, 2), clHighlight);
    EXPECT_EQ(grid.CellBrush(name, 2), 0x0000FF);
    EXPECT_EQ(grid.CellBrush(name, 1), 0x00FFFF);
    // Without current-row highlight or alternate rows every field cell uses the window colour,
    // while the colour field still shows its value on the current row.
    grid.SetHighlightCurrRow(false);
    grid.SetAlternateRowColor(false);
    grid.OnBkCellColorAssign = nullptr;
    grid.PaintPlan();
    EXPECT_EQ(grid.CellBrush(qty, 4), clWindow);
    EXPECT_EQ(grid.CellBrush(col, 2), 0x00FF00);
    EXPECT_EQ(grid.CellBrush(name, 1), clWindow);
}

TEST(VtXDbGridLabel, TheBoundCaptionStandsAboveTheGrid)
{
    QWidget window;
    window.resize(400, 300);
    TVtXDbGrid grid;
    grid.setParent(&window);
    grid.setGeometry(20, 40, 300, 200);
    // Giving a bound caption creates a label in the grid's parent, placed at the grid's left edge
    // and 1 pixel above it.
    grid.SetBoundCaption(S("Tabelle"));
    window.show();
    TVtXBoundLabel* label = grid.BoundLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), S("Tabelle"));
    EXPECT_EQ(label->parentWidget(), &window);
    EXPECT_EQ(label->x(), 20);
    EXPECT_EQ(label->y() + label->height() + 1, 40);
    // With a bound caption the grid draws no frame.
    EXPECT_EQ(grid.frameShape(), QFrame::NoFrame);
    test::SaveScreenshot(&window, S("vtxdbgrid_bound_label"));
    grid.hide();
    // Hiding the grid hides its label with it.
    EXPECT_FALSE(label->isVisible());
}

TEST_F(VtXDbGridTest, SetupGridColumnsHidesWholeNamesOnly)
{
    Column("Name")->SetWidth(64);
    Column("Qty")->SetWidth(300);
    Column("Born")->SetWidth(80);
    // A maximum width of 100 and a ';' list of names to hide. Hidden names must match a field's
    // whole name, so "Name" stays visible while "File" is hidden.
    SetupGridColumns(&grid.Columns(), 100, S("CatalogName;SchemaName;File"));
    EXPECT_EQ(Column("Name")->Width(), 100);  // the default width becomes the maximum, even a wider one
    EXPECT_EQ(Column("Qty")->Width(), 100);
    EXPECT_EQ(Column("Born")->Width(), 80);
    // "Name" is only the end of "CatalogName" and "SchemaName": it stays.
    EXPECT_TRUE(Column("Name")->Visible());
    EXPECT_FALSE(Column("File")->Visible());
    EXPECT_TRUE(Column("Colour")->Visible());
    EXPECT_EQ(Column("Done")->Alignment(), taCenter);
    EXPECT_EQ(Column("Done")->Title()->Alignment(), taCenter);
    // Called with no columns and an empty list; the test expects the call to return without
    // failing.
    SetupGridColumns(nullptr, 100, QString());
}

TEST_F(VtXDbGridTest, FileCellsOpenThroughTheOpenerUnlessEditable)
{
    QStringList opened;
    // Replaces the grid's file opener so the test records the file name instead of opening it.
    grid.FileOpener = [&](const QString& fileName, QWidget*) { opened << fileName; };
    const int col = grid.ColumnIndexByFieldName(S("File")) + 1;
    // A click on a file cell of a read-only grid opens the file of that row, "/tmp/doc2.txt" for
    // row 2.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(col, 2).center());
    EXPECT_EQ(opened, QStringList{S("/tmp/doc2.txt")});
    // With dgEditing a click on a file cell is left to editing, so nothing more is opened.
    grid.SetOptions(grid.Options() | dgEditing);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(col, 3).center());
    EXPECT_EQ(opened.size(), 1);

    // The opener of the grid refuses programs.
    TVtXDbGrid plain;
    // A fresh grid's own opener is expected to throw for an executable path.
    EXPECT_THROW(plain.FileOpener(S("/bin/sh"), &plain), Exception);
}

TEST_F(VtXDbGridTest, TheHandCursorShowsOverClickableSpots)
{
    grid.SetShowSortOrder(true);
    // Moves the mouse, then also sends a move event without buttons to the viewport, so the grid's
    // move handling sets the cursor before it is read.
    auto shapeAt = [&](const QPoint& point) {
        QTest::mouseMove(grid.viewport(), point);
        QMouseEvent move(QEvent::MouseMove, point, grid.viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &move);
        return grid.viewport()->cursor().shape();
    };
    // A title of a sortable field, a file cell and a check-box image under dgEditing show the
    // hand; plain cells, the memo's title and the space beside the image show the arrow.
    EXPECT_EQ(shapeAt(Cell("Name", 0).center()), Qt::PointingHandCursor);
    EXPECT_EQ(shapeAt(Cell("Name", 2).center()), Qt::ArrowCursor);
    EXPECT_EQ(shapeAt(Cell("File", 2).center()), Qt::PointingHandCursor);
    EXPECT_EQ(shapeAt(Cell("Note", 0).center()), Qt::ArrowCursor);
    grid.SetOptions(grid.Options() | dgEditing);
    const QRect cell = Cell("Done", 2);
    EXPECT_EQ(shapeAt(grid.CheckBoxRect(cell, Column("Done")).center()), Qt::PointingHandCursor);
    EXPECT_EQ(shapeAt(QPoint(cell.left() + 1, cell.center().y())), Qt::ArrowCursor);
}

// A grid shown over a dataset.
struct TShownGrid {
    // Binds the dataset through its own source and shows the grid; no events are processed, so
    // callers do that when they need the layout.
    TShownGrid(TDataSet* dataSet, int width, int height)
    {
        source.SetDataSet(dataSet);
        grid.resize(width, height);
        grid.SetDataSource(&source);
        grid.show();
    }
    TDataSource source;
    TVtXDbGrid grid;
};

TEST(VtXDbGridDataSets, AClientDataSetSortsByIndexKeepingTheCurrentRecord)
{
    TClientDataSet cds;
    cds.FieldDefs().Add(S("Name"), ftString, 20);
    cds.FieldDefs().Add(S("Qty"), ftInteger);
    cds.CreateDataSet();
    int i = 0;
    for (const char* name : kNames)
        cds.AppendRecord({S(name), (++i * 37) % 11});
    TShownGrid shown(&cds, 400, 200);
    TVtXDbGrid& grid = shown.grid;
    grid.SetShowSortOrder(true);
    cds.Locate(S("Name"), S("Delta"), {});
    const int qty = grid.ColumnIndexByFieldName(S("Qty")) + 1;
    // On a client dataset a title click sorts by setting IndexFieldNames, and the cursor stays on
    // the record it was on.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(qty, 0).center());
    EXPECT_EQ(cds.IndexFieldNames(), S("Qty"));
    EXPECT_EQ(cds.FieldByName(S("Name"))->AsString(), S("Delta"));
    EXPECT_EQ(grid.GetSortOrder(cds.FieldByName(S("Qty"))), soAscending);
    EXPECT_EQ(grid.GetSortOrder(cds.FieldByName(S("Name"))), soNone);
    test::SaveScreenshot(&grid, S("vtxdbgrid_clientdataset"));
}

// The columns the grid makes of the fields follow the fields of each opening: others, fewer,
// none in common, another order. The columns of a layout given by code stay as they are.
TEST(VtXDbGridDataSets, ColumnsOfTheFieldsFollowEachOpeningAndAGivenLayoutStays)
{
    TClientDataSet cds;
    // Reopens the dataset with a new set of string fields, which recreates its fields.
    const auto open = [&cds](const QStringList& names) {
        cds.Close();
        cds.FieldDefs().Clear();
        for (const QString& name : names)
            cds.FieldDefs().Add(name, ftString, 10);
        cds.CreateDataSet();
    };
    const auto shownNames = [](const TVtXDbGrid& grid) {
        QStringList names;
        for (int i = 0; i < grid.Columns().Count(); ++i)
            names << grid.Columns()[i]->FieldName();
        return names;
    };
    open({S("A"), S("B")});
    TShownGrid own(&cds, 400, 200);
    TVtXDbGrid given;
    for (const char* name : {"B", "A"})
        given.CustomLayout()->AddLayoutInfo(S(name), QString(), QString(), 0, 0, S(name), lpTopLeft, 0, taLeftJustify);
    given.SetDataSource(&own.source);
    // The field sets change to others, fewer, none in common and another order; each time the grid
    // built from the fields must show exactly the new fields in order.
    const QStringList fieldSets[] = {{"A", "B"}, {"A", "C", "D"}, {"E", "F", "G", "H"}, {"B", "A"}, {"A", "B"}};
    for (const QStringList& fields : fieldSets) {
        SCOPED_TRACE(fields.join(u',').toStdString());
        open(fields);
        EXPECT_EQ(shownNames(own.grid), fields);
        EXPECT_EQ(shownNames(given), (QStringList{S("B"), S("A")}));
    }
}

TEST(VtXDbGridDataSets, AFirebirdQueryOfAThousandRowsAsTheResultWindowsSetItUp)
{
    test::TestDatabase database;
    database.Exec({S("CREATE TABLE ITEMS (ID INTEGER NOT NULL, NAME VARCHAR(60), ACTIVE BOOLEAN, PRICE NUMERIC(12,2))"),
                   S("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                     "INSERT INTO ITEMS VALUES (:I, 'Item ' || :I, MOD(:I, 3) = 0, :I * 1.5); I = I + 1; END END")});
    database.Connection().Open();
    TSQLQuery query;
    query.SetSQLConnection(&database.Connection());
    query.SetSQL(S("SELECT * FROM ITEMS ORDER BY ID"));
    query.Open();
    TShownGrid results(&query, 500, 240);
    TVtXDbGrid& grid = results.grid;
    // A maximum width of 200 with nothing hidden, as for a result window.
    SetupGridColumns(&grid.Columns(), 200, QString());
    ASSERT_EQ(grid.Columns().Count(), 4);
    for (int i = 0; i < grid.Columns().Count(); ++i)
        EXPECT_LE(grid.Columns()[i]->Width(), 200);
    // The BOOLEAN column is centred like the fixture's boolean field.
    EXPECT_EQ(grid.ColumnByFieldName(S("ACTIVE"))->Alignment(), taCenter);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(query.FieldByName(S("ID"))->AsInteger(), 1000);
    // The scroll bar has one position per record, 0 to 999 for 1000 rows.
    EXPECT_EQ(grid.verticalScrollBar()->maximum(), 999);
    QTest::keyClick(&grid, Qt::Key_PageUp);
    // PageUp moves back by the number of visible rows.
    EXPECT_EQ(query.FieldByName(S("ID"))->AsInteger(), 1000 - grid.VisibleRowCount());
    test::SaveScreenshot(&grid, S("vtxdbgrid_firebird"));

    // The structure window's columns grid: 100 pixels at most, the catalogue's names hidden whole.
    TSQLQuery columns;
    columns.SetSQLConnection(&database.Connection());
    columns.SetSQL(
        S("SELECT 'C' AS \"CatalogName\", 'S' AS \"SchemaName\", 'ITEMS' AS \"TableName\", "
          "NAME AS \"Name\", ACTIVE AS \"Active\" FROM ITEMS"));
    columns.Open();
    TShownGrid columnsGrid(&columns, 500, 240);
    TVtXDbGrid& structure = columnsGrid.grid;
    // The three catalogue columns are hidden by whole name, leaving only Name and Active.
    SetupGridColumns(&structure.Columns(), 100, S("CatalogName;SchemaName;TableName"));
    QStringList shown;
    for (int i = 0; i < structure.Columns().Count(); ++i)
        if (structure.Columns()[i]->Visible())
            shown << structure.Columns()[i]->FieldName();
    EXPECT_EQ(shown, (QStringList{S("Name"), S("Active")}));
    EXPECT_EQ(structure.ColumnByFieldName(S("Name"))->Width(), 100);
    test::SaveScreenshot(&structure, S("vtxdbgrid_structure_columns"));
}

// A thing of three properties, by the hundred thousand behind an exposer.
class TGridThing : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TGridThing, (TPermaString, Code), (TPermaInteger, Quantity), (TPermaBoolean, Active))
    Q_PROPERTY(QString Code READ Code WRITE SetCode)
    Q_PROPERTY(int Quantity READ Quantity WRITE SetQuantity)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
public:
    QString Code() const { return Code_->Value(); }
    void SetCode(const QString& value) { Code_->SetValue(value); }
    int Quantity() const { return Quantity_->Value(); }
    void SetQuantity(int value) { Quantity_->SetValue(value); }
    bool Active() const { return Active_->Value(); }
    void SetActive(bool value) { Active_->SetValue(value); }
};

// An exposer that counts the records it fetches.
class TCountingExposer : public TPermaExposer {
public:
    // The number of GetRecord calls since the test last reset it.
    int Fetches = 0;

protected:
    // Counts each fetch and then fetches as the base exposer does.
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override
    {
        ++Fetches;
        return TPermaExposer::GetRecord(buffer, mode, doCheck);
    }
};

// `count` things "T000000", "T000001"... (quantity = number, every third active) in a list behind
// an exposer that writes to the objects only.
struct TGridThings {
    explicit TGridThings(int count)
    {
        InitializePresentation();
        permatest::RegisterPermaTestModel();
        PermaRegisterClassOf<TGridThing>();
        TPermaClassMetadatas* classes = GetClassModel()->ClassMetadatas();
        // The class metadata lives in the shared class model, so it is added only when it is not
        // already there.
        if (!classes->Find(S("TGridThing"))) {
            TPermaClassMetadata* thing = classes->Add();
            thing->SetName(S("TGridThing"));
            thing->SetPersistence(peStored);
            thing->SetStorageName(S("GridThings"));
            permatest::AddTestAttribute(thing, S("Code"), atString)->SetSize(10);
            permatest::AddTestAttribute(thing, S("Quantity"), atInteger);
            permatest::AddTestAttribute(thing, S("Active"), atBoolean);
        }
        for (int i = 0; i < count; ++i) {
            TPermaHolder<TGridThing> thing = NewPermaObject<TGridThing>(connector.Get());
            // Codes are the index padded to six digits with a leading "T": index 42 gives
            // "T000042".
            thing->SetCode(QStringLiteral("T%1").arg(i, 6, 10, QLatin1Char('0')));
            thing->SetQuantity(i);
            thing->SetActive(i % 3 == 0);
            list.Add(thing.Get());
            // The holders keep the objects alive, and Thing(i) reads object i back through them.
            held.push_back(std::move(thing));
        }
        exposer.SetOptions(TPermaExposerOptions());
        exposer.SetObjectClass(&TGridThing::staticMetaObject);
        // Sets the options, object class, mode and subject before Open.
        exposer.SetMode(amContent);
        exposer.SetSubject(&list);
        exposer.Open();
    }
    TGridThing* Thing(int index) const { return held[index].Get(); }
    QString Current() const { return exposer.FieldByName(S("Code"))->AsString(); }

    permatest::TDefaultTestConnector connector;
    std::vector<TPermaHolder<TGridThing>> held;
    TObjectList list{false};
    TCountingExposer exposer;
};

// Keys, the scroll bar and painting cost the records of a page or two, not of the dataset; search
// and check boxes work over the objects.
TEST(VtXDbGridDataSets, AnExposerOfAHundredThousandObjectsScrollsAtAPagesCost)
{
    constexpr int kCount = 100000;
    TGridThings things(kCount);
    TShownGrid shown(&things.exposer, 420, 320);
    TVtXDbGrid& grid = shown.grid;
    QApplication::processEvents();
    ASSERT_EQ(grid.Columns().Count(), 3);
    const int page = grid.VisibleRowCount();
    ASSERT_GT(page, 5);
    // Resets the counter, runs one step, processes events and grabs the grid to force a paint,
    // then returns the fetches the step and the paint cost.
    const auto fetchesOf = [&](const std::function<void()>& step) {
        things.exposer.Fetches = 0;
        step();
        QApplication::processEvents();
        grid.grab();
        return things.exposer.Fetches;
    };
    grid.setFocus();
    struct Step {
        const char* name;
        std::function<void()> run;
        int recNo;
    };
    // recNo is the record each step must land on; -1 means its exact place is not checked, only
    // that it moved forward.
    const Step steps[] = {
        {"Ctrl+End", [&] { QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier); }, kCount},
        {"PageUp", [&] { QTest::keyClick(&grid, Qt::Key_PageUp); }, kCount - page},
        {"Up", [&] { QTest::keyClick(&grid, Qt::Key_Up); }, kCount - page - 1},
        {"scroll bar dragged to the middle", [&] { grid.verticalScrollBar()->setSliderPosition(kCount / 2); },
         kCount / 2 + 1},
        {"scroll bar page down", [&] { grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); },
         -1},
        {"PageDown", [&] { QTest::keyClick(&grid, Qt::Key_PageDown); }, -1},
        {"Ctrl+Home", [&] { QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = things.exposer.RecNo();
        // No step may fetch more than three pages plus two records, however far it moves through
        // the 100000 records.
        EXPECT_LE(fetchesOf(step.run), 3 * page + 2);
        if (step.recNo > 0)
            EXPECT_EQ(things.exposer.RecNo(), step.recNo);
        else
            EXPECT_GT(things.exposer.RecNo(), before);
        // RecNo counts from 1, so the current record's code must be that of object RecNo - 1, and
        // the scroll bar's value must follow the same index.
        EXPECT_EQ(things.Current(), things.Thing(things.exposer.RecNo() - 1)->Code());
        EXPECT_EQ(grid.verticalScrollBar()->value(), things.exposer.RecNo() - 1);
    }
    EXPECT_EQ(grid.verticalScrollBar()->maximum(), kCount - 1);

    // Incremental search locates the typed prefix.
    grid.SetIncrementalSearch(true);
    grid.SetSelectedIndex(grid.ColumnIndexByFieldName(S("Code")));
    // "T0777" first matches "T077700", the object at index 77700; the tick is called directly
    // instead of waiting for the timer.
    QTest::keyClicks(&grid, S("T0777"));
    grid.SearchTimerTick();
    EXPECT_EQ(things.Current(), S("T077700"));
    // A check box toggles the object's value.
    grid.SetOptions(grid.Options() | dgEditing);
    grid.SetSelectedIndex(grid.ColumnIndexByFieldName(S("Active")));
    // 77700 is a multiple of 3, so that object starts active.
    ASSERT_TRUE(things.Thing(77700)->Active());
    QTest::keyClick(&grid, Qt::Key_Space);
    // Posting writes the toggled value to the object; the next two objects, both inactive, must be
    // left alone.
    things.exposer.Post();
    EXPECT_FALSE(things.Thing(77700)->Active());
    EXPECT_TRUE(things.Thing(77701)->Active() == false && things.Thing(77702)->Active() == false);
    test::SaveScreenshot(&grid, S("vtxdbgrid_exposer_100000"));
}

// The sample dictionary's tables in a selector: shown in the query's order, sorted by title
// clicks through "OrderByClause", searched, and a check box posted and stored under auto-apply.
TEST(VtXDbGridDataSets, ASelectorOverTheSampleDictionarySortsSearchesAndToggles)
{
    explorertest::TSampleDictionary samples;
    TVtPermaSelector selector;
    selector.SetGetDictionaryAttributes(false);
    selector.SetConnector(samples.dictionary.Connector());
    selector.SetObjectClassName(S("TDictTable"));
    // The selector starts sorted by TabPhName, which the grid reads as ascending.
    selector.SetOrderByClause(S("TabPhName"));
    selector.Open();
    TShownGrid shown(&selector, 560, 300);
    TVtXDbGrid& grid = shown.grid;
    grid.SetShowSortOrder(true);
    // Builds the standard layout for just these four fields, in the order of the ';' list.
    grid.CreateStandardLayoutForFields(S("TabLgName;TabPhName;ModuleName;TabCache"), u';');
    QApplication::processEvents();
    ASSERT_EQ(grid.Columns().Count(), 4);
    const auto column = [&](const char* name) { return grid.ColumnIndexByFieldName(S(name)) + grid.IndicatorOffset(); };
    // Reads every TabPhName from first to last, then returns to the bookmark so the current record
    // is kept.
    const auto names = [&] {
        QStringList result;
        const TBookmark mark = selector.GetBookmark();
        for (selector.First(); !selector.Eof(); selector.Next())
            result << selector.FieldByName(S("TabPhName"))->AsString();
        selector.GotoBookmark(mark);
        return result;
    };
    QStringList ascending = names();
    EXPECT_EQ(ascending.size(), 13);
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
    EXPECT_EQ(grid.GetSortOrder(selector.FieldByName(S("TabPhName"))), soAscending);

    // The first click on the already ascending column turns it descending through the selector's
    // OrderByClause.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(column("TabPhName"), 0).center());
    EXPECT_EQ(selector.OrderByClause(), S("TabPhName DESC"));
    EXPECT_EQ(grid.GetSortOrder(selector.FieldByName(S("TabPhName"))), soDescending);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(names(), descending);
    // A click on another column sorts it ascending and leaves TabPhName with no order.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(column("TabLgName"), 0).center());
    EXPECT_EQ(selector.OrderByClause(), S("TabLgName"));
    EXPECT_EQ(grid.GetSortOrder(selector.FieldByName(S("TabPhName"))), soNone);

    grid.setFocus();
    grid.SetIncrementalSearch(true);
    grid.SetSelectedIndex(grid.ColumnIndexByFieldName(S("TabLgName")));
    QTest::keyClicks(&grid, S("TCat"));
    grid.SearchTimerTick();
    EXPECT_EQ(selector.FieldByName(S("TabLgName"))->AsString(), S("TCategory"));

    grid.SetOptions(grid.Options() | dgEditing);
    grid.SetSelectedIndex(grid.ColumnIndexByFieldName(S("TabCache")));
    ASSERT_FALSE(selector.FieldByName(S("TabCache"))->AsBoolean());
    // Space toggles TabCache on the record found by the search; moving down posts it, and with
    // auto-apply the stored XML of that table must then read TRUE.
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_TRUE(selector.FieldByName(S("TabCache"))->AsBoolean());
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(selector.State(), dsBrowse);
    test::SaveScreenshot(&grid, S("vtxdbgrid_selector_samples"));
    EXPECT_EQ(test::RunPython(S("import sys, xml.etree.ElementTree as ET\n"
                                "print(ET.parse(sys.argv[1]).getroot().findtext('TabCache'))\n"),
                              {samples.folder.File(S("XMLClasses/TDictTable.TCategory.1.xml"))}),
              S("TRUE"));
}

}  // namespace
}  // namespace corvix

#include "VtXDbGridTest.moc"
