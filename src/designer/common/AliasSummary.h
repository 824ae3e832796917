#pragma once

// What the windows over a connection file share: their components named as they are built, and
// the summary grid of an alias (one row per parameter under a row of headers, a password shown
// as asterisks).

#include <QPair>
#include <QString>
#include <QStringList>

class QTabWidget;
class QTableWidget;
class QWidget;

namespace corvix {

template <class T>
T* Named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// A new page of the page control, named and captioned.
QWidget* AddNamedPage(QTabWidget* pages, const char* name, const QString& caption);

// The two-column grid without headers or row numbers, 250 pixels a column, 20 a row, rows selected
// whole, read-only.
QTableWidget* CreateAliasSummaryGrid(QWidget* parent, const char* name);
// Fills the grid with the headers and the section's Name=Value lines in their order; answers the
// lines as (name, value) pairs.
QList<QPair<QString, QString>> FillAliasSummary(QTableWidget* grid, const QStringList& lines, const QString& nameHeader,
                                                const QString& valueHeader);

}  // namespace corvix
