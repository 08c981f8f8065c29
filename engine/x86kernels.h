#pragma once
// Whether this build has the x86 row kernels. The build adds their files (and
// defines ZELTRA_X86_KERNELS) on x86-64 only, and not with
// ZELTRA_PORTABLE_ENGINE; the compiler must agree that it targets x86-64.

#if defined(ZELTRA_X86_KERNELS) && ZELTRA_X86_KERNELS && defined(__x86_64__)
#define ZELTRA_HAS_X86_KERNELS 1
#else
#define ZELTRA_HAS_X86_KERNELS 0
#endif
