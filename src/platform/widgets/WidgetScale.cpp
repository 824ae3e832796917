#include "WidgetScale.h"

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

void ScaleChildren(QWidget* widget, int multiplier, int divisor)
{
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow())
            continue;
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
}

}  // namespace corvix
