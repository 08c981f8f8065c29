#pragma once
// What the batch tool checks of its outputs before any work: no output is
// one of the inputs (the same file by any name or link), and every frame's
// file can be created, so that a run does not fail at its thousandth frame
// or destroy what it reads.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/outputsettings.h"

namespace zeltra::cli {

// An input file by its option: {"--start", "a.bmp"}.
using NamedInput = std::pair<std::string, std::string>;

// Throws Error("Cannot write <output>: it is the <option> file <input>")
// when the output, followed through links, is an existing input file.
void RefuseOutputOverInput(const std::string& output, const std::vector<NamedInput>& inputs);

// For frames first..last of the prefix: RefuseOutputOverInput and
// CheckCanCreate for each; `stop` is called now and then (a signal ends a
// long check).
void CheckFrameOutputs(const std::string& prefix, std::int32_t first, std::int32_t last,
                       FrameFormat format, const std::vector<NamedInput>& inputs, void (*stop)());

}  // namespace zeltra::cli
