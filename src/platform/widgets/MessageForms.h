#pragma once

// The two message presentations: a task dialog (main instruction, text with optional live links,
// icon, buttons of our own carrying their results) and the classic message form (icon label
// "Image", the text, and the message buttons named "Yes" ... "Close").

#include "Dialogs.h"

#include <QIcon>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;

namespace corvix {

enum TTaskDialogIcon { tdiNone, tdiWarning, tdiError, tdiInformation, tdiShield };

enum TTaskDialogFlag {
    tfEnableHyperlinks = 0x1,
    tfRtlLayout = 0x2,
    tfUseHiconMain = 0x4,
};
Q_DECLARE_FLAGS(TTaskDialogFlags, TTaskDialogFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TTaskDialogFlags)

// The icon the desktop style draws for a message icon; a null icon for tdiNone.
QIcon StandardMessageIcon(TTaskDialogIcon icon);

// The text shown for a message: with links, "<A HREF="target">caption</A>" (as written, upper
// case) becomes a live link and everything else is escaped, so markup inside the text shows as
// written; without, the plain text.
QString TaskDialogRichText(const QString& text, bool links);

class TTaskDialog : public TModalDialog {
    Q_OBJECT
public:
    explicit TTaskDialog(QWidget* parent = nullptr);

    struct TButton {
        QString Caption;
        TModalResult Result = mrNone;
        bool Default = false;
    };

    QString Caption;
    QString Title;
    QString Text;
    TTaskDialogIcon MainIcon = tdiNone;
    QIcon CustomMainIcon;
    TTaskDialogFlags Flags;
    int HelpContext = 0;
    QList<TButton> Buttons;

    // Builds the window and runs it through the dialog runner with the owner window; true when it
    // ended with a result (then in ModalResult).
    bool Execute(QWidget* owner = nullptr);
    QWidget* Owner() const { return owner_; }

    // The built parts, for those who drive the dialog.
    QLabel* TitleLabel() const { return titleLabel_; }
    QLabel* TextLabel() const { return textLabel_; }
    QLabel* IconLabel() const { return iconLabel_; }
    QList<QPushButton*> ButtonWidgets() const { return buttonWidgets_; }

protected:
    // A button was clicked: canClose false keeps the dialog open.
    virtual void DoOnButtonClicked(TModalResult result, bool& canClose) {}
    virtual void DoOnHelp() {}
    virtual void DoOnHyperlinkClicked(const QString& target) {}
    // The window is built and about to show.
    virtual void DoOnDialogCreated() {}
    void showEvent(QShowEvent* event) override;
    // The letter a button's caption underlines presses it, without Alt too.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Build();

    QWidget* owner_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* textLabel_ = nullptr;
    QLabel* iconLabel_ = nullptr;
    QList<QPushButton*> buttonWidgets_;
    bool created_ = false;
};

// The classic message form for a text, type and buttons, the default button focused. Its buttons
// carry their modal results (Help none: it shows help for the form's help context and stays
// open); the caption names the type.
class TMessageForm : public TModalDialog {
    Q_OBJECT
public:
    TMessageForm(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton);
    int HelpContext = 0;
    // The button of a message button; null when the form has none.
    QPushButton* Button(TMsgDlgBtn button) const;

protected:
    // The letter a button's caption underlines presses it, without Alt too.
    void keyPressEvent(QKeyEvent* event) override;
};

// The component name of a message button ("Yes", "NoToAll", ...) and its modal result.
QString MsgDlgButtonName(TMsgDlgBtn button);
TModalResult MsgDlgButtonResult(TMsgDlgBtn button);

}  // namespace corvix
