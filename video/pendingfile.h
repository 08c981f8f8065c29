#pragma once
// A file that appears under its name only when it is complete. Its bytes go
// to an unnamed file in the target's folder (a named temporary beside the
// target where the file system has no unnamed files), which Commit puts over
// the target in one rename. Destroyed without Commit (a failure, an
// exception, a cancelled run) it leaves nothing behind, and a process killed
// meanwhile leaves at most the temporary of a file system without unnamed
// files.

#include <cstdint>
#include <string>

namespace zeltra::video {

class PendingFile {
public:
    // Opens the file that will become `path` (a symbolic link there is
    // followed, so Commit replaces the file it points to). Throws
    // Error("Cannot create file <path>: <reason>").
    explicit PendingFile(const std::string& path);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Writes at the current position and moves past the bytes. Throws
    // Error("Stream write error: cannot write file <path>: <reason>").
    void Write(const std::uint8_t* bytes, std::size_t n);
    // Reads n bytes at `offset` without moving; throws Error when they are
    // not all there.
    void ReadAt(std::uint64_t offset, std::uint8_t* bytes, std::size_t n) const;
    // Moves to `offset` from the start; beyond the end the gap reads as zeros.
    void SetPosition(std::uint64_t offset) { position_ = offset; }
    std::uint64_t Position() const { return position_; }
    std::uint64_t Size() const { return size_; }

    // Syncs the bytes to the disk and puts the file over `path`, with the
    // old file's permissions if there was one. Throws Error (the target is
    // then untouched and the bytes are discarded).
    void Commit();

    const std::string& Path() const { return path_; }

private:
    [[noreturn]] void fail(int error) const;

    std::string path_;    // as the caller named it, for messages
    std::string target_;  // the file Commit replaces
    std::string named_;   // the named temporary, when there is one
    int fd_ = -1;
    std::uint64_t position_ = 0;
    std::uint64_t size_ = 0;
};

}  // namespace zeltra::video
