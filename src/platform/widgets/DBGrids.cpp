/*
 * Shows the records buffered by a data link as a grid on a Qt scroll area: one row per record, one
 * column per TColumn, with an optional title row and indicator column. Painting has two phases.
 * PaintPlan records fill, text, line and checkbox items on a TGridCanvas, and paintEvent replays
 * that list with a QPainter. The columns are rebuilt from the dataset's visible fields on each
 * layout change until a user adds a stored column, which makes them customized. Keys, clicks and
 * scroll-bar actions become dataset moves, column selection, in-place editing in a QLineEdit with
 * a pick-list popup, and row marks kept as a sorted bookmark list. Steps that call into fields,
 * the dataset or user handlers run inside Guarded.
 */
#include "DBGrids.h"

#include "Application.h"
#include "Colors.h"
#include "MessageForms.h"
#include "Object.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace corvix {

namespace {

// Pixel width of the indicator column. ColumnWidthAt returns it for every grid column left of the
// data columns.
constexpr int kIndicatorWidth = 11;
// Width used by a column that has no field, or no grid to measure its font.
constexpr int kDefaultColWidth = 64;
// Pen color for lines between data cells; lines of fixed cells use clBtnShadow instead.
constexpr TColor kDataLineColor = 0xC0C0C0;

// Only right and center map to their own flags; taLeftJustify and any other value give
// Qt::AlignLeft.
Qt::Alignment QtAlignment(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// The count of the records when the dataset numbers the records it shows and the current one has
// its number, else 0: a filtered dataset that keeps the numbers of all its records is not asked to
// count those its filter lets through at every move.
int NumberedCount(const TDataSet* dataSet)
{
    if (!dataSet->IsSequenced() || dataSet->RecNo() <= 0)
        return 0;
    return dataSet->RecordCount();
}

}  // namespace

// Multiplies and divides in double, then rounds half away from zero, so number * numerator never
// overflows an int midway. MulDiv(20, 3, 2) is 30 and MulDiv(5, 1, 2) is 3. A zero denominator
// gives -1.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    return static_cast<int>(std::lround(static_cast<double>(number) * numerator / denominator));
}

// =============================================================================================
// TGridCanvas

TGridPaintItem& TGridCanvas::Add(TGridPaintItem::TKind kind)
{
    // Each item takes the cell last set by SetCell, so CellBrush can find a cell's fills later.
    // The returned reference points into a vector and is good only until the next item is added.
    TGridPaintItem& item = items_.emplace_back();
    item.Kind = kind;
    item.Col = col_;
    item.Row = row_;
    return item;
}

void TGridCanvas::FillRect(const QRect& rect)
{
    // A clear brush records nothing, so text drawn with TextRect lands on whatever the cell
    // already shows.
    if (BrushClear)
        return;
    TGridPaintItem& item = Add(TGridPaintItem::pkFill);
    item.Rect = rect;
    item.Color = BrushColor;
}

// The fill is recorded before the text, so the text paints over it; empty text leaves just the
// fill. The margin narrows both sides: a rect from x 10 to 73 with margin 2 puts the text between
// 12 and 71, centered vertically.
void TGridCanvas::TextRect(const QRect& rect, const QString& text, TAlignment alignment, int margin)
{
    FillRect(rect);
    if (text.isEmpty())
        return;
    TGridPaintItem& item = Add(TGridPaintItem::pkText);
    item.Rect = rect.adjusted(margin, 0, -margin, 0);
    item.Text = text;
    item.Color = FontColor;
    item.Alignment = QtAlignment(alignment) | Qt::AlignVCenter;
    item.Bold = FontBold;
}

// Draws from the pen position left by MoveTo or the previous LineTo and moves the pen to the end,
// so successive LineTo calls chain into a polyline.
void TGridCanvas::LineTo(int x, int y)
{
    TGridPaintItem& item = Add(TGridPaintItem::pkLine);
    item.From = penPos_;
    item.To = QPoint(x, y);
    item.Color = PenColor;
    penPos_ = item.To;
}

// The box is drawn later by paintEvent through the widget style, with the state and enabled flag
// kept here.
void TGridCanvas::DrawCheckBox(const QRect& rect, TCheckBoxState state, bool enabled)
{
    TGridPaintItem& item = Add(TGridPaintItem::pkCheckBox);
    item.Rect = rect;
    item.CheckState = state;
    item.Enabled = enabled;
}

// =============================================================================================
// Columns

QString TColumnTitle::Caption() const
{
    // A null caption_ means none was given; an empty but non-null caption is a deliberate blank
    // title and is returned as is. Otherwise the field's display label is used, then the bare
    // field name.
    if (!caption_.isNull())
        return caption_;
    if (TField* field = column_->Field())
        return field->DisplayLabel();
    return column_->FieldName();
}

void TColumnTitle::SetCaption(const QString& value)
{
    // The null check lets SetCaption("") take effect on a title that had no caption. A null value
    // is stored as an empty non-null string, so the title stops following the field afterwards.
    if (value == caption_ && !caption_.isNull())
        return;
    caption_ = value.isNull() ? QStringLiteral("") : value;
    column_->Changed();
}

TAlignment TColumnTitle::Alignment() const
{
    return alignment_;
}

void TColumnTitle::SetAlignment(TAlignment value)
{
    // alignmentSet_ marks the alignment as given, so the first call notifies even when the value
    // equals the current one.
    if (alignmentSet_ && value == alignment_)
        return;
    alignment_ = value;
    alignmentSet_ = true;
    column_->Changed();
}

void TColumnTitle::SetColor(TColor value)
{
    if (value == color_)
        return;
    color_ = value;
    column_->Changed();
}

// stored is true for columns the user adds through Add and false for those AddDefault makes from
// fields; TDBGridColumns::State reads it off the first column.
TColumn::TColumn(TDBGrid* grid, bool stored) : grid_(grid), stored_(stored), title_(this) {}

TColumn::~TColumn() = default;

int TColumn::Index() const
{
    // -1 once the grid has cleared grid_ in its destructor.
    return grid_ ? grid_->Columns().IndexOf(this) : -1;
}

void TColumn::SetFieldName(const QString& value)
{
    if (value == fieldName_)
        return;
    fieldName_ = value;
    // Drops the cached field so Field() looks it up again under the new name.
    field_ = nullptr;
    Changed();
}

TField* TColumn::Field() const
{
    // Resolved lazily and cached. While the dataset is missing or inactive nothing is cached, so
    // the lookup is retried on the next call. A cached pointer stays until SetFieldName, SetField
    // or DefineFieldMap clears it.
    if (!field_ && !fieldName_.isEmpty() && grid_) {
        TDataSet* dataSet = grid_->DataLink()->DataSet();
        if (dataSet && dataSet->Active())
            field_ = dataSet->FindField(fieldName_);
    }
    return field_;
}

void TColumn::SetField(TField* field)
{
    field_ = field;
    fieldName_ = field ? field->FieldName() : QString();
    Changed();
}

int TColumn::Width() const
{
    // A negative width_ stands for no width given; the column then takes its default width.
    return width_ >= 0 ? width_ : DefaultWidth();
}

int TColumn::DefaultWidth() const
{
    TField* field = Field();
    if (!field || !grid_)
        return kDefaultColWidth;
    const QFontMetrics metrics(grid_->font());
    // With DisplayWidth 10 and a '0' glyph 7 pixels wide this is 74; with titles shown, a 90-pixel
    // caption widens it to 94.
    int width = field->DisplayWidth() * metrics.horizontalAdvance(u'0') + 4;
    if (grid_->Options().testFlag(dgTitles))
        width = std::max(width, metrics.horizontalAdvance(title_.Caption()) + 4);
    return width;
}

void TColumn::SetWidth(int value)
{
    if (value == width_)
        return;
    width_ = value;
    Changed();
}

bool TColumn::Visible() const
{
    // visible_ is optional: while unset the column follows its field's Visible, and a column
    // without a field is visible.
    if (visible_)
        return *visible_;
    TField* field = Field();
    return field ? field->Visible() : true;
}

void TColumn::SetVisible(bool value)
{
    if (visible_ && *visible_ == value)
        return;
    visible_ = value;
    Changed();
}

TAlignment TColumn::Alignment() const
{
    // Unset, the alignment follows the field; a column without a field is left-justified.
    if (alignment_)
        return *alignment_;
    TField* field = Field();
    return field ? field->Alignment() : taLeftJustify;
}

void TColumn::SetAlignment(TAlignment value)
{
    if (alignment_ && *alignment_ == value)
        return;
    alignment_ = value;
    Changed();
}

void TColumn::SetColor(TColor value)
{
    if (value == color_)
        return;
    color_ = value;
    Changed();
}

bool TColumn::ReadOnly() const
{
    // Unset, the column is as read-only as its field; without a field it is editable.
    if (readOnly_)
        return *readOnly_;
    TField* field = Field();
    return field ? field->ReadOnly() : false;
}

void TColumn::SetReadOnly(bool value)
{
    // Unlike the other setters, this one notifies even when the value does not change.
    readOnly_ = value;
    Changed();
}

void TColumn::Changed()
{
    // Every column setter reports here; the grid ignores the report while a layout holds its lock.
    if (grid_)
        grid_->ColumnsChanged();
}

TDBGridColumns::~TDBGridColumns()
{
    grid_ = nullptr;
}

TColumn* TDBGridColumns::Add()
{
    // The user's first column replaces the ones made from the fields.
    if (State() == csDefault)
        items_.clear();
    // The new column is stored, so State() turns csCustomized and DefineFieldMap stops rebuilding
    // the list from the fields.
    items_.push_back(std::make_unique<TColumn>(grid_, true));
    if (grid_)
        grid_->LayoutChanged();
    return items_.back().get();
}

TColumn* TDBGridColumns::AddDefault()
{
    // No layout notice: DefineFieldMap calls this while it builds the list, and the column it
    // makes is not stored.
    items_.push_back(std::make_unique<TColumn>(grid_, false));
    return items_.back().get();
}

void TDBGridColumns::Clear()
{
    if (items_.empty())
        return;
    // An already empty list changes nothing, so no layout runs.
    items_.clear();
    if (grid_)
        grid_->LayoutChanged();
}

void TDBGridColumns::Delete(int index)
{
    // The index is not checked; it must name an existing column.
    items_.erase(items_.begin() + index);
    if (grid_)
        grid_->LayoutChanged();
}

void TDBGridColumns::Move(int fromIndex, int toIndex)
{
    if (fromIndex == toIndex)
        return;
    // Columns made from the fields follow the fields' order: the moved column's field takes the
    // place of the field of the column it goes to, so the order stays when they are made again.
    TField* moved = nullptr;
    int fieldIndex = -1;
    // Only columns made from fields are tied to field order, and only while the link is active;
    // customized columns just move.
    if (grid_ && State() == csDefault && grid_->DataLink()->Active())
        if (TField* target = items_[toIndex]->Field()) {
            moved = items_[fromIndex]->Field();
            fieldIndex = target->Index();
        }
    const auto from = items_.begin() + fromIndex;
    const auto to = items_.begin() + toIndex;
    // Moving index 1 to 3 in A B C D E rotates B..D into A C D B E; moving 3 to 1 rotates B..D
    // into A D B C E.
    if (fromIndex < toIndex)
        std::rotate(from, from + 1, to + 1);
    else
        std::rotate(to, from, from + 1);
    if (!grid_)
        return;
    // The grid updates its selected index for the new order before the field gets its new index.
    grid_->ColumnMoved(fromIndex, toIndex);
    if (moved)
        moved->SetIndex(fieldIndex);
}

TDBGridColumnsState TDBGridColumns::State() const
{
    // Only the first column decides the state: a stored first column makes the whole list
    // customized.
    return !items_.empty() && items_.front()->IsStored() ? csCustomized : csDefault;
}

void TDBGridColumns::RebuildColumns()
{
    // Drops stored columns too, so State() returns to csDefault and the next layout builds the
    // columns from the fields.
    items_.clear();
    if (grid_)
        grid_->LayoutChanged();
}

int TDBGridColumns::IndexOf(const TColumn* column) const
{
    // A linear search by pointer; -1 for a column not in the list.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == column)
            return static_cast<int>(i);
    return -1;
}

// =============================================================================================
// TBookmarkList

bool TBookmarkList::Find(const TBookmark& bookmark, int& index) const
{
    // Binary search over items_, which stays sorted in the dataset's bookmark order. A hit gives
    // the bookmark's position; a miss gives the insertion point that keeps the order. With three
    // items all less than the bookmark, low goes 0, 2, 3 and index is 3. Without a dataset every
    // comparison is 0, so a non-empty list reports a hit at its middle.
    TDataSet* dataSet = grid_->DataLink()->DataSet();
    int low = 0;
    int high = Count() - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int order = dataSet ? dataSet->CompareBookmarks(items_[middle], bookmark) : 0;
        if (order == 0) {
            index = middle;
            return true;
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    index = low;
    return false;
}

// Despite its name, it returns only whether the bookmark is in the list.
bool TBookmarkList::IndexOf(const TBookmark& bookmark) const
{
    int index = 0;
    return Find(bookmark, index);
}

bool TBookmarkList::CurrentRowSelected() const
{
    TDataSet* dataSet = grid_->DataLink()->DataSet();
    // An inactive or empty dataset has no current row to be marked.
    if (!dataSet || !grid_->DataLink()->Active() || dataSet->IsEmpty())
        return false;
    return IndexOf(dataSet->Bookmark());
}

void TBookmarkList::SetCurrentRowSelected(bool value)
{
    TDataSet* dataSet = grid_->DataLink()->DataSet();
    if (!dataSet || !grid_->DataLink()->Active() || dataSet->IsEmpty())
        return;
    const TBookmark bookmark = dataSet->Bookmark();
    int index = 0;
    const bool found = Find(bookmark, index);
    // Already in the asked state: no duplicate bookmark and no repaint.
    if (found == value)
        return;
    if (value)
        items_.insert(items_.begin() + index, bookmark);
    else
        items_.erase(items_.begin() + index);
    // Repaints so the indicator mark and the row highlight follow.
    grid_->viewport()->update();
}

void TBookmarkList::Clear()
{
    if (items_.empty())
        return;
    items_.clear();
    grid_->viewport()->update();
}

// =============================================================================================
// The grid's data link

class TDBGrid::TGridDataLink : public TDataLink {
public:
    // Forwards each data link notice to the grid.
    explicit TGridDataLink(TDBGrid* grid) : grid_(grid) {}

protected:
    void ActiveChanged() override { grid_->LinkActive(Active()); }
    void DataSetChanged() override { grid_->DataChanged(); }
    void DataSetScrolled(int) override { grid_->Scrolled(); }
    void LayoutChanged() override { grid_->LayoutChanged(); }
    // A change of edit state or of a record's values needs only a repaint.
    void EditingChanged() override { grid_->InvalidateGrid(); }
    void RecordChanged(TField*) override { grid_->InvalidateGrid(); }
    void UpdateData() override { grid_->UpdateData(); }
    // The grid sets *field to null when it takes the focus for that field.
    void FocusControl(TField** field) override { grid_->FocusField(field); }

private:
    TDBGrid* grid_;
};

// =============================================================================================
// TDBGrid

TDBGrid::TDBGrid(QWidget* parent)
    : QAbstractScrollArea(parent), dataLink_(std::make_unique<TGridDataLink>(this)), columns_(this), selectedRows_(this)
{
    // The constructor builds the in-place editor, its drop-down button and the pick-list popup,
    // hidden until a cell is edited.
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(1);
    // The vertical bar reacts to user actions rather than value changes, because UpdateScrollBars
    // sets its value from the dataset's position. The horizontal bar uses valueChanged and is
    // shielded by updatingScrollBars_.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) { OnVerticalAction(action); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) { OnHorizontalValue(value); });
    // A child of the viewport, so CellRect's coordinates place it directly over the cell.
    editor_ = new QLineEdit(viewport());
    editor_->setObjectName(QStringLiteral("InplaceEditor"));
    editor_->setFrame(false);
    editor_->hide();
    // Keys typed in the editor go through eventFilter before the editor handles them.
    editor_->installEventFilter(this);
    // Typing into an editor opened without a key (Enter, F2, a click) edits the record as the first
    // key typed into the cell does; a record that cannot be edited keeps the field's text.
    connect(editor_, &QLineEdit::textEdited, this, [this] {
        if (dataLink_->Editing())
            return;
        bool editing = false;
        // CanEditModify puts the dataset into edit as a side effect, and it runs guarded because
        // the dataset may refuse.
        Guarded([&] { editing = CanEditModify(); });
        if (!editing) {
            TField* field = SelectedField();
            // The refused text is replaced by the field's own text and no longer counts as
            // modified, so UpdateData writes nothing.
            editor_->setText(field ? field->Text() : QString());
            editor_->setModified(false);
        }
    });
    // A child of the editor, placed at its right edge in the editor's own coordinates.
    dropDownButton_ = new QToolButton(editor_);
    dropDownButton_->setObjectName(QStringLiteral("DropDownButton"));
    dropDownButton_->setArrowType(Qt::DownArrow);
    dropDownButton_->setFocusPolicy(Qt::NoFocus);
    dropDownButton_->setCursor(Qt::ArrowCursor);
    dropDownButton_->hide();
    connect(dropDownButton_, &QToolButton::clicked, this, [this] { Guarded([this] { DropDown(); }); });
    // A popup window, positioned in global coordinates by DropDown.
    pickList_ = new QListWidget(this);
    pickList_->setObjectName(QStringLiteral("PickList"));
    pickList_->setWindowFlags(Qt::Popup);
    pickList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pickList_->hide();
    pickList_->installEventFilter(this);
    connect(pickList_, &QListWidget::itemClicked, this, [this] { Guarded([this] { CloseUp(true); }); });
    // Starts scrolled to the first data column.
    leftCol_ = IndicatorOffset();
    UpdateScrollBars();
}

TDBGrid::~TDBGrid()
{
    // The link is detached first. Clearing grid_ in the list and in every column stops their
    // Changed and Index calls from reaching this grid while its members are destroyed.
    dataLink_->SetDataSource(nullptr);
    columns_.grid_ = nullptr;
    for (auto& column : columns_.items_)
        column->grid_ = nullptr;
}

TDataSource* TDBGrid::DataSource() const
{
    return dataLink_->DataSource();
}

void TDBGrid::SetDataSource(TDataSource* source)
{
    // A fresh layout even when the link reports no change.
    dataLink_->SetDataSource(source);
    LayoutChanged();
}

TDataLink* TDBGrid::DataLink() const
{
    return dataLink_.get();
}

void TDBGrid::SetOptions(TDBGridOptions value)
{
    // Row select excludes editing, so dgRowSelect with dgEditing is stored without dgEditing and
    // dgAlwaysShowEditor.
    if (value.testFlag(dgRowSelect))
        value &= ~TDBGridOptions(TDBGridOptions(dgEditing) | dgAlwaysShowEditor);
    if (value == options_)
        return;
    // leftCol_ is kept relative to the first data column, so toggling the indicator keeps the same
    // column at the left: leftCol_ 3 with the indicator on becomes 2 with it off.
    const int oldLeft = leftCol_ - IndicatorOffset();
    options_ = value;
    leftCol_ = oldLeft + IndicatorOffset();
    // Turning multi-select off drops every row mark.
    if (!options_.testFlag(dgMultiSelect))
        selectedRows_.Clear();
    LayoutChanged();
}

void TDBGrid::SetScrollBars(TScrollStyle value)
{
    scrollBars_ = value;
    // Bars named by the style appear only when needed; the others are always off.
    setVerticalScrollBarPolicy(value == ssVertical || value == ssBoth ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(value == ssHorizontal || value == ssBoth ? Qt::ScrollBarAsNeeded
                                                                          : Qt::ScrollBarAlwaysOff);
}

void TDBGrid::SetBorderStyle(TBorderStyle value)
{
    borderStyle_ = value;
    setFrameShape(value == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

int TDBGrid::DefaultRowHeight() const
{
    if (defaultRowHeight_ > 0)
        return defaultRowHeight_;
    // With no height set, the row is the font's line height plus 4 pixels.
    return QFontMetrics(font()).height() + 4;
}

void TDBGrid::SetDefaultRowHeight(int value)
{
    defaultRowHeight_ = value;
    UpdateRowCount();
    InvalidateGrid();
}

int TDBGrid::TitleHeight() const
{
    // TitleOffset rows of titles, each with its row line: one title row 18 pixels high with row
    // lines is 19 pixels.
    return TitleOffset() * (DefaultRowHeight() + (options_.testFlag(dgRowLines) ? 1 : 0));
}

int TDBGrid::VisibleRowCount() const
{
    const int line = options_.testFlag(dgRowLines) ? 1 : 0;
    // At least 1 even when the viewport is shorter than a row. A 200-pixel viewport with a
    // 19-pixel title and 19-pixel rows holds (200 - 19) / 19 = 9 rows.
    return std::max(1, (viewport()->height() - TitleHeight()) / (DefaultRowHeight() + line));
}

int TDBGrid::LastLeftCol() const
{
    // Walks left from the last column while the columns still fit in the room beside the
    // indicator, giving the leftmost start that shows the last column. Room 150, three 64-pixel
    // columns, lines on: col 2 is 64, adding col 1 gives 129, adding col 0 would give 194, so 1 is
    // returned.
    const int line = options_.testFlag(dgColLines) ? 1 : 0;
    const int room = viewport()->width() - (IndicatorOffset() ? kIndicatorWidth + line : 0);
    int col = IndicatorOffset() + std::max(0, columns_.Count() - 1);
    int width = ColumnWidthAt(col);
    while (col > IndicatorOffset() && width + line + ColumnWidthAt(col - 1) <= room)
        width += line + ColumnWidthAt(--col);
    return col;
}

void TDBGrid::SetLeftCol(int value)
{
    value = std::clamp(value, IndicatorOffset(), LastLeftCol());
    if (value == leftCol_)
        return;
    // The change is tried before the editor is placed: PlaceEditor may write the editor's text to
    // the field, and back restores the old column and scroll bars unless it is dismissed.
    const int old = std::exchange(leftCol_, value);
    // A value the field refuses keeps the editor open where it was.
    auto back = Finally([&] {
        leftCol_ = old;
        UpdateScrollBars();
    });
    PlaceEditor();
    back.Dismiss();
    UpdateScrollBars();
    InvalidateGrid();
}

void TDBGrid::PlaceEditor()
{
    // Nothing to place while the editor is closed.
    if (editor_->isHidden())
        return;
    const QRect rect = CellRect(GridColOfColumn(selectedIndex_), Row());
    if (rect.isEmpty() || rect.left() >= viewport()->width()) {
        // The cell edited goes out of sight: its text goes to the field, as when the user leaves it.
        UpdateData();
        HideEditor();
        return;
    }
    editor_->setGeometry(rect);
    // The button stays square, as high as the cell, at the editor's right edge.
    if (!dropDownButton_->isHidden())
        dropDownButton_->setGeometry(rect.width() - rect.height(), 0, rect.height(), rect.height());
}

TColumn* TDBGrid::ColumnOfGridCol(int col) const
{
    // Grid columns count the indicator, so data index is col minus IndicatorOffset(); the
    // indicator and anything past the end give null.
    const int index = col - IndicatorOffset();
    return index >= 0 && index < columns_.Count() ? columns_[index] : nullptr;
}

TField* TDBGrid::SelectedField() const
{
    // Null when no column sits at the selected index, as with no columns at all.
    TColumn* column = selectedIndex_ < columns_.Count() ? columns_[selectedIndex_] : nullptr;
    return column ? column->Field() : nullptr;
}

void TDBGrid::SetSelectedField(TField* field)
{
    // Selects the first column bound to the field. A null field selects the first column that has
    // no field, and an unknown one changes nothing.
    for (int i = 0; i < columns_.Count(); ++i)
        if (columns_[i]->Field() == field) {
            SetSelectedIndex(i);
            return;
        }
}

void TDBGrid::SetSelectedIndex(int value)
{
    // An index out of range or already selected is ignored, with no enter or exit events.
    if (value < 0 || value >= columns_.Count() || value == selectedIndex_)
        return;
    // What was typed into the cell left goes to its field first (a value it refuses keeps the
    // cell).
    UpdateData();
    HideEditor();
    // ColExit fires while the old column is still selected; ColEnter fires after the new one is in
    // view.
    ColExit();
    selectedIndex_ = value;
    // Brings the column into view.
    const int col = GridColOfColumn(value);
    if (col < leftCol_)
        SetLeftCol(col);
    else
        while (leftCol_ < col && ColumnLeft(col) + ColumnWidthAt(col) > viewport()->width()) {
            const int before = leftCol_;
            SetLeftCol(leftCol_ + 1);
            if (leftCol_ == before)
                break;
        }
    ColEnter();
    InvalidateGrid();
}

int TDBGrid::ColumnWidthAt(int col) const
{
    // Every grid column before the data columns is the indicator.
    if (col < IndicatorOffset())
        return kIndicatorWidth;
    TColumn* column = ColumnOfGridCol(col);
    // Hidden columns and negative widths count as zero, which ColumnLeft and the painters skip.
    return column && column->Visible() ? std::max(0, column->Width()) : 0;
}

// The left edge of a grid column in the viewport; -1 for a scrolled-away or hidden column.
int TDBGrid::ColumnLeft(int col) const
{
    const int line = options_.testFlag(dgColLines) ? 1 : 0;
    if (col < IndicatorOffset())
        return 0;
    if (col < leftCol_ || !ColumnOfGridCol(col) || ColumnWidthAt(col) == 0)
        return -1;
    // Starts after the indicator and its line. With the indicator and column lines on, leftCol_ 1
    // and widths 64 and 0 (hidden), grid col 3 starts at 12 + 65 = 77.
    int x = IndicatorOffset() ? kIndicatorWidth + line : 0;
    for (int c = leftCol_; c < col; ++c)
        if (const int width = ColumnWidthAt(c); width > 0)
            x += width + line;
    return x;
}

QRect TDBGrid::CellRect(int col, int row) const
{
    const int left = ColumnLeft(col);
    if (left < 0 || row < 0)
        return {};
    const int line = options_.testFlag(dgRowLines) ? 1 : 0;
    const int height = DefaultRowHeight();
    // Data rows past the buffered records have no rect, but with no records the first data row
    // still has one, as the max with 1 keeps it.
    if (row >= TitleOffset() && row - TitleOffset() >= std::max(1, dataLink_->RecordCount()))
        return {};
    // Rows stack from the top with one line pixel each when row lines are on, so the title row is
    // row 0.
    return QRect(left, row * (height + line), ColumnWidthAt(col), height);
}

TGridCoord TDBGrid::MouseCoord(int x, int y) const
{
    TGridCoord coord;
    const int line = options_.testFlag(dgRowLines) ? 1 : 0;
    // Rows below the title and the buffered records, or a negative y, give the default coordinate.
    const int row = y / (DefaultRowHeight() + line);
    if (y < 0 || row >= TitleOffset() + dataLink_->RecordCount())
        return coord;
    const int colLine = options_.testFlag(dgColLines) ? 1 : 0;
    for (int col = 0; col < IndicatorOffset() + columns_.Count(); ++col) {
        const int left = ColumnLeft(col);
        if (left < 0)
            continue;
        // A column's line at its right edge counts as part of it.
        if (x >= left && x < left + ColumnWidthAt(col) + colLine) {
            coord.X = col;
            coord.Y = row;
            return coord;
        }
    }
    return coord;
}

int TDBGrid::Row() const
{
    // The active buffered record's grid row, below the title rows.
    return TitleOffset() + dataLink_->ActiveRecord();
}

void TDBGrid::BeginLayout()
{
    // Layout locks nest: a LayoutChanged while any are held is deferred and run once when the last
    // EndLayout releases them.
    ++layoutLock_;
}

void TDBGrid::EndLayout()
{
    if (--layoutLock_ == 0 && layoutPending_)
        LayoutChanged();
}

void TDBGrid::LayoutChanged()
{
    if (layoutLock_ > 0) {
        layoutPending_ = true;
        return;
    }
    layoutPending_ = false;
    {
        // The lock is raised while the map is built, so column setters reaching ColumnsChanged
        // return early and nested LayoutChanged calls only mark themselves pending.
        QScopedValueRollback<int> lock(layoutLock_, layoutLock_ + 1);
        DefineFieldMap();
    }
    // Column changes made while the map was defined are part of this layout.
    layoutPending_ = false;
    // Pulls the selection and the left column back inside the new column list.
    if (selectedIndex_ >= columns_.Count())
        selectedIndex_ = std::max(0, columns_.Count() - 1);
    if (leftCol_ >= IndicatorOffset() + columns_.Count())
        leftCol_ = IndicatorOffset();
    // Buffer size first, since the scroll bars read the dataset position and the painters read the
    // buffered records.
    UpdateRowCount();
    UpdateScrollBars();
    InvalidateGrid();
}

void TDBGrid::DefineFieldMap()
{
    // Customized columns stay and only drop their cached fields, so Field() resolves their names
    // against the current dataset.
    TDataSet* dataSet = dataLink_->Active() ? dataLink_->DataSet() : nullptr;
    if (columns_.State() == csCustomized) {
        for (auto& column : columns_.items_)
            column->field_ = nullptr;
        return;
    }
    // The columns of fields still shown stay (with the widths the user gave); the others go.
    std::unordered_map<const TField*, std::unique_ptr<TColumn>> kept;
    for (auto& column : columns_.items_)
        if (const TField* field = column->field_)
            kept.emplace(field, std::move(column));
    columns_.items_.clear();
    if (!dataSet)
        return;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TField* field = dataSet->Fields()[i];
        if (!field->Visible())
            continue;
        // A column is reused only for the same field object with an unchanged name, keeping its
        // width and settings.
        if (const auto it = kept.find(field); it != kept.end() && it->second->FieldName() == field->FieldName())
            columns_.items_.push_back(std::move(it->second));
        else
            columns_.AddDefault()->fieldName_ = field->FieldName();
    }
}

void TDBGrid::ColumnsChanged()
{
    // Ignored under a layout lock: the layout in progress reflows everything when it ends.
    if (layoutLock_ > 0)
        return;
    // ColWidthsChanged does nothing here.
    ColWidthsChanged();
    if (selectedIndex_ >= columns_.Count())
        selectedIndex_ = std::max(0, columns_.Count() - 1);
    UpdateScrollBars();
    PlaceEditor();
    InvalidateGrid();
    if (OnColumnsChanged)
        OnColumnsChanged();
}

void TDBGrid::ColumnMoved(int fromIndex, int toIndex)
{
    // The selected column stays selected at its new place.
    if (selectedIndex_ == fromIndex)
        selectedIndex_ = toIndex;
    else if (fromIndex < selectedIndex_ && selectedIndex_ <= toIndex)
        --selectedIndex_;
    else if (toIndex <= selectedIndex_ && selectedIndex_ < fromIndex)
        ++selectedIndex_;
    ColumnsChanged();
}

void TDBGrid::LinkActive(bool value)
{
    // An inactive link closes the editor without writing it and drops all row marks, since
    // bookmarks of the old data mean nothing.
    if (!value) {
        HideEditor();
        selectedRows_.Clear();
    }
    LayoutChanged();
}

void TDBGrid::FocusField(TField** field)
{
    // A grid that cannot edit the field leaves it to another control.
    if (!field || !*field || !options_.testFlag(dgEditing) || readOnly_ || !isVisible() || !isEnabled())
        return;
    for (int i = 0; i < columns_.Count(); ++i)
        if (columns_[i]->Visible() && !columns_[i]->ReadOnly() && columns_[i]->Field() == *field) {
            *field = nullptr;
            SetSelectedIndex(i);
            setFocus();
            ShowEditor();
            return;
        }
}

void TDBGrid::DataChanged()
{
    // The editor stays only while the dataset is in an edit state; otherwise it closes without
    // writing its text.
    if (!editor_->isHidden() && !dataLink_->Editing())
        HideEditor();
    UpdateScrollBars();
    InvalidateGrid();
}

// A move to another record closes the editor without writing its text; callers write first where
// they want it kept.
void TDBGrid::Scrolled()
{
    UpdateScrollBars();
    if (!editor_->isHidden())
        HideEditor();
    InvalidateGrid();
}

void TDBGrid::UpdateRowCount()
{
    // One buffered record per visible row.
    if (dataLink_->Active())
        dataLink_->SetBufferCount(VisibleRowCount());
}

void TDBGrid::UpdateScrollBars()
{
    // updatingScrollBars_ stays set for the whole body, so the scroll-bar handlers ignore the
    // value changes made here.
    QScopedValueRollback<bool> updating(updatingScrollBars_, true);
    QScrollBar* bar = verticalScrollBar();
    TDataSet* dataSet = dataLink_->Active() ? dataLink_->DataSet() : nullptr;
    if (!dataSet || dataSet->IsEmpty()) {
        bar->setRange(0, 0);
    } else if (const int count = NumberedCount(dataSet); count > 0) {
        // A numbered dataset maps records to values directly: 250 records at record 40 give range
        // 0–249 and value 39.
        bar->setRange(0, count - 1);
        bar->setPageStep(VisibleRowCount());
        bar->setValue(dataSet->RecNo() - 1);
    } else {
        // A dataset that does not number the records it shows: the first, a middle and the last
        // place.
        bar->setRange(0, 2);
        bar->setPageStep(1);
        bar->setValue(dataSet->Bof() ? 0 : dataSet->Eof() ? 2 : 1);
    }
    // A view grown wider shows again the columns it can hold.
    const int lastLeft = LastLeftCol();
    // The horizontal range counts visible columns before LastLeftCol and its value counts those
    // before leftCol_. Five visible columns with the last left start at the third gives range 0–2.
    leftCol_ = std::min(leftCol_, lastLeft);
    int scrollable = 0;
    int leftIndex = 0;
    for (int i = 0; i < columns_.Count(); ++i)
        if (columns_[i]->Visible()) {
            if (GridColOfColumn(i) < leftCol_)
                ++leftIndex;
            if (GridColOfColumn(i) < lastLeft)
                ++scrollable;
        }
    horizontalScrollBar()->setRange(0, scrollable);
    horizontalScrollBar()->setValue(leftIndex);
}

void TDBGrid::OnVerticalAction(int action)
{
    // Ignores the actions UpdateScrollBars triggers itself.
    if (updatingScrollBars_)
        return;
    Guarded([&] {
        TDataSet* dataSet = dataLink_->Active() ? dataLink_->DataSet() : nullptr;
        if (!dataSet)
            return;
        QScrollBar* bar = verticalScrollBar();
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: MoveBy(1); break;
        case QAbstractSlider::SliderSingleStepSub: MoveBy(-1); break;
        case QAbstractSlider::SliderPageStepAdd: MoveBy(VisibleRowCount()); break;
        case QAbstractSlider::SliderPageStepSub: MoveBy(-VisibleRowCount()); break;
        case QAbstractSlider::SliderToMinimum: dataSet->First(); break;
        case QAbstractSlider::SliderToMaximum: dataSet->Last(); break;
        // Dragging to either end goes to First or Last. In between, a numbered dataset takes the
        // record number at the position. If SetRecNo leaves RecNo unchanged it moves relatively:
        // position 99 from record 40 becomes MoveBy(60). An unnumbered dataset ignores middle
        // positions.
        case QAbstractSlider::SliderMove: {
            const int position = bar->sliderPosition();
            if (position <= bar->minimum())
                dataSet->First();
            else if (position >= bar->maximum())
                dataSet->Last();
            else if (const int recNo = dataSet->RecNo(); NumberedCount(dataSet) > 0) {
                dataSet->SetRecNo(position + 1);
                if (dataSet->RecNo() == recNo)
                    dataSet->MoveBy(position + 1 - recNo);
            }
            break;
        }
        default: break;
        }
        // Resyncs the bar with where the dataset actually went.
        UpdateScrollBars();
        // The action's own value change then sets what the dataset answered.
        bar->setSliderPosition(bar->value());
    });
}

void TDBGrid::OnHorizontalValue(int value)
{
    if (updatingScrollBars_)
        return;
    // The value counts visible columns, so the value-th visible column becomes the left one,
    // clamped by SetLeftCol.
    int visible = 0;
    for (int i = 0; i < columns_.Count(); ++i)
        if (columns_[i]->Visible()) {
            if (visible == value) {
                Guarded([&] { SetLeftCol(GridColOfColumn(i)); });
                return;
            }
            ++visible;
        }
}

void TDBGrid::scrollContentsBy(int, int)
{
    // The grid paints from its data link and LeftCol; the scroll bars only drive them.
}

// Moves through the dataset rather than the buffer, so the data link scrolls its records and the
// grid follows via Scrolled.
void TDBGrid::MoveBy(int distance)
{
    TDataSet* dataSet = dataLink_->Active() ? dataLink_->DataSet() : nullptr;
    if (!dataSet || distance == 0)
        return;
    // Inserting at row 5, Down cancels the empty record and moves zero rows; a distance of 3
    // becomes 2. Upward moves keep their distance.
    if (dataSet->State() == dsInsert) {
        // A record inserted and left holding nothing goes, and the rows below it move up into its
        // place: the row the move aims at is one closer.
        dataSet->UpdateRecord();
        if (!dataSet->Modified()) {
            dataSet->Cancel();
            if (distance > 0 && --distance == 0)
                return;
        }
    }
    dataSet->MoveBy(distance);
}

// Clamps, then steps in the given direction past hidden columns; direction 0 steps right. Right
// from A over hidden B selects C, and walking off either end selects nothing.
void TDBGrid::MoveCol(int index, int direction)
{
    if (columns_.Count() == 0)
        return;
    index = std::clamp(index, 0, columns_.Count() - 1);
    while (index >= 0 && index < columns_.Count() && !columns_[index]->Visible())
        index += direction == 0 ? 1 : direction;
    if (index >= 0 && index < columns_.Count())
        SetSelectedIndex(index);
}

void TDBGrid::InvalidateGrid()
{
    viewport()->update();
}

// ---- painting ----

const std::vector<TGridPaintItem>& TDBGrid::PaintPlan()
{
    // The whole viewport is filled with the window color first, under the cell (-1, -1), so space
    // beyond the cells is painted.
    canvas_.Clear();
    canvas_.SetCell(-1, -1);
    canvas_.BrushClear = false;
    canvas_.BrushColor = clWindow;
    canvas_.FillRect(viewport()->rect());
    const int rows = TitleOffset() + (dataLink_->Active() ? dataLink_->RecordCount() : 0);
    const int lastCol = IndicatorOffset() + columns_.Count();
    // -1 when inactive, so no row is selected.
    const int activeRow = dataLink_->Active() ? Row() : -1;
    const bool focused = hasFocus() || editor_->hasFocus();
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < lastCol; ++col) {
            const int left = ColumnLeft(col);
            if (left < 0)
                continue;
            // Columns are in left-to-right order, so the first one starting past the right edge
            // ends the row.
            if (left > viewport()->width())
                break;
            const QRect rect = CellRect(col, row);
            if (rect.isEmpty())
                continue;
            TGridDrawState state;
            // Title and indicator cells are fixed. Otherwise a cell is selected in the active row
            // at the selected column, or across the whole row with dgRowSelect; it is focused only
            // when selected and the grid or its editor has focus.
            if (row < TitleOffset() || col < IndicatorOffset())
                state |= gdFixed;
            else if (row == activeRow && (col == GridColOfColumn(selectedIndex_) || options_.testFlag(dgRowSelect)))
                state |= gdSelected;
            if (state.testFlag(gdSelected) && focused)
                state |= gdFocused;
            canvas_.SetCell(col, row);
            // Brush and bold are reset for each cell so a drawing handler's changes do not carry
            // into the next.
            canvas_.BrushClear = false;
            canvas_.FontBold = false;
            DrawCell(col, row, rect, state);
        }
    }
    // Lines and the move marker come after every cell so they paint on top.
    DrawGridLines();
    DrawMoveMarker();
    return canvas_.Items();
}

TColor TDBGrid::CellBrush(int col, int row) const
{
    // Searches from the end because later fills paint over earlier ones. clNone means the current
    // plan gave that cell no fill, as with a clear brush or a cell out of view.
    const auto& items = canvas_.Items();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->Kind == TGridPaintItem::pkFill && it->Col == col && it->Row == row)
            return it->Color;
    return clNone;
}

void TDBGrid::DrawGridLines()
{
    canvas_.SetCell(-1, -1);
    const int rows = TitleOffset() + (dataLink_->Active() ? dataLink_->RecordCount() : 0);
    const int height = DefaultRowHeight();
    // The last pixel of the last row line: one title row and nine records of height 18 with row
    // lines give 10 × 19 − 1 = 189.
    const int bottom = rows * (height + (options_.testFlag(dgRowLines) ? 1 : 0)) - 1;
    int right = 0;
    if (options_.testFlag(dgColLines))
        for (int col = 0; col < IndicatorOffset() + columns_.Count(); ++col) {
            const int left = ColumnLeft(col);
            if (left < 0 || ColumnWidthAt(col) == 0)
                continue;
            // right follows the last vertical line drawn, so row lines stop at the last column;
            // with dgColLines off right stays 0.
            right = left + ColumnWidthAt(col);
            canvas_.PenColor = col < IndicatorOffset() ? clBtnShadow : kDataLineColor;
            canvas_.MoveTo(right, 0);
            canvas_.LineTo(right, bottom);
        }
    if (options_.testFlag(dgRowLines))
        for (int row = 0; row < rows; ++row) {
            // The pixel just below each row's cells.
            const int y = row * (height + 1) + height;
            canvas_.PenColor = row < TitleOffset() ? clBtnShadow : kDataLineColor;
            canvas_.MoveTo(0, y);
            canvas_.LineTo(right, y);
        }
}

void TDBGrid::DrawMoveMarker()
{
    // Drawn only once a drag has started and hovers over another title.
    if (!moving_ || moveTarget_ < 0 || moveTarget_ == movingCol_)
        return;
    // A line on the side of the target where the column would go.
    const int left = ColumnLeft(moveTarget_);
    // On the target's left edge when moving left, its right edge when moving right; three pixels
    // wide.
    const int x = moveTarget_ < movingCol_ ? left : left + ColumnWidthAt(moveTarget_);
    const int bottom = viewport()->height();
    canvas_.SetCell(-1, -1);
    canvas_.PenColor = clHighlight;
    for (const int dx : {-1, 0, 1}) {
        canvas_.MoveTo(x + dx, 0);
        canvas_.LineTo(x + dx, bottom);
    }
}

void TDBGrid::DrawIndicator(int row, const QRect& rect)
{
    canvas_.BrushColor = clBtnFace;
    canvas_.FontColor = clBtnText;
    QString mark;
    TDataSet* dataSet = dataLink_->DataSet();
    // Only the current row gets a state mark: "I" while editing, "*" while inserting, another
    // glyph otherwise.
    if (row == Row() && dataSet) {
        if (dataSet->State() == dsEdit)
            mark = QStringLiteral("I");
        else if (dataSet->State() == dsInsert)
            mark = QStringLiteral("*");
        else
            mark = QString(QChar(0x25B8));
    }
    if (options_.testFlag(dgMultiSelect) && selectedRows_.Count() > 0) {
        // The active record is moved to this row just long enough to ask whether its bookmark is
        // marked. The marked glyph shows only on rows without a state mark.
        const int old = dataLink_->ActiveRecord();
        dataLink_->SetActiveRecord(row - TitleOffset());
        const bool selected = selectedRows_.CurrentRowSelected();
        dataLink_->SetActiveRecord(old);
        if (selected)
            mark = mark.isEmpty() ? QString(QChar(0x25CF)) : mark;
    }
    canvas_.TextRect(rect, mark, taCenter, 0);
}

void TDBGrid::DrawCell(int col, int row, const QRect& rect, TGridDrawState state)
{
    if (col < IndicatorOffset()) {
        canvas_.BrushColor = clBtnFace;
        if (row < TitleOffset())
            canvas_.FillRect(rect);
        else
            DrawIndicator(row, rect);
        return;
    }
    TColumn* column = ColumnOfGridCol(col);
    if (!column)
        return;
    if (row < TitleOffset()) {
        canvas_.BrushColor = column->Title()->Color();
        canvas_.FontColor = isEnabled() ? clBtnText : clGrayText;
        canvas_.TextRect(rect, column->Title()->Caption(), column->Title()->Alignment());
        return;
    }
    // The guard puts the active record back however the cell drawing ends.
    const int old = dataLink_->ActiveRecord();
    const auto restore = qScopeGuard([&] { dataLink_->SetActiveRecord(old); });
    dataLink_->SetActiveRecord(row - TitleOffset());
    // drawingData_ is true only while this data cell is drawn.
    QScopedValueRollback<bool> drawing(drawingData_, true);
    // Highlighted when selected and either focused or dgAlwaysShowSelection is on, or when the row
    // is one of the marked rows.
    const bool highlight =
        (state.testFlag(gdSelected) && (state.testFlag(gdFocused) || options_.testFlag(dgAlwaysShowSelection))) ||
        (options_.testFlag(dgMultiSelect) && selectedRows_.Count() > 0 && selectedRows_.CurrentRowSelected());
    canvas_.BrushColor = column->Color();
    canvas_.FontColor = clWindowText;
    if (highlight) {
        canvas_.BrushColor = clHighlight;
        canvas_.FontColor = clHighlightText;
    }
    if (!isEnabled())
        canvas_.FontColor = clGrayText;
    const int dataCol = col - IndicatorOffset();
    TField* field = column->Field();
    // The default text is recorded first; a drawing handler's items follow it and paint over it in
    // the same cell.
    canvas_.TextRect(rect, field ? field->DisplayText() : QString(), column->Alignment());
    DrawColumnCell(rect, dataCol, column, state);
}

void TDBGrid::DrawColumnCell(const QRect& rect, int dataCol, TColumn* column, TGridDrawState state)
{
    if (OnDrawColumnCell)
        OnDrawColumnCell(this, rect, dataCol, column, state);
}

// Lets a drawing handler put back the default text with the brush and font it set; the data index
// and state are not used.
void TDBGrid::DefaultDrawColumnCell(const QRect& rect, int, TColumn* column, TGridDrawState)
{
    TField* field = column ? column->Field() : nullptr;
    canvas_.TextRect(rect, field ? field->DisplayText() : QString(), column ? column->Alignment() : taLeftJustify);
}

// Builds the plan, then replays each item; a plan cut short by a failing step still paints the
// items it holds.
void TDBGrid::paintEvent(QPaintEvent*)
{
    // A drawing handler that fails leaves the cells drawn so far.
    Guarded([this] { PaintPlan(); });
    const auto& plan = canvas_.Items();
    QPainter painter(viewport());
    const QPalette& pal = palette();
    QFont bold = font();
    bold.setBold(true);
    for (const TGridPaintItem& item : plan) {
        switch (item.Kind) {
        case TGridPaintItem::pkFill: painter.fillRect(item.Rect, ColorToQColor(item.Color, &pal)); break;
        case TGridPaintItem::pkText:
            painter.setFont(item.Bold ? bold : font());
            painter.setPen(ColorToQColor(item.Color, &pal));
            // Text stays on one line and is cut with an ellipsis to the item's width.
            painter.drawText(item.Rect, static_cast<int>(item.Alignment) | Qt::TextSingleLine,
                             QFontMetrics(painter.font()).elidedText(item.Text, Qt::ElideRight, item.Rect.width()));
            break;
        case TGridPaintItem::pkLine:
            painter.setPen(ColorToQColor(item.Color, &pal));
            painter.drawLine(item.From, item.To);
            break;
        case TGridPaintItem::pkCheckBox: {
            QStyleOptionButton option;
            option.initFrom(this);
            option.rect = item.Rect;
            // Focus and hover states come from the grid widget, so they are removed to keep every
            // cell checkbox plain.
            option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
            option.state |= item.CheckState == cbChecked  ? QStyle::State_On
                            : item.CheckState == cbGrayed ? QStyle::State_NoChange
                                                          : QStyle::State_Off;
            if (item.Enabled)
                option.state |= QStyle::State_Enabled;
            else
                option.state &= ~QStyle::State_Enabled;
            style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
            break;
        }
        }
    }
}

void TDBGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new size changes how many rows fit, where the scroll bars stand and whether the edited
    // cell is still visible.
    Guarded([this] {
        UpdateRowCount();
        UpdateScrollBars();
        PlaceEditor();
    });
}

// ---- handlers ----

void TDBGrid::CellClick(TColumn* column)
{
    if (OnCellClick)
        OnCellClick(column);
}

void TDBGrid::TitleClick(TColumn* column)
{
    // Title clicks reach the handler only with dgTitleClick on.
    if (options_.testFlag(dgTitleClick) && OnTitleClick)
        OnTitleClick(column);
}

void TDBGrid::ColEnter()
{
    if (OnColEnter)
        OnColEnter(this);
}

void TDBGrid::ColExit()
{
    if (OnColExit)
        OnColExit(this);
}

void TDBGrid::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TDBGrid::ColWidthsChanged() {}

bool TDBGrid::CanEditShow()
{
    // The editor opens only on an editable grid and link, over a writable non-blob field whose
    // column is not read-only.
    if (!options_.testFlag(dgEditing) || readOnly_ || !dataLink_->Active() || dataLink_->ReadOnly())
        return false;
    TColumn* column = selectedIndex_ < columns_.Count() ? columns_[selectedIndex_] : nullptr;
    TField* field = column ? column->Field() : nullptr;
    return field && !column->ReadOnly() && field->CanModify() && !field->IsBlob();
}

bool TDBGrid::CanEditModify()
{
    // Unlike CanEditShow, this does not need dgEditing, allows blob fields and puts the dataset
    // into edit, returning whether Edit succeeded.
    if (readOnly_ || !dataLink_->Active() || dataLink_->ReadOnly())
        return false;
    TField* field = SelectedField();
    TColumn* column = selectedIndex_ < columns_.Count() ? columns_[selectedIndex_] : nullptr;
    if (!field || !field->CanModify() || (column && column->ReadOnly()))
        return false;
    return dataLink_->Edit();
}

bool TDBGrid::EditorMode() const
{
    // Open on its cell whether or not the grid shows now (a page of its own hidden): its text is
    // still the user's.
    return !editor_->isHidden();
}

void TDBGrid::SetEditorMode(bool value)
{
    if (value)
        ShowEditor();
    else
        HideEditor();
}

// replace starts the editor with the given text marked modified, as a typed key does; otherwise it
// shows the field's text unmodified.
void TDBGrid::ShowEditor(const QString& text, bool replace)
{
    if (!CanEditShow())
        return;
    const QRect rect = CellRect(GridColOfColumn(selectedIndex_), Row());
    if (rect.isEmpty())
        return;
    TField* field = SelectedField();
    editor_->setGeometry(rect);
    // CanEditShow has already found a column with a field at selectedIndex_, so indexing and field
    // are valid here.
    editor_->setAlignment(QtAlignment(columns_[selectedIndex_]->Alignment()));
    editor_->setText(replace ? text : field->Text());
    editor_->setModified(replace);
    // A column with a pick list shows the button and reserves its width at the right of the text.
    if (!columns_[selectedIndex_]->PickList().isEmpty()) {
        const int side = rect.height();
        dropDownButton_->setGeometry(rect.width() - side, 0, side, side);
        dropDownButton_->show();
        editor_->setTextMargins(0, 0, side, 0);
    } else {
        dropDownButton_->hide();
        editor_->setTextMargins(0, 0, 0, 0);
    }
    editor_->show();
    editor_->setFocus();
    // Descendants may refuse the editor for the cell once it is open.
    CanEditShow();
}

void TDBGrid::HideEditor()
{
    if (pickList_ && pickList_->isVisible())
        pickList_->hide();
    if (!editor_ || editor_->isHidden())
        return;
    // Focus returns to the grid only if the editor had it, so keys keep reaching the grid.
    const bool hadFocus = editor_->hasFocus();
    editor_->hide();
    if (hadFocus)
        setFocus();
}

void TDBGrid::UpdateData()
{
    // Only an open editor with changed text writes. The flag is cleared before the field is set,
    // so an UpdateData reached again while SetText runs finds nothing to write.
    if (editor_->isHidden() || !editor_->isModified())
        return;
    if (TField* field = SelectedField(); field && CanEditModify()) {
        editor_->setModified(false);
        field->SetText(editor_->text());
    }
}

// key is set to 0 when handled; keys left unchanged reach KeyPress with the event's text.
void TDBGrid::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TDataSet* dataSet = dataLink_->Active() ? dataLink_->DataSet() : nullptr;
    const bool ctrl = shift.testFlag(Qt::ControlModifier);
    // A move to another record with the keys alone lets go of the rows marked before: the row the
    // move ends on is the one shown marked.
    const bool toRecord = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                          key == Qt::Key_PageDown || (ctrl && (key == Qt::Key_Home || key == Qt::Key_End));
    // Shift keeps the marks so the move can extend a selection.
    if (toRecord && options_.testFlag(dgMultiSelect) && !shift.testFlag(Qt::ShiftModifier))
        selectedRows_.Clear();
    switch (key) {
    case Qt::Key_Up: MoveBy(-1); break;
    case Qt::Key_Down: MoveBy(1); break;
    case Qt::Key_PageUp: MoveBy(-VisibleRowCount()); break;
    case Qt::Key_PageDown: MoveBy(VisibleRowCount()); break;
    case Qt::Key_Home:
        if (ctrl && dataSet)
            dataSet->First();
        else
            MoveCol(0, 1);
        break;
    case Qt::Key_End:
        if (ctrl && dataSet)
            dataSet->Last();
        else
            MoveCol(columns_.Count() - 1, -1);
        break;
    case Qt::Key_Left: MoveCol(selectedIndex_ - 1, -1); break;
    case Qt::Key_Right: MoveCol(selectedIndex_ + 1, 1); break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (options_.testFlag(dgTabs)) {
            if (key == Qt::Key_Backtab || shift.testFlag(Qt::ShiftModifier))
                MoveCol(selectedIndex_ - 1, -1);
            else
                MoveCol(selectedIndex_ + 1, 1);
        }
        break;
    case Qt::Key_F2:
        // Closing the editor keeps what was typed into the field, as leaving the cell does.
        if (EditorMode())
            UpdateData();
        SetEditorMode(!EditorMode());
        break;
    case Qt::Key_Insert:
        // Only a bare Insert adds a record.
        if (shift & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
            return;
        InsertRecord();
        break;
    case Qt::Key_Delete:
        // Delete alone is left to the editor or other handlers; Ctrl+Delete deletes the record.
        if (!ctrl)
            return;
        DeleteRecord();
        break;
    case Qt::Key_Escape:
        // Returns with key unchanged, so the event's text still goes to KeyPress.
        if (dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert))
            dataSet->Cancel();
        return;
    case Qt::Key_Space:
        // Ctrl+Space toggles the current row's mark; without Ctrl the space goes on to KeyPress.
        if (ctrl && options_.testFlag(dgMultiSelect)) {
            selectedRows_.SetCurrentRowSelected(!selectedRows_.CurrentRowSelected());
            key = 0;
        }
        return;
    default: return;
    }
    key = 0;
}

void TDBGrid::KeyPress(QChar& key)
{
    // Enter toggles the editor. A printable key opens it, replacing the cell text with that
    // character, once the record can be edited.
    if (key == u'\r') {
        SetEditorMode(!EditorMode());
        key = QChar();
        return;
    }
    if (key.isPrint() && options_.testFlag(dgEditing) && CanEditShow() && CanEditModify()) {
        ShowEditor(QString(key), true);
        key = QChar();
    }
}

void TDBGrid::KeyUp(int&, Qt::KeyboardModifiers) {}

void TDBGrid::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // Only left clicks on data cells act; titles and empty space are ignored.
    if (button != Qt::LeftButton)
        return;
    const TGridCoord cell = MouseCoord(x, y);
    if (cell.Y < TitleOffset() || cell.X < 0)
        return;
    // A click inside the current row (the one being inserted too) only moves the cell.
    if (dataLink_->Active())
        MoveBy(cell.Y - TitleOffset() - dataLink_->ActiveRecord());
    if (cell.X >= IndicatorOffset())
        SetSelectedIndex(cell.X - IndicatorOffset());
    // Ctrl toggles the clicked row's mark; a plain click replaces all marks with that row.
    if (options_.testFlag(dgMultiSelect)) {
        if (shift.testFlag(Qt::ControlModifier))
            selectedRows_.SetCurrentRowSelected(!selectedRows_.CurrentRowSelected());
        else {
            selectedRows_.Clear();
            selectedRows_.SetCurrentRowSelected(true);
        }
    }
}

void TDBGrid::MouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, int, int) {}

int TDBGrid::ResizeEdgeAt(int x, int y) const
{
    // Only on the title row, within 2 pixels of a visible column's right edge: a column ending at
    // x 140 is found for x 138 to 142.
    if (!options_.testFlag(dgColumnResize) || TitleOffset() == 0 || y >= DefaultRowHeight())
        return -1;
    for (int col = IndicatorOffset(); col < IndicatorOffset() + columns_.Count(); ++col) {
        const int left = ColumnLeft(col);
        if (left >= 0 && ColumnWidthAt(col) > 0 && std::abs(x - (left + ColumnWidthAt(col))) <= 2)
            return col;
    }
    return -1;
}

int TDBGrid::TitleColAt(int x, int y) const
{
    // The data column under a point in the title row, or -1 on the indicator, outside the title
    // row or with no titles.
    if (TitleOffset() == 0 || y < 0 || y >= DefaultRowHeight())
        return -1;
    const TGridCoord cell = MouseCoord(x, y);
    return cell.X >= IndicatorOffset() ? cell.X : -1;
}

void TDBGrid::EndColumnMove()
{
    // Repaints only if a drag had begun, to remove the move marker.
    const bool moved = moving_;
    movingCol_ = -1;
    moving_ = false;
    moveTarget_ = -1;
    if (moved)
        InvalidateGrid();
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    // Escape during a column drag ends it and reaches nothing else.
    if (moving_ && event->key() == Qt::Key_Escape) {
        EndColumnMove();
        return;
    }
    // Ctrl+Tab belongs to the pages the grid stands on.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        event->modifiers().testFlag(Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    Guarded([&] {
        int key = event->key();
        KeyDown(key, event->modifiers());
        // Handled keys and keys without text stop here; otherwise the first character goes to
        // KeyPress.
        if (key == 0 || event->text().isEmpty())
            return;
        QChar c = event->text().at(0);
        KeyPress(c);
    });
}

void TDBGrid::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeated releases are dropped so KeyUp sees one release per key.
    if (event->isAutoRepeat())
        return;
    Guarded([&] {
        int key = event->key();
        KeyUp(key, event->modifiers());
    });
}

void TDBGrid::mousePressEvent(QMouseEvent* event)
{
    // Focus is taken first so the editor's loss of focus happens before the click is handled.
    setFocus();
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // A press on a resize edge starts the resize and does nothing else.
        if (const int edge = ResizeEdgeAt(p.x(), p.y()); edge >= 0) {
            resizingCol_ = edge;
            resizeStartX_ = p.x();
            resizeStartWidth_ = ColumnWidthAt(edge);
            return;
        }
        // Column moves share the dgColumnResize option. movingCol_ is the title column pressed, or
        // -1; the move itself starts in mouseMoveEvent after the drag distance.
        if (options_.testFlag(dgColumnResize)) {
            movingCol_ = TitleColAt(p.x(), p.y());
            moveStartX_ = p.x();
        }
    }
    // Compared on release so a click fires only when press and release fall in the same cell.
    pressedCell_ = MouseCoord(p.x(), p.y());
    Guarded([&] {
        // The editor's text goes to its field before the click moves to another record or column.
        UpdateData();
        MouseDown(event->button(), event->modifiers(), p.x(), p.y());
    });
}

void TDBGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    Guarded([&] {
        // The new width is the start width plus the horizontal drag, at least 1: start 64 at x
        // 200, dragged to 180, gives 44.
        if (resizingCol_ >= 0) {
            if (TColumn* column = ColumnOfGridCol(resizingCol_)) {
                column->SetSizedByUser(true);
                column->SetWidth(std::max(1, resizeStartWidth_ + p.x() - resizeStartX_));
            }
            return;
        }
        if (movingCol_ >= 0 && event->buttons().testFlag(Qt::LeftButton) &&
            (moving_ || std::abs(p.x() - moveStartX_) >= QApplication::startDragDistance())) {
            // Dragged sideways: a move, no longer a title click.
            moving_ = true;
            pressedCell_ = TGridCoord();
            moveTarget_ = TitleColAt(p.x(), p.y());
            InvalidateGrid();
            return;
        }
        MouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
    });
}

void TDBGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // A release ends a resize and nothing else.
    if (resizingCol_ >= 0) {
        resizingCol_ = -1;
        return;
    }
    // A press on a title that never became a drag falls through to the title click below.
    if (movingCol_ >= 0 && event->button() == Qt::LeftButton) {
        const int from = movingCol_;
        const bool moved = moving_;
        EndColumnMove();
        // Released over another column's title, the column takes its place.
        if (const int to = TitleColAt(p.x(), p.y()); moved && to >= 0 && to != from)
            Guarded([&] { columns_.Move(from - IndicatorOffset(), to - IndicatorOffset()); });
        if (moved)
            return;
    }
    const TGridCoord cell = MouseCoord(p.x(), p.y());
    // Only a left release in the cell that was pressed, on a data column, counts as a click.
    if (event->button() != Qt::LeftButton || cell.X != pressedCell_.X || cell.Y != pressedCell_.Y || cell.X < 0)
        return;
    TColumn* column = ColumnOfGridCol(cell.X);
    if (!column)
        return;
    Guarded([&] {
        if (cell.Y < TitleOffset())
            TitleClick(column);
        else
            CellClick(column);
    });
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // A double click on a resize edge is ignored.
    if (ResizeEdgeAt(p.x(), p.y()) >= 0)
        return;
    Guarded([&] {
        {
            // doubleClicking_ is true only while this MouseDown runs.
            QScopedValueRollback<bool> second(doubleClicking_, true);
            MouseDown(event->button(), event->modifiers(), p.x(), p.y());
        }
        if (event->button() == Qt::LeftButton)
            DblClick();
    });
}

bool TDBGrid::focusNextPrevChild(bool next)
{
    // Tab moves to the next column of the row; from the last one (Shift+Tab: the first) it
    // leaves the grid.
    if (options_.testFlag(dgTabs) && editor_->isHidden() && hasFocus()) {
        // Returning false while another visible column lies that way keeps focus in the grid, so
        // the Tab key reaches keyPressEvent and KeyDown moves the column.
        int to = selectedIndex_ + (next ? 1 : -1);
        while (to >= 0 && to < columns_.Count() && !columns_[to]->Visible())
            to += next ? 1 : -1;
        if (to >= 0 && to < columns_.Count())
            return false;
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TDBGrid::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    InvalidateGrid();
}

void TDBGrid::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    InvalidateGrid();
}

void TDBGrid::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new font changes the row height, so rows and scroll bars are recounted.
    if (event->type() == QEvent::FontChange)
        Guarded([this] {
            UpdateRowCount();
            UpdateScrollBars();
        });
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        InvalidateGrid();
}

bool TDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The pick list's own keys are handled first; anything else goes on to the base filter.
    if (watched == pickList_)
        return PickListEvent(event) || QAbstractScrollArea::eventFilter(watched, event);
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // F4 or Alt+Down opens the pick list only when the column has one; otherwise the key falls
        // through to the cases below.
        const bool dropDownKey = keyEvent->key() == Qt::Key_F4 ||
                                 (keyEvent->key() == Qt::Key_Down && keyEvent->modifiers() & Qt::AltModifier);
        if (dropDownKey) {
            if (TColumn* column = SelectedColumn(); column && !column->PickList().isEmpty()) {
                Guarded([this] { DropDown(); });
                return true;
            }
        }
        switch (keyEvent->key()) {
        // Enter writes the text to the field and closes the editor; the record stays in its edit
        // state.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Guarded([this] {
                UpdateData();
                HideEditor();
            });
            return true;
        case Qt::Key_Escape:
            Guarded([this] {
                // The first Esc takes back what was typed into the cell, the next one the record.
                if (editor_->isModified()) {
                    if (TField* field = SelectedField())
                        editor_->setText(field->Text());
                    editor_->setModified(false);
                    editor_->selectAll();
                    return;
                }
                HideEditor();
                if (TDataSet* dataSet = dataLink_->DataSet(); dataSet && dataLink_->Editing())
                    dataSet->Cancel();
            });
            return true;
        // Navigation keys write the text first. Only if that step finishes is the editor closed
        // and the key replayed through the grid; otherwise it stays open on the refused value.
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // A value the field refuses keeps the editor open on it.
            if (Guarded([this] { UpdateData(); })) {
                HideEditor();
                keyPressEvent(keyEvent);
            }
            return true;
        default: break;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool TDBGrid::PickListEvent(QEvent* event)
{
    // Enter takes the current item; Escape and F4 close without taking it; other keys go to the
    // list.
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: Guarded([this] { CloseUp(true); }); return true;
    case Qt::Key_Escape:
    case Qt::Key_F4: CloseUp(false); return true;
    default: return false;
    }
}

TColumn* TDBGrid::SelectedColumn() const
{
    return selectedIndex_ >= 0 && selectedIndex_ < columns_.Count() ? columns_[selectedIndex_] : nullptr;
}

void TDBGrid::DropDown()
{
    // Opens the editor if needed; if it still is not open, as when CanEditShow refuses, nothing
    // drops down.
    if (!EditorMode())
        ShowEditor();
    TColumn* column = SelectedColumn();
    if (!EditorMode() || !column || column->PickList().isEmpty())
        return;
    pickList_->clear();
    pickList_->addItems(column->PickList());
    const QList<QListWidgetItem*> found = pickList_->findItems(editor_->text(), Qt::MatchFixedString);
    // The row matching the editor's text case-insensitively is made current, otherwise the first.
    pickList_->setCurrentRow(found.isEmpty() ? 0 : pickList_->row(found.first()));
    const int count = pickList_->count();
    // Shows at most DropDownRows items, at least one: 12 items with DropDownRows 8 show 8 rows and
    // a scroll bar.
    const int rows = std::min(count, std::max(1, column->DropDownRows()));
    const int frame = 2 * pickList_->frameWidth();
    const int scrollBar = count > rows ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    pickList_->setVerticalScrollBarPolicy(count > rows ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // At least as wide as the editor, and wide enough for the longest item plus frame and scroll
    // bar.
    const int width = std::max(editor_->width(), pickList_->sizeHintForColumn(0) + frame + scrollBar);
    pickList_->resize(width, rows * pickList_->sizeHintForRow(0) + frame);
    // Placed just below the editor, in global coordinates since the list is a popup window.
    pickList_->move(editor_->mapToGlobal(QPoint(0, editor_->height())));
    pickList_->show();
    pickList_->setFocus();
}

void TDBGrid::CloseUp(bool accept)
{
    // The current item is read before the list is hidden; with no editor left open, nothing is
    // written.
    if (!pickList_->isVisible())
        return;
    const QListWidgetItem* item = pickList_->currentItem();
    const QString chosen = item ? item->text() : QString();
    pickList_->hide();
    if (!EditorMode())
        return;
    editor_->setFocus();
    if (!accept || !item)
        return;
    // The chosen text counts as typed and is written to the field at once.
    editor_->setText(chosen);
    editor_->setModified(true);
    UpdateData();
}

void TDBGrid::InsertRecord()
{
    TDataSet* dataSet = dataLink_->Active() ? dataLink_->DataSet() : nullptr;
    // Insertion needs dgEditing and a grid, link and dataset that can all be modified.
    if (!dataSet || !options_.testFlag(dgEditing) || readOnly_ || dataLink_->ReadOnly() || !dataSet->CanModify())
        return;
    dataSet->Insert();
}

bool ConfirmRecordDelete()
{
    // Cancel is the default button, and only OK confirms.
    TMessageForm form(QStringLiteral("Delete the current record?"), mtConfirmation, TMsgDlgButtons(mbOK) | mbCancel,
                      mbCancel);
    return RunDialog(&form) == mrOk;
}

void TDBGrid::DeleteRecord()
{
    TDataSet* dataSet = dataLink_->Active() ? dataLink_->DataSet() : nullptr;
    // An empty dataset still passes while a record is being inserted.
    if (!dataSet || readOnly_ || dataLink_->ReadOnly() || !dataSet->CanModify() ||
        (dataSet->IsEmpty() && dataSet->State() != dsInsert))
        return;
    if (options_.testFlag(dgConfirmDelete)) {
        // A ConfirmDelete hook, when set, replaces the built-in dialog.
        const bool confirmed = ConfirmDelete ? ConfirmDelete() : ConfirmRecordDelete();
        if (!confirmed)
            return;
    }
    // The editor closes without writing its text before the record goes.
    HideEditor();
    dataSet->Delete();
}

void TDBGrid::ScaleBy(int multiplier, int divider)
{
    // Non-positive or equal factors leave the grid as it is.
    if (multiplier > 0 && divider > 0 && multiplier != divider)
        ChangeScale(multiplier, divider);
}

void TDBGrid::ChangeScale(int multiplier, int divider)
{
    // Only an explicit row height is scaled: 20 at 3/2 becomes 30. The default height follows the
    // font.
    if (defaultRowHeight_ > 0)
        SetDefaultRowHeight(MulDiv(defaultRowHeight_, multiplier, divider));
}

bool TDBGrid::Guarded(const std::function<void()>& step)
{
    // Runs the step through RunGuarded and returns its result, which callers read as whether the
    // step finished, as when a field refuses the editor's text.
    return RunGuarded(step);
}

}  // namespace corvix
