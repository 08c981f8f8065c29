/*
 * Answers which row kernels are compiled in and which the processor supports, and turns a
 * requested Isa into a concrete one. ResolveIsa relies on IsaAvailable, which falls back on
 * IsaBuilt when the x86 kernels are not compiled in.
 */
#include "engine/cpuisa.h"

#include "engine/x86kernels.h"

namespace zeltra {

bool IsaBuilt(Isa isa) {
#if ZELTRA_HAS_X86_KERNELS
    (void)isa;
    return true;
#else
    return isa != Isa::Avx2 && isa != Isa::Avx512;
#endif
}

bool IsaAvailable(Isa isa) {
#if ZELTRA_HAS_X86_KERNELS
    // Both vector kernels use fused multiply-adds too.
    if (!__builtin_cpu_supports("fma") && (isa == Isa::Avx2 || isa == Isa::Avx512)) return false;
    if (isa == Isa::Avx2) return __builtin_cpu_supports("avx2");
    if (isa == Isa::Avx512)
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
               __builtin_cpu_supports("avx512vl");
    return true;
#else
    return IsaBuilt(isa);
#endif
}

Isa ResolveIsa(Isa isa) {
    // Best counts as available, so without the first test it would be returned unresolved.
    if (isa != Isa::Best && IsaAvailable(isa)) return isa;
    return IsaAvailable(Isa::Avx512) ? Isa::Avx512
           : IsaAvailable(Isa::Avx2) ? Isa::Avx2
                                     : Isa::Portable;
}

bool RootInDouble() {
#if ZELTRA_HAS_X86_KERNELS
    // The processor is queried once, on the first call.
    static const bool amd = __builtin_cpu_is("amd");
    return amd;
#else
    return false;
#endif
}

}  // namespace zeltra
