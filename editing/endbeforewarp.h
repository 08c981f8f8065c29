#pragma once
// The end picture as it was loaded, before the warps that replaced it: after
// a warp the end view may show it again for comparison. Found in the
// project's history, which keeps the picture each warp replaced for undo; it
// is there as long as the warps are done and no later edit changed the
// pictures (a load, a rotation or a flip makes it meaningless).

#include "model/memorystream.h"
#include "model/project.h"

namespace zeltra {

// The end picture before the oldest of the done warps since the pictures last
// changed otherwise, or null when there is none (no warp done, the warp
// undone, or dropped from the history); of the project's size. The history
// keeps it; it lives until the history changes.
const MemoryStream* EndBeforeWarp(const Project& project);

}  // namespace zeltra
