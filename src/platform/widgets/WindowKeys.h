#pragma once

// Esc at the level of a window: a key press of Esc anywhere in the window runs the window's
// answer to it (closing, for a dialog with the cancel result), unless a control of the window
// used the key first.

#include <functional>

class QWidget;

namespace corvix {

// Installs the answer on a window (replacing an earlier one); an empty answer removes it. The
// answer runs guarded.
void SetEscapeHandler(QWidget* window, std::function<void()> handler);
// The usual answer: the window closes (a dialog is rejected, so its result is Cancel).
void CloseOnEscape(QWidget* window);

}  // namespace corvix
