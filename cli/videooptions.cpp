#include "cli/videooptions.h"

#include "cli/usageerror.h"
#include "model/error.h"
#include "video/videoformat.h"

namespace zeltra::cli {

namespace {

const char* const kValueOptions[] = {"video", "fps", "first", "last"};
const char* const kFlags[] = {"with-ends", "bounce", "no-frames"};
// Options that only shape the video.
const char* const kVideoOnly[] = {"fps", "with-ends", "bounce", "no-frames"};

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

MorphOutput ParseMorphOutput(const CommandLine& args, std::int32_t frames) {
    MorphOutput out;
    const bool video = args.IsSet("video");
    if (!video)
        for (const char* name : kVideoOnly)
            if (args.IsSet(name)) throw UsageError{std::string("--") + name + " needs --video"};
    if (args.IsSet("no-frames")) {
        if (args.IsSet("prefix"))
            throw UsageError{"--no-frames writes no frame files: --prefix has nothing to name"};
    } else {
        if (!args.IsSet("prefix")) throw UsageError{"the morph command needs --prefix"};
        out.prefix = args.Value("prefix");
        // An empty prefix would mean "no files" further on: the run would
        // compute every frame and write none.
        if (out.prefix.empty())
            throw UsageError{
                "--prefix needs the beginning of the frame file names, not an empty text"};
    }

    out.first = args.IsSet("first") ? wholeNumber(args, "first") : 1;
    out.last = args.IsSet("last") ? wholeNumber(args, "last") : frames;
    if (out.first < 1)
        throw UsageError{"--first needs a frame number of at least 1, not " +
                         std::to_string(out.first)};
    if (out.last > frames)
        throw UsageError{"--last " + std::to_string(out.last) + " lies beyond the " +
                         std::to_string(frames) + " frames"};
    if (out.first > out.last)
        throw UsageError{"--first " + std::to_string(out.first) + " comes after --last " +
                         std::to_string(out.last)};

    if (video) {
        out.video = args.Value("video");
        video::VideoFormat format{};
        try {
            format = video::FormatFromPath(out.video);
        } catch (const Error& e) {
            throw UsageError{e.what()};
        }
        if (args.IsSet("fps")) out.fps = wholeNumber(args, "fps");
        if (out.fps < 1 || out.fps > 1000)
            throw UsageError{"--fps needs a whole number from 1 to 1000, not " +
                             std::to_string(out.fps)};
        // Known before the run, not after it.
        if (format == video::VideoFormat::Gif && out.fps > 100)
            throw UsageError{
                "--fps for a GIF can be at most 100 (it times its frames in "
                "hundredths of a second), not " +
                std::to_string(out.fps)};
        out.withEnds = args.IsSet("with-ends");
        out.bounce = args.IsSet("bounce");
        // Going back needs the whole way forward.
        if (out.bounce && (out.first != 1 || out.last != frames))
            throw UsageError{"--bounce needs the whole sequence, not a slice"};
    }
    return out;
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
