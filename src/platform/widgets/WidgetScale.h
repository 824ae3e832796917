#pragma once

// Proportional scaling of a window's contents, as when a window designed for one screen is shown
// on another.

class QWidget;

namespace corvix {

// Scales every child of the widget, at any depth, by multiplier / divisor: positions, sizes and
// font sizes (a child that takes its font from its parent follows the parent's). The widget's
// own geometry stays; its font is scaled. Nothing happens when the two are equal or the divisor
// is not positive.
void ScaleBy(QWidget* widget, int multiplier, int divisor);

}  // namespace corvix
