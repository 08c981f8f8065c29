// zeltra-bench-faces: the time of the pairs suggested from faces, the
// landmark model's load apart. A portrait (a 24-bit BMP of the program's
// layout; by default the test portrait) is scaled to 512 x 512 and 2048 x
// 2048 (bilinear), and the suggestion between it and its mirror image is
// timed: the median of --repeat N runs (default 5). For 2048 x 2048 the face
// search on the full picture is timed too, for what the smaller copy saves.
//
// --quality compares the automatic face morph with the common triangle-mesh
// morph (meshmorph.h) on pairs of different "people" made from one portrait
// (best the 512 x 512 astronaut): the portrait against its mirror image
// turned, scaled, stretched and moved. For each pair it prints the measures
// of facequality.h side by side; --out DIR also writes each pair's two
// pictures and both t = 1/2 frames there as BMPs.
//
//   zeltra-bench-faces [--picture FILE.bmp] [--repeat N]
//   zeltra-bench-faces --quality --picture FILE.bmp [--out DIR]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/facequality.h"
#include "bench/timing.h"
#include "faces/facepairs.h"
#include "model/atomicfile.h"
#include "model/bmpimage.h"

using namespace zeltra;

namespace {

// Processor time of the process, in ms: on a shared machine closer to what
// the work costs than the wall clock (the search runs on one thread).
double CpuMs() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

using bench::Picture;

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

// Another "person": `in` mirrored, turned by `degrees` about its centre,
// scaled by sx and sy and moved by (dx, dy) pixels, on a picture of its size
// (edges extended where it reads from off the picture).
Picture Varied(const Picture& in, double degrees, double sx, double sy, double dx, double dy) {
    const double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
    const double cx = (in.width - 1) / 2.0, cy = (in.height - 1) / 2.0;
    SourceMap map(in.width, in.height);
    for (std::int32_t y = 0; y < in.height; ++y)
        for (std::int32_t x = 0; x < in.width; ++x) {
            const double px = (x - cx - dx), py = (y - cy - dy);
            const double rx = (c * px + s * py) / sx, ry = (-s * px + c * py) / sy;
            map(x, y) = souradnice(static_cast<float>(cx - rx), static_cast<float>(cy + ry));
        }
    return bench::Sampled(in, map);
}

void WriteBmp(const std::string& path, const Picture& p) {
    WriteFileAtomically(path, p.bmp.Bytes());
}

int Quality(const Picture& source, const std::string& out) {
    struct Variation {
        const char* name;
        double degrees, sx, sy, dx, dy;
    };
    const Variation variations[] = {
        {"mirror turned 8 deg, scaled 1.15, moved", 8, 1.15, 1.15, 20, 12},
        {"mirror turned -5 deg, scaled 0.85, moved", -5, 0.85, 0.85, -30, 25},
        {"mirror stretched 0.88 x 1.12 (another face shape)", 0, 0.88, 1.12, 10, -10},
    };
    const faces::FaceModel model(faces::DefaultFaceModelPath());
    std::FILE* cpu = std::fopen("/proc/cpuinfo", "r");
    char line[256];
    while (cpu && std::fgets(line, sizeof line, cpu))
        if (std::strncmp(line, "model name", 10) == 0) {
            std::printf("%s", line);
            break;
        }
    if (cpu) std::fclose(cpu);
    int k = 0;
    for (const Variation& v : variations) {
        ++k;
        const Picture end = Varied(source, v.degrees, v.sx, v.sy, v.dx, v.dy);
        const faces::FacePicture s{source.bmp, source.width, source.height, "start"};
        const faces::FacePicture e{end.bmp, end.width, end.height, "end"};
        const faces::FacePairSuggestion suggestion =
            faces::SuggestFacePairs(model, s, e, {20.0f, 1.5f, 0.5f});
        const bench::MorphPictures pairMorph = bench::PairMorph(source, end, suggestion.pairs);
        const bench::MorphPictures meshMorph =
            bench::MeshMorph(source, end, suggestion.start, suggestion.end);
        const bench::Quality z = bench::Measure(model, pairMorph, suggestion.start, suggestion.end);
        const bench::Quality m = bench::Measure(model, meshMorph, suggestion.start, suggestion.end);
        std::printf("\npair %d: portrait against %s (%zu pairs)\n", k, v.name,
                    suggestion.pairs.size());
        std::printf("  %-58s %8s %8s\n", "measure", "Zeltra", "mesh");
        std::printf("  %-58s %8.2f %8.2f\n", "landmark error of the t = 0.5 frame, mean px",
                    z.midError, m.midError);
        std::printf("  %-58s %8.2f %8.2f\n", "landmark error of the full warp, mean px",
                    z.fullError, m.fullError);
        std::printf("  %-58s %8.3f %8.3f\n", "edge correlation inside the face at mid shape",
                    z.correlation, m.correlation);
        std::printf("  %-58s %7.3f%% %7.3f%%\n", "pixels start -> mid takes from outside",
                    100 * z.outside, 100 * m.outside);
        std::printf("  %-58s %8.2f %8.2f\n", "background movement far from the face, mean px",
                    z.background, m.background);
        std::printf("  %-58s %7.3f%% %7.3f%%\n", "fold-overs (Jacobian <= 0)", 100 * z.folds,
                    100 * m.folds);
        if (!out.empty()) {
            const std::string base = out + "/pair" + std::to_string(k);
            WriteBmp(base + "-start.bmp", source);
            WriteBmp(base + "-end.bmp", end);
            WriteBmp(base + "-zeltra-mid.bmp", bench::MidFrame(pairMorph));
            WriteBmp(base + "-mesh-mid.bmp", bench::MidFrame(meshMorph));
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::string file = ZELTRA_BENCH_PORTRAIT;
    std::string out;
    int repeat = 5;
    bool quality = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quality") == 0) quality = true;
        if (i + 1 >= argc) continue;
        if (std::strcmp(argv[i], "--picture") == 0) file = argv[i + 1];
        if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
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
        if (quality) return Quality(source, out);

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
