#pragma once
// The sequence file (".zeltraseq"): a morph through several pictures, kept as
// the project files of its steps, in order, and the frames of each step.
// doc/sequence-file.md describes the format.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zeltra {

struct SequenceFileData {
    // The steps' project files, in order; whole paths in a loaded file
    // (resolved from the sequence file's folder), written relative to it.
    std::vector<std::string> projects;
    // The frames of each step; 0: not given.
    std::int32_t frames = 0;
};

// At most this many steps; a sequence file is small.
inline constexpr std::size_t kMaxSequenceSteps = 100000;
inline constexpr std::uint64_t kMaxSequenceFileBytes = std::uint64_t{16} << 20;

std::string SequenceJson(const SequenceFileData& data, const std::string& path);
// Throws Error("<why>") for a text that is not a sequence file.
SequenceFileData ParseSequenceJson(std::string_view text, const std::string& path);

// Written atomically; throws Error naming the file.
void SaveSequenceFile(const std::string& path, const SequenceFileData& data);
// Throws Error("Cannot open sequence <path>: <why>").
SequenceFileData LoadSequenceFile(const std::string& path);

}  // namespace zeltra
