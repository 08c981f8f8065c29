#pragma once
// A copy of a project's pair list that a run can work on while the project
// goes on changing: the run writes LengthP and the perpendiculars into the
// copy, never into the project.

#include <cstddef>
#include <vector>

#include "model/projectedits.h"
#include "model/radavektoru.h"

namespace zeltra {

class PairList {
public:
    PairList() = default;
    // Copies the list from `head` along Next, in list order.
    explicit PairList(const RadaVektoru* head);
    // The pairs of a list's values (AllPairValues), in that order.
    explicit PairList(const std::vector<PairValues>& values);
    PairList(const PairList& other);
    PairList& operator=(const PairList& other);
    PairList(PairList&&) noexcept = default;
    PairList& operator=(PairList&&) noexcept = default;

    // The first pair, linked like the original; null when there are none.
    RadaVektoru* Head() { return pairs_.empty() ? nullptr : pairs_.data(); }
    const RadaVektoru* Head() const { return pairs_.empty() ? nullptr : pairs_.data(); }
    std::size_t Size() const { return pairs_.size(); }
    RadaVektoru& operator[](std::size_t i) { return pairs_[i]; }

    // Whether both hold the same pairs: the same points and parameters in
    // the same order (the derived fields follow from the points; LengthP
    // and the perpendiculars are a run's scratch).
    bool SamePairs(const PairList& other) const;

private:
    void relink();
    std::vector<RadaVektoru> pairs_;
};

}  // namespace zeltra
