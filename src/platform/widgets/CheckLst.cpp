/*
 * A list of checkable text items with single selection and index-based access. A read-only mode
 * stops check toggling by Space, Select or clicks on the check indicator, while selection still
 * works. Dragging is hand-made: a press on an item arms it, and moving past the start drag
 * distance sends OnDragOver an enter state and then move states. The release sends OnDragDrop only
 * if the last move was accepted. User handlers run under RunGuarded.
 */
#include "CheckLst.h"

#include "Application.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace corvix {

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's own dragging is off because the mouse handlers below do the dragging.
    setDragEnabled(false);
}

void TCheckListBox::AddItem(const QString& text)
{
    auto* item = new QListWidgetItem(text, this);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

QString TCheckListBox::Items(int index) const
{
    // The index must lie in 0 to count()-1; the same holds for Checked, SetChecked and Exchange.
    return item(index)->text();
}

bool TCheckListBox::Checked(int index) const
{
    return item(index)->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool value)
{
    item(index)->setCheckState(value ? Qt::Checked : Qt::Unchecked);
}

int TCheckListBox::ItemIndex() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    // The answer is -1 when nothing is selected.
    return selected.isEmpty() ? -1 : row(selected.first());
}

void TCheckListBox::SetItemIndex(int index)
{
    // Any out-of-range index, -1 included, clears both the selection and the current row.
    if (index < 0 || index >= count()) {
        clearSelection();
        setCurrentRow(-1);
        return;
    }
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

// Swaps text and check state rather than the items, and moves the selection with the contents:
// with row 0 selected, Exchange(0, 2) leaves row 2 selected.
void TCheckListBox::Exchange(int a, int b)
{
    if (a == b)
        return;
    QListWidgetItem* first = item(a);
    QListWidgetItem* second = item(b);
    const int selected = ItemIndex();
    const QString text = first->text();
    const Qt::CheckState state = first->checkState();
    first->setText(second->text());
    first->setCheckState(second->checkState());
    second->setText(text);
    second->setCheckState(state);
    if (selected == a)
        SetItemIndex(b);
    else if (selected == b)
        SetItemIndex(a);
}

int TCheckListBox::ItemAtPos(const QPoint& pos, bool existing) const
{
    const QModelIndex index = indexAt(pos);
    if (index.isValid())
        return index.row();
    // When existing is false, a point below the last item answers count(): 3 for a list of three
    // items.
    return existing ? -1 : count();
}

QRect TCheckListBox::CheckBoxRect(int index) const
{
    QStyleOptionViewItem option;
    const_cast<TCheckListBox*>(this)->initViewItemOption(&option);
    option.rect = visualItemRect(item(index));
    // The option starts from the view's settings; the check-indicator and display features are
    // added so the style lays out the indicator as it would paint it.
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item(index)->text();
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

bool TCheckListBox::IsOnCheckBox(const QPoint& pos) const
{
    const int index = ItemAtPos(pos, true);
    if (index < 0)
        return false;
    const QRect itemRect = visualItemRect(item(index));
    const QRect box = CheckBoxRect(index);
    // Measured from the item's leading edge, the margin before the box counts as on it. For
    // example, left to right with the item at x 0 and the box's right edge at 15, x 0 to 15
    // counts; right to left is measured from the right edge.
    if (isRightToLeft())
        return itemRect.right() - pos.x() < itemRect.right() - box.left() + 1;
    return pos.x() - itemRect.left() < box.right() + 1 - itemRect.left();
}

bool TCheckListBox::IsLockedPress(QMouseEvent* event) const
{
    // Only a left click on the check box of an enabled item is blocked, and only in read-only
    // mode.
    if (!readOnly_ || event->button() != Qt::LeftButton)
        return false;
    const QPoint pos = event->position().toPoint();
    const int index = ItemAtPos(pos, true);
    return index >= 0 && (item(index)->flags() & Qt::ItemIsEnabled) && IsOnCheckBox(pos);
}

void TCheckListBox::keyPressEvent(QKeyEvent* event)
{
    // Space and Select would otherwise toggle the current item's check.
    if (readOnly_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select)) {
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TCheckListBox::mousePressEvent(QMouseEvent* event)
{
    if (IsLockedPress(event)) {
        event->accept();
        return;
    }
    // The base handler runs first so the selection still moves; a drag is armed only in automatic
    // mode and on an item.
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && dragMode_ == dmAutomatic &&
        ItemAtPos(event->position().toPoint(), true) >= 0) {
        pressed_ = true;
        pressAt_ = event->position().toPoint();
    }
}

bool TCheckListBox::DragOver(const QPoint& pos, TDragState state)
{
    bool accept = false;
    if (OnDragOver)
        RunGuarded([&] { OnDragOver(this, this, pos.x(), pos.y(), state, accept); });
    // accept starts false, so with no handler the cursor shows a forbidden drop.
    setCursor(accept ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    return accept;
}

void TCheckListBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // For example, a press at (5,5) and a move to (9,11) give a Manhattan length of 4 + 6 = 10.
    // The first move past the threshold sends the enter state and then a move state at the same
    // point.
    if (pressed_ && !dragging_ && (pos - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        accepted_ = DragOver(pos, dsDragEnter);
    }
    if (dragging_) {
        accepted_ = DragOver(pos, dsDragMove);
        event->accept();
        return;
    }
    QListWidget::mouseMoveEvent(event);
}

void TCheckListBox::mouseReleaseEvent(QMouseEvent* event)
{
    // Every release disarms the drag, whether or not it started.
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        unsetCursor();
        // The base release handler is skipped, so the view is put back into NoState here.
        setState(QAbstractItemView::NoState);
        event->accept();
        const QPoint pos = event->position().toPoint();
        // The drop is reported only if the last move was accepted.
        if (accepted_ && OnDragDrop)
            RunGuarded([&] { OnDragDrop(this, this, pos.x(), pos.y()); });
        return;
    }
    // Press, release and double-click on a locked box are all swallowed, so none reaches the
    // view's check handling.
    if (IsLockedPress(event)) {
        event->accept();
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

void TCheckListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (IsLockedPress(event)) {
        event->accept();
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

}  // namespace corvix
