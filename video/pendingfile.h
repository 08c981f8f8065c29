#pragma once
// A video file that appears under its name only when it is complete: an
// AtomicFile (the same rules as every other save: an existing file that the
// user may not write is refused, a symbolic link is followed, nothing is left
// behind on failure) with the position and size that an encoder seeking back
// in its output needs.

#include <cstdint>
#include <string>

#include "model/atomicfile.h"

namespace zeltra::video {

class PendingFile {
public:
    // Throws Error("Cannot create file <path>: <reason>").
    explicit PendingFile(const std::string& path) : path_(path), file_(path) {}

    // Writes at the current position and moves past the bytes. Throws
    // Error("Stream write error: cannot write file <path>: <reason>").
    void Write(const std::uint8_t* bytes, std::size_t n);
    // Reads n bytes at `offset` without moving; throws Error when they are
    // not all there.
    void ReadAt(std::uint64_t offset, std::uint8_t* bytes, std::size_t n) const {
        file_.ReadAt(offset, bytes, n);
    }
    // Moves to `offset` from the start; beyond the end the gap reads as zeros.
    void SetPosition(std::uint64_t offset) { position_ = offset; }
    std::uint64_t Position() const { return position_; }
    std::uint64_t Size() const { return size_; }

    // Syncs the bytes to the disk and puts the file over `path`, with the
    // old file's permissions if there was one. Throws Error (the target is
    // then untouched and the bytes are discarded).
    void Commit() { file_.Commit(); }

    const std::string& Path() const { return path_; }

private:
    std::string path_;  // as the caller named it, for messages
    AtomicFile file_;
    std::uint64_t position_ = 0;
    std::uint64_t size_ = 0;
};

}  // namespace zeltra::video
