/*
 * Sets up one scratch and one row buffer per worker, then has each worker map a row into its own
 * buffer and hand it straight on.
 */
#include "engine/plannedpass.h"

#include <memory>
#include <vector>

#include "engine/parallelrows.h"
#include "engine/rowkernel.h"

namespace zeltra {

void RunPlannedPass(const PassPlan& plan, std::int32_t height, int threads,
                    const std::function<void(std::int32_t y, const souradnice* S)>& usePoints,
                    const ProgressFn& progress) {
    // Sizes both vectors and the loop alike, since worker numbers index them.
    const int n = ResolveThreads(threads, height);
    std::vector<std::shared_ptr<RowScratch>> scratch;
    std::vector<std::vector<souradnice>> rows(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        scratch.push_back(plan.MakeScratch());
        rows[static_cast<std::size_t>(i)].resize(plan.RowStride());
    }
    ForEachRow(
        height, n,
        [&](std::int32_t y, int worker) {
            const auto w = static_cast<std::size_t>(worker);
            plan.MapRow(y, *scratch[w], rows[w].data());
            // The worker's next row overwrites this buffer, so usePoints must not keep S.
            usePoints(y, rows[w].data());
        },
        progress);
}

}  // namespace zeltra
