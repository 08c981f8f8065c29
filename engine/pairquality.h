#pragma once
// How well a project's pairs morph its start picture into its end picture,
// measured without writing a frame; the batch tool's check and the window's
// "Kontrola párů…" both report these (each in its own words).
//
// The measures: the share of pixels the t = 1/2 frame reads from off the
// start picture and the morph's map from off the end picture, where each
// folds over (its Jacobian is not positive), and the pairs whose lines point
// opposite ways. Where faces are found (by the caller, through whatever face
// finder it has) on the start and the end picture, the landmark error of
// the t = 1/2 frame against the mean of the two faces' landmarks and of the
// start picture warped onto the end lines against the end face's, found
// again on those two pictures (RenderQualityPictures).

#include <optional>
#include <vector>

#include "model/memorystream.h"
#include "model/project.h"
#include "model/souradnice.h"

namespace zeltra {

struct PairQuality {
    int pairs = 0;
    // Shares, 0 to 1.
    double frameOutside = 0, frameFolded = 0;
    double mapOutside = 0, mapFolded = 0;
    // Numbered as the window numbers them (the oldest pair is 1).
    std::vector<int> opposite;
};

// For a project with both pictures and at least one pair; throws Error
// ("Nothing to check: ...") otherwise. The project's pairs are not touched
// (the measures work on a copy).
PairQuality MeasurePairQuality(const Project& p);

// The t = 1/2 frame and the start picture warped onto the end lines,
// rendered with the project's sampling and edges as a run would: the
// pictures the faces are found again on.
struct QualityPictures {
    MemoryStream middle;
    MemoryStream warped;
};
QualityPictures RenderQualityPictures(const Project& p);

// A face's landmarks on a picture, or none found there.
using FoundLandmarks = std::optional<std::vector<souradnice>>;

// Mean distances in pixels; none where no face was found on that picture.
// `start` and `end` must both hold a face, of the same number of points.
struct LandmarkErrors {
    std::optional<double> middle;  // t = 1/2 against the mean of the two faces
    std::optional<double> warped;  // the warp against the end face
};
LandmarkErrors MeasureLandmarkErrors(const std::vector<souradnice>& start,
                                     const std::vector<souradnice>& end,
                                     const FoundLandmarks& middle, const FoundLandmarks& warped);

}  // namespace zeltra
