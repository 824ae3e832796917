#pragma once

// Single-line edits with a small push button inside their right edge. The button, Alt+Down or
// the short-cut key opens the picker of the edit's style: the calendar for dates, the clock for
// times, the file-open dialog, the folder browser or the colour dialog, or whatever the owner's
// OnButtonEditClick does. TVtXButtonEdit edits its own text through the style's edit mask;
// TVtXDBButtonEdit edits a field and writes picked values into it.

#include "DateTime.h"
#include "VtXButtonEditHost.h"
#include "VtXControls.h"
#include "VtXDBControls.h"

#include <QKeySequence>

#include <functional>

namespace corvix {

// The glyph of a style's button ("VTDATE", "VTTIME", ...), 10 pixels of it drawn.
QString ButtonEditGlyphName(TButtonEditStyle style);
// The style's edit mask of the plain edit (empty: none).
QString ButtonEditMask(TButtonEditStyle style);

// What the two edits share (Base: an edit class).
template <class Base>
class TButtonEditCore : public Base, public TVtXButtonEditHost {
public:
    using TNotifyEvent = std::function<void(QObject* sender)>;

    explicit TButtonEditCore(QWidget* parent = nullptr);

    TButtonEditStyle ButtonEditStyle() const override { return buttonEditStyle_; }
    virtual void SetButtonEditStyle(TButtonEditStyle value) { buttonEditStyle_ = value; }
    int ButtonWidth() const { return 17; }
    // The key (with its modifiers) that presses the button; F3 by default.
    QKeySequence ShortCut() const { return shortCut_; }
    void SetShortCut(const QKeySequence& value) { shortCut_ = value; }
    bool Collapsed() const { return collapsed_; }
    // Shows only the button: the width becomes ButtonWidth + 4 (+ 2 without the 3-D look).
    void SetCollapsed(bool value);
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool value);
    int CollapsedWidth() const { return ButtonWidth() + (ctl3D_ ? 4 : 2); }
    // The position and size; while collapsed the width is the collapsed width.
    void SetBounds(int left, int top, int width, int height);
    // The button's rectangle: the right ButtonWidth pixels, full height.
    QRect ButtonRect() const;
    bool ButtonPressed() const { return pressed_; }

    // Runs the button's action.
    virtual void ButtonClick() = 0;

    TNotifyEvent OnButtonEditClick;
    // Called with the file or colour dialog just before it runs.
    TNotifyEvent BeforeDialogExecute;

protected:
    // The colour a colour edit shows as its background; none while not known.
    virtual bool ShownColor(TColor& color) const = 0;
    // Delete or Backspace on a collapsed edit.
    virtual bool ClearCollapsed() = 0;
    void UpdateColorDisplay();
    // Runs the date and time pickers of the style; true when the style has one.
    bool OpenDropDown(TButtonEditStyle style);

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    TButtonEditStyle buttonEditStyle_ = besEllipsis;

private:
    QKeySequence shortCut_{Qt::Key_F3};
    bool collapsed_ = false;
    bool ctl3D_ = true;
    bool tracking_ = false;
    bool pressed_ = false;
};

class TVtXButtonEdit : public TButtonEditCore<TVtXMaskEdit> {
    Q_OBJECT
    CORVIX_PUBLISHED(double, DateTimeValue)
public:
    explicit TVtXButtonEdit(QWidget* parent = nullptr);

    // Stores the style and applies its edit mask at once.
    void SetButtonEditStyle(TButtonEditStyle value) override;
    // Only blanks and the date, time, thousands and decimal separators.
    bool isEmpty() const;
    bool isColorInput() const { return buttonEditStyle_ == besColor; }
    // Dates and times with a mask: every date style and besTime (not besTimeHHMMSS).
    bool isDateTimeInput() const;
    // The text as a date-time for a date-time input (0 when it does not convert or for another style).
    TDateTime DateTimeValue() const;
    void SetDateTimeValue(TDateTime value);
    void ButtonClick() override;

    bool CanChangeData() const override { return isEnabled(); }
    void SetPickedText(const QString& text) override;

protected:
    bool ShownColor(TColor& color) const override;
    bool ClearCollapsed() override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Leaving a date-time input: an empty one loses text and mask, another is written back in
    // the style's format (EConvertError, with the focus back here, when it does not convert).
    void ExitDateTime();
    bool exiting_ = false;
};

class TVtXDBButtonEdit : public TButtonEditCore<TVtXDBEdit> {
    Q_OBJECT
public:
    explicit TVtXDBButtonEdit(QWidget* parent = nullptr);

    // Only stores the style: the mask is the field's.
    void SetButtonEditStyle(TButtonEditStyle value) override;
    // A date or date-time field makes the style besDate.
    void SetDataField(const QString& value);
    // The dataset edits or inserts, or the data source edits by itself.
    bool CanChangeData() const override;
    // Puts the dataset in edit state when needed and assigns the value; EDatabaseError
    // ERR_NO_EDITING_DATASET when the data cannot change. Nothing without a field.
    void SetFieldValue(const QVariant& value);
    void ButtonClick() override;

    TField* HostField() const override { return Field(); }
    bool IsDataAware() const override { return true; }
    void SetPickedText(const QString& text) override;

protected:
    bool ShownColor(TColor& color) const override;
    bool ClearCollapsed() override;
    void DataChange() override;
};

// Registers the edits' and the clock's class names with the form translator.
void RegisterVtXButtonEdits();

}  // namespace corvix
