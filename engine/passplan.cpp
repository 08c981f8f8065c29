#include "engine/passplan.h"

#include <cmath>

#include "engine/cpuisa.h"
#include "engine/rowkernel.h"
#include "engine/x86kernels.h"

namespace zeltra {

namespace {

// While every coordinate of the pairs and the image stays within 2^22, the
// offsets are below 2^24 and the extents below 2^23, so each integer product
// of the dot products stays below 2^47 and the double sum is the exact
// 64-bit integer of WarpPoint.
constexpr double kTameCoordinate = 4194304.0;  // 2^22

// The negated comparison also rejects NaN; exactly 4194304 still passes.
bool tame(const vektor& v) {
    for (float c : {v.P.x, v.P.y, v.Q.x, v.Q.y})
        if (!(std::fabs(c) <= kTameCoordinate)) return false;
    return true;
}

// A divisor with which the reciprocal's quotient is exact: a float (which
// every divisor here is) from 1 to 2^48.
bool reciprocalSafe(double b) { return b >= 1.0 && b <= 281474976710656.0; }

void rowConstants(const std::vector<PassPlan::PairK>& ks, std::int32_t y, RowK* out) {
    const double yd = static_cast<double>(y);
    for (std::size_t i = 0; i < ks.size(); ++i) {
        const PassPlan::PairK& k = ks[i];
        const std::int64_t iy = static_cast<std::int64_t>(yd - k.py);  // tame: in range
        out[i].by = k.lineB * yd;
        out[i].cu = static_cast<double>(iy * k.dy);
        out[i].cpos = static_cast<double>(iy * -std::int64_t{k.dx});
        out[i].cuX = out[i].cu - k.px * k.dxD;
        out[i].cposX = out[i].cpos - k.px * k.dyD;
        out[i].window[0] = 0;
        out[i].window[1] = 0;
    }
}

}  // namespace

void PrepareReciprocals(PassPlan::PairK& k) {
    k.reciprocals =
        reciprocalSafe(k.lengthSq) && reciprocalSafe(k.length) && reciprocalSafe(k.sLength);
    k.rLengthSq = k.reciprocals ? 1.0 / k.lengthSq : 0.0;
    k.rLength = k.reciprocals ? 1.0 / k.length : 0.0;
    k.rSLength = k.reciprocals ? 1.0 / k.sLength : 0.0;
}

PassPlan::PassPlan(RadaVektoru* pairs, Pass pass, Vektory* frameVectors, const WeightTable& weights,
                   std::int32_t width, std::int32_t height, Isa isa)
    : list_(pairs),
      pass_(pass),
      frameVectors_(frameVectors),
      width_(width),
      isa_(ResolveIsa(isa)),
      bound_(weights.Bound()) {
    bool allTame = std::fabs(static_cast<double>(width)) <= kTameCoordinate &&
                   std::fabs(static_cast<double>(height)) <= kTameCoordinate;
    Vektory* frame = frameVectors;
    std::size_t index = 0;
    for (RadaVektoru* r = pairs; r != nullptr; r = r->Next, ++index) {
        const PassRoles roles = RolesOf(r, pass, frame);
        if (!roles.Usable()) continue;
        const vektor* destination = roles.destination;
        const vektor* source = roles.source;
        allTame = allTame && tame(*destination) && tame(*source);
        PairK k{};
        k.lineA = destination->LineA;
        k.lineB = destination->LineB;
        k.lineC = destination->LineC;
        k.px = destination->P.x;
        k.py = destination->P.y;
        k.wholePx = k.px == std::trunc(k.px);
        k.dx = destination->Dx;
        k.dy = destination->Dy;
        k.dxD = destination->Dx;
        k.dyD = destination->Dy;
        k.lengthSq = destination->LengthSq;
        k.length = destination->Length;
        k.sDx = source->Dx;
        k.sDy = source->Dy;
        k.sPx = source->P.x;
        k.sPy = source->P.y;
        k.sQx = source->Q.x;
        k.sQy = source->Q.y;
        k.sLength = source->Length;
        k.table = weights.Of(index);
        k.lengthP = r->LengthP;
        k.paramA = r->ParamA;
        k.paramB = r->ParamB;
        PrepareReciprocals(k);
        // The vector kernels take v as 0 on the line without dividing, which
        // needs lengths that give 0 there. Every usable pair has them (at
        // least 1); a vektor whose fields say otherwise goes to WarpPoint.
        allTame = allTame && k.length > 0.0 && k.sLength > 0.0;
        pairs_.push_back(k);
    }
    fast_ = allTame;
}

PassPlan::~PassPlan() = default;

void MapRowWith(Isa isa, const PassPlan::PairK* ks, const RowK* rs, std::size_t n,
                std::int32_t width, std::int32_t y, std::int32_t bound, souradnice* out,
                PairLanes& lanes, bool rootInDouble) {
    // only the vector kernels take them
    (void)lanes;
    (void)rootInDouble;
    switch (isa) {
#if ZELTRA_HAS_X86_KERNELS
        case Isa::Avx512:
            MapRowAvx512(ks, rs, n, width, y, bound, out, lanes.Reserve(n), rootInDouble);
            return;
        case Isa::Avx2:
            MapRowAvx2(ks, rs, n, width, y, bound, out, lanes.Reserve(n), rootInDouble);
            return;
#endif
        default:
            MapRowPortable(ks, rs, n, width, y, bound, out);
            return;
    }
}

// The vector kernels write whole groups of 4 (AVX2) or 8 (AVX-512) points.
std::size_t PassPlan::RowStride() const { return static_cast<std::size_t>(width_) + 7; }

std::shared_ptr<RowScratch> PassPlan::MakeScratch() const {
    auto s = std::make_shared<RowScratch>();
    if (fast_) {
        // One entry per active pair, overwritten for each row.
        s->rows.resize(pairs_.size());
        return s;
    }
    for (RadaVektoru* r = list_; r != nullptr; r = r->Next) s->pairs.push_back(*r);
    // Linked only after the last push_back, as growth moves the elements. The bound i + 1 < size()
    // also holds for an empty vector, where size() - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < s->pairs.size(); ++i) s->pairs[i].Next = &s->pairs[i + 1];
    if (!s->pairs.empty()) s->pairs.back().Next = nullptr;
    for (Vektory* v = frameVectors_; v != nullptr; v = v->Next) s->frames.push_back(*v);
    for (std::size_t i = 0; i + 1 < s->frames.size(); ++i) s->frames[i].Next = &s->frames[i + 1];
    if (!s->frames.empty()) s->frames.back().Next = nullptr;
    return s;
}

void PassPlan::MapRow(std::int32_t y, RowScratch& scratch, souradnice* out) const {
    if (!fast_) {
        RadaVektoru* pairs = scratch.pairs.empty() ? nullptr : scratch.pairs.data();
        Vektory* frames = scratch.frames.empty() ? nullptr : scratch.frames.data();
        for (std::int32_t x = 0; x < width_; ++x)
            out[x] = WarpPoint(pairs, pass_,
                               souradnice(static_cast<float>(x), static_cast<float>(y)), frames);
        return;
    }
    rowConstants(pairs_, y, scratch.rows.data());
    MapRowWith(isa_, pairs_.data(), scratch.rows.data(), pairs_.size(), width_, y, bound_, out,
               scratch.lanes);
}

}  // namespace zeltra
