#pragma once

// The application's cursor set for a scope (the hourglass of a long step, the busy arrow) and put
// back however the scope is left; and the screen's table of numbered cursors the program
// registers at start-up.

#include <QCursor>

#include <optional>

class QPixmap;

namespace corvix {

class TCursorGuard {
public:
    explicit TCursorGuard(Qt::CursorShape shape = Qt::WaitCursor);
    ~TCursorGuard();
    TCursorGuard(const TCursorGuard&) = delete;
    TCursorGuard& operator=(const TCursorGuard&) = delete;

private:
    bool set_ = false;
};

// Registers a cursor under a number, replacing an earlier one of that number.
void RegisterScreenCursor(int index, const QCursor& cursor);
// Destroys the cursor of a number; nothing when there is none.
void UnregisterScreenCursor(int index);
// The cursor of a number; none when the number is not registered.
std::optional<QCursor> ScreenCursor(int index);

}  // namespace corvix
