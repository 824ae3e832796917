#include "TerminationSignal.h"

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace corvix {

namespace {

int terminationPipe[2] = {-1, -1};
struct sigaction previousHandling {};
// Set by the thread that runs the loop, read by the handler on whichever thread takes the signal:
// only a lock-free atomic is safe to read there.
std::atomic<bool> loopReading{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void TerminationSignalled(int)
{
    // With no loop to read the pipe the byte would wake nothing: the signal does what it did
    // before the handler came. An ignored signal stays ignored, and the handler stays for a loop
    // to come; any other handling is put back and the signal delivered again to it, once this
    // handler returns.
    if (!loopReading.load()) {
        const bool ignored = !(previousHandling.sa_flags & SA_SIGINFO) && previousHandling.sa_handler == SIG_IGN;
        if (!ignored) {
            ::sigaction(SIGTERM, &previousHandling, nullptr);
            ::raise(SIGTERM);
        }
        return;
    }
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &byte, 1);
    errno = savedErrno;
}

void InstallHandler(struct sigaction* previous)
{
    struct sigaction action {};
    action.sa_handler = TerminationSignalled;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, previous);
}

}  // namespace

int WatchTerminationSignal()
{
    if (terminationPipe[0] >= 0 || ::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    InstallHandler(&previousHandling);
    return terminationPipe[0];
}

void StopWatchingTerminationSignal()
{
    if (terminationPipe[0] < 0)
        return;
    ::sigaction(SIGTERM, &previousHandling, nullptr);
    for (int& end : terminationPipe) {
        ::close(end);
        end = -1;
    }
}

bool SetTerminationSignalRead(bool reading)
{
    return loopReading.exchange(reading);
}

void ReclaimTerminationSignal()
{
    if (terminationPipe[0] >= 0)
        InstallHandler(nullptr);
}

}  // namespace corvix
