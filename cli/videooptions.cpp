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

// The arguments were decoded as Latin-1, one character per byte, so that file
// names reach the file system as the bytes the user gave.
std::string str(const QString& s) { return s.toLatin1().toStdString(); }

int wholeNumber(const QCommandLineParser& args, const char* name) {
    bool ok = false;
    const QString text = args.value(name);
    const int n = text.toInt(&ok);
    if (!ok)
        throw UsageError{std::string("--") + name + " needs a whole number, not \"" + str(text) +
                         "\""};
    return n;
}

}  // namespace

void AddMorphOutputOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {"video", "morph: also encode the frames into a video (.mp4, .webm or .gif).", "file"},
        {"fps", "morph: the video's frames per second (default 25).", "N"},
        {"with-ends", "morph: the start and end pictures as the video's first and last frames."},
        {"bounce", "morph: the video plays forward, then back (the turning frame once)."},
        {"no-frames", "morph: write only the video, no BMP frame files (no --prefix then)."},
        {"first", "morph: render only frames K..M of the N (default 1).", "K"},
        {"last", "morph: the last frame to render (default N).", "M"},
    });
}

MorphOutput ParseMorphOutput(const QCommandLineParser& args, std::int32_t frames) {
    MorphOutput out;
    const bool video = args.isSet("video");
    if (!video)
        for (const char* name : kVideoOnly)
            if (args.isSet(name)) throw UsageError{std::string("--") + name + " needs --video"};
    if (args.isSet("no-frames")) {
        if (args.isSet("prefix"))
            throw UsageError{"--no-frames writes no frame files: --prefix has nothing to name"};
    } else {
        if (!args.isSet("prefix")) throw UsageError{"the morph command needs --prefix"};
        out.prefix = str(args.value("prefix"));
    }

    out.first = args.isSet("first") ? wholeNumber(args, "first") : 1;
    out.last = args.isSet("last") ? wholeNumber(args, "last") : frames;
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
        out.video = str(args.value("video"));
        try {
            video::FormatFromPath(out.video);
        } catch (const Error& e) {
            throw UsageError{e.what()};
        }
        if (args.isSet("fps")) out.fps = wholeNumber(args, "fps");
        if (out.fps < 1 || out.fps > 1000)
            throw UsageError{"--fps needs a whole number from 1 to 1000, not " +
                             std::to_string(out.fps)};
        out.withEnds = args.isSet("with-ends");
        out.bounce = args.isSet("bounce");
        // Going back needs the whole way forward.
        if (out.bounce && (out.first != 1 || out.last != frames))
            throw UsageError{"--bounce needs the whole sequence, not a slice"};
    }
    return out;
}

void RejectMorphOutputOptions(const QCommandLineParser& args, const QString& command) {
    auto reject = [&](const char* name) {
        if (args.isSet(name))
            throw UsageError{std::string("--") + name + " is not an option of the " + str(command) +
                             " command"};
    };
    for (const char* name : kValueOptions) reject(name);
    for (const char* name : kFlags) reject(name);
}

}  // namespace zeltra::cli
