/*
 * Turns parsed command-line options into the output part of a MorphJob and throws UsageError for
 * combinations that contradict each other. ParseMorphOutputs reads job.frames and job.settings
 * before it writes the prefix, the slice and the video fields, so both must be filled in
 * beforehand. RequireVideoForVideoSettings looks at job.video and therefore belongs after it. A
 * throw can leave the job partly written. RejectMorphOutputOptions needs no job: it serves
 * commands that take none of these options.
 */
#include "cli/videooptions.h"

#include "cli/usageerror.h"
#include "model/error.h"
#include "model/videoformat.h"

namespace zeltra::cli {

namespace {

// Together with kFlags this repeats the names added in AddMorphOutputOptions. An option added
// there but missing here would be silently accepted by commands that call
// RejectMorphOutputOptions.
const char* const kValueOptions[] = {"video", "fps", "first", "last"};
const char* const kFlags[] = {"with-ends", "bounce", "no-frames"};
// Options that only shape the video.
const char* const kVideoOnly[] = {"fps", "with-ends", "bounce", "no-frames"};

// Callers ask IsSet first and check the range themselves; only text that does not parse is refused
// here.
int wholeNumber(const CommandLine& args, const char* name) {
    const std::string text = args.Value(name);
    int n = 0;
    if (!ParseWholeNumber(text, n))
        throw UsageError{std::string("--") + name + " needs a whole number, not \"" + text + "\""};
    return n;
}

}  // namespace

void AddMorphOutputOptions(CommandLine& line) {
    line.Add({
        {{"video"}, "morph: also encode the frames into a video (.mp4, .webm or .gif).", "file"},
        {{"fps"}, "morph: the video's frames per second (default 25).", "N"},
        {{"with-ends"}, "morph: the start and end pictures as the video's first and last frames."},
        {{"bounce"}, "morph: the video plays forward, then back (the turning frame once)."},
        {{"no-frames"}, "morph: write only the video, no BMP frame files (no --prefix then)."},
        {{"first"}, "morph: render only frames K..M of the N (default 1).", "K"},
        {{"last"}, "morph: the last frame to render (default N).", "M"},
    });
}

void ParseMorphOutputs(const CommandLine& args, MorphJob& job, bool sequence) {
    // Since no-frames is among the video-only options, a run always keeps at least one output:
    // frame files or a video.
    const bool video = args.IsSet("video");
    if (!video)
        for (const char* name : kVideoOnly)
            if (args.IsSet(name) && !(sequence && std::string(name) == "with-ends"))
                throw UsageError{std::string("--") + name + " needs --video"};
    if (sequence)
        for (const char* name : {"first", "last"})
            if (args.IsSet(name))
                throw UsageError{std::string("--") + name +
                                 " is not an option of the sequence command (it renders every "
                                 "frame)"};
    // With --no-frames job.prefix stays as it came.
    if (args.IsSet("no-frames")) {
        if (args.IsSet("prefix"))
            throw UsageError{"--no-frames writes no frame files: --prefix has nothing to name"};
    } else {
        if (!args.IsSet("prefix")) throw UsageError{"the morph command needs --prefix"};
        job.prefix = args.Value("prefix");
        // An empty prefix would mean "no files" further on: the run would
        // compute every frame and write none.
        if (job.prefix.empty())
            throw UsageError{
                "--prefix needs the beginning of the frame file names, not an empty text"};
    }

    // After the three checks 1 <= first <= last <= frames holds. With 10 frames, --first 4 alone
    // gives 4..10. A --last of 0 passes the upper bound and is caught by the order check, because
    // first is at least 1 by then.
    const std::int32_t frames = job.frames;
    job.first = args.IsSet("first") ? wholeNumber(args, "first") : 1;
    job.last = args.IsSet("last") ? wholeNumber(args, "last") : frames;
    if (job.first < 1)
        throw UsageError{"--first needs a frame number of at least 1, not " +
                         std::to_string(job.first)};
    if (job.last > frames)
        throw UsageError{"--last " + std::to_string(job.last) + " lies beyond the " +
                         std::to_string(frames) + " frames"};
    if (job.first > job.last)
        throw UsageError{"--first " + std::to_string(job.first) + " comes after --last " +
                         std::to_string(job.last)};

    OutputSettings& s = job.settings;
    // Must stand before the return below: in a sequence the ends also go into the frame files, so
    // the flag counts without a video.
    if (sequence) s.withEnds = s.withEnds || args.IsSet("with-ends");
    if (!video) return;
    job.video = args.Value("video");
    VideoFormat format{};
    // An unknown extension arrives as Error; as UsageError it is reported as a wrong command line,
    // with exit status 2.
    try {
        format = FormatFromPath(job.video);
    } catch (const Error& e) {
        throw UsageError{e.what()};
    }
    // Each of these shapes one kind of video only.
    if (format == VideoFormat::Gif && args.IsSet("quality"))
        throw UsageError{
            "--quality is the quality factor of an .mp4 or .webm video; a GIF takes --dither"};
    if (format != VideoFormat::Gif && args.IsSet("dither"))
        throw UsageError{"--dither is for a GIF's palette; an .mp4 or .webm video takes --quality"};
    // Without --fps the rate already in the settings stays, and it passes through the same range
    // checks.
    if (args.IsSet("fps")) s.fps = wholeNumber(args, "fps");
    if (s.fps < kMinFps || s.fps > kMaxFps)
        throw UsageError{"--fps needs a whole number from 1 to 1000, not " + std::to_string(s.fps)};
    // Known before the run, not after it; also for a project's rate.
    if (format == VideoFormat::Gif && s.fps > 100)
        throw UsageError{
            (args.IsSet("fps") ? std::string("--fps") : std::string("The project's frame rate")) +
            " for a GIF can be at most 100 (it times its frames in "
            "hundredths of a second), not " +
            std::to_string(s.fps)};
    s.withEnds = s.withEnds || args.IsSet("with-ends");
    const bool whole = job.first == 1 && job.last == frames;
    // Going back needs the whole way forward; a project's bounce plays a
    // slice forward only.
    if (args.IsSet("bounce") && !whole)
        throw UsageError{"--bounce needs the whole sequence, not a slice"};
    // With 10 frames and --last 9, a bounce from the project is switched off here, while --bounce
    // has already thrown.
    s.bounce = args.IsSet("bounce") || (s.bounce && whole);
}

// Tests the job's video path, not the option, so a path the job already holds counts too.
void RequireVideoForVideoSettings(const CommandLine& args, const MorphJob& job) {
    if (!job.video.empty()) return;
    for (const char* name : {"quality", "dither"})
        if (args.IsSet(name)) throw UsageError{std::string("--") + name + " needs --video"};
}

void RejectMorphOutputOptions(const CommandLine& args, const std::string& command) {
    auto reject = [&](const char* name) {
        if (args.IsSet(name))
            throw UsageError{std::string("--") + name + " is not an option of the " + command +
                             " command"};
    };
    for (const char* name : kValueOptions) reject(name);
    for (const char* name : kFlags) reject(name);
}

}  // namespace zeltra::cli
