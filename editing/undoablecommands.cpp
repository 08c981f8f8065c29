/*
 * Carries out changes to whole pictures or many pairs as single history steps. Each command first
 * prepares the new content apart from the project and then hands an edit to History::Do, which
 * makes the change. A warp that has already written the end picture goes the other way round:
 * RecordWarp puts the earlier picture back first and lets the history do the change. Pictures are
 * mostly moved from hand to hand, so a stream passed in is used up by the call.
 */
#include "editing/undoablecommands.h"

#include "engine/warprun.h"
#include "model/bmpimage.h"
#include "model/projectedits.h"
#include "model/transform.h"
#include "model/vectorfile.h"

namespace zeltra {

void TurnProject(Project& project, Turn turn) {
    if (!project.HasImages()) return;
    struct Kind {
        ProjectCommand forward;
        ProjectCommand inverse;
        const char* name;
    };
    // Indexed by the value of Turn, so the rows must stay in the order of that enum. The two
    // rotations undo each other, and each flip is its own inverse.
    static constexpr Kind kinds[] = {
        {&RotateClockwise, &RotateCounterClockwise, edit_names::kRotateClockwise},
        {&RotateCounterClockwise, &RotateClockwise, edit_names::kRotateCounterClockwise},
        {&FlipHorizontally, &FlipHorizontally, edit_names::kFlipHorizontally},
        {&FlipVertically, &FlipVertically, edit_names::kFlipVertically},
    };
    const Kind& k = kinds[static_cast<int>(turn)];
    project.history.Do(project, Transform(k.name, k.forward, k.inverse));
}

int LoadPairsFromFile(Project& project, const std::string& path) {
    // Read into a list of their own; the history puts them at the head.
    RadaVektoru* loaded = nullptr;
    // Holds a reference to the pointer, not its value, so it frees the list that LoadVectorFile
    // has built by the time the function is left, by return or by exception.
    struct Free {
        RadaVektoru*& list;
        ~Free() { FreePairList(list); }
    } free{loaded};
    // Copies the values out of the list, so the recorded edit does not depend on nodes that are
    // freed on return. An empty list records no step.
    const auto add = [&] {
        std::vector<PairValues> pairs = AllPairValues(loaded);
        const int added = static_cast<int>(pairs.size());
        if (added > 0) project.history.Do(project, PairsLoading(std::move(pairs)));
        return added;
    };
    try {
        LoadVectorFile(path, loaded);
    } catch (...) {
        // A cut file keeps its complete records; they can be taken back too.
        add();
        throw;
    }
    return add();
}

int AddPairs(Project& project, std::vector<PairValues> pairs, std::string name) {
    // Counted before the vector is moved into the edit.
    const int added = static_cast<int>(pairs.size());
    if (added > 0) project.history.Do(project, PairsLoading(std::move(pairs), std::move(name)));
    return added;
}

void WarpProject(Project& project, const ProgressFn& progress) {
    if (!project.HasImages() || project.Pairs == nullptr) return;
    MemoryStream before;
    // The warp overwrites the end picture in place, so its earlier content has to be kept before
    // the run; RecordWarp needs it for the undo.
    before.Assign(*project.EndBmp);
    RunWarp(project, progress);
    RecordWarp(project, std::move(before));
}

void RecordWarp(Project& project, MemoryStream endBefore) {
    // The warp wrote the end picture in place: the picture it made goes to
    // the edit and the one before comes back, and the history does the
    // change as it does again after an undo.
    Pictures warped;
    // The warped stream must leave EndBmp before `endBefore` is moved in, or the result of the
    // warp would be overwritten.
    warped.end = std::make_unique<MemoryStream>(std::move(*project.EndBmp));
    warped.endFile = project.EndFile;
    *project.EndBmp = std::move(endBefore);
    project.history.Do(project, EndPictureReplacement(edit_names::kWarp, std::move(warped)));
}

namespace {

// A new end picture made from the project's own, under the same file name.
void replaceEnd(Project& project, const char* name, MemoryStream picture,
                std::unique_ptr<MemoryStream> alpha) {
    Pictures replacement;
    replacement.end = std::make_unique<MemoryStream>(std::move(picture));
    replacement.endAlpha = std::move(alpha);
    replacement.endFile = project.EndFile;
    project.history.Do(project, EndPictureReplacement(name, std::move(replacement)));
}

}  // namespace

void ApplyWarp(Project& project, MemoryStream warped, std::unique_ptr<MemoryStream> alpha) {
    replaceEnd(project, edit_names::kWarp, std::move(warped), std::move(alpha));
}

void AlignEndPicture(Project& project, MemoryStream aligned, std::unique_ptr<MemoryStream> alpha) {
    replaceEnd(project, edit_names::kAlignEnd, std::move(aligned), std::move(alpha));
}

void ReplacePictures(Project& project, Project&& staged, const std::string& file) {
    // Filled by position: the two pictures, their alpha pictures, the size, then the two file
    // names. Both names are `file`, and `staged` is left without its pictures.
    Pictures next{std::move(staged.StartBmp),
                  std::move(staged.EndBmp),
                  std::move(staged.StartAlpha),
                  std::move(staged.EndAlpha),
                  staged.ImgWidth,
                  staged.ImgHeight,
                  file,
                  file};
    project.history.Do(project, PicturesReplacement(edit_names::kLoadStart, std::move(next)));
}

void ReplaceEndPicture(Project& project, MemoryStream loaded, const std::string& file,
                       std::unique_ptr<MemoryStream> alpha) {
    Pictures next;
    // The fitting is done before anything is recorded, so an error thrown here leaves the history
    // without a new step.
    next.end = std::make_unique<MemoryStream>(project.FitEndImage(std::move(loaded), file));
    if (alpha) NormalizeWidth(*alpha);
    next.endAlpha = std::move(alpha);
    next.endFile = file;
    project.history.Do(project, EndPictureReplacement(edit_names::kLoadEnd, std::move(next)));
}

}  // namespace zeltra
