/*
 * Builds the named pages and the read-only two-column grid that show a connection alias, and fills
 * the grid from Name=Value lines. Row 0 holds the headers and row i+1 holds the i-th line, and the
 * raw pairs come back in the same order.
 */
#include "AliasSummary.h"

#include "DQxDbManager.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>

namespace corvix {

QWidget* AddNamedPage(QTabWidget* pages, const char* name, const QString& caption)
{
    auto* page = Named(new QWidget(pages), name);
    pages->addTab(page, caption);
    return page;
}

QTableWidget* CreateAliasSummaryGrid(QWidget* parent, const char* name)
{
    auto* grid = Named(new QTableWidget(0, 2, parent), name);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultSectionSize(250);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows selected whole: Tab goes on to the next control.
    grid->setTabKeyNavigation(false);
    return grid;
}

QList<QPair<QString, QString>> FillAliasSummary(QTableWidget* grid, const QStringList& lines, const QString& nameHeader,
                                                const QString& valueHeader)
{
    // clearContents leaves the row count alone, so the rows are then set to one per line plus the
    // header row; with no lines, only the header row remains.
    grid->clearContents();
    grid->setRowCount(int(lines.size()) + 1);
    const auto cell = [grid](int row, int col, const QString& text) {
        grid->setItem(row, col, new QTableWidgetItem(text));
    };
    cell(0, 0, nameHeader);
    cell(0, 1, valueHeader);
    QList<QPair<QString, QString>> pairs;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Splits at the first '=' only: "Password=a=b" gives the name "Password" and the value
        // "a=b", and a line with no '=' becomes a name with an empty value.
        const qsizetype eq = line.indexOf(u'=');
        const QString name = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        cell(i + 1, 0, name);
        // The grid shows the value through ShownConnectionParam, while the returned pair keeps the
        // value as written.
        cell(i + 1, 1, ShownConnectionParam(name, value));
        pairs.append({name, value});
    }
    return pairs;
}

}  // namespace corvix
