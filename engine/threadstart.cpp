/*
 * Keeps one function-local starter, empty until replaced; while it is empty, jobs go straight to
 * std::thread, and a swap hands back the old one.
 */
#include "engine/threadstart.h"

#include <utility>

namespace zeltra {

namespace {

ThreadStarter& currentStarter() {
    static ThreadStarter starter;
    return starter;
}

}  // namespace

std::thread StartThread(std::function<void()> job) {
    const ThreadStarter& starter = currentStarter();
    if (starter) return starter(std::move(job));
    return std::thread(std::move(job));
}

ThreadStarter ReplaceThreadStarter(ThreadStarter starter) {
    return std::exchange(currentStarter(), std::move(starter));
}

}  // namespace zeltra
