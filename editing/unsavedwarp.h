#pragma once
// Whether the end picture holds a warp that would be lost: the warp lives
// only in the project (the end picture's file is the one it was loaded
// from), so closing the window without saving the end picture loses it.
// Decided from the project's history alone.

#include <cstdint>

#include "model/project.h"

namespace zeltra {

// Whether, looking back from the project's state, a done warp comes before
// both the state `saved` (History::State when the end picture was last
// saved) and the last load of a picture. Pair edits, rotations and flips
// keep what the end picture holds; undoing the warp, or a picture loaded
// over it, leaves nothing to lose. Where the history has dropped the edits
// that would tell (its memory bound), a warp may be there: true.
bool EndPictureHoldsUnsavedWarp(const Project& project, std::uint64_t saved);

}  // namespace zeltra
