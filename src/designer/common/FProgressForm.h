#pragma once

// The progress window of the designer's long operations: the operation's title, the current
// step's text and a bar. While an operation runs the window is application-modal but shown
// without a nested loop, so it repaints and sees Esc, and no other window takes input; Esc
// closes it, and every later step answers false until the next start.

#include "FTrxBase.h"

#include <QElapsedTimer>

class QLabel;
class QProgressBar;

namespace corvix {

class TfmProgressForm : public TfmTrxBase {
    Q_OBJECT
public:
    explicit TfmProgressForm(QWidget* owner = nullptr);

    bool ActiveProgress() const { return activeProgress_; }

    void ProgressStart(const QString& operation, int max, int min = 0, int step = 1);
    // False at once when no operation runs (or the user stopped it); else shows the text (when
    // there is one, letting waiting events run at the first such step and then at most once every
    // EventInterval() milliseconds), moves the bar by delta within its range, true.
    bool ProgressStep(int delta, const QString& description);
    void ProgressStop();

    // The shortest time between two runs of the waiting events during an operation: about a
    // frame; 0 lets them run at every described step.
    int EventInterval() const { return eventInterval_; }
    void SetEventInterval(int milliseconds) { eventInterval_ = milliseconds; }

    QProgressBar* pb = nullptr;
    QLabel* paOperazione = nullptr;
    QLabel* lbDescrizione = nullptr;

protected:
    // However the window goes (closed, Esc, ProgressStop), the operation is stopped.
    void hideEvent(QHideEvent* event) override;

private:
    bool activeProgress_ = false;
    QElapsedTimer sinceEvents_;
    int step_ = 1;
    int eventInterval_ = 40;
};

}  // namespace corvix
