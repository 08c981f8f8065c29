#pragma once
// How a run spreads and computes its rows, and how it reads the pictures.

#include <optional>

#include "engine/colourmatch.h"
#include "model/outputsettings.h"

namespace zeltra {

// The instruction set of the row kernel. Best picks what the machine offers.
enum class Isa { Best, Portable, Avx2, Avx512 };

// The defaults are what the windows and the batch tool use.
struct EngineOptions {
    int threads = 0;  // 0: all cores
    Isa isa = Isa::Best;
    // How a mapped point is read (see sampling.h) and how a morph spaces t;
    // the defaults give the original bytes.
    Edges edges = Edges::Black;
    Sampling sampling = Sampling::Nearest;
    Ease ease = Ease::Linear;
    // The shape's and the colour's own easing (nullopt: `ease`), and a
    // frame's own t for each in place of the frame's (see MorphJob).
    std::optional<Ease> shapeEase = std::nullopt;
    std::optional<Ease> colourEase = std::nullopt;
    std::optional<float> shapeT = std::nullopt;
    std::optional<float> colourT = std::nullopt;
    // The two pictures' colours matched in the frames in between (see
    // colourmatch.h); none: blended as they are.
    std::optional<ColourMatch> colourMatch = std::nullopt;
};

// The engine's part of a project's output settings.
inline EngineOptions EngineOptionsFor(const OutputSettings& s, int threads = 0) {
    EngineOptions o;
    o.threads = threads;
    o.edges = s.edges;
    o.sampling = s.sampling;
    o.ease = s.ease;
    o.shapeEase = s.shapeEase;
    o.colourEase = s.colourEase;
    return o;
}

}  // namespace zeltra
