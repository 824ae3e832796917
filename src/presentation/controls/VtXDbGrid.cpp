/*
 * Implements a data-aware grid whose columns come from a layout: one read from the dictionary or
 * made from the dataset's fields, turned into columns by BuildColumns and AddColumnForField.
 * DefineFieldMap ties that layout to the dataset's life: while the link is inactive the columns'
 * order and widths are kept, and when it opens again over the same field names and types they come
 * back; over other fields a layout made of the fields is dropped and made again. Drawing adds
 * alternate and current-row colours, sort arrows read from OrderByClause or IndexFieldNames, and
 * check boxes that the mouse, double click and space toggle. Characters typed outside editing
 * build a search text shown in the column title and run as a Locate when the timer fires.
 */
#include "VtXDbGrid.h"

#include "Application.h"
#include "Colors.h"
#include "DateTime.h"
#include "Formats.h"
#include "Reflection.h"
#include "VtCommonMessages.h"
#include "VtDbLib.h"
#include "VtDictionary.h"
#include "VtFields.h"
#include "VtPathMacros.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScopeGuard>

namespace corvix {

namespace {

// Shared by every grid: the style's window colour is read on first use, unless
// SetDbGridAlternateRowColor set a colour before.
TColor alternateRowColor = clWindow;
bool alternateRowColorSet = false;

// The published field property giving a column's title; also passed to the layout builders as the
// caption property.
const QString kColumnTitle = QStringLiteral("ColumnTitle");

// The value of a published string property of the dataset; false when it has none.
bool PublishedString(TObject* object, const QString& name, const TPropInfo*& prop)
{
    // prop is set even when its kind is no string, so callers must test the result rather than
    // prop; a null object gives null and false.
    prop = object ? GetPropInfo(object, name) : nullptr;
    return prop &&
           (prop->Kind == tkString || prop->Kind == tkLString || prop->Kind == tkWString || prop->Kind == tkUString);
}

bool InNameList(const QString& list, const QString& name)
{
    // Wrapping both in ';' matches whole names ignoring case: list "id;Name" and name "NAME" give
    // ";ID;NAME;", which contains ";NAME;", while "AM" matches nothing.
    return (u';' + list.toUpper() + u';').contains(u';' + name.toUpper() + u';');
}

// A field type shown as no text (bytes, blobs, objects).
bool IsNonTextType(TFieldType type)
{
    switch (type) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftCursor:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet: return true;
    default: return false;
    }
}

// Shows the screen's hourglass for a scope, also when an exception passes.
class TWaitCursor {
public:
    // Override cursors stack, so nested waits restore in order; copying is deleted so each set
    // gets exactly one restore.
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace

TColor TVtXDbGrid::AlternateRowColorValue()
{
    if (!alternateRowColorSet) {
        alternateRowColor = StyledSystemColor(clWindow);
        alternateRowColorSet = true;
    }
    return alternateRowColor;
}

void SetDbGridAlternateRowColor(TColor color)
{
    alternateRowColor = color;
    alternateRowColorSet = true;
}

TVtXDbGrid::TVtXDbGrid(QWidget* parent)
    : TVtXBoundControl<TDBGrid, true>(parent), customLayout_(std::make_unique<TVtCustomLayout>())
{
    // The title click sort, check boxes and search are not among these defaults; they depend on
    // the grid's own flags.
    SetOptions(TDBGridOptions(dgTitles) | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgConfirmDelete);
    searchTimer_ = new QTimer(this);
    // Each search character restarts this interval, so the search runs 700 ms after the last one;
    // SearchTimerTick stops the timer, making each start fire once.
    searchTimer_->setInterval(700);
    connect(searchTimer_, &QTimer::timeout, this, [this] { RunGuarded([this] { SearchTimerTick(); }); });
    // Opens the file through the shell; the window argument is not used by this default.
    FileOpener = [](const QString& fileName, QWidget*) { ShellOpenFile(fileName); };
    // A layout given or changed by anyone but the grid itself stays whatever the dataset opens.
    customLayout_->OnChange = [this](TObject*) {
        // Clearing layoutFields_ means DefineFieldMap will never drop this layout, and kept widths
        // from an earlier layout no longer apply.
        layoutFields_.reset();
        keptColumns_.clear();
    };
    SetBorderStyle(bsNone);
}

TVtXDbGrid::~TVtXDbGrid()
{
    // The layout is a member destroyed after this body, so its OnChange is cut here to keep it
    // from calling into a grid being destroyed.
    searchTimer_->stop();
    customLayout_->OnChange = nullptr;
}

void TVtXDbGrid::SetBorderStyle(TBorderStyle value)
{
    // NoBorders() overrides any style asked for with bsNone.
    TDBGrid::SetBorderStyle(NoBorders() ? bsNone : value);
}

void TVtXDbGrid::SetCustomLayout(const TVtCustomLayout* value)
{
    customLayout_->Assign(value);
    // Cleared columns make DefineFieldMap build them again from the new layout.
    if (layout_ == clCustomLayout)
        Columns().Clear();
}

void TVtXDbGrid::SetLayout(TVtXColumnsLayout value)
{
    if (value == layout_)
        return;
    layout_ = value;
    // Columns are cleared before LayoutChanged so they are built again for the new layout.
    Columns().Clear();
    LayoutChanged();
}

void TVtXDbGrid::SetHighlightCurrRow(bool value)
{
    highlightCurrRow_ = value;
    InvalidateGrid();
}

void TVtXDbGrid::SetAlternateRowColor(bool value)
{
    alternateRowColor_ = value;
    InvalidateGrid();
}

void TVtXDbGrid::SetShowSortOrder(bool value)
{
    showSortOrder_ = value;
    InvalidateGrid();
}

void TVtXDbGrid::SetCheckBoxedFields(const QString& value)
{
    checkBoxedFields_ = value;
    InvalidateGrid();
}

void TVtXDbGrid::SetDrawCheckBoxImages(bool value)
{
    drawCheckBoxImages_ = value;
    InvalidateGrid();
}

// ---- layouts and columns ----

void TVtXDbGrid::CreateStandardLayout()
{
    MakeStandardLayout();
}

bool TVtXDbGrid::MakeStandardLayout()
{
    // Returns true only when the layout was made from the dataset's fields and is not empty; a
    // dictionary layout returns false, so CreateLayoutOfFields never marks it as made of fields.
    if (!DataSource())
        return false;
    bool ofFields = false;
    if (!LoadDictionaryLayout()) {
        customLayout_->CreateLayoutFromDataSet(DataSource()->DataSet(), lpTopLeft, kColumnTitle, taLeftJustify, 20);
        ofFields = !customLayout_->isEmpty();
    }
    // Columns are cleared on every path so the next field map rebuilds them.
    Columns().Clear();
    return ofFields;
}

void TVtXDbGrid::CreateStandardLayoutForFields(const QString& fieldList, QChar delimiter)
{
    if (!DataSource())
        return;
    // Unlike MakeStandardLayout this records nothing, so a layout made from a field list is kept
    // when other fields open.
    if (!LoadDictionaryLayout())
        customLayout_->CreateLayoutFromFieldList(DataSource()->DataSet(), fieldList, delimiter, lpTopLeft, kColumnTitle,
                                                 taLeftJustify, 20);
    Columns().Clear();
}

bool TDictionaryLayoutAccess::Prepare(TDataSource* source, const QString& layoutName,
                                      QString (*standardCode)(const QString& className))
{
    // Outputs are cleared first, so a false return leaves the class name and code empty.
    ClassName.clear();
    CodiceLayout.clear();
    Dictionary = TVtDictionary::GetDefaultDictionary();
    if (!Dictionary)
        return false;
    Dictionary->Connect(true);
    // The class name comes from the dataset's published VtClassName, empty when it has none;
    // AdjustClassName may change it and can refuse it.
    if (source && source->DataSet())
        ClassName = VtCommonMessages::GetStrPropIfPublished(source->DataSet(), QStringLiteral("VtClassName"));
    if (!Dictionary->AdjustClassName(ClassName))
        return false;
    // An empty layout name takes the class's standard list code.
    CodiceLayout = layoutName.isEmpty() ? standardCode(ClassName) : layoutName;
    return true;
}

bool TDictionaryLayoutAccess::Load(TVtCustomLayout* layout) const
{
    QString text;
    if (!Dictionary->GetStandardLayout(ClassName, CodiceLayout, text))
        return false;
    layout->SetText(text);
    return true;
}

bool TVtXDbGrid::InitDictionaryLayout(const QString& codiceLayoutNonStandard, TVtDictionary*& dictionary,
                                      QString& className, QString& codiceLayout)
{
    TDictionaryLayoutAccess access;
    const bool prepared =
        access.Prepare(DataSource(), codiceLayoutNonStandard, TVtDictionary::GetCodiceLayoutElencoStd);
    // The outputs are copied even when preparation fails, so callers must test the result.
    dictionary = access.Dictionary;
    className = access.ClassName;
    codiceLayout = access.CodiceLayout;
    return prepared;
}

bool TVtXDbGrid::LoadDictionaryLayout()
{
    TDictionaryLayoutAccess access;
    // Loading is tried only after preparation succeeds; a missing layout leaves customLayout_
    // unchanged.
    return access.Prepare(DataSource(), layoutName_, TVtDictionary::GetCodiceLayoutElencoStd) &&
           access.Load(customLayout_.get());
}

void TVtXDbGrid::SaveDictionaryLayout()
{
    TVtDictionary* dictionary = nullptr;
    QString className;
    QString codiceLayout;
    // Saving happens only when a dictionary and class name were found.
    if (InitDictionaryLayout(layoutName_, dictionary, className, codiceLayout))
        dictionary->SaveStandardLayout(className, codiceLayout, QStringLiteral("E"), customLayout_->Text());
}

void TVtXDbGrid::RefreshLayout()
{
    BeginLayout();
    // The guard calls EndLayout even when BuildColumns throws, so the layout lock never stays on.
    const auto end = qScopeGuard([this] { EndLayout(); });
    BuildColumns();
}

void TVtXDbGrid::DefineFieldMap()
{
    // Only a layout made of the fields keeps its columns over a closed dataset; a dictionary or
    // user layout is left to the base.
    if (layout_ == clCustomLayout && layoutFields_ && !DataLink()->Active()) {
        // The columns made of the fields go with the dataset; their order and widths wait for it to
        // open again over the same fields.
        if (Columns().Count() > 0) {
            keptColumns_.clear();
            for (int i = 0; i < Columns().Count(); ++i) {
                const TColumn* column = Columns()[i];
                // Name, width and the user-sized flag are all RestoreKeptColumns needs to rebuild
                // order and size.
                keptColumns_.push_back({column->FieldName(), column->Width(), column->SizedByUser()});
            }
            Columns().Clear();
        }
    } else if (layout_ == clCustomLayout) {
        // Opened over other fields (names or types; a reopening makes new field objects), the
        // layout made of the fields goes.
        if (layoutFields_ && DataSetFields() != *layoutFields_) {
            customLayout_->Clear();
            layoutFields_.reset();
            Columns().Clear();
        }
        // A lone column without a field counts as no columns, so it is rebuilt too.
        if (Columns().Count() == 0 || (Columns().Count() == 1 && !Columns()[0]->Field())) {
            if (customLayout_->isEmpty())
                CreateLayoutOfFields();
            BuildColumns();
            // Kept columns come back only when their number matches: five kept and five built are
            // restored, five kept and six built are not.
            if (layoutFields_ && static_cast<int>(keptColumns_.size()) == Columns().Count())
                RestoreKeptColumns();
            // Kept columns are dropped after any rebuild, whether restored or not.
            keptColumns_.clear();
        }
    }
    TDBGrid::DefineFieldMap();
    // Titles are taken from the fields' ColumnTitle property after the base has tied columns to
    // fields.
    UpdateColumnTitles();
}

void TVtXDbGrid::RestoreKeptColumns()
{
    for (int i = 0; i < static_cast<int>(keptColumns_.size()); ++i) {
        const TKeptColumn& kept = keptColumns_[i];
        int found = i;
        // The search starts at i, since columns before it are already placed: kept [B,A] over
        // built [A,B] moves B from 1 to 0, then finds A at 1.
        while (found < Columns().Count() && Columns()[found]->FieldName() != kept.FieldName)
            ++found;
        // A kept name no longer among the columns is skipped, and its slot keeps whatever column
        // is there.
        if (found == Columns().Count())
            continue;
        Columns().Move(found, i);
        Columns()[i]->SetWidth(kept.Width);
        Columns()[i]->SetSizedByUser(kept.SizedByUser);
    }
}

void TVtXDbGrid::CreateLayoutOfFields()
{
    if (MakeStandardLayout())
        layoutFields_ = DataSetFields();
}

std::vector<std::pair<QString, TFieldType>> TVtXDbGrid::DataSetFields() const
{
    std::vector<std::pair<QString, TFieldType>> fields;
    // Empty when the link has no dataset.
    if (const TDataSet* dataSet = DataLink()->DataSet()) {
        fields.reserve(dataSet->FieldCount());
        for (const TField* field : dataSet->Fields())
            fields.emplace_back(field->FieldName(), field->DataType());
    }
    return fields;
}

void TVtXDbGrid::BuildColumns()
{
    TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    // With no dataset or no fields the existing columns are left alone.
    if (!dataSet || dataSet->FieldCount() == 0)
        return;
    Columns().Clear();
    int charWidth = 0;
    int rowHeight = 0;
    GetFontCellMetrics(font(), true, charWidth, rowHeight);
    // For other layouts the columns are only cleared.
    if (layout_ != clCustomLayout)
        return;
    if (customLayout_->isEmpty()) {
        // An empty custom layout gives a column for every field that is not multi-line, in dataset
        // order.
        for (TField* field : dataSet->Fields())
            if (!IsMultiLineField(field))
                AddColumnForField(field, nullptr, charWidth);
        return;
    }
    for (int i = 0; i < customLayout_->ItemCount(); ++i) {
        const TVtLayoutInfo* item = customLayout_->GetLayoutItem(i);
        // Layout items naming a field the dataset lacks are skipped.
        if (TField* field = dataSet->FindField(item->FieldName))
            AddColumnForField(field, item, charWidth);
    }
}

void TVtXDbGrid::AddColumnForField(TField* field, const TVtLayoutInfo* item, int charWidth)
{
    TColumn* column = Columns().Add();
    column->SetField(field);
    // Alignment follows the class GetDataTypeClass gives the field's type; any class but 1 and 2
    // aligns left.
    switch (GetDataTypeClass(field->DataType())) {
    case 1: column->SetAlignment(taRightJustify); break;
    case 2: column->SetAlignment(taCenter); break;
    default: column->SetAlignment(taLeftJustify); break;
    }
    column->SetVisible(field->Visible());
    // The default size in characters is capped at 40.
    const int defaultSize = std::min(GetDefaultFieldSize(field->DataType(), field->DisplayWidth()), 40);
    if (item) {
        column->Title()->SetCaption(GetFieldCaption(field, item->Caption, kColumnTitle));
        column->Title()->SetAlignment(item->CaptionAlignment);
        // A layout width counts characters, at least 3; with none the capped default applies:
        // width 2 gives 3 chars, so 21 px at a 7 px character.
        const int chars = std::max(item->Width > 0 ? item->Width : defaultSize, 3);
        column->SetWidth(chars * charWidth);
    } else {
        // Without a layout item three characters are added: a default of 10 at 7 px gives 91 px.
        column->SetWidth((defaultSize + 3) * charWidth);
        column->Title()->SetAlignment(column->Alignment());
    }
    // A width the layout does not give is at least the title's, with the room of the sort arrow
    // when the grid shows it; a width the layout gives stays as it is.
    // (Without a layout the title is the one UpdateColumnTitles gives.)
    if (!item || item->Width <= 0) {
        const QString title = item ? column->Title()->Caption() : GetFieldCaption(field, std::nullopt, kColumnTitle);
        // Four pixels of margin plus 16 for the arrow: a 60 px title with arrows needs 80 px, so a
        // 56 px column grows to 80.
        const int titleWidth = fontMetrics().horizontalAdvance(title) + 4 + (showSortOrder_ ? 16 : 0);
        column->SetWidth(std::max(column->Width(), titleWidth));
    }
    if (AfterCreateColumnByLayout)
        AfterCreateColumnByLayout(column);
}

void TVtXDbGrid::UpdateColumnTitles()
{
    BeginLayout();
    const auto end = qScopeGuard([this] { EndLayout(); });
    for (int i = 0; i < Columns().Count(); ++i) {
        TColumn* column = Columns()[i];
        if (TField* field = column->Field()) {
            const QString title = VtCommonMessages::GetStrPropIfPublished(field, kColumnTitle);
            // Only a non-empty title that differs is set, so a field without the property keeps
            // the column's caption.
            if (!title.isEmpty() && title != column->Title()->Caption())
                column->Title()->SetCaption(title);
        }
    }
}

void TVtXDbGrid::UpdateColumnVisibility()
{
    BeginLayout();
    const auto end = qScopeGuard([this] { EndLayout(); });
    for (int i = 0; i < Columns().Count(); ++i)
        if (TField* field = Columns()[i]->Field())
            Columns()[i]->SetVisible(field->Visible());
}

bool TVtXDbGrid::FindColumnByField(TField* field, TColumn*& column) const
{
    column = nullptr;
    // No break: the last column showing the field is returned.
    for (int i = 0; i < Columns().Count(); ++i)
        if (Columns()[i]->Field() == field)
            column = Columns()[i];
    return column != nullptr;
}

bool TVtXDbGrid::FindColumnByFieldName(const QString& fieldName, TColumn*& column) const
{
    column = nullptr;
    // Also no break, so the last match ignoring case is returned, unlike ColumnIndexByFieldName,
    // which returns the first.
    for (int i = 0; i < Columns().Count(); ++i)
        if (Columns()[i]->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            column = Columns()[i];
    return column != nullptr;
}

void TVtXDbGrid::ShowColumnByField(TField* field, bool visible)
{
    TColumn* column = nullptr;
    if (FindColumnByField(field, column))
        column->SetVisible(visible);
}

bool TVtXDbGrid::ChangeColumnFieldName(const QString& oldFieldName, const QString& newFieldName)
{
    TColumn* column = nullptr;
    if (!FindColumnByFieldName(oldFieldName, column))
        return false;
    column->SetFieldName(newFieldName);
    return true;
}

int TVtXDbGrid::ColumnIndexByFieldName(const QString& fieldName) const
{
    for (int i = 0; i < Columns().Count(); ++i)
        if (Columns()[i]->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TColumn* TVtXDbGrid::ColumnByFieldName(const QString& fieldName) const
{
    const int index = ColumnIndexByFieldName(fieldName);
    return index < 0 ? nullptr : Columns()[index];
}

int TVtXDbGrid::GetVisibleColumnsWidth() const
{
    int width = 0;
    // Only column widths are summed; grid lines and the indicator add nothing.
    for (int i = 0; i < Columns().Count(); ++i)
        if (Columns()[i]->Visible())
            width += Columns()[i]->Width();
    return width;
}

TField* TVtXDbGrid::GetMouseOverField(int x, int y) const
{
    const TGridCoord cell = MouseCoord(x, y);
    // Title and indicator cells, and an inactive link, give no field.
    if (!DataLink()->Active() || cell.X < IndicatorOffset() || cell.Y < TitleOffset())
        return nullptr;
    TColumn* column = ColumnOfGridCol(cell.X);
    return column ? column->Field() : nullptr;
}

QString TVtXDbGrid::ColumnTitle(int index) const
{
    return Columns()[index]->Title()->Caption();
}

void TVtXDbGrid::SetColumnTitle(int index, const QString& title)
{
    Columns()[index]->Title()->SetCaption(title);
}

void TVtXDbGrid::ChangeScale(int multiplier, int divider)
{
    // Only columns bound to a field scale: MulDiv(100, 120, 96) gives 125.
    for (int i = 0; i < Columns().Count(); ++i)
        if (TColumn* column = Columns()[i]; column->Field())
            column->SetWidth(MulDiv(column->Width(), multiplier, divider));
    TDBGrid::ChangeScale(multiplier, divider);
}

void TVtXDbGrid::ColWidthsChanged()
{
    // Changes made while the layout is locked, as during BeginLayout and EndLayout, are not
    // reported.
    if (!LayoutLocked() && OnColWidthsChanged)
        OnColWidthsChanged(this);
}

// ---- sorting ----

TVtSortOrder TVtXDbGrid::GetSortOrder(TField* field)
{
    // A handler decides alone; it starts from soNone, so one that sets nothing means unsorted.
    if (OnSortedField) {
        TVtSortOrder sorted = soNone;
        OnSortedField(this, field, sorted);
        return sorted;
    }
    TDataSet* dataSet = field ? field->DataSet() : nullptr;
    const TPropInfo* prop = nullptr;
    // OrderByClause is preferred; IndexFieldNames is read only when the dataset has no such string
    // property.
    if (!PublishedString(dataSet, QStringLiteral("OrderByClause"), prop) &&
        !PublishedString(dataSet, QStringLiteral("IndexFieldNames"), prop))
        return soNone;
    const QString value = GetStrProp(dataSet, prop);
    // Ascending needs the whole value to be the field name ignoring case; descending needs it
    // exactly with " DESC": "Name DESC" gives soDescending, "name desc" and "Name,Id" give soNone.
    if (value.compare(field->FieldName(), Qt::CaseInsensitive) == 0)
        return soAscending;
    if (value == field->FieldName() + QStringLiteral(" DESC"))
        return soDescending;
    return soNone;
}

bool TVtXDbGrid::IsSortableField(TField* field) const
{
    if (!field)
        return false;
    switch (field->DataType()) {
    case ftBlob:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo: return false;
    default: break;
    }
    // Blobs and memos never sort, nor do names in the unsortable list.
    return !InNameList(unsortableFields_, field->FieldName());
}

void TVtXDbGrid::TitleClick(TColumn* column)
{
    // The base runs first; a handler then replaces the standard sort, and is called only when
    // dgTitleClick is not among the options.
    TDBGrid::TitleClick(column);
    if (OnTitleClick) {
        if (!Options().testFlag(dgTitleClick))
            OnTitleClick(column);
    } else {
        StandardTitleClick(column);
    }
}

void TVtXDbGrid::StandardTitleClick(TColumn* column)
{
    if (!showSortOrder_)
        return;
    // The wait cursor stays until return, covering the dataset's reopening or reindexing.
    TWaitCursor wait;
    TField* field = column ? column->Field() : nullptr;
    TDataSet* dataSet = field ? field->DataSet() : nullptr;
    if (!dataSet || !IsSortableField(field))
        return;
    const QString name = field->FieldName();
    const TPropInfo* prop = nullptr;
    if (PublishedString(dataSet, QStringLiteral("OrderByClause"), prop)) {
        const QString value = GetStrProp(dataSet, prop);
        // The clause toggles: "" or another field gives "Name", "Name" gives "Name DESC", and
        // "Name DESC" gives "Name" again.
        SetStrProp(dataSet, prop,
                   value.compare(name, Qt::CaseInsensitive) == 0 ? name + QStringLiteral(" DESC") : name);
    } else if (PublishedString(dataSet, QStringLiteral("IndexFieldNames"), prop)) {
        // The current value is read before reindexing, and Locate then moves to a record with that
        // value; this property sorts ascending only.
        const QVariant value = field->Value();
        SetStrProp(dataSet, prop, name);
        dataSet->Locate(name, value, {});
    }
}

void TVtXDbGrid::DrawCell(int col, int row, const QRect& rect, TGridDrawState state)
{
    TDataSet* dataSet = DataLink()->DataSet();
    // The flag is set for every cell before the base draws, and DrawColumnCell reads it during
    // that draw: grid row minus TitleOffset is the buffer row compared with ActiveRecord.
    drawingCurrentRecord_ = col >= IndicatorOffset() && dataSet && row - TitleOffset() == DataLink()->ActiveRecord();
    TDBGrid::DrawCell(col, row, rect, state);
    // Arrows go only on title rows of data columns.
    if (!showSortOrder_ || !dataSet || row >= TitleOffset() || col < IndicatorOffset())
        return;
    if (TColumn* column = ColumnOfGridCol(col))
        DrawSortArrow(rect, column);
}

void TVtXDbGrid::DrawSortArrow(const QRect& rect, TColumn* column)
{
    TField* field = column->Field();
    const TVtSortOrder order = field ? GetSortOrder(field) : soNone;
    if (order == soNone || rect.width() < 16)
        return;
    // Edges as the drawing routines count them: right and bottom are the first pixels outside.
    const int cellRight = rect.left() + rect.width();
    // Right-aligned titles get the 16 px box at the cell's left edge, others at its right edge.
    const int left = column->Title()->Alignment() == taRightJustify ? rect.left() : cellRight - 16;
    const int right = left + 16;
    const int top = rect.top();
    const int bottom = rect.top() + rect.height();
    TGridCanvas& canvas = Canvas();
    // The box is cleared with the canvas's brush, leaving one pixel at top and bottom.
    canvas.FillRect(QRect(left, top + 1, 16, bottom - top - 2));
    const int cx = (left + right) / 2;
    // For a cell at left 100, width 80, top 0, height 20: left 164, right 180, cx 172, cy 10, so l
    // 168, t 7 and b 14.
    const int cy = (top + bottom) / 2;
    const int l = cx - 4;
    const int t = cy - 3;
    const int b = t + 7;
    const TColor pen = canvas.PenColor;
    // The pen colour goes back on every path out, also when drawing throws.
    const auto restore = qScopeGuard([&] { canvas.PenColor = pen; });
    const TColor shadow = StyledSystemColor(clBtnShadow);
    const TColor highlight = StyledSystemColor(clBtnHighlight);
    // Shadow and highlight lines give the arrow a raised look: up for ascending, down for
    // descending.
    if (order == soAscending) {
        canvas.PenColor = shadow;
        canvas.MoveTo(l + 3, t);
        canvas.LineTo(l, b);
        canvas.MoveTo(l + 2, t + 1);
        canvas.LineTo(l, b - 1);
        canvas.PenColor = highlight;
        canvas.MoveTo(l + 1, b - 1);
        canvas.LineTo(l + 7, b - 1);
        canvas.LineTo(l + 4, t - 1);
        canvas.MoveTo(l + 4, t + 1);
        canvas.LineTo(l + 7, b - 1);
    } else {
        canvas.PenColor = shadow;
        canvas.MoveTo(l + 7, t);
        canvas.LineTo(l, t);
        canvas.LineTo(l + 3, b);
        canvas.MoveTo(l + 1, t + 1);
        canvas.LineTo(l + 3, b - 1);
        canvas.PenColor = highlight;
        canvas.MoveTo(l + 7, t + 1);
        canvas.LineTo(l + 4, b);
        canvas.MoveTo(l + 6, t + 1);
        canvas.LineTo(l + 4, b - 1);
    }
}

// ---- cells ----

bool TVtXDbGrid::IsStyleCustom() const
{
    return IsCustomStyleActive();
}

TColor TVtXDbGrid::CellColor(TColumn* column)
{
    TField* field = column->Field();
    // An integer field marked ForColor gives its own value as the cell colour, ahead of any
    // alternate colour.
    if (auto* integer = qobject_cast<TVtIntegerField*>(field); integer && integer->ForColor())
        return field->AsInteger();
    TDataSet* dataSet = DataLink()->DataSet();
    // Odd record numbers take the alternate colour: records 1, 3 and 5 alternate, 2 and 4 keep the
    // column's colour.
    const bool alternate = alternateRowColor_ && dataSet && dataSet->Active() && dataSet->RecNo() % 2 != 0;
    if (!alternate)
        return column->Color();
    return IsStyleCustom() ? StyledSystemColor(clBtnFace) : AlternateRowColorValue();
}

void TVtXDbGrid::DrawColumnCell(const QRect& rect, int dataCol, TColumn* column, TGridDrawState state)
{
    TGridCanvas& canvas = Canvas();
    const TColor cellColor = CellColor(column);
    const bool selected = state.testFlag(gdSelected);
    const bool focused = hasFocus();
    const TDBGridOptions options = Options();
    // The current record takes the highlight when its cell is selected and focused, or selection
    // is always shown, or rows or many rows are selected; a custom style leaves the brush to the
    // style.
    if (drawingCurrentRecord_ && ((selected && (focused || options.testFlag(dgAlwaysShowSelection))) ||
                                  options.testFlag(dgRowSelect) || options.testFlag(dgMultiSelect))) {
        if (!IsStyleCustom())
            canvas.BrushColor = clHighlight;
    } else if (drawingCurrentRecord_) {
        // Otherwise the current row gets CurrentRowColor when highlighted without a custom style;
        // the handler may change it, told the row is current.
        TColor color = highlightCurrRow_ && !IsStyleCustom() ? CurrentRowColor() : cellColor;
        if (OnBkCellColorAssign)
            OnBkCellColorAssign(column, true, color);
        canvas.BrushColor = color;
    } else if (!((selected && focused) || options.testFlag(dgMultiSelect))) {
        TColor color = cellColor;
        if (OnBkCellColorAssign)
            OnBkCellColorAssign(column, false, color);
        canvas.BrushColor = color;
    }
    DefaultDrawColumnCell(rect, dataCol, column, state);
    // Check box columns call OnDrawColumnCell here, then the box is painted over the cell; other
    // columns go to the base.
    if (IsCheckBoxedColumn(column) && drawCheckBoxImages_) {
        if (OnDrawColumnCell)
            OnDrawColumnCell(this, rect, dataCol, column, state);
        DrawCheckImage(rect, column, state);
    } else {
        TDBGrid::DrawColumnCell(rect, dataCol, column, state);
    }
}

void TVtXDbGrid::DefaultDrawColumnCell(const QRect& rect, int dataCol, TColumn* column, TGridDrawState state)
{
    // Text is drawn one pixel in from the left edge.
    TDBGrid::DefaultDrawColumnCell(rect.adjusted(1, 0, 0, 0), dataCol, column, state);
}

bool TVtXDbGrid::IsCheckBoxedColumn(TColumn* column)
{
    TField* field = column ? column->Field() : nullptr;
    if (!field)
        return false;
    bool result = field->DataType() == ftBoolean || InNameList(checkBoxedFields_, field->FieldName());
    // The handler can turn the check box on or off for any column with a field.
    if (OnIsCheckBoxedColumn)
        OnIsCheckBoxedColumn(column, result);
    return result;
}

QRect TVtXDbGrid::CheckBoxRect(const QRect& cellRect, const TColumn* column) const
{
    // The box is square with the cell's height less one. For a cell at left 10, top 20, width 50,
    // height 18: side 17, centred left 10 + 25 - 8 = 27, top 20 + 9 - 8 = 21.
    const int side = cellRect.height() - 1;
    int left = cellRect.left();
    if (column->Alignment() == taRightJustify)
        left = cellRect.left() + cellRect.width() - side;
    else if (column->Alignment() == taCenter)
        left = cellRect.left() + (cellRect.width() + 1) / 2 - 8;
    const int top = cellRect.top() + (cellRect.height() + 1) / 2 - side / 2;
    return QRect(left, top, side, side);
}

void TVtXDbGrid::DrawCheckImage(const QRect& rect, TColumn* column, TGridDrawState)
{
    TGridCanvas& canvas = Canvas();
    canvas.FillRect(rect);
    TField* field = column->Field();
    // A missing or null field shows greyed.
    const TCheckBoxState state = !field || field->IsNull() ? cbGrayed : field->AsBoolean() ? cbChecked : cbUnchecked;
    canvas.DrawCheckBox(CheckBoxRect(rect, column), state, isEnabled());
    canvas.BrushClear = true;
}

// ---- editing and toggling ----

bool TVtXDbGrid::CanEditCellAt(TColumn* column, int row)
{
    TField* field = column ? column->Field() : nullptr;
    // A row can be edited when the link already edits that very row, or AutoEdit lets any row
    // start editing; non-text types need an OnSetText handler.
    bool result = Options().testFlag(dgEditing) && !ReadOnly() && DataLink()->Active() && !DataLink()->ReadOnly() &&
                  ((DataLink()->Editing() && row == Row()) || (DataSource() && DataSource()->AutoEdit())) &&
                  !column->ReadOnly() && field && field->CanModify() &&
                  (!IsNonTextType(field->DataType()) || field->OnSetText);
    // The handler can override the result either way.
    if (column && CanEditColumn)
        CanEditColumn(column, result);
    return result;
}

bool TVtXDbGrid::CanEditShow()
{
    const bool result = TDBGrid::CanEditShow();
    // A selection beyond the columns counts as no column.
    TColumn* column = SelectedIndex() < Columns().Count() ? Columns()[SelectedIndex()] : nullptr;
    // The editor is hidden on check box columns while the base's answer is still returned.
    if (IsCheckBoxedColumn(column))
        HideEditor();
    return result;
}

bool TVtXDbGrid::CanEditModify()
{
    TColumn* column = SelectedIndex() < Columns().Count() ? Columns()[SelectedIndex()] : nullptr;
    // Check box columns are never changed through the editor; ToggleBooleanField asks the base
    // directly.
    if (IsCheckBoxedColumn(column))
        return false;
    return TDBGrid::CanEditModify();
}

void TVtXDbGrid::ToggleBooleanField()
{
    TField* field = SelectedField();
    if (field && TDBGrid::CanEditModify())
        field->SetAsBoolean(!field->AsBoolean());
}

void TVtXDbGrid::DblClick()
{
    TColumn* column = SelectedIndex() < Columns().Count() ? Columns()[SelectedIndex()] : nullptr;
    // A double click toggles only when editing is allowed; the first click of it did not toggle,
    // since MouseDown excludes double clicks.
    if (Options().testFlag(dgEditing) && IsCheckBoxedColumn(column))
        ToggleBooleanField();
    TDBGrid::DblClick();
}

bool TVtXDbGrid::OverCheckBox(int x, int y, TColumn*& column, int& row)
{
    const TGridCoord cell = MouseCoord(x, y);
    column = nullptr;
    // row is set even when the position is not over a box.
    row = cell.Y;
    if (cell.X < IndicatorOffset() || cell.Y < TitleOffset())
        return false;
    column = ColumnOfGridCol(cell.X);
    if (!column || !drawCheckBoxImages_ || !IsCheckBoxedColumn(column))
        return false;
    return CheckBoxRect(CellRect(cell.X, cell.Y), column).contains(x, y);
}

bool TVtXDbGrid::OverFileNameCell(int x, int y)
{
    const TGridCoord cell = MouseCoord(x, y);
    if (cell.X < IndicatorOffset() || cell.Y < TitleOffset())
        return false;
    TColumn* column = ColumnOfGridCol(cell.X);
    return column && IsFileNameField(column->Field()) && !CanEditCellAt(column, cell.Y);
}

void TVtXDbGrid::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    TColumn* column = nullptr;
    int row = -1;
    // Every decision is taken on the position before the base handler; the toggle and file opening
    // then act on SelectedField after it.
    const bool single = button == Qt::LeftButton && !DoubleClicking();
    const bool toggle = single && OverCheckBox(x, y, column, row) && CanEditCellAt(column, row);
    const bool openFile = single && !toggle && OverFileNameCell(x, y);
    TDBGrid::MouseDown(button, shift, x, y);
    if (toggle)
        ToggleBooleanField();
    // Only a non-empty file name opens, and only when FileOpener is set.
    if (openFile)
        if (TField* field = SelectedField(); field && !field->AsString().isEmpty() && FileOpener)
            FileOpener(field->AsString(), window());
}

void TVtXDbGrid::SetHandCursor(bool hand)
{
    if (hand) {
        // cursorIsDefault_ records that the viewport had no cursor of its own, so only then is it
        // unset later.
        if (!viewport()->testAttribute(Qt::WA_SetCursor))
            cursorIsDefault_ = true;
        viewport()->setCursor(Qt::PointingHandCursor);
    } else if (cursorIsDefault_) {
        viewport()->unsetCursor();
    }
}

void TVtXDbGrid::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y)
{
    TDBGrid::MouseMove(buttons, shift, x, y);
    // The cursor is only changed when no button and no modifier are held.
    if (buttons != Qt::NoButton || shift != Qt::NoModifier)
        return;
    TColumn* column = nullptr;
    int row = -1;
    // A hand shows over an editable check box, a sortable title when arrows show, or a file-name
    // cell that cannot be edited.
    bool hand = OverCheckBox(x, y, column, row) && CanEditCellAt(column, row);
    if (!hand && showSortOrder_) {
        const TGridCoord cell = MouseCoord(x, y);
        TColumn* title = cell.Y >= 0 && cell.Y < TitleOffset() ? ColumnOfGridCol(cell.X) : nullptr;
        hand = title && IsSortableField(title->Field());
    }
    if (!hand)
        hand = OverFileNameCell(x, y);
    SetHandCursor(hand);
}

// ---- incremental search ----

void TVtXDbGrid::KeyPress(QChar& key)
{
    TColumn* column = SelectedIndex() < Columns().Count() ? Columns()[SelectedIndex()] : nullptr;
    // Space toggles a check box column and then goes on like any other key.
    if (key == u' ' && IsCheckBoxedColumn(column))
        ToggleBooleanField();
    // The base handles the key when search is off, the cell can be edited, the link edits, or
    // Enter is pressed.
    if (!incrementalSearch_ || (Options().testFlag(dgEditing) && column && CanEditCellAt(column, Row())) ||
        DataLink()->Editing() || key == u'\r') {
        TDBGrid::KeyPress(key);
        return;
    }
    SearchCharacter(key);
    // A key taken by the search is nulled so the base never sees it.
    key = QChar();
}

void TVtXDbGrid::SearchCharacter(QChar key)
{
    TColumn* column = SelectedIndex() < Columns().Count() ? Columns()[SelectedIndex()] : nullptr;
    if (IsCheckBoxedColumn(column))
        return;
    const ushort c = key.unicode();
    // Backspace, space, ',' through '9', letters, '_' and codes 128 to 255 extend the search; any
    // other character clears it.
    const bool searching = c == 8 || c == u' ' || (c >= u',' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_' ||
                           (c >= u'a' && c <= u'z') || (c >= 128 && c <= 255);
    if (!searching) {
        SetSearchText(QString());
        return;
    }
    QString text = strRicercaIncrementale_;
    // Backspace on an empty text leaves it empty.
    if (c == 8)
        text.chop(1);
    else
        text += key;
    SetSearchText(text);
    searchTimer_->stop();
    // Restarting postpones the search until typing pauses.
    searchTimer_->start();
}

void TVtXDbGrid::SetSearchText(const QString& text)
{
    // With no valid selected column the text is not stored either.
    if (SelectedIndex() < 0 || SelectedIndex() >= Columns().Count())
        return;
    strRicercaIncrementale_ = text;
    TColumnTitle* title = Columns()[SelectedIndex()]->Title();
    QString caption = title->Caption().trimmed();
    // Any earlier prefix goes before the new one is added: "Name" becomes "[AB]-Name", then
    // "[ABC]-Name" on the next key, and plain "Name" for an empty text.
    if (const int at = caption.indexOf(QStringLiteral("]-")); at >= 0)
        caption = caption.mid(at + 2);
    if (!text.isEmpty())
        caption = u'[' + text + QStringLiteral("]-") + caption;
    title->SetCaption(caption);
}

void TVtXDbGrid::KeyUp(int& key, Qt::KeyboardModifiers shift)
{
    TDBGrid::KeyUp(key, shift);
    if (!incrementalSearch_)
        return;
    // The character of the key: keypad digits are digits, letters their capitals.
    QChar character;
    // Backspace maps to character 8 and printable ASCII key codes to their characters; other keys
    // map to none.
    if (key == Qt::Key_Backspace)
        character = QChar(8);
    else if (key >= 0x20 && key <= 0x7e)
        character = QChar(key);
    TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    TField* field = SelectedField();
    // The search clears without a dataset or field, on a character the field refuses, or on
    // Escape; other keys without a character keep it.
    if (!dataSet || !field || (!character.isNull() && !field->IsValidChar(character)) || key == Qt::Key_Escape)
        SetSearchText(QString());
}

void TVtXDbGrid::ColExit()
{
    // Leaving a column removes the search prefix from its title.
    SetSearchText(QString());
    TDBGrid::ColExit();
}

void TVtXDbGrid::SearchTimerTick()
{
    // Stopping makes each start fire once.
    searchTimer_->stop();
    if (strRicercaIncrementale_.isEmpty())
        return;
    TField* field = SelectedField();
    TDataSet* dataSet = field ? field->DataSet() : nullptr;
    if (!dataSet)
        return;
    TWaitCursor wait;
    const QString& text = strRicercaIncrementale_;
    if (qobject_cast<TNumericField*>(field)) {
        bool ok = false;
        // Numeric fields search whole integers only: "12.5" fails to convert and nothing is
        // located.
        const int value = text.toInt(&ok);
        if (ok)
            dataSet->Locate(field->FieldName(), value, {});
    } else if (qobject_cast<TDateTimeField*>(field)) {
        TDateTime value = 0;
        if (TryStrToDateTime(text, value))
            dataSet->Locate(field->FieldName(), value, {});
    } else {
        // Other fields match the start of the value ignoring case.
        dataSet->Locate(field->FieldName(), text, TLocateOptions(loCaseInsensitive) | loPartialKey);
    }
}

// ---- free routines ----

void SetupGridColumns(TDBGridColumns* columns, int maxWidth, const QString& hiddenFields)
{
    if (!columns)
        return;
    const QStringList hidden = hiddenFields.split(u';');
    for (int i = 0; i < columns->Count(); ++i) {
        TColumn* column = columns->Items(i);
        // A width the user gave stays: the same fields opened again keep their columns.
        if (const int width = column->Width(); !column->SizedByUser() && (width > maxWidth || width == 64))
            column->SetWidth(maxWidth);
        TField* field = column->Field();
        if (!field)
            continue;
        // Hidden names match whole and with case; an empty list hides no named field.
        column->SetVisible(!hidden.contains(field->FieldName()));
        // Booleans are centred, column and title.
        if (field->DataType() == ftBoolean) {
            column->SetAlignment(taCenter);
            column->Title()->SetAlignment(taCenter);
        }
    }
}

}  // namespace corvix
