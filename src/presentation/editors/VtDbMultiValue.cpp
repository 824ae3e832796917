/*
 * Edits a string field that holds a list of values joined with ";", keeping each value in three
 * forms: typed for ordering, stored for the field text, and display for the list rows. Field text
 * is split, parsed by FromStored and MakeValue, sorted when Sorted is on, and shown by FillList.
 * The add, delete and delete-all commands change values_ and storedForms_ together, refill the
 * list and write the stored forms back through WriteField. Data-link events, setters and clicks
 * reload through GuardedLoad, which skips a text already loaded. A load that fails sets
 * loadFailed_, and every command then stays off until a different text reads.
 */
#include "VtDbMultiValue.h"

#include "Application.h"
#include "BitmapResources.h"
#include "Currency.h"
#include "DateTime.h"
#include "FVtXInputValueVCL.h"
#include "Formats.h"
#include "Variants.h"
#include "VtCommonMessages.h"
#include "VtFields.h"
#include "VtFormTranslator.h"
#include "VtLibMessages.h"
#include "VtStrUtils.h"
#include "VtXButtons.h"
#include "VtXControls.h"
#include "db/DataSet.h"
#include "db/Fields.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace corvix {

namespace {

// The side of each square button and the fixed height of the buttons' row; it is also the caption
// label's top offset.
constexpr int ButtonSize = 22;

void RegisterGlyphs()
{
    // The constructor and RegisterVtDbMultiValue both call this, so the four resources are
    // registered only once however many editors are built.
    static std::once_flag registered;
    std::call_once(registered, [] {
        RegisterBitmapResource(QStringLiteral("BTN_PLUS"), [] {
            // Each glyph is drawn on a 16-pixel square with pen width 2, and GlyphStrip returns
            // face and disabled face together, which is why CreateButton sets two glyphs.
            return GlyphStrip(
                16,
                [](QPainter& p) {
                    p.drawLine(8, 3, 8, 13);
                    p.drawLine(3, 8, 13, 8);
                },
                QColor(0x20, 0x80, 0x20), 2);
        });
        RegisterBitmapResource(QStringLiteral("BTN_MINUS"), [] {
            return GlyphStrip(
                16, [](QPainter& p) { p.drawLine(3, 8, 13, 8); }, QColor(0xB0, 0x20, 0x20), 2);
        });
        RegisterBitmapResource(QStringLiteral("BTN_ELLIPSIS"), [] {
            return GlyphStrip(
                16,
                [](QPainter& p) {
                    // The dots are filled by the brush alone, so the pen is cleared to draw them
                    // without an outline.
                    p.setPen(Qt::NoPen);
                    for (int x : {2, 7, 12})
                        p.drawEllipse(QPointF(x + 0.5, 11.5), 1.5, 1.5);
                },
                Qt::black, 2);
        });
        RegisterBitmapResource(QStringLiteral("BTN_CLEAN"), [] {
            // A broom: a handle and its bristles.
            return GlyphStrip(
                16,
                [](QPainter& p) {
                    p.drawLine(12, 2, 7, 9);
                    // The bristles use a thinner pen (1.2) than the handle's width of 2, keeping
                    // the same colour.
                    p.setPen(QPen(p.pen().color(), 1.2));
                    for (int x : {3, 5, 7, 9})
                        p.drawLine(QPointF(7, 9), QPointF(x, 14));
                    p.drawLine(QPointF(4, 10), QPointF(10, 10));
                },
                QColor(0x80, 0x50, 0x10), 2);
        });
    });
}

// A key counts as a GUID either as exactly 32 hex digits, formatted into the braced form before
// QUuid parses it, or as braced text that QUuid parses; the below-128 test keeps out any non-ASCII
// character whatever its Latin-1 byte.
bool IsGuidKey(const QString& key)
{
    if (key.size() == 32)
        return std::all_of(key.begin(), key.end(),
                           [](QChar c) { return isxdigit(c.toLatin1()) && c.unicode() < 128; }) &&
               !QUuid::fromString(FormatGuidString(key)).isNull();
    return key.startsWith(u'{') && !QUuid::fromString(key).isNull();
}

// Drops the locale's thousand separator so the amount parsers see only digits and the decimal
// mark; with a space as separator, "1 234.5" becomes "1234.5".
QString WithoutThousands(const QString& text)
{
    QString result = text;
    result.remove(GetFormatSettings().ThousandSeparator);
    return result;
}

}  // namespace

// ---- TVtMultiDataLink ---------------------------------------------------------------------------

TVtMultiDataLink::TVtMultiDataLink(TVtDbMultiValue* control)
    : TVtEditorDataLink(control, control), vtXDbMultiValue_(control)
{}

void TVtMultiDataLink::DataEvent(TDataEvent event, qintptr info)
{
    // The base handling runs first so the editor's hooks fire. Own-field and record changes,
    // dataset changes and scrolls then reload. DoRecordChanged may also load, but a repeated load
    // returns at once when the text is unchanged.
    TVtEditorDataLink::DataEvent(event, info);
    if ((IsOwnField(info) && (event == deFieldChange || event == deRecordChange)) || event == deDataSetChange ||
        event == deDataSetScroll)
        vtXDbMultiValue_->GuardedLoad();
}

// ---- TMultiValueViewerPopUpMenu -----------------------------------------------------------------

TMultiValueViewerPopUpMenu::TMultiValueViewerPopUpMenu(TVtDbMultiValue* owner) : QMenu(owner)
{
    setObjectName(QStringLiteral("MultiValuePopUpMenu"));
}

// ---- TVtDbMultiValue ----------------------------------------------------------------------------

TVtDbMultiValue::TVtDbMultiValue(QWidget* parent)
    : TVtXBoundControl<TPanel>(parent), dataLink_(std::make_unique<TVtMultiDataLink>(this))
{
    // Must run before CreateButton, which looks the glyphs up by resource name.
    RegisterGlyphs();
    SetCaption({});
    SetBevelOuter(bvNone);
    setFocusPolicy(Qt::TabFocus);

    popUpMenu_ = new TMultiValueViewerPopUpMenu(this);
    // Every menu command goes through RunGuarded, as the buttons' clicks do, so an exception from
    // a command does not leave the Qt signal.
    const auto menuItem = [this](const QString& caption, const char* name, void (TVtDbMultiValue::*command)()) {
        QAction* item = popUpMenu_->addAction(caption);
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this,
                [this, command] { RunGuarded([this, command] { (this->*command)(); }); });
        return item;
    };
    addMenuItem_ = menuItem(VtCommonMessages::ADD_ELEMENT(), "AddMenuItem", &TVtDbMultiValue::AddCommand);
    deleteMenuItem_ = menuItem(VtCommonMessages::REMOVE_ELEMENT(), "DeleteMenuItem", &TVtDbMultiValue::DeleteCommand);
    lookupMenuItem_ = menuItem(VtCommonMessages::OPEN_SELECTION(), "LookupMenuItem", &TVtDbMultiValue::LookupCommand);
    deleteAllMenuItem_ =
        menuItem(VtCommonMessages::DELETE_ALL(), "DeleteAllMenuItem", &TVtDbMultiValue::DeleteAllCommand);

    buttonsPanel_ = new TVtXPanel(this);
    buttonsPanel_->setObjectName(QStringLiteral("ButtonsPanel"));
    buttonsPanel_->SetBevelOuter(bvNone);
    buttonsPanel_->setFixedHeight(ButtonSize);
    // Button positions depend on the panel's width, so eventFilter rearranges them on each resize
    // of the panel.
    buttonsPanel_->installEventFilter(this);
    addButton_ = CreateButton(VtCommonMessages::ADD_ELEMENT(), QStringLiteral("BTN_PLUS"), [this] { AddCommand(); });
    addButton_->setObjectName(QStringLiteral("AddButton"));
    deleteButton_ =
        CreateButton(VtCommonMessages::REMOVE_ELEMENT(), QStringLiteral("BTN_MINUS"), [this] { DeleteCommand(); });
    deleteButton_->setObjectName(QStringLiteral("DeleteButton"));
    lookupButton_ =
        CreateButton(VtCommonMessages::OPEN_SELECTION(), QStringLiteral("BTN_ELLIPSIS"), [this] { LookupCommand(); });
    lookupButton_->setObjectName(QStringLiteral("LookupButton"));
    deleteAllButton_ =
        CreateButton(VtCommonMessages::DELETE_ALL(), QStringLiteral("BTN_CLEAN"), [this] { DeleteAllCommand(); });
    deleteAllButton_->setObjectName(QStringLiteral("DeleteAllButton"));

    listBox_ = new TVtXListBox(this);
    listBox_->setObjectName(QStringLiteral("ListBox"));
    // The order comes from values_ alone. List row i must be values_[i], because DeleteCommand
    // removes the value at the current row.
    listBox_->setSortingEnabled(false);
    // Key presses in the list reach HandleKey here, so "+", "-" and the short-cut work while the
    // list has focus.
    listBox_->installEventFilter(this);
    listBox_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(listBox_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popUpMenu_->popup(listBox_->mapToGlobal(at)); });
    // The delete button and menu item depend on a selected row, so they are re-enabled on every
    // row change.
    connect(listBox_, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popUpMenu_->popup(mapToGlobal(at)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buttonsPanel_);
    layout->addWidget(listBox_, 1);
    // The panel takes focus by Tab only and passes it to the list.
    setFocusProxy(listBox_);

    // CreateButton left every button hidden, and ArrangeButtons shows the three that the content
    // type uses.
    ArrangeButtons();
    UpdateButtons();
}

TVtDbMultiValue::~TVtDbMultiValue()
{
    // Detaches the link first, so no dataset notification reaches the editor while its members are
    // being destroyed.
    dataLink_->SetDataSource(nullptr);
}

TVtXBitBtn* TVtDbMultiValue::CreateButton(const QString& hint, const QString& resName,
                                          const std::function<void()>& onClick)
{
    auto* button = new TVtXBitBtn(buttonsPanel_);
    button->setToolTip(hint);
    button->SetNumGlyphs(2);
    button->SetGlyph(BitmapResource(resName));
    button->setIconSize(QSize(16, 16));
    button->setFocusPolicy(Qt::NoFocus);
    // The button waits at the origin, hidden, until ArrangeButtons places it.
    button->setGeometry(0, 0, ButtonSize, ButtonSize);
    button->hide();
    // onClick is captured by value, so the slot keeps its own copy after this call returns.
    connect(button, &QPushButton::clicked, this, [onClick] { RunGuarded(onClick); });
    return button;
}

void TVtDbMultiValue::SetDataSource(TDataSource* value)
{
    dataLink_->SetDataSource(value);
    // A new source can change whether the link can modify, and so which commands are on.
    UpdateButtons();
}

void TVtDbMultiValue::SetDataField(const QString& value)
{
    dataLink_->SetFieldName(value);
    GuardedLoad();
}

void TVtDbMultiValue::SetReadOnly(bool value)
{
    dataLink_->SetReadOnly(value);
    UpdateButtons();
}

void TVtDbMultiValue::SetColor(const QColor& color)
{
    QPalette palette = listBox_->palette();
    palette.setColor(QPalette::Base, color);
    listBox_->setPalette(palette);
}

void TVtDbMultiValue::SetCursor(const QCursor& cursor)
{
    setCursor(cursor);
    buttonsPanel_->setCursor(cursor);
}

void TVtDbMultiValue::SetContentType(TMultiValueContentType value)
{
    contentType_ = value;
    // The same field text gives other values under another type, so the last-loaded text is
    // forgotten to force the reload.
    oldValue_.clear();
    GuardedLoad();
    // The third button switches between add and lookup with the type.
    ArrangeButtons();
}

void TVtDbMultiValue::SetSorted(bool value)
{
    // Only turning sorting on reorders. Turning it off keeps the current order, and later values
    // go to the top because InsertionIndex returns 0.
    const bool sort = value && !sorted_;
    sorted_ = value;
    if (!sort)
        return;
    std::stable_sort(values_.begin(), values_.end(),
                     [this](const TValue& a, const TValue& b) { return Less(a.Typed, b.Typed); });
    FillList();
}

void TVtDbMultiValue::SetOnGetReferenceValue(const TGetReferenceValue& value)
{
    onGetReferenceValue_ = value;
    oldValue_.clear();
    GuardedLoad();
}

QStringList TVtDbMultiValue::Values() const
{
    QStringList result;
    result.reserve(values_.size());
    for (const TValue& value : values_)
        result << value.Display;
    return result;
}

QStringList TVtDbMultiValue::StoredValues() const
{
    QStringList result;
    result.reserve(values_.size());
    for (const TValue& value : values_)
        result << value.Stored;
    return result;
}

bool TVtDbMultiValue::isEmpty() const
{
    return !Field() || Field()->IsNull();
}

// ---- values ---------------------------------------------------------------------------------

TVtDbMultiValue::TValue TVtDbMultiValue::MakeValue(const QVariant& typed) const
{
    TValue value;
    switch (contentType_) {
    case mcReference: {
        // Keys are upper-cased, so one key typed in either case gives a single stored form and is
        // caught as a duplicate.
        const QString key = typed.toString().toUpper();
        value.Typed = key;
        value.Stored = key;
        value.Display = key;
        if (onGetReferenceValue_) {
            QString description;
            // The callback takes a non-const sender while MakeValue is const.
            onGetReferenceValue_(const_cast<TVtDbMultiValue*>(this), key, description);
            if (!description.isEmpty())
                value.Display = key + QStringLiteral(": ") + description;
        }
        break;
    }
    case mcDate: {
        // Typed holds the date as a double. The stored form is the fixed YYYYMMDD text and does
        // not depend on the locale; the display form follows the locale.
        const double date = VarToDateTime(typed);
        value.Typed = date;
        value.Stored = DateToYYYYMMDD(date);
        value.Display = DateToStr(date);
        break;
    }
    case mcInteger:
        value.Typed = typed.toLongLong();
        value.Stored = QString::number(typed.toLongLong());
        value.Display = value.Stored;
        break;
    case mcCurrency: {
        // The typed input and Typed are the Currency's raw integer Value, which Less compares as
        // qint64. The stored form uses a fixed '.' and ' ', and the display form uses the locale's
        // separators.
        const Currency amount{typed.toLongLong()};
        value.Typed = amount.Value;
        value.Stored = FormatMoney(amount, u'.', u' ');
        value.Display =
            FormatMoney(amount, GetFormatSettings().DecimalSeparator, GetFormatSettings().ThousandSeparator);
        break;
    }
    case mcFloat:
        value.Typed = typed.toDouble();
        // The stored form always uses a dot, and the display form uses the locale's decimal mark.
        value.Stored = FloatToStrDot(typed.toDouble());
        value.Display = FloatToStr(typed.toDouble());
        break;
    case mcString:
        value.Typed = typed.toString();
        value.Stored = value.Typed.toString();
        value.Display = value.Stored;
        break;
    }
    return value;
}

TVtDbMultiValue::TValue TVtDbMultiValue::FromStored(const QString& part) const
{
    switch (contentType_) {
    case mcReference:
    case mcString: return MakeValue(part);
    case mcDate: {
        // A null result means the part is no date. The EConvertError thrown then reaches
        // LoadValues, which drops the whole load.
        const QVariant date = YYYYMMDDToDate(part);
        if (date.isNull())
            throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(part));
        return MakeValue(date);
    }
    case mcInteger: return MakeValue(StrToInt64(part));
    case mcCurrency: return MakeValue(StrToCurrAnySep(part).Value);
    // Floats are rounded through Currency here, as they are in AddValue and AddCommand, so a
    // loaded float and an entered one get the same rounding.
    case mcFloat: return MakeValue(Currency::FromDouble(StrToFloatAnySep(part)).ToDouble());
    }
    return {};
}

bool TVtDbMultiValue::Less(const QVariant& a, const QVariant& b) const
{
    switch (contentType_) {
    case mcDate:
    // Dates and floats compare as doubles, integers and amounts as 64-bit integers, and references
    // and strings as text.
    case mcFloat: return a.toDouble() < b.toDouble();
    case mcInteger:
    case mcCurrency: return a.toLongLong() < b.toLongLong();
    case mcReference:
    case mcString: break;
    }
    return a.toString() < b.toString();
}

qsizetype TVtDbMultiValue::InsertionIndex(const QVariant& typed) const
{
    if (!sorted_)
        return 0;
    // upper_bound places the new value after all equal ones; with 1, 3, 3, 5 a new 3 goes to index
    // 3.
    const auto at = std::upper_bound(values_.begin(), values_.end(), typed,
                                     [this](const QVariant& v, const TValue& item) { return Less(v, item.Typed); });
    return at - values_.begin();
}

qsizetype TVtDbMultiValue::IndexOfStored(const QString& stored) const
{
    for (qsizetype i = 0; i < values_.size(); ++i)
        if (values_[i].Stored == stored)
            return i;
    return -1;
}

void TVtDbMultiValue::InsertValue(const TValue& value)
{
    // Duplicates are judged by stored form. storedForms_ must hold exactly the stored forms in
    // values_, so every path that changes one changes the other.
    if (storedForms_.contains(value.Stored))
        throw EComponentError(Format(VtCommonMessages::ERR_VALUE_ALREADY_EXISTS(), {value.Display}));
    values_.insert(InsertionIndex(value.Typed), value);
    storedForms_.insert(value.Stored);
}

void TVtDbMultiValue::AddValue(const QString& value)
{
    QVariant typed;
    switch (contentType_) {
    case mcReference:
    case mcString: typed = value; break;
    case mcDate: typed = StrToDate(value); break;
    case mcInteger: typed = StrToInt64(value); break;
    // Currency and float display text may carry thousand separators, which are stripped before
    // parsing; the float is then rounded through Currency.
    case mcCurrency: typed = StrToCurrAnySep(WithoutThousands(value)).Value; break;
    case mcFloat: typed = StrToCurrAnySep(WithoutThousands(value)).ToDouble(); break;
    }
    InsertValue(MakeValue(typed));
}

void TVtDbMultiValue::LoadValues()
{
    TField* field = Field();
    // Without a field or an active dataset the text is empty, so closing the dataset clears a list
    // that shows values.
    const QString text = field && field->DataSet() && field->DataSet()->Active() ? field->AsString() : QString();
    // For example, after "x;y" fails to read as integers, later events carrying "x;y" do nothing;
    // any other text is read again and clears the failure.
    if (loadFailed_) {
        // The text that did not read is not read again (nor reported again) until it changes.
        if (text == failedText_)
            return;
    } else {
        // WriteField leaves oldValue_ unchanged, so the first event after a command reads the
        // written text back and records it.
        if (!text.isEmpty() && text == oldValue_)
            return;
        // Empty text with nothing loaded and nothing listed needs no work; empty text while values
        // remain still clears them.
        if (text.isEmpty() && oldValue_.isEmpty() && values_.isEmpty())
            return;
    }
    values_.clear();
    storedForms_.clear();
    if (!text.isEmpty()) {
        try {
            QList<TValue> loaded;
            const QStringList parts = text.split(u';');
            loaded.reserve(parts.size());
            for (const QString& part : parts) {
                TValue value = FromStored(part);
                // A repeated stored form in the field text fails the load just like an unreadable
                // part.
                if (storedForms_.contains(value.Stored))
                    throw EComponentError(Format(VtCommonMessages::ERR_VALUE_ALREADY_EXISTS(), {value.Display}));
                storedForms_.insert(value.Stored);
                loaded.append(std::move(value));
            }
            // The values are sorted only after all of them are read; unsorted, the field's order
            // stays.
            if (sorted_)
                std::stable_sort(loaded.begin(), loaded.end(),
                                 [this](const TValue& a, const TValue& b) { return Less(a.Typed, b.Typed); });
            values_ = std::move(loaded);
        } catch (...) {
            // Nothing of a text that does not read stays, and no command writes a part of it back.
            values_.clear();
            storedForms_.clear();
            loadFailed_ = true;
            failedText_ = text;
            FillList();
            UpdateButtons();
            // The exception is rethrown so the caller's guard reports it; oldValue_ keeps the last
            // good text.
            throw;
        }
    }
    loadFailed_ = false;
    FillList();
    UpdateButtons();
    oldValue_ = text;
}

void TVtDbMultiValue::GuardedLoad()
{
    RunGuarded([this] { LoadValues(); });
}

void TVtDbMultiValue::FillList()
{
    QStringList lines;
    lines.reserve(values_.size());
    for (const TValue& value : values_) {
        QString line = value.Display;
        // For a reference whose key is a GUID, the row shows only the description after ": ". Any
        // other key keeps the "key: description" form, and colon > 0 requires a non-empty key.
        if (contentType_ == mcReference) {
            const qsizetype colon = line.indexOf(QStringLiteral(": "));
            if (colon > 0 && IsGuidKey(line.left(colon)))
                line = line.mid(colon + 2);
        }
        lines << line;
    }
    // Rebuilding the rows drops the selection, so commands that need one set it afterwards.
    listBox_->clear();
    listBox_->addItems(lines);
}

void TVtDbMultiValue::WriteField()
{
    if (updatingField_)
        return;
    // The flag stays set during the write and is restored by the rollback even when SetAsString
    // throws, so a nested call made during the write returns at once.
    QScopedValueRollback<bool> guard(updatingField_, true);
    TField* field = Field();
    if (field && field->DataSet() && field->DataSet()->Active())
        field->SetAsString(StoredValues().join(u';'));
}

// ---- buttons and commands -----------------------------------------------------------------------

void TVtDbMultiValue::ArrangeButtons()
{
    // References show lookup in the third place and every other type shows add. Placement runs
    // from the right edge: a 200-pixel panel puts delete-all at 179, delete at 157 and the third
    // button at 135.
    TVtXBitBtn* third = contentType_ == mcReference ? lookupButton_ : addButton_;
    TVtXBitBtn* hidden = contentType_ == mcReference ? addButton_ : lookupButton_;
    const int width = buttonsPanel_->width();
    int k = 1;
    for (TVtXBitBtn* button : {deleteAllButton_, deleteButton_, third}) {
        button->setGeometry(width - k * ButtonSize + 1, 0, ButtonSize, ButtonSize);
        button->show();
        ++k;
    }
    hidden->hide();
    hidden->setGeometry(0, 0, 0, 0);
    // isHidden tracks only the button's own hide and show, so the menu mirrors the buttons even
    // before the panel is visible.
    addMenuItem_->setVisible(!addButton_->isHidden());
    deleteMenuItem_->setVisible(!deleteButton_->isHidden());
    lookupMenuItem_->setVisible(!lookupButton_->isHidden());
    deleteAllMenuItem_->setVisible(!deleteAllButton_->isHidden());
}

void TVtDbMultiValue::UpdateButtons()
{
    // A failed load turns every command off, on top of what the link allows.
    const bool canModify = dataLink_->CanModify() && !loadFailed_;
    addButton_->setEnabled(canModify && contentType_ != mcReference);
    deleteButton_->setEnabled(canModify && listBox_->currentRow() >= 0);
    lookupButton_->setEnabled(canModify && contentType_ == mcReference);
    deleteAllButton_->setEnabled(canModify && !values_.isEmpty());
    addMenuItem_->setEnabled(addButton_->isEnabled());
    deleteMenuItem_->setEnabled(deleteButton_->isEnabled());
    lookupMenuItem_->setEnabled(lookupButton_->isEnabled());
    deleteAllMenuItem_->setEnabled(deleteAllButton_->isEnabled());
}

// Commands call this before changing anything, so a dataset that will not enter editing leaves
// values and field untouched.
void TVtDbMultiValue::RequireEditing()
{
    if (!dataLink_->Edit())
        throw EDatabaseError(VtLibMessages::ERR_NO_EDITING_DATASET());
}

void TVtDbMultiValue::AddCommand()
{
    // Keys reach the commands whatever the buttons' state, so each command checks the failed load
    // itself.
    if (loadFailed_)
        return;
    RequireEditing();
    const QString caption = VtCommonMessages::INPUT_VALUE_CAPTION();
    QString prompt;
    // The prompt comes from the field's edit caption for these two field classes; for other fields
    // it is empty.
    if (auto* vt = qobject_cast<TVtStringField*>(Field()))
        prompt = vt->EditCaption();
    else if (auto* wide = qobject_cast<TVtWideStringField*>(Field()))
        prompt = wide->EditCaption();
    QVariant typed;
    switch (contentType_) {
    case mcReference:
    case mcString: {
        QString text;
        if (!InputStringValue(caption, prompt, text, contentType_ == mcReference))
            return;
        typed = text;
        break;
    }
    case mcDate: {
        TDateTime date = Date();
        if (!InputDateValue(caption, prompt, date))
            return;
        typed = date;
        break;
    }
    case mcInteger: {
        int number = 0;
        if (!InputIntegerValue(caption, prompt, number))
            return;
        // The dialog gives an int, which is widened to the qint64 that the integer type holds.
        typed = qint64(number);
        break;
    }
    case mcCurrency:
    case mcFloat: {
        double number = 0;
        // Two decimals for amounts, four for floats; either number is rounded through Currency.
        if (!InputFloatValue(caption, prompt, number, contentType_ == mcCurrency ? 2 : 4))
            return;
        typed = contentType_ == mcCurrency ? QVariant(Currency::FromDouble(number).Value)
                                           : QVariant(Currency::FromDouble(number).ToDouble());
        break;
    }
    }
    const TValue value = MakeValue(typed);
    // A duplicate throws here, before the list or the field changes. The new row is then found by
    // its stored form, because sorting may have placed it anywhere.
    InsertValue(value);
    FillList();
    WriteField();
    listBox_->setCurrentRow(int(IndexOfStored(value.Stored)));
    listBox_->setFocus();
    UpdateButtons();
}

void TVtDbMultiValue::DeleteCommand()
{
    if (loadFailed_)
        return;
    RequireEditing();
    const int row = listBox_->currentRow();
    if (row < 0 || row >= values_.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(row));
    storedForms_.remove(values_[row].Stored);
    values_.removeAt(row);
    FillList();
    WriteField();
    // Keeps the same row selected, or the new last one; deleting row 2 of rows 0 to 2 selects row
    // 1, and an emptied list gets -1.
    listBox_->setCurrentRow(std::min(row, int(values_.size()) - 1));
    listBox_->setFocus();
    UpdateButtons();
}

void TVtDbMultiValue::DeleteAllCommand()
{
    if (loadFailed_)
        return;
    RequireEditing();
    values_.clear();
    storedForms_.clear();
    FillList();
    WriteField();
    UpdateButtons();
}

void TVtDbMultiValue::LookupCommand()
{
    // The button and menu call this without RequireEditing, while the short-cut path puts the
    // dataset into editing first.
    if (isEnabled() && !ReadOnly() && OnButtonClick)
        OnButtonClick(this);
}

bool TVtDbMultiValue::HandleKey(QKeyEvent* event)
{
    // Shift and the keypad flag are ignored, so a "+" that needs Shift and the keypad's plus and
    // minus all count.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    std::function<void()> command;
    if (event->key() == Qt::Key_Plus && modifiers == Qt::NoModifier)
        command = [this] { AddCommand(); };
    else if (event->key() == Qt::Key_Minus && modifiers == Qt::NoModifier)
        command = [this] { DeleteCommand(); };
    else if (IsShortCutKey(event, shortCut_))
        command = [this] {
            if (loadFailed_)
                return;
            RequireEditing();
            LookupCommand();
        };
    if (!command)
        return false;
    // The key counts as handled even when the guarded command is refused.
    RunGuarded(command);
    return true;
}

void TVtDbMultiValue::keyPressEvent(QKeyEvent* event)
{
    // The base handler sees the key first; the event is accepted only when HandleKey used it.
    TVtXBoundControl<TPanel>::keyPressEvent(event);
    if (HandleKey(event))
        event->accept();
}

void TVtDbMultiValue::mousePressEvent(QMouseEvent* event)
{
    TVtXBoundControl<TPanel>::mousePressEvent(event);
    // A click reloads the values; nothing happens when the field text equals the one last loaded.
    GuardedLoad();
}

void TVtDbMultiValue::BoundLabelMade(TVtXBoundLabel* label)
{
    label->TopOffSet = ButtonSize;
}

bool TVtDbMultiValue::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps a handled key from reaching the list.
    if (watched == buttonsPanel_ && event->type() == QEvent::Resize)
        ArrangeButtons();
    else if (watched == listBox_ && event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return TVtXBoundControl<TPanel>::eventFilter(watched, event);
}

void RegisterVtDbMultiValue()
{
    // Registers the glyphs as well, so their resources exist before any editor is built.
    RegisterGlyphs();
    RegisterTrxClass("TVtDbMultiValue", {&TVtDbMultiValue::staticMetaObject});
}

}  // namespace corvix
