#pragma once

// Tooltips shown as balloons: a rounded window with an arrow pointing at the spot, an icon, a
// bold title and an optional text. InstallBalloonHints puts an application-wide filter in place
// of the ordinary tooltips; for a control with a bound caption the caption is the title and the
// hint the text.

#include <QPointer>
#include <QRegion>
#include <QWidget>

class QLabel;
class QTimer;

namespace corvix {

enum TVtHintBalloonWindowType { blnInfo, blnError, blnWarning };
enum TVtHintBalloonWindowPosition { blnArrowTopLeft, blnArrowTopRight, blnArrowBottomLeft, blnArrowBottomRight };

class TVtHintBalloonWindow : public QWidget {
    Q_OBJECT
public:
    explicit TVtHintBalloonWindow(QWidget* parent = nullptr);

    static constexpr int ArrowSize = 20;
    static constexpr int ArrowInset = 10;
    static constexpr int CornerRounding = 7;

    // Lays out, shapes, places and shows the balloon without activating it.
    void ShowBalloon(int blnLeft, int blnTop, const QString& blnTitle, const QString& blnText,
                     TVtHintBalloonWindowType blnType, TVtHintBalloonWindowPosition blnPosition);
    // The hint of `data` (a control, or null) at the rectangle's top left; nothing for an empty
    // hint.
    void ActivateHintData(const QRect& rect, const QString& hint, QObject* data);
    // A hint without data never shows.
    void ActivateHint(const QRect&, const QString&) {}

    QLabel* lblTitle() const { return lblTitle_; }
    QLabel* lblText() const { return lblText_; }
    QLabel* iconBitmap() const { return iconBitmap_; }
    TVtHintBalloonWindowPosition Position() const { return position_; }
    // The window's shape: the rounded body joined with the arrow.
    QRegion Shape() const { return shape_; }

    // The title and text shown for a hint of `data`; false when nothing shows.
    static bool ChooseTexts(const QString& hint, QObject* data, QString& title, QString& text);
    // Where the balloon opens for a point: always towards the middle of the desktop.
    static TVtHintBalloonWindowPosition ChoosePosition(const QPoint& point, const QRect& desktop);
    // The 16 x 16 icons "INFO", "ERROR" and "WARNING" (any other type: "INFO").
    static QPixmap Icon(TVtHintBalloonWindowType type);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* lblTitle_;
    QLabel* lblText_;
    QWidget* pnlAlign_;
    QLabel* iconBitmap_;
    QRegion shape_;
    TVtHintBalloonWindowPosition position_ = blnArrowTopLeft;
};

// Shows every tooltip of the application as a balloon (the main window calls it at start-up);
// the balloon goes when the pointer leaves its control, on a click or after a time-out.
void InstallBalloonHints();
// Takes the balloons away again (the ordinary tooltips come back).
void RemoveBalloonHints();
// The balloon the hints show in; null before the first hint.
TVtHintBalloonWindow* CurrentHintBalloon();

}  // namespace corvix
