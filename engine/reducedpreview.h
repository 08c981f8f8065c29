#pragma once
// A first look at a morph frame of a big picture: the same morph on copies of
// the pictures and the pairs shrunk by a whole factor, 1/factor² of the work.
// Each small pixel is the mean of a factor x factor block, and the pairs are
// carried into the small picture's pixel coordinates (A shrinks with the
// distances, so a pair weighs as it did wherever the pairs share P and B).

#include <cstdint>

#include "engine/morphpreview.h"
#include "engine/pairlist.h"

namespace zeltra {

// The picture shrunk by `factor` (at least 1): ceil(width / factor) x
// ceil(height / factor) pixels, blocks at the right and bottom edges cut
// short.
PreviewPicture ShrinkPicture(const PreviewPicture& picture, std::int32_t factor);

// The pairs in the coordinates of a picture shrunk by `factor`: the small
// pixel i covers the large pixels i * factor .. i * factor + factor - 1, so
// its centre lies at large x = i * factor + (factor - 1) / 2.
PairList ShrinkPairs(const PairList& pairs, std::int32_t factor);

// The smallest factor from 2 to 16 that brings `work` (of the whole picture)
// down to `budget` (in the same units); 16 when none does.
std::int32_t ReductionFor(double work, double budget);

}  // namespace zeltra
