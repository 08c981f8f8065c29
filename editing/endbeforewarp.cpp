#include "editing/endbeforewarp.h"

#include <cstring>

#include "model/projectedits.h"

namespace zeltra {

namespace {

bool changesPictures(const std::string& name) {
    for (const char* n : {edit_names::kLoadStart, edit_names::kLoadEnd,
                          edit_names::kRotateClockwise, edit_names::kRotateCounterClockwise,
                          edit_names::kFlipHorizontally, edit_names::kFlipVertically})
        if (name == n) return true;
    return false;
}

}  // namespace

const MemoryStream* EndBeforeWarp(const Project& project) {
    if (!project.HasImages()) return nullptr;
    const MemoryStream* found = nullptr;
    // Pair edits between warps leave the pictures as they were; a warp after
    // a warp replaced the first one's result, so the picture as loaded is
    // the one the oldest warp of the run holds.
    for (std::size_t back = 0;; ++back) {
        const Edit* e = project.history.DoneEdit(back);
        if (!e) break;
        const std::string name = e->Name();
        if (name == edit_names::kWarp)
            found = e->HeldEndPicture();
        else if (changesPictures(name))
            break;
    }
    if (!found || found->Size() != project.EndBmp->Size()) return nullptr;
    return found;
}

}  // namespace zeltra
