/*
 * Computes the range mappings and dB text functions; each gain mapping picks its branch from the
 * range bounds and uses the log mapping when the range starts at or above unity.
 */
#include "TorvexRanges.h"

namespace VennacordeTorvex
{

float logRangeFrom0To1 (float start, float end, float normalised)
{
    const auto logStart = std::log (start);
    // With 20 and 20000, normalised 0.5 gives sqrt (20 × 20000) ≈ 632.5.
    return std::exp (logStart + normalised * (std::log (end) - logStart));
}

float logRangeTo0To1 (float start, float end, float value)
{
    const auto logStart = std::log (start);
    return (std::log (value) - logStart) / (std::log (end) - logStart);
}

float gainRangeFrom0To1 (float start, float end, float normalised)
{
    if (start >= 1.0f)
        return logRangeFrom0To1 (start, end, normalised);

    if (end > 1.0f)
    {
        if (normalised <= 0.5f)
        {
            // This half runs from start² to 1: with start 0 and end 4, normalised 0.25 gives 0.5²
            // = 0.25, and 0.75 gives 0.25 × 2 × 3 + 1 = 2.5 below.
            const auto root = (1.0f - start) * 2.0f * normalised + start;
            return root * root;
        }

        return (normalised - 0.5f) * 2.0f * (end - 1.0f) + 1.0f;
    }

    const auto root = (end - start) * normalised + start;
    return root * root;
}

float gainRangeTo0To1 (float start, float end, float value)
{
    if (start >= 1.0f)
        return logRangeTo0To1 (start, end, value);

    if (end > 1.0f)
    {
        if (value <= 1.0f)
            return (std::sqrt (value) - start) * 0.5f / (1.0f - start);

        return (value - 1.0f) * 0.5f / (end - 1.0f) + 0.5f;
    }

    return (std::sqrt (value) - start) / (end - start);
}

juce::String gainToDecibelText (float gain, float, int)
{
    if (gain == 0.0f)
        return "-inf";

    auto decibels = -100.0f;

    if (gain > 0.0f)
        decibels = juce::jmax (-100.0f, 20.0f * std::log10 (gain));

    return juce::String (decibels, 1) + " dB";
}

float decibelTextToGain (const juce::String& text)
{
    // Text without a leading number reads as 0 dB, a gain of 1; "-6 dB" gives about 0.501.
    const auto decibels = (float) text.getDoubleValue();

    if (decibels > -100.0f)
        return std::pow (10.0f, 0.05f * decibels);

    return 0.0f;
}

} // namespace VennacordeTorvex
