#pragma once

// The trap that keeps every exception of a handler inside the handler's frame: RunGuarded runs a
// handler, an EAbort ends it silently and any other error goes to the application's exception
// entry point (ApplicationHandleException) once. The widget part's application object puts its
// own handler in front while it lives; without one, the installed shower (by default the log)
// shows the error.

#include "Exceptions.h"

#include <exception>
#include <functional>
#include <memory>

namespace corvix {

// The category of an error that is not one of ours (a foreign std::exception, or anything else
// thrown): the program hit a fault of its own.
CORVIX_EXCEPTION_CLASS(EUnexpectedProgramError, Exception)

// Runs a handler; an EAbort ends it silently, any other error reaches the application's
// exception handler once. Answers false when the handler did not end normally.
bool RunGuarded(const std::function<void()>& handler);

// The error a caught exception stands for: ours as it is, a foreign std::exception or anything
// else as an EUnexpectedProgramError. Call only inside a catch block.
std::unique_ptr<Exception> CurrentException();
// The same for an exception object.
std::unique_ptr<Exception> AsException(const std::exception& error);

// Shows an exception that reached the application's event loop; the application installs the
// dialog that shows it (by default it goes to the log). EAbort is never shown.
using TExceptionShower = std::function<void(const std::exception& error)>;
void ApplicationHandleException(const std::exception& error);
TExceptionShower SetApplicationExceptionShower(TExceptionShower shower);

// The handler RunGuarded asks first: it answers true when it took the error. The application
// object installs it; answers the one it replaces.
using TGuardedErrorHandler = std::function<bool(const Exception& error)>;
TGuardedErrorHandler SetGuardedErrorHandler(TGuardedErrorHandler handler);

}  // namespace corvix
