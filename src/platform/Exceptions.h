#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <memory>

namespace corvix {

// Base of every error the system raises. Carries a message, a help context and, optionally,
// the exception that was being handled when it was made (its inner exception).
class Exception : public std::exception {
public:
    explicit Exception(const QString& message = {}, int helpContext = 0);
    Exception(const Exception& other);
    Exception& operator=(const Exception& other);
    ~Exception() override;

    const QString& Message() const { return message_; }
    void SetMessage(const QString& message);
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int helpContext) { helpContext_ = helpContext; }

    // The class name, from which the error dialog chooses its title.
    virtual const char* ClassName() const { return "Exception"; }
    // True when this exception's class is Name or derives from it.
    virtual bool InheritsFrom(const char* name) const;

    // The exception that was being handled when this one was made, or null.
    const Exception* InnerException() const;
    // Keeps `inner` as inner exception when it is the exception currently being handled.
    void CaptureInner(const Exception* inner);

    const char* what() const noexcept override { return utf8_.constData(); }

    // Throws a copy of this exception with its dynamic type.
    [[noreturn]] virtual void Raise() const { throw *this; }
    virtual std::unique_ptr<Exception> Clone() const { return std::make_unique<Exception>(*this); }

private:
    QString message_;
    QByteArray utf8_;
    int helpContext_ = 0;
    std::exception_ptr inner_;
};

// Declares an exception class deriving from Base, with its class name.
#define CORVIX_EXCEPTION_CLASS(Name, Base)                                                          \
    class Name : public Base {                                                                      \
    public:                                                                                         \
        using Base::Base;                                                                           \
        const char* ClassName() const override { return #Name; }                                    \
        bool InheritsFrom(const char* name) const override                                          \
        {                                                                                           \
            return qstrcmp(name, #Name) == 0 || Base::InheritsFrom(name);                           \
        }                                                                                           \
        [[noreturn]] void Raise() const override { throw *this; }                                   \
        std::unique_ptr<Exception> Clone() const override { return std::make_unique<Name>(*this); } \
    };

// The silent abort: caught by the application and never shown.
CORVIX_EXCEPTION_CLASS(EAbort, Exception)
CORVIX_EXCEPTION_CLASS(EConvertError, Exception)
CORVIX_EXCEPTION_CLASS(EInOutError, Exception)
CORVIX_EXCEPTION_CLASS(EPropertyError, Exception)
CORVIX_EXCEPTION_CLASS(EInvalidCast, Exception)
CORVIX_EXCEPTION_CLASS(EListError, Exception)
CORVIX_EXCEPTION_CLASS(EStringListError, EListError)
CORVIX_EXCEPTION_CLASS(EAssertionFailed, Exception)
CORVIX_EXCEPTION_CLASS(EDatabaseError, Exception)
CORVIX_EXCEPTION_CLASS(EInvalidOperation, Exception)
CORVIX_EXCEPTION_CLASS(EAbstractError, Exception)
CORVIX_EXCEPTION_CLASS(EVariantError, Exception)
CORVIX_EXCEPTION_CLASS(EOleError, Exception)
CORVIX_EXCEPTION_CLASS(EArgumentException, Exception)
CORVIX_EXCEPTION_CLASS(EArgumentOutOfRangeException, EArgumentException)
CORVIX_EXCEPTION_CLASS(EIntError, Exception)
CORVIX_EXCEPTION_CLASS(ERangeError, EIntError)
CORVIX_EXCEPTION_CLASS(EExternal, Exception)
CORVIX_EXCEPTION_CLASS(EAccessViolation, EExternal)
CORVIX_EXCEPTION_CLASS(EStreamError, Exception)
CORVIX_EXCEPTION_CLASS(EFCreateError, EStreamError)
CORVIX_EXCEPTION_CLASS(EFOpenError, EStreamError)
CORVIX_EXCEPTION_CLASS(EFilerError, EStreamError)
CORVIX_EXCEPTION_CLASS(EReadError, EFilerError)
CORVIX_EXCEPTION_CLASS(EWriteError, EFilerError)
CORVIX_EXCEPTION_CLASS(EClassNotFound, EFilerError)
CORVIX_EXCEPTION_CLASS(EComponentError, Exception)

// Raises the silent abort.
[[noreturn]] void Abort();

// Raises EAssertionFailed with the message when the condition is false.
void Assert(bool condition, const QString& message = QStringLiteral("Assertion failed"));

// The object as a T; EInvalidCast when it is not one. A null object is refused too, unless
// keepNull, when it stays null.
template <class T, class U>
T* CheckedCast(U* object, bool keepNull = false)
{
    auto* typed = dynamic_cast<T*>(object);
    if (!typed && (object || !keepNull))
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return typed;
}

}  // namespace corvix
