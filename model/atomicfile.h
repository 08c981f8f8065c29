#pragma once
// Reading and writing whole files. A write goes to a temporary file beside the
// target and replaces it only when complete and synced, so a failure
// (unwritable folder, full disk, the process killed) leaves any old file
// untouched and no stray file behind.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "model/error.h"

namespace zeltra {

// Checks what creating or replacing the file at path needs: the folder
// exists and may be written, and an existing file is a regular one that the
// user may write (as a plain open for writing would decide). Throws
// Error("Cannot create file <path>: <reason>"). A path that is a symbolic
// link, dangling or not, stands for the file it points to.
void CheckCanCreate(const std::string& path);

// Throws what CheckCanCreate throws, or Error("Cannot create file <path>:
// <reason>") when the temporary file cannot be made, or Error("Stream write
// error: cannot write file <path>: <reason>") when writing or finishing it
// fails (a full disk, say). Through a symbolic link the file it points to is
// written; an existing file keeps its mode.
void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// WriteFileAtomically in two steps, for a writer that has other work while
// the disk catches up: Write gives the content to the system (the file is
// unnamed or hidden until then), Commit makes it durable and puts it under
// its name, possibly on another thread. A write that is neither committed
// nor failed is abandoned by the destructor, leaving any old file as it was.
class AtomicFile {
public:
    // Throws as WriteFileAtomically does before anything is written.
    explicit AtomicFile(const std::string& path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Throws Error("Stream write error: cannot write file <path>: <reason>"),
    // which abandons the file.
    void Write(std::span<const std::uint8_t> bytes);
    // Writes at `offset` from the start (a gap reads as zeros), for writers
    // that go back to fill in what they learn at the end; throws like Write.
    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Reads n bytes at `offset` of what was written; throws Error("Stream
    // read error: cannot read back file <path>") when they are not all there.
    void ReadAt(std::uint64_t offset, std::uint8_t* bytes, std::size_t n) const;
    // Syncs, names and syncs the folder; throws like Write.
    void Commit();

private:
    [[noreturn]] void fail(int why);

    std::string path_, target_, folder_;
    int fd_ = -1;
    std::string tempName_;
};

// A file longer than a reader accepts.
class FileTooLarge : public Error {
public:
    using Error::Error;
};

// Looks at the first bytes of a file (up to kHeadBytes, fewer for a shorter
// file) and its full size before the rest is read; throws to refuse it.
inline constexpr std::size_t kHeadBytes = 64 * 1024;
using HeadCheck = std::function<void(std::span<const std::uint8_t> head, std::uint64_t size)>;

// Reads the whole file. Throws Error("Cannot open file <path>: <reason>")
// when it cannot be opened or is not a regular file (see OpenRegularFile),
// FileTooLarge("Stream read error: <path> is larger than <maxBytes> bytes")
// and Error("Stream read error: <path>: <reason>") when reading fails.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::uint64_t maxBytes,
                                        const HeadCheck& check = {});

}  // namespace zeltra
