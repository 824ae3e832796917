/*
 * Gives a window one Esc answer through an event filter object that the window owns as a child.
 * SetEscapeHandler finds an existing filter among the window's children and replaces its handler,
 * or deletes it for an empty handler, or else creates and installs a new one. CloseOnEscape
 * installs a handler that rejects a dialog or closes any other window.
 */
#include "WindowKeys.h"

#include "Application.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace corvix {

namespace {

class TEscapeFilter : public QObject {
public:
    TEscapeFilter(QWidget* window, std::function<void()> handler) : QObject(window), handler_(std::move(handler))
    {
        setObjectName(QStringLiteral("qt_escape_filter"));
    }
    std::function<void()> handler_;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A QDialog answers Esc itself by rejecting; the filter takes the key first so that one
        // answer runs.
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Only a bare Esc is taken; with a modifier the key passes on.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                RunGuarded(handler_);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

TEscapeFilter* FindFilter(QWidget* window)
{
    // Because SetEscapeHandler reuses the filter it finds, it keeps at most one per window.
    for (QObject* child : window->children())
        if (auto* filter = dynamic_cast<TEscapeFilter*>(child))
            return filter;
    return nullptr;
}

}  // namespace

void SetEscapeHandler(QWidget* window, std::function<void()> handler)
{
    TEscapeFilter* filter = FindFilter(window);
    if (!handler) {
        // A deleted QObject drops out of the filter lists it was installed in, so no separate
        // removal is needed; deleting null does nothing.
        delete filter;
        return;
    }
    if (filter) {
        filter->handler_ = std::move(handler);
        return;
    }
    window->installEventFilter(new TEscapeFilter(window, std::move(handler)));
}

void CloseOnEscape(QWidget* window)
{
    SetEscapeHandler(window, [window] {
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
    });
}

}  // namespace corvix
