// zeltra-bench-faces: the time of the pairs suggested from faces, the
// landmark model's load apart. A portrait (a 24-bit BMP of the program's
// layout; by default the test portrait) is scaled to 512 x 512 and 2048 x
// 2048 (bilinear), and the suggestion between it and its mirror image is
// timed: the median of --repeat N runs (default 5). Then the face search
// (one picture, on one thread without and with the detector's AVX2 module,
// and on all) of the portrait placed unscaled on grey canvases of 1000 x 512 to 8000 x 6000 pixels,
// at half size, and scaled up to cover 4000 x 3000 (a close photo), upright and upside down (no
// face: every copy searched), and repeated unscaled upside down over 4000 x 3000 (no face, and
// sharp all over).
//
// --quality compares the automatic face morph with the common triangle-mesh
// morph (meshmorph.h) on pairs of different "people" made from one portrait
// (best the 512 x 512 astronaut): the portrait against its mirror image
// turned, scaled, stretched and moved. For each pair it prints the measures
// of facequality.h side by side; --out DIR also writes each pair's two
// pictures and both t = 1/2 frames there as BMPs, and where the morph's map
// onto the end picture folds over, drawn over the start picture with the
// pairs' start lines (pairN-zeltra-end-folds.bmp), and the start picture
// warped onto the end lines by both (pairN-zeltra-warped.bmp,
// pairN-mesh-warped.bmp) with where the line pairs' warp folds over
// (pairN-zeltra-warp-folds.bmp).
//
//   zeltra-bench-faces [--picture FILE.bmp] [--repeat N]
// --region face|head|neck|border A B P gives a region other parameters than
// the suggestion's (repeatable), to try them.
//
// --with OTHER.bmp (repeatable) adds two pairs of the portrait against
// another person's portrait: scaled to cover the portrait's size and
// cropped, and laid by its face onto the portrait's face (--fit faces).
//
//   zeltra-bench-faces --quality --picture FILE.bmp [--with OTHER.bmp] [--out DIR]
//                      [--region ...]
//
// --find FILE.bmp ... (the rest of the line) searches each picture for
// faces on one thread and prints the boxes found and the time, and the
// totals: run it over a folder of pictures before and after a change of the
// search to see every face it gains or loses (opencv-doc's 859 tutorial
// pictures, converted to BMP, hold about 50 faces). --without-avx2 before it
// searches with the detector compiled for any x86-64, to compare the finds
// and times of the two.
//
//   zeltra-bench-faces --find FILE.bmp ...

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "bench/facequality.h"
#include "bench/timing.h"
#include "engine/pictureplacement.h"
#include "faces/detectorchoice.h"
#include "faces/facealignment.h"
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

// `in` scaled by `scale` (bilinear) and put at (x, y) on a grey canvas.
Picture Placed(const Picture& in, double scale, std::int32_t w, std::int32_t h, std::int32_t x,
               std::int32_t y) {
    SourceMap map(w, h);
    for (std::int32_t j = 0; j < h; ++j)
        for (std::int32_t i = 0; i < w; ++i)
            map(i, j) = souradnice(static_cast<float>((i - x + 0.5) / scale - 0.5),
                                   static_cast<float>((j - y + 0.5) / scale - 0.5));
    Picture out = bench::Sampled(in, map);
    for (std::int32_t j = 0; j < h; ++j)
        for (std::int32_t i = 0; i < w; ++i) {
            const souradnice& s = map(i, j);
            if (s.x < 0 || s.y < 0 || double{s.x} > in.width - 1.0 || double{s.y} > in.height - 1.0)
                std::fill_n(out.bmp.Data() + PixelOffset(i, j, w, h), 3, std::uint8_t{128});
        }
    return out;
}

void Placements(const faces::FaceModel& model, const Picture& source, int repeat) {
    const bool vector = faces::VectorDetectorInUse();
    std::printf("face detector: %s\n", vector ? "compiled for AVX2 and FMA (its module)"
                                              : "compiled for any x86-64 (no AVX2 module)");
    struct Case {
        double scale;
        std::int32_t w, h;
        bool upsideDown;      // a photo with no upright face: every copy searched
        bool mosaic = false;  // the portrait repeated unscaled: sharp all over
    };
    const double cover = 4000.0 / source.width;
    const Case cases[] = {
        {1, 1000, 512, false},     {1, 960, 540, false},       {1, 1200, 600, false},
        {1, 2000, 1500, false},    {1, 4000, 3000, false},     {1, 8000, 6000, false},
        {0.5, 256, 256, false},    {0.5, 2000, 1500, false},   {cover, 4000, 3000, false},
        {cover, 4000, 3000, true}, {1, 4000, 3000, true, true}};
    for (const Case& c : cases) {
        const auto sw = static_cast<std::int32_t>(std::lround(source.width * c.scale));
        const auto sh = static_cast<std::int32_t>(std::lround(source.height * c.scale));
        Picture p = Placed(source, c.scale, c.w, c.h, (c.w - sw) / 3, (c.h - sh) / 2);
        if (c.mosaic)
            for (std::int32_t y = 0; y < c.h; ++y)
                for (std::int32_t x = 0; x < c.w; ++x)
                    std::copy_n(source.bmp.Data() + PixelOffset(x % source.width, y % source.height,
                                                                source.width, source.height),
                                3, p.bmp.Data() + PixelOffset(x, y, c.w, c.h));
        if (c.upsideDown) {
            const std::size_t row = static_cast<std::size_t>(p.width) * 3;
            std::uint8_t* data = p.bmp.Data() + kBmpHeaderSize;
            for (std::int32_t y = 0; y < p.height / 2; ++y)
                std::swap_ranges(data + y * row, data + (y + 1) * row,
                                 data + (p.height - 1 - y) * row);
        }
        // On one thread without the vector module (where it is in use), then
        // with it on one thread and on as many as the processor runs.
        double plain = 0, one = 0, all = 0, allCpu = 0;
        std::optional<faces::FaceLandmarks> face, faceAll;
        if (vector) {
            faces::AllowVectorDetector(false);
            std::vector<double> times;
            for (int r = 0; r < repeat; ++r) {
                const auto t0 = bench::Clock::now();
                face = faces::FindLargestFace(model, {p.bmp, p.width, p.height, "placed"}, {}, 1);
                times.push_back(bench::MsSince(t0));
            }
            plain = bench::Median(times);
            faces::AllowVectorDetector(true);
        }
        const float plainWidth = face ? face->box.Width() : -1;
        for (const unsigned threads : {1U, 0U}) {
            std::vector<double> times, cpu;
            for (int r = 0; r < repeat; ++r) {
                const auto t0 = bench::Clock::now();
                const double c0 = CpuMs();
                (threads == 1 ? face : faceAll) = faces::FindLargestFace(
                    model, {p.bmp, p.width, p.height, "placed"}, {}, threads);
                times.push_back(bench::MsSince(t0));
                cpu.push_back(CpuMs() - c0);
            }
            (threads == 1 ? one : all) = bench::Median(times);
            if (threads == 0) allCpu = bench::Median(cpu);
        }
        const bool same = face.has_value() == faceAll.has_value() &&
                          (!face || face->box.Width() == faceAll->box.Width()) &&
                          (!vector || plainWidth == (face ? face->box.Width() : -1));
        const std::string plainTime =
            vector ? " (" + std::to_string(std::lround(plain)) + " ms without AVX2)" : "";
        std::printf(
            "portrait x %.2f%s%s on %d x %d: %s, %.0f ms on one thread%s; %.0f ms on %u "
            "(CPU %.0f ms)%s\n",
            c.scale, c.mosaic ? " repeated" : "", c.upsideDown ? " upside down" : "", c.w, c.h,
            face ? ("face " + std::to_string(std::lround(face->box.Width())) + " px wide").c_str()
                 : "no face",
            one, plainTime.c_str(), all, std::max(1U, std::thread::hardware_concurrency()), allCpu,
            same ? "" : " (NOT THE SAME FACE)");
    }
}

void WriteBmp(const std::string& path, const Picture& p) {
    WriteFileAtomically(path, p.bmp.Bytes());
}

// A region's parameters in place of the suggestion's, for trying others.
struct RegionOverride {
    faces::FaceRegion region;
    faces::PairParams params;
};

// A 24-bit BMP of the program's layout, read whole.
Picture ReadPicture(const std::string& file) {
    Picture p{MemoryStream(ReadWholeFile(file, std::uint64_t{1} << 30)), 0, 0};
    const BmpInspection inspection = InspectBmp(p.bmp.Bytes());
    if (inspection.kind != BmpInspection::Canonical)
        throw Error(file + ": not a 24-bit BMP of the program's layout");
    NormalizeWidth(p.bmp);
    p.width = p.bmp.ReadInt32At(kOffWidth);
    p.height = inspection.height;
    return p;
}

// `in` scaled to cover w x h and cropped about its middle.
Picture Covering(const Picture& in, std::int32_t w, std::int32_t h) {
    const double scale =
        std::max(static_cast<double>(w) / in.width, static_cast<double>(h) / in.height);
    return Placed(in, scale, w, h,
                  static_cast<std::int32_t>(std::lround((w - in.width * scale) / 2)),
                  static_cast<std::int32_t>(std::lround((h - in.height * scale) / 2)));
}

// `in` laid by its face onto the face of `onto`, at its size, as --fit faces
// lays it; `in` unchanged where either has no face.
Picture LaidByFace(const faces::FaceModel& model, const Picture& onto, const Picture& in) {
    try {
        const faces::FaceFit fit =
            faces::FitByFaces(model, {onto.bmp, onto.width, onto.height, "start"},
                              {in.bmp, in.width, in.height, "other"});
        Picture p;
        p.bmp = PlacePicture(in.bmp, onto.width, onto.height, fit.startToEnd);
        p.width = onto.width;
        p.height = onto.height;
        return p;
    } catch (const faces::NoFaceFound&) {
        return in;
    }
}

int Quality(const Picture& source, const std::vector<std::string>& others, const std::string& out,
            const std::vector<RegionOverride>& overrides) {
    struct Variation {
        std::string name;
        double degrees, sx, sy, dx, dy;
        bool close;              // both pictures cropped close around the face
        std::string other = {};  // another person's portrait, in place of the mirror image
        bool byFaces = false;    // that portrait laid by its face onto the start face
    };
    std::vector<Variation> variations = {
        {"mirror turned 8 deg, scaled 1.15, moved", 8, 1.15, 1.15, 20, 12, false},
        {"mirror turned -5 deg, scaled 0.85, moved", -5, 0.85, 0.85, -30, 25, false},
        {"mirror stretched 0.88 x 1.12 (another face shape)", 0, 0.88, 1.12, 10, -10, false},
        {"mirror turned 5 deg, scaled 1.1, both cropped close to the face", 5, 1.1, 1.1, 6, 4,
         true},
    };
    // Each other portrait both ways: cover-fitted, and laid by its face
    // (--fit faces).
    for (const std::string& file : others) {
        variations.push_back({file + ", covering", 0, 1, 1, 0, 0, false, file});
        variations.push_back({file + ", laid by its face", 0, 1, 1, 0, 0, false, file, true});
    }
    // The close crop: for the 512 x 512 astronaut, its 160 x 160 square
    // around the face at (142, 46) (in the mirror image at (210, 46))
    // brought to 256 x 256.
    const double crop = 1.6 * 512 / source.width;
    const auto close = [&](const Picture& p, double left) {
        return Placed(p, crop, 256, 256,
                      static_cast<std::int32_t>(-left * source.width / 512 * crop),
                      static_cast<std::int32_t>(-46.0 * source.width / 512 * crop));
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
        const Picture start =
            v.close ? close(source, 142) : Placed(source, 1, source.width, source.height, 0, 0);
        const Picture varied = v.other.empty() ? Varied(source, v.degrees, v.sx, v.sy, v.dx, v.dy)
                               : v.byFaces
                                   ? LaidByFace(model, start, ReadPicture(v.other))
                                   : Covering(ReadPicture(v.other), source.width, source.height);
        const Picture end = v.close ? close(varied, 210) : varied;
        const faces::FacePicture s{start.bmp, start.width, start.height, "start"};
        const faces::FacePicture e{end.bmp, end.width, end.height, "end"};
        faces::FacePairSuggestion suggestion;
        try {
            suggestion = faces::SuggestFacePairs(model, s, e);
        } catch (const faces::NoFaceFound& failure) {
            // (The close crop is cut for the astronaut; another portrait's
            // face may lie elsewhere.)
            std::printf("\npair %d: portrait against %s: %s\n", k, v.name.c_str(), failure.what());
            continue;
        }
        for (std::size_t i = 0; i < suggestion.pairs.size(); ++i)
            for (const RegionOverride& o : overrides)
                if (suggestion.regions[i] == o.region) {
                    suggestion.pairs[i].A = o.params.A;
                    suggestion.pairs[i].B = o.params.B;
                    suggestion.pairs[i].P = o.params.P;
                }
        const bench::MorphPictures pairMorph = bench::PairMorph(start, end, suggestion.pairs);
        const bench::MorphPictures meshMorph =
            bench::MeshMorph(start, end, suggestion.start, suggestion.end);
        const bench::Quality z = bench::Measure(model, pairMorph, suggestion.start, suggestion.end);
        const bench::Quality m = bench::Measure(model, meshMorph, suggestion.start, suggestion.end);
        std::printf("\npair %d: portrait against %s (%zu pairs)\n", k, v.name.c_str(),
                    suggestion.pairs.size());
        std::printf("  %-58s %8s %8s\n", "measure", "Zeltra", "mesh");
        std::printf("  %-58s %8.2f %8.2f\n", "landmark error of the t = 0.5 frame, mean px",
                    z.midError, m.midError);
        std::printf("  %-58s %8.2f %8.2f\n", "landmark error of the full warp, mean px",
                    z.fullError, m.fullError);
        std::printf("  %-58s %8.2f %8.2f\n", "  the same, found on the frame moved 4 ways",
                    z.midErrorAveraged, m.midErrorAveraged);
        std::printf("  %-58s %8.2f %8.2f\n", "  the same, found on the warp moved 4 ways",
                    z.fullErrorAveraged, m.fullErrorAveraged);
        std::printf("  %-58s %8.3f %8.3f\n", "edge correlation inside the face at mid shape",
                    z.correlation, m.correlation);
        std::printf("  %-58s %7.3f%% %7.3f%%\n", "pixels start -> mid takes from outside",
                    100 * z.outside, 100 * m.outside);
        std::printf("  %-58s %8.2f %8.2f\n", "background movement far from the face, mean px",
                    z.background, m.background);
        std::printf("  %-58s %7.3f%% %7.3f%%\n", "fold-overs (Jacobian <= 0)", 100 * z.folds,
                    100 * m.folds);
        std::printf("  %-58s %7.3f%% %7.3f%%\n", "end picture: pixels read from outside",
                    100 * z.endOutside, 100 * m.endOutside);
        std::printf("  %-58s %7.3f%% %7.3f%%\n", "end picture: fold-overs where it is read",
                    100 * z.endFolds, 100 * m.endFolds);
        if (!out.empty()) {
            const std::string base = out + "/pair" + std::to_string(k);
            WriteBmp(base + "-start.bmp", start);
            WriteBmp(base + "-end.bmp", end);
            WriteBmp(base + "-zeltra-mid.bmp", bench::MidFrame(pairMorph));
            WriteBmp(base + "-mesh-mid.bmp", bench::MidFrame(meshMorph));
            WriteBmp(base + "-zeltra-end-folds.bmp",
                     bench::FoldMask(start, pairMorph.toEnd, suggestion.pairs));
            // The start picture warped onto the end lines, the end lines
            // over it and where that warp folds over.
            WriteBmp(base + "-zeltra-warped.bmp", pairMorph.startOnEnd);
            WriteBmp(base + "-mesh-warped.bmp", meshMorph.startOnEnd);
            std::vector<PairValues> endLines = suggestion.pairs;
            for (PairValues& pair : endLines) std::swap(pair.start, pair.end);
            WriteBmp(base + "-zeltra-warp-folds.bmp",
                     bench::FoldMask(pairMorph.startOnEnd, pairMorph.endToStart, endLines));
        }
    }
    return 0;
}

}  // namespace

// The faces of each file, found on one thread, and the time of each search.
int Find(const std::vector<std::string>& files) {
    const faces::FaceModel model(faces::DefaultFaceModelPath());
    std::size_t total = 0;
    double ms = 0;
    for (const std::string& file : files) {
        const Picture p = ReadPicture(file);
        const auto t0 = bench::Clock::now();
        const std::vector<faces::FaceBox> found =
            faces::FindFaces(model, {p.bmp, p.width, p.height, file}, {}, 1);
        const double took = bench::MsSince(t0);
        ms += took;
        total += found.size();
        std::printf("%s %d x %d: %zu in %.0f ms", file.c_str(), p.width, p.height, found.size(),
                    took);
        for (const faces::FaceBox& b : found)
            std::printf(" (%.0f, %.0f) %.0f px", b.left, b.top, b.Width());
        std::printf("\n");
    }
    std::printf("%zu pictures: %zu faces in %.1f s\n", files.size(), total, ms / 1000);
    return 0;
}

int main(int argc, char* argv[]) {
    std::string file = ZELTRA_BENCH_PORTRAIT;
    std::string out;
    int repeat = 5;
    bool quality = false;
    std::vector<RegionOverride> overrides;
    std::vector<std::string> others;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--without-avx2") == 0) {
            faces::AllowVectorDetector(false);
            continue;
        }
        if (std::strcmp(argv[i], "--find") == 0) {
            try {
                return Find(std::vector<std::string>(argv + i + 1, argv + argc));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "zeltra-bench-faces: %s\n", e.what());
                return 1;
            }
        }
        if (std::strcmp(argv[i], "--quality") == 0) quality = true;
        if (std::strcmp(argv[i], "--region") == 0 && i + 4 < argc) {
            const std::string name = argv[i + 1];
            const faces::FaceRegion region = name == "outline" ? faces::FaceRegion::Outline
                                             : name == "face"  ? faces::FaceRegion::Face
                                             : name == "head"  ? faces::FaceRegion::Head
                                             : name == "neck"  ? faces::FaceRegion::Neck
                                                               : faces::FaceRegion::Border;
            overrides.push_back(
                {region,
                 {std::strtof(argv[i + 2], nullptr), std::strtof(argv[i + 3], nullptr),
                  std::strtof(argv[i + 4], nullptr)}});
            i += 4;
            continue;
        }
        if (i + 1 >= argc) continue;
        if (std::strcmp(argv[i], "--picture") == 0) file = argv[i + 1];
        if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
        if (std::strcmp(argv[i], "--with") == 0) others.push_back(argv[i + 1]);
        if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[i + 1]));
    }
    try {
        const Picture source = ReadPicture(file);
        if (quality) return Quality(source, others, out, overrides);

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
                const faces::FacePairSuggestion s = faces::SuggestFacePairs(
                    model, {start.bmp, side, side, "start"}, {end.bmp, side, side, "end"});
                times.push_back(bench::MsSince(t0));
                cpu.push_back(CpuMs() - c0);
                pairs = s.pairs.size();
            }
            std::printf("%d x %d: suggestion of %zu pairs (two pictures) %.0f ms, CPU %.0f ms\n",
                        side, side, pairs, bench::Median(times), bench::Median(cpu));
        }
        Placements(model, source, repeat);
        // Laying a picture by a scale, turn and shift (--fit faces once the
        // faces are found): a 4000 x 4000 photo onto 512 x 512 (shrunk first)
        // and onto its own size turned 5 degrees.
        const Picture large = Scaled(source, 4000, false);
        const double turn = 5 * 3.14159265358979323846 / 180;
        for (const auto& [side, map] :
             {std::pair{512, Similarity{7.8 * std::cos(turn), 7.8 * std::sin(turn), 100, -50}},
              std::pair{4000, Similarity{std::cos(turn), std::sin(turn), 150, -170}}}) {
            std::vector<double> times;
            for (int r = 0; r < repeat; ++r) {
                t0 = bench::Clock::now();
                const MemoryStream laid = PlacePicture(large.bmp, side, side, map);
                times.push_back(bench::MsSince(t0));
            }
            std::printf("4000 x 4000 laid onto %d x %d (scale %.1f, turned 5 deg): %.0f ms\n", side,
                        side, map.Scale(), bench::Median(times));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zeltra-bench-faces: %s\n", e.what());
        return 1;
    }
    return 0;
}
