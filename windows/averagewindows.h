#pragma once
// The average of the open project windows' start pictures by their pairs'
// start lines (engine/average.h): the same pairs in the same order in every
// window, pictures of one size. Written as a BMP, or as a PNG for a name
// ending in .png.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/engineoptions.h"
#include "model/memorystream.h"
#include "model/outputsettings.h"
#include "model/project.h"
#include "model/projectedits.h"

namespace zeltra {

// What the average is made of: copies of the projects' start pictures and
// pairs, so that it can run on a worker while the windows change theirs.
struct AverageOfProjects {
    std::vector<MemoryStream> pictures;
    std::vector<std::vector<PairValues>> lines;
    std::int32_t width = 0;
    std::int32_t height = 0;
    EngineOptions options;
};

// Checks the projects and copies what the average needs. Throws Error (in
// the program's words) when fewer than two projects have pictures, or their
// sizes or their pair counts differ.
AverageOfProjects PrepareAverage(const std::vector<const Project*>& projects,
                                 const OutputSettings& settings);

// Computes the average and writes it to `path` (atomically: a stopped or
// failed average leaves no file). `progress` gets 0 to 100 over all the
// pictures' warps and may throw Cancelled to stop it. Throws Error when the
// file cannot be written.
void WriteAverage(const AverageOfProjects& average, const std::string& path,
                  const std::function<void(int percent)>& progress = {});

}  // namespace zeltra
