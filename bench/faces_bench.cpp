// zeltra-bench-faces: the time of the pairs suggested from faces, the
// landmark model's load apart. A portrait (a 24-bit BMP of the program's
// layout; by default the test portrait) is scaled to 512 x 512 and 2048 x
// 2048 (bilinear), and the suggestion between it and its mirror image is
// timed: the median of --repeat N runs (default 5). For 2048 x 2048 the face
// search on the full picture is timed too, for what the smaller copy saves.
//
//   zeltra-bench-faces [--picture FILE.bmp] [--repeat N]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/timing.h"
#include "faces/facepairs.h"
#include "model/atomicfile.h"
#include "model/bmpimage.h"

using namespace zeltra;

namespace {

// Processor time of the process, in ms: on a shared machine closer to what
// the work costs than the wall clock (the search runs on one thread).
double CpuMs() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

struct Picture {
    MemoryStream bmp;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// `in` resampled bilinearly to side x side pixels, or mirrored left to right.
Picture Scaled(const Picture& in, std::int32_t side, bool mirror) {
    Picture out{MakeBmp(side, side), side, side};
    for (std::int32_t y = 0; y < side; ++y)
        for (std::int32_t x = 0; x < side; ++x) {
            const double sx = std::clamp((x + 0.5) * in.width / side - 0.5, 0.0, in.width - 1.0);
            const double sy = std::clamp((y + 0.5) * in.height / side - 0.5, 0.0, in.height - 1.0);
            const auto x0 = static_cast<std::int32_t>(sx), y0 = static_cast<std::int32_t>(sy);
            const std::int32_t x1 = std::min(x0 + 1, in.width - 1),
                               y1 = std::min(y0 + 1, in.height - 1);
            const double fx = sx - x0, fy = sy - y0;
            const std::int32_t ox = mirror ? side - 1 - x : x;
            for (int c = 0; c < 3; ++c) {
                const auto at = [&](std::int32_t px, std::int32_t py) {
                    return static_cast<double>(
                        in.bmp.Data()[PixelOffset(px, py, in.width, in.height) + c]);
                };
                const double v = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) +
                                 (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
                out.bmp.Data()[PixelOffset(ox, y, side, side) + c] =
                    static_cast<std::uint8_t>(std::lround(v));
            }
        }
    return out;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::string file = ZELTRA_BENCH_PORTRAIT;
    int repeat = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--picture") == 0) file = argv[i + 1];
        if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[i + 1]));
    }
    try {
        Picture source{MemoryStream(ReadWholeFile(file, std::uint64_t{1} << 30)), 0, 0};
        const BmpInspection inspection = InspectBmp(source.bmp.Bytes());
        if (inspection.kind != BmpInspection::Canonical) {
            std::fprintf(stderr, "%s: not a 24-bit BMP of the program's layout\n", file.c_str());
            return 1;
        }
        NormalizeWidth(source.bmp);
        source.width = source.bmp.ReadInt32At(kOffWidth);
        source.height = inspection.height;

        auto t0 = bench::Clock::now();
        double c0 = CpuMs();
        const faces::FaceModel model(faces::DefaultFaceModelPath());
        std::printf("model load: %.0f ms, CPU %.0f ms (%s)\n", bench::MsSince(t0), CpuMs() - c0,
                    model.Path().c_str());

        for (const std::int32_t side : {512, 2048}) {
            const Picture start = Scaled(source, side, false);
            const Picture end = Scaled(source, side, true);
            std::vector<double> times, cpu;
            std::size_t pairs = 0;
            for (int r = 0; r < repeat; ++r) {
                t0 = bench::Clock::now();
                c0 = CpuMs();
                const faces::FacePairSuggestion s =
                    faces::SuggestFacePairs(model, {start.bmp, side, side, "start"},
                                            {end.bmp, side, side, "end"}, {20.0f, 1.5f, 0.5f});
                times.push_back(bench::MsSince(t0));
                cpu.push_back(CpuMs() - c0);
                pairs = s.pairs.size();
            }
            std::printf("%d x %d: suggestion of %zu pairs (two pictures) %.0f ms, CPU %.0f ms\n",
                        side, side, pairs, bench::Median(times), bench::Median(cpu));
            if (side > faces::kDetectionSide) {
                times.clear();
                cpu.clear();
                for (int r = 0; r < repeat; ++r) {
                    t0 = bench::Clock::now();
                    c0 = CpuMs();
                    faces::FindLargestFace(model, {start.bmp, side, side, "start"}, {}, side);
                    times.push_back(bench::MsSince(t0));
                    cpu.push_back(CpuMs() - c0);
                }
                std::printf("%d x %d: one picture searched at full size %.0f ms, CPU %.0f ms\n",
                            side, side, bench::Median(times), bench::Median(cpu));
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zeltra-bench-faces: %s\n", e.what());
        return 1;
    }
    return 0;
}
