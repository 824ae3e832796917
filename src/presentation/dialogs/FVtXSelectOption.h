#pragma once

// A small modal dialog offering a list of choices as radio buttons; it answers the index of the
// chosen one and sizes itself to its content.

#include "Dialogs.h"

#include <QFont>
#include <QStringList>

namespace corvix {

class TVtXBitBtn;
class TVtXFormResize;
class TVtXPanel;
class TVtXRadioGroup;

class TfmSelectOption : public TModalDialog {
    Q_OBJECT
public:
    // The dialog from its own layout (no choices).
    explicit TfmSelectOption(QWidget* owner = nullptr);
    // The dialog with the choices: the font (when given) becomes the form's, the size (when not 0)
    // the resizer's, Resize switches its rescaling on; a help context other than 0 shows Help.
    static TfmSelectOption* CreateSelectOption(QWidget* owner, const QFont* newFont, bool resize,
                                               const QStringList& opzioni, const QString& titolo, int newWidth,
                                               int newHeight, int helpContext, int selectedIndex);

    int HelpContext() const { return helpContext_; }

    TVtXPanel* paBottom = nullptr;
    TVtXPanel* paButtons = nullptr;
    TVtXBitBtn* bbOK = nullptr;
    TVtXBitBtn* bbCancel = nullptr;
    TVtXPanel* paHelp = nullptr;
    TVtXBitBtn* btHelp = nullptr;
    TVtXRadioGroup* gb = nullptr;
    TVtXFormResize* fcMain = nullptr;

    void btHelpClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();

    int helpContext_ = 0;
    bool autoResize_ = false;
};

// Offers the lines of options and answers the index of the one chosen with OK; -1 for any other
// answer, or when none was chosen.
int RunSelectOption(const QString& options, const QFont* font, bool resize, const QString& title, int helpContext,
                    int selectedIndex);

}  // namespace corvix
