/*
 * Replaces a project's pictures and manages the lifetime of its pair list and pending vektors. A
 * new picture is normalised and size-checked while it is still outside the project, and the
 * members change only afterwards, so a refused picture leaves everything as it was. Replacing a
 * picture also drops its alpha, which belonged to the old pixels.
 */
#include "model/project.h"

#include "model/bmpimage.h"
#include "model/error.h"

namespace zeltra {

Project::~Project() {
    // While the dialog for one pair is open Pairs is not the head; the whole
    // list hangs from SavedPairs then.
    if (Mode == emPairParams && SavedPairs != nullptr) Pairs = SavedPairs;
    FreePairs();
}

// Walks from Pairs and ignores SavedPairs, so Pairs must be the head again first, as the
// destructor sees to.
void Project::FreePairs() { FreePairList(Pairs); }

// The unique_ptrs own the two vektors; NewStartVec and NewEndVec only borrow them, so
// FreePendingPair has to null them as well.
void Project::MakePendingPair(souradnice at) {
    pendingStart_ = std::make_unique<vektor>(at, at);
    pendingEnd_ = std::make_unique<vektor>(at, at);
    NewStartVec = pendingStart_.get();
    NewEndVec = pendingEnd_.get();
}

void Project::FreePendingPair() {
    pendingStart_.reset();
    pendingEnd_.reset();
    NewStartVec = nullptr;
    NewEndVec = nullptr;
}

void Project::SetStartImage(MemoryStream loaded) {
    NormalizeWidth(loaded);
    auto start = std::make_unique<MemoryStream>(std::move(loaded));
    auto end = std::make_unique<MemoryStream>();
    end->Assign(*start);
    const std::int32_t w = start->ReadInt32At(kOffWidth);
    const std::int32_t h = start->ReadInt32At(kOffHeight);
    // The allocations and the copy are done by now, so running out of memory there leaves the old
    // pictures and size in place.
    StartBmp = std::move(start);
    EndBmp = std::move(end);
    StartAlpha.reset();
    EndAlpha.reset();
    ImgWidth = w;
    ImgHeight = h;
}

namespace {

// Refuses an end image whose size differs from the start image's.
void requireSameSize(std::int32_t w, std::int32_t h, std::int32_t startW, std::int32_t startH,
                     const std::string& name) {
    if (w != startW || h != startH)
        throw Error("Cannot use " + name + " as the end image: it is " + std::to_string(w) + " x " +
                    std::to_string(h) + " pixels (after widening to a multiple of 4), " +
                    "the start image is " + std::to_string(startW) + " x " +
                    std::to_string(startH) + "; both images must have the same size");
}

}  // namespace

MemoryStream Project::FitEndImage(MemoryStream loaded, const std::string& name) const {
    NormalizeWidth(loaded);
    requireSameSize(loaded.ReadInt32At(kOffWidth), loaded.ReadInt32At(kOffHeight), ImgWidth,
                    ImgHeight, name);
    return loaded;
}

MemoryStream Project::SetEndImage(MemoryStream loaded, const std::string& name) {
    MemoryStream fitted = FitEndImage(std::move(loaded), name);
    // The end image must already exist, because its content is moved out and refilled while the
    // MemoryStream object itself stays the same.
    MemoryStream replaced = std::move(*EndBmp);
    *EndBmp = std::move(fitted);
    EndAlpha.reset();
    return replaced;
}

void Project::SetImages(MemoryStream start, MemoryStream end, const std::string& endName) {
    NormalizeWidth(start);
    NormalizeWidth(end);
    const std::int32_t w = start.ReadInt32At(kOffWidth);
    const std::int32_t h = start.ReadInt32At(kOffHeight);
    // ImgWidth and ImgHeight still describe the old pictures here, so the new start image's own
    // size is the measure.
    requireSameSize(end.ReadInt32At(kOffWidth), end.ReadInt32At(kOffHeight), w, h, endName);
    auto startBmp = std::make_unique<MemoryStream>(std::move(start));
    auto endBmp = std::make_unique<MemoryStream>(std::move(end));
    StartBmp = std::move(startBmp);
    EndBmp = std::move(endBmp);
    StartAlpha.reset();
    EndAlpha.reset();
    ImgWidth = w;
    ImgHeight = h;
}

void Project::CheckBuffers() const {
    const std::size_t need = kBmpHeaderSize + 3 * static_cast<std::size_t>(ImgWidth) *
                                                  static_cast<std::size_t>(ImgHeight);
    // A 4 x 2 picture needs 24 bytes after the header. The size tests come first: without pictures
    // the width is 0, and the null buffers are not dereferenced.
    if (ImgWidth <= 0 || ImgHeight <= 0 || StartBmp->Size() < need || EndBmp->Size() < need)
        throw Error("The image buffers do not hold " + std::to_string(ImgWidth) + " x " +
                    std::to_string(ImgHeight) + " pixels");
}

}  // namespace zeltra
