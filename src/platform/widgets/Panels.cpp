/*
 * Draws a frame whose look follows two bevel settings and a border style, and lays out radio
 * buttons in a grid of columns. Each TPanel setter stores its value and calls UpdateFrame, which
 * maps the settings onto a QFrame style and repaints. TRadioGroup keeps its buttons in a
 * QButtonGroup whose ids equal the item indexes. It rebuilds them whenever the items or the column
 * count change, and keeps the chosen index where it still exists.
 */
#include "Panels.h"

#include <QGridLayout>
#include <QPainter>
#include <QRadioButton>

namespace corvix {

TPanel::TPanel(QWidget* parent) : QFrame(parent)
{
    setAutoFillBackground(true);
    UpdateFrame();
}

void TPanel::SetBevelInner(TBevelCut value)
{
    bevelInner_ = value;
    UpdateFrame();
}

void TPanel::SetBevelOuter(TBevelCut value)
{
    bevelOuter_ = value;
    UpdateFrame();
}

void TPanel::SetBorderStyle(TBorderStyle value)
{
    borderStyle_ = value;
    UpdateFrame();
}

void TPanel::SetBevelWidth(int value)
{
    bevelWidth_ = value;
    UpdateFrame();
}

void TPanel::SetCaption(const QString& value)
{
    caption_ = value;
    update();
}

void TPanel::UpdateFrame()
{
    // The outer bevel wins; the inner one shows only when the outer is bvNone. A bvSpace bevel
    // draws no edge, so only a single border can show then.
    const TBevelCut shown = bevelOuter_ != bvNone ? bevelOuter_ : bevelInner_;
    if (shown == bvNone || shown == bvSpace)
        setFrameStyle(borderStyle_ == bsSingle ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    else
        setFrameStyle(QFrame::Panel | (shown == bvLowered ? QFrame::Sunken : QFrame::Raised));
    setLineWidth(bevelWidth_);
    update();
}

void TPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (caption_.isEmpty())
        return;
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this))
{
    // Rebuild later casts layout() back to this grid.
    new QGridLayout(this);
    // idClicked fires on clicks, not on setChecked, so SetItemIndex does not run Click.
    connect(group_, &QButtonGroup::idClicked, this, [this] { Click(); });
}

void TRadioGroup::SetItems(const QStringList& items)
{
    items_ = items;
    Rebuild();
}

int TRadioGroup::ItemIndex() const
{
    return group_->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton* button = group_->button(index)) {
        button->setChecked(true);
        return;
    }
    if (QAbstractButton* checked = group_->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted
        // around it; ItemIndex then reads -1.
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
}

void TRadioGroup::SetColumns(int value)
{
    columns_ = qMax(1, value);
    Rebuild();
}

void TRadioGroup::Rebuild()
{
    // The new buttons take ids 0..n-1 again, so the old index selects the same position, or
    // unchecks when the list shrank below it.
    const int chosen = ItemIndex();
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    auto* grid = static_cast<QGridLayout*>(layout());
    // Items fill each column top to bottom: 7 items in 3 columns give 3 rows, and item 4 lands at
    // row 1, column 1. With no items, rows is 0 and the loop does not run.
    const int rows = (int(items_.size()) + columns_ - 1) / columns_;
    for (int i = 0; i < items_.size(); ++i) {
        auto* button = new QRadioButton(items_.at(i), this);
        group_->addButton(button, i);
        grid->addWidget(button, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    SetItemIndex(chosen);
}

}  // namespace corvix
