/*
 * Averages several pictures into one BMP or PNG, each with its own set of line pairs and its own
 * weight. RunAverageCommand checks the options and the output name before it loads a picture. The
 * first picture is then loaded ahead of the others, since its size is the one atSize brings them
 * to. Lines are looked for in the fitted pictures by the face module, or read by
 * linesOfVectorFile. Pictures, lines and weights are joined by index, so the three lists must keep
 * the same order and length. The output is written only once the whole average is in memory.
 */
#include "cli/averagecommand.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <vector>

#include "cli/modules.h"
#include "cli/outputcheck.h"
#include "cli/pictureinput.h"
#include "cli/renderoptions.h"
#include "cli/usageerror.h"
#include "cli/vectorreader.h"
#include "engine/average.h"
#include "engine/picturefit.h"
#include "model/atomicfile.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/pngencode.h"
#include "model/project.h"

namespace zeltra::cli {

namespace {

// Options of the other commands, refused here by name.
const char* const kForeign[] = {"start", "end", "frames", "prefix", "faces", "project", "shape-t",
                                "colour-t", "video", "fps", "first", "last", "with-ends", "bounce",
                                "no-frames", "ease", "shape-ease", "colour-ease", "frame-format",
                                "quality", "dither",
                                // Each picture's largest face is taken.
                                "face"};

bool endsWithPng(const std::string& name) {
    // A shorter name has no four-character ending, and substr would get a wrapped-around start
    // position and throw.
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    // Lower-casing a copy lets "AVG.PNG" pass as well. The lambda takes unsigned char because
    // std::tolower is undefined for negative char values, which bytes of non-ASCII names can be.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".png";
}

bool endsWithBmp(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".bmp";
}

// Gives one weight per picture, in the order of --pictures. Without --weights each counts 1.0;
// otherwise the number of weights must match exactly, so that none is silently paired with the
// wrong picture.
std::vector<double> weightsOf(const CommandLine& args, std::size_t pictures) {
    std::vector<double> weights(pictures, 1.0);
    if (!args.IsSet("weights")) return weights;
    const std::vector<std::string> given = args.Values("weights");
    if (given.size() != pictures)
        throw UsageError{"--weights gives " + std::to_string(given.size()) + " weights for " +
                         std::to_string(pictures) + " pictures"};
    double sum = 0.0;
    for (std::size_t i = 0; i < pictures; ++i) {
        const std::string& text = given[i];
        double w = 0.0;
        const char* end = text.data() + text.size();
        const auto [at, error] = std::from_chars(text.data(), end, w, std::chars_format::general);
        // The whole text must be one number: "1.5x" stops before the end and is refused, as is an
        // empty text. from_chars also reads "inf" and "nan", hence the isfinite test. Zero is
        // allowed for a single picture, so "0 1 1" leaves the first one without weight.
        if (text.empty() || error != std::errc() || at != end || !std::isfinite(w) || w < 0.0)
            throw UsageError{"--weights needs a number of at least 0 for each picture, not \"" +
                             text + "\""};
        weights[i] = w;
        sum += w;
    }
    // The weights must add up to something above zero, so "0 0 0" is refused here although each
    // value passed on its own. A sum that overflows to infinity is refused too.
    if (!(sum > 0.0) || !std::isfinite(sum))
        throw UsageError{"--weights needs at least one weight above 0"};
    return weights;
}

// Picture i at the first picture's size: as it is (once widened), fitted
// when --fit says how, refused otherwise.
MemoryStream atSize(MemoryStream picture, const std::string& name, const MemoryStream& first,
                    const std::string& firstName, const std::optional<Fit>& fit,
                    const FaceFitContext& byFaces) {
    const std::int32_t width = first.ReadInt32At(kOffWidth);
    const std::int32_t height = first.ReadInt32At(kOffHeight);
    const std::int32_t w = picture.ReadInt32At(kOffWidth);
    const std::int32_t h = picture.ReadInt32At(kOffHeight);
    // A face fit runs even when the sizes already agree, because it moves the face and not just
    // the picture's edges. An unset fit compares unequal to Fit::Faces and goes on to the size
    // check.
    if (fit == Fit::Faces) {
        picture = FitToStartSize(std::move(picture), first, name, fit, &byFaces);
    } else if ((w + 3) / 4 * 4 != width || h != height) {
        // The size test rounds the width up to a multiple of 4, as the first picture was already
        // widened: 298 gives (298 + 3) / 4 * 4 = 300 and matches a first picture 300 wide. Only a
        // real difference needs --fit.
        if (!fit)
            throw Error("Cannot average " + name + ": it is " + std::to_string(w) + " x " +
                        std::to_string(h) + " pixels, the first picture " + firstName + " " +
                        std::to_string(width) + " x " + std::to_string(height) +
                        ". Give --fit cover (scale and crop), --fit contain (scale and pad with "
                        "black), --fit stretch or --fit faces (laid by its face onto the first "
                        "picture's) to bring it to the first picture's size");
        picture = FitPicture(picture, width, height, *fit);
    }
    // Done on each path, so a picture that was let through at 298 wide leaves here with the same
    // row width as the first one.
    NormalizeWidth(picture);
    return picture;
}

// Reads a vector file into plain values. The linked list is owned here only: it is freed once its
// values are taken, and in the catch block when reading or copying throws, including the pairs
// read up to then.
std::vector<PairValues> linesOfVectorFile(const std::string& path) {
    RadaVektoru* head = nullptr;
    try {
        ReadVectorFile(path, head);
        std::vector<PairValues> lines = AllPairValues(head);
        FreePairList(head);
        return lines;
    } catch (...) {
        FreePairList(head);
        throw;
    }
}

}  // namespace

void AddAverageOptions(CommandLine& line) {
    line.Add({
        {{"pictures"}, "average: the pictures to average (the first sets the size).", "file", true},
        {{"weights"},
         "average: how much each picture counts, one number of at least 0 each (default 1).",
         "w",
         true},
    });
}

int RunAverageCommand(const CommandLine& args, int threads, const StageProgressFn& progress) {
    // An option of another command is reported instead of being ignored. IsSet is false for a name
    // the parser was never given, so the list may hold such names.
    for (const char* name : kForeign)
        if (args.IsSet(name))
            throw UsageError{std::string("--") + name + " is not an option of the average command"};
    if (!args.IsSet("pictures")) throw UsageError{"the average command needs --pictures"};
    if (!args.IsSet("out")) throw UsageError{"the average command needs --out"};
    const bool faces = args.IsSet("auto-faces");
    // Equal flags mean both or neither were given; exactly one source of lines must be chosen.
    if (faces == args.IsSet("vectors"))
        throw UsageError{
            "the average command needs either --auto-faces or --vectors (the lines "
            "of each picture come from one of them)"};
    const std::vector<std::string> names = args.Values("pictures");
    const std::vector<std::string> vectors =
        faces ? std::vector<std::string>{} : args.Values("vectors");
    if (!faces && vectors.size() != names.size())
        throw UsageError{"--vectors names " + std::to_string(vectors.size()) + " files for " +
                         std::to_string(names.size()) +
                         " pictures: one vector file for each picture, in the same order"};
    // The parser accepts an empty text as a list value, as in "--pictures=", so empty names are
    // caught here before one is opened.
    for (const auto* list : {&names, &vectors})
        for (const std::string& name : *list)
            if (name.empty())
                throw UsageError{"--pictures and --vectors need file names, not empty texts"};
    const std::vector<double> weights = weightsOf(args, names.size());
    // Value returns the last --out when it is repeated, while --pictures and --vectors collect
    // each value given.
    const std::string out = args.Value("out");
    if (!endsWithPng(out) && !endsWithBmp(out))
        throw UsageError{"--out needs a name ending in .bmp or .png, not \"" + out + "\""};
    const std::optional<Fit> fit = ParseFit(args);
    const OutputSettings settings = ParseRenderOptions(args, {});

    // The output before any work: it can be made and replaces no input.
    CheckCanCreate(out);
    // Each input carries the option it came from. Vector files are included, so the output cannot
    // replace one of them either.
    std::vector<NamedInput> inputs;
    for (const std::string& name : names) inputs.emplace_back("--pictures", name);
    for (const std::string& name : vectors) inputs.emplace_back("--vectors", name);
    RefuseOutputOverInput(out, inputs);

    std::vector<MemoryStream> pictures;
    // With room for all the pictures up front, push_back never moves the ones already stored, and
    // pictures.front() keeps its address while later pictures are fitted to it.
    pictures.reserve(names.size());
    // Each picture laid by its face onto the first picture's face.
    FaceFitContext byFaces;
    // names[0] exists: --pictures is set, and a list option is only recorded together with a
    // value.
    byFaces.startName = names[0];
    byFaces.threads = static_cast<unsigned>(threads);
    // Makes a percentage callback that reports under a fixed label. It holds a reference to
    // progress, so it must not outlive this call. It always returns true; a run is stopped by
    // progress throwing.
    const auto stage = [&progress](const char* label) {
        return [&progress, label](int percent) {
            if (progress) progress(label, percent);
            return true;
        };
    };
    byFaces.loadProgress = stage("face model");
    byFaces.findProgress = stage("faces to fit");
    byFaces.note = [](const std::string& text) {
        std::fprintf(stderr, "zeltra-batch: %s\n", text.c_str());
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        try {
            MemoryStream picture = LoadInputPicture(names[i]);
            // The first picture is widened before its size is used, so the others are compared
            // with the final width.
            if (i == 0)
                NormalizeWidth(picture);
            else
                picture =
                    atSize(std::move(picture), names[i], pictures.front(), names[0], fit, byFaces);
            pictures.push_back(std::move(picture));
        } catch (const std::bad_alloc&) {
            // Running out of memory is turned into an error that names the picture; other
            // exceptions pass through unchanged.
            throw PictureError(names[i], "out of memory");
        }
        // Counts finished pictures: with three of them it reports 33, 66 and 100.
        if (progress) progress("pictures", static_cast<int>(100 * (i + 1) / names.size()));
    }
    const std::int32_t width = pictures.front().ReadInt32At(kOffWidth);
    const std::int32_t height = pictures.front().ReadInt32At(kOffHeight);

    std::vector<std::vector<PairValues>> lines;
    if (faces) {
        FaceLinesRequest request;
        // The request holds pointers into pictures, which must not change from here on; the
        // average below points into it as well.
        for (const MemoryStream& picture : pictures) request.pictures.push_back(&picture);
        request.names = names;
        request.width = width;
        request.height = height;
        request.A = kNewPairA;
        request.B = kNewPairB;
        request.P = kNewPairP;
        request.threads = static_cast<unsigned>(threads);
        request.loadProgress = stage("face model");
        request.findProgress = stage("faces");
        lines = FaceLinesThroughModule(request);
    } else {
        for (const std::string& path : vectors) lines.push_back(linesOfVectorFile(path));
        // Pairs are matched by position across the pictures, so each file must hold as many as the
        // first. Only the number can be checked here, not whether the order agrees.
        for (std::size_t i = 1; i < lines.size(); ++i)
            if (lines[i].size() != lines[0].size())
                throw Error("Cannot average by " + vectors[i] + ": it holds " +
                            std::to_string(lines[i].size()) + " line pairs, " + vectors[0] + " " +
                            std::to_string(lines[0].size()) +
                            ": every picture needs the same pairs in the same order");
    }

    std::vector<AveragedPicture> averaged;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        averaged.push_back({&pictures[i], lines[i], weights[i]});
    EngineOptions options;
    options.threads = threads;
    options.edges = settings.edges;
    options.sampling = settings.sampling;
    const std::string count = std::to_string(pictures.size());
    MemoryStream average;
    try {
        average =
            AveragePictures(averaged, width, height, options, [&](std::size_t i, int percent) {
                // The index starts at 0 and the label at 1, so index 2 of 10 reads "picture 3/10".
                if (progress) progress("picture " + std::to_string(i + 1) + "/" + count, percent);
            });
    } catch (const std::bad_alloc&) {
        throw Error("Cannot average into " + out + ": out of memory");
    }
    if (progress) progress("writing", 100);
    if (endsWithPng(out)) {
        AtomicFile file(out);
        // The encoder gets the pixels behind the BMP header. Commit comes last, so it is not
        // reached if encoding or writing throws.
        file.Write(EncodePng(average.Data() + kBmpHeaderSize, width, height));
        file.Commit();
    } else {
        SaveBmpBuffer(out, average, width, height);
    }
    return 0;
}

}  // namespace zeltra::cli
