/*
 * Collects one value from the user through a single modal form that carries three editors stacked
 * at the same spot, all hidden at first. Each Input function builds a fresh form, shows exactly
 * one editor (MaskEdit for text, MoneyEdit for whole and decimal numbers, EditSearch for dates)
 * and fills it from the caller's value. It runs the form modally and writes the result back only
 * after OK. An optional OnValidate check, consulted in done, can keep the form open. Each form is
 * deleted when its function returns.
 */
#include "FVtXInputValueVCL.h"

#include "Application.h"
#include "Formats.h"
#include "VtCommonMessages.h"
#include "VtLibMessages.h"
#include "VtXButtonEdit.h"
#include "VtXButtons.h"
#include "VtXControls.h"
#include "VtXCurrencyEdit.h"
#include "VtXForms.h"

#include <QShowEvent>

#include <cmath>
#include <limits>
#include <memory>

namespace corvix {

TfmInputValue::TfmInputValue(QWidget* owner) : TModalDialog(owner)
{
    // The three editors share the point (12, 34). Only the one an Input function shows is ever
    // visible.
    setObjectName(QStringLiteral("fmInputValue"));
    setWindowTitle(QStringLiteral("Input"));
    SetFormPosition(this, poScreenCenter);
    setMinimumSize(300, 120);
    setMaximumSize(600, 150);
    resize(314, 126);

    paClient = new TVtXPanel(this);
    paClient->setObjectName(QStringLiteral("paClient"));
    paClient->setGeometry(0, 0, 314, 85);
    MaskEdit = new TVtXMaskEdit(paClient);
    MaskEdit->setObjectName(QStringLiteral("MaskEdit"));
    MaskEdit->setGeometry(12, 34, 290, 23);
    MaskEdit->hide();
    MoneyEdit = new TVtXCurrencyEdit(paClient);
    MoneyEdit->setObjectName(QStringLiteral("MoneyEdit"));
    MoneyEdit->setGeometry(12, 34, 160, 23);
    MoneyEdit->SetNumberValues(TNumberValues(nvNegative) | nvPositive);
    MoneyEdit->SetSigla(QStringLiteral("\u20AC"));
    MoneyEdit->hide();
    EditSearch = new TVtXButtonEdit(paClient);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    EditSearch->setGeometry(12, 34, 120, 23);
    EditSearch->setMaxLength(10);
    EditSearch->SetButtonEditStyle(besDate);
    EditSearch->hide();
    paBottom = new TVtXPanel(this);
    paBottom->setObjectName(QStringLiteral("paBottom"));
    paButtons = new TVtXPanel(paBottom);
    paButtons->setObjectName(QStringLiteral("paButtons"));
    bbOK = new TVtXBitBtn(paButtons);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbOK->SetKind(bkOK);
    bbOK->setGeometry(4, 6, 80, 26);
    bbCancel = new TVtXBitBtn(paButtons);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bbCancel->SetKind(bkCancel);
    bbCancel->setGeometry(90, 6, 80, 26);
    bbOK->setText(VtCommonMessages::STR_OK());
    bbCancel->setText(VtCommonMessages::STR_CANCEL());
}

void TfmInputValue::done(int result)
{
    // Only an OK close is checked. When RunGuarded answers false, done is skipped and the form
    // stays on screen. Cancel always closes.
    if (result == mrOk && OnValidate && !RunGuarded(OnValidate))
        return;
    TModalDialog::done(result);
}

void TfmInputValue::showEvent(QShowEvent* event)
{
    // Height is held between 120 and 150 while width may reach 600, so the children are laid out
    // again on each show. With the initial 314×126, the bottom panel starts at y 85 and the
    // buttons at x 138.
    TModalDialog::showEvent(event);
    // The panels follow the form's size: the buttons on the right of a 41-pixel bottom panel.
    paBottom->setGeometry(0, height() - 41, width(), 41);
    paButtons->setGeometry(width() - 176, 0, 176, 41);
    paClient->setGeometry(0, 0, width(), height() - 41);
    // Only MaskEdit stretches (width minus 24, so 290 at 314). The number and date editors keep
    // their fixed widths.
    MaskEdit->setGeometry(12, 34, width() - 24, 23);
    // Spontaneous shows come from the window system, such as restoring a minimised window. Those
    // only lay out again; they do not move the form or take back the focus.
    if (event->spontaneous())
        return;
    move(PlaceOnWorkArea(this, size(), -1, -1));
    // Focus goes to the first editor that can take it. Since each Input function shows one editor,
    // that is the visible one.
    for (QWidget* editor : std::initializer_list<QWidget*>{MoneyEdit, MaskEdit, EditSearch})
        if (ControlCanFocus(editor)) {
            editor->setFocus();
            break;
        }
}

namespace {

std::unique_ptr<TfmInputValue> MakeForm(const QString& caption)
{
    // No owner is given. The unique_ptr deletes the form when the calling Input function returns,
    // after its value has been read.
    auto form = std::make_unique<TfmInputValue>();
    form->setWindowTitle(caption);
    return form;
}

}  // namespace

bool InputStringValue(const QString& caption, const QString& prompt, QString& value, bool upperCase,
                      const QString& editMask)
{
    auto form = MakeForm(caption);
    TVtXMaskEdit* edit = form->MaskEdit;
    edit->show();
    edit->SetBoundCaption(prompt);
    // An empty mask keeps the editor's own mask.
    if (!editMask.isEmpty())
        edit->SetEditMask(editMask);
    edit->SetText(upperCase ? value.toUpper() : value);
    // Upper-case is enforced on every user edit. textEdited is not emitted for setText, so the
    // replacement does not re-enter the handler.
    if (upperCase)
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
            const QString upper = text.toUpper();
            // Text already in capitals returns early, so the caret is not disturbed.
            if (upper == text)
                return;
            // setText moves the caret to the end, so it is restored. Example: typing "b" into "AC"
            // after "A" gives "AbC" with the caret at 2; the text becomes "ABC" and the caret
            // stays at 2.
            const int caret = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(caret);
        });
    form->bbOK->setDefault(true);
    if (form->ShowModal() != mrOk)
        return false;
    value = edit->text();
    return true;
}

bool InputIntegerValue(const QString& caption, const QString& prompt, int& value)
{
    auto form = MakeForm(caption);
    TVtXCurrencyEdit* edit = form->MoneyEdit;
    edit->show();
    edit->SetBoundCaption(prompt);
    // Eleven characters also fit "-2147483648", the most negative int with its sign.
    edit->SetMaxLength(11);
    edit->SetDecimals(0);
    edit->SetTextAsFloat(value);
    // Eleven characters hold more than an integer does.
    form->OnValidate = [edit] {
        // The entry is truncated before the range test, so "12.9" counts as 12. An entry of
        // 3000000000 is above 2147483647 and raises ERangeError, which keeps the form open.
        const double entered = std::trunc(edit->TextAsFloat());
        if (entered < double(std::numeric_limits<int>::min()) || entered > double(std::numeric_limits<int>::max()))
            throw ERangeError(Format(VtLibMessages::ERR_INTEGER_RANGE(),
                                     {edit->text(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}));
    };
    if (form->ShowModal() != mrOk)
        return false;
    // OnValidate has already held the truncated value within int's range, so this cast is in
    // range.
    value = int(std::trunc(edit->TextAsFloat()));
    return true;
}

bool InputFloatValue(const QString& caption, const QString& prompt, double& value, int decimals)
{
    auto form = MakeForm(caption);
    TVtXCurrencyEdit* edit = form->MoneyEdit;
    edit->show();
    edit->SetBoundCaption(prompt);
    edit->SetDecimals(decimals);
    edit->SetTextAsFloat(value);
    // Decimal numbers get no range check; the count of decimals passed in goes straight to the
    // editor.
    if (form->ShowModal() != mrOk)
        return false;
    value = edit->TextAsFloat();
    return true;
}

bool InputDateValue(const QString& caption, const QString& prompt, TDateTime& value)
{
    auto form = MakeForm(caption);
    TVtXButtonEdit* edit = form->EditSearch;
    edit->show();
    edit->SetBoundCaption(prompt);
    edit->SetDateTimeValue(value);
    if (form->ShowModal() != mrOk)
        return false;
    // If the conversion throws, it does so after the form has closed and before the assignment, so
    // the caller's value is untouched.
    value = StrToDateTime(edit->text());
    return true;
}

}  // namespace corvix
