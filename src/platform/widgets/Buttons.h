#pragma once

// A push button with a glyph and a kind: the standard kinds give the button its caption, glyph
// and modal result (OK and Cancel also make it the dialog's default or Esc button), and a linked
// action gives it its caption, hint and enabled and visible state and runs when it is clicked.

#include "Dialogs.h"

#include <QPixmap>
#include <QPointer>
#include <QPushButton>

class QAction;

namespace corvix {

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

class TBitBtn : public QPushButton {
    Q_OBJECT
public:
    explicit TBitBtn(QWidget* parent = nullptr);

    TBitBtnKind Kind() const { return kind_; }
    // A standard kind sets the caption, the glyph and the modal result; bkCustom keeps them.
    void SetKind(TBitBtnKind value);
    TModalResult ModalResult() const { return ButtonModalResult(this); }
    void SetModalResult(TModalResult value) { SetButtonModalResult(this, value); }
    // Esc presses the button (a Cancel kind sets it).
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }
    QPixmap Glyph() const { return glyph_; }
    // With NumGlyphs 2 or more the glyph is a strip of that many glyphs of equal width: the first
    // shows on the button, the second while it is disabled. Set NumGlyphs first.
    void SetGlyph(const QPixmap& value);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int value) { numGlyphs_ = value; }

    QAction* Action() const { return action_; }
    // Links the action (null unlinks).
    virtual void SetAction(QAction* action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ActionChanged();

    TBitBtnKind kind_ = bkCustom;
    bool cancel_ = false;
    QPixmap glyph_;
    int numGlyphs_ = 1;
    QPointer<QAction> action_;
    QPointer<QWidget> window_;
    QMetaObject::Connection actionChanged_;
};

}  // namespace corvix
