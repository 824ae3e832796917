#pragma once

// An edit that lays its text out by an edit mask "mask[;save literals[;blank]]". In the mask 0 is a
// required digit and 9 an optional one, # a digit or sign; L/l a required/optional letter, A/a an
// alphanumeric, C/c any character; ">" and "<" turn what follows to upper or lower case ("<>" ends
// that); "\" makes the next character literal; ":" and "/" are the time and date separators;
// "!" shows missing optional characters as leading blanks; any other character is a literal.
// Typing fills the slots and passes over the literals. Without a mask it is a plain edit.

#include "Exceptions.h"
#include "Object.h"

#include <QLineEdit>
#include <QList>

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The user changed the text through the mask.
    virtual void MaskedChange() {}

private:
    int NextEditable(int from) const;
    int PriorEditable(int before) const;
    void Show();
    bool TypeChar(QChar c);

    TEditMask mask_;
    QList<QChar> chars_;  // one per slot; null for an empty editable slot
};

}  // namespace corvix
