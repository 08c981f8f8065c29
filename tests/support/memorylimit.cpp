/*
 * Reads the process's address-space size from the kernel and caps it with setrlimit, keeping the
 * earlier limit so that Lift can restore it.
 */
#include "tests/support/memorylimit.h"

#include <fstream>
#include <string>

namespace zeltra::test {

std::size_t AddressSpaceUsed() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

AddressSpaceLimit::AddressSpaceLimit(std::size_t bytes) {
    ::getrlimit(RLIMIT_AS, &old_);
    Set(bytes);
}

void AddressSpaceLimit::Set(std::size_t bytes) {
    // Only the soft limit moves; keeping the hard one lets Lift raise it again.
    const rlimit limit{static_cast<rlim_t>(bytes), old_.rlim_max};
    ::setrlimit(RLIMIT_AS, &limit);
    held_ = true;
}

void AddressSpaceLimit::Lift() {
    if (!held_) return;
    ::setrlimit(RLIMIT_AS, &old_);
    held_ = false;
}

}  // namespace zeltra::test
