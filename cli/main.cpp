// zeltra-batch: the warp and the morph of the program without windows.
//
//   zeltra-batch warp  --start S.bmp --vectors P.vek --out OUT.bmp [--end E.bmp]
//   zeltra-batch morph --start S.bmp --end E.bmp --vectors P.vek --frames N --prefix PREFIX
//                [--first K --last M] [--video OUT [--fps N] [--with-ends] [--bounce]
//                [--no-frames]]
//   either with [--threads N] (default: all cores; the output does not depend on it),
//   [--project P.zeltra] for the pictures, pairs and output settings, [--fit ...]
//   for an end picture of another size and the rendering options of
//   cli/renderoptions.h
//   zeltra-batch pairs --faces --start S --end E --out P.vek [--fit ...]
//   (morph takes --auto-faces in place of --vectors: the pairs from the faces)
//
// Exit status: 0 success, 1 a runtime error (unreadable or refused input, a
// failed write; the message names the file), 2 a usage error, 130 or 143 when
// SIGINT or SIGTERM stopped the run. Every file is written atomically, so a
// failure or a signal never leaves half a file under its name.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "cli/batchproject.h"
#include "cli/commandline.h"
#include "cli/interrupt.h"
#include "cli/modules.h"
#include "cli/morphoutput.h"
#include "cli/outputcheck.h"
#include "cli/pictureinput.h"
#include "cli/renderoptions.h"
#include "cli/usageerror.h"
#include "cli/vectorreader.h"
#include "cli/videooptions.h"
#include "engine/morph.h"
#include "engine/picturefit.h"
#include "engine/warprun.h"
#include "model/atomicfile.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/project.h"
#include "model/projectfile.h"
#include "model/vectorfile.h"

namespace {

constexpr int kExitRuntime = 1;
constexpr int kExitUsage = 2;

// How far a morph has come, for the message of an interruption: the frames
// saved and the sequence's length (0 for a warp).
std::atomic<long long> framesSaved{0};
std::atomic<int> framesInRun{0};

std::string interruptionText(long long done, int frames) {
    if (done >= 0 && frames > 0)
        return "zeltra-batch: interrupted after frame " + std::to_string(done) + " of " +
               std::to_string(frames) + "\n";
    return "zeltra-batch: interrupted; nothing written\n";
}

std::string watchedInterruption(int) { return interruptionText(framesSaved, framesInRun); }

using zeltra::cli::CommandLine;
using zeltra::cli::UsageError;

// A progress bar on standard error, redrawn only when the percentage changes.
class ProgressBar {
public:
    explicit ProgressBar(bool enabled) : enabled_(enabled) {}
    ~ProgressBar() { Finish(); }

    void Start(const std::string& label) {
        Finish();
        label_ = label;
        last_ = -1;
        open_ = enabled_;
    }
    void Show(int percent) {
        if (!open_ || percent == last_) return;
        last_ = percent;
        const int filled = percent * kWidth / 100;
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.resize(kWidth, ' ');
        std::fprintf(stderr, "\r%s [%s] %3d%%", label_.c_str(), bar.c_str(), percent);
        std::fflush(stderr);
    }
    void Finish() {
        if (!open_) return;
        std::fputc('\n', stderr);
        open_ = false;
    }

private:
    static constexpr int kWidth = 40;
    bool enabled_;
    bool open_ = false;
    int last_ = -1;
    std::string label_;
};

// Where a run's pictures and pairs come from: the files named on the
// command line, over those of a project (--project).
struct Inputs {
    std::string start, end, vectors;
    std::optional<zeltra::ProjectFileData> project;
    std::optional<zeltra::Fit> fit;
    zeltra::OutputSettings settings;
};

Inputs inputsOf(const CommandLine& args) {
    Inputs in;
    if (args.IsSet("project")) {
        in.project = zeltra::cli::LoadBatchProject(args.Value("project"));
        in.start = in.project->startPicture;
        in.end = in.project->endPicture;
    }
    if (args.IsSet("start")) in.start = args.Value("start");
    if (args.IsSet("end")) in.end = args.Value("end");
    if (args.IsSet("vectors")) in.vectors = args.Value("vectors");
    in.fit = zeltra::cli::ParseFit(args);
    in.settings = zeltra::cli::ParseRenderOptions(
        args, in.project && in.project->output ? *in.project->output : zeltra::OutputSettings{});
    return in;
}

// The end picture at the start picture's size: as it is when it has that
// size (once widened), fitted when --fit says how, refused otherwise.
zeltra::MemoryStream endAtStartSize(zeltra::MemoryStream end, const zeltra::MemoryStream& start,
                                    const Inputs& in) {
    const std::int32_t w = start.ReadInt32At(zeltra::kOffWidth);
    const std::int32_t h = start.ReadInt32At(zeltra::kOffHeight);
    const std::int32_t ew = end.ReadInt32At(zeltra::kOffWidth);
    const std::int32_t eh = end.ReadInt32At(zeltra::kOffHeight);
    // Widening to a multiple of 4 is no difference in size.
    if ((ew + 3) / 4 * 4 == w && eh == h) return end;
    if (!in.fit)
        throw zeltra::Error("Cannot use " + in.end + " as the end picture: it is " +
                            std::to_string(ew) + " x " + std::to_string(eh) +
                            " pixels, the start picture " + std::to_string(w) + " x " +
                            std::to_string(h) +
                            ". Give --fit cover (scale and crop), --fit contain (scale and pad "
                            "with black) or --fit stretch to bring it to the start picture's size");
    return zeltra::FitPicture(end, w, h, *in.fit);
}

void loadProject(zeltra::Project& p, const Inputs& in) {
    // Memory that runs out while an image is taken in is told with its name.
    const auto naming = [](const std::string& file, const auto& step) {
        try {
            step();
        } catch (const std::bad_alloc&) {
            throw zeltra::PictureError(file, "out of memory");
        }
    };
    if (in.end.empty()) {
        naming(in.start, [&] { p.SetStartImage(zeltra::cli::LoadInputPicture(in.start)); });
    } else {
        // Taken in together: the start image is not first copied as the end
        // image, only to be replaced.
        zeltra::MemoryStream startImage, endImage;
        naming(in.start, [&] {
            startImage = zeltra::cli::LoadInputPicture(in.start);
            zeltra::NormalizeWidth(startImage);
        });
        naming(in.end, [&] {
            endImage = endAtStartSize(zeltra::cli::LoadInputPicture(in.end), startImage, in);
            zeltra::NormalizeWidth(endImage);
        });
        p.SetImages(std::move(startImage), std::move(endImage), in.end);
    }
    if (!in.vectors.empty()) {
        zeltra::cli::ReadVectorFile(in.vectors, p.Pairs);
    } else if (in.project) {
        p.FreePairs();
        p.Pairs = zeltra::PairListOf(in.project->pairs);
    }
    p.Output = in.settings;
}

// Puts the pairs suggested from the faces of the project's pictures in front
// of its list, with the parameters the program gives new pairs.
int suggestFacePairs(zeltra::Project& p, const Inputs& in, ProgressBar& bar) {
    zeltra::cli::FacePairsRequest request;
    request.start = p.StartBmp.get();
    request.end = p.EndBmp.get();
    request.width = p.ImgWidth;
    request.height = p.ImgHeight;
    request.startName = in.start;
    request.endName = in.end;
    request.A = 20.0f;
    request.B = 1.5f;
    request.P = 0.5f;
    const auto stage = [&bar](const char* label) {
        return [&bar, label, started = false](int percent) mutable {
            zeltra::cli::StopIfInterrupted();
            if (!started) bar.Start(label);
            started = true;
            bar.Show(percent);
        };
    };
    request.loadProgress = stage("face model");
    request.findProgress = stage("faces");
    const int added = zeltra::cli::SuggestFacePairsThroughModule(request, p.Pairs);
    bar.Finish();
    return added;
}

std::vector<zeltra::cli::NamedInput> inputFiles(const CommandLine& args, const Inputs& in);

int runPairs(const CommandLine& args, ProgressBar& bar) {
    const std::string out = args.Value("out");
    zeltra::CheckCanCreate(out);
    Inputs in;
    in.start = args.Value("start");
    in.end = args.Value("end");
    in.fit = zeltra::cli::ParseFit(args);
    zeltra::cli::RefuseOutputOverInput(out, inputFiles(args, in));
    zeltra::Project p;
    loadProject(p, in);
    suggestFacePairs(p, in, bar);
    zeltra::cli::StopIfInterrupted();
    zeltra::SaveVectorFile(out, p.Pairs);
    return 0;
}

// The input files by their options, for the outputs to be checked against.
std::vector<zeltra::cli::NamedInput> inputFiles(const CommandLine& args, const Inputs& in) {
    std::vector<zeltra::cli::NamedInput> inputs;
    if (args.IsSet("project")) inputs.emplace_back("--project", args.Value("project"));
    for (const auto& [option, file] :
         {std::pair<const char*, const std::string&>{"--start", in.start},
          {"--end", in.end},
          {"--vectors", in.vectors}})
        if (!file.empty()) inputs.emplace_back(option, file);
    return inputs;
}

void stopIfInterrupted() { zeltra::cli::StopIfInterrupted(); }

// A file option given an empty text names no file (an empty --end would
// quietly morph the start image into itself).
void refuseEmptyFileNames(const CommandLine& args) {
    for (const char* name : {"start", "end", "vectors", "out", "video"})
        if (args.IsSet(name) && args.Value(name).empty())
            throw UsageError{std::string("--") + name + " needs a file name, not an empty text"};
}

int runWarp(const CommandLine& args, const Inputs& in, int threads, ProgressBar& bar) {
    const std::string out = args.Value("out");
    // A folder that cannot take the result, or a result that would replace
    // an input, is told before the run.
    zeltra::CheckCanCreate(out);
    zeltra::cli::RefuseOutputOverInput(out, inputFiles(args, in));
    zeltra::Project p;
    loadProject(p, in);
    bar.Start("warp");
    try {
        zeltra::RunWarp(
            p,
            [&bar](int percent) {
                zeltra::cli::StopIfInterrupted();
                bar.Show(percent);
            },
            zeltra::EngineOptionsFor(p.Output, threads));
    } catch (const std::bad_alloc&) {
        throw zeltra::Error("Cannot warp into " + out + ": out of memory");
    }
    bar.Finish();
    // A signal from here on lets the complete result be written.
    zeltra::cli::StopIfInterrupted();
    zeltra::SaveBmpBuffer(out, *p.EndBmp, p.ImgWidth, p.ImgHeight);
    return 0;
}

int runMorph(const CommandLine& args, const Inputs& in, std::int32_t frames,
             const zeltra::cli::MorphOutput& out, int threads, ProgressBar& bar) {
    // Every frame's file before the map pass, not when the frame is reached.
    if (!out.prefix.empty())
        zeltra::cli::CheckFrameOutputs(out.prefix, out.first, out.last, out.frameFormat,
                                       inputFiles(args, in), stopIfInterrupted);
    if (!out.video.empty()) zeltra::cli::RefuseOutputOverInput(out.video, inputFiles(args, in));
    zeltra::Project p;
    loadProject(p, in);
    if (args.IsSet("auto-faces")) suggestFacePairs(p, in, bar);
    zeltra::MorphCallbacks cb;
    // Every pass reports once per row: the map pass first, then one per frame.
    std::int64_t rows = 0;
    cb.progress = [&](int percent) {
        // A frame's rows are reported only once the frame before it has
        // been saved: in pass k, the first k - 1 frames of the slice are on
        // disk; the message names the last of them by its sequence number.
        const std::int64_t done = std::max<std::int64_t>(0, rows / p.ImgHeight - 1);
        framesSaved = done == 0 ? 0 : out.first - 1 + done;
        zeltra::cli::StopIfInterrupted(framesSaved);
        if (rows % p.ImgHeight == 0) {
            const std::int64_t pass = rows / p.ImgHeight;
            bar.Start(pass == 0 ? std::string("map")
                                : "frame " + std::to_string(out.first - 1 + pass) + "/" +
                                      std::to_string(frames));
        }
        ++rows;
        bar.Show(percent);
    };
    try {
        // Every frame is done while the video is being completed.
        zeltra::cli::RunMorphOutput(p, frames, out, cb, threads, [&] {
            framesSaved = out.last;
            zeltra::cli::StopIfInterrupted(out.last);
        });
    } catch (const std::bad_alloc&) {
        const std::string target =
            out.prefix.empty()
                ? out.video
                : zeltra::FrameFileName(out.prefix, out.first, out.frameFormat) + " ...";
        throw zeltra::Error("Cannot morph into " + target + ": out of memory");
    }
    bar.Finish();
    return 0;
}

// Checks the arguments of one command; throws UsageError.
void requireOptions(const CommandLine& args, const std::string& command,
                    const std::vector<std::string>& required,
                    const std::vector<std::string>& allowed) {
    const auto listed = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // A project gives the pictures and the pairs.
    const std::vector<std::string> fromProject = {"start", "end", "vectors"};
    for (const std::string& name : required)
        if (!args.IsSet(name) && !(args.IsSet("project") && listed(fromProject, name)))
            throw UsageError{"the " + command + " command needs --" + name};
    for (const char* name :
         {"start", "end", "vectors", "out", "frames", "prefix", "faces", "auto-faces"})
        if (args.IsSet(name) && !listed(required, name) && !listed(allowed, name))
            throw UsageError{std::string("--") + name + " is not an option of the " + command +
                             " command"};
}

std::int32_t parseFrames(const std::string& text) {
    int n = 0;
    if (!zeltra::cli::ParseWholeNumber(text, n) || n < 1)
        throw UsageError{"--frames needs a whole number of at least 1, not \"" + text + "\""};
    return n;
}

// The run's output settings into the morph's outputs: the format, the
// video's quality and dither, and a project's video settings where the
// command line says nothing of them.
void applyOutputSettings(const CommandLine& args, const Inputs& in, std::int32_t frames,
                         zeltra::cli::MorphOutput& out) {
    const zeltra::OutputSettings& s = in.settings;
    out.frameFormat = s.frameFormat;
    out.quality = s.quality;
    out.dither = s.dither;
    if (out.video.empty()) {
        for (const char* name : {"quality", "dither"})
            if (args.IsSet(name)) throw UsageError{std::string("--") + name + " needs --video"};
        return;
    }
    if (!in.project || !in.project->output) return;
    if (!args.IsSet("fps")) out.fps = s.fps;
    if (!args.IsSet("with-ends")) out.withEnds = s.withEnds;
    // Going back needs the whole way forward; a slice plays forward only.
    if (!args.IsSet("bounce")) out.bounce = s.bounce && out.first == 1 && out.last == frames;
}

int parseThreads(const CommandLine& args) {
    if (!args.IsSet("threads")) return 0;
    const std::string text = args.Value("threads");
    int n = 0;
    if (!zeltra::cli::ParseWholeNumber(text, n) || n < 1)
        throw UsageError{"--threads needs a whole number of at least 1, not \"" + text + "\""};
    // More threads than this only cost memory and switching.
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const int most = 4 * cores;
    if (n > most) {
        std::fprintf(stderr, "zeltra-batch: --threads %d is more than 4 per core; using %d\n", n,
                     most);
        return most;
    }
    return n;
}

}  // namespace

int main(int argc, char* argv[]) {
    zeltra::cli::CatchInterrupts();
    zeltra::cli::WatchInterrupts(watchedInterruption);
    CommandLine parser;
    const std::string description =
        "Warps or morphs images by pairs of corresponding feature lines.\n\n"
        "  warp   warps the start image by the line pairs and writes the result\n"
        "         (with --end, the result keeps that image's header)\n"
        "  morph  writes N frames between the start and the end image,\n"
        "         named PREFIX1.bmp ... PREFIXN.bmp (or .png)\n"
        "  pairs  with --faces, writes the line pairs suggested from the faces\n"
        "         of the start and the end image as a vector file\n\n"
        "Exit status: 0 success, 1 a file could not be read or written, 2 wrong arguments.";
    parser.Add({
        {{"start"}, "The start image (BMP, or another picture format).", "file"},
        {{"end"}, "The end image; of the start image's size, or brought to it by --fit.", "file"},
        {{"vectors"}, "The line pairs (a .vek vector file).", "file"},
        {{"out"}, "warp: the BMP file to write.", "file"},
        {{"frames"}, "morph: the number of frames N (at least 1).", "N"},
        {{"prefix"}, "morph: the beginning of the frame file names.", "prefix"},
        {{"threads"}, "The number of threads (default: all cores).", "N"},
        {{"quiet", "q"}, "No progress bar."},
        {{"faces"},
         "pairs: the pairs from the largest face of each image and its landmarks (jaw, brows, "
         "nose, eyes, lips), with A 20, B 1.5, P 0.5; $ZELTRA_FACE_MODEL names another "
         "landmark model."},
        {{"auto-faces"},
         "morph: the pairs from the faces, as pairs --faces makes them, in place "
         "of --vectors."},
    });
    zeltra::cli::AddMorphOutputOptions(parser);
    zeltra::cli::AddRenderOptions(parser);
    parser.Add({
        {{"help", "h"}, "Displays help on commandline options."},
        {{"version", "v"}, "Displays version information."},
    });

    const std::string self = "zeltra-batch";
    // The frame count an interrupted morph reports; 0 for a warp.
    int interruptedFrames = 0;
    try {
        parser.Parse(argc, argv);
        if (parser.IsSet("help")) {
            std::fputs(
                parser.HelpText(self, description, {{"command", "warp, morph or pairs"}}).c_str(),
                stdout);
            return 0;
        }
        if (parser.IsSet("version")) {
            std::printf("zeltra-batch %s\n", ZELTRA_VERSION);
            return 0;
        }
        const std::vector<std::string>& positional = parser.Positional();
        if (positional.empty()) throw UsageError{"no command given (warp, morph or pairs)"};
        if (positional.size() > 1)
            throw UsageError{"unexpected argument \"" + positional.at(1) + "\""};
        const std::string command = positional.at(0);
        refuseEmptyFileNames(parser);

        ProgressBar bar(!parser.IsSet("quiet") && ::isatty(STDERR_FILENO) == 1);
        if (command == "warp") {
            requireOptions(parser, command, {"start", "vectors", "out"}, {"end"});
            zeltra::cli::RejectMorphOutputOptions(parser, command);
            zeltra::cli::RejectMorphRenderOptions(parser, command);
            const int threads = parseThreads(parser);
            return runWarp(parser, inputsOf(parser), threads, bar);
        }
        if (command == "morph") {
            if (parser.IsSet("auto-faces") && parser.IsSet("vectors"))
                throw UsageError{
                    "--auto-faces and --vectors exclude each other (the pairs come "
                    "from one of them)"};
            requireOptions(
                parser, command,
                {"start", "end", parser.IsSet("auto-faces") ? "auto-faces" : "vectors", "frames"},
                {"prefix"});
            const std::int32_t frames = parseFrames(parser.Value("frames"));
            interruptedFrames = frames;
            framesInRun = frames;
            zeltra::cli::MorphOutput out = zeltra::cli::ParseMorphOutput(parser, frames);
            const int threads = parseThreads(parser);
            const Inputs in = inputsOf(parser);
            if (in.end.empty()) throw UsageError{"the morph command needs --end"};
            applyOutputSettings(parser, in, frames, out);
            return runMorph(parser, in, frames, out, threads, bar);
        }
        if (command == "pairs") {
            requireOptions(parser, command, {"faces", "start", "end", "out"}, {});
            zeltra::cli::RejectMorphOutputOptions(parser, command);
            return runPairs(parser, bar);
        }
        throw UsageError{"unknown command \"" + command + "\" (warp, morph or pairs)"};
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", self.c_str(),
                     e.message.c_str(), self.c_str());
        return kExitUsage;
    } catch (const zeltra::Error& e) {
        std::fprintf(stderr, "%s: %s\n", self.c_str(), e.what());
        return kExitRuntime;
    } catch (const zeltra::cli::Interrupted& e) {
        // The watcher may be telling it already; it ends the program.
        if (!zeltra::cli::ClaimInterruptReport())
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        std::fputs(interruptionText(e.framesDone, interruptedFrames).c_str(), stderr);
        return zeltra::cli::InterruptedExitStatus(e.signal);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", self.c_str());
        return kExitRuntime;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", self.c_str(), e.what());
        return kExitRuntime;
    }
}
