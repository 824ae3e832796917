/*
 * Keeps each control's alignment as a dynamic property and lays out a parent's children by it.
 * Setting an alignment invalidates the parent's layout, so the next geometry pass reads the new
 * value. TAlignLayout owns its layout items and deletes them with itself. On each setGeometry it
 * carves a shrinking free rectangle in fixed passes and hands each shown, aligned control its
 * slice.
 */
#include "ControlHost.h"

#include <QVariant>

namespace corvix {

namespace {

const char* const AlignProperty = "Align";

}  // namespace

TAlign ControlAlign(const QWidget* control)
{
    // A control never given an alignment has no such property, which converts to 0, that is
    // alNone.
    return TAlign(control->property(AlignProperty).toInt());
}

void SetControlAlign(QWidget* control, TAlign align)
{
    control->setProperty(AlignProperty, int(align));
    if (QWidget* parent = control->parentWidget())
        if (parent->layout())
            parent->layout()->invalidate();
}

bool IsControlVisible(const QWidget* control)
{
    // Only an explicit hide counts: a control never shown or hidden reads as visible.
    return !(control->testAttribute(Qt::WA_WState_ExplicitShowHide) && control->testAttribute(Qt::WA_WState_Hidden));
}

TAlignLayout::TAlignLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

TAlignLayout::~TAlignLayout()
{
    qDeleteAll(items_);
}

void TAlignLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* TAlignLayout::itemAt(int index) const
{
    return items_.value(index);
}

QLayoutItem* TAlignLayout::takeAt(int index)
{
    // An index out of range answers null instead of touching the list.
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QSize TAlignLayout::sizeHint() const
{
    return {200, 150};
}

void TAlignLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    QRect free = contentsRect();
    // Top and bottom first, then left and right, then the client: the order of the alignments.
    for (const TAlign pass : {alTop, alBottom, alLeft, alRight, alClient})
        for (QLayoutItem* item : items_) {
            QWidget* control = item->widget();
            // Within one pass, items go in the order they were added; hidden controls take no
            // space.
            if (!control || ControlAlign(control) != pass || control->isHidden())
                continue;
            QRect bounds;
            switch (pass) {
            case alTop:
                bounds = QRect(free.left(), free.top(), free.width(), control->height());
                free.setTop(bounds.bottom() + 1);
                break;
            case alBottom:
                bounds = QRect(free.left(), free.bottom() - control->height() + 1, free.width(), control->height());
                free.setBottom(bounds.top() - 1);
                break;
            case alLeft:
                bounds = QRect(free.left(), free.top(), control->width(), free.height());
                free.setLeft(bounds.right() + 1);
                break;
            case alRight:
                bounds = QRect(free.right() - control->width() + 1, free.top(), control->width(), free.height());
                free.setRight(bounds.left() - 1);
                break;
            default: bounds = free; break;
            }
            int left = bounds.left(), top = bounds.top(), width = bounds.width(), height = bounds.height();
            if (auto* adjuster = dynamic_cast<TAlignBoundsAdjuster*>(control))
                adjuster->AdjustAlignedBounds(left, top, width, height);
            // Free space was cut from the unadjusted slice, whatever the adjuster did. Negative
            // sizes, which an overfull parent can give, are clamped to zero.
            control->setGeometry(left, top, qMax(0, width), qMax(0, height));
        }
}

}  // namespace corvix
