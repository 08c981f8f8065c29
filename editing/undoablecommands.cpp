/*
 * Runs the commands that change pictures or many pairs and hands each result to the project's
 * history. What the step needs for going back is saved before the project is overwritten, and
 * Record comes last, so a command that throws midway records no step. Loading pairs is the
 * exception: it also records the pairs that arrived before a failure.
 */
#include "editing/undoablecommands.h"

#include "engine/warprun.h"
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
    // Indexed by the value of Turn, so the rows must keep the enum's order: CounterClockwise is 1
    // and takes the second row, undone by RotateClockwise. A flip is its own inverse.
    static constexpr Kind kinds[] = {
        {&RotateClockwise, &RotateCounterClockwise, edit_names::kRotateClockwise},
        {&RotateCounterClockwise, &RotateClockwise, edit_names::kRotateCounterClockwise},
        {&FlipHorizontally, &FlipHorizontally, edit_names::kFlipHorizontally},
        {&FlipVertically, &FlipVertically, edit_names::kFlipVertically},
    };
    const Kind& k = kinds[static_cast<int>(turn)];
    std::vector<PairValues> before = AllPairValues(project.Pairs);
    k.forward(project);
    project.history.Record(Transformed(k.name, k.forward, k.inverse, std::move(before)));
}

int LoadPairsFromFile(Project& project, const std::string& path) {
    // Counted up front because a throw loses the return value: 5 pairs before and 8 after the
    // failure mean 3 were added.
    const int had = CountPairs(project.Pairs);
    try {
        const int added = LoadVectorFile(path, project.Pairs);
        if (added > 0) project.history.Record(PairsLoaded(project, added));
        return added;
    } catch (...) {
        // A cut file keeps its complete records; they can be taken back too.
        const int added = CountPairs(project.Pairs) - had;
        if (added > 0) project.history.Record(PairsLoaded(project, added));
        throw;
    }
}

void WarpProject(Project& project, const ProgressFn& progress) {
    if (!project.HasImages() || project.Pairs == nullptr) return;
    Pictures before;
    before.end = std::make_unique<MemoryStream>();
    // A copy, not a move: the project keeps its end picture in place while the warp runs.
    before.end->Assign(*project.EndBmp);
    before.endFile = project.EndFile;
    RunWarp(project, progress);
    project.history.Record(EndPictureReplaced(edit_names::kWarp, std::move(before)));
}

void RecordWarp(Project& project, MemoryStream endBefore) {
    Pictures before;
    before.end = std::make_unique<MemoryStream>(std::move(endBefore));
    before.endFile = project.EndFile;
    project.history.Record(EndPictureReplaced(edit_names::kWarp, std::move(before)));
}

void ReplacePictures(Project& project, Project&& staged, const std::string& file) {
    // Moves the old pictures and names out, so the fields must be refilled from `staged` before
    // anything reads them.
    Pictures before{
        std::move(project.StartBmp), std::move(project.EndBmp),    project.ImgWidth,
        project.ImgHeight,           std::move(project.StartFile), std::move(project.EndFile)};
    project.StartBmp = std::move(staged.StartBmp);
    project.EndBmp = std::move(staged.EndBmp);
    project.ImgWidth = staged.ImgWidth;
    project.ImgHeight = staged.ImgHeight;
    project.StartFile = file;
    project.EndFile = file;
    project.history.Record(PicturesReplaced(edit_names::kLoadStart, std::move(before)));
}

void ReplaceEndPicture(Project& project, MemoryStream loaded, const std::string& file) {
    Pictures before;
    // SetEndImage hands back the picture it displaces, which becomes the saved one; the old file
    // name must be read before EndFile is assigned below.
    before.end = std::make_unique<MemoryStream>(project.SetEndImage(std::move(loaded), file));
    before.endFile = project.EndFile;
    project.EndFile = file;
    project.history.Record(EndPictureReplaced(edit_names::kLoadEnd, std::move(before)));
}

}  // namespace zeltra
