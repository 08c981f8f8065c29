/*
 * Walks back from the newest done edit until the saved state, a warp or a picture load settles the
 * answer.
 */
#include "editing/unsavedwarp.h"

#include <string>

#include "model/projectedits.h"

namespace zeltra {

bool EndPictureHoldsUnsavedWarp(const Project& project, std::uint64_t saved) {
    if (!project.HasImages()) return false;
    const History& history = project.history;
    std::uint64_t state = history.State();
    for (std::size_t back = 0; back < history.UndoCount(); ++back) {
        // Tested before the edit that led to this state, so a save made after a warp ends the
        // search before that warp is met.
        if (state == saved) return false;
        const std::string name = history.DoneEdit(back)->Name();
        if (name == edit_names::kWarp) return true;
        if (name == edit_names::kLoadStart || name == edit_names::kLoadEnd) return false;
        state = history.DoneState(back + 1);
        if (back + 1 == history.UndoCount()) state = history.BaseState();
    }
    if (state == saved) return false;
    return history.DroppedAny();
}

}  // namespace zeltra
