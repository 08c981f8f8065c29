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
