#pragma once
// The outline of a face among its 68 landmarks (the usual layout: jaw 0-16,
// brows 17-26): the jaw from ear to ear, then back along the brows. What
// lies inside is the skin and the features a viewer reads as the face's
// colour (a colour-matched morph measures it there).

#include <vector>

#include "model/souradnice.h"

namespace zeltra {

// Empty when fewer than 27 landmarks are given.
std::vector<souradnice> FaceOutlineOf(const std::vector<souradnice>& landmarks);

}  // namespace zeltra
