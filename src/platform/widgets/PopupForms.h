#pragma once

// A pop-up form: a borderless window shown under a control, that sees the keys of its controls
// before they do (key preview), closes itself when it loses activation and is freed when closed.

#include <QPointer>
#include <QWidget>

class QKeyEvent;

namespace corvix {

class TPopupForm : public QWidget {
    Q_OBJECT
public:
    explicit TPopupForm(QWidget* parent = nullptr);

    // Shows the form not modally and activates it.
    void ShowPopup();

    // Where a pop-up of the size goes under the control, in screen co-ordinates: one pixel right of
    // the control's left edge, or against the right edge of the screen (ScreenService) when it
    // would pass it; one pixel below the control, or right above it when it would pass the
    // screen's bottom.
    static QPoint PlaceUnder(const QWidget* control, QSize size);

protected:
    // A key pressed in the form or in one of its controls, before the control sees it; true when
    // the form handled it. Runs guarded.
    virtual bool PreviewKey(QKeyEvent* event);
    // The form lost the activation it had: it closes.
    virtual void Deactivated();
    // The form closes (once; the form is freed afterwards). Runs guarded.
    virtual void FormClose() {}
    bool Closing() const { return closing_; }

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool HandleKey(QKeyEvent* event);
    bool wasActive_ = false;
    bool closing_ = false;
};

}  // namespace corvix
