/*
 * Currency edits that type a number from a caret anchored at the decimal point. TCurrencyEditCore,
 * over an edit base, turns each key into a text change: keyPressEvent calls KeyDown for Delete, a
 * selection or the delete buffer, then KeyPress for typed characters. Both end in
 * SetTextFromRight, which regroups the text and puts the caret back by its count from the right
 * end. TVtXCurrencyEdit adds a currency prefix, sigla_, shown only while unfocused.
 * TVtXDBCurrencyEdit takes its format from the linked field and enters edit state before any
 * change. Focus-in sets deleteBuffer_, so the first digit typed at home replaces the old value.
 */
#include "VtXCurrencyEdit.h"

#include "Application.h"
#include "Formats.h"
#include "VtFormTranslator.h"
#include "VtLibMessages.h"
#include "VtStrUtils.h"
#include "db/Fields.h"

#include <QKeyEvent>

namespace corvix {

namespace {

// Keypad digits pass too, since only Control and Alt are refused.
bool IsDigitKey(const QKeyEvent* event)
{
    return event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9 &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// Remainder with the sign of the dividend, as the arithmetic below expects.
int Mod(int a, int b)
{
    return a % b;
}

// Integer fields without a format get "###0", others "#,##0.00".
bool IsIntegerField(const TField* field)
{
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc: return true;
    default: return false;
    }
}

}  // namespace

// ---- TCurrencyEditCore

template <class Base>
TCurrencyEditCore<Base>::TCurrencyEditCore(QWidget* parent) : Base(parent)
{
    // Drag-and-drop and the context menu's paste would change the number without going through the
    // key handlers below.
    this->setAcceptDrops(false);
    this->setContextMenuPolicy(Qt::NoContextMenu);
}

template <class Base>
void TCurrencyEditCore<Base>::SetMaxLength(int value)
{
    if (value < 1)
        throw EComponentError(VtLibMessages::ERR_MAX_LENGTH());
    maxLength_ = value;
}

template <class Base>
void TCurrencyEditCore<Base>::SetNumberValues(TNumberValues value)
{
    if (!value)
        throw EComponentError(VtLibMessages::ERR_NUM_VALUES());
    numberValues_ = value;
}

template <class Base>
double TCurrencyEditCore<Base>::TextAsFloat() const
{
    QString number = InsertDecimalSeparator(TextWithoutSign(), decimals_);
    if (number.endsWith(GetFormatSettings().DecimalSeparator))
        number.chop(1);
    return StrToFloat(number);
}

// The caret position just before the decimal part. For "1,234.56" with two decimals this is 8 - 2
// - 1 = 5, right before ".".
template <class Base>
int TCurrencyEditCore<Base>::HomePosition() const
{
    return int(this->text().size()) - decimals_ - decimalOffset_;
}

template <class Base>
QString TCurrencyEditCore<Base>::FormatNumber(QString text) const
{
    // A number is also negative when positives are not allowed, so a negative-only edit always
    // shows a minus.
    const bool negative = text.contains(u'-') || !(numberValues_ & nvPositive);
    text.remove(u'-');
    if (text.isEmpty())
        text = QStringLiteral("0");
    const QString formatted = corvix::FormatFloat(formatString_, StrToFloat(RemoveThousandSeparators(text)));
    // The minus is added again when formatting lost it, as for "-0", which formats to "0.00" and
    // is shown as "-0.00".
    return negative && !formatted.startsWith(u'-') ? u'-' + formatted : formatted;
}

template <class Base>
void TCurrencyEditCore<Base>::SetFormatFromDecimals(int decimals)
{
    decimals_ = decimals;
    formatString_ = QStringLiteral("#,##0");
    if (decimals > 0)
        formatString_ += u'.' + QString(decimals, u'0');
    // decimalOffset_ counts the separator: 2 decimals give "#,##0.00" and offset 1, while 0
    // decimals give "#,##0" and offset 0.
    decimalOffset_ = decimals > 0 ? 1 : 0;
}

template <class Base>
int TCurrencyEditCore<Base>::RightCount() const
{
    const int start = this->hasSelectedText() ? this->selectionStart() : this->cursorPosition();
    // The characters right of the caret or of the selection's end. For "1,234.56" with 3
    // characters selected from 2, this is 8 - 2 - 3 = 3.
    return int(this->text().size()) - start - int(this->selectedText().size());
}

template <class Base>
void TCurrencyEditCore<Base>::SetCaretFromRight(int right)
{
    this->setCursorPosition(qBound(0, int(this->text().size()) - right, int(this->text().size())));
}

template <class Base>
void TCurrencyEditCore<Base>::SetTextFromRight(const QString& text, int right)
{
    // The caret is restored from the right because Reformat can add or drop thousand separators to
    // the left of it.
    this->setText(text);
    TextEdited();
    Reformat();
    SetCaretFromRight(right);
}

// Returns true when the key is used up here; false lets keyPressEvent go on to KeyPress.
template <class Base>
bool TCurrencyEditCore<Base>::KeyDown(QKeyEvent* event)
{
    const int key = event->key();
    const bool digit = IsDigitKey(event);
    // After focus-in, a digit typed at home or into empty text clears the value; false then lets
    // the digit itself be typed.
    if (deleteBuffer_ && digit && (this->text().isEmpty() || this->cursorPosition() == HomePosition())) {
        if (!MayEditText())
            return true;
        PrepareEdit();
        deleteBuffer_ = false;
        this->setText({});
        TextEdited();
        Reformat();
        CaretHome();
        return false;
    }
    if (this->hasSelectedText() && !(event->modifiers() & Qt::ShiftModifier) && (digit || key == Qt::Key_Delete)) {
        if (!MayEditText())
            return true;
        PrepareEdit();
        const int start = this->selectionStart();
        QString text = this->text();
        text.remove(start, this->selectedText().size());
        deleteBuffer_ = false;
        this->setText(text);
        TextEdited();
        Reformat();
        if (TextAsFloat() != 0)
            this->setCursorPosition(qMin(start, int(this->text().size())));
        else
            CaretHome();
        // A digit that replaces a selection still goes on to be inserted; Delete ends here.
        return key == Qt::Key_Delete;
    }
    if (key != Qt::Key_Delete) {
        deleteBuffer_ = false;
        return false;
    }
    int right = RightCount();
    if (!MayEditText())
        return true;
    PrepareEdit();
    QString text = this->text();
    const int length = int(text.size());
    const int decimalPart = decimals_ + decimalOffset_;
    // In the integer part a thousand separator is skipped. In "1,234.56" with the caret before
    // ",", right is 7 and (7-3) mod 4 is 0, so "2" is removed; "1,34.56" then reformats to
    // "134.56" with the caret after "1".
    if (right > decimalPart) {
        if (Mod(right - decimalPart, 4) == 0)
            --right;
        text.remove(length - right, 1);
        --right;
    } else {
        // In the decimals a digit becomes 0 and the caret moves right. With the caret before "5"
        // in "1,234.56", the text becomes "1,234.06" with the caret before "6".
        if (right == decimalPart)
            --right;
        if (right > 0) {
            text.remove(length + decimalOffset_ - right - 1, 1);
            text.insert(int(text.size()) + decimalOffset_ - right, u'0');
            --right;
        }
    }
    SetTextFromRight(text, right);
    return true;
}

template <class Base>
void TCurrencyEditCore<Base>::KeyPress(QChar key)
{
    int right = RightCount();
    QString text = this->text();
    const int length = int(text.size());
    const QChar decimalSeparator = GetFormatSettings().DecimalSeparator;
    // Backspace works like Delete towards the left. Left of the separator it deletes the digit
    // before the separator; in the decimals it turns the digit before the caret into 0 and moves
    // the caret left.
    if (key == u'\b') {
        if (right > decimals_) {
            // Without decimals no separator character is counted on the right, hence right+1. For
            // "1,234" with the caret after ",", (3+1) mod 4 is 0, so "1" is removed.
            const int b = decimals_ > 0 ? Mod(right - decimals_, 4) : Mod(right + 1, 4);
            if (b == 0)
                ++right;
            if (length - right - 1 >= 0)
                text.remove(length - right - 1, 1);
        } else {
            if (right == decimals_ && decimals_ > 0)
                ++right;
            if (length - right - 1 >= 0)
                text.remove(length - right - 1, 1);
            if (decimals_ >= right && decimals_ > 0) {
                text.insert(int(text.size()) - right, u'0');
                ++right;
            }
        }
    } else if (key.isNull() || key == QChar(27)) {
        // Escape, and characters FilterChar turned to null, only move the caret home.
        right = decimals_ + decimalOffset_;
    } else if (key == u'+') {
        if (numberValues_ & nvPositive)
            text.remove(u'-');
    } else if (key == decimalSeparator) {
        // Typing the separator puts the caret just after it.
        right = decimals_;
    } else if (key == u'-') {
        if ((numberValues_ & nvNegative) && !text.contains(u'-') && length < maxLength_)
            text.prepend(u'-');
    } else if (key.isDigit()) {
        // In the integer part a digit is inserted while the formatted text, separators included,
        // is shorter than maxLength_. For "0.00" with the caret at home, typing 5 gives "05.00",
        // shown as "5.00".
        if (right >= decimals_ + decimalOffset_) {
            if (length < maxLength_)
                text.insert(length - right, key);
        } else if (right >= 1) {
            // In the decimals a digit overwrites the one right of the caret and moves the caret
            // right, so nothing is ever inserted there.
            text[length - right] = key;
            --right;
        }
    }
    SetTextFromRight(text, right);
}

template <class Base>
void TCurrencyEditCore<Base>::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
        Base::keyPressEvent(event);
        return;
    }
    if (KeyRefused(event))
        return;
    RunGuarded([&] {
        if (KeyDown(event))
            return;
        QChar key;
        if (event->key() == Qt::Key_Backspace)
            key = u'\b';
        else if (event->key() == Qt::Key_Escape)
            key = QChar(27);
        else if (!event->text().isEmpty() && event->text()[0].isPrint() &&
                 !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            key = event->text()[0];
        if (key.isNull()) {
            // Moving keys, Tab, Enter and short-cuts go on as the edit handles them.
            Base::keyPressEvent(event);
            return;
        }
        // Both "." and "," type the decimal separator, so a thousand separator cannot be typed.
        if (key == u'.' || key == u',')
            key = GetFormatSettings().DecimalSeparator;
        const QChar filtered = FilterChar(key);
        const bool handled = filtered.isNull() || filtered == u'\b' || filtered == QChar(27) ||
                             QStringLiteral("+,-.").contains(filtered) ||
                             filtered == GetFormatSettings().DecimalSeparator || filtered.isDigit();
        if (!handled) {
            OtherChar(event);
            return;
        }
        if (!MayEditText())
            return;
        PrepareEdit();
        KeyPress(filtered);
        // Escape is passed on after its handling, so a parent widget can act on it too.
        if (filtered == QChar(27))
            event->ignore();
    });
}

template class TCurrencyEditCore<TVtXEdit>;
template class TCurrencyEditCore<TVtXDBEdit>;

// ---- TVtXCurrencyEdit

TVtXCurrencyEdit::TVtXCurrencyEdit(QWidget* parent) : TCurrencyEditCore<TVtXEdit>(parent)
{
    SetAlignment(taRightJustify);
    // Starts as zero with two decimals, e.g. "0.00".
    setText(u'0' + QString(GetFormatSettings().DecimalSeparator) + QStringLiteral("00"));
}

void TVtXCurrencyEdit::SetAlignment(TAlignment value)
{
    alignment_ = value;
    const Qt::Alignment horizontal = value == taLeftJustify    ? Qt::AlignLeft
                                     : value == taRightJustify ? Qt::AlignRight
                                                               : Qt::AlignHCenter;
    setAlignment(horizontal | Qt::AlignVCenter);
}

void TVtXCurrencyEdit::SetDecimals(int value)
{
    // Out-of-range values are ignored; at least one digit and the separator must fit in
    // maxLength_.
    if (value < 0 || value >= maxLength_ - 1)
        return;
    SetFormatFromDecimals(value);
    Reformat();
}

QString TVtXCurrencyEdit::RemoveSign(const QString& text) const
{
    if (sigla_.isEmpty() || !text.contains(sigla_))
        return text;
    QString result = text;
    // Only the sign followed by a space is removed; a sign without that space stays in the text.
    const qsizetype at = result.indexOf(sigla_ + u' ');
    if (at >= 0)
        result.remove(at, sigla_.size() + 1);
    return result;
}

void TVtXCurrencyEdit::AddSign()
{
    if (!sigla_.isEmpty() && !text().contains(sigla_))
        setText(sigla_ + u' ' + text());
}

void TVtXCurrencyEdit::SetSigla(const QString& value)
{
    if (value == sigla_)
        return;
    // The old sign must be removed before sigla_ changes, because RemoveSign looks for the current
    // one.
    setText(RemoveSign(text()));
    sigla_ = value;
    AddSign();
}

void TVtXCurrencyEdit::SetTextAsFloat(double value)
{
    setText(corvix::FormatFloat(formatString_, value));
    AddSign();
}

void TVtXCurrencyEdit::Reformat()
{
    QString value = text();
    const bool hadSign = !sigla_.isEmpty() && value.contains(sigla_);
    // The sign is taken off so FormatNumber sees only the number, and it is put back only if it
    // was there.
    if (hadSign)
        value = RemoveSign(value).trimmed();
    setText(FormatNumber(value));
    if (hadSign)
        AddSign();
}

void TVtXCurrencyEdit::OtherChar(QKeyEvent*)
{
    // Only the number's characters are typed here.
}

void TVtXCurrencyEdit::focusInEvent(QFocusEvent* event)
{
    // The sign is removed before the base handler runs, so the focused text holds only the number.
    setText(RemoveSign(text()));
    TCurrencyEditCore<TVtXEdit>::focusInEvent(event);
    RunGuarded([this] {
        Reformat();
        deselect();
        CaretHome();
        if (autoSelect_)
            selectAll();
    });
    deleteBuffer_ = true;
}

void TVtXCurrencyEdit::focusOutEvent(QFocusEvent* event)
{
    TCurrencyEditCore<TVtXEdit>::focusOutEvent(event);
    AddSign();
}

// ---- TVtXDBCurrencyEdit

TVtXDBCurrencyEdit::TVtXDBCurrencyEdit(QWidget* parent) : TCurrencyEditCore<TVtXDBEdit>(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QString TVtXDBCurrencyEdit::TextWithoutSign() const
{
    return text().remove(GetFormatSettings().CurrencyString).remove(u' ');
}

void TVtXDBCurrencyEdit::PrepareEdit()
{
    TField* field = Field();
    if (!field)
        return;
    QString format;
    if (!field->EditMask().isEmpty()) {
        // The mask is used with its last four characters dropped.
        format = field->EditMask().chopped(qMin<qsizetype>(4, field->EditMask().size()));
    } else if (const auto* numeric = qobject_cast<const TNumericField*>(field)) {
        format = !numeric->EditFormat().isEmpty() ? numeric->EditFormat() : numeric->DisplayFormat();
    }
    if (format.isEmpty())
        format = IsIntegerField(field) ? QStringLiteral("###0") : QStringLiteral("#,##0.00");
    QString kept;
    // Only number-format characters are kept. "#,##0.00" gives 2 decimals and offset 1; "###0"
    // gives 0 and 0.
    for (const QChar c : format)
        if (QStringLiteral("#+,-.0123456789").contains(c))
            kept += c;
    formatString_ = kept;
    const qsizetype point = kept.indexOf(u'.');
    decimals_ = point < 0 ? 0 : int(kept.size() - point - 1);
    decimalOffset_ = point < 0 ? 0 : 1;
    const bool wasEmpty = text().isEmpty();
    const int right = RightCount();
    Reformat();
    if (wasEmpty)
        CaretHome();
    else
        SetCaretFromRight(right);
}

// Only a field that can be modified is reformatted. Equal text is not set again, so the caret and
// selection stay.
void TVtXDBCurrencyEdit::Reformat()
{
    TField* field = Field();
    if (!field || !field->CanModify())
        return;
    const QString formatted = FormatNumber(TextWithoutSign());
    if (formatted != text())
        setText(formatted);
}

void TVtXDBCurrencyEdit::ValidateEdit()
{
    // Thousand separators are taken out before the field parses the text.
    setText(RemoveThousandSeparators(text()));
    TVtXDBEdit::ValidateEdit();
}

bool TVtXDBCurrencyEdit::MayEditText()
{
    // Entering edit state shows the field again: what the user sees is put back.
    const QString shown = text();
    const int cursor = cursorPosition(), selStart = selectionStart(), selLength = int(selectedText().size());
    // Entering edit state can reload the field's text. The text, selection and caret saved above
    // are restored; selectionStart() is -1 when nothing is selected.
    if (!dataLink_.Edit())
        return false;
    if (text() != shown) {
        setText(shown);
        if (selStart >= 0)
            setSelection(selStart, selLength);
        else
            setCursorPosition(cursor);
    }
    return true;
}

QChar TVtXDBCurrencyEdit::FilterChar(QChar c)
{
    // Escape undoes the record's changes when it was modified. Either way null is returned, which
    // moves the caret home.
    if (c == QChar(27)) {
        if (dataLink_.Editing() && dataLink_.Modified()) {
            dataLink_.Reset();
            selectAll();
        }
        return {};
    }
    if (c != u'\b' && Field() && !Field()->IsValidChar(c))
        return {};
    return c;
}

void TVtXDBCurrencyEdit::OtherChar(QKeyEvent* event)
{
    TVtXDBEdit::keyPressEvent(event);
}

void TVtXDBCurrencyEdit::DataChange()
{
    TField* field = Field();
    if (IsMasked())
        SetEditMask({});
    // While the edit has the focus it shows the field's edit text, which is what it reformats.
    const bool editText = dataLink_.Editing() || (hasFocus() && dataLink_.CanModify());
    // Edit text (field->Text()) is shown while editing or while focused on a modifiable field,
    // display text otherwise; a null field gives empty text.
    setText(!field ? QString() : editText ? field->Text() : field->DisplayText());
    if (field && hasFocus() && !field->IsNull())
        RunGuarded([this] { PrepareEdit(); });
}

void TVtXDBCurrencyEdit::focusInEvent(QFocusEvent* event)
{
    TCurrencyEditCore<TVtXDBEdit>::focusInEvent(event);
    RunGuarded([this] {
        DataChange();
        // The caret goes home only when the field has a value; PrepareEdit in DataChange has
        // already set the format.
        if (Field() && !Field()->IsNull()) {
            deselect();
            CaretHome();
        }
    });
    deleteBuffer_ = true;
}

void RegisterVtXCurrencyEdits()
{
    RegisterTrxClass("TVtXCurrencyEdit", {&TVtXCurrencyEdit::staticMetaObject});
    RegisterTrxClass("TVtXDBCurrencyEdit", {&TVtXDBCurrencyEdit::staticMetaObject});
}

}  // namespace corvix
