#pragma once

// The data grid: a grid painted by itself over a data source's records. The rows it shows are
// the buffer window of its data link (one buffer per visible row), so painting and scrolling
// cost the visible rows whatever the dataset's size. Cells are drawn into a paint plan (fills,
// texts, lines, check boxes) that the widget then draws and that tests can read.

#include "Graphics.h"
#include "Panels.h"
#include "db/DataSource.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QListWidget;
class QToolButton;

namespace corvix {

class TDBGrid;
class TColumn;

enum TDBGridOption {
    dgEditing = 0x1,
    dgAlwaysShowEditor = 0x2,
    dgTitles = 0x4,
    dgIndicator = 0x8,
    dgColumnResize = 0x10,
    dgColLines = 0x20,
    dgRowLines = 0x40,
    dgTabs = 0x80,
    dgRowSelect = 0x100,
    dgAlwaysShowSelection = 0x200,
    dgConfirmDelete = 0x400,
    dgCancelOnExit = 0x800,
    dgMultiSelect = 0x1000,
    dgTitleClick = 0x2000,
    dgTitleHotTrack = 0x4000
};
Q_DECLARE_FLAGS(TDBGridOptions, TDBGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridOptions)

enum TGridDrawStateFlag { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

// number × numerator / denominator, rounded half away from zero; -1 for a zero denominator.
int MulDiv(int number, int numerator, int denominator);

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TDBGridColumnsState { csDefault, csCustomized };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// A cell of the grid: column (the indicator column is 0 when shown) and row (the title row is 0
// when shown); -1 outside the cells.
struct TGridCoord {
    int X = -1;
    int Y = -1;
};

// One step of a grid's painting.
struct TGridPaintItem {
    enum TKind { pkFill, pkText, pkLine, pkCheckBox };
    TKind Kind = pkFill;
    int Col = -1;  // the cell being drawn, -1 for the grid's own lines and background
    int Row = -1;
    QRect Rect;       // fill, text clip and check box
    QPoint From, To;  // line
    QString Text;
    TColor Color = clNone;  // fill brush, text colour, line pen
    Qt::Alignment Alignment = Qt::AlignLeft;
    TCheckBoxState CheckState = cbUnchecked;
    bool Enabled = true;
    bool Bold = false;
};

// What a grid's cell drawing writes on: the brush, pen and font colour of the moment, and the
// steps drawn with them.
class TGridCanvas {
public:
    TColor BrushColor = clWindow;
    bool BrushClear = false;
    TColor PenColor = clWindowText;
    TColor FontColor = clWindowText;
    bool FontBold = false;

    void FillRect(const QRect& rect);
    // The text inside the rectangle (which is filled first), `margin` pixels from its edges.
    void TextRect(const QRect& rect, const QString& text, TAlignment alignment, int margin = 2);
    void MoveTo(int x, int y) { penPos_ = QPoint(x, y); }
    void LineTo(int x, int y);
    void DrawCheckBox(const QRect& rect, TCheckBoxState state, bool enabled);
    void SetCell(int col, int row)
    {
        col_ = col;
        row_ = row;
    }
    const std::vector<TGridPaintItem>& Items() const { return items_; }
    void Clear() { items_.clear(); }

private:
    TGridPaintItem& Add(TGridPaintItem::TKind kind);
    std::vector<TGridPaintItem> items_;
    QPoint penPos_;
    int col_ = -1;
    int row_ = -1;
};

class TColumnTitle {
public:
    explicit TColumnTitle(TColumn* column) : column_(column) {}
    // The caption set, else the field's display label, else the field name.
    QString Caption() const;
    void SetCaption(const QString& value);
    bool IsCaptionStored() const { return !caption_.isNull(); }
    TAlignment Alignment() const;
    void SetAlignment(TAlignment value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);

private:
    TColumn* column_;
    QString caption_;
    TAlignment alignment_ = taLeftJustify;
    bool alignmentSet_ = false;
    TColor color_ = clBtnFace;
};

class TColumn {
public:
    TColumn(TDBGrid* grid, bool stored);
    ~TColumn();
    TDBGrid* Grid() const { return grid_; }
    int Index() const;
    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& value);
    // The dataset's field of that name (the field given to SetField without a name); null when
    // the grid has no active dataset or no such field.
    TField* Field() const;
    void SetField(TField* field);
    TColumnTitle* Title() { return &title_; }
    const TColumnTitle* Title() const { return &title_; }
    // The width set, else one from the field's display width and the title, else 64.
    int Width() const;
    void SetWidth(int value);
    int DefaultWidth() const;
    // Whether the user gave the width by dragging the edge of the column's title.
    bool SizedByUser() const { return sizedByUser_; }
    void SetSizedByUser(bool value) { sizedByUser_ = value; }
    bool Visible() const;
    void SetVisible(bool value);
    // The alignment set, else the field's.
    TAlignment Alignment() const;
    void SetAlignment(TAlignment value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    QStringList PickList() const { return pickList_; }
    void SetPickList(const QStringList& value) { pickList_ = value; }
    int DropDownRows() const { return dropDownRows_; }
    void SetDropDownRows(int value) { dropDownRows_ = value; }
    // Made by the grid from the fields (false) or by its user (true).
    bool IsStored() const { return stored_; }

private:
    friend class TDBGridColumns;
    friend class TColumnTitle;
    friend class TDBGrid;
    void Changed();
    TDBGrid* grid_;
    bool stored_;
    QString fieldName_;
    mutable QPointer<TField> field_;
    TColumnTitle title_;
    int width_ = -1;
    bool sizedByUser_ = false;
    std::optional<bool> visible_;
    std::optional<TAlignment> alignment_;
    TColor color_ = clWindow;
    std::optional<bool> readOnly_;
    QStringList pickList_;
    int dropDownRows_ = 7;
};

// The grid's columns: made from the visible fields (csDefault) or by its user (csCustomized).
class TDBGridColumns {
public:
    explicit TDBGridColumns(TDBGrid* grid) : grid_(grid) {}
    ~TDBGridColumns();
    TDBGrid* Grid() const { return grid_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TColumn* operator[](int index) const { return items_.at(index).get(); }
    TColumn* Items(int index) const { return items_.at(index).get(); }
    // A new column set by the user: the columns become customised.
    TColumn* Add();
    void Clear();
    void Delete(int index);
    // Moves the column at fromIndex to toIndex; the columns between shift one place towards
    // fromIndex.
    void Move(int fromIndex, int toIndex);
    TDBGridColumnsState State() const;
    // Empties the columns and lets the grid make them from the fields again.
    void RebuildColumns();
    int IndexOf(const TColumn* column) const;

private:
    friend class TDBGrid;
    TColumn* AddDefault();
    TDBGrid* grid_;
    std::vector<std::unique_ptr<TColumn>> items_;
};

// The selected rows of a multi-select grid: bookmarks kept in the dataset's order.
class TBookmarkList {
public:
    explicit TBookmarkList(TDBGrid* grid) : grid_(grid) {}
    int Count() const { return static_cast<int>(items_.size()); }
    const TBookmark& Items(int index) const { return items_.at(index); }
    const TBookmark& operator[](int index) const { return items_.at(index); }
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool value);
    // True when the bookmark is in the list (binary search in the dataset's order).
    bool Find(const TBookmark& bookmark, int& index) const;
    bool IndexOf(const TBookmark& bookmark) const;
    void Clear();

private:
    TDBGrid* grid_;
    std::vector<TBookmark> items_;
};

using TDrawColumnCellEvent =
    std::function<void(TDBGrid* sender, const QRect& rect, int dataCol, TColumn* column, TGridDrawState state)>;
using TDBGridClickEvent = std::function<void(TColumn* column)>;
using TGridNotifyEvent = std::function<void(TDBGrid* sender)>;

class TDBGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    TDataLink* DataLink() const;
    TDBGridColumns& Columns() { return columns_; }
    const TDBGridColumns& Columns() const { return columns_; }
    TDBGridOptions Options() const { return options_; }
    void SetOptions(TDBGridOptions value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    virtual void SetBorderStyle(TBorderStyle value);
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int value);
    TGridCanvas& Canvas() { return canvas_; }

    // 1 with the indicator column, else 0.
    int IndicatorOffset() const { return options_.testFlag(dgIndicator) ? 1 : 0; }
    int TitleOffset() const { return options_.testFlag(dgTitles) ? 1 : 0; }
    // The first data column shown (grid column index).
    int LeftCol() const { return leftCol_; }
    void SetLeftCol(int value);
    // The data rows the grid shows whole.
    int VisibleRowCount() const;
    // The selected column, as an index into Columns.
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int value);
    TField* SelectedField() const;
    void SetSelectedField(TField* field);
    TBookmarkList& SelectedRows() { return selectedRows_; }
    TGridCoord MouseCoord(int x, int y) const;
    // The cell's rectangle in the viewport; empty when the cell is not shown.
    QRect CellRect(int col, int row) const;
    // The grid row (title offset included) of the data link's active record.
    int Row() const;

    bool EditorMode() const;
    void SetEditorMode(bool value);
    QLineEdit* InplaceEditor() const { return editor_; }
    // The drop-down of a column with a pick list: the button shown in the in-place editor and the
    // list it opens (Alt+Down or F4 in the editor), at most DropDownRows rows high. Choosing an
    // entry writes it to the field; Esc closes the list unchanged.
    QToolButton* DropDownButton() const { return dropDownButton_; }
    QListWidget* PickListBox() const { return pickList_; }
    void DropDown();
    void CloseUp(bool accept);

    // Scales the grid by multiplier/divider (a change of the screen's scale).
    void ScaleBy(int multiplier, int divider);

    // Rebuilds the field map and the columns after a change of the fields or columns; held back
    // while the layout is locked.
    void BeginLayout();
    void EndLayout();
    bool LayoutLocked() const { return layoutLock_ > 0; }
    void LayoutChanged();

    // The paint plan of the cells shown now, as paintEvent draws it.
    const std::vector<TGridPaintItem>& PaintPlan();
    // The last fill of a cell in the plan made last (the colour it is shown with); clNone when
    // the cell was not filled.
    TColor CellBrush(int col, int row) const;

    void DefaultDrawColumnCellAt(const QRect& rect, int dataCol, TColumn* column, TGridDrawState state)
    {
        DefaultDrawColumnCell(rect, dataCol, column, state);
    }

    TDrawColumnCellEvent OnDrawColumnCell;
    TDBGridClickEvent OnCellClick;
    TDBGridClickEvent OnTitleClick;
    TGridNotifyEvent OnColEnter;
    TGridNotifyEvent OnColExit;
    TGridNotifyEvent OnDblClick;
    // Changes of a column or title property (a column's width included).
    std::function<void()> OnColumnsChanged;
    // Asks before Ctrl+Delete deletes the current record (with dgConfirmDelete); by default the
    // confirmation message through the dialog runner.
    std::function<bool()> ConfirmDelete;

protected:
    // The steps descendants may override.
    virtual void DefineFieldMap();
    virtual void DrawCell(int col, int row, const QRect& rect, TGridDrawState state);
    virtual void DrawColumnCell(const QRect& rect, int dataCol, TColumn* column, TGridDrawState state);
    virtual void DefaultDrawColumnCell(const QRect& rect, int dataCol, TColumn* column, TGridDrawState state);
    virtual void CellClick(TColumn* column);
    virtual void TitleClick(TColumn* column);
    virtual void ColEnter();
    virtual void ColExit();
    virtual void DblClick();
    virtual void ColWidthsChanged();
    virtual bool CanEditShow();
    virtual bool CanEditModify();
    // Key handlers: KeyDown with the key code, KeyPress with the character typed (set to a null
    // character to swallow it), KeyUp on release.
    virtual void KeyDown(int& key, Qt::KeyboardModifiers shift);
    virtual void KeyPress(QChar& key);
    virtual void KeyUp(int& key, Qt::KeyboardModifiers shift);
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    virtual void LinkActive(bool value);
    // Scales what the grid sizes itself: the row height set.
    virtual void ChangeScale(int multiplier, int divider);
    // True for the data cells' rectangle of the cell being drawn (while DrawCell runs).
    bool DrawingData() const { return drawingData_; }
    // True while MouseDown runs for the second press of a double click.
    bool DoubleClicking() const { return doubleClicking_; }
    TColumn* ColumnOfGridCol(int col) const;
    int GridColOfColumn(int index) const { return index + IndicatorOffset(); }
    void InvalidateGrid();
    // Writes the editor's text to the selected field and closes it.
    void UpdateData();
    void HideEditor();
    void ShowEditor(const QString& text = QString(), bool replace = false);
    // Keeps the open editor over its cell when the columns move; a cell out of sight has its text
    // written to the field and the editor closed.
    void PlaceEditor();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TGridDataLink;
    friend class TGridDataLink;
    friend class TColumn;
    friend class TDBGridColumns;
    void ColumnsChanged();
    void ColumnMoved(int fromIndex, int toIndex);
    void DataChanged();
    // The control of a field asked for (the field's FocusControl): a grid that edits the field's
    // column selects it, takes the focus and opens the editor, and the field is taken (set to null).
    void FocusField(TField** field);
    void Scrolled();
    void UpdateRowCount();
    void UpdateScrollBars();
    void OnVerticalAction(int action);
    void OnHorizontalValue(int value);
    void MoveCol(int index, int direction);
    void MoveBy(int distance);
    void DrawIndicator(int row, const QRect& rect);
    void DrawGridLines();
    int ColumnLeft(int col) const;
    int ColumnWidthAt(int col) const;
    // The rightmost column the view may start at: the columns from it on fill the view, so that
    // columns that fit are never scrolled out of it.
    int LastLeftCol() const;
    int TitleHeight() const;
    int ResizeEdgeAt(int x, int y) const;
    // The grid column whose title is under the point; -1 elsewhere (the indicator's title too).
    int TitleColAt(int x, int y) const;
    void DrawMoveMarker();
    void EndColumnMove();
    // Runs a step of an event handler: an error reaches the application's error handler and
    // stays inside the handler.
    static bool Guarded(const std::function<void()>& step);
    void InsertRecord();
    void DeleteRecord();
    TColumn* SelectedColumn() const;
    bool PickListEvent(QEvent* event);

    std::unique_ptr<TGridDataLink> dataLink_;
    TDBGridColumns columns_;
    TBookmarkList selectedRows_;
    TGridCanvas canvas_;
    TDBGridOptions options_ = TDBGridOptions(dgEditing) | dgTitles | dgIndicator | dgColumnResize | dgColLines |
                              dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit | dgTitleClick | dgTitleHotTrack;
    TScrollStyle scrollBars_ = ssBoth;
    TBorderStyle borderStyle_ = bsSingle;
    int defaultRowHeight_ = 0;
    int leftCol_ = 0;
    int selectedIndex_ = 0;
    int layoutLock_ = 0;
    bool layoutPending_ = false;
    bool readOnly_ = false;
    bool drawingData_ = false;
    bool doubleClicking_ = false;
    bool updatingScrollBars_ = false;
    TGridCoord pressedCell_;
    int resizingCol_ = -1;
    int resizeStartX_ = 0;
    int resizeStartWidth_ = 0;
    // A column whose title is pressed (grid column), moved once dragged sideways (moving_) to
    // the title it is released over (moveTarget_, -1 outside the titles).
    int movingCol_ = -1;
    int moveStartX_ = 0;
    bool moving_ = false;
    int moveTarget_ = -1;
    QLineEdit* editor_ = nullptr;
    QToolButton* dropDownButton_ = nullptr;
    QListWidget* pickList_ = nullptr;
};

// "Delete the current record?" answered OK: the question a grid asks before Ctrl+Delete.
bool ConfirmRecordDelete();

}  // namespace corvix
