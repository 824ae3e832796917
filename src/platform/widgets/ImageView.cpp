/*
 * Paints the held pixmap into the rectangle that PictureRect works out from the widget size and
 * the Stretch, Proportional and Center flags. It turns a left-button release inside the widget
 * into Clicked, and a left double click into DoubleClicked. PictureRect runs on each paint, so a
 * resize takes effect on the next repaint.
 */
#include "ImageView.h"

#include <QMouseEvent>
#include <QPainter>

namespace corvix {

TImageView::TImageView(QWidget* parent) : QWidget(parent) {}

void TImageView::SetPicture(const QPixmap& value)
{
    picture_ = value;
    update();
}

QRect TImageView::PictureRect(QSize client) const
{
    if (picture_.isNull())
        return {};
    QSize size = picture_.size();
    // Example: a 400x200 picture in a 100x100 client with Stretch and Proportional scales to
    // 100x50, and Center puts it at (0,25).
    if (Stretch) {
        if (Proportional)
            size = size.scaled(client, Qt::KeepAspectRatio);
        else
            size = client;
    } else if (Proportional && (size.width() > client.width() || size.height() > client.height())) {
        size = size.scaled(client, Qt::KeepAspectRatio);
    }
    QPoint at(0, 0);
    // When the picture is larger than the client, the offsets go negative and the picture
    // overflows equally on both sides.
    if (Center)
        at = {(client.width() - size.width()) / 2, (client.height() - size.height()) / 2};
    return {at, size};
}

void TImageView::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(PictureRect(size()), picture_);
}

void TImageView::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
}

void TImageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DoubleClicked();
}

}  // namespace corvix
