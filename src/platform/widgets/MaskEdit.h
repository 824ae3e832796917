#pragma once

// An edit that lays its text out by an edit mask "mask[;save literals[;blank]]". In the mask 0 is a
// required digit and 9 an optional one, # a digit or sign; L/l a required/optional letter, A/a an
// alphanumeric, C/c any character; ">" and "<" turn what follows to upper or lower case ("<>" ends
// that); "\" makes the next character literal; ":" and "/" are the time and date separators;
// "!" shows missing optional characters as leading blanks; any other character is a literal.
// Typing fills the slots and passes over the literals; whatever is typed, pasted (by key, by the
// context menu or by a middle click from the selection), dropped or committed by an input method
// goes through the slots one character at a time, and a character that the slot at hand does not
// take is left out. Without a mask it is a plain edit.

#include "Exceptions.h"
#include "Object.h"

#include <QLineEdit>
#include <QList>

class QMenu;

namespace corvix {

CORVIX_EXCEPTION_CLASS(EDBEditError, Exception)

// A parsed edit mask.
class TEditMask {
public:
    explicit TEditMask(const QString& editMask = {});
    struct TSlot {
        QChar Literal;  // a literal's character
        QChar Kind;     // the mask character of an editable slot, null for a literal
        int Case = 0;   // 1 upper, -1 lower
        bool Required() const { return QStringLiteral("LAC0").contains(Kind); }
        bool Editable() const { return !Kind.isNull(); }
        // The character as the slot takes it (its case applied); null when it does not fit.
        QChar Accept(QChar c) const;
    };
    bool IsEmpty() const { return slots_.isEmpty(); }
    const QList<TSlot>& Slots() const { return slots_; }
    bool SaveLiterals() const { return saveLiterals_; }
    QChar Blank() const { return blank_; }
    bool LeadingBlanks() const { return leadingBlanks_; }
    const QString& Text() const { return text_; }

private:
    QString text_;
    QList<TSlot> slots_;
    bool saveLiterals_ = true;
    bool leadingBlanks_ = false;
    QChar blank_ = u'_';
};

// Whether the key types its text into an edit: any text but a control character, unless Ctrl
// (with or without Shift) makes it a shortcut; format characters (joiners, direction marks) are
// typed whatever the modifiers.
bool IsTypedText(const QKeyEvent* event);

class TMaskEdit : public QLineEdit {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, EditMask)
public:
    explicit TMaskEdit(QWidget* parent = nullptr);
    QString EditMask() const { return mask_.Text(); }
    void SetEditMask(const QString& value);
    // The value: the filled slots (an empty slot a space), with the literals when they are saved.
    QString Text() const;
    // Lays the value out by the mask (a character that does not fit its slot leaves it empty).
    void SetText(const QString& value);
    // The text as shown, the empty slots in the blank character.
    QString EditText() const { return text(); }
    // EDBEditError when a required slot is empty.
    virtual void ValidateEdit();
    bool IsMasked() const { return !mask_.IsEmpty(); }

    // The line edit's context menu; with a mask its cut, paste and delete go through the slots
    // and undo and redo are off.
    QMenu* CreateContextMenu();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // The user changed the text through the mask.
    virtual void MaskedChange() {}

private:
    int NextEditable(int from) const;
    int PriorEditable(int before) const;
    QString ShownText() const;
    void Show();
    void PadLeft(qsizetype valueLength);
    void EmptySelectedSlots(QList<QChar>& chars) const;
    // Empties the editable slots of the selection; false when nothing is selected.
    bool ClearSelection();
    // Puts the characters into the slots from the cursor (or the selection, which they replace);
    // false when no slot takes any of them, and nothing changes then.
    bool TypeText(const QString& typed);
    // The user's edits through the mask: a change is reported, a refusal beeps.
    void UserTyped(const QString& typed);
    void UserCleared();

    TEditMask mask_;
    QList<QChar> chars_;  // one per slot; null for an empty editable slot
};

}  // namespace corvix
