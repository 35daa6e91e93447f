#pragma once

#if defined (__SSE2__) || defined (_M_X64) || (defined (_M_IX86_FP) && _M_IX86_FP >= 2)
 #define QM_SSE2 1
 #include <emmintrin.h>
#else
 #define QM_SSE2 0
#endif

// GCC and Clang on x86-64 can compile single functions for AVX2, chosen at run time; the
// rest of the code keeps the baseline instruction set. No FMA: every operation rounds as the
// SSE2 path's does.
//
// A kernel is written once as a template over a lane type and instantiated from a function
// marked QM_TARGET_AVX2. The AVX2 lane types' operations are plain `inline` (not forced): a
// forced inline into the template's own, untargeted body would be refused, while an ordinary
// one happens once the template sits inside the AVX2 function. Where a kernel is mostly lane
// operations (the coefficient designs, the sines) its entry point is QM_AVX2_ENTRY, which also
// flattens every call into itself, so they are inlined early and the lanes stay in registers;
// the chain's run is not flattened, as one function holding every stage spills the drift
// gains' recursion to memory.

#if QM_SSE2 && defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
 #define QM_AVX2 1
 #define QM_TARGET_AVX2 __attribute__ ((target ("avx2")))
 #define QM_AVX2_ENTRY __attribute__ ((target ("avx2"), flatten))
 #include <immintrin.h>
#else
 #define QM_AVX2 0
 #define QM_TARGET_AVX2
 #define QM_AVX2_ENTRY
#endif

namespace VennacordeTorvex
{

/** Whether this processor can run the AVX2 paths. */
inline bool cpuHasAvx2() noexcept
{
   #if QM_AVX2
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
   #else
    return false;
   #endif
}

} // namespace VennacordeTorvex
