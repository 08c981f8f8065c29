#pragma once
// Whether the end view shows the end picture as it was loaded instead of the
// warp that replaced it, for comparing the two. Only what the view shows
// changes: the project's buffers, its saves and its undo stay as they are.
// The choice holds while the picture it compares with is the same one in the
// project's history: an undo of the warp, a new end picture, a rotation or a
// flip ends it, and it does not come back by itself.

#include "model/memorystream.h"
#include "model/project.h"

namespace zeltra {

class OriginalEnd {
public:
    // Whether the project holds the end picture as it was before its warps.
    static bool Available(const Project& project);
    // Turns the comparison on (when available) or off.
    void Set(bool on, const Project& project);
    // Whether it is on and still meaningful; forgets a choice that has lost
    // its meaning.
    bool On(const Project& project);
    // The buffer the end view is to show: the picture as loaded while on,
    // else the project's end picture. Forgets a choice that has lost its
    // meaning.
    const MemoryStream& Shown(const Project& project);

private:
    const MemoryStream* held_ = nullptr;
};

}  // namespace zeltra
