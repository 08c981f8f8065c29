#pragma once
// zeltra-batch check: how well the given pairs morph the start picture into
// the end picture, measured without writing a frame. For the pairs as they
// are it reports the share of pixels the t = 1/2 frame reads from off the
// start picture and the morph's map from off the end picture, where each
// folds over (its Jacobian is not positive), and, where a face is found on
// both pictures (through the face module), the landmark error of the
// t = 1/2 frame against the mean of the two faces' landmarks and of the
// start picture warped onto the end lines against the end face's, found
// again on those pictures. The pairs whose two lines point opposite ways are
// named by their numbers as the window shows them (the oldest pair is 1). The frame and the warp
// are rendered with the project's sampling and edges.

#include <functional>
#include <string>

#include "model/project.h"

namespace zeltra::cli {

// The report, one measure a line, for a project with both pictures and at
// least one pair (Error otherwise). `startName` and `endName` name the
// pictures in it. `landmarksProgress` goes with the landmark model's load;
// the faces are searched on up to `threads` threads (0: all cores).
std::string QualityReport(Project& p, const std::string& startName, const std::string& endName,
                          const std::function<void(int)>& landmarksProgress = {}, int threads = 0);

}  // namespace zeltra::cli
