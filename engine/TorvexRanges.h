#pragma once

#include <juce_core/juce_core.h>

namespace VennacordeTorvex
{

/*  Range mappings (usable as the remap functions of a juce::NormalisableRange<float>) and the
    matching text functions. Everything is computed in single precision; each kind's two
    mappings are inverses of each other.
*/

/** exp (log s + n * (log e - log s)): equal ratios per equal knob travel. */
float logRangeFrom0To1 (float start, float end, float normalised);
/** (log v - log s) / (log e - log s). */
float logRangeTo0To1 (float start, float end, float value);

/** Gain mapping with unity at the middle when the range spans 1: square-law from `start` to 1
    over the lower half, linear from 1 to `end` over the upper half. Logarithmic when
    start >= 1, square-law throughout when end <= 1. */
float gainRangeFrom0To1 (float start, float end, float normalised);
float gainRangeTo0To1 (float start, float end, float value);

/** "-inf" for exactly 0, otherwise the level in dB with one decimal and " dB", floored at -100
    (negative and NaN gains also show -100.0 dB). */
juce::String gainToDecibelText (float gain, float normalised, int maximumLength);
/** The leading number of the text in dB as a linear gain; -100 dB or less gives 0. */
float decibelTextToGain (const juce::String& text);

} // namespace VennacordeTorvex
