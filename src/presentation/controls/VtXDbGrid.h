#pragma once

// The data grid of every list: columns from a field layout with titles from the Vt field
// classes, sorting by a click on a column title (with its arrow), incremental search by typing,
// Boolean and chosen fields shown as check boxes that toggle in place, the alternate-row and
// current-row colours, the hand cursor over clickable spots and the opening of file-name cells.

#include "DBGrids.h"
#include "VtClasses.h"
#include "VtXBoundLabel.h"
#include "widgets/VtFormTranslator.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace corvix {

class TVtDictionary;
class TVtXDbGrid;

enum TVtXColumnsLayout { clCustomLayout, clDelphiLayout };
enum TVtSortOrder { soNone, soDescending, soAscending };

using TVtSortedFieldEvent = std::function<void(TVtXDbGrid* sender, TField* field, TVtSortOrder& sorted)>;
using TVtCheckBoxedColumnEvent = std::function<void(TColumn* column, bool& isCheckBoxedColumn)>;
using TVtBkCellColorAssign = std::function<void(TColumn* column, bool drawingCurrentRecord, TColor& cellColor)>;
using TVtCanEditColumn = std::function<void(TColumn* column, bool& canEdit)>;
using TColumnNotifyEvent = std::function<void(TColumn* column)>;
// Opens a document with the desktop (ShellOpenFile by default; tests put their own).
using TVtFileOpener = std::function<void(const QString& fileName, QWidget* owner)>;

// The bound caption label follows the grid (and makes room for itself when the grid fills its
// parent's client area).
// The dictionary side of a control's field layout: the default dictionary, connected with class
// caching, the dataset's "VtClassName" as the dictionary accepts it, and the layout code (the
// control's own, else the class's standard one).
struct TDictionaryLayoutAccess {
    TVtDictionary* Dictionary = nullptr;
    QString ClassName;
    QString CodiceLayout;
    // False without a default dictionary or when it refuses the class.
    bool Prepare(TDataSource* source, const QString& layoutName, QString (*standardCode)(const QString& className));
    // The dictionary's layout text into the layout; false when it has none.
    bool Load(TVtCustomLayout* layout) const;
};

class TVtXDbGrid : public TVtXBoundControl<TDBGrid, true>, public TVtColumnTitles {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, BoundCaption)
    CORVIX_PUBLISHED(bool, HighlightCurrRow)
    CORVIX_PUBLISHED(bool, AlternateRowColor)
    CORVIX_PUBLISHED(bool, ShowSortOrder)
    CORVIX_PUBLISHED(bool, IncrementalSearch)
    CORVIX_PUBLISHED(int, IncrementalSearchDelay)
    CORVIX_PUBLISHED(QString, LayoutName)
    CORVIX_PUBLISHED(QString, CheckBoxedFields)
    CORVIX_PUBLISHED(bool, DrawCheckBoxImages)
    CORVIX_PUBLISHED(QString, UnsortableFields)
public:
    explicit TVtXDbGrid(QWidget* parent = nullptr);
    ~TVtXDbGrid() override;

    TVtCustomLayout* CustomLayout() const { return customLayout_.get(); }
    void SetCustomLayout(const TVtCustomLayout* value);
    TVtXColumnsLayout Layout() const { return layout_; }
    void SetLayout(TVtXColumnsLayout value);
    bool HighlightCurrRow() const { return highlightCurrRow_; }
    void SetHighlightCurrRow(bool value);
    bool AlternateRowColor() const { return alternateRowColor_; }
    void SetAlternateRowColor(bool value);
    bool ShowSortOrder() const { return showSortOrder_; }
    void SetShowSortOrder(bool value);
    bool IncrementalSearch() const { return incrementalSearch_; }
    void SetIncrementalSearch(bool value) { incrementalSearch_ = value; }
    int IncrementalSearchDelay() const { return searchTimer_->interval(); }
    void SetIncrementalSearchDelay(int value) { searchTimer_->setInterval(value); }
    QString LayoutName() const { return layoutName_; }
    void SetLayoutName(const QString& value) { layoutName_ = value; }
    QString CheckBoxedFields() const { return checkBoxedFields_; }
    void SetCheckBoxedFields(const QString& value);
    bool DrawCheckBoxImages() const { return drawCheckBoxImages_; }
    void SetDrawCheckBoxImages(bool value);
    QString UnsortableFields() const { return unsortableFields_; }
    void SetUnsortableFields(const QString& value) { unsortableFields_ = value; }
    // The border stays none while the library's no-border switch is on.
    void SetBorderStyle(TBorderStyle value) override;
    bool DrawingCurrentRecord() const { return drawingCurrentRecord_; }
    // The search text typed so far.
    QString SearchText() const { return strRicercaIncrementale_; }
    QTimer* SearchTimer() const { return searchTimer_; }
    // The timer's tick: stops it and locates the search text in the selected column.
    void SearchTimerTick();

    void CreateStandardLayout();
    void CreateStandardLayoutForFields(const QString& fieldList, QChar delimiter);
    bool InitDictionaryLayout(const QString& codiceLayoutNonStandard, TVtDictionary*& dictionary, QString& className,
                              QString& codiceLayout);
    bool LoadDictionaryLayout();
    void SaveDictionaryLayout();
    void RefreshLayout();
    void UpdateColumnTitles();
    void UpdateColumnVisibility();
    void StandardTitleClick(TColumn* column);
    bool FindColumnByField(TField* field, TColumn*& column) const;
    bool FindColumnByFieldName(const QString& fieldName, TColumn*& column) const;
    void ShowColumnByField(TField* field, bool visible);
    bool ChangeColumnFieldName(const QString& oldFieldName, const QString& newFieldName);
    int ColumnIndexByFieldName(const QString& fieldName) const;
    TColumn* ColumnByFieldName(const QString& fieldName) const;
    int GetVisibleColumnsWidth() const;
    TField* GetMouseOverField(int x, int y) const;
    void DrawCheckImage(const QRect& rect, TColumn* column, TGridDrawState state);
    TVtSortOrder GetSortOrder(TField* field);
    bool IsCheckBoxedColumn(TColumn* column);
    bool IsSortableField(TField* field) const;
    bool CanEditCellAt(TColumn* column, int row);
    // The check box's square in a check-box cell.
    QRect CheckBoxRect(const QRect& cellRect, const TColumn* column) const;

    // The form translator's view of the column titles.
    int ColumnCount() const override { return Columns().Count(); }
    QString ColumnTitle(int index) const override;
    void SetColumnTitle(int index, const QString& title) override;

    TVtSortedFieldEvent OnSortedField;
    TVtBkCellColorAssign OnBkCellColorAssign;
    TVtCheckBoxedColumnEvent OnIsCheckBoxedColumn;
    TVtCanEditColumn CanEditColumn;
    TColumnNotifyEvent AfterCreateColumnByLayout;
    std::function<void(QObject* sender)> OnColWidthsChanged;
    TVtFileOpener FileOpener;

    // The alternate-row colour of every grid.
    static TColor AlternateRowColorValue();

protected:
    void DefineFieldMap() override;
    void DrawCell(int col, int row, const QRect& rect, TGridDrawState state) override;
    void DrawColumnCell(const QRect& rect, int dataCol, TColumn* column, TGridDrawState state) override;
    void DefaultDrawColumnCell(const QRect& rect, int dataCol, TColumn* column, TGridDrawState state) override;
    void TitleClick(TColumn* column) override;
    void ColExit() override;
    void DblClick() override;
    void ColWidthsChanged() override;
    // Column widths with a field follow the scale.
    void ChangeScale(int multiplier, int divider) override;
    bool CanEditShow() override;
    bool CanEditModify() override;
    void KeyPress(QChar& key) override;
    void KeyUp(int& key, Qt::KeyboardModifiers shift) override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y) override;

private:
    // The dictionary's layout, else one of the dataset's fields; true for the latter.
    bool MakeStandardLayout();
    // The layout the grid makes for itself: of the dataset's fields, it follows them while no one
    // changes it.
    void CreateLayoutOfFields();
    // Gives the columns built again over the same fields the order and widths they had.
    void RestoreKeptColumns();
    // The names and types of the dataset's fields, in order.
    std::vector<std::pair<QString, TFieldType>> DataSetFields() const;
    void BuildColumns();
    void AddColumnForField(TField* field, const TVtLayoutInfo* item, int charWidth);
    void DrawSortArrow(const QRect& rect, TColumn* column);
    void ToggleBooleanField();
    void SetSearchText(const QString& text);
    void SearchCharacter(QChar key);
    bool OverCheckBox(int x, int y, TColumn*& column, int& row);
    bool OverFileNameCell(int x, int y);
    void SetHandCursor(bool hand);
    TColor CellColor(TColumn* column);
    bool IsStyleCustom() const;

    bool showSortOrder_ = false;
    std::unique_ptr<TVtCustomLayout> customLayout_;
    TVtXColumnsLayout layout_ = clCustomLayout;
    bool drawingCurrentRecord_ = false;
    bool highlightCurrRow_ = true;
    bool incrementalSearch_ = false;
    QString strRicercaIncrementale_;
    QString layoutName_;
    bool alternateRowColor_ = true;
    QTimer* searchTimer_ = nullptr;
    QString checkBoxedFields_;
    bool drawCheckBoxImages_ = true;
    QString unsortableFields_;
    bool cursorIsDefault_ = false;
    // The fields (names and types) the layout was made of by the grid itself; none for a layout
    // given or changed.
    std::optional<std::vector<std::pair<QString, TFieldType>>> layoutFields_;
    // Those columns while the dataset is closed, in the order shown: field name, width and whether
    // the user gave it.
    struct TKeptColumn {
        QString FieldName;
        int Width;
        bool SizedByUser;
    };
    std::vector<TKeptColumn> keptColumns_;
};

// Sets up the columns of a result grid: widths of 64 or above maxWidth become maxWidth (a width the
// user gave by dragging stays), the fields whose names are among the ";"-separated hidden names are
// hidden (names compared whole), Boolean columns are centred.
void SetupGridColumns(TDBGridColumns* columns, int maxWidth, const QString& hiddenFields);
void SetDbGridAlternateRowColor(TColor color);

}  // namespace corvix
