#pragma once
// How a run spreads and computes its rows.

namespace zeltra {

// The instruction set of the row kernel. Best picks what the machine offers.
enum class Isa { Best, Portable, Avx2, Avx512 };

// The defaults are what the windows and the batch tool use.
struct EngineOptions {
    int threads = 0;  // 0: all cores
    Isa isa = Isa::Best;
};

}  // namespace zeltra
