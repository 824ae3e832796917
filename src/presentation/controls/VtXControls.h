#pragma once

// The library's standard controls: edit-like controls with a bound caption, panels that follow the
// flat-panels and no-borders switches, a check box painting its own box, an image list filled from
// one strip bitmap, a list box read and written as one ";"-separated text.

#include "MaskEdit.h"
#include "Panels.h"
#include "VtXBoundLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>

class QToolBar;

namespace corvix {

class TVtXEdit : public TVtXBoundControl<QLineEdit> {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, BoundCaption)
    Q_PROPERTY(int OriginalColor MEMBER OriginalColor)
public:
    explicit TVtXEdit(QWidget* parent = nullptr);
    // Kept with the form; nothing depends on it.
    TColor OriginalColor = clWindow;
};

class TVtXComboBox : public TVtXBoundControl<QComboBox> {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, BoundCaption)
public:
    explicit TVtXComboBox(QWidget* parent = nullptr);
};

class TVtXListBox : public TVtXBoundControl<QListWidget, true> {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, BoundCaption)
    CORVIX_PUBLISHED(QString, TextDelimited)
public:
    explicit TVtXListBox(QWidget* parent = nullptr);
    // The items joined by ";" (leading empty items vanish); writing splits at each ";", keeping
    // empty pieces, and adds the rest when it is not empty.
    QString TextDelimited() const;
    void SetTextDelimited(const QString& value);

    // An owner-draw handler of the items; DefaultDrawItem draws an item the base way even while
    // one is set.
    using TDrawItemEvent = std::function<void(TVtXListBox*, int index, QPainter*, const QStyleOptionViewItem&)>;
    TDrawItemEvent OnDrawItem;
    void DefaultDrawItem(int index, QPainter* painter, const QStyleOptionViewItem& option);
};

class TVtXMemo : public TVtXBoundControl<QPlainTextEdit, true> {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, BoundCaption)
public:
    explicit TVtXMemo(QWidget* parent = nullptr);
};

// The base of the button edits.
class TVtXMaskEdit : public TVtXBoundControl<TMaskEdit> {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, BoundCaption)
public:
    explicit TVtXMaskEdit(QWidget* parent = nullptr);
};

class TVtXSpinEdit : public TVtXBoundControl<QSpinBox> {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, BoundCaption)
    Q_PROPERTY(int OriginalColor MEMBER OriginalColor)
public:
    explicit TVtXSpinEdit(QWidget* parent = nullptr);
    TColor OriginalColor = clWindow;
};

class TVtXLabel : public QLabel {
    Q_OBJECT
public:
    explicit TVtXLabel(QWidget* parent = nullptr);
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool value) { setAutoFillBackground(!value); }
};

// What the check box paints over its face: the box and, when checked or grayed, a three-pixel tick.
struct TCheckBoxPaintPlan {
    QRect Box;
    TColor BackgroundColor = clNone;  // the control colour the box area is cleared with
    TColor BoxColor = clNone;
    TColor OutlineColor = clNone;
    TColor TickColor = clNone;
    QList<QLine> TickLines;  // two segments for each of the three lines
};
// The plan for a client rectangle: box on the right when the text is left-justified (left to right)
// or right-justified (right to left), else on the left; the box as tall as a scroll-bar thumb.
TCheckBoxPaintPlan CheckBoxPaintPlan(const QRect& client, Qt::CheckState state, bool enabled, bool rightToLeft,
                                     bool leftJustified, TColor boxColor, TColor controlColor, int boxSize);

// Paints a check box's box, tick and caption the library's way; what it painted.
TCheckBoxPaintPlan PaintVtXCheckBox(QCheckBox* box, TColor boxColor, bool leftJustified);
// The size of a check box showing its caption: the measured caption and 16.
QSize VtXCheckBoxSize(const QCheckBox* box);

// A check box that sizes itself to its caption and paints its own box in BoxColor (silver when
// grayed) with a tick of three lines. Transparent ones do not fill their background.
class TVtXCheckBox : public QCheckBox {
    Q_OBJECT
    CORVIX_PUBLISHED(bool, AutoSize)
    CORVIX_PUBLISHED(bool, Transparent)
    CORVIX_PUBLISHED(int, BoxColor)
public:
    explicit TVtXCheckBox(QWidget* parent = nullptr);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool value);
    TColor BoxColor() const { return boxColor_; }
    void SetBoxColor(TColor value);
    // Box on the right (text left-justified) when true.
    bool LeftJustified() const { return leftJustified_; }
    void SetLeftJustified(bool value);
    // What the last paint drew.
    const TCheckBoxPaintPlan& LastPaint() const { return lastPaint_; }
    void AdjustSize();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    QSize sizeHint() const override;

private:
    bool autoSize_ = true;
    bool painting_ = false;
    bool leftJustified_ = false;
    TColor boxColor_ = clWindow;
    TCheckBoxPaintPlan lastPaint_;
};

class TVtXGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TVtXGroupBox(QWidget* parent = nullptr);
};

class TVtXRadioGroup : public TRadioGroup {
    Q_OBJECT
public:
    using TRadioGroup::TRadioGroup;
};

// Images of one size.
class TVtXImageList : public QObject {
    Q_OBJECT
public:
    explicit TVtXImageList(QObject* parent = nullptr, int width = 16, int height = 16);
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return int(images_.size()); }
    const QPixmap& Image(int index) const { return images_.at(index); }
    void Add(const QPixmap& image) { images_.append(image); }
    // Cuts a bitmap file into tiles of the list's size, row by row, each transparent where it has
    // the colour of its bottom-left pixel. EInvalidGraphic for a file that is no bitmap.
    void LoadImages(const QString& fileName);

private:
    int width_;
    int height_;
    QList<QPixmap> images_;
};

class TVtXControlBar : public TPanel {
    Q_OBJECT
public:
    using TPanel::TPanel;
};

// A panel following the switches: no bevels while flat panels are on, no border while no borders
// is on.
class TVtXPanel : public TPanel {
    Q_OBJECT
public:
    explicit TVtXPanel(QWidget* parent = nullptr);
    void SetBevelInner(TBevelCut value) override;
    void SetBevelOuter(TBevelCut value) override;
    void SetBorderStyle(TBorderStyle value) override;
};

// A panel in the highlight colours with a bold caption.
class TVtXTitle : public TVtXPanel {
    Q_OBJECT
public:
    explicit TVtXTitle(QWidget* parent = nullptr);
};

// The panel a control keeps inside itself ("SubPanel"): lowered, raising OnFontChange and
// OnCtl3DChange; while UpdatingControls it does not paint.
class TVtXSubPanel : public TVtXPanel {
    Q_OBJECT
public:
    explicit TVtXSubPanel(QObject* owner);
    bool UpdatingControls = false;
    std::function<void(QObject*)> OnFontChange;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A bar between aligned controls that resizes the control before it (left or above) by dragging,
// never to MinSize or less.
class TVtXSplitter : public QFrame {
    Q_OBJECT
public:
    explicit TVtXSplitter(QWidget* parent = nullptr);
    int MinSize = 30;
    bool AutoSnap = false;
    virtual bool CanResize(int& newSize);
    // The control the bar resizes.
    QWidget* Control() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint downAt_;
    int downSize_ = 0;
};

class TVtXPageControl : public QTabWidget {
    Q_OBJECT
public:
    using QTabWidget::QTabWidget;
};

// A list view following the switches that ignores left presses and double clicks on empty space.
class TVtXListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TVtXListView(QWidget* parent = nullptr);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut value) { bevelInner_ = FlatBevels() ? bvNone : value; }
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut value) { bevelOuter_ = FlatBevels() ? bvNone : value; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    TBorderStyle borderStyle_ = bsNone;
};

class TVtXStringGrid : public QTableWidget {
    Q_OBJECT
public:
    using QTableWidget::QTableWidget;
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    QObject* Object(int col, int row) const;
    void SetObject(int col, int row, QObject* object);
    // Empties the texts and objects of the rows from fromRow to the last; nothing past the last.
    void ClearRows(int fromRow);
};

// Sizes a tool bar to its buttons: twice its border, the widths of its buttons, and 4.
void AdjustToolBarWidth(QToolBar* toolBar);

// Registers the controls' class names with the form translator.
void RegisterVtXControls();

}  // namespace corvix
