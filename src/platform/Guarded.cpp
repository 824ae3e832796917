/*
 * Funnels exceptions escaping from handlers into one reporting path. The installed shower and
 * guarded handler live in function-local statics; the setters swap them and return the previous
 * one so a caller can restore it. RunGuarded turns whatever it catches into an Exception through
 * CurrentException, offers it to the guarded handler, and otherwise passes it to
 * ApplicationHandleException. That function drops EAbort, calls the shower if one is installed,
 * and otherwise writes the message to the log.
 */
#include "Guarded.h"

#include <QDebug>

namespace corvix {

namespace {

TExceptionShower& Shower()
{
    static TExceptionShower shower;
    return shower;
}

TGuardedErrorHandler& GuardedHandler()
{
    static TGuardedErrorHandler handler;
    return handler;
}

}  // namespace

std::unique_ptr<Exception> AsException(const std::exception& error)
{
    // Our exceptions are cloned, so the caller owns a copy that outlives the catch block.
    if (auto* ours = dynamic_cast<const Exception*>(&error))
        return ours->Clone();
    return std::make_unique<EUnexpectedProgramError>(
        QStringLiteral("Unexpected program error: %1").arg(QString::fromLocal8Bit(error.what())));
}

std::unique_ptr<Exception> CurrentException()
{
    try {
        // Rethrowing the active exception lets the handlers below sort it by type.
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
        if (!GuardedHandler() || !GuardedHandler()(*error))
            ApplicationHandleException(*error);
        return false;
    }
}

void ApplicationHandleException(const std::exception& error)
{
    // The class is checked by name, so an EAbort passed in directly is dropped too.
    if (auto* e = dynamic_cast<const Exception*>(&error); e && e->InheritsFrom("EAbort"))
        return;
    if (Shower()) {
        Shower()(error);
        return;
    }
    // The fallback when no shower is installed.
    qWarning().noquote() << QString::fromUtf8(error.what());
}

TExceptionShower SetApplicationExceptionShower(TExceptionShower shower)
{
    TExceptionShower previous = Shower();
    Shower() = std::move(shower);
    return previous;
}

TGuardedErrorHandler SetGuardedErrorHandler(TGuardedErrorHandler handler)
{
    TGuardedErrorHandler previous = GuardedHandler();
    GuardedHandler() = std::move(handler);
    return previous;
}

}  // namespace corvix
