#pragma once
// How a run spreads and computes its rows, and how it reads the pictures.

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
};

// The engine's part of a project's output settings.
inline EngineOptions EngineOptionsFor(const OutputSettings& s, int threads = 0) {
    EngineOptions o;
    o.threads = threads;
    o.edges = s.edges;
    o.sampling = s.sampling;
    o.ease = s.ease;
    return o;
}

}  // namespace zeltra
