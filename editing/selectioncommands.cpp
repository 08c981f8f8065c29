/*
 * Turns list positions into edits of pairs and records them as one history step. Each command
 * looks its pairs up with pairAt, works out on a PairValues copy what a pair should hold
 * afterwards, and collects one edit per pair it changes. The collected edits go to History::Do as
 * a single EditGroup, so one undo takes them all back; the code here does not write to a pair
 * directly. Nudger also keeps state between calls: the vektors as they were when a burst of
 * presses began, from which each press computes its result anew.
 */
#include "editing/selectioncommands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "model/projectedits.h"

namespace zeltra {

namespace {

// Follows Next from the head, so position 2 takes two steps. A negative position or one past the
// end gives null, which the callers take as a pair to skip.
const RadaVektoru* pairAt(const Project& project, int position) {
    if (position < 0) return nullptr;
    const RadaVektoru* r = project.Pairs;
    for (int i = 0; i < position && r != nullptr; ++i) r = r->Next;
    return r;
}

// The cast only takes off the const that as_const put on; the project handed in is not const.
RadaVektoru* pairAt(Project& project, int position) {
    return const_cast<RadaVektoru*>(pairAt(std::as_const(project), position));
}

// Compares the four coordinates alone, so a difference in a vektor's other fields does not count
// as a change of the line.
bool samePoints(const vektor& a, const vektor& b) {
    return a.P.x == b.P.x && a.P.y == b.P.y && a.Q.x == b.Q.x && a.Q.y == b.Q.y;
}

// Bit for bit, so that a NaN that stays counts as unchanged.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool finite(const souradnice& s) { return std::isfinite(s.x) && std::isfinite(s.y); }

// The offset `d` cut so that [lo, hi] + d stays within [0, limit - 1]; a
// range already beyond an edge does not go further beyond it.
double clampOffset(double d, double lo, double hi, int limit) {
    // With lo = 3 an offset of -5 is cut to -3. With lo = -2 the inner min gives 0, so a range
    // already outside stays where it is.
    if (d < 0) return std::max(d, std::min(0.0, -lo));
    // With hi = 97 and limit = 100 an offset of 5 is cut to 2, which puts hi on 99, the last
    // pixel.
    if (d > 0) return std::min(d, std::max(0.0, (limit - 1) - hi));
    return 0.0;
}

// Works on a copy and returns it. For a whole line the offset is cut once against the range of
// both ends and then added to both, which keeps the line's length and direction at an edge. A line
// with a NaN or infinite coordinate comes back unchanged, even if only its other end was to move.
vektor nudged(const vektor& from, NudgeTarget::Part part, int dx, int dy, int w, int h) {
    vektor v = from;
    if (!finite(v.P) || !finite(v.Q)) return v;
    double loX, hiX, loY, hiY;
    if (part == NudgeTarget::Part::Line) {
        loX = std::min(v.P.x, v.Q.x), hiX = std::max(v.P.x, v.Q.x);
        loY = std::min(v.P.y, v.Q.y), hiY = std::max(v.P.y, v.Q.y);
    } else {
        // A single end is a range of one point, so the other end does not hold it back at an edge.
        const souradnice& s = part == NudgeTarget::Part::P ? v.P : v.Q;
        loX = hiX = s.x, loY = hiY = s.y;
    }
    const double ox = clampOffset(dx, loX, hiX, w), oy = clampOffset(dy, loY, hiY, h);
    const auto move = [&](souradnice& s) {
        s = souradnice(static_cast<float>(s.x + ox), static_cast<float>(s.y + oy));
    };
    if (part != NudgeTarget::Part::Q) move(v.P);
    if (part != NudgeTarget::Part::P) move(v.Q);
    v.UpdateGeometry();
    return v;
}

}  // namespace

bool DeletePairs(Project& project, const std::vector<int>& positions) {
    std::vector<int> valid;
    for (int p : positions)
        if (pairAt(project, p) != nullptr) valid.push_back(p);
    // A position given twice must count once: after pair 2 is deleted, a second deletion at 2
    // would take the pair that followed it.
    std::sort(valid.begin(), valid.end());
    valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
    if (valid.empty()) return false;
    // From the back, so that each position still names its pair.
    std::vector<std::unique_ptr<Edit>> edits;
    // For positions 1 and 3 the deletion at 3 runs first; the other way round, 3 would by then
    // name the pair that was at 4.
    for (auto it = valid.rbegin(); it != valid.rend(); ++it) edits.push_back(PairDeletion(*it));
    project.history.Do(project, EditGroup(edit_names::kDeleteSelected, std::move(edits)));
    return true;
}

bool CopyLinesToOtherView(Project& project, const std::vector<int>& positions, View from) {
    std::vector<std::unique_ptr<Edit>> edits;
    for (int p : positions) {
        RadaVektoru* pair = pairAt(project, p);
        if (pair == nullptr) continue;
        PairValues after = PairValues::Of(*pair);
        // Both references point into the copy `after`, so writing the target leaves the pair
        // itself alone until the history carries out the edit.
        const vektor& source = from == View::Start ? after.start : after.end;
        vektor& target = from == View::Start ? after.end : after.start;
        if (samePoints(source, target)) continue;
        target = vektor(source.P, source.Q);
        edits.push_back(PairChange(edit_names::kCopyLine, p, after));
    }
    if (edits.empty()) return false;
    project.history.Do(project, EditGroup(edit_names::kCopyLine, std::move(edits)));
    return true;
}

PartialParameters SharedParameters(const Project& project, const std::vector<int>& positions) {
    PartialParameters shared;
    bool first = true;
    // A value stays only while every pair has it.
    const auto meet = [&first](std::optional<float>& kept, float value) {
        if (first)
            kept = value;
        else if (kept && !(*kept == value))
            kept.reset();
    };
    for (int p : positions) {
        const RadaVektoru* pair = pairAt(project, p);
        if (pair == nullptr) continue;
        meet(shared.A, pair->ParamA);
        meet(shared.B, pair->ParamB);
        meet(shared.P, pair->ParamP);
        // Cleared only once a pair was found, so an ignored position at the front does not use up
        // the first turn.
        first = false;
    }
    return shared;
}

bool SetPairParameters(Project& project, const std::vector<int>& positions,
                       const PartialParameters& values) {
    std::vector<std::unique_ptr<Edit>> edits;
    for (int p : positions) {
        RadaVektoru* pair = pairAt(project, p);
        if (pair == nullptr) continue;
        PairValues after = PairValues::Of(*pair);
        if (values.A) after.A = *values.A;
        if (values.B) after.B = *values.B;
        if (values.P) after.P = *values.P;
        if (sameBits(after.A, pair->ParamA) && sameBits(after.B, pair->ParamB) &&
            sameBits(after.P, pair->ParamP))
            continue;
        edits.push_back(PairChange(edit_names::kParamsSelected, p, after));
    }
    if (edits.empty()) return false;
    project.history.Do(project, EditGroup(edit_names::kParamsSelected, std::move(edits)));
    return true;
}

bool Nudger::Nudge(Project& project, const NudgeTarget& target, int dx, int dy) {
    if (!project.HasImages() || (dx == 0 && dy == 0)) return false;
    History& history = project.history;
    // The history's state is part of the test because the Undo below must take back this burst's
    // own step and no other edit made since.
    const bool continuing = burst_ && burst_->view == target.view && burst_->part == target.part &&
                            burst_->positions == target.positions &&
                            history.State() == burst_->state;
    if (!continuing) {
        // `before` gets one entry for each pair found, in the order of the positions. The loop
        // that moves the pairs skips missing ones in the same way, which keeps its index `k` in
        // line.
        Burst b{target.view, target.part, {}, {}, 0, 0, 0, false};
        for (int p : target.positions) {
            RadaVektoru* pair = pairAt(project, p);
            if (pair == nullptr) continue;
            b.positions.push_back(p);
            b.before.push_back(ViewVektor(*pair, target.view));
        }
        if (b.positions.empty()) {
            burst_.reset();
            return false;
        }
        b.positions = target.positions;  // compared as given on the next press
        burst_ = std::move(b);
    }
    Burst& b = *burst_;
    // Keep the total inside what an int holds; a held key cannot go further
    // than the picture anyway.
    const int w = project.ImgWidth, h = project.ImgHeight;
    b.dx = std::clamp(b.dx + dx, -w, w);
    b.dy = std::clamp(b.dy + dy, -h, h);
    // The burst's step is taken back and made again from the burst's start,
    // so the whole burst stays one step.
    if (continuing && b.recorded) history.Undo(project);
    std::vector<std::unique_ptr<Edit>> edits;
    std::size_t k = 0;
    for (int p : target.positions) {
        RadaVektoru* pair = pairAt(project, p);
        if (pair == nullptr) continue;
        const vektor moved = nudged(b.before[k++], b.part, b.dx, b.dy, w, h);
        // After the undo the pair again has its line from the burst's start, so a total offset of
        // zero yields no edit.
        if (samePoints(moved, ViewVektor(*pair, b.view))) continue;
        PairValues after = PairValues::Of(*pair);
        (b.view == View::Start ? after.start : after.end) = moved;
        edits.push_back(PairChange(edit_names::kNudge, p, after));
    }
    const bool changed = !edits.empty();
    // Without a step of its own, as when a press right follows a press left, the next press must
    // not call Undo, or it would take back an older edit.
    b.recorded = changed;
    if (changed) history.Do(project, EditGroup(edit_names::kNudge, std::move(edits)));
    // Read after the undo and the new step, so that the next press finds the same state if nothing
    // else has touched the history.
    b.state = history.State();
    // Whether this press moved anything: against the step before it.
    return changed || continuing;
}

}  // namespace zeltra
