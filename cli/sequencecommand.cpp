/*
 * Runs the sequence command: a chain of morphs, one step after another, written as one run of
 * frames, one video or both. The command line becomes a list of step inputs, either from projects
 * or from consecutive pictures; the outputs are then checked against the inputs, the pictures
 * loaded and fitted, and the pairs filled in before the job starts. The first step carries the
 * prefix, video, settings and thread count for the whole run. Progress, the count of saved frames
 * and interruption reach the caller through the hooks and the two atomics.
 */
#include "cli/sequencecommand.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cli/batchproject.h"
#include "cli/colourregions.h"
#include "cli/facesuggestion.h"
#include "cli/interrupt.h"
#include "cli/modules.h"
#include "cli/outputcheck.h"
#include "cli/pictureinput.h"
#include "cli/renderoptions.h"
#include "cli/usageerror.h"
#include "cli/vectorreader.h"
#include "cli/videooptions.h"
#include "engine/framefile.h"
#include "engine/progress.h"
#include "jobs/alphanotes.h"
#include "jobs/sequencerun.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/morphjob.h"
#include "model/projectedits.h"
#include "model/projectfile.h"
#include "model/radavektoru.h"
#include "model/sequencefile.h"

namespace zeltra::cli {

namespace {

// One step's inputs: its two pictures' files, its pairs (a vector file, a
// project's, or from the faces) and its settings.
struct StepInput {
    // Either `vectors` or `projectPairs` serves a step, never both. With pairs from faces both
    // stay empty, and `fromProject` is what tells that case from a project without pairs.
    std::string start, end, vectors, project;
    std::vector<PairValues> projectPairs;
    bool fromProject = false;
    OutputSettings settings;
};

// Makes the steps in one of two ways that exclude each other: one step for each project, or one
// between each two neighbouring pictures. No picture is read here, only the sequence and project
// files, so mistakes in the options show before the slow work.
std::vector<StepInput> stepsOf(const CommandLine& args) {
    std::vector<StepInput> steps;
    std::vector<std::string> projects = args.Values("project");
    if (args.IsSet("sequence")) {
        if (!projects.empty())
            throw UsageError{"--sequence names the projects: --project does not go with it"};
        projects = LoadSequenceFile(args.Value("sequence")).projects;
        // A fault of the file, not of the command line, hence Error here and UsageError for too
        // few --project options below.
        if (projects.size() < 2)
            throw Error("Cannot open sequence " + args.Value("sequence") +
                        ": it names fewer than two projects");
    }
    const std::vector<std::string> pictures = args.Values("pictures");
    const std::vector<std::string> vectors = args.Values("vectors");
    const bool faces = args.IsSet("auto-faces");
    if (!projects.empty()) {
        if (!pictures.empty() || !vectors.empty() || faces)
            throw UsageError{
                "--project gives the sequence's pictures and pairs: --pictures, --vectors and "
                "--auto-faces do not go with it"};
        if (projects.size() < 2)
            throw UsageError{"the sequence command needs at least two --project files"};
        // An empty name would otherwise be reported as a file that cannot be opened.
        for (const std::string& path : projects)
            if (path.empty()) throw UsageError{"--project needs a file name, not an empty text"};
        for (const std::string& path : projects) {
            const ProjectFileData data = LoadBatchProject(path);
            if (data.endPicture.empty())
                throw Error("Cannot open project " + path + ": it has no end picture");
            StepInput step;
            step.start = data.startPicture;
            step.end = data.endPicture;
            step.projectPairs = data.pairs;
            step.project = path;
            step.fromProject = true;
            // An option wins over the project's setting, and that over the default. This is done
            // for each step, so projects may differ where no option was given.
            step.settings = ParseRenderOptions(args, data.output ? *data.output : OutputSettings{});
            steps.push_back(std::move(step));
        }
        return steps;
    }
    if (pictures.size() < 2)
        throw UsageError{"the sequence command needs --pictures with at least two pictures"};
    // True both when neither is given and when both are: exactly one source of pairs is allowed.
    if (faces == !vectors.empty())
        throw UsageError{"the sequence command needs either --auto-faces or --vectors"};
    // Steps lie between pictures, so four pictures need three vector files.
    if (!faces && vectors.size() != pictures.size() - 1)
        throw UsageError{
            "--vectors needs one file for each step: " + std::to_string(pictures.size() - 1) +
            " for " + std::to_string(pictures.size()) + " pictures, not " +
            std::to_string(vectors.size())};
    const OutputSettings settings = ParseRenderOptions(args, OutputSettings{});
    // Pictures A, B, C give the steps A to B and B to C: each end is the next start. `i + 1 <
    // size` avoids subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < pictures.size(); ++i) {
        StepInput step;
        step.start = pictures[i];
        step.end = pictures[i + 1];
        if (!faces) step.vectors = vectors[i];
        step.settings = settings;
        steps.push_back(std::move(step));
    }
    return steps;
}

// The pictures, each read once and brought to the first one's size, with
// their transparency (null: opaque) fitted alike.
class Pictures {
public:
    Pictures(std::optional<Fit> fit, FaceFitContext byFaces)
        : fit_(fit), byFaces_(std::move(byFaces)) {}
    // Get and Alpha may be called in either order for a path; the first call loads it and the
    // other finds it here. Steps that share a picture share one copy in memory.
    std::shared_ptr<const MemoryStream> Get(const std::string& path) { return load(path).picture; }
    std::shared_ptr<const MemoryStream> Alpha(const std::string& path) { return load(path).alpha; }

private:
    struct Loaded {
        std::string name;
        std::shared_ptr<const MemoryStream> picture;
        std::shared_ptr<const MemoryStream> alpha;
    };
    // The reference holds only until the next load, since push_back may move the elements; Get and
    // Alpha copy the shared pointer out of it at once. Pictures are known by the text of their
    // path, so one file under two spellings is read twice.
    const Loaded& load(const std::string& path) {
        for (const Loaded& loaded : loaded_)
            if (loaded.name == path) return loaded;
        MemoryStream picture;
        std::optional<MemoryStream> alpha;
        try {
            picture = LoadInputPicture(path, alpha);
            // Whatever is loaded first sets the size for all the others and is never fitted
            // itself, so the first call must be for the sequence's first picture. Its name is
            // noted here for the messages of the face fit.
            if (loaded_.empty())
                byFaces_.startName = path;
            else
                picture = FitToStartSize(std::move(picture), alpha, first(), path, fit_, &byFaces_);
            // Done after the fit, which accepts a picture that differs only by this widening, and
            // before the first picture is stored, because FitToStartSize compares with a width
            // that is already a multiple of 4.
            NormalizeWidth(picture);
            if (alpha) NormalizeWidth(*alpha);
        } catch (const std::bad_alloc&) {
            throw PictureError(path, "out of memory");
        }
        Loaded loaded{path, std::make_shared<const MemoryStream>(std::move(picture)), nullptr};
        if (alpha) loaded.alpha = std::make_shared<const MemoryStream>(std::move(*alpha));
        // Stored only when everything has succeeded, so a picture that failed leaves no half-made
        // entry.
        loaded_.push_back(std::move(loaded));
        return loaded_.back();
    }
    // Needs at least one loaded picture; front() of an empty vector is undefined. load asks for it
    // only after testing that.
    const MemoryStream& first() const { return *loaded_.front().picture; }
    std::optional<Fit> fit_;
    // Each picture laid by its face onto the first picture's face.
    FaceFitContext byFaces_;
    std::vector<Loaded> loaded_;
};

// The pairs from faces of every step: each picture's largest face found
// once, the landmark model loaded once.
void facePairs(std::vector<MorphJob>& steps, ProgressBar& bar) {
    // Needs every step's pictures, names and size, so it runs after the loading. The request holds
    // bare pointers, which the steps keep alive during the call.
    SequenceFacesRequest request;
    for (const MorphJob& step : steps) {
        request.pictures.push_back(step.start.get());
        request.names.push_back(step.startFile);
    }
    // The loop took each step's start; the last end completes the chain, giving n + 1 pictures for
    // n steps. This relies on each end being the next start, which holds because --auto-faces goes
    // only with --pictures.
    request.pictures.push_back(steps.back().end.get());
    request.names.push_back(steps.back().endFile);
    request.width = steps.front().width;
    request.height = steps.front().height;
    request.loadProgress = BarStage(bar, "face model");
    request.findProgress = BarStage(bar, "faces");
    request.note = BarNote(bar);
    // Read from the first step, the only one that is given the thread count.
    request.threads = static_cast<unsigned>(steps.front().threads);
    std::vector<std::vector<PairValues>> pairs = SequenceFacePairsThroughModule(request);
    bar.Finish();
    // In the list's order, as the morph's pairs from faces stand in front of
    // its list (the first suggested last): the same bytes as morphing each
    // step on its own.
    for (std::size_t i = 0; i < steps.size() && i < pairs.size(); ++i)
        steps[i].pairs.assign(pairs[i].rbegin(), pairs[i].rend());
}

void stopIfInterrupted() { StopIfInterrupted(); }

}  // namespace

// Adds only the options that belong to the sequence command; the ones it shares with other
// commands, such as --project, are declared elsewhere.
void AddSequenceOptions(CommandLine& line) {
    line.Add({{"pictures"}, "sequence: the pictures, in order (at least two).", "file", true});
    line.Add({{"sequence"},
              "sequence: a sequence file (.zeltraseq) naming the steps' projects and, unless "
              "--frames is given, the frames of each step.",
              "file"});
}

// Checks the options and outputs first, then loads the pictures, fills in the pairs and runs the
// job. Returns 0 on success; every failure leaves as an exception. `saved` and `total` are written
// while the run goes on, for the caller to read.
int RunSequenceCommand(const CommandLine& args, int threads, ProgressBar& bar,
                       std::atomic<long long>& saved, std::atomic<int>& total) {
    // Options of a single morph are refused rather than ignored.
    for (const char* name : {"start", "end", "out", "face"})
        if (args.IsSet(name))
            throw UsageError{std::string("--") + name +
                             " is not an option of the sequence command"};
    int frames = 0;
    // --frames wins over the count in a sequence file, which is then not looked at here. The count
    // is per step, not for the whole sequence.
    if (args.IsSet("frames")) {
        if (!ParseWholeNumber(args.Value("frames"), frames) || frames < 1)
            throw UsageError{"--frames needs a whole number of at least 1, not \"" +
                             args.Value("frames") + "\""};
    } else if (args.IsSet("sequence")) {
        // Read here for its count alone; stepsOf reads the file again for the projects.
        frames = LoadSequenceFile(args.Value("sequence")).frames;
        if (frames < 1)
            throw UsageError{"the sequence file " + args.Value("sequence") +
                             " gives no frame count: give --frames"};
    } else {
        throw UsageError{"the sequence command needs --frames"};
    }
    // The options on their own first, then over the first step's settings.
    MorphJob outputs;
    outputs.frames = frames;
    // What this pass refuses is refused before stepsOf loads any project. The settings it leaves
    // are replaced just below, which is why the same call is made again.
    ParseMorphOutputs(args, outputs, true);
    const std::vector<StepInput> inputs = stepsOf(args);
    // The first project's settings become the base for the whole output, and the second pass puts
    // the given options back on top of them.
    outputs.settings = inputs.front().settings;
    ParseMorphOutputs(args, outputs, true);
    RequireVideoForVideoSettings(args, outputs);

    // Outputs are checked against every input before anything is read.
    std::vector<NamedInput> named;
    for (const std::string& p : args.Values("project")) named.emplace_back("--project", p);
    // A picture shared by two steps is listed twice, which does no harm: the first match is the
    // one named. Pictures from projects are listed under --pictures as well.
    for (const StepInput& in : inputs) {
        named.emplace_back("--pictures", in.start);
        named.emplace_back("--pictures", in.end);
        if (!in.vectors.empty()) named.emplace_back("--vectors", in.vectors);
    }
    std::vector<MorphJob> steps(inputs.size());
    // Frame count and settings are filled in now because the length below is worked out from the
    // steps, long before they have pictures.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].frames = frames;
        steps[i].settings = inputs[i].settings;
        // Taken from the common outputs, so that all steps treat their end frames alike whatever
        // their own projects say.
        steps[i].settings.withEnds = outputs.settings.withEnds;
    }
    // From here on the first step speaks for the whole run; the later steps keep an empty prefix
    // and video.
    steps.front().prefix = outputs.prefix;
    steps.front().video = outputs.video;
    steps.front().settings = outputs.settings;
    steps.front().threads = threads;
    // Held in 64 bits and compared before it is narrowed: the casts below, for the frame check and
    // for `total`, are valid only after this test.
    const std::int64_t length = SequenceLength(steps);
    if (length > std::numeric_limits<std::int32_t>::max())
        throw UsageError{"a sequence of " + std::to_string(length) + " frames is too long"};
    // Frames are numbered from 1 through the whole sequence, not anew for each step. Checking many
    // names takes a while, so an interrupt can end it.
    if (!outputs.prefix.empty())
        CheckFrameOutputs(outputs.prefix, 1, static_cast<std::int32_t>(length),
                          outputs.settings.frameFormat, named, stopIfInterrupted);
    if (!outputs.video.empty()) RefuseOutputOverInput(outputs.video, named);

    // The start name is left empty here; Pictures fills it in when it loads the first picture.
    FaceFitContext byFaces;
    byFaces.threads = static_cast<unsigned>(threads);
    byFaces.loadProgress = BarStage(bar, "face model");
    byFaces.findProgress = BarStage(bar, "faces to fit");
    byFaces.note = BarNote(bar);
    Pictures pictures(ParseFit(args), std::move(byFaces));
    // Must go in order: the first Get is for the first step's start, and that picture sets the
    // size for all others.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        MorphJob& step = steps[i];
        step.start = pictures.Get(inputs[i].start);
        step.end = pictures.Get(inputs[i].end);
        step.startAlpha = pictures.Alpha(inputs[i].start);
        step.endAlpha = pictures.Alpha(inputs[i].end);
        // Read after Pictures has widened the picture, so this is the stored width, which may be
        // up to 3 pixels more than the file's.
        step.width = step.start->ReadInt32At(kOffWidth);
        step.height = step.start->ReadInt32At(kOffHeight);
        step.startFile = inputs[i].start;
        step.endFile = inputs[i].end;
        if (inputs[i].fromProject) {
            step.pairs = inputs[i].projectPairs;
            // Found only here, after the outputs are checked; a project without pairs stops the
            // command before any frame is made.
            if (step.pairs.empty())
                throw Error("Cannot use project " + inputs[i].project + ": it holds no line pairs");
        } else if (!inputs[i].vectors.empty()) {
            // The list belongs to this block. When the reader throws partway, the pairs it has
            // already linked are freed before the exception goes on.
            RadaVektoru* head = nullptr;
            try {
                ReadVectorFile(inputs[i].vectors, head);
            } catch (...) {
                FreePairList(head);
                throw;
            }
            // The values are copied into the step first, as the list is freed right after.
            step.pairs = AllPairValues(head);
            FreePairList(head);
        }
    }
    if (args.IsSet("auto-faces")) facePairs(steps, bar);
    {
        // These pointers lead into `steps`, which must not grow or shrink while they are in use.
        // The pictures have to be loaded by now.
        std::vector<MorphJob*> matched;
        for (MorphJob& step : steps) matched.push_back(&step);
        SetColourRegions(matched, bar);
    }

    // Set only when frame files are written; a run that makes a video alone leaves the caller's
    // value as it was.
    if (!outputs.prefix.empty()) total = static_cast<int>(length);
    MorphJobHooks hooks;
    // No real frame has this number, so the first report always starts a bar.
    std::int64_t shownFrame = -1;
    std::int32_t shownStep = 0;
    hooks.progress = [&](const JobProgress& at) {
        // Asked at every report, and before the early return, so that an interrupt also ends the
        // finishing of a video.
        StopIfInterrupted();
        if (at.stage == JobProgress::Stage::Finishing) return;
        // The step is compared as well because every step's map comes as frame 0: going from the
        // map of step 1 to that of step 2 changes only the step.
        if (at.frame != shownFrame || at.step != shownStep) {
            shownFrame = at.frame;
            shownStep = at.step;
            // A new label closes the old bar's line and begins another, such as "map 2/3" or
            // "frame 17/90".
            bar.Start(at.frame == 0
                          ? "map " + std::to_string(at.step) + "/" + std::to_string(at.steps)
                          : "frame " + std::to_string(at.frame) + "/" + std::to_string(at.frames));
        }
        bar.Show(at.percent);
    };
    hooks.openVideo = OpenVideoThroughModule;
    // Stores the job's running count instead of adding to it, so a repeated report cannot count a
    // frame twice.
    hooks.frameDone = [&saved](std::int64_t done) { saved = done; };
    {
        // What the outputs cannot keep of a transparent picture, told once.
        MorphJob told = steps.front();
        // The copy of the first step has the run's outputs but perhaps no transparency. It borrows
        // the alpha of the first step that has some, from its start or else its end, so one call
        // covers the whole sequence.
        for (const MorphJob& step : steps)
            if (!told.HasAlpha() && step.HasAlpha())
                told.startAlpha = step.startAlpha ? step.startAlpha : step.endAlpha;
        for (const std::string& text : AlphaNotes(told))
            std::fprintf(stderr, "zeltra-batch: note: %s\n", text.c_str());
    }
    try {
        RunSequenceJob(steps, hooks);
    } catch (const std::bad_alloc&) {
        // Names what was being written: the video's path, or the first frame's file followed by
        // dots to stand for the series.
        const std::string target =
            outputs.prefix.empty()
                ? outputs.video
                : FrameFileName(outputs.prefix, 1, outputs.settings.frameFormat) + " ...";
        throw Error("Cannot morph into " + target + ": out of memory");
    } catch (Cancelled& e) {
        // The exception carries the final count, which is stored before it goes on so that the
        // caller can report how many frames were done.
        saved = e.framesDone;
        throw;
    }
    bar.Finish();
    return 0;
}

}  // namespace zeltra::cli
