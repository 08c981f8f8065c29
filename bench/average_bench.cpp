// zeltra-bench-average: the time of an average of ten faces at 512 x 512.
// A portrait (a 24-bit BMP of the program's layout; by default the test
// portrait) is made into ten pictures of 512 x 512 (scaled, moved, turned a
// little and every other one mirrored, bilinear), the lines along each face
// are found once (the landmark model's load and the search timed apart),
// and the average of the ten by those lines is timed on one thread and on
// all cores: the median of --repeat N runs (default 5), wall and processor
// time. --out FILE.bmp writes the average to look at.
//
//   zeltra-bench-average [--picture FILE.bmp] [--repeat N] [--out FILE.bmp]

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/timing.h"
#include "engine/average.h"
#include "faces/facepairs.h"
#include "model/atomicfile.h"
#include "model/bmpimage.h"

using namespace zeltra;

namespace {

double CpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return 1000.0 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

// `in` (w x h) onto side x side pixels: zoomed by `scale` about the centre,
// turned by `degrees`, moved by (dx, dy) pixels, mirrored when asked;
// bilinear, the nearest edge pixel outside.
MemoryStream Variant(const MemoryStream& in, std::int32_t w, std::int32_t h, std::int32_t side,
                     double scale, double degrees, double dx, double dy, bool mirror) {
    MemoryStream out = MakeBmp(side, side);
    const double c = std::cos(degrees * M_PI / 180.0), s = std::sin(degrees * M_PI / 180.0);
    const double fit = static_cast<double>(w) / side;
    for (std::int32_t y = 0; y < side; ++y)
        for (std::int32_t x = 0; x < side; ++x) {
            const double ux = (mirror ? side - 1 - x : x) - side / 2.0 - dx;
            const double uy = y - side / 2.0 - dy;
            const double sx = std::clamp((c * ux + s * uy) / scale * fit + w / 2.0, 0.0, w - 1.0);
            const double sy = std::clamp((-s * ux + c * uy) / scale * fit + h / 2.0, 0.0, h - 1.0);
            const auto x0 = static_cast<std::int32_t>(sx), y0 = static_cast<std::int32_t>(sy);
            const std::int32_t x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
            const double fx = sx - x0, fy = sy - y0;
            for (int k = 0; k < 3; ++k) {
                const auto at = [&](std::int32_t px, std::int32_t py) {
                    return static_cast<double>(in.Data()[PixelOffset(px, py, w, h) + k]);
                };
                const double v = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) +
                                 (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
                out.Data()[PixelOffset(x, y, side, side) + k] =
                    static_cast<std::uint8_t>(std::lround(v));
            }
        }
    return out;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::string file = ZELTRA_BENCH_PORTRAIT, out;
    int repeat = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--picture") == 0) file = argv[i + 1];
        if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
    }
    try {
        MemoryStream source(ReadWholeFile(file, std::uint64_t{1} << 30));
        const BmpInspection inspection = InspectBmp(source.Bytes());
        if (inspection.kind != BmpInspection::Canonical) {
            std::fprintf(stderr, "%s: not a 24-bit BMP of the program's layout\n", file.c_str());
            return 1;
        }
        NormalizeWidth(source);
        const std::int32_t w = source.ReadInt32At(kOffWidth), h = inspection.height;
        const std::int32_t side = 512;
        std::printf("CPU: %s, %u threads\n", bench::CpuModel().c_str(),
                    std::thread::hardware_concurrency());

        std::vector<MemoryStream> pictures;
        for (int i = 0; i < 10; ++i)
            pictures.push_back(Variant(source, w, h, side, 0.9 + 0.025 * (i % 5),
                                       -4.0 + 2.0 * (i % 5), 8.0 * ((i % 3) - 1),
                                       6.0 * ((i % 4) - 1.5), i % 2 == 1));

        auto t0 = bench::Clock::now();
        double c0 = CpuMs();
        const faces::FaceModel model(faces::DefaultFaceModelPath());
        std::printf("model load: %.0f ms, CPU %.0f ms\n", bench::MsSince(t0), CpuMs() - c0);
        t0 = bench::Clock::now();
        c0 = CpuMs();
        std::vector<AveragedPicture> averaged;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const auto face = faces::FindLargestFace(
                model, {pictures[i], side, side, "picture " + std::to_string(i + 1)});
            if (!face) {
                std::fprintf(stderr, "no face in picture %zu\n", i + 1);
                return 1;
            }
            averaged.push_back({&pictures[i], faces::FaceLines(*face, {20.0f, 1.5f, 0.5f}), 1.0});
        }
        std::printf("landmarks of 10 pictures of %d x %d: %.0f ms, CPU %.0f ms\n", side, side,
                    bench::MsSince(t0), CpuMs() - c0);

        MemoryStream average;
        for (const int threads : {1, 0}) {
            for (const Sampling sampling : {Sampling::Nearest, Sampling::Bilinear}) {
                EngineOptions options;
                options.threads = threads;
                options.sampling = sampling;
                options.edges = Edges::Extend;
                std::vector<double> times, cpu;
                for (int r = 0; r < repeat; ++r) {
                    t0 = bench::Clock::now();
                    c0 = CpuMs();
                    average = AveragePictures(averaged, side, side, options);
                    times.push_back(bench::MsSince(t0));
                    cpu.push_back(CpuMs() - c0);
                }
                std::printf(
                    "average of 10 x %d x %d, %zu lines, %s, extend, %s: %.1f ms, CPU "
                    "%.1f ms\n",
                    side, side, averaged[0].lines.size(), std::string(NameOf(sampling)).c_str(),
                    threads == 1 ? "1 thread" : "all cores", bench::Median(times),
                    bench::Median(cpu));
            }
        }
        if (!out.empty()) SaveBmpBuffer(out, average, side, side);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zeltra-bench-average: %s\n", e.what());
        return 1;
    }
    return 0;
}
