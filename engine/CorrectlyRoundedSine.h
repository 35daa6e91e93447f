#pragma once

#include "InstructionSets.h"

namespace VennacordeTorvex
{

/** A stretch of arguments that step evenly: argument start + k is first + k * delta, exactly. */
struct SineStretch
{
    int start, count;
    double first, delta;
};

/** The sine of each float argument (radians, up to about 1e5), correctly rounded to float:
    exactly (float) std::sin ((double) x). Most values come from the double-precision
    reduction and polynomials of sinCos, or, inside the given stretches (at most 256 samples
    each), from rotations by the even step; a value whose interval of error straddles a float
    rounding boundary (rare) is taken from the library. With `avx2` (where the processor has
    it) four at a time, with the same values. */
void sineRun (const float* arguments, float* destination, int numSamples, const SineStretch* stretches, int numStretches,
              bool avx2) noexcept;

} // namespace VennacordeTorvex
