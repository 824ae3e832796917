#include "MaskEdit.h"

#include "Formats.h"
#include "MaskUtils.h"

#include <QApplication>
#include <QKeyEvent>

namespace corvix {

TEditMask::TEditMask(const QString& editMask) : text_(editMask)
{
    if (editMask.isEmpty())
        return;
    const QStringList sections = editMask.split(u';');
    const QString mask = sections.value(0);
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
            slot.Literal = GetFormatSettings().TimeSeparator;
        } else if (c == u'/') {
            slot.Literal = GetFormatSettings().DateSeparator;
        } else {
            slot.Literal = c;
        }
        slots_.append(slot);
    }
}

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

TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent) {}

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
    if (mask_.LeadingBlanks()) {
        // Missing optional characters go first: the filled ones move to the end of their run.
        QList<int> editable;
        for (int i = 0; i < maskSlots.size(); ++i)
            if (maskSlots[i].Editable())
                editable << i;
        QString filled;
        for (int i : editable)
            if (!chars_[i].isNull())
                filled += chars_[i];
        bool optionalOnly = true;
        for (int i : editable)
            optionalOnly = optionalOnly && !maskSlots[i].Required();
        if (optionalOnly && filled.size() < editable.size() && value.size() < editable.size()) {
            const int skip = int(editable.size() - filled.size());
            for (int k = 0; k < editable.size(); ++k)
                chars_[editable[k]] = k < skip ? QChar() : filled[k - skip];
        }
    }
    Show();
}

void TMaskEdit::Show()
{
    QString shown;
    for (const QChar c : chars_)
        shown += c.isNull() ? mask_.Blank() : c;
    const int cursor = cursorPosition();
    setText(shown);
    setCursorPosition(cursor);
}

void TMaskEdit::ValidateEdit()
{
    if (!IsMasked())
        return;
    const auto& maskSlots = mask_.Slots();
    for (int i = 0; i < maskSlots.size(); ++i)
        if (maskSlots[i].Required() && chars_[i].isNull()) {
            setCursorPosition(i);
            throw EDBEditError(QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
        }
}

int TMaskEdit::NextEditable(int from) const
{
    for (int i = qMax(0, from); i < mask_.Slots().size(); ++i)
        if (mask_.Slots()[i].Editable())
            return i;
    return -1;
}

int TMaskEdit::PriorEditable(int before) const
{
    for (int i = qMin(before, int(mask_.Slots().size())) - 1; i >= 0; --i)
        if (mask_.Slots()[i].Editable())
            return i;
    return -1;
}

bool TMaskEdit::TypeChar(QChar c)
{
    const int at = NextEditable(hasSelectedText() ? selectionStart() : cursorPosition());
    if (at < 0)
        return false;
    const QChar accepted = mask_.Slots()[at].Accept(c);
    if (accepted.isNull())
        return false;
    if (hasSelectedText())
        for (int i = selectionStart(); i < selectionStart() + selectionLength(); ++i)
            if (mask_.Slots()[i].Editable())
                chars_[i] = QChar();
    chars_[at] = accepted;
    Show();
    const int next = NextEditable(at + 1);
    setCursorPosition(next < 0 ? int(chars_.size()) : next);
    return true;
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
            const int start = selectionStart();
            for (int i = start; i < start + selectionLength(); ++i)
                if (mask_.Slots()[i].Editable())
                    chars_[i] = QChar();
            Show();
            setCursorPosition(start);
        } else {
            const int at = key == Qt::Key_Backspace ? PriorEditable(cursorPosition()) : NextEditable(cursorPosition());
            if (at < 0)
                return;
            chars_[at] = QChar();
            Show();
            setCursorPosition(key == Qt::Key_Backspace ? at : at + 1);
        }
        MaskedChange();
        return;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed[0].isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (TypeChar(typed[0]))
            MaskedChange();
        else
            QApplication::beep();
        return;
    }
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo))
        return;
    QLineEdit::keyPressEvent(event);
}

}  // namespace corvix
