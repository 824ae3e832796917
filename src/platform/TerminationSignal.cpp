#include "TerminationSignal.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace corvix {

namespace {

int terminationPipe[2] = {-1, -1};
struct sigaction previousHandling {};

extern "C" void TerminationSignalled(int)
{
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

void ReclaimTerminationSignal()
{
    if (terminationPipe[0] >= 0)
        InstallHandler(nullptr);
}

}  // namespace corvix
