/*
 * Edits with a button at their right end. TButtonEditCore, built for the mask edit and the
 * data-aware edit, reserves a text margin for the button, draws it with the glyph of the current
 * style, tracks presses on it, and sends a click, Alt+Down, the shortcut, or Space while collapsed
 * to the virtual ButtonClick. Date and time styles open calendar or clock pop-ups; file, folder
 * and colour styles run dialogs whose result goes back as text (TVtXButtonEdit) or into the bound
 * field (TVtXDBButtonEdit). Glyphs are registered once, on the first construction; the colour
 * style also shows the colour as the edit's background.
 */
#include "VtXButtonEdit.h"

#include "Application.h"
#include "BitmapResources.h"
#include "Colors.h"
#include "FVtCalPop.h"
#include "FVtClock.h"
#include "FileDialogs.h"
#include "Formats.h"
#include "StringList.h"
#include "VtClock.h"
#include "VtCommonMessages.h"
#include "VtFields.h"
#include "VtFormTranslator.h"
#include "VtGraphicUtils.h"
#include "VtLibMessages.h"
#include "VtPathMacros.h"
#include "VtStrUtils.h"
#include "VtXForms.h"
#include "db/DataSet.h"
#include "db/Fields.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyleOptionButton>

#include <mutex>

namespace corvix {

namespace {

// A 20 x 10 glyph of which the left 10 pixels show: black on white, so that drawing it by AND
// leaves the button's face where it is white.
QPixmap Glyph(const std::function<void(QPainter&)>& draw)
{
    // Drawn 20 wide, but paintEvent copies only the left 10 columns.
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    draw(p);
    p.end();
    return QPixmap::fromImage(image);
}

void RegisterGlyphs()
{
    // call_once registers the glyphs a single time, however many edits are made.
    static std::once_flag registered;
    std::call_once(registered, [] {
        // Each name is registered with a function that draws its glyph; ButtonEditGlyphName maps
        // the styles to these names.
        RegisterBitmapResource(QStringLiteral("VTELLIPSIS"), [] {
            return Glyph([](QPainter& p) {
                for (int x : {1, 4, 7})
                    p.fillRect(x, 7, 2, 2, Qt::black);
            });
        });
        RegisterBitmapResource(QStringLiteral("VTDATE"), [] {
            return Glyph([](QPainter& p) {
                p.drawRect(0, 1, 9, 8);
                p.fillRect(0, 1, 10, 2, Qt::black);
                for (int x : {2, 4, 6})
                    for (int y : {5, 7})
                        p.drawPoint(x, y);
            });
        });
        RegisterBitmapResource(QStringLiteral("VTTIME"), [] {
            return Glyph([](QPainter& p) {
                p.drawEllipse(0, 0, 9, 9);
                p.drawLine(5, 2, 5, 5);
                p.drawLine(5, 5, 7, 6);
            });
        });
        RegisterBitmapResource(QStringLiteral("VTFIND"), [] {
            return Glyph([](QPainter& p) {
                p.drawEllipse(0, 0, 6, 6);
                p.drawLine(5, 5, 9, 9);
                p.drawLine(6, 5, 9, 8);
            });
        });
        RegisterBitmapResource(QStringLiteral("VTCALC"), [] {
            return Glyph([](QPainter& p) {
                p.drawRect(1, 0, 7, 9);
                p.drawLine(3, 2, 6, 2);
                for (int x : {3, 6})
                    for (int y : {5, 7})
                        p.drawPoint(x, y);
            });
        });
        RegisterBitmapResource(QStringLiteral("VTFOLDER"), [] {
            return Glyph([](QPainter& p) {
                p.drawLine(0, 2, 3, 2);
                p.drawLine(3, 2, 4, 3);
                p.drawRect(0, 3, 9, 6);
            });
        });
        RegisterBitmapResource(QStringLiteral("VTFILE"), [] {
            return Glyph([](QPainter& p) {
                p.drawPolygon(QPolygon({QPoint(1, 0), QPoint(6, 0), QPoint(8, 2), QPoint(8, 9), QPoint(1, 9)}));
                p.drawLine(3, 4, 6, 4);
                p.drawLine(3, 6, 6, 6);
            });
        });
        RegisterBitmapResource(QStringLiteral("VTCOLOR"), [] {
            return Glyph([](QPainter& p) {
                // The only glyph in colour; under the multiply mode it tints the button face.
                p.fillRect(0, 1, 4, 4, QColor(0xC0, 0x20, 0x20));
                p.fillRect(5, 1, 4, 4, QColor(0x20, 0x90, 0x20));
                p.fillRect(0, 5, 4, 4, QColor(0x20, 0x40, 0xC0));
                p.fillRect(5, 5, 4, 4, QColor(0xD0, 0xB0, 0x10));
            });
        });
    });
}

// A picked file with the folder part written with path macros.
QString CollapseFileFolder(const QString& fileName)
{
    const QFileInfo info(fileName);
    QString folder = info.path();
    const QString collapsed = [&] {
        QString path = folder;
        CollapsePathMacros(path);
        return path;
    }();
    // When the folder has no macro form, the file name comes back as picked; otherwise the
    // collapsed folder, a '/' unless it already ends in a separator, and the file name.
    if (collapsed == folder)
        return fileName;
    const bool separated = collapsed.endsWith(u'/') || collapsed.endsWith(u'\\');
    return collapsed + (separated ? QString() : QStringLiteral("/")) + info.fileName();
}

// The colour dialog with the shared custom colours, which take back what the dialog left.
bool RunColorDialog(TColor& color, const TPickerEvent& beforeExecute)
{
    TStringList* shared = GetCustomColors();
    // Without a shared list the dialog runs with no custom colours.
    if (!shared)
        return ExecuteColorDialog(color, nullptr, beforeExecute);
    QStringList colors;
    for (int i = 0; i < shared->Count(); ++i)
        colors << shared->Strings(i);
    const bool confirmed = ExecuteColorDialog(color, &colors, beforeExecute);
    // The list takes whatever the dialog left in it, whether or not the dialog was confirmed.
    shared->Clear();
    shared->AddStrings(colors);
    return confirmed;
}

QString CollapsedFolder(QString folder)
{
    CollapsePathMacros(folder);
    return folder;
}

}  // namespace

QString ButtonEditGlyphName(TButtonEditStyle style)
{
    switch (style) {
    case besEllipsis: return QStringLiteral("VTELLIPSIS");
    case besDate:
    case besDateHHMM:
    case besDateHHMMSS: return QStringLiteral("VTDATE");
    case besTime:
    case besTimeHHMMSS: return QStringLiteral("VTTIME");
    case besFind: return QStringLiteral("VTFIND");
    case besCalc: return QStringLiteral("VTCALC");
    case besFolder: return QStringLiteral("VTFOLDER");
    case besFile: return QStringLiteral("VTFILE");
    case besColor: return QStringLiteral("VTCOLOR");
    }
    // An empty name for any other value; paintEvent then draws no glyph.
    return {};
}

// Only date, date-time, time and colour styles get a mask; all others run without one.
QString ButtonEditMask(TButtonEditStyle style)
{
    switch (style) {
    case besDate: return QStringLiteral("!99/99/9999;1; ");
    case besDateHHMM: return QStringLiteral("!99/99/9999 99:99;1; ");
    case besDateHHMMSS: return QStringLiteral("!99/99/9999 99:99:99;1; ");
    case besTime: return QStringLiteral("!99:99;1; ");
    case besColor: return QStringLiteral(">aaaaaa;1; ");
    default: return {};
    }
}

// ---- TButtonEditCore

template <class Base>
TButtonEditCore<Base>::TButtonEditCore(QWidget* parent) : Base(parent)
{
    RegisterGlyphs();
    this->setMouseTracking(true);
    // The right margin keeps typed text from running under the button.
    this->setTextMargins(0, 0, ButtonWidth(), 0);
}

template <class Base>
void TButtonEditCore<Base>::SetCollapsed(bool value)
{
    collapsed_ = value;
    if (value) {
        // Collapsed, the width is fixed at CollapsedWidth; expanding lifts both limits again.
        this->setFixedWidth(CollapsedWidth());
    } else {
        this->setMinimumWidth(0);
        this->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    this->update();
}

template <class Base>
void TButtonEditCore<Base>::SetCtl3D(bool value)
{
    ctl3D_ = value;
    if (collapsed_)
        this->setFixedWidth(CollapsedWidth());
    this->update();
}

template <class Base>
void TButtonEditCore<Base>::SetBounds(int left, int top, int width, int height)
{
    // While collapsed the requested width is ignored.
    this->setGeometry(left, top, collapsed_ ? CollapsedWidth() : width, height);
}

template <class Base>
QRect TButtonEditCore<Base>::ButtonRect() const
{
    // A strip as tall as the edit at its right edge.
    return {this->width() - ButtonWidth(), 0, ButtonWidth(), this->height()};
}

template <class Base>
bool TButtonEditCore<Base>::OpenDropDown(TButtonEditStyle style)
{
    switch (style) {
    case besDate:
    case besDateHHMM:
    // True means handled, so callers do no further work for the style.
    case besDateHHMMSS: ShowCalendarPopup(this->font(), this, style); return true;
    case besTime:
    case besTimeHHMMSS: ShowClockPopup(this->font(), this, style); return true;
    default: return false;
    }
}

template <class Base>
void TButtonEditCore<Base>::UpdateColorDisplay()
{
    // Starting from the style's standard palette drops any colour shown before.
    QPalette palette = this->style()->standardPalette();
    TColor color = 0;
    if (buttonEditStyle_ == besColor && ShownColor(color)) {
        palette.setColor(QPalette::Base, ColorToQColor(color));
        palette.setColor(QPalette::Text, ColorToQColor(GetContrastColor(color, true)));
        this->setPalette(palette);
    } else if (this->testAttribute(Qt::WA_SetPalette)) {
        this->setPalette(QPalette());
    }
}

template <class Base>
void TButtonEditCore<Base>::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is masked out, so Alt+Down on the keypad also opens the button.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool altDown = event->key() == Qt::Key_Down && modifiers == Qt::AltModifier;
    const bool shortCut = !shortCut_.isEmpty() && QKeySequence(event->keyCombination()) == shortCut_;
    if (altDown || shortCut || (collapsed_ && event->key() == Qt::Key_Space)) {
        RunGuarded([this] { ButtonClick(); });
        return;
    }
    // Delete or Backspace clears a collapsed edit; if ClearCollapsed declines, the key goes on to
    // the base edit.
    if (collapsed_ && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        bool cleared = false;
        RunGuarded([&] { cleared = ClearCollapsed(); });
        if (cleared)
            return;
    }
    Base::keyPressEvent(event);
}

template <class Base>
void TButtonEditCore<Base>::mousePressEvent(QMouseEvent* event)
{
    // A press on the button starts tracking and never reaches the base edit, so the caret does not
    // move.
    if (event->button() == Qt::LeftButton && ButtonRect().contains(event->position().toPoint())) {
        tracking_ = true;
        pressed_ = true;
        this->update();
        return;
    }
    Base::mousePressEvent(event);
}

template <class Base>
void TButtonEditCore<Base>::mouseMoveEvent(QMouseEvent* event)
{
    const bool inside = ButtonRect().contains(event->position().toPoint());
    if (inside)
        this->setCursor(Qt::ArrowCursor);
    else
        this->setCursor(Qt::IBeamCursor);
    // While tracking, the button shows sunken only while the pointer is over it; moving out does
    // not cancel the press.
    if (tracking_) {
        if (inside != pressed_) {
            pressed_ = inside;
            this->update();
        }
        return;
    }
    Base::mouseMoveEvent(event);
}

template <class Base>
void TButtonEditCore<Base>::mouseReleaseEvent(QMouseEvent* event)
{
    if (!tracking_) {
        Base::mouseReleaseEvent(event);
        return;
    }
    // Only a left release with the pointer still on the button counts as a click; releasing
    // elsewhere cancels it.
    const bool click = event->button() == Qt::LeftButton && pressed_;
    tracking_ = false;
    pressed_ = false;
    this->update();
    // The click runs after the state reset and repaint, so the button is raised when a dialog
    // opens.
    if (click)
        RunGuarded([this] { ButtonClick(); });
}

template <class Base>
void TButtonEditCore<Base>::paintEvent(QPaintEvent* event)
{
    Base::paintEvent(event);
    QPainter painter(this);
    QRect button = ButtonRect();
    // Flat style: the face moves one pixel left and one pixel in from top and bottom.
    if (!ctl3D_)
        button.adjust(-1, 1, -1, -1);
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = button;
    option.state |= pressed_ ? QStyle::State_Sunken : QStyle::State_Raised;
    if (!pressed_ && option.state & QStyle::State_MouseOver)
        option.state |= QStyle::State_MouseOver;
    this->style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    // The focus rectangle shows only when collapsed, where no text caret marks the focus.
    if (collapsed_ && this->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = button.adjusted(2, 2, -2, -2);
        this->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    const QPixmap glyph = BitmapResource(ButtonEditGlyphName(buttonEditStyle_));
    if (!glyph.isNull()) {
        const int left = button.left() + (pressed_ ? 5 : 4);
        // The glyph's bottom sits 15 pixels below the button top; a 10-high glyph starts 5 down,
        // and pressed it moves one pixel right and down.
        const int top = button.top() + 15 - glyph.height() + (pressed_ ? 1 : 0);
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.drawPixmap(QPoint(left, top), glyph, QRect(0, 0, 10, glyph.height()));
    }
}

// The members are defined in this file, so both bases are built here explicitly.
template class TButtonEditCore<TVtXMaskEdit>;
template class TButtonEditCore<TVtXDBEdit>;

// ---- TVtXButtonEdit

TVtXButtonEdit::TVtXButtonEdit(QWidget* parent) : TButtonEditCore<TVtXMaskEdit>(parent)
{
    // The colour background follows every text change.
    connect(this, &QLineEdit::textChanged, this, [this] { UpdateColorDisplay(); });
}

void TVtXButtonEdit::SetButtonEditStyle(TButtonEditStyle value)
{
    if (value == buttonEditStyle_)
        return;
    buttonEditStyle_ = value;
    // Each style brings its own mask; styles without one clear it.
    SetEditMask(ButtonEditMask(value));
    UpdateColorDisplay();
    update();
}

bool TVtXButtonEdit::isEmpty() const
{
    const TFormatSettings& settings = GetFormatSettings();
    // Spaces and format separators are ignored, so a blank masked date such as "  /  /    " counts
    // as empty.
    const QString separators = QString(u' ') + settings.DateSeparator + settings.TimeSeparator +
                               settings.ThousandSeparator + settings.DecimalSeparator;
    return RemoveCharsInSet(text(), MakeSysCharSet(separators)).isEmpty();
}

bool TVtXButtonEdit::isDateTimeInput() const
{
    // Only these four styles get date-time parsing and reformatting on exit.
    return buttonEditStyle_ == besDate || buttonEditStyle_ == besDateHHMM || buttonEditStyle_ == besDateHHMMSS ||
           buttonEditStyle_ == besTime;
}

TDateTime TVtXButtonEdit::DateTimeValue() const
{
    TDateTime value = 0;
    // 0 for other styles or text that does not parse.
    if (!isDateTimeInput() || !TryStrToDateTime(Text(), value))
        return 0;
    return value;
}

void TVtXButtonEdit::SetDateTimeValue(TDateTime value)
{
    SetText(DateTimeToStr(value));
}

void TVtXButtonEdit::SetPickedText(const QString& text)
{
    SetText(text);
}

bool TVtXButtonEdit::ShownColor(TColor& color) const
{
    // Only text of exactly six characters after trimming is tried; a conversion error means no
    // colour.
    if (text().trimmed().size() != 6)
        return false;
    try {
        color = HexToColor(text());
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

bool TVtXButtonEdit::ClearCollapsed()
{
    SetText({});
    return true;
}

void TVtXButtonEdit::ButtonClick()
{
    // A disabled or read-only edit ignores the button.
    if (!isEnabled() || isReadOnly())
        return;
    // A click handler replaces all built-in behaviour, drop-downs included.
    if (OnButtonEditClick) {
        OnButtonEditClick(this);
        return;
    }
    if (OpenDropDown(buttonEditStyle_))
        return;
    switch (buttonEditStyle_) {
    case besFile: {
        // Macros are expanded for the dialog and the folder part collapsed again in the result.
        QString fileName = ExpandPathMacros(Text());
        if (ExecuteOpenFileDialog(fileName, VtCommonMessages::DEFAULT_DIALOG_TITLE(),
                                  VtCommonMessages::ALL_FILES_FILTER(), BeforeDialogExecute))
            SetText(CollapseFileFolder(fileName));
        break;
    }
    case besFolder: {
        QString folder = ExpandPathMacros(Text());
        if (SelectDirectory({}, folder))
            SetText(CollapsedFolder(folder));
        break;
    }
    case besColor: {
        TColor color = HexToColor(Text());
        if (RunColorDialog(color, BeforeDialogExecute))
            SetText(ColorToHex(color));
        break;
    }
    default: break;
    }
}

void TVtXButtonEdit::focusInEvent(QFocusEvent* event)
{
    const QString mask = ButtonEditMask(buttonEditStyle_);
    // The mask comes back on entry, since leaving an empty date-time edit removes it.
    if (!mask.isEmpty() && EditMask() != mask)
        SetEditMask(mask);
    TButtonEditCore<TVtXMaskEdit>::focusInEvent(event);
    update();
}

void TVtXButtonEdit::ExitDateTime()
{
    // An empty edit loses its mask and text, so it shows nothing rather than blank mask
    // characters.
    if (isEmpty()) {
        SetEditMask({});
        setText({});
        return;
    }
    TDateTime value = 0;
    if (!TryStrToDateTime(Text(), value)) {
        // Focus goes back to the edit before the conversion error is raised.
        setFocus();
        StrToDateTime(Text());  // raises the conversion error with its message
    }
    switch (buttonEditStyle_) {
    case besDate: SetText(FormatDateTime(BuildDateFormat(), value)); break;
    case besDateHHMM: SetText(FormatDateTime(BuildDateShortTimeFormat(), value)); break;
    case besDateHHMMSS: SetText(FormatDateTime(BuildDateTimeFormat(), value)); break;
    // Only the first five characters of the time format are kept: "14:30:00" becomes "14:30".
    case besTime: SetText(FormatDateTime(BuildTimeFormat(), value).left(5)); break;
    default: break;
    }
}

void TVtXButtonEdit::focusOutEvent(QFocusEvent* event)
{
    // Leaving for another window (a drop-down, a dialog, the window closing) is no exit.
    const bool toOtherWindow =
        event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    // exiting_ blocks re-entry while ExitDateTime runs, as its setFocus and raised error can bring
    // another focus-out; the rollback resets it afterwards.
    if (isDateTimeInput() && !exiting_ && !toOtherWindow) {
        QScopedValueRollback<bool> keep(exiting_, true);
        RunGuarded([this] { ExitDateTime(); });
    }
    TButtonEditCore<TVtXMaskEdit>::focusOutEvent(event);
}

// ---- TVtXDBButtonEdit

TVtXDBButtonEdit::TVtXDBButtonEdit(QWidget* parent) : TButtonEditCore<TVtXDBEdit>(parent) {}

void TVtXDBButtonEdit::SetDataField(const QString& value)
{
    TVtXDBEdit::SetDataField(value);
    // A date or date-time field switches the style to besDate when bound.
    if (TField* field = Field(); field && (field->DataType() == ftDate || field->DataType() == ftDateTime))
        buttonEditStyle_ = besDate;
}

void TVtXDBButtonEdit::SetButtonEditStyle(TButtonEditStyle value)
{
    // Unlike the plain edit, no mask is set and the value is stored even when unchanged.
    buttonEditStyle_ = value;
    UpdateColorDisplay();
    update();
}

bool TVtXDBButtonEdit::CanChangeData() const
{
    TField* field = Field();
    TDataSet* dataSet = field ? field->DataSet() : nullptr;
    if (!dataSet)
        return false;
    // Changeable when the data set is already editing or inserting, or when the data source edits
    // automatically.
    return dataSet->State() == dsEdit || dataSet->State() == dsInsert || (DataSource() && DataSource()->AutoEdit());
}

void TVtXDBButtonEdit::SetFieldValue(const QVariant& value)
{
    TField* field = Field();
    if (!field)
        return;
    TDataSet* dataSet = field->DataSet();
    // The data set is put into edit first when allowed; if it is still not editing, a database
    // error is raised and the field is left as it was.
    if (CanChangeData() && dataSet->State() != dsEdit && dataSet->State() != dsInsert)
        dataSet->Edit();
    if (!CanChangeData() || (dataSet->State() != dsEdit && dataSet->State() != dsInsert))
        DatabaseError(VtLibMessages::ERR_NO_EDITING_DATASET());
    field->SetValue(value);
}

void TVtXDBButtonEdit::SetPickedText(const QString& text)
{
    // The link goes into edit first and is marked modified after, so the picked text counts as a
    // change of the field.
    dataLink_.Edit();
    SetText(text);
    dataLink_.SetModified();
}

bool TVtXDBButtonEdit::ShownColor(TColor& color) const
{
    TField* field = Field();
    if (!field || field->IsNull())
        return false;
    // The colour is read from the field as an integer.
    color = field->AsInteger();
    return true;
}

bool TVtXDBButtonEdit::ClearCollapsed()
{
    TField* field = Field();
    // Declines without a field or when the link cannot edit, leaving the key to the base edit.
    if (!field || !dataLink_.CanModify() || !dataLink_.Edit())
        return false;
    field->Clear();
    return true;
}

void TVtXDBButtonEdit::DataChange()
{
    TButtonEditCore<TVtXDBEdit>::DataChange();
    // Refreshed after the base has loaded the field's text.
    UpdateColorDisplay();
}

void TVtXDBButtonEdit::ButtonClick()
{
    TField* field = Field();
    if (!isEnabled() || dataLink_.ReadOnly()) {
        // A disabled or read-only file edit opens the file named in the field instead of picking
        // one.
        if (buttonEditStyle_ == besFile && field && IsFileNameField(field) && !field->AsString().isEmpty())
            ShellOpenFile(field->AsString());
        return;
    }
    if (OnButtonEditClick) {
        OnButtonEditClick(this);
        return;
    }
    // The field's mask turns the style into a date-with-time style on each click, and that style
    // is kept.
    if (field && field->EditMask() == QLatin1String("!99/99/9999 99:99;1; "))
        buttonEditStyle_ = besDateHHMM;
    if (field && field->EditMask() == QLatin1String("!99/99/9999 99:99:99;1; "))
        buttonEditStyle_ = besDateHHMMSS;
    if (OpenDropDown(buttonEditStyle_))
        return;
    switch (buttonEditStyle_) {
    case besFile: {
        QString fileName = ExpandPathMacros(field ? field->Text() : text());
        QString filter;
        // String and wide-string fields may give their own dialog filter; otherwise all files are
        // offered.
        if (const auto* stringField = qobject_cast<const TVtStringField*>(field))
            filter = stringField->DialogFilter();
        else if (const auto* wideField = qobject_cast<const TVtWideStringField*>(field))
            filter = wideField->DialogFilter();
        if (filter.isEmpty())
            filter = VtCommonMessages::ALL_FILES_FILTER();
        // The field's display label is the dialog's title.
        if (ExecuteOpenFileDialog(fileName, field ? field->DisplayLabel() : QString(), filter, BeforeDialogExecute))
            SetFieldValue(CollapseFileFolder(fileName));
        break;
    }
    case besFolder: {
        QString folder = ExpandPathMacros(field ? field->Text() : text());
        if (SelectDirectory({}, folder))
            SetFieldValue(CollapsedFolder(folder));
        break;
    }
    case besColor: {
        // The field holds the colour as a number: the dialog starts from it.
        TColor color = field && !field->IsNull() ? TColor(field->AsInteger()) : TColor(0);
        if (RunColorDialog(color, BeforeDialogExecute))
            SetFieldValue(int(color));
        break;
    }
    default: break;
    }
}

void RegisterVtXButtonEdits()
{
    // The classes are registered under their class names with their meta-objects.
    RegisterTrxClass("TVtXButtonEdit", {&TVtXButtonEdit::staticMetaObject});
    RegisterTrxClass("TVtXDBButtonEdit", {&TVtXDBButtonEdit::staticMetaObject});
    RegisterTrxClass("TVtClock", {&TVtClock::staticMetaObject});
}

}  // namespace corvix
