// Paging a data grid from the first to the last record with Page Down, 30 rows of 10 columns
// rendered into an image at each page, over object exposers of 10,000 and 100,000 objects; beside
// a bare floor in the same run: a QTableView over a plain QAbstractTableModel holding the same
// texts, paged and rendered the same way. Path and floor interleaved, best of five (BenchRatio.h);
// prints the cost per page, the CPU and wall-time ratios to the floor and the growth of the cost
// per page from 10,000 to 100,000 objects.

#include "BenchRatio.h"
#include "PermaConnector.h"
#include "PermaElements.h"
#include "PermaExposer.h"
#include "PermaObjectClasses.h"
#include "PermaRegistry.h"
#include "PermaXMLBroker.h"
#include "PresentationLibrary.h"
#include "VtXDbGrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace corvix;

namespace {

constexpr int kRows = 30;
constexpr int kColumns = 10;
constexpr int kColumnWidth = 70;

// Persistent row of ten attributes, alternating string and integer in the order of kProperties, so
// that column c is a string exactly when c is even; each getter and setter forwards to the
// attribute member named after it.
class TGridRow : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TGridRow, (TPermaString, Name), (TPermaInteger, Number), (TPermaString, Code),
                      (TPermaInteger, Rank), (TPermaString, City), (TPermaInteger, Year), (TPermaString, Street),
                      (TPermaInteger, Stock), (TPermaString, Note), (TPermaInteger, Level))
    CORVIX_PUBLISHED(QString, Name)
    CORVIX_PUBLISHED(int, Number)
    CORVIX_PUBLISHED(QString, Code)
    CORVIX_PUBLISHED(int, Rank)
    CORVIX_PUBLISHED(QString, City)
    CORVIX_PUBLISHED(int, Year)
    CORVIX_PUBLISHED(QString, Street)
    CORVIX_PUBLISHED(int, Stock)
    CORVIX_PUBLISHED(QString, Note)
    CORVIX_PUBLISHED(int, Level)
public:
    QString Name() const { return Name_->Value(); }
    void SetName(const QString& value) { Name_->SetValue(value); }
    int Number() const { return Number_->Value(); }
    void SetNumber(int value) { Number_->SetValue(value); }
    QString Code() const { return Code_->Value(); }
    void SetCode(const QString& value) { Code_->SetValue(value); }
    int Rank() const { return Rank_->Value(); }
    void SetRank(int value) { Rank_->SetValue(value); }
    QString City() const { return City_->Value(); }
    void SetCity(const QString& value) { City_->SetValue(value); }
    int Year() const { return Year_->Value(); }
    void SetYear(int value) { Year_->SetValue(value); }
    QString Street() const { return Street_->Value(); }
    void SetStreet(const QString& value) { Street_->SetValue(value); }
    int Stock() const { return Stock_->Value(); }
    void SetStock(int value) { Stock_->SetValue(value); }
    QString Note() const { return Note_->Value(); }
    void SetNote(const QString& value) { Note_->SetValue(value); }
    int Level() const { return Level_->Value(); }
    void SetLevel(int value) { Level_->SetValue(value); }
};

// Column names shared by the class metadata, the cell texts and the floor's header; a column's
// index parity decides its type everywhere.
const char* const kProperties[kColumns] = {"Name", "Number", "Code",  "Rank", "City",
                                           "Year", "Street", "Stock", "Note", "Level"};

// Must run before any TGridRow is made: it starts the object, XML broker and presentation layers,
// registers the class and describes it as stored in "GridRows", with string attributes of size 20
// and integer ones unsized.
void RegisterBenchModel()
{
    InitializePermaObjects();
    InitializePermaXMLBroker();
    InitializePresentation();
    PermaRegisterClassOf<TGridRow>();
    TPermaClassMetadata* row = GetClassModel()->ClassMetadatas()->Add();
    row->SetName(QStringLiteral("TGridRow"));
    row->SetPersistence(peStored);
    row->SetStorageName(QStringLiteral("GridRows"));
    for (int c = 0; c < kColumns; ++c) {
        TPermaAttributeMetadata* attribute = row->AttributeMetadatas()->Add();
        attribute->SetName(QString::fromLatin1(kProperties[c]));
        attribute->SetAttributeType(c % 2 == 0 ? atString : atInteger);
        if (c % 2 == 0)
            attribute->SetSize(20);
    }
}

// The text of a cell: a string column holds its own text, an integer column a number.
QString Cell(int row, int column)
{
    // For example Cell(7, 2) is "Code 7" and Cell(7, 3) is "73"; the integer setters in TRows use
    // the same r * 10 + c, so grid and floor show identical texts.
    return column % 2 == 0 ? QStringLiteral("%1 %2").arg(QLatin1String(kProperties[column])).arg(row)
                           : QString::number(row * 10 + column);
}

// The same texts, for the floor.
class TPlainModel : public QAbstractTableModel {
public:
    // Every text is built here, before any measure, so data() only indexes; 100,000 rows hold a
    // million strings.
    explicit TPlainModel(int rows)
    {
        texts.resize(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < kColumns; ++c)
                texts[r] << Cell(r, c);
    }
    int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(texts.size()); }
    int columnCount(const QModelIndex& = {}) const override { return kColumns; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Rows and columns are not checked; the view only asks for indexes inside rowCount and
        // columnCount.
        return texts[index.row()][index.column()];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Row headers count from 1, column headers repeat the attribute names.
        return orientation == Qt::Horizontal ? QVariant(QString::fromLatin1(kProperties[section]))
                                             : QVariant(section + 1);
    }
    std::vector<QStringList> texts;
};

// `count` objects in a list behind an exposer.
struct TRows {
    // The exposer is opened only after the list is full, with TGridRow as its class and amContent
    // as its mode, so it pages over objects already in memory.
    TRows(TPermaConnector* connector, int count)
    {
        for (int r = 0; r < count; ++r) {
            TPermaHolder<TGridRow> row = NewPermaObject<TGridRow>(connector);
            row->SetName(Cell(r, 0));
            row->SetNumber(r * 10 + 1);
            row->SetCode(Cell(r, 2));
            row->SetRank(r * 10 + 3);
            row->SetCity(Cell(r, 4));
            row->SetYear(r * 10 + 5);
            row->SetStreet(Cell(r, 6));
            row->SetStock(r * 10 + 7);
            row->SetNote(Cell(r, 8));
            row->SetLevel(r * 10 + 9);
            list.Add(row.Get());
            held.push_back(std::move(row));
        }
        exposer.SetOptions(TPermaExposerOptions());
        exposer.SetObjectClass(&TGridRow::staticMetaObject);
        exposer.SetMode(amContent);
        exposer.SetSubject(&list);
        exposer.Open();
    }
    // The holders keep each object alive while the list keeps pointers from Get(); members are
    // destroyed in reverse order, so the exposer and list go before the objects.
    std::vector<TPermaHolder<TGridRow>> held;
    TObjectList list{false};
    TPermaExposer exposer;
};

// The page counts come from the last run of each work and stay at least 1, since each loop renders
// before it tests for the end.
struct TResult {
    benchratio::Pair pair;
    int gridPages = 0;
    int floorPages = 0;
    double CpuPerPage() const { return pair.Path.Cpu / gridPages; }
    double WallPerPage() const { return pair.Path.Wall / gridPages; }
};

TResult Bench(TPermaConnector* connector, int records)
{
    TRows rows(connector, records);
    TDataSource source;
    source.SetDataSet(&rows.exposer);

    TVtXDbGrid grid;
    grid.SetDataSource(&source);
    // For example a default row height of 18 gives 19 here and a height of 31 × 19 + 20 = 609
    // pixels; the width is 11 + 10 × 71 + 20 = 741 for both widgets.
    const int rowHeight = grid.DefaultRowHeight() + 1;
    const QSize size(11 + kColumns * (kColumnWidth + 1) + 20, (kRows + 1) * rowHeight + 20);
    grid.resize(size);
    // Set after the data source, so the grid already has one column per attribute.
    for (int c = 0; c < grid.Columns().Count(); ++c)
        grid.Columns()[c]->SetWidth(kColumnWidth);
    grid.show();

    TPlainModel model(records);
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->setDefaultSectionSize(rowHeight);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    view.resize(size);
    view.show();
    // Lets both widgets lay out before the check; a size that does not show 30 rows of 10 columns
    // would make the two sides render different amounts, so the whole program stops.
    QApplication::processEvents();
    if (grid.Columns().Count() != kColumns || grid.VisibleRowCount() != kRows) {
        std::fprintf(stderr, "the grid shows %d columns and %d rows\n", grid.Columns().Count(), grid.VisibleRowCount());
        std::exit(1);
    }

    // One image serves both sides and every page, so no allocation falls inside the measure.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    TResult result;
    const benchratio::Work path{[&] {
        result.gridPages = 0;
        // Each run starts at the first record and ends after rendering the page where the record
        // number equals the count, so Page Down must reach the last record for the loop to end.
        rows.exposer.First();
        // One event object is sent again for every page.
        QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        for (;;) {
            grid.render(&image);
            ++result.gridPages;
            if (rows.exposer.RecNo() == records)
                break;
            QApplication::sendEvent(&grid, &pageDown);
        }
    }};
    const benchratio::Work floor{[&] {
        result.floorPages = 0;
        QScrollBar* bar = view.verticalScrollBar();
        // Each run starts from the top, as the path does with First.
        bar->setValue(0);
        for (;;) {
            view.render(&image);
            ++result.floorPages;
            // The floor ends when the scroll bar can move no further, which may give a page count
            // different from the grid's; both are printed.
            if (bar->value() >= bar->maximum())
                break;
            bar->setValue(bar->value() + bar->pageStep());
        }
    }};
    // Path and floor run in turn several times; the pair holds the best times, not the sum.
    result.pair = benchratio::Compare(path, floor);
    char what[64];
    std::snprintf(what, sizeof what, "%d objects, %d pages", records, result.gridPages);
    benchratio::Report(what, result.pair, "3");
    // Per-page costs in milliseconds, each side divided by its own page count.
    std::printf("%-36s grid %.3f ms cpu / %.3f ms wall per page, floor %.3f / %.3f per page (%d pages)\n", "",
                1000 * result.CpuPerPage(), 1000 * result.WallPerPage(),
                1000 * result.pair.Floor.Cpu / result.floorPages, 1000 * result.pair.Floor.Wall / result.floorPages,
                result.floorPages);
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Line buffering makes each report line appear as soon as it is printed, even through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    RegisterBenchModel();
    // The objects' connector: nothing is stored, so it needs no folder.
    TXMLFilesAccessor files;
    // One connector serves both sizes; the objects of the smaller size are gone when its TRows is
    // destroyed.
    TPermaXMLConnector connector;
    connector.SetConnection(&files);
    // An argument makes the larger size smaller: "grid 20000".
    const int largest = argc > 1 ? std::atoi(argv[1]) : 100000;
    const TResult small = Bench(&connector, 10000);
    const TResult large = Bench(&connector, largest);
    // A cost per page independent of the object count gives 1.0; a grid scanning all objects on
    // each page would come near 10.
    std::printf("growth of the grid's cost per page, 10,000 -> %d objects: cpu %.2f wall %.2f (aim 1.5)\n", largest,
                large.CpuPerPage() / small.CpuPerPage(), large.WallPerPage() / small.WallPerPage());
    return 0;
}

#include "grid.moc"
