#include "WidgetScale.h"

#include <QLayout>
#include <QWidget>

namespace corvix {

namespace {

int Scaled(int value, int multiplier, int divisor)
{
    return int(qint64(value) * multiplier / divisor);
}

void ScaleFont(QWidget* widget, int multiplier, int divisor)
{
    if (!widget->testAttribute(Qt::WA_SetFont))
        return;
    QFont font = widget->font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * multiplier / divisor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, Scaled(font.pixelSize(), multiplier, divisor)));
    widget->setFont(font);
}

// A size bound set on a widget (a fixed width or height among them) grows and shrinks with it;
// the unbounded ones stay so.
void ScaleBounds(QWidget* widget, int multiplier, int divisor)
{
    const auto bound = [&](int value, int unbounded) {
        return value == unbounded ? value : Scaled(value, multiplier, divisor);
    };
    const QSize minimum = widget->minimumSize();
    const QSize maximum = widget->maximumSize();
    widget->setMinimumSize(bound(minimum.width(), 0), bound(minimum.height(), 0));
    widget->setMaximumSize(bound(maximum.width(), QWIDGETSIZE_MAX), bound(maximum.height(), QWIDGETSIZE_MAX));
}

void ScaleChildren(QWidget* widget, int multiplier, int divisor)
{
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow())
            continue;
        ScaleBounds(child, multiplier, divisor);
        const QRect r = child->geometry();
        child->setGeometry(Scaled(r.x(), multiplier, divisor), Scaled(r.y(), multiplier, divisor),
                           Scaled(r.width(), multiplier, divisor), Scaled(r.height(), multiplier, divisor));
        ScaleFont(child, multiplier, divisor);
        ScaleChildren(child, multiplier, divisor);
    }
}

}  // namespace

void ScaleBy(QWidget* widget, int multiplier, int divisor)
{
    if (!widget || divisor <= 0 || multiplier == divisor)
        return;
    ScaleFont(widget, multiplier, divisor);
    ScaleChildren(widget, multiplier, divisor);
    // A layout placed its children as their parent was scaled, and they were scaled once more
    // after it: each layout places them again in its widget's new size, the outer ones first.
    QList<QWidget*> placed = widget->findChildren<QWidget*>();
    placed.prepend(widget);
    for (QWidget* holder : std::as_const(placed))
        if (QLayout* layout = holder->layout()) {
            layout->invalidate();
            layout->activate();
        }
}

}  // namespace corvix
