#pragma once

// Bitmaps the program asks for by resource name (":/BITMAP/<NAME>" when a resource file carries
// one; the navigator's "dbn_..." and "LINUX_..." glyphs are drawn here).

#include <QPixmap>
#include <QString>

namespace corvix {

// The bitmap of a resource name (case-insensitive); a null pixmap when there is none.
QPixmap BitmapResource(const QString& name);

}  // namespace corvix
