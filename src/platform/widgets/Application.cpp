#include "Application.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QTextStream>
#include <QWidget>

namespace corvix {

namespace {

void WriteToStderr(const Exception& error)
{
    QTextStream(stderr) << error.Message() << '\n';
}

}  // namespace

std::unique_ptr<Exception> AsException(const std::exception& error)
{
    if (auto* ours = dynamic_cast<const Exception*>(&error))
        return ours->Clone();
    return std::make_unique<EUnexpectedProgramError>(
        QStringLiteral("Unexpected program error: %1").arg(QString::fromLocal8Bit(error.what())));
}

std::unique_ptr<Exception> CurrentException()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return AsException(e);
    } catch (...) {
        return std::make_unique<EUnexpectedProgramError>(QStringLiteral("Unexpected program error"));
    }
}

bool RunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (...) {
        const std::unique_ptr<Exception> error = CurrentException();
        // The application's own handler first: a dialog installed as the shower must not hide it.
        if (TApplication* application = TApplication::Instance(); application && application->OnException)
            application->HandleException(*error);
        else
            ApplicationHandleException(*error);
        return false;
    }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The main form's closing ends the loop; other windows closing do not.
    setQuitOnLastWindowClosed(false);
    previousShower_ =
        SetApplicationExceptionShower([this](const std::exception& error) { HandleException(*AsException(error)); });
}

TApplication::~TApplication()
{
    SetApplicationExceptionShower(previousShower_);
}

TApplication* TApplication::Instance()
{
    return qobject_cast<TApplication*>(QCoreApplication::instance());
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
    QCoreApplication::exit(0);
}

int TApplication::Run()
{
    if (terminated_)
        return 0;
    return QCoreApplication::exec();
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
