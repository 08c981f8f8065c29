/*
 * Declares the rendering options and turns what the user gave into output settings, frame times
 * and a choice of fit. Help texts and error messages take the accepted names from the same
 * functions, so they cannot drift apart. Settings are laid over a base: an option that was not
 * given leaves the base's value alone, which lets a project's settings show through. A bad value
 * leaves as UsageError quoting the user's text.
 */
#include "cli/renderoptions.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "cli/usageerror.h"

namespace zeltra::cli {

namespace {

// Reads an option whose value is one of a fixed set of names. `out` is written only for a known
// name: an option not given leaves it as it was, and an unknown one throws with the list from
// `names`.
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

// A decimal number as the user wrote it (no blanks, no hex), within
// -100..100, where a position along the lines still means something.
std::optional<float> position(const std::string& text) {
    float v = 0.0f;
    const char* end = text.data() + text.size();
    // from_chars ignores the locale and takes neither leading blanks nor a plus sign. It does take
    // an exponent, so "1e1" is 10.
    const auto [at, error] = std::from_chars(text.data(), end, v, std::chars_format::general);
    // The whole text must be used up: "1.5x" stops at the x and is refused. "nan" and "inf" are
    // numbers to from_chars, so they are caught by isfinite; NaN would pass both range
    // comparisons. The limits themselves are allowed.
    if (text.empty() || error != std::errc() || at != end || !std::isfinite(v) || v < -100.0f ||
        v > 100.0f)
        return std::nullopt;
    return v;
}

// An option not given leaves `out` as it was, so an empty optional goes on meaning that no time
// was asked for.
void frameTime(const CommandLine& args, const char* option, std::optional<float>& out) {
    if (!args.IsSet(option)) return;
    const std::string text = args.Value(option);
    out = position(text);
    if (!out)
        throw UsageError{std::string("--") + option + " needs a number from -100 to 100, not \"" +
                         text + "\""};
}

}  // namespace

void AddRenderOptions(CommandLine& line) {
    // An entry with a value name takes a value; --match-colours has none and is read with IsSet
    // alone. The entries that list names build them at run time, so a name added to the model
    // shows up here by itself.
    line.Add({
        {{"project"},
         "Pictures, pairs and output settings from a project file; options given win "
         "(sequence: one for each step).",
         "file",
         true},
        {{"fit"},
         "An end picture of another size: scaled to cover and cropped, scaled to fit and "
         "padded, stretched, or (faces, at any size) laid by its face onto the start "
         "picture's face: scaled, turned and moved, its edges blurred on past the picture.",
         FitNames()},
        {{"edges"},
         "Points mapped off the picture: black, or the nearest edge pixel (default black).",
         EdgesNames()},
        {{"sampling"}, "How pictures are read between pixels (default nearest).", SamplingNames()},
        {{"ease"},
         "morph: frames evenly spaced in t, or eased in and out (default linear).",
         EaseNames()},
        {{"shape-ease"}, "morph: the lines' own easing (default: --ease).", EaseNames()},
        {{"colour-ease"}, "morph: the colours' own easing (default: --ease).", EaseNames()},
        {{"shape-t"},
         "morph, warp: one frame with the lines at T (0 the start's, 1 the end's; beyond "
         "exaggerates).",
         "T"},
        {{"colour-t"},
         "morph, warp: one frame with the colours at T (0 the start's, 1 the end's; clamped).",
         "T"},
        {{"frame-format"}, "morph: the frame files' format (default bmp).", FrameFormatNames()},
        {{"quality"},
         "morph: the video's constant-quality factor, 1 (best) to 51 (smallest); default 20 "
         "for .mp4, 31 for .webm.",
         "N"},
        {{"dither"}, "morph: how a GIF spreads its colours (default none).", DitherNames()},
        {{"match-colours"},
         "morph: the two pictures' colours (their faces', where found) met halfway in the "
         "frames in between."},
    });
}

// Takes `base` by value and returns the changed copy, so the caller's settings stay as they are
// even when a later option throws.
OutputSettings ParseRenderOptions(const CommandLine& args, OutputSettings base) {
    named(args, "edges", EdgesNamed, EdgesNames, base.edges);
    named(args, "sampling", SamplingNamed, SamplingNames, base.sampling);
    named(args, "ease", EaseNamed, EaseNames, base.ease);
    // Set only when given: --ease alone does not replace an easing of the lines that the base
    // already holds. The same goes for the colours below.
    if (args.IsSet("shape-ease")) {
        // The initial value is never seen, as named either overwrites it or throws.
        Ease e = Ease::Linear;
        named(args, "shape-ease", EaseNamed, EaseNames, e);
        base.shapeEase = e;
    }
    if (args.IsSet("colour-ease")) {
        Ease e = Ease::Linear;
        named(args, "colour-ease", EaseNamed, EaseNames, e);
        base.colourEase = e;
    }
    named(args, "frame-format", FrameFormatNamed, FrameFormatNames, base.frameFormat);
    named(args, "dither", DitherNamed, DitherNames, base.dither);
    if (args.IsSet("quality")) {
        const std::string text = args.Value("quality");
        int n = 0;
        // Text that is no whole number and a number out of range end in the same message. Both
        // limits are allowed values.
        if (!ParseWholeNumber(text, n) || n < kMinQuality || n > kMaxQuality)
            throw UsageError{"--quality needs a whole number from " + std::to_string(kMinQuality) +
                             " to " + std::to_string(kMaxQuality) + ", not \"" + text + "\""};
        base.quality = n;
    }
    // A switch that can only turn the matching on: a project that has it set keeps it, and no
    // option here turns it off.
    if (args.IsSet("match-colours")) base.matchColours = true;
    return base;
}

// Each time is stored on its own, so one may be given without the other; the other then stays as
// the job had it.
void ParseFrameTimes(const CommandLine& args, MorphJob& job) {
    frameTime(args, "shape-t", job.shapeT);
    frameTime(args, "colour-t", job.colourT);
}

// Looks only at whether the options were given, not at their values, so it can be asked before
// ParseFrameTimes.
bool HasFrameTimes(const CommandLine& args) {
    return args.IsSet("shape-t") || args.IsSet("colour-t");
}

// nullopt means that the user chose nothing, which FitToStartSize answers with an error when the
// sizes differ. It is therefore kept apart from Cover, the placeholder below that named
// overwrites.
std::optional<Fit> ParseFit(const CommandLine& args) {
    if (!args.IsSet("fit")) return std::nullopt;
    Fit fit = Fit::Cover;
    named(args, "fit", FitNamed, FitNames, fit);
    return fit;
}

void RejectMorphRenderOptions(const CommandLine& args, const std::string& command) {
    // A new option that only a morph takes must be added here too, or the other command will
    // accept it and say nothing. The first one found is reported.
    for (const char* name : {"ease", "shape-ease", "colour-ease", "frame-format", "quality",
                             "dither", "match-colours"})
        if (args.IsSet(name))
            throw UsageError{std::string("--") + name + " is not an option of the " + command +
                             " command"};
}

}  // namespace zeltra::cli
