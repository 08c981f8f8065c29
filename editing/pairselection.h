#pragma once
// The pairs the user has gathered for a command (Ctrl+click, select all):
// a set of pairs kept apart from the one pair last picked. Pairs can leave
// the list behind the set's back (a deletion, an undo); only pairs still in
// the list count, and they are compared by address, never followed.

#include <vector>

#include "model/radavektoru.h"

namespace zeltra {

class PairSelection {
public:
    // Adds the pair or takes it out; whether it is selected afterwards. A
    // null pair changes nothing.
    bool Toggle(const RadaVektoru* pair);
    void SelectAll(const RadaVektoru* head);
    void Clear() { pairs_.clear(); }
    // Forgets the pairs no longer in the list from `head`.
    void Prune(const RadaVektoru* head);

    bool Contains(const RadaVektoru* pair) const;
    // The selected pairs of the list from `head`, as positions counted from 0
    // at the head, in the list's order.
    std::vector<int> Positions(const RadaVektoru* head) const;
    int Count(const RadaVektoru* head) const { return static_cast<int>(Positions(head).size()); }

private:
    std::vector<const RadaVektoru*> pairs_;
};

}  // namespace zeltra
