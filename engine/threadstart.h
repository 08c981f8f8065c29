#pragma once
// Every thread the engine starts goes through one starter. The system may
// refuse a thread (no memory for its stack, too many threads); a run then goes
// on with the threads it has, and tests replace the starter to make it refuse.

#include <functional>
#include <thread>

namespace zeltra {

// Starts a thread running `job`; throws (std::system_error, std::bad_alloc)
// when it cannot, and then no thread runs `job`.
using ThreadStarter = std::function<std::thread(std::function<void()> job)>;

// Starts `job` on a new thread through the current starter.
std::thread StartThread(std::function<void()> job);

// Replaces the starter (an empty one restores the plain std::thread) and
// returns the previous one. For tests; not while a run is going.
ThreadStarter ReplaceThreadStarter(ThreadStarter starter);

}  // namespace zeltra
