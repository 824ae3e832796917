#pragma once

// The program's application object: its title, main form, help file and error handler, and the
// trap that keeps every exception of a handler inside the handler's frame. Every action, button,
// menu and data-control handler and every nested modal loop runs through RunGuarded (or reaches
// notify(), which guards what the event loop delivers), so no exception crosses a Qt frame:
// EAbort ends the handler silently, any other error goes to OnException once, and the loop
// goes on. RunGuarded itself stands below the widgets (Guarded.h); the application object puts
// its handler in front of the shower while it lives.

#include "Dialogs.h"
#include "Exceptions.h"
#include "Guarded.h"

#include <QApplication>
#include <QPointer>

#include <functional>

class QSocketNotifier;

namespace corvix {

using TExceptionEvent = std::function<void(const Exception& error)>;

// The title of the running application object; the display name of any other application.
QString ApplicationTitle();

// Whether the running application object is ending the session (TApplication::EndingSession).
bool ApplicationEndingSession();

// Puts a shown window on the screen painted before a long piece of work on this thread: the
// events that map the window run (user input waits), then the window paints at once. A window
// system that does not map it within a few seconds leaves it as it is.
void PaintNow(QWidget* window);

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // The running application object; null when the process's application is no TApplication.
    static TApplication* Instance();

    // The program's title, which captions and messages show; kept apart from the platform's
    // display name, which would join every window's caption a second time.
    QString Title() const { return title_; }
    void SetTitle(const QString& value) { title_ = value; }
    QString HelpFile() const { return helpFile_; }
    void SetHelpFile(const QString& value) { helpFile_ = value; }

    // The first window made the main form: closing it ends the program.
    QWidget* MainForm() const { return mainForm_; }
    void SetMainForm(QWidget* form);

    // Runs the events that are waiting, then returns.
    static void ProcessMessages();
    // Ends the loop once control comes back to it.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Runs the loop until the main form closes or Terminate is called; answers the exit code.
    // After the session's end the main form, still open, is closed once the loop is left, the
    // session's end still under way.
    int Run();

    // The end of the session (a SIGTERM: a logout, a service manager): the loop and every modal
    // loop inside it end at once, nothing is asked, and the main form closes without questions,
    // so that what is not saved or committed is dropped rather than left half written. The signal
    // only wakes the loop, which calls this.
    void EndSession();
    // From EndSession until Run is done: windows drop what is pending instead of asking.
    bool EndingSession() const { return endingSession_; }

    // Reports an error the way a handler's error is reported: to OnException, else (and while the
    // session ends) to stderr. The application's exception entry point (ApplicationHandleException)
    // comes here while the application lives.
    void HandleException(const Exception& error);

    TExceptionEvent OnException;

    bool notify(QObject* receiver, QEvent* event) override;

private:
    // SIGTERM wakes the loop, which ends the session; while no loop runs it ends the process.
    void ListenForTerminationSignal();

    QString title_;
    TExceptionShower previousShower_;
    TGuardedErrorHandler previousGuardedHandler_;
    QPointer<QWidget> mainForm_;
    QString helpFile_;
    bool terminated_ = false;
    bool endingSession_ = false;
    QSocketNotifier* terminationNotifier_ = nullptr;
};

}  // namespace corvix
