#pragma once

#include "Saturation.h"
#include "TorvexSmoothedValue.h"

#include <juce_core/juce_core.h>

namespace VennacordeTorvex
{

/*  The last stages: the analog saturation, the analog make-up gain, the output gain and the
    soft clip (the same saturation curve, switched by its own parameter). They are plain loops
    over a run, inlined into QuillmereChain::processRun and so compiled for both instruction
    sets.
*/

/** How a saturation stage treats a whole block, decided at the block's start: a switch ramp
    that ends inside the block keeps mixing (with its final value) until the block is done. */
enum class SaturationMode { off, on, mixed };

SaturationMode saturationModeOf (const TorvexSmoothedValue& amount) noexcept;

/** Switched by `amount` (a switch parameter's ramp): while the ramp moves each sample is
    m * saturate (x) + (1 - m) * x with m its next value; `mix` holds those values. */
forcedinline void applySaturation (float* left, float* right, int numSamples, SaturationMode mode,
                                   TorvexSmoothedValue& amount, float* mix) noexcept
{
    if (mode == SaturationMode::mixed)
    {
        amount.fillNextValues (mix, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto m = mix[i];
            left[i] = m * (float) saturate (left[i]) + (1.0f - m) * left[i];
            right[i] = m * (float) saturate (right[i]) + (1.0f - m) * right[i];
        }
    }
    else if (mode == SaturationMode::on)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = (float) saturate (left[i]);
            right[i] = (float) saturate (right[i]);
        }
    }
}

/** Both channels times the ramp's next value, sample by sample; `values` holds those values. */
forcedinline void applyGain (float* left, float* right, int numSamples, TorvexSmoothedValue& gain, float* values) noexcept
{
    if (gain.isSmoothing())
    {
        gain.fillNextValues (values, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            left[i] *= values[i];
            right[i] *= values[i];
        }

        return;
    }

    // Settled: the target on every sample; multiplying by exactly 1 changes nothing.
    const auto g = gain.getTargetValue();

    if (g == 1.0f)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] *= g;
        right[i] *= g;
    }
}

} // namespace VennacordeTorvex
