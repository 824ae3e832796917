#include "Application.h"

#include "TerminationSignal.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWidget>
#include <QWindow>

#include <unistd.h>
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
    ListenForTerminationSignal();
}

TApplication::~TApplication()
{
    if (terminationNotifier_) {
        delete terminationNotifier_;
        StopWatchingTerminationSignal();
    }
    SetGuardedErrorHandler(previousGuardedHandler_);
    SetApplicationExceptionShower(previousShower_);
}

void TApplication::ListenForTerminationSignal()
{
    const int pipe = WatchTerminationSignal();
    if (pipe < 0)
        return;
    terminationNotifier_ = new QSocketNotifier(pipe, QSocketNotifier::Read, this);
    connect(terminationNotifier_, &QSocketNotifier::activated, this, [this, pipe] {
        char bytes[16];
        while (::read(pipe, bytes, sizeof bytes) > 0) {
        }
        EndSession();
    });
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
        // Only a running loop reads what the signal writes; outside it the signal ends the process.
        const bool wasRead = SetTerminationSignalRead(true);
        const auto unread = qScopeGuard([wasRead] { SetTerminationSignalRead(wasRead); });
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
    // Alt with a character is a menu's accelerator, which the shortcuts took before the key came
    // here: one no menu takes types nothing into a control (nor starts a grid's search).
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        if (modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier) && !key->text().isEmpty() &&
            key->text().at(0).isPrint())
            return true;
    }
    bool result = false;
    RunGuarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

}  // namespace corvix
