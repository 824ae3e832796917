/*
 * Implements the library's basic controls over Qt widgets: bound edits, lists, memos and spin
 * edits, an owner-drawn check box, panels whose bevels and borders give way to FlatBevels and
 * NoBorders, a splitter bar, a list view, a string grid, an image list cut from one bitmap, and a
 * tool bar width helper. The check box splits layout from drawing: CheckBoxPaintPlan works out the
 * box, its colours and the tick lines from plain values, and PaintVtXCheckBox draws that plan and
 * then the text. RegisterVtXControls maps the class names to their meta-objects in the form
 * translator.
 */
#include "VtXControls.h"

#include "Colors.h"
#include "Exceptions.h"
#include "Formats.h"
#include "VtFormTranslator.h"
#include "VtLibMessages.h"

#include <QApplication>
#include <QBitmap>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QToolBar>

namespace corvix {

namespace {

// The item delegate of a list box: its owner-draw handler when set, else the base painting.
class TListBoxDelegate : public QStyledItemDelegate {
public:
    // Parented to the list, so deleting the list deletes the delegate too.
    explicit TListBoxDelegate(TVtXListBox* list) : QStyledItemDelegate(list), list_(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A handler replaces the whole painting of the row, background and selection included;
        // DefaultDrawItem is how a handler can still reach the base painting.
        if (list_->OnDrawItem)
            list_->OnDrawItem(list_, index.row(), painter, option);
        else
            QStyledItemDelegate::paint(painter, option, index);
    }

private:
    TVtXListBox* list_;
};

// Works on a copy of the widget's palette, so every other role keeps its colour.
void SetPaletteColor(QWidget* widget, QPalette::ColorRole role, TColor color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, ColorToQColor(color));
    widget->setPalette(palette);
}

}  // namespace

TVtXEdit::TVtXEdit(QWidget* parent) : TVtXBoundControl<QLineEdit>(parent) {}

TVtXComboBox::TVtXComboBox(QWidget* parent) : TVtXBoundControl<QComboBox>(parent) {}

TVtXListBox::TVtXListBox(QWidget* parent) : TVtXBoundControl<QListWidget, true>(parent)
{
    setItemDelegate(new TListBoxDelegate(this));
}

// Joins item texts with ';' and adds no trailing separator: items "a", "", "b" give "a;;b".
QString TVtXListBox::TextDelimited() const
{
    QString text;
    for (int i = 0; i < count(); ++i) {
        if (!text.isEmpty())
            text += ';';
        text += item(i)->text();
    }
    return text;
}

// Clears the list, then splits on ';': "a;;b" gives "a", "" and "b", while a trailing ';' adds no
// empty last item ("a;" gives just "a"), and an empty value leaves the list empty.
void TVtXListBox::SetTextDelimited(const QString& value)
{
    clear();
    QString rest = value;
    for (qsizetype at = rest.indexOf(';'); at >= 0; at = rest.indexOf(';')) {
        addItem(rest.left(at));
        rest = rest.mid(at + 1);
    }
    if (!rest.isEmpty())
        addItem(rest);
}

void TVtXListBox::DefaultDrawItem(int index, QPainter* painter, const QStyleOptionViewItem& option)
{
    // OnDrawItem is cleared for the call so the delegate takes the base painting instead of
    // calling the handler again; the rollback restores the handler at scope end, even when an
    // exception is thrown.
    QScopedValueRollback<TDrawItemEvent> detached(OnDrawItem, TDrawItemEvent());
    itemDelegate()->paint(painter, option, model()->index(index, 0));
}

TVtXMemo::TVtXMemo(QWidget* parent) : TVtXBoundControl<QPlainTextEdit, true>(parent) {}

TVtXMaskEdit::TVtXMaskEdit(QWidget* parent) : TVtXBoundControl<TMaskEdit>(parent) {}

TVtXSpinEdit::TVtXSpinEdit(QWidget* parent) : TVtXBoundControl<QSpinBox>(parent) {}

TVtXLabel::TVtXLabel(QWidget* parent) : QLabel(parent)
{
    setAutoFillBackground(false);
}

// No painter is used here, so the layout can be computed on its own. The client is inset 3 pixels
// top and bottom and a boxSize square is centred vertically in it. It sits at the right edge when
// exactly one of rightToLeft and leftJustified holds, else at the left.
TCheckBoxPaintPlan CheckBoxPaintPlan(const QRect& client, Qt::CheckState state, bool enabled, bool rightToLeft,
                                     bool leftJustified, TColor boxColor, TColor controlColor, int boxSize)
{
    TCheckBoxPaintPlan plan;
    // A partly checked box gets a fixed grey fill whatever boxColor is.
    plan.BoxColor = state == Qt::PartiallyChecked ? TColor(0xC0C0C0) : boxColor;
    plan.OutlineColor = StyledSystemColor(clBtnShadow);
    plan.BackgroundColor = controlColor;
    QRect box = client.adjusted(0, 3, 0, -3);
    // Example: a client 23 high becomes rows 3 to 19 (17 high); with boxSize 15 the top is 3 + (17
    // - 15) / 2 = 4, and the bottom is 18, so y0 is 19.
    const int top = box.top() + (box.height() - boxSize) / 2;
    box.setTop(top);
    box.setHeight(boxSize);
    const bool onRight = rightToLeft != leftJustified;
    if (onRight)
        box.setLeft(box.right() - boxSize + 1);
    else
        box.setRight(box.left() + boxSize - 1);
    const int x0 = box.left();
    const int y0 = box.bottom() + 1;
    // Box is 2 pixels inside the square on each side; PaintVtXCheckBox grows it back by 2 for the
    // background and the text position.
    plan.Box = box.adjusted(2, 2, -2, -2);
    if (state != Qt::Unchecked) {
        // The tick is grey when the box is disabled or partly checked, else the window text
        // colour.
        plan.TickColor = !enabled || state == Qt::PartiallyChecked ? TColor(0x808080) : StyledSystemColor(clWindowText);
        const int x = x0 + 5;
        // Three two-stroke lines, each one pixel higher, make a tick 3 pixels thick; with x0 0 and
        // y0 19 the first runs from (5,11) to (7,13) and on to (12,8).
        for (int d = 0; d < 3; ++d) {
            plan.TickLines << QLine(x, y0 - 8 - d, x + 2, y0 - 6 - d) << QLine(x + 2, y0 - 6 - d, x + 7, y0 - 11 - d);
        }
    }
    return plan;
}

TVtXCheckBox::TVtXCheckBox(QWidget* parent) : QCheckBox(parent) {}

// AdjustSize acts only while AutoSize is on, so turning it on resizes at once and turning it off
// keeps the current size.
void TVtXCheckBox::SetAutoSize(bool value)
{
    autoSize_ = value;
    AdjustSize();
}

void TVtXCheckBox::SetTransparent(bool value)
{
    // PaintVtXCheckBox fills the box area only when autoFillBackground is set, so a transparent
    // box paints no background of its own.
    setAutoFillBackground(!value);
    update();
}

void TVtXCheckBox::SetBoxColor(TColor value)
{
    boxColor_ = value;
    update();
}

void TVtXCheckBox::SetLeftJustified(bool value)
{
    leftJustified_ = value;
    AdjustSize();
    update();
}

QSize TVtXCheckBox::sizeHint() const
{
    return VtXCheckBoxSize(this);
}

// Resizes to the size hint only under a parent. While left-justified the right edge stays put and
// the control grows or shrinks to the left; otherwise the top-left corner stays. Example: at x 10,
// width 100 and a hint 80 wide, a left-justified box moves to x 30.
void TVtXCheckBox::AdjustSize()
{
    if (!autoSize_ || !parentWidget())
        return;
    const QSize size = sizeHint();
    const int right = x() + width();
    if (leftJustified_)
        setGeometry(right - size.width(), y(), size.width(), size.height());
    else
        resize(size);
}

void TVtXCheckBox::changeEvent(QEvent* event)
{
    QCheckBox::changeEvent(event);
    // A font change alters the text size, and a parent change lets a box that had no parent get
    // its size now.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ParentChange)
        AdjustSize();
}

void TVtXCheckBox::paintEvent(QPaintEvent*)
{
    // painting_ is true only while this paint runs; the plan that was drawn is kept in lastPaint_.
    QScopedValueRollback<bool> painting(painting_, true);
    lastPaint_ = PaintVtXCheckBox(this, boxColor_, leftJustified_);
}

TCheckBoxPaintPlan PaintVtXCheckBox(QCheckBox* box, TColor boxColor, bool leftJustified)
{
    QPainter painter(box);
    const bool rtl = box->layoutDirection() == Qt::RightToLeft;
    // The box side is the style's scroll-bar extent, but never more than the control's height.
    const int boxSize = qMin(box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box), box->height());
    const TColor controlColor = QColorToColor(box->palette().color(QPalette::Window));
    const TCheckBoxPaintPlan plan = CheckBoxPaintPlan(box->rect(), box->checkState(), box->isEnabled(), rtl,
                                                      leftJustified, boxColor, controlColor, boxSize);
    // outer is the whole square that the plan's inset Box came from.
    const QRect outer = plan.Box.adjusted(-2, -2, 2, 2);
    if (box->autoFillBackground())
        painter.fillRect(outer, ColorToQColor(controlColor));
    painter.setPen(ColorToQColor(plan.OutlineColor));
    painter.setBrush(ColorToQColor(plan.BoxColor));
    painter.drawRect(plan.Box.adjusted(0, 0, -1, -1));
    if (!plan.TickLines.isEmpty()) {
        painter.setPen(ColorToQColor(plan.TickColor));
        painter.drawLines(plan.TickLines);
    }
    // The text takes the side away from the box: it ends 2 pixels left of the square or starts 4
    // pixels right of it.
    const bool onRight = rtl != leftJustified;
    QRect textRect = box->rect();
    if (onRight)
        textRect.setRight(outer.left() - 2);
    else
        textRect.setLeft(outer.right() + 4);
    painter.setPen(
        box->palette().color(box->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(textRect, Qt::AlignVCenter | (onRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextShowMnemonic,
                     box->text());
    // The focus frame surrounds the text area only, not the box.
    if (box->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(box);
        focus.rect = textRect;
        box->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, box);
    }
    return plan;
}

QSize VtXCheckBoxSize(const QCheckBox* box)
{
    QRect measured;
    CalcTextRect(box->font(), box->text(), measured);
    // 16 pixels of width go to the box and its gap, and the height is never less than 17.
    return {measured.width() + 16, qMax(measured.height(), 17)};
}

TVtXGroupBox::TVtXGroupBox(QWidget* parent) : QGroupBox(parent)
{
    setAutoFillBackground(true);
}

TVtXImageList::TVtXImageList(QObject* parent, int width, int height) : QObject(parent), width_(width), height_(height)
{}

// Appends to images already loaded, without clearing them. A file that cannot be opened throws
// EFOpenError; a file that is not BMP, or a bitmap that cannot be read, throws EInvalidGraphic.
void TVtXImageList::LoadImages(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    QImageReader reader(&file);
    if (reader.format() != "bmp")
        throw EInvalidGraphic(Format(VtLibMessages::IMMAGINI_NON_COMPATIBILI(), {fileName}));
    const QImage bitmap = reader.read();
    if (bitmap.isNull())
        throw EInvalidGraphic(Format(VtLibMessages::IMMAGINI_NON_COMPATIBILI(), {fileName}));
    // A side is cut only when it is larger than a tile and an exact multiple of it; otherwise one
    // tile is taken. Example: width 64 with tiles 16 wide gives 4 columns, while width 60 gives
    // one column, copied from the left 16 pixels.
    const auto tiles = [](int whole, int part) { return whole > part && whole % part == 0 ? whole / part : 1; };
    const int columns = tiles(bitmap.width(), width_);
    const int rows = tiles(bitmap.height(), height_);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const QImage tile = bitmap.copy(column * width_, row * height_, width_, height_);
            QPixmap image = QPixmap::fromImage(tile);
            // The bottom-left pixel of each tile sets its transparent colour, and every pixel of
            // that colour is masked out.
            image.setMask(
                QBitmap::fromImage(tile.createMaskFromColor(tile.pixel(0, tile.height() - 1), Qt::MaskInColor)));
            images_.append(image);
        }
}

TVtXPanel::TVtXPanel(QWidget* parent) : TPanel(parent)
{
    // Starts with no inner bevel and no border, and with a raised outer bevel unless FlatBevels
    // holds.
    setAutoFillBackground(true);
    TPanel::SetBevelInner(bvNone);
    TPanel::SetBevelOuter(FlatBevels() ? bvNone : bvRaised);
    TPanel::SetBorderStyle(bsNone);
}

void TVtXPanel::SetBevelInner(TBevelCut value)
{
    // While FlatBevels holds, any requested bevel becomes none; the request itself is not stored
    // here.
    TPanel::SetBevelInner(FlatBevels() ? bvNone : value);
}

void TVtXPanel::SetBevelOuter(TBevelCut value)
{
    TPanel::SetBevelOuter(FlatBevels() ? bvNone : value);
}

void TVtXPanel::SetBorderStyle(TBorderStyle value)
{
    // While NoBorders holds, any requested border style becomes bsNone.
    TPanel::SetBorderStyle(NoBorders() ? bsNone : value);
}

TVtXTitle::TVtXTitle(QWidget* parent) : TVtXPanel(parent)
{
    // A title shows the highlight colours in bold.
    SetPaletteColor(this, QPalette::Window, StyledSystemColor(clHighlight));
    SetPaletteColor(this, QPalette::WindowText, StyledSystemColor(clHighlightText));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

// The owner becomes the parent only when it is a widget; any other owner leaves the panel without
// a parent.
TVtXSubPanel::TVtXSubPanel(QObject* owner) : TVtXPanel(qobject_cast<QWidget*>(owner))
{
    setObjectName(QStringLiteral("SubPanel"));
    SetBevelOuter(bvLowered);
}

void TVtXSubPanel::changeEvent(QEvent* event)
{
    TVtXPanel::changeEvent(event);
    if (event->type() == QEvent::FontChange && OnFontChange)
        OnFontChange(this);
}

void TVtXSubPanel::paintEvent(QPaintEvent* event)
{
    // While UpdatingControls is set, nothing is drawn for the paint event.
    if (!UpdatingControls)
        TVtXPanel::paintEvent(event);
}

TVtXSplitter::TVtXSplitter(QWidget* parent) : QFrame(parent)
{
    // A vertical bar 3 pixels wide with a horizontal resize cursor.
    setCursor(Qt::SplitHCursor);
    setFixedWidth(3);
}

QWidget* TVtXSplitter::Control() const
{
    // The aligned sibling just left of the bar.
    QWidget* best = nullptr;
    if (!parentWidget())
        return nullptr;
    // When several siblings qualify, the last in child order wins, and hidden widgets are skipped.
    // Example: a bar at x 120 matches a widget from x 0 that is 120 wide, whose right() is 119.
    for (QObject* child : parentWidget()->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w == this || w->isHidden() || w->geometry().right() + 1 != x())
            continue;
        best = w;
    }
    return best;
}

bool TVtXSplitter::CanResize(int& newSize)
{
    // Only sizes strictly above MinSize pass; a size equal to MinSize is refused.
    return newSize > MinSize;
}

void TVtXSplitter::mousePressEvent(QMouseEvent* event)
{
    // The press point and the control's width are kept so that each move is measured from the
    // press and not step by step.
    downAt_ = event->globalPosition().toPoint();
    QWidget* control = Control();
    downSize_ = control ? control->width() : 0;
}

void TVtXSplitter::mouseMoveEvent(QMouseEvent* event)
{
    QWidget* control = Control();
    if (!control || !(event->buttons() & Qt::LeftButton))
        return;
    // Example: width 100 at the press, pressed at global x 500 and now at 530, gives 130.
    int newSize = downSize_ + event->globalPosition().toPoint().x() - downAt_.x();
    if (!CanResize(newSize))
        return;
    control->resize(newSize, control->height());
    // The bar moves to stay right against the control's new right edge, and the parent's layout,
    // when it has one, is invalidated so it is computed again.
    move(control->geometry().right() + 1, y());
    if (parentWidget()->layout())
        parentWidget()->layout()->invalidate();
}

TVtXListView::TVtXListView(QWidget* parent) : QTreeWidget(parent)
{
    // Starts borderless with a raised outer bevel, and with no root decoration, so top-level items
    // show as a flat list.
    SetBorderStyle(bsNone);
    SetBevelOuter(bvRaised);
    setRootIsDecorated(false);
}

void TVtXListView::SetBorderStyle(TBorderStyle value)
{
    // While NoBorders holds, any requested style becomes bsNone, and only bsNone removes the
    // frame.
    borderStyle_ = NoBorders() ? bsNone : value;
    setFrameShape(borderStyle_ == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TVtXListView::mousePressEvent(QMouseEvent* event)
{
    // A left press on empty space never reaches the tree widget, so the selection stays as it is;
    // other buttons go through.
    if (event->button() == Qt::LeftButton && !itemAt(event->position().toPoint()))
        return;
    QTreeWidget::mousePressEvent(event);
}

void TVtXListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !itemAt(event->position().toPoint()))
        return;
    QTreeWidget::mouseDoubleClickEvent(event);
}

QString TVtXStringGrid::Cell(int col, int row) const
{
    // Takes column first and row second, the reverse of QTableWidget's item(row, column); a cell
    // without an item reads as empty.
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

void TVtXStringGrid::SetCell(int col, int row, const QString& text)
{
    if (QTableWidgetItem* it = item(row, col))
        it->setText(text);
    else
        setItem(row, col, new QTableWidgetItem(text));
}

QObject* TVtXStringGrid::Object(int col, int row) const
{
    const QTableWidgetItem* it = item(row, col);
    return it ? it->data(Qt::UserRole).value<QObject*>() : nullptr;
}

void TVtXStringGrid::SetObject(int col, int row, QObject* object)
{
    // The object is kept as a pointer in the item's UserRole, creating the item when the cell has
    // none; the grid does not take ownership of it.
    if (!item(row, col))
        setItem(row, col, new QTableWidgetItem);
    item(row, col)->setData(Qt::UserRole, QVariant::fromValue(object));
}

void TVtXStringGrid::ClearRows(int fromRow)
{
    // Empties the text and object of each existing item from fromRow down to the last row. Rows
    // and items are kept, cells without an item stay as they are, and a negative fromRow starts at
    // row 0.
    if (fromRow >= rowCount())
        return;
    for (int row = qMax(0, fromRow); row < rowCount(); ++row)
        for (int col = 0; col < columnCount(); ++col)
            if (QTableWidgetItem* it = item(row, col)) {
                it->setText({});
                it->setData(Qt::UserRole, {});
            }
}

void AdjustToolBarWidth(QToolBar* toolBar)
{
    // Twice the left margin plus 4, plus the width of each action's widget; actions without a
    // widget add nothing. Example: margin 2 and two buttons 23 wide give 8 + 46 = 54.
    int width = 2 * toolBar->contentsMargins().left() + 4;
    for (QAction* action : toolBar->actions())
        if (QWidget* button = toolBar->widgetForAction(action))
            width += button->width();
    toolBar->setFixedWidth(width);
}

void RegisterVtXControls()
{
    RegisterTrxClass("TVtXEdit", {&TVtXEdit::staticMetaObject});
    RegisterTrxClass("TVtXComboBox", {&TVtXComboBox::staticMetaObject});
    RegisterTrxClass("TVtXListBox", {&TVtXListBox::staticMetaObject});
    RegisterTrxClass("TVtXMemo", {&TVtXMemo::staticMetaObject});
    RegisterTrxClass("TVtXMaskEdit", {&TVtXMaskEdit::staticMetaObject});
    RegisterTrxClass("TVtXSpinEdit", {&TVtXSpinEdit::staticMetaObject});
    RegisterTrxClass("TVtXLabel", {&TVtXLabel::staticMetaObject});
    RegisterTrxClass("TVtXCheckBox", {&TVtXCheckBox::staticMetaObject});
    RegisterTrxClass("TVtXGroupBox", {&TVtXGroupBox::staticMetaObject});
    RegisterTrxClass("TVtXRadioGroup", {&TVtXRadioGroup::staticMetaObject});
    RegisterTrxClass("TVtXPanel", {&TVtXPanel::staticMetaObject});
    RegisterTrxClass("TVtXTitle", {&TVtXTitle::staticMetaObject});
    RegisterTrxClass("TVtXPageControl", {&TVtXPageControl::staticMetaObject});
    RegisterTrxClass("TVtXListView", {&TVtXListView::staticMetaObject});
    RegisterTrxClass("TVtXStringGrid", {&TVtXStringGrid::staticMetaObject});
}

}  // namespace corvix
