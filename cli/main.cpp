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
//   zeltra-batch average --pictures P1 ... PN (--auto-faces | --vectors V1 ... VN)
//                --out AVG.png [--weights w1 ... wN] (cli/averagecommand.h)
//
// Exit status: 0 success, 1 a runtime error (unreadable or refused input, a
// failed write; the message names the file), 2 a usage error, 130 or 143 when
// SIGINT or SIGTERM stopped the run. Every file is written atomically, so a
// failure or a signal never leaves half a file under its name.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "cli/averagecommand.h"
#include "cli/batchproject.h"
#include "cli/colourregions.h"
#include "cli/commandline.h"
#include "cli/faceoptions.h"
#include "cli/facesuggestion.h"
#include "cli/interrupt.h"
#include "cli/modules.h"
#include "cli/outputcheck.h"
#include "cli/pictureinput.h"
#include "cli/progressbar.h"
#include "cli/qualitycheck.h"
#include "cli/renderoptions.h"
#include "cli/sequencecommand.h"
#include "cli/usageerror.h"
#include "cli/vectorreader.h"
#include "cli/videooptions.h"
#include "engine/framefile.h"
#include "engine/picturefit.h"
#include "engine/progress.h"
#include "jobs/alphanotes.h"
#include "jobs/morphjobrun.h"
#include "model/atomicfile.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/morphjob.h"
#include "model/pngencode.h"
#include "model/project.h"
#include "model/projectfile.h"
#include "model/vectorfile.h"

namespace {

constexpr int kExitRuntime = 1;
constexpr int kExitUsage = 2;

// How far a morph has come, for the message of an interruption: the number
// of the last frame saved and the sequence's length (0 for a warp, and for a
// morph that writes no frame files: a video not completed is not written).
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
using zeltra::cli::ProgressBar;
using zeltra::cli::UsageError;

// Where a run's pictures and pairs come from: the files named on the
// command line, over those of a project (--project).
struct Inputs {
    std::string start, end, vectors;
    std::optional<zeltra::ProjectFileData> project;
    std::string projectFile;
    std::optional<zeltra::Fit> fit;
    zeltra::OutputSettings settings;
};

Inputs inputsOf(const CommandLine& args) {
    Inputs in;
    if (args.IsSet("project")) {
        in.projectFile = args.Value("project");
        in.project = zeltra::cli::LoadBatchProject(in.projectFile);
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

// --fit faces: the faces chosen by --face, found on `threads` threads with
// progress on the bar.
zeltra::cli::FaceFitContext faceFitContext(const CommandLine& args, const Inputs& in, int threads,
                                           ProgressBar& bar) {
    zeltra::cli::FaceFitContext context;
    const zeltra::cli::FaceNumbers faces = zeltra::cli::ParseFaceNumbers(args, true);
    context.startName = in.start;
    context.startFace = faces.start;
    context.endFace = faces.end;
    context.threads = static_cast<unsigned>(threads);
    context.loadProgress = zeltra::cli::BarStage(bar, "face model");
    context.findProgress = zeltra::cli::BarStage(bar, "faces to fit");
    context.note = zeltra::cli::BarNote(bar);
    return context;
}

void loadProject(zeltra::Project& p, const Inputs& in, const CommandLine& args, int threads,
                 ProgressBar& bar) {
    // Memory that runs out while an image is taken in is told with its name.
    const auto naming = [](const std::string& file, const auto& step) {
        try {
            step();
        } catch (const std::bad_alloc&) {
            throw zeltra::PictureError(file, "out of memory");
        }
    };
    // The pictures' transparency is kept beside them, fitted and widened
    // alike.
    std::optional<zeltra::MemoryStream> startAlpha, endAlpha;
    const auto widened = [](std::optional<zeltra::MemoryStream>& alpha) {
        if (alpha) zeltra::NormalizeWidth(*alpha);
    };
    const auto held = [](std::optional<zeltra::MemoryStream>& alpha) {
        return alpha ? std::make_unique<zeltra::MemoryStream>(std::move(*alpha)) : nullptr;
    };
    if (in.end.empty()) {
        naming(in.start, [&] {
            p.SetStartImage(zeltra::cli::LoadInputPicture(in.start, startAlpha));
            widened(startAlpha);
            if (startAlpha) p.EndAlpha = std::make_unique<zeltra::MemoryStream>(*startAlpha);
            p.StartAlpha = held(startAlpha);
        });
    } else {
        // Taken in together: the start image is not first copied as the end
        // image, only to be replaced.
        zeltra::MemoryStream startImage, endImage;
        naming(in.start, [&] {
            startImage = zeltra::cli::LoadInputPicture(in.start, startAlpha);
            zeltra::NormalizeWidth(startImage);
            widened(startAlpha);
        });
        naming(in.end, [&] {
            const zeltra::cli::FaceFitContext byFaces = in.fit == zeltra::Fit::Faces
                                                            ? faceFitContext(args, in, threads, bar)
                                                            : zeltra::cli::FaceFitContext{};
            endImage = zeltra::cli::FitToStartSize(zeltra::cli::LoadInputPicture(in.end, endAlpha),
                                                   endAlpha, startImage, in.end, in.fit, &byFaces);
            bar.Finish();
            zeltra::NormalizeWidth(endImage);
            widened(endAlpha);
        });
        p.SetImages(std::move(startImage), std::move(endImage), in.end);
        p.StartAlpha = held(startAlpha);
        p.EndAlpha = held(endAlpha);
    }
    if (!in.vectors.empty()) {
        zeltra::cli::ReadVectorFile(in.vectors, p.Pairs);
    } else if (in.project) {
        p.FreePairs();
        p.Pairs = zeltra::PairListOf(in.project->pairs);
    }
    p.Output = in.settings;
}

// A warp or morph by a project's pairs that has none would write nothing
// new: refused as an empty vector file is.
void requireProjectPairs(const zeltra::Project& p, const Inputs& in) {
    if (p.Pairs == nullptr && in.vectors.empty() && in.project)
        throw zeltra::Error("Cannot use project " + in.projectFile + ": it holds no line pairs");
}

// The job on the project's pictures (taken over, not copied) and pairs.
void takeProject(zeltra::MorphJob& job, zeltra::Project& p, const Inputs& in) {
    job.width = p.ImgWidth;
    job.height = p.ImgHeight;
    job.start = std::move(p.StartBmp);
    job.end = std::move(p.EndBmp);
    job.startAlpha = std::move(p.StartAlpha);
    job.endAlpha = std::move(p.EndAlpha);
    job.startFile = in.start;
    job.endFile = in.end;
    job.pairs = zeltra::AllPairValues(p.Pairs);
    job.settings = p.Output;
}

// Puts the pairs suggested from the faces of the project's pictures in front
// of its list, each with its region's parameters; the faces searched on up to
// `threads` threads (0: all cores).
int suggestFacePairs(zeltra::Project& p, const Inputs& in, const CommandLine& args, int threads,
                     ProgressBar& bar) {
    return zeltra::cli::SuggestFacePairsFor(
        {p.StartBmp.get(), p.EndBmp.get(), p.ImgWidth, p.ImgHeight, in.start, in.end}, args,
        threads, bar, "", p.Pairs);
}

int parseThreads(const CommandLine& args);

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
    const int threads = parseThreads(args);
    loadProject(p, in, args, threads, bar);
    suggestFacePairs(p, in, args, threads, bar);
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

// A name ending in .png (any letter case).
bool endsWithPng(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

void note(const std::string& text) {
    std::fprintf(stderr, "zeltra-batch: note: %s\n", text.c_str());
}

// The warp's result: a .png with its alpha (RGBA) when it has one, any
// other name as a 24-bit BMP, as always.
void saveWarped(const std::string& out, const zeltra::WarpedPicture& warped,
                const zeltra::MorphJob& job) {
    if (!endsWithPng(out)) {
        if (warped.alpha)
            note("The picture " + out +
                 " is a 24-bit BMP, which keeps no transparency: it shows the colours alone (a "
                 ".png keeps it)");
        zeltra::SaveBmpBuffer(out, warped.picture, job.width, job.height);
        return;
    }
    const std::uint8_t* pixels = warped.picture.Data() + zeltra::kBmpHeaderSize;
    zeltra::AtomicFile file(out);
    file.Write(warped.alpha ? zeltra::EncodePngWithAlpha(
                                  pixels, warped.alpha->Data() + zeltra::kBmpHeaderSize, job.width,
                                  job.height)
                            : zeltra::EncodePng(pixels, job.width, job.height));
    file.Commit();
}

int runWarp(const CommandLine& args, const Inputs& in, int threads, ProgressBar& bar) {
    const std::string out = args.Value("out");
    // A folder that cannot take the result, or a result that would replace
    // an input, is told before the run.
    zeltra::CheckCanCreate(out);
    zeltra::cli::RefuseOutputOverInput(out, inputFiles(args, in));
    zeltra::Project p;
    loadProject(p, in, args, threads, bar);
    requireProjectPairs(p, in);
    zeltra::MorphJob job;
    takeProject(job, p, in);
    job.threads = threads;
    zeltra::cli::ParseFrameTimes(args, job);
    bar.Start("warp");
    zeltra::WarpedPicture warped;
    try {
        warped = zeltra::RunWarpJobWithAlpha(job, [&bar](const zeltra::JobProgress& at) {
            zeltra::cli::StopIfInterrupted();
            bar.Show(at.percent);
        });
    } catch (const std::bad_alloc&) {
        throw zeltra::Error("Cannot warp into " + out + ": out of memory");
    }
    bar.Finish();
    // A signal from here on lets the complete result be written.
    zeltra::cli::StopIfInterrupted();
    saveWarped(out, warped, job);
    return 0;
}

// The number of the last frame on disk when `done` frames of the job are.
long long lastSaved(const zeltra::MorphJob& job, std::int64_t done) {
    return done == 0 ? 0 : job.first - 1 + done;
}

int runMorph(const CommandLine& args, const Inputs& in, zeltra::MorphJob job, ProgressBar& bar) {
    // Every frame's file before the map pass, not when the frame is reached.
    if (!job.prefix.empty())
        zeltra::cli::CheckFrameOutputs(job.prefix, job.first, job.last, job.settings.frameFormat,
                                       inputFiles(args, in), stopIfInterrupted);
    if (!job.video.empty()) zeltra::cli::RefuseOutputOverInput(job.video, inputFiles(args, in));
    zeltra::Project p;
    loadProject(p, in, args, job.threads, bar);
    if (args.IsSet("auto-faces"))
        suggestFacePairs(p, in, args, job.threads, bar);
    else
        requireProjectPairs(p, in);
    {
        const zeltra::MorphJob outputs = job;
        takeProject(job, p, in);
        job.settings = outputs.settings;
    }
    zeltra::cli::SetColourRegions({&job}, bar);
    for (const std::string& text : zeltra::AlphaNotes(job)) note(text);
    zeltra::MorphJobHooks hooks;
    std::int64_t shownFrame = -1;
    hooks.progress = [&](const zeltra::JobProgress& at) {
        zeltra::cli::StopIfInterrupted();
        if (at.stage == zeltra::JobProgress::Stage::Finishing) return;
        if (at.frame != shownFrame) {
            shownFrame = at.frame;
            bar.Start(at.frame == 0
                          ? std::string("map")
                          : "frame " + std::to_string(at.frame) + "/" + std::to_string(at.frames));
        }
        bar.Show(at.percent);
    };
    hooks.openVideo = zeltra::cli::OpenVideoThroughModule;
    // Kept up to date as the files appear, for the message of a signal that
    // the run does not answer in time.
    hooks.frameDone = [&job](std::int64_t done) { framesSaved = lastSaved(job, done); };
    try {
        zeltra::RunMorphJob(job, hooks);
    } catch (const std::bad_alloc&) {
        const std::string target =
            job.prefix.empty()
                ? job.video
                : zeltra::FrameFileName(job.prefix, job.first, job.settings.frameFormat) + " ...";
        throw zeltra::Error("Cannot morph into " + target + ": out of memory");
    } catch (zeltra::Cancelled& e) {
        framesSaved = lastSaved(job, e.framesDone);
        throw;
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
    // Only a sequence and an average take a list of vector files, only a
    // sequence several projects.
    if (args.Values("vectors").size() > 1)
        throw UsageError{"--vectors takes one vector file for the " + command + " command"};
    if (args.Values("project").size() > 1)
        throw UsageError{"--project takes one project file for the " + command + " command"};
    for (const std::string& name : required)
        if (!args.IsSet(name) && !(args.IsSet("project") && listed(fromProject, name)))
            throw UsageError{"the " + command + " command needs --" + name};
    for (const char* name : {"start", "end", "vectors", "out", "frames", "prefix", "faces",
                             "auto-faces", "pictures", "sequence", "weights"})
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
        "         of the start and the end image as a vector file\n"
        "  sequence  a morph through the --pictures (or the --project files) in\n"
        "         order, N frames a step, numbered through the whole sequence\n"
        "  average  writes the average of the pictures by their lines\n"
        "  check  measures how the pairs morph: pixels read from off the pictures,\n"
        "         fold-overs, and the landmark errors where faces are found\n\n"
        "Exit status: 0 success, 1 a file could not be read or written, 2 wrong arguments.";
    parser.Add({
        {{"start"}, "The start image (BMP, or another picture format).", "file"},
        {{"end"}, "The end image; of the start image's size, or brought to it by --fit.", "file"},
        {{"vectors"},
         "The line pairs (a .vek vector file); sequence: one for each step; average: one "
         "for each picture.",
         "file",
         true},
        {{"out"},
         "warp: the BMP file to write (a .png keeps transparency); average: the .bmp or .png file.",
         "file"},
        {{"frames"}, "morph: the number of frames N (at least 1).", "N"},
        {{"prefix"}, "morph: the beginning of the frame file names.", "prefix"},
        {{"threads"}, "The number of threads (default: all cores).", "N"},
        {{"quiet", "q"}, "No progress bar."},
        {{"faces"},
         "pairs: the pairs from the largest face of each image: its landmarks (jaw, brows, "
         "nose, eyes, lips), head and neck, and the still border, each region with its own "
         "A, B, P; $ZELTRA_FACE_MODEL names another landmark model."},
        {{"auto-faces"},
         "morph: the pairs from the faces, as pairs --faces makes them, in place "
         "of --vectors; average: the lines along each picture's face."},
    });
    zeltra::cli::AddFaceOptions(parser);
    zeltra::cli::AddMorphOutputOptions(parser);
    zeltra::cli::AddSequenceOptions(parser);
    zeltra::cli::AddRenderOptions(parser);
    zeltra::cli::AddAverageOptions(parser);
    parser.Add({
        {{"help", "h"}, "Displays help on commandline options."},
        {{"version", "v"}, "Displays version information."},
    });

    const std::string self = "zeltra-batch";
    try {
        parser.Parse(argc, argv);
        if (parser.IsSet("help")) {
            std::fputs(
                parser
                    .HelpText(self, description,
                              {{"command", "warp, morph, sequence, pairs, average or check"}})
                    .c_str(),
                stdout);
            return 0;
        }
        if (parser.IsSet("version")) {
            std::printf("zeltra-batch %s\n", ZELTRA_VERSION);
            return 0;
        }
        const std::vector<std::string>& positional = parser.Positional();
        if (positional.empty())
            throw UsageError{"no command given (warp, morph, sequence, pairs, average or check)"};
        if (positional.size() > 1)
            throw UsageError{"unexpected argument \"" + positional.at(1) + "\""};
        const std::string command = positional.at(0);
        refuseEmptyFileNames(parser);

        ProgressBar bar(!parser.IsSet("quiet") && ::isatty(STDERR_FILENO) == 1);
        if (command == "warp") {
            requireOptions(parser, command, {"start", "vectors", "out"}, {"end"});
            zeltra::cli::ParseFaceNumbers(parser, false);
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
            // One frame at the t's given needs no frame count.
            const bool oneFrame = zeltra::cli::HasFrameTimes(parser);
            requireOptions(parser, command,
                           {"start", "end", parser.IsSet("auto-faces") ? "auto-faces" : "vectors",
                            oneFrame ? "start" : "frames"},
                           {"prefix", "frames"});
            zeltra::cli::ParseFaceNumbers(parser, parser.IsSet("auto-faces"));
            zeltra::MorphJob job;
            job.frames = parser.IsSet("frames") ? parseFrames(parser.Value("frames")) : 1;
            if (oneFrame && job.frames != 1)
                throw UsageError{"--shape-t and --colour-t make one frame: --frames " +
                                 std::to_string(job.frames) + " does not go with them"};
            zeltra::cli::ParseFrameTimes(parser, job);
            // The options on their own first, then over a project's settings.
            zeltra::cli::ParseMorphOutputs(parser, job);
            job.threads = parseThreads(parser);
            const Inputs in = inputsOf(parser);
            job.settings = in.settings;
            zeltra::cli::ParseMorphOutputs(parser, job);
            if (in.end.empty()) throw UsageError{"the morph command needs --end"};
            zeltra::cli::RequireVideoForVideoSettings(parser, job);
            // A video that is not completed is not written: only frame
            // files are left by a stopped run.
            if (!job.prefix.empty()) framesInRun = job.frames;
            return runMorph(parser, in, std::move(job), bar);
        }
        if (command == "sequence") {
            const int threads = parseThreads(parser);
            return zeltra::cli::RunSequenceCommand(parser, threads, bar, framesSaved, framesInRun);
        }
        if (command == "average") {
            zeltra::cli::RejectMorphOutputOptions(parser, command);
            const int threads = parseThreads(parser);
            std::string shown;
            return zeltra::cli::RunAverageCommand(parser, threads,
                                                  [&](const std::string& label, int percent) {
                                                      zeltra::cli::StopIfInterrupted();
                                                      if (label != shown) bar.Start(shown = label);
                                                      bar.Show(percent);
                                                  });
        }
        if (command == "pairs") {
            requireOptions(parser, command, {"faces", "start", "end", "out"}, {});
            zeltra::cli::RejectMorphOutputOptions(parser, command);
            zeltra::cli::RejectMorphRenderOptions(parser, command);
            // The pairs come from the two pictures alone.
            for (const char* name : {"project", "edges", "sampling"})
                if (parser.IsSet(name))
                    throw UsageError{std::string("--") + name +
                                     " is not an option of the pairs command"};
            return runPairs(parser, bar);
        }
        if (command == "check") {
            requireOptions(parser, command, {"start", "end", "vectors"}, {});
            zeltra::Project p;
            const Inputs in = inputsOf(parser);
            const int threads = parseThreads(parser);
            loadProject(p, in, parser, threads, bar);
            std::fputs(zeltra::cli::QualityReport(p, in.start, in.end, {}, threads).c_str(),
                       stdout);
            return 0;
        }
        throw UsageError{"unknown command \"" + command +
                         "\" (warp, morph, sequence, pairs, average or check)"};
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", self.c_str(),
                     e.message.c_str(), self.c_str());
        return kExitUsage;
    } catch (const zeltra::Error& e) {
        std::fprintf(stderr, "%s: %s\n", self.c_str(), e.what());
        return kExitRuntime;
    } catch (const zeltra::Cancelled&) {
        // The watcher may be telling it already; it ends the program.
        if (!zeltra::cli::ClaimInterruptReport())
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        std::fputs(interruptionText(framesSaved, framesInRun).c_str(), stderr);
        return zeltra::cli::InterruptedExitStatus(zeltra::cli::InterruptSignal());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", self.c_str());
        return kExitRuntime;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", self.c_str(), e.what());
        return kExitRuntime;
    }
}
