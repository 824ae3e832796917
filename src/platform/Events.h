#pragma once

// Event handlers that know whether they are the same handler: one made from an object and a
// member function equals another made from the same pair, so a setter can tell that the
// handler's code did not change; a plain callable gets a token of its own, which its copies
// share.

#include <QByteArray>

#include <atomic>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

namespace corvix {

template <class Signature>
class TEvent;

template <class R, class... Args>
class TEvent<R(Args...)> {
public:
    TEvent() = default;
    TEvent(std::nullptr_t) {}
    template <class F,
              std::enable_if_t<std::is_invocable_r_v<R, F&, Args...> && !std::is_same_v<std::remove_cvref_t<F>, TEvent>,
                               int> = 0>
    TEvent(F callable) : call_(std::move(callable)), key_(TokenKey())
    {}
    template <class T, class M>
    TEvent(T* object, M method)
        : call_([object, method](Args... args) -> R { return (object->*method)(std::forward<Args>(args)...); }),
          object_(object),
          key_(reinterpret_cast<const char*>(&method), sizeof(method))
    {}

    explicit operator bool() const { return bool(call_); }
    R operator()(Args... args) const { return call_(std::forward<Args>(args)...); }
    // The same handler: both empty, copies of one callable, or one object's same member function.
    bool operator==(const TEvent& other) const
    {
        return bool(call_) == bool(other.call_) && (!call_ || (object_ == other.object_ && key_ == other.key_));
    }

private:
    static QByteArray TokenKey()
    {
        static std::atomic<quint64> next{0};
        const quint64 token = ++next;
        return QByteArray(reinterpret_cast<const char*>(&token), sizeof(token)).prepend('#');
    }

    std::function<R(Args...)> call_;
    const void* object_ = nullptr;
    QByteArray key_;
};

}  // namespace corvix
