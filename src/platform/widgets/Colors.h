#pragma once

// Colour values and Qt colours: TColor keeps red in its low byte ($0000FF red, $88FFFF pale
// yellow); system colours (clWindow, clInfoBk, ...) are read from the application's palette.

#include "Graphics.h"

#include <QColor>

class QPalette;

namespace corvix {

// True for a system colour (clWindow, clBtnShadow, ...).
bool IsSystemColor(TColor color);
// The $BBGGRR value of the colour: a system colour from the palette (the application's when none
// is given), any other value as it is. clNone and clDefault answer black.
TColor ColorToRGB(TColor color, const QPalette* palette = nullptr);
// The Qt colour of a colour value; clNone is transparent.
QColor ColorToQColor(TColor color, const QPalette* palette = nullptr);
// The colour value of a Qt colour (its alpha dropped; a transparent colour is clNone).
TColor QColorToColor(const QColor& color);

}  // namespace corvix
