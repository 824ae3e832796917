/*
 * Replaces tooltips with balloon windows. TBalloonHints, installed as an application-wide event
 * filter, catches ToolTip events, makes one shared TVtHintBalloonWindow when first needed, passes
 * it the hint through ActivateHintData and starts a 5-second single-shot timer; leaving the
 * control, a mouse press, a key press or window deactivation hides it sooner. ActivateHintData
 * picks the texts with ChooseTexts and the side with ChoosePosition; ShowBalloon then lays out the
 * labels, sizes and places the window and masks it with ShapePath, and paintEvent strokes the same
 * path as the outline.
 */
#include "VtHintBalloon.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMetaProperty>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace corvix {

namespace {

constexpr int kHideAfterMs = 5000;

// The part before the first '|': "Save|Saves the file" gives "Save"; a hint without '|' comes back
// whole.
QString ShortHint(const QString& hint)
{
    const int bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

// The part after the first '|': "Save|Saves the file" gives "Saves the file"; a hint without '|'
// comes back whole.
QString LongHint(const QString& hint)
{
    const int bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

// The value of a published string property "BoundCaption"; empty when there is none.
QString BoundCaptionOf(QObject* object)
{
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfProperty("BoundCaption");
    // A missing property, or one of another type, counts as no caption.
    if (index < 0 || meta->property(index).metaType().id() != QMetaType::QString)
        return {};
    return meta->property(index).read(object).toString();
}

QPainterPath ShapePath(TVtHintBalloonWindowPosition position, int w, int h)
{
    // "Above" means the balloon sits above the point with the arrow at its bottom: the body takes
    // 0..h-18 and the arrow h-20..h. Otherwise the body starts at 22 and the arrow fills 2..22.
    const bool above = position == blnArrowTopLeft || position == blnArrowTopRight;
    QPainterPath body;
    const qreal radius = TVtHintBalloonWindow::CornerRounding / 2.0;
    body.addRoundedRect(above ? QRectF(0, 0, w, h - 18) : QRectF(0, 22, w, h - 22), radius, radius);
    QPolygon arrow;
    switch (position) {
    // The tip is 10 pixels in from the side the balloon opens away from; ShowBalloon moves the
    // window so that tip's x equals the hinted point's x.
    case blnArrowTopLeft: arrow << QPoint(w - 30, h - 20) << QPoint(w - 10, h) << QPoint(w - 10, h - 20); break;
    case blnArrowTopRight: arrow << QPoint(10, h - 20) << QPoint(10, h) << QPoint(30, h - 20); break;
    case blnArrowBottomRight: arrow << QPoint(10, 2) << QPoint(10, 22) << QPoint(30, 22); break;
    case blnArrowBottomLeft: arrow << QPoint(w - 10, 2) << QPoint(w - 10, 22) << QPoint(w - 30, 22); break;
    }
    QPainterPath triangle;
    triangle.addPolygon(arrow);
    triangle.closeSubpath();
    // Body and triangle overlap by a few pixels, so the union is one closed outline.
    return body.united(triangle);
}

// The application-wide filter that turns tooltips into balloons.
class TBalloonHints : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Hide();
    // QPointer fields read as null once the balloon or control is deleted elsewhere.
    QPointer<TVtHintBalloonWindow> balloon;
    QPointer<QWidget> control;
    QTimer* timer = nullptr;
};

TBalloonHints* hints = nullptr;

void TBalloonHints::Hide()
{
    if (balloon)
        balloon->hide();
    // Forgetting the control keeps a later Leave from hiding a balloon shown for another control.
    control = nullptr;
}

bool TBalloonHints::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            break;
        const QString hint = widget->toolTip();
        if (hint.isEmpty())
            break;
        // One balloon, with no parent, is reused for every hint.
        if (!balloon)
            balloon = new TVtHintBalloonWindow();
        const QPoint at = static_cast<QHelpEvent*>(event)->globalPos();
        // The widget goes in as data, so ChooseTexts can use its bound caption or its full
        // tooltip; the hint itself is only the short part.
        balloon->ActivateHintData(QRect(at, QSize(1, 1)), ShortHint(hint), widget);
        control = widget;
        if (!timer) {
            timer = new QTimer(this);
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, this, [this] { Hide(); });
        }
        // Restarted on each hint, so every new balloon gets the full 5 seconds.
        timer->start(kHideAfterMs);
        // Consuming the event keeps Qt's own tooltip from showing.
        return true;
    }
    case QEvent::Leave:
        if (watched == control)
            Hide();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::WindowDeactivate:
        if (balloon && balloon->isVisible())
            Hide();
        break;
    default: break;
    }
    // Any other event passes on unchanged; the filter only watches them.
    return false;
}

}  // namespace

TVtHintBalloonWindow::TVtHintBalloonWindow(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("VtHintBalloonWindow"));
    // Showing the balloon takes neither activation nor focus from the window under it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    QFont windowFont(QStringLiteral("Tahoma"));
    windowFont.setStyleHint(QFont::SansSerif);
    windowFont.setPointSizeF(QApplication::font().pointSizeF());
    setFont(windowFont);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAutoFillBackground(true);
    lblTitle_ = new QLabel(this);
    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = font();
    bold.setBold(true);
    lblTitle_->setFont(bold);
    lblTitle_->setForegroundRole(QPalette::ToolTipText);
    // Starting positions only; ShowBalloon moves the title and icon by direction and keeps the
    // text's x of 10.
    lblTitle_->move(34, 12);
    lblText_ = new QLabel(this);
    lblText_->setObjectName(QStringLiteral("lblText"));
    lblText_->setForegroundRole(QPalette::ToolTipText);
    lblText_->move(10, 0);
    pnlAlign_ = new QWidget(this);
    pnlAlign_->setObjectName(QStringLiteral("pnlAlign"));
    pnlAlign_->hide();
    iconBitmap_ = new QLabel(this);
    iconBitmap_->setObjectName(QStringLiteral("iconBitmap"));
    iconBitmap_->setAttribute(Qt::WA_TranslucentBackground);
    iconBitmap_->setGeometry(10, 10, 16, 16);
}

QPixmap TVtHintBalloonWindow::Icon(TVtHintBalloonWindowType type)
{
    QPixmap pixmap(16, 16);
    // Transparent ground, so only the drawn mark covers the balloon.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont mark(QStringLiteral("Sans"));
    mark.setBold(true);
    mark.setPixelSize(11);
    painter.setFont(mark);
    switch (type) {
    case blnError:
        painter.setPen(QColor(0x9c, 0x12, 0x12));
        painter.setBrush(QColor(0xdd, 0x2c, 0x2c));
        painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(QPointF(5, 5), QPointF(11, 11));
        painter.drawLine(QPointF(11, 5), QPointF(5, 11));
        break;
    case blnWarning: {
        const QPointF triangle[] = {QPointF(8, 0.5), QPointF(15.5, 15), QPointF(0.5, 15)};
        painter.setPen(QColor(0xa0, 0x78, 0x00));
        painter.setBrush(QColor(0xf8, 0xd0, 0x30));
        painter.drawPolygon(triangle, 3);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, 3, 16, 12), Qt::AlignCenter, QStringLiteral("!"));
        break;
    }
    default:
        painter.setPen(QColor(0x1c, 0x4f, 0x9c));
        painter.setBrush(QColor(0x2f, 0x7b, 0xdc));
        painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("i"));
        break;
    }
    return pixmap;
}

bool TVtHintBalloonWindow::ChooseTexts(const QString& hint, QObject* data, QString& title, QString& text)
{
    // Cleared first, so a false return leaves both empty.
    title.clear();
    text.clear();
    if (hint.isEmpty())
        return false;
    title = hint;
    // With a bound caption "Name" and hint "Your name": title "Name", text "Your name". Without a
    // caption but with tooltip "Save|Saves the file": title "Save", text "Saves the file".
    if (auto* control = qobject_cast<QWidget*>(data)) {
        if (const QString caption = BoundCaptionOf(control); !caption.isEmpty()) {
            title = caption;
            text = hint;
        } else if (const QString own = control->toolTip(); !own.isEmpty()) {
            title = ShortHint(own);
            text = LongHint(own);
        }
    }
    // A tooltip without '|' yields equal title and text; the text is dropped so it does not show
    // twice.
    if (text == title)
        text.clear();
    return true;
}

TVtHintBalloonWindowPosition TVtHintBalloonWindow::ChoosePosition(const QPoint& point, const QRect& desktop)
{
    // Desktop 1920x1080 and point (1000, 300): right half and upper half, so blnArrowBottomLeft, a
    // balloon below the point reaching left.
    const bool right = point.x() - desktop.left() >= desktop.width() / 2;
    const bool upper = point.y() - desktop.top() < desktop.height() / 2;
    if (upper)
        return right ? blnArrowBottomLeft : blnArrowBottomRight;
    return right ? blnArrowTopLeft : blnArrowTopRight;
}

void TVtHintBalloonWindow::ActivateHintData(const QRect& rect, const QString& hint, QObject* data)
{
    QString title;
    QString text;
    if (!ChooseTexts(hint, data, title, text))
        return;
    QScreen* screen = QGuiApplication::screenAt(rect.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The virtual geometry spans all screens; 1024x768 stands in only when no screen exists at
    // all.
    const QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
    ShowBalloon(rect.left(), rect.top(), title, text, blnInfo, ChoosePosition(rect.topLeft(), desktop));
}

void TVtHintBalloonWindow::ShowBalloon(int blnLeft, int blnTop, const QString& blnTitle, const QString& blnText,
                                       TVtHintBalloonWindowType blnType, TVtHintBalloonWindowPosition blnPosition)
{
    // Kept for paintEvent, which rebuilds the same shape.
    position_ = blnPosition;
    const bool above = blnPosition == blnArrowTopLeft || blnPosition == blnArrowTopRight;
    lblTitle_->setText(blnTitle);
    lblTitle_->adjustSize();
    // Below the point the top 22 pixels hold the arrow, so the title starts at 32 instead of 12.
    lblTitle_->move(34, above ? 12 : 32);
    const int titleBottom = lblTitle_->y() + lblTitle_->height();
    lblText_->setText(blnText);
    lblText_->adjustSize();
    lblText_->move(lblText_->x(), titleBottom + 8);
    lblText_->setVisible(!blnText.isEmpty());
    const int textBottom = lblText_->y() + (blnText.isEmpty() ? 0 : lblText_->height());
    iconBitmap_->move(10, above ? 10 : 30);
    iconBitmap_->setPixmap(Icon(blnType));

    // Above, 30 pixels leave room for the arrow strip at the bottom. Example: title at 12, 16
    // high, text at 36, 16 high: textBottom 52, height 82.
    const int h = textBottom + (above ? 30 : 10);
    const int textRight = blnText.isEmpty() ? 0 : lblText_->x() + lblText_->width();
    // The title starts at 34, right of the icon; the wider of title and text plus a 10-pixel
    // margin gives the width.
    const int w = std::max(lblTitle_->x() + lblTitle_->width(), textRight) + 10;
    resize(w, h);
    switch (blnPosition) {
    case blnArrowTopLeft: move(blnLeft - (w - 10), blnTop - h - 20); break;
    case blnArrowTopRight: move(blnLeft - 10, blnTop - h - 20); break;
    case blnArrowBottomRight: move(blnLeft - 10, blnTop - 10); break;
    case blnArrowBottomLeft: move(blnLeft - (w - 10), blnTop - 10); break;
    }
    const QPainterPath path = ShapePath(blnPosition, w, h);
    // The mask clips the window to the balloon shape, so the corners outside the body and arrow
    // are not part of it.
    shape_ = QRegion(path.toFillPolygon().toPolygon());
    setMask(shape_);
    show();
    update();
}

void TVtHintBalloonWindow::paintEvent(QPaintEvent*)
{
    // The outline, one pixel inside the shape.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::ToolTipText), 1));
    // One pixel smaller, so the 1-pixel pen falls inside the mask and is not cut off.
    const QPainterPath path = ShapePath(position_, width() - 1, height() - 1);
    painter.drawPath(path);
}

void InstallBalloonHints()
{
    // A second call does nothing, so the filter is never installed twice.
    if (hints)
        return;
    hints = new TBalloonHints();
    qApp->installEventFilter(hints);
}

void RemoveBalloonHints()
{
    if (!hints)
        return;
    qApp->removeEventFilter(hints);
    // The balloon has no parent and must be deleted here; the timer is a child of the filter and
    // goes with it.
    delete hints->balloon.data();
    delete hints;
    hints = nullptr;
}

TVtHintBalloonWindow* CurrentHintBalloon()
{
    return hints ? hints->balloon.data() : nullptr;
}

}  // namespace corvix
