#pragma once

// A list box whose items carry a check mark. In read-only mode the user can still select items,
// but Space and presses on an item's check box do not change the marks. With automatic dragging
// an item pressed and moved drags inside the list: OnDragOver answers whether a drop is taken
// where the mouse is, and OnDragDrop receives it.

#include "Object.h"

#include <QListWidget>

#include <functional>

namespace corvix {

enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

using TDragOverEvent =
    std::function<void(QObject* sender, QObject* source, int x, int y, TDragState state, bool& accept)>;
using TDragDropEvent = std::function<void(QObject* sender, QObject* source, int x, int y)>;

class TCheckListBox : public QListWidget {
    Q_OBJECT
    CORVIX_PUBLISHED(bool, ReadOnly)
public:
    explicit TCheckListBox(QWidget* parent = nullptr);

    // Appends an unchecked item.
    void AddItem(const QString& text);
    int Count() const { return count(); }
    QString Items(int index) const;
    bool Checked(int index) const;
    void SetChecked(int index, bool value);
    // The selected item; -1 when none.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // Swaps the texts and check marks of two items; the selection goes with the item it was on.
    void Exchange(int a, int b);
    // The item at a point of the list; -1 below the last item (Count() when `existing` is false).
    int ItemAtPos(const QPoint& pos, bool existing) const;
    // The check box of an item, as the style draws it.
    QRect CheckBoxRect(int index) const;
    // The point falls on the check box of the item under it: its distance from the item's left
    // edge (right edge, right to left) is less than the check box reaches.
    bool IsOnCheckBox(const QPoint& pos) const;

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }

    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode value) { dragMode_ = value; }
    bool Dragging() const { return dragging_; }
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // A left press on an enabled item's check box while read-only: ignored.
    bool IsLockedPress(QMouseEvent* event) const;
    bool DragOver(const QPoint& pos, TDragState state);

    bool readOnly_ = false;
    TDragMode dragMode_ = dmManual;
    bool pressed_ = false;
    bool dragging_ = false;
    bool accepted_ = false;
    QPoint pressAt_;
};

}  // namespace corvix
