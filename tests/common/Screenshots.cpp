/*
 * Both overloads write a PNG into the build's screenshot folder, creating the folder when needed,
 * and answer its path. The widget overload first settles a hidden widget's polish and layout and
 * the pending events, so the grab shows its current state.
 */
#include "Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QPixmap>
#include <QWidget>

namespace corvix::test {

namespace {

// The picture's file, its folder made.
QString ScreenshotFile(const QString& name)
{
    const QString folder = QStringLiteral(CORVIX_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    return folder + '/' + name + ".png";
}

}  // namespace

QString SaveScreenshot(QWidget* widget, const QString& name)
{
    // A shown widget has already been polished and laid out by showing; a hidden one needs it done
    // here.
    if (!widget->isVisible()) {
        widget->ensurePolished();
        if (widget->layout())
            widget->layout()->activate();
    }
    // Lets pending layout and update events apply before the grab.
    QCoreApplication::processEvents();
    const QString file = ScreenshotFile(name);
    widget->grab().save(file, "PNG");
    return file;
}

QString SaveScreenshot(const QImage& image, const QString& name)
{
    const QString file = ScreenshotFile(name);
    image.save(file, "PNG");
    return file;
}

}  // namespace corvix::test
