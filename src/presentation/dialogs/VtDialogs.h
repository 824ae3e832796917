#pragma once

// The messages, confirmations and error boxes of the program: a task dialog with translated
// buttons, a caption per message type, live links and help, or the classic message form when task
// dialogs are not available; and the usual wrappers over them.

#include "Dialogs.h"
#include "Formats.h"
#include "MessageForms.h"

#include <QString>
#include <QVariantList>

namespace corvix {

class TIcon;
class TPicture;

// Set when the unit starts; never changed.
extern bool UseTaskDialogs;

// True while the application's style is active (tests switch it off to take the classic path).
bool CanUseTaskDialog();
void SetTaskDialogStyleActive(bool active);
bool TaskDialogStyleActive();

// The task dialog of a message: keeps its owner window, places itself on the work area of the
// owner's screen at (X, Y) (a negative value centres on that axis), shows help for its help
// context and opens link targets as documents.
class TTaskMessageDialog : public TTaskDialog {
    Q_OBJECT
public:
    using TTaskDialog::TTaskDialog;
    // Never set in this program: the application's help file is used.
    QString HelpFile;
    int X = -1;
    int Y = -1;

protected:
    void DoOnButtonClicked(TModalResult result, bool& canClose) override;
    void DoOnHelp() override;
    void DoOnHyperlinkClicked(const QString& target) override;
    void DoOnDialogCreated() override;
};

// The caption (translated) and modal result of a message button in the task dialog, and the
// caption of a message type.
QString MessageButtonCaption(TMsgDlgBtn button);
TModalResult TaskButtonResult(TMsgDlgBtn button);
QString MessageTypeCaption(TMsgDlgType type);
// The first of Yes, OK, No, Cancel, Abort, Retry, Ignore, All, No to all, Yes to all, Help, Close
// in the set; Yes when none is.
TMsgDlgBtn DefaultMessageButton(TMsgDlgButtons buttons);

// Opens a link target of a message (a document the desktop opens; programs are refused). A test
// replaces it to record the targets.
using TLinkOpener = std::function<void(const QString& target)>;
TLinkOpener SetMessageLinkOpener(TLinkOpener opener);
TLinkOpener MessageLinkOpener();

int VtXMessageDlgPos(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx, int x, int y,
                     const TPicture* picture = nullptr);
int VtXMessageDlgPosDef(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                        int helpCtx, int x, int y, const TPicture* picture = nullptr);
int VtXTaskMessageDlg(const QString& title, const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                      int helpCtx, int x, int y, const TIcon* icon = nullptr);
int VtXTaskMessageDlgDef(const QString& title, const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                         TMsgDlgBtn defaultButton, int helpCtx, int x, int y, const TIcon* icon = nullptr);

int VtMessageDlg(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx);
int VtMessageDlgFmt(const QString& fmt, const QVariantList& args, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                    int helpCtx);
int VtMessageDlgTitle(const QString& title, const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                      int helpCtx);
int VtMessageDlgTitleDef(const QString& title, const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                         TMsgDlgBtn defaultButton, int helpCtx);
int VtMessageDlgTitleFmt(const QString& title, const QString& fmt, const QVariantList& args, TMsgDlgType dlgType,
                         TMsgDlgButtons buttons, int helpCtx);
void ShowInfoMessage(const QString& msg, int helpCtx = 0);
void ShowInfoMessageFmt(const QString& fmt, const QVariantList& args, int helpCtx = 0);
// True only when answered Yes.
bool ConfirmMessage(const QString& msg, int helpCtx = 0);
bool ConfirmMessageFmt(const QString& fmt, const QVariantList& args, int helpCtx = 0);
bool ConfirmWarning(const QString& msg, int helpCtx = 0);
// Any answer but Yes ends the running operation with the silent abort.
void ConfirmOrAbort(const QString& msg, int helpCtx = 0);
void ConfirmOrAbortFmt(const QString& fmt, const QVariantList& args, int helpCtx = 0);
void ConfirmWarningOrAbort(const QString& msg, int helpCtx = 0);
void ConfirmWarningOrAbortFmt(const QString& fmt, const QVariantList& args, int helpCtx = 0);
[[noreturn]] void RaiseDatabaseMessage(const QString& msg, int helpCtx = 0);
[[noreturn]] void RaiseMessageException(const QString& msg, int helpCtx = 0);

// Shows an error that reached the event loop as an error message (installed by the library's
// start-up as the application's exception handler until the program sets its own).
void ShowApplicationException(const std::exception& error);
void InitializeVtDialogs();

}  // namespace corvix
