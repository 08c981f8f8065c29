#pragma once
// The morph written as numbered BMP or PNG frames, a video, or both: the one path
// from the engine's frames to the files, shared by the window and the batch
// tool. No Qt: it runs on a worker thread.

#include <cstdint>
#include <string>

#include "engine/morph.h"
#include "model/project.h"
#include "video/framesink.h"

namespace zeltra::video {

struct MorphSlice {
    std::string prefix;                // the frame file names (FrameFileName); empty: no files
    std::int32_t first = 1, last = 1;  // the frames rendered, of the N-frame sequence
    bool withEnds = false;  // the start and end pictures around the sequence in the video
    FrameFormat format = FrameFormat::Bmp;  // what the frame files are written as
};

// Morphs the project's N-frame sequence, renders slice.first..slice.last,
// saves them as files when slice.prefix is given and hands each to `video`
// when there is one (after cb.showFrame has seen it), which is finished
// after the last frame. With `withEnds`, the start picture goes into the
// video before frame 1 and the end picture after frame N, where the slice
// reaches them. Because the engine reports a row only after the previous
// frame's file is on disk, a cancel thrown from cb.progress finds as many
// complete files as cb.showFrame was called. Throws Error as RunMorph does
// and whatever the sink throws; the sink is then not finished.
void RunMorphToOutputs(Project& p, std::int32_t N, const MorphSlice& slice, FrameSink* video,
                       const MorphCallbacks& cb, const EngineOptions& options);

}  // namespace zeltra::video
