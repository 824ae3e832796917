#pragma once

// A layout of tool bars in rows, for a bar holding several of them.

#include <QLayout>
#include <QList>

namespace corvix {

// The tool bars one beside the other, each as wide as its buttons, and those that no longer fit the
// holder's width on a row below, every row of the same size (the holder's frame counted in it, as a
// single row's holder is that high).
class TToolBarRows : public QLayout {
public:
    explicit TToolBarRows(QWidget* parent);
    ~TToolBarRows() override;
    int RowSize() const { return rowSize_; }
    void SetRowSize(int value);

    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QSize Margins(QSize size) const;
    // The rows the items take in the rectangle's width; the items are placed when apply is set.
    int Place(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> items_;
    int rowSize_ = 31;
};

}  // namespace corvix
