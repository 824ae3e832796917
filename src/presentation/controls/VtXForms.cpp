/*
 * Helpers that forms share. SetControlEnabled and SetControlVisible both go through
 * SetControlState, which uses FindNextTabStop over a parent's tab-order children to move the
 * keyboard focus off a control being switched off, or back onto one switched on while its
 * successor holds the focus. TVtXFormResize stores a form's designed bounds and the screen they
 * were made for, and AutoResize reapplies them or rescales them by the ratio of screen heights.
 * DrawBackgroundBitmap paints a stretched, centred or tiled picture plus a raster-op overlay, and
 * TVtXScrollBox's paintEvent uses it for its background. The pickers wrap dialogs with defaults
 * and a hook that runs before they show.
 */
#include "VtXForms.h"

#include "BitmapResources.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "VtCommonMessages.h"
#include "VtXBoundLabel.h"
#include "WidgetScale.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileInfo>
#include <QPainter>
#include <QScrollBar>
#include <QTabWidget>
#include <QWheelEvent>

namespace corvix {

// ---- Focus-safe enabling ------------------------------------------------------------------------

namespace {

// The direct children of the parent in the order Tab visits them.
QList<QWidget*> TabOrder(QWidget* parent)
{
    QList<QWidget*> list;
    if (!parent)
        return list;
    // Walks the focus chain once round from the parent, keeping only its direct children that are
    // not separate windows; the contains test keeps a widget from being listed twice.
    for (QWidget* w = parent->nextInFocusChain(); w && w != parent; w = w->nextInFocusChain())
        if (w->parentWidget() == parent && !w->isWindow() && !list.contains(w))
            list << w;
    return list;
}

}  // namespace

bool ControlEnabled(const QWidget* control)
{
    return !control->testAttribute(Qt::WA_Disabled);
}

bool ControlVisible(const QWidget* control)
{
    // isHidden reflects the control's own hide or show, not whether its ancestors are showing.
    return !control->isHidden();
}

bool ControlCanFocus(const QWidget* control)
{
    // isEnabled and isVisible take the ancestors into account, so a control under a disabled or
    // hidden parent cannot take the focus.
    return control->isEnabled() && control->isVisible() && control->focusPolicy() != Qt::NoFocus;
}

bool ControlIsTabStop(const QWidget* control)
{
    // The bit is also set in StrongFocus and WheelFocus, so those policies count as tab stops too.
    return (control->focusPolicy() & Qt::TabFocus) != 0;
}

QWidget* FindNextTabStop(QWidget* control)
{
    const QList<QWidget*> list = TabOrder(control->parentWidget());
    if (list.isEmpty())
        return nullptr;
    // A control missing from the list starts at size-1, so the first step wraps to entry 0. Steps
    // run 1..size, so the last candidate is the control itself: in [a, b, c] starting at b the
    // order tried is c, a, b.
    qsizetype start = list.indexOf(control);
    if (start < 0)
        start = list.size() - 1;
    for (qsizetype step = 1; step <= list.size(); ++step) {
        QWidget* candidate = list.at((start + step) % list.size());
        if (ControlCanFocus(candidate) && ControlIsTabStop(candidate))
            return candidate;
    }
    return nullptr;
}

bool HasFocusedChild(const QWidget* control)
{
    const QWidget* focused = QApplication::focusWidget();
    // Only a direct child counts, not a deeper descendant.
    return focused && focused->parentWidget() == control;
}

namespace {

void SetControlState(bool value, QWidget* control, bool (*current)(const QWidget*), void (QWidget::*set)(bool))
{
    // Nothing happens for a null control or when the control's own state already matches.
    if (!control || current(control) == value)
        return;
    if (value) {
        // The successor is found while the control is still off and so cannot be chosen.
        QWidget* next = FindNextTabStop(control);
        (control->*set)(true);
        // If that successor holds the focus, which is where the focus went while this control was
        // off, the focus comes back to the control, or to the stop after it when the control is no
        // tab stop.
        if (next && next->hasFocus() && ControlCanFocus(control)) {
            if (ControlIsTabStop(control))
                control->setFocus(Qt::TabFocusReason);
            else if (QWidget* after = FindNextTabStop(control))
                after->setFocus(Qt::TabFocusReason);
        }
        return;
    }
    // The focus is read before switching off, because disabling or hiding may move it already.
    const bool focused = control->hasFocus() || HasFocusedChild(control);
    (control->*set)(false);
    if (!focused)
        return;
    if (QWidget* next = FindNextTabStop(control); next && next != control)
        next->setFocus(Qt::TabFocusReason);
}

}  // namespace

void SetControlEnabled(bool value, QWidget* control)
{
    SetControlState(value, control, ControlEnabled, &QWidget::setEnabled);
}

void SetControlVisible(bool value, QWidget* control)
{
    SetControlState(value, control, ControlVisible, &QWidget::setVisible);
}

void SetPageVisible(QTabWidget* pages, QWidget* page, bool visible)
{
    const int index = pages->indexOf(page);
    if (index >= 0 && pages->isTabVisible(index) != visible)
        pages->setTabVisible(index, visible);
}

// ---- Form position ------------------------------------------------------------------------------

TPosition FormPosition(const QWidget* form)
{
    // A dynamic property on the form; a form without it reads 0, that is poDesigned.
    return TPosition(form->property("Position").toInt());
}

void SetFormPosition(QWidget* form, TPosition position)
{
    form->setProperty("Position", int(position));
}

// ---- Form resizer -------------------------------------------------------------------------------

TVtXFormResize::TVtXFormResize(QObject* owner, const QString& name)
    : QObject(owner), owner_(CheckedCast<QWidget>(owner))
{
    setObjectName(name);
}

void TVtXFormResize::CenterOnScreen()
{
    // Only a window marked poScreenCenter is centred, using the stored screen size rather than the
    // live one, and the result only goes into FormLeft and FormTop. A 800x600 form on 1024x768
    // gives left 112, top 84.
    if (!owner_ || !owner_->isWindow() || FormPosition(owner_) != poScreenCenter)
        return;
    formLeft_ = (screenWidth_ - formWidth_) / 2;
    formTop_ = (screenHeight_ - formHeight_) / 2;
}

void TVtXFormResize::SetFormWidth(int value)
{
    formWidth_ = value;
    if (owner_)
        owner_->resize(value, owner_->height());
    CenterOnScreen();
}

void TVtXFormResize::SetFormHeight(int value)
{
    formHeight_ = value;
    if (owner_)
        owner_->resize(owner_->width(), value);
    CenterOnScreen();
}

void TVtXFormResize::ApplyDimension()
{
    // Each setter resizes the owner and recomputes the centred position.
    SetFormWidth(formWidth_);
    SetFormHeight(formHeight_);
}

void TVtXFormResize::AutoResize(bool rescale)
{
    // Nothing while loading or while either designed dimension is still zero.
    if (!owner_ || loading_ || formWidth_ == 0 || formHeight_ == 0)
        return;
    owner_->setGeometry(formLeft_, formTop_, formWidth_, formHeight_);
    TScreenService* service = ScreenService();
    const QSize screen = service->ScreenRect(owner_).size();
    const int ppi = service->PixelsPerInch(owner_);
    // Rescaling needs a recorded screen height above zero, which also guards the divisions, and
    // some change of screen size or density. Only the height ratio is used: 800x600 designed for
    // 768 and shown on 1080 becomes 1125x843; the 64-bit product keeps the multiplication from
    // overflowing.
    if (rescale && screenHeight_ > 0 &&
        (screen.width() != screenWidth_ || screen.height() != screenHeight_ || ppi != pixelsPerInch_)) {
        ScaleBy(owner_, screen.height(), screenHeight_);
        owner_->resize(int(qint64(formWidth_) * screen.height() / screenHeight_),
                       int(qint64(formHeight_) * screen.height() / screenHeight_));
    }
    // The live screen size and the actual form size are stored, so a later call rescales only
    // after a further change.
    screenWidth_ = screen.width();
    screenHeight_ = screen.height();
    formWidth_ = owner_->width();
    formHeight_ = owner_->height();
}

// ---- Background pictures ------------------------------------------------------------------------

QSize BackgroundTileGrid(QSize rect, QSize picture)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return {};
    // Two extra tiles in each direction cover the remainder: a 100x100 rect with 30x40 tiles gives
    // 5 columns and 4 rows. A picture without size gives an empty grid, so nothing is tiled.
    return {rect.width() / picture.width() + 2, rect.height() / picture.height() + 2};
}

QPoint BackgroundOverlayPosition(int x, int y, QSize rect, QSize image)
{
    // With x = y = -1, a 50x20 overlay in a 300x200 rect goes to (240, 170).
    return {x == -1 ? rect.width() - image.width() - 10 : x, y == -1 ? rect.height() - image.height() - 10 : y};
}

void DrawBackgroundBitmap(const QPixmap* bitmap, const QPixmap* overlayImage, const QPixmap* overlayMask, int x, int y,
                          dsMode style, const QRect& rect, QPainter* dc)
{
    if (!dc)
        return;
    if (bitmap && !bitmap->isNull()) {
        switch (style) {
        case dsAllargato: dc->drawPixmap(rect, *bitmap); break;
        case dsCentrato:
            // Centred and tiled pictures are placed from the painter's origin, not the rect's
            // top-left; only the stretched one uses the rect itself.
            dc->drawPixmap((rect.width() - bitmap->width()) / 2, (rect.height() - bitmap->height()) / 2, *bitmap);
            break;
        case dsAffiancato: {
            const QSize grid = BackgroundTileGrid(rect.size(), bitmap->size());
            for (int row = 0; row < grid.height(); ++row)
                for (int column = 0; column < grid.width(); ++column)
                    dc->drawPixmap(column * bitmap->width(), row * bitmap->height(), *bitmap);
            break;
        }
        }
    }
    if (!overlayImage || overlayImage->isNull())
        return;
    const QPoint at = BackgroundOverlayPosition(x, y, rect.size(), overlayImage->size());
    // The composition mode is saved and restored so the raster operations do not carry over into
    // the caller's later painting.
    const QPainter::CompositionMode mode = dc->compositionMode();
    dc->setCompositionMode(QPainter::RasterOp_NotSourceOrDestination);
    dc->drawPixmap(at, *overlayImage);
    if (overlayMask && !overlayMask->isNull()) {
        dc->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        dc->drawPixmap(at, *overlayMask);
    }
    dc->setCompositionMode(mode);
}

TVtXScrollBox::TVtXScrollBox(QWidget* parent) : QScrollArea(parent), content_(new QWidget)
{
    content_->setObjectName(QStringLiteral("Content"));
    setWidget(content_);
    // The content keeps its own size instead of following the viewport, so the scroll bars follow
    // the content.
    setWidgetResizable(false);
    content_->setAutoFillBackground(false);
    SetBevelInner(bvNone);
    SetBevelOuter(bvRaised);
    SetBorderStyle(bsNone);
}

TVtXScrollBox::~TVtXScrollBox() = default;

void TVtXScrollBox::SetBackgroundBitmapfileName(const QString& value)
{
    if (value == fileName_)
        return;
    fileName_ = value;
    LoadBackground();
    viewport()->update();
}

void TVtXScrollBox::LoadBackground()
{
    if (fileName_.isEmpty()) {
        bitmap_.reset();
        return;
    }
    // A picture already loaded stays until the name is cleared.
    if (bitmap_)
        return;
    // LoadPictureFromFile can throw; the exception leaves the setter with fileName_ already
    // holding the new name.
    bitmap_ = std::make_unique<QPixmap>(QPixmap::fromImage(LoadPictureFromFile(fileName_)));
}

void TVtXScrollBox::SetBackgroundDrawStyle(dsMode value)
{
    if (drawStyle_ == value)
        return;
    drawStyle_ = value;
    viewport()->update();
}

TBevelCut TVtXScrollBox::BevelInner() const
{
    return FlatBevels() ? bvNone : bevelInner_;
}

void TVtXScrollBox::SetBevelInner(TBevelCut value)
{
    // With flat bevels on, the stored value itself becomes none, not just the reported one.
    bevelInner_ = FlatBevels() ? bvNone : value;
    UpdateFrame();
}

TBevelCut TVtXScrollBox::BevelOuter() const
{
    return FlatBevels() ? bvNone : bevelOuter_;
}

void TVtXScrollBox::SetBevelOuter(TBevelCut value)
{
    bevelOuter_ = FlatBevels() ? bvNone : value;
    UpdateFrame();
}

void TVtXScrollBox::SetBorderStyle(TBorderStyle value)
{
    borderStyle_ = NoBorders() ? bsNone : value;
    UpdateFrame();
}

void TVtXScrollBox::Loaded()
{
    if (!FlatBevels())
        return;
    // Flat bevels on now force both stored bevels to none, whatever was set before.
    bevelInner_ = bvNone;
    bevelOuter_ = bvNone;
    UpdateFrame();
}

void TVtXScrollBox::UpdateFrame()
{
    // A single border takes precedence over the bevels; otherwise the outer bevel decides the
    // frame, none or space giving no frame, and an inner bevel doubles the line width.
    if (borderStyle_ == bsSingle) {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        return;
    }
    const TBevelCut outer = BevelOuter();
    if (outer == bvNone || outer == bvSpace) {
        setFrameStyle(QFrame::NoFrame);
        return;
    }
    setFrameStyle(QFrame::Panel | (outer == bvRaised ? QFrame::Raised : QFrame::Sunken));
    setLineWidth(BevelInner() == bvNone ? 1 : 2);
}

void TVtXScrollBox::paintEvent(QPaintEvent* event)
{
    // The picture replaces the viewport's normal painting and is drawn in viewport coordinates, so
    // it does not move with the contents.
    if (!bitmap_) {
        QScrollArea::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    DrawBackgroundBitmap(bitmap_.get(), nullptr, nullptr, 0, 0, drawStyle_, viewport()->rect(), &painter);
}

void TVtXScrollBox::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    // The picture stands still while the contents move: repaint the whole box.
    if (bitmap_)
        viewport()->update();
}

void TVtXScrollBox::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        // A purely horizontal wheel turn keeps the default behaviour.
        QScrollArea::wheelEvent(event);
        return;
    }
    // One line per turn, whatever its size: away from the user up, towards the user down.
    verticalScrollBar()->triggerAction(delta > 0 ? QAbstractSlider::SliderSingleStepSub
                                                 : QAbstractSlider::SliderSingleStepAdd);
    event->accept();
}

// ---- Pickers ------------------------------------------------------------------------------------

std::unique_ptr<QPixmap> LoadBitmapFromResource(const QString& name)
{
    QPixmap pixmap = BitmapResource(name);
    // A null pixmap gives a null pointer; otherwise the caller owns the new copy.
    if (pixmap.isNull())
        return nullptr;
    return std::make_unique<QPixmap>(std::move(pixmap));
}

bool ExecuteOpenFileDialog(QString& fileName, const QString& title, const QString& filter,
                           const TPickerEvent& beforeExecute)
{
    TOpenDialog dialog;
    dialog.SetFilter(filter.isEmpty() ? VtCommonMessages::ALL_FILES_FILTER() : filter);
    dialog.SetTitle(title.isEmpty() ? VtCommonMessages::DEFAULT_DIALOG_TITLE() : title);
    if (!fileName.isEmpty()) {
        const QFileInfo info(fileName);
        // The folder is proposed only when fileName contains a "/", while its name and suffix are
        // proposed in any case.
        if (fileName.contains(u'/'))
            dialog.SetInitialDir(info.path());
        dialog.SetFileName(info.fileName());
        dialog.SetDefaultExt(info.suffix());
    }
    if (beforeExecute)
        beforeExecute(&dialog);
    if (!dialog.Execute())
        return false;
    // On cancel fileName is left unchanged.
    fileName = dialog.FileName();
    return true;
}

bool ExecuteColorDialog(TColor& color, QStringList* customColors, const TPickerEvent& beforeExecute)
{
    TColorDialog dialog;
    dialog.AnyColor = true;
    dialog.SetColor(color);
    if (customColors)
        dialog.SetCustomColors(*customColors);
    if (beforeExecute)
        beforeExecute(&dialog);
    if (!dialog.Execute())
        return false;
    color = dialog.Color();
    // The custom colours are written back only when the dialog is accepted.
    if (customColors)
        *customColors = dialog.CustomColors();
    return true;
}

}  // namespace corvix
