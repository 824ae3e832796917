#pragma once

// Bitmaps the program asks for by resource name (":/BITMAP/<NAME>" when a resource file carries
// one; the navigator's "dbn_..." and "LINUX_..." glyphs are drawn here, others are registered).

#include <QPixmap>
#include <QString>

#include <functional>

namespace corvix {

// The bitmap of a resource name (case-insensitive); a null pixmap when there is none.
QPixmap BitmapResource(const QString& name);

// Makes a bitmap that no resource file carries answer to its name (case-insensitive): the
// library's glyphs and pictures, drawn by the code that registers them.
void RegisterBitmapResource(const QString& name, std::function<QPixmap()> painter);

}  // namespace corvix
