#pragma once
// What a run with transparent pictures cannot keep: told once per run, as a
// note (the run goes on with the colours alone).

#include <string>
#include <vector>

#include "model/morphjob.h"

namespace zeltra {

// Nothing for a job without alpha. With alpha: an MP4 video (H.264 has no
// alpha) and BMP frame files (24-bit, as the program has always written
// them) keep only the colours; PNG frames, a .webm and a .gif keep it.
std::vector<std::string> AlphaNotes(const MorphJob& job);

}  // namespace zeltra
