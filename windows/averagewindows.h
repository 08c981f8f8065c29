#pragma once
// The average of the open project windows' start pictures by their pairs'
// start lines (engine/average.h): the same pairs in the same order in every
// window, pictures of one size. Written as a BMP, or as a PNG for a name
// ending in .png.

#include <string>
#include <vector>

#include "model/outputsettings.h"
#include "model/project.h"

namespace zeltra {

// Writes the average of the projects' start pictures to `path` (atomically),
// read by the settings' sampling and edges. Throws Error (in the program's
// words) when fewer than two projects have pictures, their sizes or their
// pair counts differ, or the file cannot be written.
void SaveAverageOfProjects(const std::vector<const Project*>& projects,
                           const OutputSettings& settings, const std::string& path);

}  // namespace zeltra
