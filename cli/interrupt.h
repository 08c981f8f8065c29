#pragma once
// Ctrl+C and SIGTERM during a run: the handler only notes the signal; the
// run's progress callback notices it at the next row and stops the run by
// throwing Cancelled, as the window's cancel does. Every file is written whole or not at all, so
// what stays on disk is complete. A second signal of the same kind ends the program at once.

#include <string>

namespace zeltra::cli {

// Installs the handlers for SIGINT and SIGTERM.
void CatchInterrupts();

// The signal noted so far, 0 for none.
int InterruptSignal();

// Throws Cancelled when a signal has been noted.
void StopIfInterrupted();

// The exit status of a program ended by the signal: 128 + its number.
int InterruptedExitStatus(int signal);

// A run notices a signal only between rows, and before the run starts not
// at all; with millions of pairs a row, the reading of the pairs or their
// freeing takes seconds. So a signal not answered within half a second ends
// the program from a watcher thread: the message `report(signal)` gives on
// standard error and InterruptedExitStatus. Files being written vanish with
// the process (they are unnamed until complete). Starts the watcher.
void WatchInterrupts(std::string (*report)(int signal));

// The one who tells of the interruption: true once (for the run's own
// catch or the watcher), so that the message is printed once.
bool ClaimInterruptReport();

}  // namespace zeltra::cli
