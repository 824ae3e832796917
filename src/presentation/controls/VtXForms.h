#pragma once

// Small pieces the library's and the program's forms share: enabling or showing a control without
// leaving the keyboard focus on a dead control, a component that keeps a form's designed size and
// rescales it for another screen, a scroll box that paints a picture as its background, and the
// file, colour and bitmap pickers of the button edits.

#include "ColorDialog.h"
#include "FileDialogs.h"
#include "Graphics.h"
#include "Panels.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>

class QPainter;
class QTabWidget;

namespace corvix {

// ---- Focus-safe enabling ------------------------------------------------------------------------

// The control's own Enabled (Visible) switch, whatever its parents say.
bool ControlEnabled(const QWidget* control);
bool ControlVisible(const QWidget* control);
// The control can take the focus now (enabled and showing), and takes it by Tab.
bool ControlCanFocus(const QWidget* control);
bool ControlIsTabStop(const QWidget* control);

// Changes the control's Enabled with the focus moved off a control that is disabled, or back onto
// one that is enabled while the control after it holds the focus; nothing when the value is
// already the control's.
void SetControlEnabled(bool value, QWidget* control);
// The same with Visible.
void SetControlVisible(bool value, QWidget* control);
// Shows or hides the page's tab; nothing when the tab is already so, as an idle update that runs
// on every pass must leave a window that has not changed alone.
void SetPageVisible(QTabWidget* pages, QWidget* page, bool visible);
// The next control after the control in its parent's tab order that can take the focus and is a
// tab stop, searched cyclically and ending with the control itself; null when the parent has no
// children in its tab order. A control not in that order starts the search at the first entry.
QWidget* FindNextTabStop(QWidget* control);
// A direct child of the control has the focus.
bool HasFocusedChild(const QWidget* control);

// ---- Form position ------------------------------------------------------------------------------

enum TPosition { poDesigned, poScreenCenter };
// Where a form stands when it is shown; kept on the form.
TPosition FormPosition(const QWidget* form);
void SetFormPosition(QWidget* form, TPosition position);

// ---- Form resizer -------------------------------------------------------------------------------

// Keeps the designed bounds of the form that owns it (any widget), and the screen they were made
// for; AutoResize gives the form those bounds again and, asked to, rescales it for the screen it is
// on now (ScreenService()).
class TVtXFormResize : public QObject {
    Q_OBJECT
    CORVIX_PUBLISHED(int, FormTop)
    CORVIX_PUBLISHED(int, FormLeft)
    CORVIX_PUBLISHED(int, FormWidth)
    CORVIX_PUBLISHED(int, FormHeight)
    CORVIX_PUBLISHED(int, ScreenWidth)
    CORVIX_PUBLISHED(int, ScreenHeight)
    CORVIX_PUBLISHED(int, PixelsPerInch)
    CORVIX_DEFAULT(FormTop, "0")
    CORVIX_DEFAULT(FormLeft, "0")
    CORVIX_DEFAULT(FormWidth, "0")
    CORVIX_DEFAULT(FormHeight, "0")
    CORVIX_DEFAULT(ScreenWidth, "1024")
    CORVIX_DEFAULT(ScreenHeight, "768")
    CORVIX_DEFAULT(PixelsPerInch, "96")
public:
    // EInvalidCast when the owner is no widget.
    explicit TVtXFormResize(QObject* owner, const QString& name = {});

    QWidget* Owner() const { return owner_; }
    int FormTop() const { return formTop_; }
    void SetFormTop(int value) { formTop_ = value; }
    int FormLeft() const { return formLeft_; }
    void SetFormLeft(int value) { formLeft_ = value; }
    int FormWidth() const { return formWidth_; }
    void SetFormWidth(int value);
    int FormHeight() const { return formHeight_; }
    void SetFormHeight(int value);
    int ScreenWidth() const { return screenWidth_; }
    void SetScreenWidth(int value) { screenWidth_ = value; }
    int ScreenHeight() const { return screenHeight_; }
    void SetScreenHeight(int value) { screenHeight_ = value; }
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int value) { pixelsPerInch_ = value; }

    // While the form is being built (loading) AutoResize does nothing.
    bool Loading() const { return loading_; }
    void SetLoading(bool value) { loading_ = value; }

    void AutoResize(bool rescale);
    // Sets FormWidth and FormHeight again, so the owner takes them.
    void ApplyDimension();

private:
    void CenterOnScreen();

    QPointer<QWidget> owner_;
    int formTop_ = 0;
    int formLeft_ = 0;
    int formWidth_ = 0;
    int formHeight_ = 0;
    int screenWidth_ = 1024;
    int screenHeight_ = 768;
    int pixelsPerInch_ = 96;
    bool loading_ = false;
};

// ---- Background pictures ------------------------------------------------------------------------

// How a background picture fills its rectangle: stretched, centred, tiled.
enum dsMode { dsAllargato, dsCentrato, dsAffiancato };

// The columns and rows of tiles a picture of that size lays over a rectangle of that size.
QSize BackgroundTileGrid(QSize rect, QSize picture);
// Where an overlay of that size goes: -1 puts it 10 pixels in from the right (bottom) edge.
QPoint BackgroundOverlayPosition(int x, int y, QSize rect, QSize image);
// Paints the bitmap over the rectangle in the style (tiles start at the painter's origin), then
// the overlay image at (x, y) merged (NOT image OR target) and the overlay mask at the same place
// with AND. Null or empty pictures are skipped.
void DrawBackgroundBitmap(const QPixmap* bitmap, const QPixmap* overlayImage, const QPixmap* overlayMask, int x, int y,
                          dsMode style, const QRect& rect, QPainter* dc);

// A scroll box whose children stand on Content() and which may paint a picture as background;
// the picture stays in place while the contents scroll. A wheel turn of any size scrolls one line.
class TVtXScrollBox : public QScrollArea {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, BackgroundBitmapfileName)
    Q_PROPERTY(int BackgroundDrawStyle READ BackgroundDrawStyleValue WRITE SetBackgroundDrawStyleValue)
    CORVIX_DEFAULT(BackgroundDrawStyle, "0")
public:
    explicit TVtXScrollBox(QWidget* parent = nullptr);
    ~TVtXScrollBox() override;

    // The widget the box's controls stand on.
    QWidget* Content() const { return content_; }

    QString BackgroundBitmapfileName() const { return fileName_; }
    // A different name is stored and loaded (an empty one frees the picture; a picture already
    // loaded stays until the name has been cleared once); a file that cannot be read raises.
    void SetBackgroundBitmapfileName(const QString& value);
    dsMode BackgroundDrawStyle() const { return drawStyle_; }
    void SetBackgroundDrawStyle(dsMode value);
    int BackgroundDrawStyleValue() const { return drawStyle_; }
    void SetBackgroundDrawStyleValue(int value) { SetBackgroundDrawStyle(dsMode(value)); }
    // The loaded picture; null when none.
    const QPixmap* BackgroundBitmap() const { return bitmap_.get(); }

    // None while flat bevels are on; no border while no borders is on.
    TBevelCut BevelInner() const;
    void SetBevelInner(TBevelCut value);
    TBevelCut BevelOuter() const;
    void SetBevelOuter(TBevelCut value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);
    // After the form is built: with flat bevels on, both bevels off.
    void Loaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void LoadBackground();
    void UpdateFrame();

    QWidget* content_;
    QString fileName_;
    dsMode drawStyle_ = dsAllargato;
    std::unique_ptr<QPixmap> bitmap_;
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    TBorderStyle borderStyle_ = bsNone;
};

// ---- Pickers ------------------------------------------------------------------------------------

// A new bitmap of the program's bitmap resource of that name; null when there is none.
std::unique_ptr<QPixmap> LoadBitmapFromResource(const QString& name);

// Runs before a picker shows its dialog, with the dialog, so that the caller can adjust it.
using TPickerEvent = std::function<void(QObject* sender)>;

// Asks for a file to open: the filter (empty: all files) and title (empty: the library's), the
// folder, name and extension of fileName proposed. True with fileName the chosen file.
bool ExecuteOpenFileDialog(QString& fileName, const QString& title, const QString& filter,
                           const TPickerEvent& beforeExecute = {});
// Asks for a colour, starting on color and the custom colours when given. True with color the
// chosen colour (and the custom colours as the dialog left them).
bool ExecuteColorDialog(TColor& color, QStringList* customColors, const TPickerEvent& beforeExecute = {});

}  // namespace corvix
