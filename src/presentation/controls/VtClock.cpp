/*
 * Draws an analogue clock as a fixed 100 x 100 widget. TClockIndicator holds one hand's geometry
 * and pen, and each setter asks the owning clock to repaint. TVtClock keeps the hour, minutes and
 * seconds, which all change through UpdateClock so that OnTimeChanged fires. Each paint renders
 * the face picture and the three hands into buffer_ and copies the buffer to the screen. The
 * sample face is registered once as a bitmap resource and loaded by every new clock. A left-button
 * release inside the widget raises OnClick.
 */
#include "VtClock.h"

#include "Application.h"
#include "BitmapResources.h"
#include "Colors.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <mutex>

namespace corvix {

namespace {

constexpr double TwoPi = 6.283185307179586;

}  // namespace

QPixmap SampleClockFace()
{
    QImage face(100, 100, QImage::Format_RGB32);
    // The magenta background equals the clock's default transparent colour, so with transparency
    // on the area outside the dial takes the clock colour.
    face.fill(QColor(0xFF, 0x00, 0xFF));
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    p.setBrush(QColor(0xF4, 0xF4, 0xEE));
    p.drawEllipse(QPoint(50, 50), 47, 47);
    p.setPen(QPen(QColor(0xB0, 0xB0, 0xA8), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPoint(50, 50), 43, 43);
    // Every fifth mark is an hour mark, starting at radius 34 and drawn thicker; the other marks
    // start at 39. All end at 42, inside the ring at 43.
    for (int mark = 0; mark < 60; ++mark) {
        const double angle = mark * TwoPi / 60;
        const bool hour = mark % 5 == 0;
        const int inner = hour ? 34 : 39;
        p.setPen(QPen(hour ? QColor(0x20, 0x20, 0x20) : QColor(0x90, 0x90, 0x90), hour ? 3 : 1));
        // Angles run clockwise from twelve, and y grows downward, hence minus cos. Example: mark
        // 15 gives angle pi/2, so the line runs from (84, 50) to (92, 50), at three o'clock.
        p.drawLine(QPointF(50 + inner * std::sin(angle), 50 - inner * std::cos(angle)),
                   QPointF(50 + 42 * std::sin(angle), 50 - 42 * std::cos(angle)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawEllipse(QPoint(50, 50), 3, 3);
    p.end();
    return QPixmap::fromImage(face);
}

// ---- TClockIndicator

void TClockIndicator::Changed()
{
    // An indicator built without a clock has a null parent and only stores its values.
    if (parent_)
        parent_->Changed();
}

void TClockIndicator::SetBackOffset(int value)
{
    backOffset_ = value;
    Changed();
}

void TClockIndicator::SetColor(TColor value)
{
    color_ = value;
    Changed();
}

void TClockIndicator::SetRadius(int value)
{
    radius_ = value;
    Changed();
}

void TClockIndicator::SetWidth(int value)
{
    width_ = value;
    Changed();
}

void TClockIndicator::SetVisible(bool value)
{
    visible_ = value;
    Changed();
}

// ---- TVtClock

TVtClock::TVtClock(QWidget* parent) : QWidget(parent), color_(clWindow)
{
    // call_once registers the face once per process, however many clocks are created.
    static std::once_flag registered;
    std::call_once(registered, [] { RegisterBitmapResource(QStringLiteral("SAMPLECLOCK"), SampleClockFace); });
    setObjectName(QStringLiteral("VtClock"));
    // Each paint fills the whole buffer and draws it over the whole widget, so Qt need not clear
    // the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetBounds(0, 0, 100, 100);
    TBitmap face;
    face.SetImage(BitmapResource(QStringLiteral("SAMPLECLOCK")).toImage());
    picture_.SetGraphic(&face);
    secondsIndicator_.SetBackOffset(10);
    secondsIndicator_.SetColor(0x0000FF);
    secondsIndicator_.SetRadius(40);
    secondsIndicator_.SetWidth(2);
    minutesIndicator_.SetBackOffset(6);
    minutesIndicator_.SetColor(0x808080);
    // Minutes hand 40 * 90 / 100 = 36 and hours hand 40 * 70 / 100 = 28, both derived from the
    // seconds hand.
    minutesIndicator_.SetRadius(secondsIndicator_.Radius() * 90 / 100);
    minutesIndicator_.SetWidth(4);
    hoursIndicator_.SetBackOffset(6);
    hoursIndicator_.SetColor(0x000000);
    hoursIndicator_.SetRadius(secondsIndicator_.Radius() * 70 / 100);
    hoursIndicator_.SetWidth(4);
}

TVtClock::~TVtClock() = default;

void TVtClock::SetBounds(int left, int top, int, int)
{
    // The width and height passed in are ignored, so the centre is always 50, 50.
    setGeometry(left, top, 100, 100);
    setFixedSize(100, 100);
    centerX_ = width() / 2;
    centerY_ = height() / 2;
    update();
}

void TVtClock::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    centerX_ = width() / 2;
    centerY_ = height() / 2;
}

void TVtClock::SetPicture(const TPicture* value)
{
    const TGraphic* graphic = value ? value->Graphic() : nullptr;
    // Transparency needs a bitmap, so it is turned off before a different kind of graphic is
    // assigned.
    if (transparent_ && graphic && !dynamic_cast<const TBitmap*>(graphic))
        transparent_ = false;
    picture_.Assign(value);
    // Re-applying the bounds repaints and recomputes the centre.
    SetBounds(x(), y(), width(), height());
}

void TVtClock::SetTransparent(bool value)
{
    // A face that is not a bitmap leaves the flag unchanged.
    if (!dynamic_cast<const TBitmap*>(picture_.Graphic()))
        return;
    transparent_ = value;
    update();
}

void TVtClock::SetTransparentColor(TColor value)
{
    if (value == transparentColor_)
        return;
    transparentColor_ = value;
    update();
}

void TVtClock::SetColor(TColor value)
{
    color_ = value;
    update();
}

TDateTime TVtClock::Time() const
{
    return EncodeTime(hour_, minutes_, seconds_, 0);
}

void TVtClock::UpdateClock(TDateTime clockTime)
{
    int hour = 0, min = 0, sec = 0, msec = 0;
    // The milliseconds are decoded but not kept.
    DecodeTime(clockTime, hour, min, sec, msec);
    hour_ = hour;
    minutes_ = min;
    seconds_ = sec;
    update();
    if (OnTimeChanged)
        OnTimeChanged(this);
}

void TVtClock::SetHour(int value)
{
    // Each setter re-encodes with the other two fields and goes through UpdateClock, so
    // OnTimeChanged fires for it too.
    UpdateClock(EncodeTime(value, minutes_, seconds_, 0));
}

void TVtClock::SetMinutes(int value)
{
    UpdateClock(EncodeTime(hour_, value, seconds_, 0));
}

void TVtClock::SetSeconds(int value)
{
    UpdateClock(EncodeTime(hour_, minutes_, value, 0));
}

double TVtClock::HoursAngle() const
{
    // Minutes move the hour hand between hours. Example: 15:30 gives (0.5 + 15) * 2pi / 12, which
    // is 465 degrees and draws like 105 degrees, since sin and cos repeat every full turn.
    return (minutes_ / 60.0 + hour_) * TwoPi / 12;
}

double TVtClock::MinutesAngle() const
{
    return minutes_ * TwoPi / 60;
}

double TVtClock::SecondsAngle() const
{
    return seconds_ * TwoPi / 60;
}

QPoint TVtClock::HandEnd(const TClockIndicator& hand, double angle) const
{
    return {centerX_ + int(std::lround(hand.Radius() * std::sin(angle))),
            centerY_ - int(std::lround(hand.Radius() * std::cos(angle)))};
}

QPoint TVtClock::TailEnd(const TClockIndicator& hand, double angle) const
{
    // The tail points opposite the hand, BackOffset pixels behind the centre.
    return {centerX_ - int(std::lround(hand.BackOffset() * std::sin(angle))),
            centerY_ + int(std::lround(hand.BackOffset() * std::cos(angle)))};
}

void TVtClock::RenderBuffer()
{
    const QColor fill = ColorToQColor(color_);
    // The buffer is rebuilt at the current size on every paint.
    buffer_ = QImage(size(), QImage::Format_RGB32);
    buffer_.fill(fill);
    QPainter p(&buffer_);
    if (const TGraphic* graphic = picture_.Graphic()) {
        QImage face = graphic->ToImage().convertToFormat(QImage::Format_RGB32);
        if (transparent_) {
            const QRgb key = ColorToQColor(transparentColor_).rgb();
            for (int y = 0; y < face.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(face.scanLine(y));
                for (int x = 0; x < face.width(); ++x)
                    if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                        line[x] = fill.rgb();
            }
        }
        // The face is drawn unscaled at the top left corner.
        p.drawImage(0, 0, face);
    }
    const auto drawHand = [&](const TClockIndicator& hand, double angle) {
        if (!hand.Visible())
            return;
        p.setPen(QPen(ColorToQColor(hand.Color()), hand.Width()));
        const QPoint center(centerX_, centerY_);
        p.drawLine(center, TailEnd(hand, angle));
        p.drawLine(center, HandEnd(hand, angle));
    };
    // The order draws the seconds hand last, on top of the others.
    drawHand(hoursIndicator_, HoursAngle());
    drawHand(minutesIndicator_, MinutesAngle());
    drawHand(secondsIndicator_, SecondsAngle());
}

void TVtClock::paintEvent(QPaintEvent*)
{
    RenderBuffer();
    QPainter painter(this);
    painter.drawImage(0, 0, buffer_);
}

void TVtClock::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Only a left release inside the widget counts, so pressing, dragging out and releasing does
    // not click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        RunGuarded([this] { OnClick(this); });
}

}  // namespace corvix
