/*
 * Keeps done and undone edits in one list split at done_, with states_ running parallel and held_
 * as the sum of the edits' Bytes. Do, Undo and Redo run the edit first and touch the bookkeeping
 * only once it has returned, so a throw leaves the list as it was. They then trim to the limit and
 * call onChange last, when the history is consistent again.
 */
#include "model/history.h"

#include <algorithm>

namespace zeltra {

void History::changed() const {
    if (onChange) onChange();
}

void History::Do(Project& project, std::unique_ptr<Edit> edit) {
    // Room first: once the edit is done, keeping it cannot fail.
    edits_.reserve(done_ + 1);
    states_.reserve(done_ + 1);
    edit->Redo(project);
    // The undone edits' bytes must leave held_ before resize destroys them.
    for (std::size_t i = done_; i < edits_.size(); ++i) held_ -= edits_[i]->Bytes();
    edits_.resize(done_);
    states_.resize(done_);
    held_ += edit->Bytes();
    edits_.push_back(std::move(edit));
    states_.push_back(++lastState_);
    ++done_;
    dropOldestBeyondLimit();
    changed();
}

// With a limit of 100 and edits of 60, 30 and 40 bytes, all done, the first goes: held_ falls to
// 70 and done_ to 2. An edit larger than the limit is dropped even when just done.
void History::dropOldestBeyondLimit() {
    std::size_t drop = 0;
    while (held_ > limit_ && drop < edits_.size()) held_ -= edits_[drop++]->Bytes();
    if (drop == 0) return;
    // The state now stays what it was when the drop reaches undone edits.
    base_ = drop <= done_ ? states_[drop - 1] : State();
    dropped_ = true;
    edits_.erase(edits_.begin(), edits_.begin() + static_cast<std::ptrdiff_t>(drop));
    states_.erase(states_.begin(), states_.begin() + static_cast<std::ptrdiff_t>(drop));
    // Dropping only ever reaches undone edits when every done one is gone.
    done_ = drop > done_ ? 0 : done_ - drop;
}

std::string History::UndoName() const { return CanUndo() ? edits_[done_ - 1]->Name() : ""; }
std::string History::RedoName() const { return CanRedo() ? edits_[done_]->Name() : ""; }

void History::Undo(Project& project) {
    if (!CanUndo()) return;
    Edit& e = *edits_[done_ - 1];
    const std::size_t before = e.Bytes();
    e.Undo(project);
    // Bytes is asked again because the swap may change it.
    held_ = held_ - before + e.Bytes();
    --done_;
    dropOldestBeyondLimit();
    changed();
}

void History::Redo(Project& project) {
    if (!CanRedo()) return;
    Edit& e = *edits_[done_];
    const std::size_t before = e.Bytes();
    e.Redo(project);
    held_ = held_ - before + e.Bytes();
    ++done_;
    dropOldestBeyondLimit();
    changed();
}

bool History::Done(std::uint64_t state) const {
    return std::find(states_.begin(), states_.begin() + static_cast<std::ptrdiff_t>(done_),
                     state) != states_.begin() + static_cast<std::ptrdiff_t>(done_);
}

void History::Clear() {
    edits_.clear();
    states_.clear();
    // A fresh number, so no state remembered from before the clear matches.
    base_ = ++lastState_;
    dropped_ = false;
    done_ = 0;
    held_ = 0;
    changed();
}

void History::SetLimit(std::size_t bytes) {
    limit_ = bytes;
    dropOldestBeyondLimit();
    changed();
}

}  // namespace zeltra
