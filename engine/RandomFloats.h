#pragma once

#include "InstructionSets.h"

#include <juce_core/juce_core.h>

namespace VennacordeTorvex
{

/*  The drift stage's random numbers for a whole run at once: exactly the values and the
    generator state that `count` calls of juce::Random::nextFloat would give. With `avx2`
    (where the processor has it) four draws per register.
*/
void fillRandomFloats (juce::Random& random, float* destination, int count, bool avx2) noexcept;

/** Advances the generator as `count` calls of nextFloat would. */
void skipRandomFloats (juce::Random& random, int count) noexcept;

} // namespace VennacordeTorvex
