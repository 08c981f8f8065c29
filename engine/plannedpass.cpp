/*
 * Carries a built plan over the rows of an image. RunPlannedPass gives each worker its own scratch
 * and point buffer, and ForEachRow then has the worker map a row and pass it on before it claims
 * another. MapRow calls WarpPoint point by point on the scratch copy, or prepares the row
 * constants and runs the kernel chosen in the plan.
 */
#include "engine/plannedpass.h"

#include <memory>
#include <vector>

#include "engine/parallelrows.h"
#include "engine/rowkernel.h"
#include "engine/x86kernels.h"

namespace zeltra {

namespace {

// With P = (2, 3), dx = 4, dy = 5 and y = 10, iy is 7, cu is 35 and cpos is -28.
void rowConstants(const std::vector<PassPlan::PairK>& ks, std::int32_t y, RowK* out) {
    const double yd = static_cast<double>(y);
    for (std::size_t i = 0; i < ks.size(); ++i) {
        const PassPlan::PairK& k = ks[i];
        // The cast drops the fraction toward zero: y = 10 and py = 3.5 give 6.
        const std::int64_t iy = static_cast<std::int64_t>(yd - k.py);  // tame: in range
        out[i].by = k.lineB * yd;
        out[i].cu = static_cast<double>(iy * k.dy);
        out[i].cpos = static_cast<double>(iy * -std::int64_t{k.dx});
    }
}

}  // namespace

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
    const RowK* rows = scratch.rows.data();
    switch (isa_) {
#if ZELTRA_HAS_X86_KERNELS
        case Isa::Avx512:
            MapRowAvx512(pairs_.data(), rows, pairs_.size(), width_, y, bound_, out);
            return;
        case Isa::Avx2:
            MapRowAvx2(pairs_.data(), rows, pairs_.size(), width_, y, bound_, out);
            return;
#endif
        // Also takes every Isa value when the x86 kernels are not built in.
        default:
            MapRowPortable(pairs_.data(), rows, pairs_.size(), width_, y, bound_, out);
            return;
    }
}

void RunPlannedPass(const PassPlan& plan, std::int32_t height, int threads,
                    const std::function<void(std::int32_t y, const souradnice* S)>& usePoints,
                    const ProgressFn& progress) {
    // Resolved up front so that worker numbers stay below the size of the scratch arrays;
    // ForEachRow resolves n to n again.
    const int n = ResolveThreads(threads, height);
    std::vector<std::shared_ptr<RowScratch>> scratch;
    std::vector<std::vector<souradnice>> rows(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        scratch.push_back(plan.MakeScratch());
        // A width of 9 gives 16 points, room for two whole groups of 8.
        rows[static_cast<std::size_t>(i)].resize(plan.RowStride());
    }
    ForEachRow(
        height, n,
        [&](std::int32_t y, int worker) {
            const auto w = static_cast<std::size_t>(worker);
            plan.MapRow(y, *scratch[w], rows[w].data());
            // The worker's next row overwrites this buffer, so usePoints must not keep the
            // pointer.
            usePoints(y, rows[w].data());
        },
        progress);
}

}  // namespace zeltra
