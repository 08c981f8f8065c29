// zeltra-bench-outputs: a whole morph with its outputs, as the window and
// the batch tool run it, against the same morph with the outputs written in
// line with the compute (each frame encoded and saved, then handed to the
// video, before the next is computed: how morphs ran before the job wrote
// them beside it). Two 1280 x 720 pictures with the grain of photos (PNG
// compresses them about as well as it does photos), 37 pairs, bilinear
// sampling, extended edges, 30 frames (--frames); BMP frames alone, PNG frames, PNG
// frames with an MP4, on 2 and on 8 threads. Each case checks that both ways
// write the same bytes.
//
//   zeltra-bench-outputs [--repeat N] [--frames N] [--dir FOLDER]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/timing.h"
#include "engine/framefile.h"
#include "engine/morph.h"
#include "jobs/morphjobrun.h"
#include "model/bmpimage.h"
#include "model/project.h"
#include "video/videosink.h"

namespace fs = std::filesystem;
using namespace zeltra;
using namespace zeltra::bench;

namespace {

constexpr std::int32_t kW = 1280, kH = 720;
constexpr int kPairs = 37;
// The frames of the morph (--frames).
int gFrames = 30;

std::uint32_t next(std::uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

// Smooth light and a fine grain of noise, like a photo's.
MemoryStream grainy(int variant) {
    MemoryStream m = MakeBmp(kW, kH);
    std::uint32_t seed = 777u + static_cast<std::uint32_t>(variant);
    for (std::int32_t y = 0; y < kH; ++y)
        for (std::int32_t x = 0; x < kW; ++x) {
            std::uint8_t* p = m.Data() + PixelOffset(x, y, kW, kH);
            for (int c = 0; c < 3; ++c) {
                const int base = (x * (c + 1 + variant) / 9 + y * (3 - c) / 5) % 200;
                p[c] = static_cast<std::uint8_t>(base + static_cast<int>(next(seed) % 24));
            }
        }
    return m;
}

void makeProject(Project& p) {
    p.SetImages(grainy(0), grainy(1), "generated end picture");
    std::uint32_t seed = 4242u;
    const auto whole = [&](std::int32_t lo, std::int32_t hi) {
        return static_cast<float>(
            lo + static_cast<std::int32_t>(next(seed) % static_cast<std::uint32_t>(hi - lo + 1)));
    };
    for (int i = 0; i < kPairs; ++i) {
        const float px = whole(0, kW - 1), py = whole(0, kH - 1);
        const float qx = whole(0, kW - 1), qy = whole(0, kH - 1);
        const vektor start({px, py}, {qx == px ? qx + 1 : qx, qy});
        const vektor end({px + whole(-40, 40), py + whole(-40, 40)},
                         {(qx == px ? qx + 1 : qx) + whole(-40, 40), qy + whole(-40, 40)});
        RadaVektoru* r = PushPair(p.Pairs, start, end);
        r->ParamA = 20.0f;
        r->ParamB = 1.5f;
        r->ParamP = 0.5f;
    }
}

std::vector<char> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Case {
    const char* name;
    FrameFormat format;
    bool video;
};

// The morph with its outputs written in line, as before: RunMorph saves
// each frame and the video takes it before the next frame is computed.
void inLine(Project& p, const MorphJob& job) {
    std::unique_ptr<FrameSink> video;
    if (!job.video.empty()) video = video::OpenVideoSink(job);
    MorphCallbacks cb;
    if (video)
        cb.showFrame = [&](const MemoryStream& frame, int) {
            video->AddFrame(FramePixels(frame, p));
        };
    MorphFrames frames{1, gFrames, true};
    frames.format = job.settings.frameFormat;
    RunMorph(p, gFrames, job.prefix, cb, EngineOptionsOf(job), frames);
    if (video) video->Finish({});
}

}  // namespace

int main(int argc, char* argv[]) {
    int repeat = 3;
    std::string dir = (fs::temp_directory_path() / "zeltra-bench-outputs").string();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--frames" && i + 1 < argc)
            gFrames = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: zeltra-bench-outputs [--repeat N] [--frames N] [--dir FOLDER]\n");
            return 2;
        }
    }
    const std::string cpu = CpuModel();
    Project p;
    makeProject(p);
    std::printf(
        "zeltra-bench-outputs: a %d x %d morph, %d pairs, bilinear, extended edges, %d frames\n"
        "%s, %u hardware threads; wall time, median of %d\n\n",
        kW, kH, kPairs, gFrames, cpu.c_str(), std::thread::hardware_concurrency(), repeat);
    std::printf("%-8s %-16s %12s %12s %11s %11s %s\n", "threads", "outputs", "in line ms", "job ms",
                "in line/bmp", "job/bmp", "same bytes");
    for (const int threads : {2, 8}) {
        double bmpJob = 0, bmpInLine = 0;
        for (const Case c : {Case{"BMP frames", FrameFormat::Bmp, false},
                             Case{"PNG frames", FrameFormat::Png, false},
                             Case{"PNG frames + MP4", FrameFormat::Png, true}}) {
            MorphJob job = MorphJobOf(p);
            job.frames = gFrames;
            job.threads = threads;
            job.settings.sampling = Sampling::Bilinear;
            job.settings.edges = Edges::Extend;
            job.settings.frameFormat = c.format;
            std::vector<double> lineTimes, jobTimes;
            bool same = true;
            for (int r = 0; r < repeat; ++r) {
                fs::remove_all(dir);
                fs::create_directories(dir + "/line");
                fs::create_directories(dir + "/job");
                job.prefix = dir + "/line/f";
                job.video = c.video ? dir + "/line.mp4" : "";
                auto t0 = Clock::now();
                inLine(p, job);
                lineTimes.push_back(MsSince(t0));
                job.prefix = dir + "/job/f";
                job.video = c.video ? dir + "/job.mp4" : "";
                MorphJobHooks hooks;
                hooks.openVideo = video::OpenVideoSink;
                t0 = Clock::now();
                RunMorphJob(job, hooks);
                jobTimes.push_back(MsSince(t0));
                if (r == 0) {
                    for (int k = 1; k <= gFrames; ++k)
                        same = same && bytesOf(FrameFileName(dir + "/line/f", k, c.format)) ==
                                           bytesOf(FrameFileName(dir + "/job/f", k, c.format));
                    if (c.video)
                        same = same && bytesOf(dir + "/line.mp4") == bytesOf(dir + "/job.mp4");
                }
            }
            const double line = Median(lineTimes), done = Median(jobTimes);
            if (c.format == FrameFormat::Bmp && !c.video) {
                bmpInLine = line;
                bmpJob = done;
            }
            std::printf("%-8d %-16s %12.0f %12.0f %10.2fx %10.2fx %s\n", threads, c.name, line,
                        done, line / bmpInLine, done / bmpJob, same ? "yes" : "NO");
            std::fflush(stdout);
        }
    }
    std::printf("\ngoals: PNG frames + MP4 at most 1.3x the BMP frames on 8 threads, 1.5x on 2\n");
    fs::remove_all(dir);
    return 0;
}
