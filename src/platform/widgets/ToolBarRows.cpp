/*
 * Lays tool bars out left to right and wraps them onto new rows of fixed height RowSize when the
 * next one passes the right edge. Place both measures and places. heightForWidth and sizeHint call
 * it only to count rows, while setGeometry calls it to set each item. The layout owns its items
 * and deletes them when destroyed.
 */
#include "ToolBarRows.h"

#include <QWidget>

namespace corvix {

TToolBarRows::TToolBarRows(QWidget* parent) : QLayout(parent) {}

TToolBarRows::~TToolBarRows()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TToolBarRows::SetRowSize(int value)
{
    rowSize_ = value;
    invalidate();
    if (QWidget* bar = parentWidget())
        bar->updateGeometry();
}

QLayoutItem* TToolBarRows::takeAt(int index)
{
    // An index out of range returns null, which ends the destructor's loop.
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int TToolBarRows::heightForWidth(int width) const
{
    // The row size counts the holder's frame.
    const QWidget* bar = parentWidget();
    // Example: 2 rows of 31 in a holder whose frame takes 4 pixels give 58, so the framed holder
    // is 62 high, two full rows.
    return Place(QRect(0, 0, width, 0), false) * rowSize_ - (bar ? bar->height() - bar->contentsRect().height() : 0);
}

QSize TToolBarRows::sizeHint() const
{
    int width = 0;
    for (QLayoutItem* item : items_)
        width += item->sizeHint().width() + spacing();
    return Margins(QSize(width, heightForWidth(width)));
}

QSize TToolBarRows::minimumSize() const
{
    int width = 0;
    for (QLayoutItem* item : items_)
        width = qMax(width, item->minimumSize().width());
    return Margins(QSize(width, rowSize_));
}

void TToolBarRows::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    Place(rect, true);
}

QSize TToolBarRows::Margins(QSize size) const
{
    const QMargins margins = contentsMargins();
    return size.grownBy(QMargins(margins.left(), 0, margins.right(), 0));
}

int TToolBarRows::Place(const QRect& rect, bool apply) const
{
    const QMargins margins = contentsMargins();
    const int left = rect.x() + margins.left();
    const int right = rect.right() - margins.right();
    int x = left;
    int rows = 1;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const int width = qMax(item->sizeHint().width(), item->minimumSize().width());
        // An item that does not fit starts a new row, unless it is first on its row. A too-wide
        // item therefore takes a row of its own instead of leaving an empty row before it.
        if (x > left && x + width - 1 > right) {
            x = left;
            ++rows;
        }
        if (apply)
            item->setGeometry(QRect(x, rect.y() + (rows - 1) * rowSize_ + margins.top(), width,
                                    rowSize_ - margins.top() - margins.bottom()));
        x += width + spacing();
    }
    return rows;
}

}  // namespace corvix
