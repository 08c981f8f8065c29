/*
 * Turns a picture file into the BMP layout the engine works on and brings an end picture to the
 * start picture's size. A file already in that layout is read directly; one whose head says
 * otherwise goes through the picture module, so the module is needed only for foreign files.
 * FitToStartSize then returns the picture unchanged, scales it, lays it by its face, or refuses
 * it. Wherever a picture has an alpha picture, both go through the same geometry so that they stay
 * aligned.
 */
#include "cli/pictureinput.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "cli/modules.h"
#include "engine/picturefit.h"
#include "engine/pictureplacement.h"
#include "model/atomicfile.h"
#include "model/bmpimage.h"
#include "model/bytereader.h"
#include "model/error.h"
#include "model/picturelimits.h"

namespace zeltra::cli {

namespace {

// Thrown from the head check of a file that is not in the own layout.
struct OtherKind {};

// The picture module's loader, its warning told on standard error.
MemoryStream throughModule(const std::string& path, std::optional<MemoryStream>* alpha) {
    // Two forms of the loader: a null `alpha` asks for the picture alone, otherwise its
    // transparency is handed back through the pointer. The warning goes to standard error and does
    // not fail the load.
    std::string warning;
    MemoryStream bmp = alpha != nullptr ? LoadPictureThroughModule(path, warning, *alpha)
                                        : LoadPictureThroughModule(path, warning);
    if (!warning.empty()) std::fprintf(stderr, "zeltra-batch: warning: %s\n", warning.c_str());
    return bmp;
}

// Whether the head announces the own layout: "BM", a 40-byte info header,
// 24 bits, no compression, pixels at 54, bottom-up rows.
bool ownLayout(std::span<const std::uint8_t> head) {
    // The size is tested first, as every later test reads inside the header. A top-down BMP has a
    // negative height and so counts as foreign, which sends it to the converter.
    return head.size() >= kBmpHeaderSize && head[0] == 'B' && head[1] == 'M' &&
           LittleI32(head, 10) == static_cast<std::int32_t>(kBmpHeaderSize) &&
           LittleI32(head, 14) == 40 && (head[28] | head[29] << 8) == 24 &&
           LittleI32(head, 30) == 0 && LittleI32(head, kOffHeight) > 0;
}

// Tries the direct way first and falls back to the module. Failures of the direct way leave as
// PictureError naming the path, whichever step they come from.
MemoryStream loadInput(const std::string& path, std::optional<MemoryStream>* alpha) {
    std::vector<std::uint8_t> bytes;
    try {
        // The callback judges the file by its head and leaves the read by throwing: OtherKind
        // leads to the module below, while a picture with too many pixels is refused at once.
        bytes = ReadWholeFile(path, kMaxPictureFileBytes,
                              [&](std::span<const std::uint8_t> head, std::uint64_t) {
                                  if (!ownLayout(head)) throw OtherKind{};
                                  const std::int64_t w = LittleI32(head, kOffWidth);
                                  const std::int64_t h = LittleI32(head, kOffHeight);
                                  if (!WithinPictureLimits(w, h, kMaxPixels))
                                      throw PictureError(path, PictureTooLarge(w, h));
                              });
    } catch (const OtherKind&) {
        return throughModule(path, alpha);
    } catch (const FileTooLarge&) {
        throw PictureError(path, PictureFileTooLarge());
    } catch (const std::bad_alloc&) {
        throw PictureError(path, "out of memory");
    }
    // The head only announced the layout; the whole content is judged here before anything relies
    // on it.
    const BmpInspection look = InspectBmp(bytes);
    switch (look.kind) {
        case BmpInspection::Canonical:
            // The bytes become the picture as they are, with no conversion. `alpha` stays empty,
            // since a 24-bit picture has no transparency.
            return MemoryStream(std::move(bytes));
        case BmpInspection::Refused:
            throw PictureError(path, look.problem);
        case BmpInspection::Foreign:
            break;
    }
    // Changed since its head was read: the converter judges it.
    return throughModule(path, alpha);
}

}  // namespace

MemoryStream LoadInputPicture(const std::string& path) { return loadInput(path, nullptr); }

MemoryStream LoadInputPicture(const std::string& path, std::optional<MemoryStream>& alpha) {
    // Cleared first, because the direct way never touches it and a value left from an earlier
    // picture would otherwise be taken for this one's.
    alpha.reset();
    return loadInput(path, &alpha);
}

namespace {

// The map that lays `picture`'s face onto the face of `start`.
Similarity faceFit(const MemoryStream& picture, const MemoryStream& start, const std::string& name,
                   const FaceFitContext& context) {
    // Only pointers to the two pictures go into the request, so both must stay alive until the
    // call returns. The sizes are read from the pictures' own headers.
    FaceFitRequest request;
    request.start = &start;
    request.startWidth = start.ReadInt32At(kOffWidth);
    request.startHeight = start.ReadInt32At(kOffHeight);
    request.end = &picture;
    request.endWidth = picture.ReadInt32At(kOffWidth);
    request.endHeight = picture.ReadInt32At(kOffHeight);
    request.startName = context.startName;
    request.endName = name;
    request.startFace = context.startFace;
    request.endFace = context.endFace;
    request.threads = context.threads;
    request.loadProgress = context.loadProgress;
    request.findProgress = context.findProgress;
    request.note = context.note;
    return FitByFacesThroughModule(request);
}

}  // namespace

MemoryStream FitToStartSize(MemoryStream picture, const MemoryStream& start,
                            const std::string& name, std::optional<Fit> fit,
                            const FaceFitContext* byFaces) {
    // Stays empty, so the overload below skips its alpha steps.
    std::optional<MemoryStream> none;
    return FitToStartSize(std::move(picture), none, start, name, fit, byFaces);
}

MemoryStream FitToStartSize(MemoryStream picture, std::optional<MemoryStream>& alpha,
                            const MemoryStream& start, const std::string& name,
                            std::optional<Fit> fit, const FaceFitContext* byFaces) {
    const std::int32_t w = start.ReadInt32At(kOffWidth);
    const std::int32_t h = start.ReadInt32At(kOffHeight);
    // Comes before the comparison of sizes: a picture of the right size is still moved, since its
    // face may stand elsewhere.
    if (fit == Fit::Faces) {
        if (byFaces == nullptr) throw Error("Cannot fit " + name + " by the faces here");
        // The map is found on the picture and used for its alpha too; a separate search on the
        // alpha could not give the same placement.
        const Similarity map = faceFit(picture, start, name, *byFaces);
        if (alpha) alpha = PlacePicture(*alpha, w, h, map);
        return PlacePicture(picture, w, h, map);
    }
    // The start's width must already be a multiple of 4, as the rounded width can equal nothing
    // else. With a start 104 wide, an end picture 101 wide passes, (101 + 3) / 4 * 4 = 104, and
    // one 100 wide does not. A picture that passes is returned at its own width, so widening it is
    // left to the caller.
    const std::int32_t ew = picture.ReadInt32At(kOffWidth);
    const std::int32_t eh = picture.ReadInt32At(kOffHeight);
    // Widening to a multiple of 4 is no difference in size.
    if ((ew + 3) / 4 * 4 == w && eh == h) return picture;
    // Without a choice of fit a different size is an error, never a silent scaling.
    if (!fit)
        throw Error("Cannot use " + name + " as the end picture: it is " + std::to_string(ew) +
                    " x " + std::to_string(eh) + " pixels, the start picture " + std::to_string(w) +
                    " x " + std::to_string(h) +
                    ". Give --fit cover (scale and crop), --fit contain (scale and pad "
                    "with black), --fit stretch or --fit faces (laid by its face onto the start "
                    "picture's) to bring it to the start picture's size");
    // The alpha is fitted before the picture but with the same size and mode, so the order does
    // not matter, only that both are done.
    if (alpha) alpha = FitPicture(*alpha, w, h, *fit);
    return FitPicture(picture, w, h, *fit);
}

}  // namespace zeltra::cli
