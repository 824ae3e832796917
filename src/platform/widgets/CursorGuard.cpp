/*
 * Sets a Qt override cursor for the life of a guard, and keeps one process-wide map of numbered
 * cursors.
 */
#include "CursorGuard.h"

#include <QGuiApplication>
#include <QMap>

namespace corvix {

namespace {

QMap<int, QCursor>& Cursors()
{
    static QMap<int, QCursor> cursors;
    return cursors;
}

}  // namespace

TCursorGuard::TCursorGuard(Qt::CursorShape shape)
{
    // Without a GUI application nothing is set, and set_ keeps the destructor from restoring a
    // cursor it never pushed.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(shape));
        set_ = true;
    }
}

TCursorGuard::~TCursorGuard()
{
    if (set_)
        QGuiApplication::restoreOverrideCursor();
}

void RegisterScreenCursor(int index, const QCursor& cursor)
{
    // insert replaces any cursor already under that number.
    Cursors().insert(index, cursor);
}

void UnregisterScreenCursor(int index)
{
    Cursors().remove(index);
}

std::optional<QCursor> ScreenCursor(int index)
{
    const auto found = Cursors().constFind(index);
    if (found == Cursors().constEnd())
        return std::nullopt;
    return *found;
}

}  // namespace corvix
