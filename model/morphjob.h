#pragma once
// One morph (or warp) as a value: what it reads, how it renders and what it
// writes. The window, the batch tool, a project file and the benches all
// describe a run with it and hand it to RunMorphJob; nothing else carries a
// morph's settings. A job owns copies of what it reads (the pairs by value,
// the pictures behind shared pointers to const buffers), so a run on a
// worker thread cannot reach the project it was made from.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/memorystream.h"
#include "model/outputsettings.h"
#include "model/projectedits.h"
#include "model/souradnice.h"

namespace zeltra {

class Project;

struct MorphJob {
    // The pictures: complete 24-bit BMP buffers of width x height pixels at
    // the canonical pixel offset (as a project holds them), both present.
    std::shared_ptr<const MemoryStream> start;
    std::shared_ptr<const MemoryStream> end;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The pictures' transparency as alpha pictures (model/alphapicture.h) of
    // the same layout; null: that picture is opaque. A morph with either
    // writes frames with alpha; a warp's result has the start's alpha.
    std::shared_ptr<const MemoryStream> startAlpha;
    std::shared_ptr<const MemoryStream> endAlpha;
    // Where the pictures came from, for messages and for refusing an output
    // that would replace one (empty: not from a file).
    std::string startFile;
    std::string endFile;
    // The line pairs, from the head of the list.
    std::vector<PairValues> pairs;

    // The sequence: frames N (frame k at t = k / (N + 1), eased by the
    // settings), of which first..last are rendered (clamped to 1..N).
    std::int32_t frames = 0;
    std::int32_t first = 1;
    std::int32_t last = std::numeric_limits<std::int32_t>::max();
    // One frame with the shape (the lines) and the colour each at a t of
    // its own, in place of frame 1's t (a job of one frame): the shape may
    // lie beyond the ends (1.5 exaggerates the end's difference from the
    // start), the colour is clamped to 0..1. nullopt: frame 1's t.
    std::optional<float> shapeT = std::nullopt;
    std::optional<float> colourT = std::nullopt;

    // How it renders and writes: sampling, edges, easing, the frame files'
    // format, the video's rate, quality and dither, the ends, bounce. What a
    // project keeps between runs.
    OutputSettings settings;
    // Where each picture's colours are measured when the settings match
    // them: a polygon in image pixels (a face's outline); empty: the whole
    // picture.
    std::vector<souradnice> startRegion;
    std::vector<souradnice> endRegion;

    // The frame files, named prefix + k + ".bmp" or ".png"; empty: none.
    std::string prefix;
    // A .mp4, .webm or .gif file; empty: none.
    std::string video;
    // Threads for the rows of a pass (0: all cores); no byte depends on it.
    int threads = 0;

    bool HasPictures() const { return start != nullptr && end != nullptr; }
    bool HasAlpha() const { return startAlpha != nullptr || endAlpha != nullptr; }
    // The last frame rendered: last clamped to N.
    std::int32_t LastRendered() const { return last < frames ? last : frames; }
    // How many frames the run renders.
    std::int32_t FramesRendered() const;
};

// A job on the project's pictures (copied), pairs (copied) and output
// settings; the rest is left for the caller. The pictures are absent when
// the project has none.
MorphJob MorphJobOf(const Project& p);

}  // namespace zeltra
