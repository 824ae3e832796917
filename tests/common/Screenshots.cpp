#include "Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QPixmap>
#include <QWidget>

namespace corvix::test {

QString SaveScreenshot(QWidget* widget, const QString& name)
{
    const QString folder = QStringLiteral(CORVIX_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    if (!widget->isVisible()) {
        widget->ensurePolished();
        if (widget->layout())
            widget->layout()->activate();
    }
    QCoreApplication::processEvents();
    const QString file = folder + '/' + name + ".png";
    widget->grab().save(file, "PNG");
    return file;
}

}  // namespace corvix::test
