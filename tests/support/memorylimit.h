#pragma once
// Tests that show a run stays within little memory hold the process's
// address space to a limit around the part under test.

#include <sys/resource.h>

#include <cstddef>

namespace zeltra::test {

// The process's address space in bytes now (VmSize of /proc/self/status), or
// 0 when it cannot be read.
std::size_t AddressSpaceUsed();

// Holds the address space to `bytes` in all until Lift or the end of the
// scope, which put the limit that was there back.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::size_t bytes);
    ~AddressSpaceLimit() { Lift(); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    // Another limit while this one holds.
    void Set(std::size_t bytes);
    void Lift();

private:
    rlimit old_{};
    bool held_ = false;
};

}  // namespace zeltra::test
