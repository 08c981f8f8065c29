#pragma once
// Which row kernels this build has and this machine can run.

#include "engine/engineoptions.h"

namespace zeltra {

// Whether this build has the kernel for `isa` (the x86 kernels only on
// x86-64, and not with ZELTRA_PORTABLE_ENGINE).
bool IsaBuilt(Isa isa);

// Whether this build has the kernel for `isa` and this machine can run it
// (Best and Portable always).
bool IsaAvailable(Isa isa);

// The kernel a run uses for `isa`: that one if available, otherwise (and for
// Best) the fastest available one, so that no run ever meets an instruction
// the machine lacks.
Isa ResolveIsa(Isa isa);

// Whether the vector kernels take the end-point distance's root in double
// rather than in float (both give the same bits): on AMD's processors the
// double root costs no more and saves two conversions, while Intel's 512-bit
// double root takes several times the float one's time.
bool RootInDouble();

}  // namespace zeltra
