/*
 * Holds the selection as a vector of distinct addresses; pruning and positions walk the caller's
 * list and look each node up here, so a stale address is never dereferenced.
 */
#include "editing/pairselection.h"

#include <algorithm>

namespace zeltra {

bool PairSelection::Toggle(const RadaVektoru* pair) {
    if (pair == nullptr) return false;
    const auto it = std::find(pairs_.begin(), pairs_.end(), pair);
    if (it != pairs_.end()) {
        pairs_.erase(it);
        return false;
    }
    pairs_.push_back(pair);
    return true;
}

void PairSelection::SelectAll(const RadaVektoru* head) {
    // The loop adds without looking for duplicates, so the old set must go first.
    pairs_.clear();
    for (const RadaVektoru* r = head; r != nullptr; r = r->Next) pairs_.push_back(r);
}

void PairSelection::Prune(const RadaVektoru* head) {
    std::vector<const RadaVektoru*> kept;
    for (const RadaVektoru* r = head; r != nullptr; r = r->Next)
        if (Contains(r)) kept.push_back(r);
    // Replaced only after the walk, since Contains still reads the old set.
    pairs_ = std::move(kept);
}

bool PairSelection::Contains(const RadaVektoru* pair) const {
    return pair != nullptr && std::find(pairs_.begin(), pairs_.end(), pair) != pairs_.end();
}

std::vector<int> PairSelection::Positions(const RadaVektoru* head) const {
    std::vector<int> out;
    int i = 0;
    // With C, then A toggled in a list A, B, C this gives {0, 2}.
    for (const RadaVektoru* r = head; r != nullptr; r = r->Next, ++i)
        if (Contains(r)) out.push_back(i);
    return out;
}

}  // namespace zeltra
