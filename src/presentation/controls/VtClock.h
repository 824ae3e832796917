#pragma once

// An analogue clock: a face picture and three hands, always 100 x 100 pixels.

#include "DateTime.h"
#include "Graphics.h"
#include "Object.h"
#include "Published.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace corvix {

class TVtClock;

// One hand of the clock: its length (Radius), the tail behind the centre (BackOffset), its pen
// colour and width. Every change repaints the clock.
class TClockIndicator : public TPersistent {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PUBLISHED_DEFAULT(int, BackOffset, "10")
    CORVIX_PUBLISHED_DEFAULT(int, Color, "255")
    CORVIX_PUBLISHED_DEFAULT(int, Radius, "90")
    CORVIX_PUBLISHED_DEFAULT(int, Width, "4")
    CORVIX_PUBLISHED_DEFAULT(bool, Visible, "True")
public:
    explicit TClockIndicator(TVtClock* parent = nullptr) : parent_(parent) {}
    int BackOffset() const { return backOffset_; }
    void SetBackOffset(int value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    int Radius() const { return radius_; }
    void SetRadius(int value);
    int Width() const { return width_; }
    void SetWidth(int value);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);

private:
    void Changed();
    TVtClock* parent_;
    int backOffset_ = 10;
    TColor color_ = 255;
    int radius_ = 80;
    int width_ = 4;
    bool visible_ = true;
};

class TVtClock : public QWidget {
    Q_OBJECT
    CORVIX_PUBLISHED(int, Hour)
    CORVIX_PUBLISHED(int, Minutes)
    CORVIX_PUBLISHED(int, Seconds)
    CORVIX_PUBLISHED(bool, Transparent)
    CORVIX_PUBLISHED(int, TransparentColor)
    CORVIX_PUBLISHED(int, Color)
public:
    explicit TVtClock(QWidget* parent = nullptr);
    ~TVtClock() override;

    TClockIndicator* HoursIndicator() { return &hoursIndicator_; }
    TClockIndicator* MinutesIndicator() { return &minutesIndicator_; }
    TClockIndicator* SecondsIndicator() { return &secondsIndicator_; }
    TPicture* Picture() { return &picture_; }
    // Copies the picture; a clock that is transparent and gets a picture that is no bitmap stops
    // being transparent first.
    void SetPicture(const TPicture* value);
    bool Transparent() const { return transparent_; }
    // Only a bitmap face can be transparent.
    void SetTransparent(bool value);
    TColor TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(TColor value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);

    int Hour() const { return hour_; }
    void SetHour(int value);
    int Minutes() const { return minutes_; }
    void SetMinutes(int value);
    int Seconds() const { return seconds_; }
    void SetSeconds(int value);
    // Sets the hands to the time, repaints and raises OnTimeChanged.
    void UpdateClock(TDateTime clockTime);
    TDateTime Time() const;

    // The position and a fixed size of 100 x 100.
    void SetBounds(int left, int top, int width, int height);
    int CenterX() const { return centerX_; }
    int CenterY() const { return centerY_; }
    // The end points of a hand at an angle (radians clockwise from twelve o'clock).
    QPoint HandEnd(const TClockIndicator& hand, double angle) const;
    QPoint TailEnd(const TClockIndicator& hand, double angle) const;
    double HoursAngle() const;
    double MinutesAngle() const;
    double SecondsAngle() const;
    // The clock as the last paint drew it.
    const QImage& Buffer() const { return buffer_; }

    std::function<void(TVtClock*)> OnTimeChanged;
    std::function<void(TVtClock*)> OnClick;

    // Repaints (the hands call it on every change).
    void Changed() { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void RenderBuffer();
    TClockIndicator hoursIndicator_{this};
    TClockIndicator minutesIndicator_{this};
    TClockIndicator secondsIndicator_{this};
    TPicture picture_;
    bool transparent_ = true;
    TColor transparentColor_ = 0xFF00FF;
    TColor color_;
    QImage buffer_;
    int centerX_ = 50;
    int centerY_ = 50;
    int hour_ = 0;
    int minutes_ = 0;
    int seconds_ = 0;
};

// The clock face the library carries ("SAMPLECLOCK"): 100 x 100, magenta around the dial.
QPixmap SampleClockFace();

}  // namespace corvix
