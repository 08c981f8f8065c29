/*
 * Moves pictures, pairs and project files between the disk and one Project, and remembers what has
 * been saved. Incoming pictures are read, fitted and decoded first, and handed to ReplacePictures
 * or ReplaceEndPicture last. The saved state is held as two marks: savedPairs_, the serialized
 * bytes of the pair list, and savedEnd_, the history's state at the last save of the end picture.
 * The saving methods set their mark after the write, so a write that throws leaves the work
 * counted as unsaved.
 */
#include "windows/projectfiles.h"

#include <new>

#include "editing/undoablecommands.h"
#include "editing/unsavedwarp.h"
#include "engine/picturefit.h"
#include "imageio/pictureload.h"
#include "model/atomicfile.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/pngencode.h"
#include "model/vectorfile.h"
#include "windows/imageview.h"
#include "windows/localpath.h"

namespace zeltra {

bool IsProjectFile(const std::string& file) { return HasSuffix(file, "zeltra"); }

bool IsSequenceFile(const std::string& file) { return HasSuffix(file, "zeltraseq"); }

bool IsVectorFile(const std::string& file) { return HasSuffix(file, "vek"); }

ProjectFiles::ProjectFiles(Project& project) : project_(project) {}

ProjectFiles::Decoded ProjectFiles::TakeStartPicture(const std::string& file) {
    // Everything that can fail (reading, converting, memory for the buffers
    // and the two pictures) happens before the project or a view changes.
    Project staged;
    Decoded shown;
    try {
        LoadedPicture loaded = LoadPictureWithAlpha(file);
        staged.SetStartImage(std::move(loaded.picture));
        // The alpha beside the picture, widened alike; the end picture is
        // the start's copy, its alpha too.
        if (loaded.alpha) {
            NormalizeWidth(*loaded.alpha);
            // The end gets its copy first, because the next line moves the buffer out of
            // loaded.alpha.
            staged.EndAlpha = std::make_unique<MemoryStream>(*loaded.alpha);
            staged.StartAlpha = std::make_unique<MemoryStream>(std::move(*loaded.alpha));
        }
        shown.start = DecodePicture(*staged.StartBmp);
        shown.end = DecodePicture(*staged.EndBmp);
    } catch (const std::bad_alloc&) {
        // staged and shown are locals, so when memory runs out project_ is still as it was and the
        // caller gets an Error naming the file.
        throw Error("Cannot load picture " + file + ": out of memory");
    }
    // This gives staged away, so both pictures have to be decoded from its buffers before the
    // call.
    ReplacePictures(project_, std::move(staged), file);
    return shown;
}

void ProjectFiles::TakeEndPicture(const std::string& file) {
    LoadedPicture loaded = LoadPictureWithAlpha(file);
    ReplaceEndPicture(
        project_, std::move(loaded.picture), file,
        loaded.alpha ? std::make_unique<MemoryStream>(std::move(*loaded.alpha)) : nullptr);
}

LoadedPicture ProjectFiles::ReadPicture(const std::string& file) const {
    return LoadPictureWithAlpha(file);
}

// The width is rounded up to a multiple of 4 before it is compared: a picture 637 wide gives (637
// + 3) / 4 * 4 = 640 and matches a project 640 wide, while 641 gives 644 and does not. Heights
// must be equal. The size returned is the picture's own, with its width not rounded.
std::optional<QSize> ProjectFiles::ForeignSize(const MemoryStream& picture) const {
    const std::int32_t w = picture.ReadInt32At(kOffWidth);
    const std::int32_t h = picture.ReadInt32At(kOffHeight);
    if ((w + 3) / 4 * 4 == project_.ImgWidth && h == project_.ImgHeight) return std::nullopt;
    return QSize(w, h);
}

void ProjectFiles::TakeEndPicture(const std::string& file, LoadedPicture picture,
                                  std::optional<Fit> fit) {
    // Without a fit, or with a picture that already matches, the buffers go on as they are. The
    // size is tested once, before the picture is replaced: tested again afterwards it would match,
    // and the alpha would stay unfitted.
    if (fit && ForeignSize(picture.picture)) {
        picture.picture = FitPicture(picture.picture, project_.ImgWidth, project_.ImgHeight, *fit);
        if (picture.alpha)
            picture.alpha = FitPicture(*picture.alpha, project_.ImgWidth, project_.ImgHeight, *fit);
    }
    ReplaceEndPicture(
        project_, std::move(picture.picture), file,
        picture.alpha ? std::make_unique<MemoryStream>(std::move(*picture.alpha)) : nullptr);
}

void ProjectFiles::SaveEndPicture(const std::string& file) {
    if (HasSuffix(file, "png")) {
        // A PNG keeps the end picture's transparency, which a BMP cannot.
        const std::uint8_t* pixels = project_.EndBmp->Data() + kBmpHeaderSize;
        AtomicFile out(file);
        // The encoders take bare pixel rows, so the header is skipped in the alpha buffer just as
        // in the picture.
        out.Write(project_.EndAlpha
                      ? EncodePngWithAlpha(pixels, project_.EndAlpha->Data() + kBmpHeaderSize,
                                           project_.ImgWidth, project_.ImgHeight)
                      : EncodePng(pixels, project_.ImgWidth, project_.ImgHeight));
        out.Commit();
    } else {
        SaveBmpBuffer(file, *project_.EndBmp, project_.ImgWidth, project_.ImgHeight);
    }
    // HasUnsavedWarp passes this state on to tell a warp made since from one already written.
    savedEnd_ = project_.history.State();
}

void ProjectFiles::SaveVectors(const std::string& file) {
    SaveVectorFile(file, project_.Pairs);
    MarkPairsSaved();
}

void ProjectFiles::LoadVectors(const std::string& file) {
    // The file's pairs join those already there: they are saved only if
    // those were, or pairs drawn before the load would be lost unasked.
    const bool wasSaved = !HasUnsavedPairs();
    // If this throws part way, the mark below is not reached, so pairs already added count as
    // unsaved.
    LoadPairsFromFile(project_, file);
    if (wasSaved) MarkPairsSaved();
}

// Serializes the whole list on each call and compares bytes, so the cost grows with the number of
// pairs, but no edit has to maintain a flag.
bool ProjectFiles::HasUnsavedPairs() const { return SerializePairs(project_.Pairs) != savedPairs_; }

void ProjectFiles::MarkPairsSaved() { savedPairs_ = SerializePairs(project_.Pairs); }

bool ProjectFiles::HasUnsavedWarp() const {
    return EndPictureHoldsUnsavedWarp(project_, savedEnd_);
}

ProjectFileData ProjectFiles::ProjectData(const PairParameters& newPairs) const {
    ProjectFileData saved;
    saved.startPicture = project_.StartFile;
    saved.endPicture = project_.EndFile;
    saved.newA = newPairs.A;
    saved.newB = newPairs.B;
    saved.newP = newPairs.P;
    saved.pairs = AllPairValues(project_.Pairs);
    // Left out while they are the defaults: such a file stays as before.
    if (project_.Output != OutputSettings{}) saved.output = project_.Output;
    saved.morph = project_.Morph;
    return saved;
}

// savedEnd_ is left alone here: the project file records the end picture's file and not its
// pixels, so an unsaved warp stays unsaved.
void ProjectFiles::SaveProject(const std::string& file, const PairParameters& newPairs) {
    SaveProjectFile(file, ProjectData(newPairs));
    ProjectPath = AbsoluteName(file);
    MarkPairsSaved();
}

void ProjectFiles::TakeProjectPairs(const ProjectFileData& project) {
    project_.FreePairs();
    project_.Pairs = PairListOf(project.pairs);
    // An opened project starts with nothing to undo and nothing unsaved.
    project_.history.Clear();
    // Has to follow the assignment of Pairs, since it takes its bytes from the current list.
    MarkPairsSaved();
}

// EndBmp is null afterwards and SaveEndPicture dereferences it, so no picture may be saved after
// this.
void ProjectFiles::Release() {
    project_.FreePairs();
    project_.StartBmp.reset();
    project_.EndBmp.reset();
}

}  // namespace zeltra
