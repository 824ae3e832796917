/*
 * Extends QProgressBar with a wrapping StepIt and a marquee mode. SetMarquee(true) saves the range
 * and position, sets the range to 0..0 and starts the timer; each Tick moves marqueeOffset_ and
 * repaints, and paintEvent then draws an empty groove with a sliding block instead of the normal
 * bar. SetMarquee(false) stops the timer and restores the saved range before the saved position.
 * SetCanMarquee(false) also ends a running marquee, and starting the marquee sets CanMarquee.
 */
#include "VtExProgressBar.h"

#include "Colors.h"

#include <QPainter>
#include <QStyleOptionProgressBar>
#include <QTimer>

namespace corvix {

TVtExProgressBar::TVtExProgressBar(QWidget* parent) : QProgressBar(parent), timer_(new QTimer(this))
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
    connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
}

void TVtExProgressBar::StepIt()
{
    const int span = maximum() - minimum();
    int next = value() + step_;
    // Wraps into the range with a modulo that also works for negative steps: range 0..100, value
    // 95, step 10 gives 105, wrapped to 5; value 3, step -10 gives -7, wrapped to 93. Exactly the
    // maximum is kept, not wrapped.
    if ((next > maximum() || next < minimum()) && span > 0)
        next = minimum() + ((next - minimum()) % span + span) % span;
    // The clamp covers an empty span (minimum equal to maximum), where no wrapping is done.
    setValue(std::clamp(next, minimum(), maximum()));
}

void TVtExProgressBar::SetCanMarquee(bool value)
{
    if (value == canMarquee_)
        return;
    canMarquee_ = value;
    if (!value && marquee_)
        SetMarquee(false);
    update();
}

void TVtExProgressBar::SetMarquee(bool value)
{
    if (value == marquee_)
        return;
    marquee_ = value;
    if (value) {
        // Does not recurse back here: SetCanMarquee only calls SetMarquee(false) when it is given
        // false.
        SetCanMarquee(true);
        savedMin_ = minimum();
        savedMax_ = maximum();
        savedPosition_ = this->value();
        marqueeOffset_ = 0;
        setRange(0, 0);
        timer_->start(marqueeDelay_);
    } else {
        timer_->stop();
        // The range must come back first; otherwise setValue would be clamped into the 0..0
        // marquee range.
        setRange(savedMin_, savedMax_);
        setValue(savedPosition_);
    }
    update();
}

void TVtExProgressBar::SetMarqueeDelay(int value)
{
    if (value <= 0 || value == marqueeDelay_)
        return;
    marqueeDelay_ = value;
    // Restarting the running timer makes the new interval take effect at once.
    if (marquee_)
        timer_->start(marqueeDelay_);
}

void TVtExProgressBar::Tick()
{
    // Steps of 2 make one sweep take 50 ticks, 2.5 seconds at the default 50 ms delay.
    marqueeOffset_ = (marqueeOffset_ + 2) % 100;
    update();
}

void TVtExProgressBar::SetBarColor(TColor color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Highlight, ColorToQColor(color));
    setPalette(pal);
}

void TVtExProgressBar::SetBackgroundColor(TColor color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ColorToQColor(color));
    pal.setColor(QPalette::Window, ColorToQColor(color));
    setPalette(pal);
}

void TVtExProgressBar::paintEvent(QPaintEvent* event)
{
    if (!marquee_) {
        QProgressBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    // A 0..100 range with progress 0 makes the style draw an empty groove, not its own busy
    // animation.
    option.minimum = 0;
    option.maximum = 100;
    option.progress = 0;
    style()->drawControl(QStyle::CE_ProgressBarGroove, &option, &painter, this);
    // A block a quarter of the bar wide, sweeping from the left edge and entering again on it.
    const QRect inner = rect().adjusted(2, 2, -2, -2);
    const int block = std::max(8, inner.width() / 4);
    const int travel = inner.width() + block;
    // Inner width 200 gives block 50 and travel 250: offset 0 puts the block just off the left
    // edge, offset 50 at 75 pixels in, offset 98 at 195, almost gone on the right.
    const int left = inner.left() - block + travel * marqueeOffset_ / 100;
    // The clip keeps the block inside the 2-pixel border as it enters and leaves.
    painter.setClipRect(inner);
    painter.fillRect(QRect(left, inner.top(), block, inner.height()), palette().color(QPalette::Highlight));
}

}  // namespace corvix
