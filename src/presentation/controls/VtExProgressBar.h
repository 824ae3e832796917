#pragma once

// The progress bar with a marquee mode: while the marquee runs, a block sweeps along the bar
// every MarqueeDelay milliseconds and the range is set aside, to come back when it stops.

#include "Graphics.h"
#include "Object.h"

#include <QProgressBar>

class QTimer;

namespace corvix {

class TVtExProgressBar : public QProgressBar {
    Q_OBJECT
    CORVIX_PUBLISHED(bool, CanMarquee)
    CORVIX_PUBLISHED(bool, Marquee)
    CORVIX_PUBLISHED(int, MarqueeDelay)
    CORVIX_PUBLISHED(int, Step)
public:
    explicit TVtExProgressBar(QWidget* parent = nullptr);

    int Min() const { return minimum(); }
    void SetMin(int value) { setMinimum(value); }
    int Max() const { return maximum(); }
    void SetMax(int value) { setMaximum(value); }
    int Position() const { return value(); }
    void SetPosition(int value) { setValue(value); }
    int Step() const { return step_; }
    void SetStep(int value) { step_ = value; }
    // Advances the position by Step; past the maximum it starts again from the minimum.
    void StepIt();

    bool CanMarquee() const { return canMarquee_; }
    void SetCanMarquee(bool value);
    bool Marquee() const { return marquee_; }
    void SetMarquee(bool value);
    int MarqueeDelay() const { return marqueeDelay_; }
    // Values that are not positive, or unchanged, are ignored.
    void SetMarqueeDelay(int value);
    // Where the marquee's block stands now (0 .. 99, in hundredths of the bar).
    int MarqueeOffset() const { return marqueeOffset_; }
    QTimer* MarqueeTimer() const { return timer_; }

    void SetBarColor(TColor color);
    void SetBackgroundColor(TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Tick();

    QTimer* timer_;
    int step_ = 10;
    bool canMarquee_ = false;
    bool marquee_ = false;
    int marqueeDelay_ = 50;
    int marqueeOffset_ = 0;
    // The range and position the marquee set aside.
    int savedMin_ = 0;
    int savedMax_ = 100;
    int savedPosition_ = 0;
};

}  // namespace corvix
