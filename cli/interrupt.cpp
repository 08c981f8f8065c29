/*
 * Connects the signal handler, the run that polls for a signal and the watcher thread through one
 * number, `noted`. Whichever of the run and the watcher first claims the report prints it.
 */
#include "cli/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "engine/progress.h"

namespace zeltra::cli {

namespace {

// The handler may interrupt any instruction, so it only stores into this type, which the standard
// allows a handler to write.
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

void StopIfInterrupted() {
    if (noted != 0) throw Cancelled{};
}

int InterruptedExitStatus(int signal) { return 128 + signal; }

bool ClaimInterruptReport() {
    static std::atomic<bool> claimed{false};
    // exchange returns the old value in one atomic step, so of two threads calling together just
    // one gets true.
    return !claimed.exchange(true);
}

void WatchInterrupts(std::string (*report)(int signal)) {
    std::thread([report] {
        using namespace std::chrono_literals;
        while (noted == 0) std::this_thread::sleep_for(20ms);
        std::this_thread::sleep_for(500ms);
        if (!ClaimInterruptReport()) return;  // the run reports and ends
        const int signal = noted;
        const std::string text = report(signal);
        std::fputs(text.c_str(), stderr);
        // _exit does not flush the stdio buffers, so text still held there would be lost.
        std::fflush(stderr);
        ::_exit(InterruptedExitStatus(signal));
    }).detach();
}

}  // namespace zeltra::cli
