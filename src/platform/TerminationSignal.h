#pragma once

// SIGTERM (a logout, a service manager) turned into a byte written to a pipe, the one thing the
// signal handler does while a loop reads it; the event loop that watches the pipe's reading end
// does the rest.

namespace corvix {

// Installs the handler and answers the pipe's reading end (non-blocking), or -1 when no pipe could
// be made. One watcher at a time.
int WatchTerminationSignal();
// Puts back the handling the signal had before, and closes the pipe.
void StopWatchingTerminationSignal();
// Whether a loop reads the pipe now; answers the previous value. While none does (before the
// program's loop starts, after it ends, in a program that runs none), the signal is handled as it
// was before the handler came: by default it ends the process, and an inherited "ignore" keeps it
// ignored.
bool SetTerminationSignalRead(bool reading);
// Puts the handler back in front of a library that took the signal over. The Firebird client does
// so on its first attachment, and answers SIGTERM by shutting down every attachment of the process
// while leaving it running; called after each attachment, this leaves the ending to the program,
// which rolls back and detaches in order. Nothing while no one watches.
void ReclaimTerminationSignal();

}  // namespace corvix
