// Paging a data grid from the first to the last record, 30 rows of 10 columns rendered into an
// image at each page, over datasets of 10,000 and 100,000 records; beside a bare floor in the
// same run: a QTableView over a plain QAbstractTableModel holding the same texts, paged and
// rendered the same way. Runs interleaved, best of five; prints the cost per page, the CPU and
// wall-time ratios to the floor and the growth of the cost per page from 10,000 to 100,000.

#include "VtXDbGrid.h"
#include "db/DBClient.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace corvix;

namespace {

constexpr int kRows = 30;
constexpr int kColumns = 10;
constexpr int kRuns = 5;
constexpr int kColumnWidth = 70;

QString Cell(int row, int column)
{
    return column % 2 == 0 ? QStringLiteral("Text %1.%2").arg(row).arg(column) : QString::number(row * 10 + column);
}

struct TTimes {
    double cpu = 1e100;
    double wall = 1e100;
    int pages = 0;
};

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

template <class Run>
void Measure(TTimes& best, Run&& run)
{
    const double cpu = CpuSeconds();
    const auto wall = std::chrono::steady_clock::now();
    best.pages = run();
    best.cpu = std::min(best.cpu, CpuSeconds() - cpu);
    best.wall = std::min(best.wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count());
}

class TPlainModel : public QAbstractTableModel {
public:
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
        return texts[index.row()][index.column()];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return orientation == Qt::Horizontal ? QVariant(QStringLiteral("F%1").arg(section)) : QVariant(section + 1);
    }
    std::vector<QStringList> texts;
};

void Bench(int records)
{
    TClientDataSet data;
    for (int c = 0; c < kColumns; ++c)
        data.FieldDefs().Add(QStringLiteral("F%1").arg(c), c % 2 == 0 ? ftString : ftInteger, c % 2 == 0 ? 20 : 0);
    data.CreateDataSet();
    data.DisableControls();
    for (int r = 0; r < records; ++r) {
        QVariantList values;
        for (int c = 0; c < kColumns; ++c)
            values << (c % 2 == 0 ? QVariant(Cell(r, c)) : QVariant(r * 10 + c));
        data.AppendRecord(values);
    }
    data.EnableControls();
    data.First();
    TDataSource source;
    source.SetDataSet(&data);

    TVtXDbGrid grid;
    grid.SetDataSource(&source);
    const int rowHeight = grid.DefaultRowHeight() + 1;
    const QSize size(11 + kColumns * (kColumnWidth + 1) + 20, (kRows + 1) * rowHeight + 20);
    grid.resize(size);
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
    QApplication::processEvents();

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    TTimes ours;
    TTimes floor;
    for (int run = 0; run < kRuns; ++run) {
        Measure(ours, [&] {
            int pages = 0;
            data.First();
            for (;;) {
                grid.render(&image);
                ++pages;
                if (data.Eof())
                    break;
                data.MoveBy(grid.VisibleRowCount());
            }
            return pages;
        });
        Measure(floor, [&] {
            int pages = 0;
            QScrollBar* bar = view.verticalScrollBar();
            bar->setValue(0);
            for (;;) {
                view.render(&image);
                ++pages;
                if (bar->value() >= bar->maximum())
                    break;
                bar->setValue(bar->value() + bar->pageStep());
            }
            return pages;
        });
    }
    std::printf(
        "%7d records: grid %5d pages %8.3f ms/page (cpu %8.3f)   floor %5d pages %8.3f ms/page (cpu %8.3f)   "
        "ratio cpu %.2f wall %.2f\n",
        records, ours.pages, 1000 * ours.wall / ours.pages, 1000 * ours.cpu / ours.pages, floor.pages,
        1000 * floor.wall / floor.pages, 1000 * floor.cpu / floor.pages,
        (ours.cpu / ours.pages) / (floor.cpu / floor.pages), (ours.wall / ours.pages) / (floor.wall / floor.pages));
    static double perPage10k = 0;
    if (records == 10000)
        perPage10k = ours.cpu / ours.pages;
    else if (perPage10k > 0)
        std::printf("growth of the grid's cpu cost per page, 10,000 -> %d records: %.2f\n", records,
                    (ours.cpu / ours.pages) / perPage10k);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int largest = argc > 1 ? std::atoi(argv[1]) : 100000;
    Bench(10000);
    if (largest > 10000)
        Bench(largest);
    return 0;
}
