#pragma once

// Some behaviour shows only on a real window system (the X11 selection, a window that must be
// mapped before it paints); offscreen has none. Such a test runs itself again on X11.

#include <QString>

#include <optional>

namespace corvix::test {

// True when the application runs on X11 (the xcb platform).
bool OnX11();

// Runs the current test of this executable again in a process of its own on X11: on the display
// of the session, else on an Xvfb started for it. Nothing when neither is there; else what went
// wrong, empty when the test passed there.
std::optional<QString> RunCurrentTestOnX11();

}  // namespace corvix::test
