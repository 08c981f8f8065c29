// zeltra-bench-options: what the rendering options do to a morph of real
// photos and what they cost.
//
//   zeltra-bench-options START.bmp END.bmp PAIRS.zeltra [frames]
//
// Reports the black share of the middle and a late frame with black and with
// extended edges, the PSNR of a round trip (a warp by a small rotation and
// back) with nearest and bilinear sampling, and the time per morph frame of
// each combination against the defaults, on one thread.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/timing.h"
#include "engine/morph.h"
#include "engine/warprun.h"
#include "model/atomicfile.h"
#include "model/bmpimage.h"
#include "model/project.h"
#include "model/projectfile.h"

using namespace zeltra;

namespace {

MemoryStream loadBmp(const std::string& path) {
    MemoryStream m(ReadWholeFile(path, std::uint64_t{1} << 30));
    if (InspectBmp(m.Bytes()).kind != BmpInspection::Canonical)
        throw Error(path + " is not a 24-bit uncompressed BMP");
    return m;
}

// A single thread keeps the timings about the work per frame and not about how well it spreads
// over cores. What is not set here stays at the engine's defaults.
EngineOptions options(Edges e, Sampling s) {
    EngineOptions o;
    o.threads = 1;
    o.edges = e;
    o.sampling = s;
    return o;
}

// Counts only pixels whose three bytes are all exactly 0, so black parts of the photo itself count
// too, not just uncovered edges. The pixels must be packed at 3 bytes each, and their number must
// not be zero.
double blackShare(const std::uint8_t* px, std::size_t pixels) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < pixels; ++i)
        if ((px[3 * i] | px[3 * i + 1] | px[3 * i + 2]) == 0) ++n;
    return 100.0 * static_cast<double>(n) / static_cast<double>(pixels);
}

// PSNR of the inner part (a margin of `margin` pixels left out) of two
// pictures' pixels.
double psnr(const std::uint8_t* a, const std::uint8_t* b, std::int32_t w, std::int32_t h,
            std::int32_t margin) {
    double sum = 0;
    std::size_t n = 0;
    for (std::int32_t y = margin; y < h - margin; ++y)
        for (std::int32_t x = margin; x < w - margin; ++x)
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = 3 * (static_cast<std::size_t>(y) * w + x) + c;
                const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
                sum += d * d;
                ++n;
            }
    // The mean squared error is taken over single channel values, not whole pixels. A mean of
    // 65.025 gives 65025 / 65.025 = 1000, hence 30 dB; equal pictures divide by zero and give
    // infinity. The margin must leave at least one pixel.
    return 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(n)));
}

// Pairs that turn the picture by `degrees` about its centre: the same lines,
// turned, in the start picture.
void rotationPairs(Project& p, double degrees) {
    const double a = degrees * M_PI / 180.0;
    const double cx = p.ImgWidth / 2.0, cy = p.ImgHeight / 2.0;
    const auto turn = [&](double x, double y) {
        const double dx = x - cx, dy = y - cy;
        return souradnice(static_cast<float>(cx + dx * std::cos(a) - dy * std::sin(a)),
                          static_cast<float>(cy + dx * std::sin(a) + dy * std::cos(a)));
    };
    // The four lines form a closed square about the centre, its side half the picture's width. All
    // turn by one angle about one point, so they agree on a single motion for the whole picture.
    const double r = p.ImgWidth / 4.0;
    const double lines[4][4] = {{cx - r, cy - r, cx + r, cy - r},
                                {cx + r, cy - r, cx + r, cy + r},
                                {cx + r, cy + r, cx - r, cy + r},
                                {cx - r, cy + r, cx - r, cy - r}};
    // The round trip calls this twice on one project; without clearing, the pairs of the first
    // turn would stay and pull against those of the second.
    p.FreePairs();
    for (const auto& l : lines) {
        RadaVektoru* pair = PushPair(
            p.Pairs, vektor(turn(l[0], l[1]), turn(l[2], l[3])),
            vektor(souradnice(float(l[0]), float(l[1])), souradnice(float(l[2]), float(l[3]))));
        pair->ParamA = 20;
        pair->ParamB = 1.5f;
        pair->ParamP = 0.5f;
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s START.bmp END.bmp PAIRS.zeltra [frames]\n", argv[0]);
        return 2;
    }
    try {
        // Text that std::stoi can't read as a number throws, and ends in the handler below with
        // exit code 1; missing arguments give 2. The count is a divisor for the time per frame, so
        // it must be at least 1.
        const int N = argc > 4 ? std::stoi(argv[4]) : 29;
        Project p;
        p.SetImages(loadBmp(argv[1]), loadBmp(argv[2]), argv[2]);
        p.Pairs = PairListOf(LoadProjectFile(argv[3]).pairs);
        const std::size_t pixels = static_cast<std::size_t>(p.ImgWidth) * p.ImgHeight;
        std::printf("%d x %d pixels, %d frames\n", p.ImgWidth, p.ImgHeight, N);

        struct Combo {
            const char* name;
            EngineOptions o;
        };
        const Combo combos[] = {
            {"nearest, black (default)", options(Edges::Black, Sampling::Nearest)},
            {"nearest, extend", options(Edges::Extend, Sampling::Nearest)},
            {"bilinear, black", options(Edges::Black, Sampling::Bilinear)},
            {"bilinear, extend", options(Edges::Extend, Sampling::Bilinear)},
        };
        double base = 0;
        for (const Combo& c : combos) {
            // One entry more than there are frames, so that frame numbers, which start at 1, index
            // it directly.
            std::vector<double> black(static_cast<std::size_t>(N) + 1);
            MorphCallbacks cb;
            // The scan for black runs within the timed morph, so the printed times include it, for
            // each combination alike.
            cb.showFrame = [&](const MemoryStream& f, int k) {
                black[static_cast<std::size_t>(k)] = blackShare(FramePixels(f, p), pixels);
            };
            std::vector<double> times;
            // Three runs and their median, so that one disturbed run doesn't decide the figure.
            // The black shares are simply written again by each run.
            for (int run = 0; run < 3; ++run) {
                const auto t0 = bench::Clock::now();
                RunMorph(p, N, "", cb, c.o, MorphFrames{1, N, false});
                times.push_back(bench::MsSince(t0) / N);
            }
            const double ms = bench::Median(times);
            // Zero stands for not yet set, so the first combination becomes the base; the defaults
            // must therefore stay first in the list. If they take 30 ms, a combination at 45 ms
            // prints 1.50x.
            if (base == 0) base = ms;
            std::printf("%-26s %7.1f ms/frame (%.2fx)  black: frame %d %.1f %%, frame %d %.1f %%\n",
                        c.name, ms, ms / base, (N + 1) / 2,
                        black[static_cast<std::size_t>((N + 1) / 2)], N,
                        black[static_cast<std::size_t>(N)]);
        }

        // The round trip: turned by 3 degrees, then back.
        const std::vector<std::uint8_t> original(p.StartBmp->Data() + kBmpHeaderSize,
                                                 p.StartBmp->Data() + kBmpHeaderSize + 3 * pixels);
        // Both passes extend the edges, so the two figures differ by the sampling alone.
        for (Sampling s : {Sampling::Nearest, Sampling::Bilinear}) {
            // A fresh project with its own copy of the bytes for each sampling, because the first
            // warp's result replaces its start picture.
            Project q;
            q.SetStartImage(MemoryStream(
                std::vector<std::uint8_t>(p.StartBmp->Bytes().begin(), p.StartBmp->Bytes().end())));
            rotationPairs(q, 3.0);
            RunWarp(q, {}, options(Edges::Extend, s));
            *q.StartBmp = MemoryStream(q.EndBmp->Vector());
            // The second warp starts from the first one's output, so the error measured is that of
            // two resamplings. Turning by the opposite angle brings each detail back to its place,
            // where it can be compared with the original.
            rotationPairs(q, -3.0);
            RunWarp(q, {}, options(Edges::Extend, s));
            // The temporary string lives until printf returns, so its c_str() stays valid. The
            // margin of a sixteenth of the width, 50 pixels at 800, leaves out the rim, where the
            // turn brings in extended edges instead of picture.
            std::printf("round trip (3 degrees and back), %s: PSNR %.2f dB\n",
                        std::string(NameOf(s)).c_str(),
                        psnr(original.data(), q.EndBmp->Data() + kBmpHeaderSize, q.ImgWidth,
                             q.ImgHeight, q.ImgWidth / 16));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
