#pragma once
// The data of one project: two images of the same size, the line pairs and
// the editing state. The project window adds its views to it; the batch tool
// and the tests use it bare.

#include <cstdint>
#include <memory>
#include <string>

#include "model/history.h"
#include "model/memorystream.h"
#include "model/morphtargets.h"
#include "model/outputsettings.h"
#include "model/radavektoru.h"
#include "model/souradnice.h"

namespace zeltra {

// The editing states (Mode). 7 is not used.
enum : std::int32_t {
    emEnter = 0,       // enter tool, idle
    emStretch = 1,     // a new pair is being dragged out
    emEdit = 2,        // edit tool, idle
    emMoveP = 3,       // P of a listed pair is being dragged
    emMoveQ = 4,       // Q of a listed pair is being dragged
    emDelete = 5,      // delete tool, idle
    emNoImage = 6,     // no start image yet
    emPairParams = 8,  // the parameter dialog edits one picked pair
    emMoveLine = 9,    // a whole vektor (with Shift: both of its pair) is being dragged
};

class Project {
public:
    Project() = default;
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;
    virtual ~Project();

    // Both null (no image yet, Mode emNoImage) or both present with images of
    // ImgWidth x ImgHeight pixels.
    std::unique_ptr<MemoryStream> StartBmp;
    std::unique_ptr<MemoryStream> EndBmp;
    // Their transparency, when they have one: alpha pictures
    // (model/alphapicture.h) of the same layout as the BMP buffers beside
    // them; null: opaque. Setting a picture clears its alpha; whoever loads
    // one with alpha sets it afterwards.
    std::unique_ptr<MemoryStream> StartAlpha;
    std::unique_ptr<MemoryStream> EndAlpha;
    std::int32_t ImgWidth = 0;
    std::int32_t ImgHeight = 0;
    std::int32_t Mode = emNoImage;
    // In Mode emStretch the two pending vektors, owned by the project (see
    // the pending* holders); in Modes emMoveP/emMoveQ the vektors of the pair
    // being edited; otherwise meaningless.
    vektor* NewStartVec = nullptr;
    vektor* NewEndVec = nullptr;
    // First pair of the list, newest first; null without pairs. While the
    // parameter dialog edits one picked pair, Pairs points at it and
    // SavedPairs keeps the first pair.
    RadaVektoru* Pairs = nullptr;
    RadaVektoru* SavedPairs = nullptr;
    // Scratch points of the warp, the morph and the pair pick.
    souradnice CurPoint;
    souradnice SumPoint;
    souradnice MapPoint;
    // The files the pictures were loaded from (empty: no picture, or none
    // named). The end picture keeps its file after a warp replaced it.
    std::string StartFile;
    std::string EndFile;
    // What can be undone and redone.
    History history;
    // How the warp and the morph render and write their results.
    OutputSettings Output;
    // The last morph's frame count, prefix and video, for the next one.
    MorphTargets Morph;

    bool HasImages() const { return StartBmp != nullptr && EndBmp != nullptr; }
    // Throws Error unless both buffers hold the pixel area of ImgWidth x
    // ImgHeight pixels at offset 54 (the loaders never make other ones; a
    // run checks before it reads a pixel).
    void CheckBuffers() const;

    // The first pair of the whole list as the user sees it: the head, also
    // while the parameter dialog narrows Pairs to one picked pair.
    const RadaVektoru* ListedPairs() const { return Mode == emPairParams ? SavedPairs : Pairs; }

    // Frees the whole pair list (the list's owner walks it).
    void FreePairs();

    // The start image: normalises the width, copies it as the end image and
    // takes its size. Mode is set by the caller (it depends on the tool).
    void SetStartImage(MemoryStream loaded);
    // The end image of a project that has images: normalised like a start
    // image, and refused with Error (project unchanged) if its size then
    // differs. `name` is used in that message. Returns the end image it
    // replaced.
    MemoryStream SetEndImage(MemoryStream loaded, const std::string& name);
    // The end image as SetEndImage would take it (normalised, its size
    // checked the same way), without changing the project.
    MemoryStream FitEndImage(MemoryStream loaded, const std::string& name) const;
    // Both images at once, as SetStartImage then SetEndImage would leave them,
    // without first copying the start image as the end image (a whole
    // picture of memory for nothing). Refused with Error, project unchanged,
    // when the sizes differ; `endName` is used in that message.
    void SetImages(MemoryStream start, MemoryStream end, const std::string& endName);

    // Two pending vektors from `at` to `at` for a pair being dragged out;
    // NewStartVec and NewEndVec point at them.
    void MakePendingPair(souradnice at);
    // Frees the two pending vektors of a pair being dragged out.
    void FreePendingPair();

private:
    // Owners of the pending vektors while a new pair is dragged out.
    std::unique_ptr<vektor> pendingStart_;
    std::unique_ptr<vektor> pendingEnd_;
};

}  // namespace zeltra
