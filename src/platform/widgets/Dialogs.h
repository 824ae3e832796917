#pragma once

// Modal results, message types and buttons, the modal dialog, and the seams through which dialogs
// run, show help and find their screen (each replaceable by a test).

#include "Guarded.h"

#include <QDialog>
#include <QFlags>
#include <QRect>
#include <QString>

#include <functional>

class QAbstractButton;

namespace corvix {

// Modal results: 0 keeps a modal dialog open, any other value closes it.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;
inline constexpr TModalResult mrHelp = 9;
inline constexpr TModalResult mrTryAgain = 10;
inline constexpr TModalResult mrContinue = 11;
inline constexpr TModalResult mrAll = 12;
inline constexpr TModalResult mrNoToAll = 13;
inline constexpr TModalResult mrYesToAll = 14;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The twelve message buttons, in their order.
enum TMsgDlgBtn {
    mbYes = 0x1,
    mbNo = 0x2,
    mbOK = 0x4,
    mbCancel = 0x8,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
    mbAll = 0x80,
    mbNoToAll = 0x100,
    mbYesToAll = 0x200,
    mbHelp = 0x400,
    mbClose = 0x800,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

// The twelve buttons in their order, and a button's place in it (0 to 11).
const TMsgDlgBtn (&AllMsgDlgButtons())[12];
int MsgDlgButtonIndex(TMsgDlgBtn button);

// A dialog that ends with a modal result: setting a non-zero result closes it, a button given a
// result closes it with that result, and Esc or closing the window answers mrCancel.
class TModalDialog : public QDialog {
    Q_OBJECT
public:
    explicit TModalDialog(QWidget* parent = nullptr);
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result);
    // Shows the dialog modally through the dialog runner; the modal result.
    TModalResult ShowModal();
    void done(int result) override;
    void reject() override;

private:
    TModalResult modalResult_ = mrNone;
};

// Gives the button a modal result: a click sets it on the dialog (a TModalDialog), which closes
// unless the result is mrNone. The result stays on the button as its "ModalResult" property.
void SetButtonModalResult(QAbstractButton* button, TModalResult result);
TModalResult ButtonModalResult(const QAbstractButton* button);

// Runs a dialog modally and answers its result. The application's runner executes it; a test
// installs one that answers at once or drives the real buttons of the shown dialog.
using TDialogRunner = std::function<int(QDialog*)>;
int RunDialog(QDialog* dialog);
// Replaces the runner (an empty one restores executing the dialog); the previous runner.
TDialogRunner SetDialogRunner(TDialogRunner runner);
TDialogRunner DialogRunner();

// Shows help for a help context in a help file (empty: the application's).
class THelpService {
public:
    virtual ~THelpService() = default;
    virtual void ShowHelpContext(int helpContext, const QString& helpFile) = 0;
};
// The help service in use (by default one that opens the help file's page for the context with
// the desktop). SetHelpService installs one (null: the default) and answers the one installed
// before it (null for the default); SetScreenService likewise.
THelpService* HelpService();
THelpService* SetHelpService(THelpService* service);
// The application's help file; empty until set.
QString ApplicationHelpFile();
void SetApplicationHelpFile(const QString& fileName);

// The screen nearest a window and its work area (the screen less panels and docks).
class TScreenService {
public:
    virtual ~TScreenService() = default;
    virtual QRect ScreenRect(const QWidget* window) const;
    virtual QRect WorkArea(const QWidget* window) const;
    // The screen's logical resolution in pixels per inch (96 without a screen).
    virtual int PixelsPerInch(const QWidget* window) const;
};
TScreenService* ScreenService();
TScreenService* SetScreenService(TScreenService* service);

// Places a window of the given size on the work area of its owner's screen: a negative x (y)
// centres it on that axis, other values are offsets from the work area's left (top) edge.
QPoint PlaceOnWorkArea(const QWidget* owner, QSize size, int x, int y);
// The rectangle moved onto the work area of the window's screen, and cut to it where larger.
QRect FitOnWorkArea(const QWidget* window, const QRect& rect);
// Where a window of the given size (its frame taken as wide as the other's) stands centred over
// another window (the work area's centre without one), whole on the work area.
QPoint PlaceOverWindow(const QWidget* window, QSize size);

}  // namespace corvix
