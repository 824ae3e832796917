#include "Application.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTextStream>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace corvix {

namespace {

void WriteToStderr(const Exception& error)
{
    QTextStream(stderr) << error.Message() << '\n';
}

// True from the end of a loop until Terminate or the next Run: the termination that ended a loop
// keeps Terminated true but does not keep a later Run from starting a new loop (a test program
// runs one per test); a Terminate before any loop, or after one, still does.
bool loopEnded = false;

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The main form's closing ends the loop; other windows closing do not.
    setQuitOnLastWindowClosed(false);
    previousShower_ =
        SetApplicationExceptionShower([this](const std::exception& error) { HandleException(*AsException(error)); });
    // The application's own handler first: a dialog installed as the shower must not hide it.
    previousGuardedHandler_ = SetGuardedErrorHandler([this](const Exception& error) {
        if (!OnException)
            return false;
        HandleException(error);
        return true;
    });
}

TApplication::~TApplication()
{
    SetGuardedErrorHandler(previousGuardedHandler_);
    SetApplicationExceptionShower(previousShower_);
}

TApplication* TApplication::Instance()
{
    return qobject_cast<TApplication*>(QCoreApplication::instance());
}

QString ApplicationTitle()
{
    const TApplication* application = TApplication::Instance();
    return application ? application->Title() : QGuiApplication::applicationDisplayName();
}

void PaintNow(QWidget* window)
{
    window = window->window();
    if (!window->isVisible())
        return;
    constexpr auto waiting = QEventLoop::ExcludeUserInputEvents;
    const QDeadlineTimer deadline(5000);
    for (QWindow* handle = window->windowHandle(); handle && !handle->isExposed() && !deadline.hasExpired();)
        QCoreApplication::processEvents(waiting, 10);
    // What the window system sent with the mapping (the size it gave) runs before the paint.
    QCoreApplication::processEvents(waiting);
    window->repaint();
}

void TApplication::SetMainForm(QWidget* form)
{
    mainForm_ = form;
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::Terminate()
{
    terminated_ = true;
    loopEnded = false;
    QCoreApplication::exit(0);
}

int TApplication::Run()
{
    if (std::exchange(loopEnded, false))
        terminated_ = false;
    if (terminated_)
        return 0;
    const int code = QCoreApplication::exec();
    loopEnded = true;
    return code;
}

void TApplication::HandleException(const Exception& error)
{
    if (!OnException) {
        WriteToStderr(error);
        return;
    }
    // An error of the handler itself is written out rather than handled again.
    try {
        OnException(error);
    } catch (...) {
        WriteToStderr(*CurrentException());
    }
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    if (receiver == mainForm_ && event->type() == QEvent::Close) {
        bool result = false;
        RunGuarded([&] { result = QApplication::notify(receiver, event); });
        if (event->isAccepted())
            Terminate();
        return result;
    }
    bool result = false;
    RunGuarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

}  // namespace corvix
