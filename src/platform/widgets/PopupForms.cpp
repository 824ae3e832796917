/*
 * Runs a frameless top-level window that sees the keys of its child widgets first, closes itself
 * when it loses an activation it had, and is deleted after closing. Keys reach HandleKey through
 * event() for the form itself, and through the filter showEvent installs on each child. PreviewKey
 * runs guarded and may close the form. closeEvent sets closing_ before FormClose, so a
 * deactivation during closing does not close again.
 */
#include "PopupForms.h"

#include "Application.h"
#include "Dialogs.h"

#include <QKeyEvent>

namespace corvix {

TPopupForm::TPopupForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void TPopupForm::ShowPopup()
{
    show();
    activateWindow();
}

QPoint TPopupForm::PlaceUnder(const QWidget* control, QSize size)
{
    const QRect screen = ScreenService()->ScreenRect(control);
    const QPoint topLeft = control->mapToGlobal(QPoint(0, 0));
    const QPoint bottomRight = control->mapToGlobal(QPoint(control->width(), control->height()));
    int left = topLeft.x() + 1;
    // Example: with a screen 1920 wide, a control at x 1800 and a width of 200, 1801 + 200 passes
    // 1920, so left becomes 1719.
    if (left + size.width() > screen.x() + screen.width())
        left = screen.x() + screen.width() - size.width() - 1;
    int top = bottomRight.y() + 1;
    // Flipped above, the pop-up's bottom meets the control's top edge with no gap.
    if (top + size.height() > screen.y() + screen.height())
        top = topLeft.y() - size.height();
    return {left, top};
}

bool TPopupForm::PreviewKey(QKeyEvent*)
{
    return false;
}

void TPopupForm::Deactivated()
{
    close();
}

bool TPopupForm::HandleKey(QKeyEvent* event)
{
    bool handled = false;
    // PreviewKey may close and delete the form; the guard notices, and a deleted form reports the
    // key as handled.
    QPointer<TPopupForm> self(this);
    RunGuarded([&] { handled = PreviewKey(event); });
    return handled || !self;
}

bool TPopupForm::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::WindowActivate)
        wasActive_ = true;
    if (event->type() == QEvent::WindowDeactivate) {
        // Only a deactivation after an activation counts, and none while closing, since closing
        // can itself deactivate the window.
        if (wasActive_ && isVisible() && !closing_) {
            wasActive_ = false;
            RunGuarded([this] { Deactivated(); });
            return true;
        }
    }
    return QWidget::event(event);
}

bool TPopupForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched != this && HandleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TPopupForm::closeEvent(QCloseEvent* event)
{
    // FormClose runs at most once, even if close is requested again.
    if (closing_)
        return;
    closing_ = true;
    RunGuarded([this] { FormClose(); });
    QWidget::closeEvent(event);
}

void TPopupForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Removing before installing keeps a child that was seen at an earlier show from getting the
    // filter twice. Children added after the last show have no filter.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->removeEventFilter(this);
        child->installEventFilter(this);
    }
}

}  // namespace corvix
