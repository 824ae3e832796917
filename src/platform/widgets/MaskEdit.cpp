/*
 * Parses an edit mask into slots and keeps one character per slot in chars_; literal slots hold
 * their literal and empty editable slots hold null. The line edit's own text is only a view of
 * chars_: Show writes ShownText into it and puts the cursor back, so cursor positions are slot
 * indices. SetText fills chars_ from a value and Text reads it back. Typed, pasted, dropped and
 * committed text goes through TypeText, and selection clearing through ClearSelection; both work
 * on copies and report through MaskedChange or a beep.
 */
#include "MaskEdit.h"

#include "Formats.h"
#include "MaskUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

namespace corvix {

// Example: "!>LL\-00;0;*" gives two upper-case letter slots, a literal '-', two required digits,
// leading blanks, no saved literals and '*' as the blank.
TEditMask::TEditMask(const QString& editMask) : text_(editMask)
{
    if (editMask.isEmpty())
        return;
    const QStringList sections = editMask.split(u';');
    const QString mask = sections.value(0);
    // With no second section, literals are saved; only a second section that reads "0" once
    // trimmed turns saving off.
    saveLiterals_ = sections.size() < 2 || sections[1].trimmed() != u"0";
    if (sections.size() > 2 && !sections[2].isEmpty())
        blank_ = sections[2][0];
    int caseMode = 0;
    for (int m = 0; m < mask.size(); ++m) {
        const QChar c = mask[m];
        TSlot slot;
        if (c == u'!') {
            leadingBlanks_ = true;
            continue;
        }
        // "<>" is checked before a lone '<' so it resets the case instead of starting lower case.
        if (c == u'<' && m + 1 < mask.size() && mask[m + 1] == u'>') {
            caseMode = 0;
            ++m;
            continue;
        }
        if (c == u'>' || c == u'<') {
            caseMode = c == u'>' ? 1 : -1;
            continue;
        }
        if (QStringLiteral("LlAaCc09#").contains(c)) {
            slot.Kind = c;
            slot.Case = caseMode;
        } else if (c == u'\\' && m + 1 < mask.size()) {
            slot.Literal = mask[++m];
        } else if (c == u':') {
            // The separators are read once at parse time, so the slots keep the separators that
            // were current when the mask was set.
            slot.Literal = GetFormatSettings().TimeSeparator;
        } else if (c == u'/') {
            slot.Literal = GetFormatSettings().DateSeparator;
        } else {
            slot.Literal = c;
        }
        slots_.append(slot);
    }
}

// Kinds C and c, and any other kind, take any printable character. Example: under '>' an 'L' slot
// turns 'q' into 'Q' and refuses '5' with a null.
QChar TEditMask::TSlot::Accept(QChar c) const
{
    bool fits = false;
    switch (Kind.unicode()) {
    case u'0':
    case u'9': fits = c.isDigit(); break;
    case u'#': fits = c.isDigit() || c == u'+' || c == u'-'; break;
    case u'L':
    case u'l': fits = c.isLetter(); break;
    case u'A':
    case u'a': fits = c.isLetterOrNumber(); break;
    default: fits = c.isPrint(); break;
    }
    if (!fits)
        return {};
    return Case > 0 ? c.toUpper() : Case < 0 ? c.toLower() : c;
}

bool IsTypedText(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty() || text.front().category() == QChar::Other_Control)
        return false;
    if (text.front().category() == QChar::Other_Format)
        return true;
    // The keypad flag is dropped first, so a digit from the numeric keypad counts as unmodified
    // text.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return modifiers != Qt::ControlModifier && modifiers != (Qt::ControlModifier | Qt::ShiftModifier);
}

TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent) {}

// The current value is read before the mask changes, through Text() when masked so that blanks are
// not carried over. It is then laid out again by the new mask.
void TMaskEdit::SetEditMask(const QString& value)
{
    const QString current = IsMasked() ? Text() : text();
    mask_ = TEditMask(value);
    chars_.clear();
    if (!IsMasked()) {
        setText(current);
        return;
    }
    for (const TEditMask::TSlot& slot : mask_.Slots())
        chars_.append(slot.Editable() ? QChar() : slot.Literal);
    SetText(current);
}

// Example with "00-00;0" holding '1','2' and two empty slots: the result is "12  " trimmed to
// "12". With literals saved it is "12-  ", untrimmed.
QString TMaskEdit::Text() const
{
    if (!IsMasked())
        return text();
    QString value;
    const auto& maskSlots = mask_.Slots();
    for (int i = 0; i < maskSlots.size(); ++i) {
        if (!maskSlots[i].Editable()) {
            if (mask_.SaveLiterals())
                value += maskSlots[i].Literal;
            continue;
        }
        value += chars_[i].isNull() ? QChar(u' ') : chars_[i];
    }
    return mask_.SaveLiterals() ? value : value.trimmed();
}

// A blank, a space or a position past the laid-out text leaves the slot empty. So does a character
// the slot refuses.
void TMaskEdit::SetText(const QString& value)
{
    if (!IsMasked()) {
        setText(value);
        return;
    }
    const QString laidOut = FormatMaskText(mask_.Text(), value);
    const auto& maskSlots = mask_.Slots();
    for (int i = 0; i < maskSlots.size(); ++i) {
        if (!maskSlots[i].Editable())
            continue;
        const QChar c = i < laidOut.size() ? laidOut[i] : QChar();
        chars_[i] = c.isNull() || c == mask_.Blank() || c == u' ' ? QChar() : maskSlots[i].Accept(c);
    }
    // The value's own length is passed so that PadLeft can tell a value too short for the slots.
    if (mask_.LeadingBlanks())
        PadLeft(value.size());
    Show();
}

// Missing optional characters go first: the filled ones move to the end of the slots, unless one
// would land in a slot that does not take it.
void TMaskEdit::PadLeft(qsizetype valueLength)
{
    const auto& maskSlots = mask_.Slots();
    QList<int> editable;
    QString filled;
    for (int i = 0; i < maskSlots.size(); ++i) {
        if (!maskSlots[i].Editable())
            continue;
        if (maskSlots[i].Required())
            return;
        editable << i;
        if (!chars_[i].isNull())
            filled += chars_[i];
    }
    if (filled.size() == editable.size() || valueLength >= editable.size())
        return;
    const qsizetype skip = editable.size() - filled.size();
    QList<QChar> shifted = chars_;
    for (qsizetype k = 0; k < editable.size(); ++k) {
        const QChar c = k < skip ? QChar() : maskSlots[editable[k]].Accept(filled[k - skip]);
        if (k >= skip && c.isNull())
            return;
        shifted[editable[k]] = c;
    }
    chars_ = shifted;
}

// Each slot gives one character, so the shown text is exactly as long as the slot list.
QString TMaskEdit::ShownText() const
{
    QString shown;
    for (const QChar c : chars_)
        shown += c.isNull() ? mask_.Blank() : c;
    return shown;
}

void TMaskEdit::Show()
{
    // setText moves the cursor to the end of the text, so its position is saved and restored.
    const int cursor = cursorPosition();
    setText(ShownText());
    setCursorPosition(cursor);
}

void TMaskEdit::ValidateEdit()
{
    if (!IsMasked())
        return;
    const auto& maskSlots = mask_.Slots();
    // Only the first empty required slot counts: the cursor moves there before the exception
    // leaves.
    for (int i = 0; i < maskSlots.size(); ++i)
        if (maskSlots[i].Required() && chars_[i].isNull()) {
            setCursorPosition(i);
            throw EDBEditError(QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
        }
}

int TMaskEdit::NextEditable(int from) const
{
    // Returns the first editable slot at or after from, or -1.
    for (int i = qMax(0, from); i < mask_.Slots().size(); ++i)
        if (mask_.Slots()[i].Editable())
            return i;
    return -1;
}

int TMaskEdit::PriorEditable(int before) const
{
    // Looks strictly before the given position, clamped to the slot count, and returns -1 when no
    // editable slot precedes it.
    for (int i = qMin(before, int(mask_.Slots().size())) - 1; i >= 0; --i)
        if (mask_.Slots()[i].Editable())
            return i;
    return -1;
}

void TMaskEdit::EmptySelectedSlots(QList<QChar>& chars) const
{
    // Literal slots inside the selection keep their character.
    for (int i = selectionStart(); i < qMin(selectionEnd(), int(chars.size())); ++i)
        if (mask_.Slots()[i].Editable())
            chars[i] = QChar();
}

bool TMaskEdit::ClearSelection()
{
    if (!hasSelectedText())
        return false;
    const int start = selectionStart();
    EmptySelectedSlots(chars_);
    Show();
    setCursorPosition(start);
    return true;
}

bool TMaskEdit::TypeText(const QString& typed)
{
    // A copy is edited, so chars_ is untouched when no character fits.
    QList<QChar> chars = chars_;
    const bool replacing = hasSelectedText();
    int at = replacing ? selectionStart() : cursorPosition();
    bool taken = false;
    for (const QChar c : typed) {
        // Slots are searched from the current position on, so literal slots are passed over.
        // Characters left over after the last editable slot are dropped.
        const int slot = NextEditable(at);
        if (slot < 0)
            break;
        // A character that no slot takes (half of a surrogate pair, a format or private-use
        // character) is refused here.
        const QChar accepted = mask_.Slots()[slot].Accept(c);
        // A refused character does not move the position, so the next character tries the same
        // slot.
        if (accepted.isNull())
            continue;
        // The selection is emptied only once a first character is accepted, so a paste that
        // nothing fits leaves the selected slots as they were.
        if (!taken && replacing)
            EmptySelectedSlots(chars);
        taken = true;
        chars[slot] = accepted;
        at = slot + 1;
    }
    if (!taken)
        return false;
    chars_ = chars;
    Show();
    // Example with "00-00" and the cursor at 0: typing "1a234" fills slots 0, 1, 3 and 4 and skips
    // 'a'. No editable slot follows 5, so the cursor goes to the end.
    const int next = NextEditable(at);
    setCursorPosition(next < 0 ? int(chars_.size()) : next);
    return true;
}

void TMaskEdit::UserTyped(const QString& typed)
{
    if (TypeText(typed))
        MaskedChange();
    else
        QApplication::beep();
}

void TMaskEdit::UserCleared()
{
    if (ClearSelection())
        MaskedChange();
}

void TMaskEdit::keyPressEvent(QKeyEvent* event)
{
    if (!IsMasked() || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        if (hasSelectedText()) {
            UserCleared();
            return;
        }
        // Example with "12-34" and the cursor at 3: Backspace empties slot 1 and leaves the cursor
        // at 1. Delete empties slot 3 and puts the cursor at 4.
        const int at = key == Qt::Key_Backspace ? PriorEditable(cursorPosition()) : NextEditable(cursorPosition());
        if (at < 0)
            return;
        chars_[at] = QChar();
        Show();
        setCursorPosition(key == Qt::Key_Backspace ? at : at + 1);
        MaskedChange();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        UserTyped(QGuiApplication::clipboard()->text());
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        copy();
        UserCleared();
        return;
    }
    // Undo and redo are dropped so that the line edit's history cannot put back a text that chars_
    // does not hold.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return;
    if (IsTypedText(event)) {
        UserTyped(event->text());
        return;
    }
    // Navigation, selection, copy and other keys are left to the line edit.
    QLineEdit::keyPressEvent(event);
    // A key of the line edit's own that edits (to the end of the line, the whole line) would
    // bypass the slots: what it did is undone.
    if (IsMasked() && text() != ShownText())
        Show();
}

QMenu* TMaskEdit::CreateContextMenu()
{
    QMenu* menu = createStandardContextMenu();
    if (!IsMasked() || isReadOnly())
        return menu;
    // The line edit's entries are known by their texts (the same translations); the editing ones
    // give way to entries of the same look that go through the slots.
    const auto replace = [this, menu](QAction* action, const char* name, auto&& handler) {
        auto* replacement = new QAction(action->icon(), action->text(), menu);
        replacement->setObjectName(QLatin1String(name));
        replacement->setEnabled(action->isEnabled());
        connect(replacement, &QAction::triggered, this, handler);
        menu->insertAction(action, replacement);
        menu->removeAction(action);
    };
    for (QAction* action : menu->actions()) {
        // Only the part before a tab is compared, because the shortcut text follows it.
        const QString text = action->text().section(u'\t', 0, 0);
        if (action->menu()) {
            // The control characters it inserts would bypass the slots, and no slot takes them.
            menu->removeAction(action);
        } else if (text == QLineEdit::tr("&Paste")) {
            replace(action, "edit-paste", [this] { UserTyped(QGuiApplication::clipboard()->text()); });
        } else if (text == QLineEdit::tr("Cu&t")) {
            replace(action, "edit-cut", [this] {
                copy();
                UserCleared();
            });
        } else if (text == QLineEdit::tr("Delete")) {
            replace(action, "edit-delete", [this] { UserCleared(); });
        } else if (text == QLineEdit::tr("&Undo") || text == QLineEdit::tr("&Redo")) {
            // Edits of the slots are no steps of the line edit's history.
            action->setEnabled(false);
        }
    }
    return menu;
}

void TMaskEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateContextMenu();
    // The popup does not block, so the menu is deleted by itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TMaskEdit::dropEvent(QDropEvent* event)
{
    if (!IsMasked()) {
        QLineEdit::dropEvent(event);
        return;
    }
    // Ignoring the drop lets the drag show that nothing is taken here.
    if (isReadOnly() || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // Dropped text is typed where it falls; the dragged text is copied, never moved out of its
    // source.
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    UserTyped(event->mimeData()->text());
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TMaskEdit::mouseReleaseEvent(QMouseEvent* event)
{
    const bool pastesSelection =
        event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection();
    if (!IsMasked() || !pastesSelection) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    // The line edit would insert the selection as it is; it is typed where the press put the cursor.
    event->accept();
    if (isReadOnly())
        return;
    const QString selection = QGuiApplication::clipboard()->text(QClipboard::Selection);
    if (selection.isEmpty())
        return;
    // Deselecting first makes TypeText start at the cursor instead of replacing a selection.
    deselect();
    UserTyped(selection);
}

void TMaskEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!IsMasked() || isReadOnly()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // The composition is not shown in the slots; what the input method commits is typed.
    if (!event->commitString().isEmpty())
        UserTyped(event->commitString());
    // The event is accepted whether or not text was committed, so the line edit never handles a
    // composition itself.
    event->accept();
}

}  // namespace corvix
