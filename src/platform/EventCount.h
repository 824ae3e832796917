#pragma once

#include <QtGlobal>

#include <atomic>

namespace corvix {

// A count of the events of one kind in this process (statements run, names changed), from any
// thread. Whatever a reader worked out while the count stood at one value still holds while the
// count stands there.
class TEventCount {
public:
    constexpr explicit TEventCount(quint64 start = 0) : count_(start) {}
    TEventCount(const TEventCount&) = delete;
    TEventCount& operator=(const TEventCount&) = delete;

    quint64 Value() const { return count_.load(std::memory_order_acquire); }
    void Count() { count_.fetch_add(1, std::memory_order_acq_rel); }

private:
    std::atomic<quint64> count_;
};

}  // namespace corvix
