#pragma once

#include <QString>

class QImage;
class QWidget;

namespace corvix::test {

// Saves what the widget shows (QWidget::grab) as "<build>/screenshots/<name>.png" and answers the
// file's path. A widget that was never shown is laid out and polished first. Nothing compares the
// pictures: they are there to be looked at.
QString SaveScreenshot(QWidget* widget, const QString& name);
// Saves a picture taken otherwise (of the screen, say) the same way.
QString SaveScreenshot(const QImage& image, const QString& name);

}  // namespace corvix::test
