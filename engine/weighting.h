#pragma once
// The weighting of the pairs' displacements, shared by WarpPoint and the row
// kernels so that the two cannot drift apart: a pair's weight at a distance,
// and the running sum that turns the weighted displacements into a source
// position. The vector kernels do the same operations lane by lane; the tests
// hold them to these bit for bit.

#include <cstdint>

#include "model/souradnice.h"

namespace zeltra {

// The weight of a pair at the whole-pixel distance d:
// (LengthP / (d + A)) ^ B, each quotient and power formed in double and
// rounded to float. Out of line on purpose: the vector kernels call it for
// their far lanes, and a copy compiled with their instruction sets must never
// be the one other callers get.
float PairWeight(float lengthP, float paramA, float paramB, std::int32_t d);

// The weighted displacements of the pairs of one point, summed in the pairs'
// order.
class DisplacementSum {
public:
    // Adds a pair's displacement (Dx, Dy) with weight w. Pairs of infinite
    // weight outweigh all others together: they are summed apart, unweighted.
    void Add(float Dx, float Dy, float w) {
        if (w == kInfinity) {
            infX_ = static_cast<float>(double{infX_} + double{Dx});
            infY_ = static_cast<float>(double{infY_} + double{Dy});
            ++infCount_;
            return;
        }
        dsumX_ = static_cast<float>(double{dsumX_} + double{Dx} * double{w});
        dsumY_ = static_cast<float>(double{dsumY_} + double{Dy} * double{w});
        wsum_ = static_cast<float>(double{wsum_} + double{w});
    }

    // The source position of X, one half added to each coordinate: the mean
    // of the infinite-weight displacements if there are any, else the
    // weighted mean, else no displacement at all (weight sum 0).
    souradnice Result(const souradnice& X) const {
        souradnice S = X;
        if (infCount_ > 0) {
            S.x = static_cast<float>(double{infX_} / infCount_ + double{X.x});
            S.y = static_cast<float>(double{infY_} / infCount_ + double{X.y});
        } else if (wsum_ != 0.0f) {
            S.x = static_cast<float>(double{dsumX_} / double{wsum_} + double{X.x});
            S.y = static_cast<float>(double{dsumY_} / double{wsum_} + double{X.y});
        }
        S.x = static_cast<float>(double{S.x} + 0.5);
        S.y = static_cast<float>(double{S.y} + 0.5);
        return S;
    }

private:
    static constexpr float kInfinity = __builtin_huge_valf();
    float dsumX_ = 0.0f, dsumY_ = 0.0f, wsum_ = 0.0f;
    float infX_ = 0.0f, infY_ = 0.0f;
    int infCount_ = 0;
};

}  // namespace zeltra
