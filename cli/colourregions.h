#pragma once
// Where a morph that matches colours measures them: each picture's face
// (FaceOutlineOf its landmarks, found through the face module), or the
// whole picture where no face is found or the tool cannot look for one,
// which is said on standard error.

#include <vector>

#include "cli/progressbar.h"
#include "model/morphjob.h"

namespace zeltra::cli {

// Sets the regions of every job whose settings match colours; the landmark
// model is loaded once. A signal stops it (Cancelled).
void SetColourRegions(std::vector<MorphJob*> jobs, ProgressBar& bar);

}  // namespace zeltra::cli
