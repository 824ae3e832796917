/*
 * Implements the modal dialog and the replaceable hooks that dialogs go through: a runner that
 * shows a dialog, a help service, and a screen service that the placement functions ask for a work
 * area. Each hook lives in a function-local static or a file-scope pointer, and each setter swaps
 * it and returns what was there, so a test can install its own hook and later restore the previous
 * one. TModalDialog keeps its result in modalResult_, which button clicks, done and reject write
 * before the runner returns. ShowModal prefers that stored value over the runner's answer.
 */
#include "Dialogs.h"

#include "Exceptions.h"
#include "Shell.h"

#include <QAbstractButton>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace corvix {

namespace {

// Property name for a button's modal result; whether the property is valid also tells if the click
// handler is already connected.
const char* const ModalResultProperty = "ModalResult";

// Empty until SetDialogRunner installs a runner, which RunDialog takes to mean executing the
// dialog itself.
TDialogRunner& Runner()
{
    static TDialogRunner runner;
    return runner;
}

// Opens the help file with the desktop; a context page beside it ("<file>-<context>.html") when
// there is one.
class TDesktopHelpService : public THelpService {
public:
    void ShowHelpContext(int helpContext, const QString& helpFile) override
    {
        // For "/docs/app.chm" and context 12 the page tried is "/docs/app-12.html"; if that page
        // does not exist, the help file itself is opened.
        const QString file = helpFile.isEmpty() ? ApplicationHelpFile() : helpFile;
        if (file.isEmpty())
            return;
        const QFileInfo info(file);
        const QString page = info.path() + '/' + info.completeBaseName() + '-' + QString::number(helpContext) + ".html";
        ShellOpenDocument(QFileInfo::exists(page) ? page : file);
    }
};

THelpService* defaultHelp()
{
    static TDesktopHelpService service;
    return &service;
}

// Null selects the default service; SetHelpService stores whatever it is given, including null.
THelpService* helpService = nullptr;

TScreenService* defaultScreen()
{
    static TScreenService service;
    return &service;
}

TScreenService* screenService = nullptr;

QString& helpFile()
{
    static QString file;
    return file;
}

}  // namespace

// The array is ordered by bit value, so a button's index is also its bit position: mbHelp, 0x400,
// is index 10.
const TMsgDlgBtn (&AllMsgDlgButtons())[12]
{
    static const TMsgDlgBtn buttons[12] = {mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                           mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,  mbClose};
    return buttons;
}

int MsgDlgButtonIndex(TMsgDlgBtn button)
{
    // A value that is not a single listed button, such as two flags or'ed together, gives -1.
    for (int i = 0; i < 12; ++i)
        if (AllMsgDlgButtons()[i] == button)
            return i;
    return -1;
}

TModalDialog::TModalDialog(QWidget* parent) : QDialog(parent) {}

// mrNone only records the result and leaves the dialog open; any other value closes it through
// done.
void TModalDialog::SetModalResult(TModalResult result)
{
    modalResult_ = result;
    if (result != mrNone)
        done(result);
}

TModalResult TModalDialog::ShowModal()
{
    // Reset first, so a result left from an earlier showing is not taken as this one's.
    modalResult_ = mrNone;
    const int answer = RunDialog(this);
    // A runner that answers without going through done still has its own answer returned.
    return modalResult_ != mrNone ? modalResult_ : answer;
}

void TModalDialog::done(int result)
{
    // QDialog::Rejected is 0, equal to mrNone, so a plain rejection is turned into mrCancel rather
    // than reported as no result.
    modalResult_ = result == QDialog::Rejected ? mrCancel : result;
    QDialog::done(modalResult_);
}

void TModalDialog::reject()
{
    // Esc and closing the window both arrive here, so both end with mrCancel.
    done(mrCancel);
}

void SetButtonModalResult(QAbstractButton* button, TModalResult result)
{
    // Only the first call connects the handler. Later calls just change the stored value, which
    // the handler reads when the button is clicked.
    const bool first = !button->property(ModalResultProperty).isValid();
    button->setProperty(ModalResultProperty, result);
    if (!first)
        return;
    // The button is also the context object, so the connection is removed along with the button.
    // The loop climbs the parents to the nearest TModalDialog; a button outside one does nothing.
    QObject::connect(button, &QAbstractButton::clicked, button, [button] {
        const TModalResult value = ButtonModalResult(button);
        if (value == mrNone)
            return;
        for (QWidget* w = button->parentWidget(); w; w = w->parentWidget())
            if (auto* dialog = qobject_cast<TModalDialog*>(w)) {
                dialog->SetModalResult(value);
                return;
            }
    });
}

TModalResult ButtonModalResult(const QAbstractButton* button)
{
    // A button never given a result has an invalid property, which converts to 0, mrNone.
    return button->property(ModalResultProperty).toInt();
}

int RunDialog(QDialog* dialog)
{
    if (Runner())
        return Runner()(dialog);
    return dialog->exec();
}

TDialogRunner SetDialogRunner(TDialogRunner runner)
{
    TDialogRunner previous = Runner();
    Runner() = std::move(runner);
    return previous;
}

TDialogRunner DialogRunner()
{
    return Runner();
}

THelpService* HelpService()
{
    return helpService ? helpService : defaultHelp();
}

THelpService* SetHelpService(THelpService* service)
{
    THelpService* previous = helpService;
    helpService = service;
    return previous;
}

QString ApplicationHelpFile()
{
    return helpFile();
}

void SetApplicationHelpFile(const QString& fileName)
{
    helpFile() = fileName;
}

QRect TScreenService::ScreenRect(const QWidget* window) const
{
    // Without a window the primary screen is used; with no screen at all the answer is 1024 by 768
    // at the origin.
    QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QRect TScreenService::WorkArea(const QWidget* window) const
{
    QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

int TScreenService::PixelsPerInch(const QWidget* window) const
{
    QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

TScreenService* ScreenService()
{
    return screenService ? screenService : defaultScreen();
}

TScreenService* SetScreenService(TScreenService* service)
{
    TScreenService* previous = screenService;
    screenService = service;
    return previous;
}

QPoint PlaceOnWorkArea(const QWidget* owner, QSize size, int x, int y)
{
    const QRect area = ScreenService()->WorkArea(owner);
    // A negative coordinate centres: on a work area at (0,0) sized 1920x1040, a width of 800 gives
    // left (1920-800)/2 = 560, while x = 40 gives left 40.
    const int left = x < 0 ? area.left() + (area.width() - size.width()) / 2 : area.left() + x;
    const int top = y < 0 ? area.top() + (area.height() - size.height()) / 2 : area.top() + y;
    return {left, top};
}

QRect FitOnWorkArea(const QWidget* window, const QRect& rect)
{
    const QRect area = ScreenService()->WorkArea(window);
    // The size is cut to the area first, so the clamp's upper bound is never below its lower
    // bound. For example, left 1800 and width 400 on an area 1920 wide gives left 1520.
    const QSize size = rect.size().boundedTo(area.size());
    const int left = std::clamp(rect.left(), area.left(), area.left() + area.width() - size.width());
    const int top = std::clamp(rect.top(), area.top(), area.top() + area.height() - size.height());
    return {QPoint(left, top), size};
}

QPoint PlaceOverWindow(const QWidget* window, QSize size)
{
    if (!window)
        return PlaceOnWorkArea(nullptr, size, -1, -1);
    // Its frame taken as wide as the window's.
    const QSize frame = size + window->frameGeometry().size() - window->size();
    // Centring uses frame sizes: an owner frame centred at (500,400) and an estimated frame of
    // 300x200 place it at (350,300), before FitOnWorkArea keeps it on the work area.
    const QPoint centre = window->frameGeometry().center();
    const QRect placed(QPoint(centre.x() - frame.width() / 2, centre.y() - frame.height() / 2), frame);
    return FitOnWorkArea(window, placed).topLeft();
}

}  // namespace corvix
