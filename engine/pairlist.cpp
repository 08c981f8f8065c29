/*
 * Keeps a linked pair list inside one vector, so that code walking Next and code using indices see
 * the same pairs. The Next pointers lead into the vector's own storage, so the constructors and
 * the copy assignment finish with relink.
 */
#include "engine/pairlist.h"

#include <bit>
#include <cstdint>

namespace zeltra {

namespace {

// Bit for bit, so that a NaN from a foreign file equals itself.
bool same(float a, float b) {
    // This also makes 0 and -0 different.
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool samePoint(const souradnice& a, const souradnice& b) {
    return same(a.x, b.x) && same(a.y, b.y);
}

bool sameVektor(const vektor& a, const vektor& b) {
    return samePoint(a.P, b.P) && samePoint(a.Q, b.Q);
}

}  // namespace

PairList::PairList(const RadaVektoru* head) {
    // The copied Next still points into the source list until relink replaces it.
    for (const RadaVektoru* r = head; r != nullptr; r = r->Next) pairs_.push_back(*r);
    relink();
}

PairList::PairList(const std::vector<PairValues>& values) {
    pairs_.reserve(values.size());
    for (const PairValues& v : values) {
        RadaVektoru& r = pairs_.emplace_back(v.start, v.end, nullptr);
        v.ApplyTo(r);
    }
    relink();
}

PairList::PairList(const PairList& other) : pairs_(other.pairs_) { relink(); }

PairList& PairList::operator=(const PairList& other) {
    if (this != &other) {
        pairs_ = other.pairs_;
        relink();
    }
    return *this;
}

// Must run after the last growth, since a reallocation moves the elements. Moving a whole PairList
// needs no relink: the vector hands over its storage and the addresses stay.
void PairList::relink() {
    for (std::size_t i = 0; i < pairs_.size(); ++i)
        pairs_[i].Next = i + 1 < pairs_.size() ? &pairs_[i + 1] : nullptr;
}

bool PairList::SamePairs(const PairList& other) const {
    if (pairs_.size() != other.pairs_.size()) return false;
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        const RadaVektoru& a = pairs_[i];
        const RadaVektoru& b = other.pairs_[i];
        if (!sameVektor(a.StartVec, b.StartVec) || !sameVektor(a.EndVec, b.EndVec) ||
            !same(a.ParamA, b.ParamA) || !same(a.ParamB, b.ParamB) || !same(a.ParamP, b.ParamP))
            return false;
    }
    return true;
}

}  // namespace zeltra
