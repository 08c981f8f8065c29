#pragma once
// Reading and writing whole files. A write goes to a temporary file beside the
// target and is renamed over it only when complete, so a failure (unwritable
// folder, full disk) leaves any old file untouched and no stray file behind.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zeltra {

// Throws Error("Cannot create file <path>") when the file cannot be created,
// Error("Stream write error: cannot write file <path>: <reason>") when writing or finishing it
// fails (a full disk, say).
void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// Reads the whole file. Throws Error("Cannot open file <path>") when it cannot
// be opened (missing, a folder, no permission) and Error("Stream read error")
// when reading fails or the file is larger than maxBytes.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::uint64_t maxBytes);

}  // namespace zeltra
