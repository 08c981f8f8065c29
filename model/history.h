#pragma once
// The undo history of one project: the edits done to it, each holding
// exactly what it needs to go both ways (a pair's values before and after,
// the picture that a load or a warp replaced), not a copy of the project.
//
// An edit is done by the history itself: Do runs the edit's Redo and keeps
// it, so doing and doing again are one path. Undo takes back the newest done
// edit, Redo does again the newest undone one; doing a new edit forgets the
// undone ones. Pictures held by the edits are bounded: when they exceed
// the limit (1 GB by default), the oldest edits are dropped, oldest first,
// and can no longer be undone.
//
// Each state the history can bring the project to has a number of its own
// (State), never given twice in the history's life, so that a part can tell
// whether the project is still where it was when it looked (saved a
// picture, nudged a pair): undoing and doing again returns to the same
// number, any other edit leads to a new one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zeltra {

class MemoryStream;
class Project;

class Edit {
public:
    virtual ~Edit() = default;
    // Redo is called first by History::Do, then each only in the state the
    // other left.
    virtual void Undo(Project& project) = 0;
    virtual void Redo(Project& project) = 0;
    // What the edit did, for the menu ("přidání páru"), UTF-8.
    virtual std::string Name() const = 0;
    // Memory held for pictures, in bytes; may differ after Undo and Redo (a
    // swapped picture of another size).
    virtual std::size_t Bytes() const { return 0; }
    // The end picture the edit holds now (for a done replacement of the end
    // picture, the one it replaced), or null; the edit keeps it.
    virtual const MemoryStream* HeldEndPicture() const { return nullptr; }
};

class History {
public:
    static constexpr std::size_t kDefaultLimit = std::size_t{1} << 30;

    // Does the edit (its Redo) and keeps it as the newest done one. An edit
    // that throws is not kept and leaves the history where it was.
    void Do(Project& project, std::unique_ptr<Edit> edit);

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < edits_.size(); }
    // Names of the edits that Undo and Redo would take; empty when none.
    std::string UndoName() const;
    std::string RedoName() const;
    // An edit that throws leaves the history where it was.
    void Undo(Project& project);
    void Redo(Project& project);

    // Forgets every edit.
    void Clear();

    void SetLimit(std::size_t bytes);
    std::size_t Limit() const { return limit_; }
    std::size_t HeldBytes() const { return held_; }
    std::size_t UndoCount() const { return done_; }
    std::size_t RedoCount() const { return edits_.size() - done_; }
    // The done edit `back` steps before the newest one (0: the newest), or
    // null beyond the oldest kept.
    const Edit* DoneEdit(std::size_t back) const {
        return back < done_ ? edits_[done_ - 1 - back].get() : nullptr;
    }
    // The state the done edit `back` steps before the newest one left (0:
    // the newest), or 0 beyond the oldest kept.
    std::uint64_t DoneState(std::size_t back) const {
        return back < done_ ? states_[done_ - 1 - back] : 0;
    }
    // The project's state now: that of the newest done edit, or with none
    // done, the state before the oldest kept edit (BaseState).
    std::uint64_t State() const { return done_ > 0 ? states_[done_ - 1] : base_; }
    // The state below the oldest kept edit: 0 at first, a new number after
    // Clear, the state of the newest dropped edit after a drop.
    std::uint64_t BaseState() const { return base_; }
    // Whether the edit that left `state` is done (and kept) now.
    bool Done(std::uint64_t state) const;
    // Whether edits were dropped for the limit since the history began or
    // was cleared: what the base state came from is then no longer known.
    bool DroppedAny() const { return dropped_; }

    // Called after every change of what can be undone or redone.
    std::function<void()> onChange;

private:
    void dropOldestBeyondLimit();
    void changed() const;

    std::vector<std::unique_ptr<Edit>> edits_;
    std::vector<std::uint64_t> states_;  // the state each of edits_ leaves
    std::size_t done_ = 0;               // edits_[0, done_) are done, the rest undone
    std::uint64_t base_ = 0;
    std::uint64_t lastState_ = 0;  // the newest number given
    bool dropped_ = false;
    std::size_t held_ = 0;
    std::size_t limit_ = kDefaultLimit;
};

}  // namespace zeltra
