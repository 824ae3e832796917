#pragma once

// Edits that take numbers the way a cash register does: the value always shows formatted, the
// caret stands before the decimal separator, digits typed there push the integer part left,
// digits typed after it overwrite the decimals one by one, and Backspace or Delete never break
// the format. TVtXCurrencyEdit keeps its own format and an optional currency sign (Sigla);
// TVtXDBCurrencyEdit takes the format from its field.

#include "VtXDBControls.h"

#include <QFlags>

class QKeyEvent;

namespace corvix {

enum TNumberValue { nvNegative = 0x1, nvPositive = 0x2 };
Q_DECLARE_FLAGS(TNumberValues, TNumberValue)
Q_DECLARE_OPERATORS_FOR_FLAGS(TNumberValues)

// The keys and the arithmetic both edits share (Base: an edit class). Positions count from the
// right: R is the number of characters right of the selection's end, so that reformatting the
// integer part does not move the caret.
template <class Base>
class TCurrencyEditCore : public Base {
public:
    explicit TCurrencyEditCore(QWidget* parent = nullptr);

    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool value) { autoSelect_ = value; }
    int MaxLength() const { return maxLength_; }
    // Below 1 raises EComponentError.
    void SetMaxLength(int value);
    TNumberValues NumberValues() const { return numberValues_; }
    // An empty set raises EComponentError.
    void SetNumberValues(TNumberValues value);
    int Decimals() const { return decimals_; }
    // The text's value: its digits with the decimal separator put back before the last Decimals.
    double TextAsFloat() const;
    // The caret's place right before the decimal separator (at the end without decimals).
    int HomePosition() const;
    // The text laid out again in the format (EConvertError when it is no number).
    virtual void Reformat() = 0;

protected:
    // The text without the currency sign the control shows.
    virtual QString TextWithoutSign() const { return this->text(); }
    // Takes the format from where it comes; before a handled key.
    virtual void PrepareEdit() {}
    // A key the control refuses before anything else.
    virtual bool KeyRefused(const QKeyEvent*) const { return false; }
    // The text may change now.
    virtual bool MayEditText() { return !this->isReadOnly(); }
    // The base edit's filtering of a typed character: null when the character is refused.
    virtual QChar FilterChar(QChar c) { return c; }
    // A character the control does not handle.
    virtual void OtherChar(QKeyEvent*) {}
    // The text was changed by a key.
    virtual void TextEdited() {}
    // The number text laid out in the format: separators and sign taken away, converted, formatted,
    // a "-" put back when negative (or when positive values are not allowed).
    QString FormatNumber(QString text) const;
    void SetFormatFromDecimals(int decimals);
    void SetCaretFromRight(int right);
    void CaretHome() { SetCaretFromRight(decimals_ + decimalOffset_); }
    // The number of characters right of the selection's end.
    int RightCount() const;

    void keyPressEvent(QKeyEvent* event) override;

    bool deleteBuffer_ = false;
    int decimalOffset_ = 1;
    int maxLength_ = 15;
    int decimals_ = 2;
    TNumberValues numberValues_ = nvPositive;
    QString formatString_ = QStringLiteral("#,##0.00");
    bool autoSelect_ = false;

private:
    // Key-down handling by key code; true when the key was consumed.
    bool KeyDown(QKeyEvent* event);
    // Key-press handling of a typed character.
    void KeyPress(QChar key);
    void SetTextFromRight(const QString& text, int right);
};

class TVtXCurrencyEdit : public TCurrencyEditCore<TVtXEdit> {
    Q_OBJECT
    CORVIX_PUBLISHED(bool, AutoSelect)
    CORVIX_PUBLISHED(int, MaxLength)
    CORVIX_PUBLISHED(int, Decimals)
    CORVIX_PUBLISHED(QString, Sigla)
    CORVIX_PUBLISHED(double, TextAsFloat)
public:
    explicit TVtXCurrencyEdit(QWidget* parent = nullptr);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    // Accepted while 0 <= value < MaxLength - 1: the format gets that many decimals.
    void SetDecimals(int value);
    QString FormatString() const { return formatString_; }
    QString Sigla() const { return sigla_; }
    void SetSigla(const QString& value);
    void SetTextAsFloat(double value);
    void Reformat() override;

protected:
    QString TextWithoutSign() const override { return RemoveSign(text()); }
    void OtherChar(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString RemoveSign(const QString& text) const;
    void AddSign();

    QString sigla_;
    TAlignment alignment_ = taRightJustify;
};

class TVtXDBCurrencyEdit : public TCurrencyEditCore<TVtXDBEdit> {
    Q_OBJECT
    CORVIX_PUBLISHED(bool, AutoSelect)
    CORVIX_PUBLISHED(int, MaxLength)
public:
    explicit TVtXDBCurrencyEdit(QWidget* parent = nullptr);
    // The number format in use (taken from the field while editing).
    QString FormatFloat() const { return formatString_; }
    void Reformat() override;
    // The thousands separators taken away, then the base validation.
    void ValidateEdit() override;

protected:
    QString TextWithoutSign() const override;
    void PrepareEdit() override;
    bool KeyRefused(const QKeyEvent* event) const override { return DeleteRefused(event); }
    bool MayEditText() override;
    QChar FilterChar(QChar c) override;
    void OtherChar(QKeyEvent* event) override;
    void TextEdited() override { dataLink_.SetModified(); }
    void DataChange() override;
    void focusInEvent(QFocusEvent* event) override;
};

// Registers the edits' class names with the form translator.
void RegisterVtXCurrencyEdits();

}  // namespace corvix
