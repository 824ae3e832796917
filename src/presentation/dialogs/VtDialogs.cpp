/*
 * Shows message boxes either as a task dialog or as a classic message form. The choice is made per
 * call from the task-dialog style switch, a usable application style, and, for untitled messages,
 * UseTaskDialogs. Both paths share the button captions, the type captions and the default button
 * picked from a fixed order. Confirmation helpers treat only Yes as consent and call Abort
 * otherwise. Hyperlinks in task dialogs go through a replaceable link opener, and
 * InitializeVtDialogs connects error display to the application object or to the exception shower.
 */
#include "VtDialogs.h"

#include "Application.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "VtCommonMessages.h"
#include "VtPathMacros.h"
#include "VtStrUtils.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace corvix {

// Read only on the untitled path (VtXMessageDlgPosDef). Titled messages ignore it.
bool UseTaskDialogs = true;

namespace {

// Combined in CanUseTaskDialog with the presence of an application style.
bool styleActive = true;

// Web and mail links go to the desktop as they are; anything else is a document (never a program).
void OpenLinkTarget(const QString& target)
{
    const QUrl url(target);
    // Compared in lower case, so "HTTP" and "MailTo" qualify. A plain path has no such scheme and
    // is opened as a file.
    const QString scheme = url.scheme().toLower();
    if (scheme == "http" || scheme == "https" || scheme == "mailto")
        QDesktopServices::openUrl(url);
    else
        ShellOpenFile(target);
}

TLinkOpener& LinkOpener()
{
    // A function-local static holds the single opener that hyperlink clicks use and
    // SetMessageLinkOpener replaces.
    static TLinkOpener opener = OpenLinkTarget;
    return opener;
}

QWidget* OwnerWindow()
{
    // A modal dialog that is open comes first, so a message raised from inside it is owned by it.
    // Otherwise the active window, which may be null.
    QWidget* window = QApplication::activeModalWidget();
    return window ? window : QApplication::activeWindow();
}

TTaskDialogIcon TaskIcon(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return tdiWarning;
    case mtError: return tdiError;
    case mtInformation:
    // Confirmation has no icon of its own and shares the information icon.
    case mtConfirmation: return tdiInformation;
    default: return tdiNone;
    }
}

int ExecuteTaskMessageDlg(const QString& title, const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                          TMsgDlgBtn defaultButton, int helpCtx, int x, int y, const TIcon* icon)
{
    TTaskMessageDialog dialog;
    // Buttons are added in AllMsgDlgButtons' order, and only the one equal to defaultButton is
    // marked as default.
    for (const TMsgDlgBtn b : AllMsgDlgButtons())
        if (buttons.testFlag(b))
            dialog.Buttons.append({MessageButtonCaption(b), TaskButtonResult(b), b == defaultButton});
    if (QApplication::layoutDirection() == Qt::RightToLeft)
        dialog.Flags |= tfRtlLayout;
    // The test matches the upper-case "<A HREF=" exactly. A message written with "<a href=" leaves
    // links off.
    if (msg.contains(QStringLiteral("<A HREF=")))
        dialog.Flags |= tfEnableHyperlinks;
    dialog.HelpContext = helpCtx;
    dialog.MainIcon = TaskIcon(dlgType);
    dialog.X = x;
    dialog.Y = y;
    dialog.Text = msg;
    dialog.Caption = MessageTypeCaption(dlgType);
    // An empty title falls back to the type's caption, such as the warning caption.
    dialog.Title = title.isEmpty() ? dialog.Caption : title;
    if (icon && !icon->Empty()) {
        dialog.Flags |= tfUseHiconMain;
        dialog.CustomMainIcon = QIcon(QPixmap::fromImage(icon->ToImage()));
    }
    // A dialog that does not execute answers 0, which no button result equals.
    return dialog.Execute(OwnerWindow()) ? dialog.ModalResult() : 0;
}

int ShowClassicForm(const QString& text, TMsgDlgType dlgType, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                    int helpCtx, int x, int y, const QImage& picture)
{
    // The classic form cannot follow links, so they are removed from the text first.
    TMessageForm form(RemoveHtmlLinks(text, false), dlgType, buttons, defaultButton);
    form.HelpContext = helpCtx;
    for (const TMsgDlgBtn b : AllMsgDlgButtons())
        if (QPushButton* button = form.Button(b))
            button->setText(MessageButtonCaption(b));
    form.setWindowTitle(MessageTypeCaption(dlgType));
    // The picture goes only into a child label named "Image". A form without one shows no picture.
    if (!picture.isNull())
        if (auto* image = form.findChild<QLabel*>("Image")) {
            image->setPixmap(QPixmap::fromImage(picture));
            image->setVisible(true);
        }
    form.adjustSize();
    const QRect screen = ScreenService()->ScreenRect(OwnerWindow());
    // Centred on the owner's screen. On a 1920×1080 screen at the origin, a 400×200 form lands at
    // (760, 440).
    QPoint at(screen.left() + (screen.width() - form.width()) / 2,
              screen.top() + (screen.height() - form.height()) / 2);
    // Each coordinate is replaced on its own: x 100 with y -1 gives (100, 440).
    if (x >= 0)
        at.setX(x);
    if (y >= 0)
        at.setY(y);
    form.move(at);
    return form.ShowModal();
}

int ConfirmAnswer(const QString& msg, TMsgDlgType type, int helpCtx)
{
    // Offers Yes, No and Cancel. The callers accept only mrYes, so No and Cancel both refuse.
    return VtMessageDlg(msg, type, mbYes | mbNo | mbCancel, helpCtx);
}

}  // namespace

bool CanUseTaskDialog()
{
    return styleActive && QApplication::style();
}

void SetTaskDialogStyleActive(bool active)
{
    styleActive = active;
}

bool TaskDialogStyleActive()
{
    return styleActive;
}

void TTaskMessageDialog::DoOnButtonClicked(TModalResult result, bool& canClose)
{
    // -1 is the result TaskButtonResult gives Help. Help keeps the dialog open and shows the help
    // instead of closing.
    if (result == -1) {
        canClose = false;
        DoOnHelp();
    }
}

void TTaskMessageDialog::DoOnHelp()
{
    // A context of 0 means no help. An empty HelpFile falls back to the application's.
    if (HelpContext == 0)
        return;
    try {
        HelpService()->ShowHelpContext(HelpContext, HelpFile.isEmpty() ? ApplicationHelpFile() : HelpFile);
    } catch (const Exception& e) {
        // Help errors go to the application's handler instead of leaving the dialog's button
        // handler.
        ApplicationHandleException(e);
    }
}

void TTaskMessageDialog::DoOnHyperlinkClicked(const QString& target)
{
    try {
        LinkOpener()(target);
    } catch (const std::exception& e) {
        // Any std::exception from the opener is caught, including one from a replaced opener.
        ApplicationHandleException(e);
    }
}

void TTaskMessageDialog::DoOnDialogCreated()
{
    // Runs once the dialog exists, so the size fits its content before it is placed at X and Y.
    adjustSize();
    move(PlaceOnWorkArea(Owner(), size(), X, Y));
}

QString MessageButtonCaption(TMsgDlgBtn button)
{
    using namespace VtCommonMessages;
    switch (button) {
    // Yes, No, All, No to All, Yes to All, Help and Close get an '&' for a keyboard accelerator.
    // OK, Cancel, Abort, Retry and Ignore do not.
    case mbYes: return '&' + STR_YES();
    case mbNo: return '&' + STR_NO();
    case mbOK: return STR_OK();
    case mbCancel: return STR_CANCEL();
    case mbAbort: return STR_ABORT();
    case mbRetry: return STR_RETRY();
    case mbIgnore: return STR_IGNORE();
    case mbAll: return '&' + STR_ALL();
    case mbNoToAll: return '&' + STR_NOTOALL();
    case mbYesToAll: return '&' + STR_YESTOALL();
    case mbHelp: return '&' + STR_HELP();
    case mbClose: return '&' + STR_CLOSE();
    }
    // A value that matches no case gets an empty caption.
    return {};
}

TModalResult TaskButtonResult(TMsgDlgBtn button)
{
    return button == mbHelp ? -1 : MsgDlgButtonResult(button);
}

QString MessageTypeCaption(TMsgDlgType type)
{
    using namespace VtCommonMessages;
    switch (type) {
    case mtWarning: return STR_WARNING();
    case mtError: return STR_ERROR();
    case mtConfirmation: return STR_CONFIRM();
    // Information and any other type share the information caption.
    default: return STR_INFORMATION();
    }
}

TMsgDlgBtn DefaultMessageButton(TMsgDlgButtons buttons)
{
    // The first button present wins: Yes|No|Cancel gives Yes, OK|Cancel gives OK. An empty set
    // falls through to Yes.
    static const TMsgDlgBtn order[] = {mbYes,    mbOK,  mbNo,      mbCancel,   mbAbort, mbRetry,
                                       mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,  mbClose};
    for (const TMsgDlgBtn b : order)
        if (buttons.testFlag(b))
            return b;
    return mbYes;
}

TLinkOpener SetMessageLinkOpener(TLinkOpener opener)
{
    TLinkOpener previous = LinkOpener();
    // A null opener restores the default. The previous one is returned so a caller can put it
    // back.
    LinkOpener() = opener ? std::move(opener) : TLinkOpener(OpenLinkTarget);
    return previous;
}

TLinkOpener MessageLinkOpener()
{
    return LinkOpener();
}

int VtXMessageDlgPos(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx, int x, int y,
                     const TPicture* picture)
{
    // An empty set becomes OK, so the box always has a button.
    if (!buttons)
        buttons = mbOK;
    return VtXMessageDlgPosDef(msg, dlgType, buttons, DefaultMessageButton(buttons), helpCtx, x, y, picture);
}

int VtXMessageDlgPosDef(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                        int helpCtx, int x, int y, const TPicture* picture)
{
    // On the task path the picture is not used and no custom icon is passed.
    if (CanUseTaskDialog() && UseTaskDialogs)
        return ExecuteTaskMessageDlg({}, msg, dlgType, buttons, defaultButton, helpCtx, x, y, nullptr);
    const QImage image = picture && picture->Graphic() ? picture->Graphic()->ToImage() : QImage();
    return ShowClassicForm(msg, dlgType, buttons, defaultButton, helpCtx, x, y, image);
}

int VtXTaskMessageDlg(const QString& title, const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                      int helpCtx, int x, int y, const TIcon* icon)
{
    return VtXTaskMessageDlgDef(title, msg, dlgType, buttons, DefaultMessageButton(buttons), helpCtx, x, y, icon);
}

int VtXTaskMessageDlgDef(const QString& title, const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                         TMsgDlgBtn defaultButton, int helpCtx, int x, int y, const TIcon* icon)
{
    // Titled messages use a task dialog whenever one is possible, whatever UseTaskDialogs says.
    if (CanUseTaskDialog())
        return ExecuteTaskMessageDlg(title, msg, dlgType, buttons, defaultButton, helpCtx, x, y, icon);
    // On the classic form the title becomes an upper-case first line. That path passes -1 for both
    // coordinates, so the form is centred.
    const QString text = title.isEmpty() ? msg : title.toUpper() + '\n' + msg;
    return ShowClassicForm(text, dlgType, buttons, defaultButton, helpCtx, -1, -1, icon ? icon->ToImage() : QImage());
}

int VtMessageDlg(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx)
{
    return VtXMessageDlgPos(msg, dlgType, buttons, helpCtx, -1, -1, nullptr);
}

int VtMessageDlgFmt(const QString& fmt, const QVariantList& args, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                    int helpCtx)
{
    return VtMessageDlg(Format(fmt, args), dlgType, buttons, helpCtx);
}

int VtMessageDlgTitle(const QString& title, const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                      int helpCtx)
{
    return VtXTaskMessageDlg(title, msg, dlgType, buttons, helpCtx, -1, -1, nullptr);
}

int VtMessageDlgTitleDef(const QString& title, const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                         TMsgDlgBtn defaultButton, int helpCtx)
{
    return VtXTaskMessageDlgDef(title, msg, dlgType, buttons, defaultButton, helpCtx, -1, -1, nullptr);
}

int VtMessageDlgTitleFmt(const QString& title, const QString& fmt, const QVariantList& args, TMsgDlgType dlgType,
                         TMsgDlgButtons buttons, int helpCtx)
{
    return VtMessageDlgTitle(title, Format(fmt, args), dlgType, buttons, helpCtx);
}

void ShowInfoMessage(const QString& msg, int helpCtx)
{
    VtMessageDlg(msg, mtInformation, mbOK, helpCtx);
}

void ShowInfoMessageFmt(const QString& fmt, const QVariantList& args, int helpCtx)
{
    ShowInfoMessage(Format(fmt, args), helpCtx);
}

bool ConfirmMessage(const QString& msg, int helpCtx)
{
    return ConfirmAnswer(msg, mtConfirmation, helpCtx) == mrYes;
}

bool ConfirmMessageFmt(const QString& fmt, const QVariantList& args, int helpCtx)
{
    return ConfirmMessage(Format(fmt, args), helpCtx);
}

bool ConfirmWarning(const QString& msg, int helpCtx)
{
    return ConfirmAnswer(msg, mtWarning, helpCtx) == mrYes;
}

void ConfirmOrAbort(const QString& msg, int helpCtx)
{
    // Anything but Yes, including Cancel, calls Abort.
    if (!ConfirmMessage(msg, helpCtx))
        Abort();
}

void ConfirmOrAbortFmt(const QString& fmt, const QVariantList& args, int helpCtx)
{
    ConfirmOrAbort(Format(fmt, args), helpCtx);
}

void ConfirmWarningOrAbort(const QString& msg, int helpCtx)
{
    if (!ConfirmWarning(msg, helpCtx))
        Abort();
}

void ConfirmWarningOrAbortFmt(const QString& fmt, const QVariantList& args, int helpCtx)
{
    ConfirmWarningOrAbort(Format(fmt, args), helpCtx);
}

void RaiseDatabaseMessage(const QString& msg, int helpCtx)
{
    throw EDatabaseError(msg, helpCtx);
}

void RaiseMessageException(const QString& msg, int helpCtx)
{
    throw Exception(msg, helpCtx);
}

void ShowApplicationException(const std::exception& error)
{
    // A library Exception brings its message and help context. Any other std::exception shows its
    // what() text as UTF-8, with no help.
    if (auto* e = dynamic_cast<const Exception*>(&error))
        VtMessageDlg(e->Message(), mtError, mbOK, e->HelpContext());
    else
        VtMessageDlg(QString::fromUtf8(error.what()), mtError, mbOK, 0);
}

void InitializeVtDialogs()
{
    // Reset on each call, whatever a program set before.
    UseTaskDialogs = true;
    // Under the program's application object the errors keep going through its handler, this
    // dialog being that handler until the program sets its own; without one it shows them.
    if (TApplication* application = TApplication::Instance()) {
        if (!application->OnException)
            application->OnException = [](const Exception& error) { ShowApplicationException(error); };
        return;
    }
    SetApplicationExceptionShower(ShowApplicationException);
}

}  // namespace corvix
