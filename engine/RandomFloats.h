#pragma once

#include "InstructionSets.h"

#include <juce_core/juce_core.h>

namespace VennacordeTorvex
{

/*  The drift stage's random numbers for a whole run at once: exactly the values and the
    generator state that `count` calls of juce::Random::nextFloat would give.
*/
void fillRandomFloats (juce::Random& random, float* destination, int count) noexcept;

#if QM_AVX2
QM_TARGET_AVX2 void fillRandomFloatsAvx2 (juce::Random& random, float* destination, int count) noexcept;
#endif

/** Advances the generator as `count` calls of nextFloat would. */
void skipRandomFloats (juce::Random& random, int count) noexcept;

} // namespace VennacordeTorvex
