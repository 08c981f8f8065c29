/*
 * Runs one warp and one morph with the reference engine, keeps their output bytes, then repeats
 * both with each available kernel at several thread counts and compares. In the two helpers a null
 * options pointer selects the reference engine. Each run builds its own project from the same
 * generated input, so no run starts from another's result image.
 */
#include "bench/kernelsweep.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/generated.h"
#include "engine/cpuisa.h"
#include "engine/framefile.h"
#include "engine/morph.h"
#include "engine/warprun.h"
#include "model/atomicfile.h"
#include "model/project.h"

namespace zeltra::bench {

namespace {

constexpr std::int32_t kSize = 800;
constexpr int kPairs = 28;
constexpr std::int32_t kFrames = 4;

std::vector<std::uint8_t> warp(const EngineOptions* options) {
    Project p;
    MakeProject(p, kSize, kPairs);
    if (options == nullptr)
        RunWarpReference(p, {});
    else
        RunWarp(p, {}, *options);
    return p.EndBmp->Vector();
}

// The frame files, one after the other.
std::vector<std::uint8_t> morph(const std::string& prefix, const EngineOptions* options) {
    Project p;
    MakeProject(p, kSize, kPairs);
    if (options == nullptr)
        RunMorphReference(p, kFrames, prefix, {});
    else
        RunMorph(p, kFrames, prefix, {}, *options);
    // Frames are joined in order from 1, so the offset that report prints counts from the start of
    // the first frame file and may lie in a later one.
    std::vector<std::uint8_t> all;
    for (std::int32_t k = 1; k <= kFrames; ++k) {
        const std::vector<std::uint8_t> file = ReadWholeFile(FrameFileName(prefix, k), 1 << 24);
        all.insert(all.end(), file.begin(), file.end());
    }
    return all;
}

// "same bytes", or where the first difference is.
int report(const char* what, const char* kernel, int threads, const std::vector<std::uint8_t>& ref,
           const std::vector<std::uint8_t>& got) {
    std::size_t at = 0;
    while (at < ref.size() && at < got.size() && ref[at] == got[at]) ++at;
    // The loop also stops at the end of the shorter buffer, so sizes must match too: 100 reference
    // bytes against 120 that begin alike leave at = 100, yet differ.
    const bool same = ref.size() == got.size() && at == ref.size();
    if (same)
        std::printf("%-6s %-9s %d threads: same bytes\n", what, kernel, threads);
    else
        std::printf("%-6s %-9s %d threads: DIFFERENT (%zu against %zu bytes, first at %zu)\n", what,
                    kernel, threads, got.size(), ref.size(), at);
    std::fflush(stdout);
    return same ? 0 : 1;
}

}  // namespace

int KernelSweep(const std::string& dir) {
    const std::vector<std::uint8_t> refWarp = warp(nullptr);
    const std::vector<std::uint8_t> refMorph = morph(dir + "/ref", nullptr);
    int differing = 0;
    const struct {
        Isa isa;
        const char* name;
    } kernels[] = {{Isa::Portable, "portable"}, {Isa::Avx2, "avx2"}, {Isa::Avx512, "avx512"}};
    for (const auto& k : kernels) {
        // A skipped kernel adds nothing to the count, so a result of 0 covers only the kernels
        // that ran.
        if (!IsaAvailable(k.isa)) continue;
        for (const int threads : {1, 2, 3, 8}) {
            const EngineOptions options{threads, k.isa};
            differing += report("warp", k.name, threads, refWarp, warp(&options));
            // The prefix can be reused because morph has read its frames into memory before the
            // next run writes them.
            differing += report("morph", k.name, threads, refMorph, morph(dir + "/fast", &options));
        }
    }
    std::printf("%s\n", differing == 0 ? "every run gave the reference's bytes"
                                       : "SOME RUNS DIFFER FROM THE REFERENCE");
    return differing;
}

}  // namespace zeltra::bench
