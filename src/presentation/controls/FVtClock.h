#pragma once

// The clock that drops down under a time button edit: an analogue clock and three spin edits
// kept in step with it. Enter or a click on the clock writes the time back into the edit.

#include "PopupForms.h"
#include "VtXButtonEditHost.h"

#include <QPointer>

class QLineEdit;

namespace corvix {

class TVtClock;
class TVtXSpinEdit;

class TfmVtClock : public TPopupForm {
    Q_OBJECT
public:
    explicit TfmVtClock(QWidget* parent = nullptr);

    // Sets the form up for the edit (a button edit of the library) and the style, and places it.
    void InitForm(QLineEdit* owner, TButtonEditStyle buttonEditStyle);

    TVtClock* VtClock() const { return vtClock_; }
    TVtXSpinEdit* seHours() const { return seHours_; }
    TVtXSpinEdit* seMinutes() const { return seMinutes_; }
    TVtXSpinEdit* seSeconds() const { return seSeconds_; }
    bool InputSeconds() const { return inputSeconds_; }
    TDateTime CurrentTime() const { return currentTime_; }
    // Stores the time and moves the clock's hands (the spin edits follow).
    void SetCurrentTime(TDateTime value);
    int FormResult = 0;  // 1 take the time, 2 cancel

protected:
    bool PreviewKey(QKeyEvent* event) override;
    void Deactivated() override;
    void FormClose() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void VtClockTimeChanged();
    void seInputChange();
    void CloseWith(int result);

    TVtClock* vtClock_;
    TVtXSpinEdit* seHours_;
    TVtXSpinEdit* seMinutes_;
    TVtXSpinEdit* seSeconds_;
    bool updating_ = false;
    bool inputSeconds_ = true;
    QPointer<QLineEdit> editOwner_;
    TButtonEditStyle editStyle_ = besTime;
    TDateTime currentTime_ = 0;
};

// Opens the clock under the edit when the edit can take the focus and shows; the form, or null.
TfmVtClock* ShowClockPopup(const QFont& font, QLineEdit* edit, TButtonEditStyle buttonEditStyle);

}  // namespace corvix
