#include "cli/interrupt.h"

#include <signal.h>

#include <csignal>

namespace zeltra::cli {

namespace {

volatile std::sig_atomic_t noted = 0;

void note(int signal) { noted = signal; }

}  // namespace

void CatchInterrupts() {
    struct sigaction action {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    // Once noted, the signal's default action is back: a second Ctrl+C
    // stops a program that does not react.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int InterruptSignal() { return noted; }

void StopIfInterrupted(long long framesDone) {
    if (noted != 0) throw Interrupted{noted, framesDone};
}

int InterruptedExitStatus(int signal) { return 128 + signal; }

}  // namespace zeltra::cli
