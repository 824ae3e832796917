/*
 * Places a caption label beside its control and keeps look settings shared by all controls.
 * AdjustBoundLabel moves the label into the control's parent and sets its geometry from the
 * control's rectangle, the label's size, spacing and one of twelve positions; each setter of
 * TVtXBoundLabel calls it again with the owner. AdjustBoundsForLabel shrinks a client-aligned
 * control's bounds to make room for the caption. The rest holds module-wide flags, a lazily
 * computed current-row colour, and font-cell and text measurements.
 */
#include "VtXBoundLabel.h"

#include "Colors.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>

namespace corvix {

namespace {

bool flatBevels = false;
bool noBorders = false;
// clNone marks the colour as not yet computed; CurrentRowColor fills it on first use.
TColor currentRowColor = clNone;

bool IsTop(TVtXLabelPosition p)
{
    return p == lpTopLeft || p == lpTopCenter || p == lpTopRight;
}

bool IsBottom(TVtXLabelPosition p)
{
    return p == lpBottomLeft || p == lpBottomCenter || p == lpBottomRight;
}

bool IsLeft(TVtXLabelPosition p)
{
    return p == lpLeftTop || p == lpLeftMiddle || p == lpLeftBottom;
}

}  // namespace

TVtXBoundLabel::TVtXBoundLabel(QWidget* owner) : owner_(owner)
{
    // Not filled, so the parent's background shows through around the text.
    setAutoFillBackground(false);
}

void TVtXBoundLabel::SetLabelPosition(TVtXLabelPosition value)
{
    labelPosition_ = value;
    AdjustBoundLabel(this, owner_);
}

void TVtXBoundLabel::SetLabelSpacing(int value)
{
    labelSpacing_ = value;
    AdjustBoundLabel(this, owner_);
}

void TVtXBoundLabel::SetAutoSize(bool value)
{
    autoSize_ = value;
    if (value)
        adjustSize();
    AdjustBoundLabel(this, owner_);
}

void AdjustBoundLabel(TVtXBoundLabel* label, QWidget* control)
{
    if (!label || !control || !control->parentWidget())
        return;
    // The label is a sibling of the control; since setParent hides a widget, the control's
    // visibility is copied after re-parenting.
    if (label->parentWidget() != control->parentWidget()) {
        label->setParent(control->parentWidget());
        label->setVisible(IsControlVisible(control));
    }
    if (label->AutoSize())
        label->resize(label->sizeHint());
    const int w = label->width(), h = label->height();
    const int l = control->x(), t = control->y(), cw = control->width(), ch = control->height();
    const int s = label->LabelSpacing();
    const TVtXLabelPosition p = label->LabelPosition();
    int left = 0, top = 0;
    switch (p) {
    // Control at (100, 50), 120x20, label 40x15, spacing 1: lpTopLeft gives (100, 34);
    // lpLeftMiddle gives left 100-1-40 = 59, top 50+10-7 = 53.
    case lpTopLeft: left = l, top = t - s - h; break;
    case lpTopCenter: left = l + cw / 2 - w / 2, top = t - s - h; break;
    case lpTopRight: left = l + cw - w, top = t - s - h; break;
    case lpBottomLeft: left = l, top = t + ch + s; break;
    case lpBottomCenter: left = l + cw / 2 - w / 2, top = t + ch + s; break;
    case lpBottomRight: left = l + cw - w, top = t + ch + s; break;
    case lpLeftTop: left = l - s - w, top = t; break;
    case lpLeftMiddle: left = l - s - w, top = t + ch / 2 - h / 2; break;
    case lpLeftBottom: left = l - s - w, top = t + ch - h; break;
    case lpRightTop: left = l + cw + s, top = t; break;
    case lpRightMiddle: left = l + cw + s, top = t + ch / 2 - h / 2; break;
    case lpRightBottom: left = l + cw + s, top = t + ch - h; break;
    }
    // The text aligns towards the control's side: right-aligned in the left positions so it ends
    // next to the control.
    if (label->AutoSize()) {
        Qt::Alignment alignment = Qt::AlignLeft;
        if (p == lpTopCenter || p == lpBottomCenter)
            alignment = Qt::AlignHCenter;
        else if (p == lpTopRight || p == lpBottomRight || IsLeft(p))
            alignment = Qt::AlignRight;
        label->setAlignment(alignment | Qt::AlignVCenter);
    }
    // Added after the position is worked out, and only for the three top positions.
    if (IsTop(p))
        top += label->TopOffSet;
    label->setGeometry(left, top, w, h);
}

void BoundLabelSetParent(TVtXBoundLabel* label, QWidget* newParent, QWidget* control)
{
    if (!label || !control)
        return;
    label->setParent(newParent);
    // A null parent leaves the label hidden.
    label->setVisible(newParent && IsControlVisible(control));
}

void SetBoundLabelCaption(const QString& caption, TVtXBoundLabel* label, QWidget* control)
{
    // An unchanged caption skips the text update and the new layout.
    if (!label || !control || label->text() == caption)
        return;
    label->setText(caption);
    AdjustBoundLabel(label, control);
}

void AdjustBoundsForLabel(int& left, int& top, int& width, int& height, QWidget* control, TVtXBoundLabel* label)
{
    // Only client-aligned controls with a non-empty caption give up room.
    if (!label || !control || ControlAlign(control) != alClient || label->text().isEmpty())
        return;
    // With AutoSize the size hint is used, since the label's current size may not match its text
    // yet.
    const QSize size = label->AutoSize() ? label->sizeHint() : label->size();
    const int a = size.height() + label->LabelSpacing();
    const int b = size.width() + label->LabelSpacing();
    const TVtXLabelPosition p = label->LabelPosition();
    // A label 15 high with spacing 1 takes a = 16: a top label moves the top down 16 and shrinks
    // the height 16, a bottom one only shrinks the height, right positions shrink only the width.
    if (IsTop(p)) {
        top += a;
        height -= a;
    } else if (IsBottom(p)) {
        height -= a;
    } else if (IsLeft(p)) {
        left += b;
        width -= b;
    } else {
        width -= b;
    }
}

bool IsCustomStyleActive()
{
    const QStyle* style = QApplication::style();
    // A null style counts as not custom; the name compares without regard to case.
    return style && style->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0;
}

TColor StyledSystemColor(TColor color)
{
    return IsCustomStyleActive() ? ColorToRGB(color) : color;
}

TColor CalcCurrentRowColor(const QPalette& palette)
{
    const TColor infoBk = ColorToRGB(clInfoBk, &palette);
    if (infoBk == 0xE1FFFF || infoBk == ColorToRGB(clWindow, &palette))
        return 0x88FFFF;
    return clInfoBk;
}

void InitializeCurrentRowColor()
{
    // Cached until called again, so a later palette change does not alter the colour by itself.
    currentRowColor = CalcCurrentRowColor(QApplication::palette());
}

TColor CurrentRowColor()
{
    if (currentRowColor == clNone)
        InitializeCurrentRowColor();
    return currentRowColor;
}

bool FlatBevels()
{
    return flatBevels;
}

void SetFlatBevels(bool value)
{
    flatBevels = value;
}

bool NoBorders()
{
    return noBorders;
}

void SetNoBorders(bool value)
{
    noBorders = value;
}

void CalcFontCellMetrics(const TFontCellValues& values, bool ctl3D, int& charWidth, int& rowHeight)
{
    // Average width 7 gives 9. New style, height 16, border 1: 24 with ctl3D, 22 without; old
    // style adds 4 times the border and a quarter of the smaller of system-font and font height.
    charWidth = values.AverageCharWidth + 2;
    if (values.NewStyleControls)
        rowHeight = values.Height + values.SystemBorderHeight * (ctl3D ? 8 : 6);
    else
        rowHeight = values.Height + 4 * values.SystemBorderHeight + qMin(values.SystemFontHeight, values.Height) / 4;
}

void GetFontCellMetrics(const QFont& font, bool ctl3D, int& charWidth, int& rowHeight)
{
    const QFontMetrics metrics(font);
    TFontCellValues values;
    values.AverageCharWidth = metrics.averageCharWidth();
    values.Height = metrics.height();
    // The border height and new-style flag keep their defaults of 1 and true.
    values.SystemFontHeight = QFontMetrics(QApplication::font()).height();
    CalcFontCellMetrics(values, ctl3D, charWidth, rowHeight);
}

void CalcTextRect(const QFont& font, const QString& text, QRect& rect)
{
    // The 32767 box is large enough that the text measures unclipped; the leading space adds one
    // space's width.
    const QRect measured = QFontMetrics(font).boundingRect(QRect(rect.topLeft(), QSize(32767, 32767)),
                                                           Qt::TextExpandTabs, QLatin1Char(' ') + text);
    rect = QRect(rect.topLeft(), measured.size());
}

}  // namespace corvix
