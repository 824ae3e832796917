#pragma once

// The dialog that asks for one value: a text (masked or upper-case if asked), a whole number, a
// decimal number or a date, each in its own editor with the prompt as caption.

#include "DateTime.h"
#include "Dialogs.h"

#include <functional>

namespace corvix {

class TVtXBitBtn;
class TVtXButtonEdit;
class TVtXCurrencyEdit;
class TVtXMaskEdit;
class TVtXPanel;

class TfmInputValue : public TModalDialog {
    Q_OBJECT
public:
    explicit TfmInputValue(QWidget* owner = nullptr);

    TVtXPanel* paBottom = nullptr;
    TVtXPanel* paButtons = nullptr;
    TVtXBitBtn* bbOK = nullptr;
    TVtXBitBtn* bbCancel = nullptr;
    TVtXPanel* paClient = nullptr;
    TVtXMaskEdit* MaskEdit = nullptr;
    TVtXCurrencyEdit* MoneyEdit = nullptr;
    TVtXButtonEdit* EditSearch = nullptr;

    // Runs before the dialog closes with OK; an error keeps it open.
    std::function<void()> OnValidate;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
};

// Each shows the dialog with the caption and the prompt and answers true only for OK, with the
// value entered; cancelled, the value stays.
bool InputStringValue(const QString& caption, const QString& prompt, QString& value, bool upperCase = false,
                      const QString& editMask = {});
// At most 11 characters and no decimals; a number outside the integers' range is refused.
bool InputIntegerValue(const QString& caption, const QString& prompt, int& value);
bool InputFloatValue(const QString& caption, const QString& prompt, double& value, int decimals);
// The text is converted with the locale's settings (EConvertError for a text that is no date).
bool InputDateValue(const QString& caption, const QString& prompt, TDateTime& value);

}  // namespace corvix
