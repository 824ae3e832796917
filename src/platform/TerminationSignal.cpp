#include "TerminationSignal.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace corvix {

namespace {

int terminationPipe[2] = {-1, -1};
struct sigaction previousHandling {};
volatile sig_atomic_t loopReading = 0;

extern "C" void TerminationSignalled(int)
{
    // With no loop to read the pipe the byte would wake nothing: the signal ends the process as
    // it would have without the handler (it is delivered again once this handler returns).
    if (!loopReading) {
        ::signal(SIGTERM, SIG_DFL);
        ::raise(SIGTERM);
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
    const bool previous = loopReading != 0;
    loopReading = reading ? 1 : 0;
    return previous;
}

void ReclaimTerminationSignal()
{
    if (terminationPipe[0] >= 0)
        InstallHandler(nullptr);
}

}  // namespace corvix
