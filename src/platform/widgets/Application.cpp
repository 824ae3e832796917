#include "Application.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QEvent>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWidget>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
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

// The pipe through which SIGTERM wakes the loop, and the handling the signal had before.
int terminationPipe[2] = {-1, -1};
struct sigaction previousTermination {};

extern "C" void TerminationSignalled(int)
{
    // Only what is safe in a signal handler: one byte into the pipe, errno kept.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &byte, 1);
    errno = savedErrno;
}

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
    WatchTerminationSignal();
}

TApplication::~TApplication()
{
    RestoreTerminationSignal();
    SetGuardedErrorHandler(previousGuardedHandler_);
    SetApplicationExceptionShower(previousShower_);
}

void TApplication::WatchTerminationSignal()
{
    if (::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        terminationPipe[0] = terminationPipe[1] = -1;
        return;
    }
    terminationNotifier_ = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, this);
    connect(terminationNotifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(terminationPipe[0], bytes, sizeof bytes) > 0) {
        }
        EndSession();
    });
    struct sigaction action {};
    action.sa_handler = TerminationSignalled;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousTermination);
}

void TApplication::RestoreTerminationSignal()
{
    if (!terminationNotifier_)
        return;
    ::sigaction(SIGTERM, &previousTermination, nullptr);
    delete terminationNotifier_;
    terminationNotifier_ = nullptr;
    for (int& end : terminationPipe) {
        ::close(end);
        end = -1;
    }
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

bool ApplicationEndingSession()
{
    const TApplication* application = TApplication::Instance();
    return application && application->EndingSession();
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
    int code = 0;
    if (!terminated_) {
        code = QCoreApplication::exec();
        loopEnded = true;
    }
    if (endingSession_) {
        // Nothing is asked on the way out.
        if (mainForm_ && mainForm_->isVisible())
            mainForm_->close();
        endingSession_ = false;
    }
    return code;
}

void TApplication::EndSession()
{
    endingSession_ = true;
    Terminate();
}

void TApplication::HandleException(const Exception& error)
{
    // No error dialog holds the program up while the session ends.
    if (!OnException || endingSession_) {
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
        if (event->isAccepted() && !endingSession_)
            Terminate();
        return result;
    }
    bool result = false;
    RunGuarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

}  // namespace corvix
