/*
 * A push button whose kind picks its caption, style icon and modal result. A glyph strip splits
 * into normal and disabled icons. A linked action's state is mirrored by the button, and the
 * action is triggered on click. A Cancel button answers Esc through an event filter on its
 * top-level window, installed each time the button is shown in a new window.
 */
#include "Buttons.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QStyle>

namespace corvix {

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent)
{
    // With autoDefault off, focus alone never makes the button the default; only the OK and Yes
    // kinds set it.
    setAutoDefault(false);
    // The action runs from the clicked signal, so any other clicked connections still fire too.
    connect(this, &QPushButton::clicked, this, [this] {
        if (action_)
            action_->trigger();
    });
}

void TBitBtn::SetKind(TBitBtnKind value)
{
    kind_ = value;
    struct TKindFace {
        const char* caption;
        QStyle::StandardPixmap icon;
        TModalResult result;
    };
    // The table is indexed by TBitBtnKind, so its rows follow the enum's order; Help carries no
    // modal result.
    static const TKindFace faces[] = {
        {"", QStyle::SP_CustomBase, mrNone},
        {"OK", QStyle::SP_DialogOkButton, mrOk},
        {"Cancel", QStyle::SP_DialogCancelButton, mrCancel},
        {"&Help", QStyle::SP_DialogHelpButton, mrNone},
        {"&Yes", QStyle::SP_DialogYesButton, mrYes},
        {"&No", QStyle::SP_DialogNoButton, mrNo},
        {"&Close", QStyle::SP_DialogCloseButton, mrClose},
        {"Abort", QStyle::SP_DialogAbortButton, mrAbort},
        {"&Retry", QStyle::SP_DialogRetryButton, mrRetry},
        {"&Ignore", QStyle::SP_DialogIgnoreButton, mrIgnore},
        {"&All", QStyle::SP_DialogYesToAllButton, mrAll},
    };
    // bkCustom is recorded in kind_ but leaves the caption, icon and result as they are.
    if (value == bkCustom)
        return;
    const TKindFace& face = faces[value];
    setText(QString::fromLatin1(face.caption));
    setIcon(style()->standardIcon(face.icon, nullptr, this));
    SetModalResult(face.result);
    // OK and Yes become the dialog's default button; Cancel and No answer Esc.
    if (value == bkOK || value == bkYes)
        setDefault(true);
    if (value == bkCancel || value == bkNo)
        cancel_ = true;
}

void TBitBtn::SetGlyph(const QPixmap& value)
{
    glyph_ = value;
    if (value.isNull()) {
        setIcon(QIcon());
        return;
    }
    // A strip of NumGlyphs glyphs side by side: the first is the face, the second the disabled one.
    if (numGlyphs_ < 2 || value.width() % numGlyphs_ != 0) {
        setIcon(QIcon(value));
        return;
    }
    const int width = value.width() / numGlyphs_;
    QIcon icon(value.copy(0, 0, width, value.height()));
    icon.addPixmap(value.copy(width, 0, width, value.height()), QIcon::Disabled);
    setIcon(icon);
}

void TBitBtn::SetAction(QAction* action)
{
    if (action_ == action)
        return;
    // The old action's change signal is dropped, so it no longer updates this button.
    disconnect(actionChanged_);
    action_ = action;
    if (!action)
        return;
    actionChanged_ = connect(action, &QAction::changed, this, &TBitBtn::ActionChanged);
    // The button copies the new action's state at once, not only on its next change.
    ActionChanged();
}

void TBitBtn::ActionChanged()
{
    if (!action_)
        return;
    setText(action_->text());
    setToolTip(action_->toolTip());
    setEnabled(action_->isEnabled());
    setVisible(action_->isVisible());
    // An action without an icon leaves the button's own glyph in place.
    if (!action_->icon().isNull())
        setIcon(action_->icon());
}

void TBitBtn::showEvent(QShowEvent* event)
{
    QPushButton::showEvent(event);
    // Esc anywhere in the window presses a Cancel button.
    QWidget* window = this->window();
    // The filter follows the button into a new window and leaves the old one.
    if (window_ != window) {
        if (window_)
            window_->removeEventFilter(this);
        window_ = window;
        // A button with no parent is its own window and gets no filter on itself.
        if (window_ && window_ != this)
            window_->installEventFilter(this);
    }
}

bool TBitBtn::eventFilter(QObject* watched, QEvent* event)
{
    if (cancel_ && watched == window_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only a plain Esc counts, and only while the button is visible and enabled; the key is
        // consumed.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && isVisible() && isEnabled()) {
            click();
            return true;
        }
    }
    return QPushButton::eventFilter(watched, event);
}

}  // namespace corvix
