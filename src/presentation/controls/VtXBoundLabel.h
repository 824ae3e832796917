#pragma once

// The caption label every edit-like control keeps beside itself, the host protocol those controls
// follow, and the look settings all controls share.

#include "ControlHost.h"
#include "Graphics.h"
#include "VtClasses.h"

#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QRect>

class QPalette;

namespace corvix {

class TVtXBoundLabel : public QLabel {
    Q_OBJECT
    CORVIX_PUBLISHED(corvix::vtclasses_enums::TVtXLabelPosition, LabelPosition)
    CORVIX_PUBLISHED(int, LabelSpacing)
    CORVIX_PUBLISHED(bool, AutoSize)
public:
    // A label of the control (its owner), unnamed, not opaque.
    explicit TVtXBoundLabel(QWidget* owner);

    QWidget* Owner() const { return owner_; }
    TVtXLabelPosition LabelPosition() const { return labelPosition_; }
    void SetLabelPosition(TVtXLabelPosition value);
    int LabelSpacing() const { return labelSpacing_; }
    void SetLabelSpacing(int value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    // Added to the top of the three top positions.
    int TopOffSet = 0;

private:
    QPointer<QWidget> owner_;
    int labelSpacing_ = 1;
    TVtXLabelPosition labelPosition_ = lpTopLeft;
    bool autoSize_ = true;
};

// Places the label next to the control; nothing when either is null or the control has no parent.
void AdjustBoundLabel(TVtXBoundLabel* label, QWidget* control);
// Gives the label the new parent and the control's visibility.
void BoundLabelSetParent(TVtXBoundLabel* label, QWidget* newParent, QWidget* control);
// A caption that differs from the label's text is set and the label placed again.
void SetBoundLabelCaption(const QString& caption, TVtXBoundLabel* label, QWidget* control);
// A client-aligned control with a caption gives the caption room inside the bounds.
void AdjustBoundsForLabel(int& left, int& top, int& width, int& height, QWidget* control, TVtXBoundLabel* label);

// What every control with a bound label answers, whatever its base class: its label, made on the
// first use.
class TVtXBoundLabelHost {
public:
    virtual ~TVtXBoundLabelHost() = default;
    virtual TVtXBoundLabel* BoundLabel() const = 0;
};

// A control with a bound label (Base: a QWidget class): places the label as the control moves, is
// re-parented, shown or hidden, and publishes its text as "BoundCaption". ClientAdjust gives the
// caption room when the control is aligned to the client area. The label is made when first used
// (BoundLabel, or a caption that is not empty), so a control that shows no caption has none; once
// made it is kept until it goes, with the control or by itself.
template <class Base, bool ClientAdjust = false>
class TVtXBoundControl : public TControlHost<Base>, public TAlignBoundsAdjuster, public TVtXBoundLabelHost {
public:
    explicit TVtXBoundControl(QWidget* parent = nullptr) : TControlHost<Base>(parent) {}
    ~TVtXBoundControl() override { delete boundLabel_.data(); }

    TVtXBoundLabel* BoundLabel() const override
    {
        return labelMade_ ? boundLabel_.data() : const_cast<TVtXBoundControl*>(this)->MakeBoundLabel();
    }
    QString BoundCaption() const { return boundCaption_; }
    virtual void SetBoundCaption(const QString& value)
    {
        if (labelMade_ || !value.isEmpty())
            SetBoundLabelCaption(value, BoundLabel(), this);
        boundCaption_ = value;
    }

    void AdjustAlignedBounds(int& left, int& top, int& width, int& height) override
    {
        if (ClientAdjust)
            AdjustBoundsForLabel(left, top, width, height, this, boundLabel_);
    }

protected:
    // The label just made, before it is placed (a control sets its own offsets here).
    virtual void BoundLabelMade(TVtXBoundLabel* label) {}

    void BoundsChanged() override { AdjustBoundLabel(boundLabel_, this); }
    void ParentChanged() override
    {
        BoundLabelSetParent(boundLabel_, this->parentWidget(), this);
        AdjustBoundLabel(boundLabel_, this);
    }
    void VisibleChanged(bool visible) override
    {
        if (boundLabel_ && boundLabel_->parentWidget())
            boundLabel_->setVisible(visible);
    }

private:
    TVtXBoundLabel* MakeBoundLabel()
    {
        labelMade_ = true;
        boundLabel_ = new TVtXBoundLabel(this);
        BoundLabelMade(boundLabel_);
        if (this->parentWidget()) {
            BoundLabelSetParent(boundLabel_, this->parentWidget(), this);
            AdjustBoundLabel(boundLabel_, this);
        }
        return boundLabel_;
    }

    QPointer<TVtXBoundLabel> boundLabel_;
    QString boundCaption_;
    bool labelMade_ = false;
};

// The colour as the application's style paints it when a custom style is active, else unchanged.
TColor StyledSystemColor(TColor color);
// The application's style is not "windows".
bool IsCustomStyleActive();
// The colour of a grid's current row: $88FFFF when the info background is the standard pale yellow
// ($E1FFFF) or the window colour, else the info background. Fixed at start-up from the palette.
TColor CurrentRowColor();
TColor CalcCurrentRowColor(const QPalette& palette);
void InitializeCurrentRowColor();

bool FlatBevels();
void SetFlatBevels(bool value);
bool NoBorders();
void SetNoBorders(bool value);

// The measures of a font that size a cell.
struct TFontCellValues {
    int AverageCharWidth = 0;
    int Height = 0;
    int SystemBorderHeight = 1;
    int SystemFontHeight = 0;
    bool NewStyleControls = true;
};
void CalcFontCellMetrics(const TFontCellValues& values, bool ctl3D, int& charWidth, int& rowHeight);
void GetFontCellMetrics(const QFont& font, bool ctl3D, int& charWidth, int& rowHeight);
// The rectangle " " + text takes in the font (tabs expanded, "&" kept), from the rectangle's
// top-left corner.
void CalcTextRect(const QFont& font, const QString& text, QRect& rect);

}  // namespace corvix
