// zeltra-bench-alpha: what transparent pictures cost a morph. The engine's
// frames of generated 512 x 512 pictures with 20 pairs (ComputeMorph, no
// files), with and without alpha pictures, nearest and bilinear, on one
// thread and on all cores: the median of --repeat N runs (default 5) of
// --frames N frames (default 8), per frame.
//
//   zeltra-bench-alpha [--repeat N] [--frames N] [--size S]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/generated.h"
#include "bench/timing.h"
#include "engine/morph.h"
#include "engine/pairlist.h"
#include "model/alphapicture.h"
#include "model/bmpimage.h"
#include "model/projectedits.h"

using namespace zeltra;

namespace {

// Frames computed into one buffer (and its alpha), nothing kept.
class Discard : public FrameTarget {
public:
    // alpha_ is prepared only for a run with alpha; otherwise it stays empty, and its size of 0 is
    // what makes AlphaOf answer null.
    Discard(const MorphInput& in, bool alpha) {
        const FrameLayout layout = FrameLayoutOf(in);
        PrepareFrameFile(in, layout, frame_);
        if (alpha) PrepareFrameFile(in, layout, alpha_);
    }
    // The frame number is ignored: each frame overwrites the one before, so no allocation of a new
    // frame buffer here enters the timing.
    MemoryStream& Acquire(std::int64_t) override { return frame_; }
    void Deliver(std::int64_t, MemoryStream&) override {}
    MemoryStream* AlphaOf(MemoryStream&) override { return alpha_.Size() ? &alpha_ : nullptr; }

private:
    MemoryStream frame_, alpha_;
};

// A disc of alpha on a transparent ground.
MemoryStream Disc(std::int32_t size, float cx) {
    // The disc's centre lies at (cx, 1.4 r). For size 512 the radius is 179.2 and the centre's y
    // is 250.88, close to the middle.
    MemoryStream m = MakeBmp(size, size);
    const float r = 0.35f * static_cast<float>(size);
    for (std::int32_t y = 0; y < size; ++y)
        for (std::int32_t x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - r * 1.4f;
            // Rows are stored bottom up, so y = 0 is the last row in the buffer. The cast widens
            // the row product before it is multiplied.
            std::uint8_t* p =
                m.Data() + kBmpHeaderSize + 3 * (static_cast<std::size_t>(size - 1 - y) * size + x);
            // The three channels are equal and either 0 or 255; the edge has no partly transparent
            // pixels.
            p[0] = p[1] = p[2] = dx * dx + dy * dy < r * r ? 255 : 0;
        }
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 5, frames = 8;
    std::int32_t size = 512;
    // Arguments are taken two at a time. An unknown name is passed over with its value, and a last
    // name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string o = argv[i];
        if (o == "--repeat") repeat = std::atoi(argv[i + 1]);
        if (o == "--frames") frames = std::atoi(argv[i + 1]);
        if (o == "--size") size = std::atoi(argv[i + 1]);
    }
    Project p;
    bench::MakeProject(p, size, 20);
    const std::vector<PairValues> pairs = AllPairValues(p.Pairs);
    // At size 512 the centres are x = 230.4 and 281.6, so the discs overlap but differ, and the
    // two alpha pictures are not the same.
    const MemoryStream startAlpha = Disc(size, 0.45f * static_cast<float>(size));
    const MemoryStream endAlpha = Disc(size, 0.55f * static_cast<float>(size));
    std::printf("CPU: %s\n%d x %d, 20 pairs, %d frames, median of %d; ms per frame\n",
                bench::CpuModel().c_str(), size, size, frames, repeat);
    std::printf("%-10s %-8s %10s %10s %8s\n", "sampling", "threads", "opaque", "alpha", "extra");
    // On a machine with one core both rows of a sampling are measured with one thread.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    for (const Sampling sampling : {Sampling::Nearest, Sampling::Bilinear})
        for (const int threads : {1, cores}) {
            double ms[2];
            for (const bool alpha : {false, true}) {
                std::vector<double> runs;
                for (int r = 0; r < repeat; ++r) {
                    // The list is built anew for each run and must outlive ComputeMorph, since the
                    // input holds its head. This and the target's buffers are set up before the
                    // clock starts.
                    PairList list(pairs);
                    MorphInput in{p.StartBmp.get(), p.EndBmp.get(), size, size, list.Head()};
                    if (alpha) {
                        in.startAlpha = &startAlpha;
                        in.endAlpha = &endAlpha;
                    }
                    Discard target(in, alpha);
                    EngineOptions o;
                    o.threads = threads;
                    o.sampling = sampling;
                    const auto t0 = bench::Clock::now();
                    ComputeMorph(in, frames, 1, frames, o, target, {});
                    // The run's whole time is shared out over its frames, so set-up inside
                    // ComputeMorph weighs less with more frames.
                    runs.push_back(bench::MsSince(t0) / frames);
                }
                ms[alpha ? 1 : 0] = bench::Median(runs);
            }
            // The last column is the extra time relative to the opaque run: 10 ms against 12 ms
            // prints 20%. Noise can make it negative.
            std::printf("%-10s %-8d %10.2f %10.2f %7.0f%%\n",
                        sampling == Sampling::Nearest ? "nearest" : "bilinear", threads, ms[0],
                        ms[1], 100.0 * (ms[1] - ms[0]) / ms[0]);
        }
    return 0;
}
