#include "cli/renderoptions.h"

#include "cli/usageerror.h"

namespace zeltra::cli {

namespace {

template <class E>
void named(const CommandLine& args, const char* option,
           std::optional<E> (*byName)(std::string_view), std::string (*names)(), E& out) {
    if (!args.IsSet(option)) return;
    const std::string text = args.Value(option);
    const std::optional<E> v = byName(text);
    if (!v)
        throw UsageError{std::string("--") + option + " takes " + names() + ", not \"" + text +
                         "\""};
    out = *v;
}

}  // namespace

void AddRenderOptions(CommandLine& line) {
    line.Add({
        {{"project"},
         "Pictures, pairs and output settings from a project file; options given win.",
         "file"},
        {{"fit"},
         "An end picture of another size: scaled to cover and cropped, scaled to fit and "
         "padded, or stretched.",
         FitNames()},
        {{"edges"},
         "Points mapped off the picture: black, or the nearest edge pixel (default black).",
         EdgesNames()},
        {{"sampling"}, "How pictures are read between pixels (default nearest).", SamplingNames()},
        {{"ease"},
         "morph: frames evenly spaced in t, or eased in and out (default linear).",
         EaseNames()},
        {{"frame-format"}, "morph: the frame files' format (default bmp).", FrameFormatNames()},
        {{"quality"},
         "morph: the video's constant-quality factor, 1 (best) to 51 (smallest); default 20 "
         "for .mp4, 31 for .webm.",
         "N"},
        {{"dither"}, "morph: how a GIF spreads its colours (default none).", DitherNames()},
    });
}

OutputSettings ParseRenderOptions(const CommandLine& args, OutputSettings base) {
    named(args, "edges", EdgesNamed, EdgesNames, base.edges);
    named(args, "sampling", SamplingNamed, SamplingNames, base.sampling);
    named(args, "ease", EaseNamed, EaseNames, base.ease);
    named(args, "frame-format", FrameFormatNamed, FrameFormatNames, base.frameFormat);
    named(args, "dither", DitherNamed, DitherNames, base.dither);
    if (args.IsSet("quality")) {
        const std::string text = args.Value("quality");
        int n = 0;
        if (!ParseWholeNumber(text, n) || n < kMinQuality || n > kMaxQuality)
            throw UsageError{"--quality needs a whole number from " + std::to_string(kMinQuality) +
                             " to " + std::to_string(kMaxQuality) + ", not \"" + text + "\""};
        base.quality = n;
    }
    return base;
}

std::optional<Fit> ParseFit(const CommandLine& args) {
    if (!args.IsSet("fit")) return std::nullopt;
    Fit fit = Fit::Cover;
    named(args, "fit", FitNamed, FitNames, fit);
    return fit;
}

void RejectMorphRenderOptions(const CommandLine& args, const std::string& command) {
    for (const char* name : {"ease", "frame-format", "quality", "dither"})
        if (args.IsSet(name))
            throw UsageError{std::string("--") + name + " is not an option of the " + command +
                             " command"};
}

}  // namespace zeltra::cli
