#pragma once
// Frames of one size kept in an unnamed file, to be read again in any order:
// a morph of big pictures would not fit in memory frame by frame.

#include <cstdint>
#include <string>

#include "video/pendingfile.h"

namespace zeltra::video {

class FrameSpool {
public:
    // Keeps frames of `frameBytes` bytes in an unnamed file in the folder of
    // `besidePath` (the output they are for: its disk has room for it).
    // Throws Error naming that path.
    FrameSpool(const std::string& besidePath, std::size_t frameBytes);

    void Append(const std::uint8_t* frame);
    // Copies frame i (0-based, below Count) into `out`.
    void Read(std::int64_t i, std::uint8_t* out) const;
    std::int64_t Count() const { return count_; }

private:
    PendingFile file_;  // never committed
    std::size_t frameBytes_;
    std::int64_t count_ = 0;
};

}  // namespace zeltra::video
