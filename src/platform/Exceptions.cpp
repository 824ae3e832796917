/*
 * Implements the base exception. It keeps the message both as a QString and as UTF-8, so what()
 * can return a pointer without converting. It holds an inner exception through std::exception_ptr.
 * Abort and Assert are small raising helpers.
 */
#include "Exceptions.h"

namespace corvix {

// The UTF-8 copy is made here and in SetMessage, so what(), being noexcept, never has to convert.
Exception::Exception(const QString& message, int helpContext)
    : message_(message), utf8_(message.toUtf8()), helpContext_(helpContext)
{}

Exception::Exception(const Exception& other) = default;
Exception& Exception::operator=(const Exception& other) = default;
Exception::~Exception() = default;

void Exception::SetMessage(const QString& message)
{
    // Both fields change together; otherwise what() would keep reporting the old text.
    message_ = message;
    utf8_ = message.toUtf8();
}

bool Exception::InheritsFrom(const char* name) const
{
    // The base answers only for its own name; each CORVIX_EXCEPTION_CLASS checks its name and then
    // defers to its base, so an EReadError answers true for EReadError, EFilerError, EStreamError
    // and Exception.
    return qstrcmp(name, "Exception") == 0;
}

const Exception* Exception::InnerException() const
{
    if (!inner_)
        return nullptr;
    try {
        // Rethrowing and catching gives a typed view of the stored object; anything stored that is
        // not an Exception yields null.
        std::rethrow_exception(inner_);
    } catch (const Exception& e) {
        return &e;
    } catch (...) {
        return nullptr;
    }
}

void Exception::CaptureInner(const Exception* inner)
{
    if (!inner)
        return;
    std::exception_ptr current = std::current_exception();
    // Outside a catch handler there is no current exception, so nothing is kept.
    if (!current)
        return;
    try {
        std::rethrow_exception(current);
    } catch (const Exception& handled) {
        // Only the exception of the running handler is taken over; it lives on with us.
        if (&handled == inner)
            inner_ = current;
    } catch (...) {
    }
}

void Abort()
{
    throw EAbort(QStringLiteral("Operation aborted"));
}

void Assert(bool condition, const QString& message)
{
    if (!condition)
        throw EAssertionFailed(message);
}

}  // namespace corvix
