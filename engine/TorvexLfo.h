#pragma once

#include <juce_core/juce_core.h>

#include "TorvexSmoothedValue.h"

namespace VennacordeTorvex
{

/** A random-step low-frequency source with output in 0..1: each cycle holds one random level
    for its first half and another for its second half, scaled by a ramped depth. */
class TorvexLfo
{
public:
    /** Seeds its own generator from the time of day (ms) and draws the first pair of levels;
        the depth ramps from 0.01 to 1.0 over 441 samples. */
    TorvexLfo();

    /** Reseeds the generator and draws a new pair of levels, as construction does. */
    void setSeed (juce::int64 seed) noexcept        { generator.setSeed (seed); drawLevels(); }

    /** Sets the sample rate and recomputes the phase increment; rate and depth are kept. */
    void prepare (float sampleRate) noexcept;
    void setRate (float cyclesPerSecond) noexcept;
    float getRate() const noexcept                  { return rate; }

    TorvexSmoothedValue& getDepth() noexcept        { return depth; }

    float getNextValue() noexcept
    {
        if (phase >= 256.0f)
        {
            phase -= 256.0f;
            drawLevels();
        }

        const auto firstHalf = phase < 128.0f;
        phase += increment;
        return ((firstHalf ? firstLevel : secondLevel) + 1.0f) * 0.5f * depth.getNextValue();
    }

    /** The next n values, exactly as n calls of getNextValue would give them. The phase moves
        in whole stretches: within one binade of the float phase every addition of the
        increment adds the same rounded step, so a stretch is one multiplication. */
    void fillNextValues (float* destination, int n) noexcept;

    /** Advances by n values, exactly as n calls of getNextValue would. */
    void skip (int n) noexcept;

private:
    void drawLevels() noexcept;

    /** Takes up to maxSteps steps of the phase that all use the same level; returns how many
        and that level's (level + 1) / 2. */
    int advanceStretch (int maxSteps, float& half) noexcept;

    // One cycle is 256 phase units; the first 128 use the first level, the rest the second.
    float phase = 0.0f;
    float rate = 1.0f;
    float lfoSampleRate = 44100.0f;
    float increment = 256.0f / 44100.0f;
    float firstLevel = 0.0f;
    float secondLevel = 0.0f;
    TorvexSmoothedValue depth;
    juce::Random generator;
};

} // namespace VennacordeTorvex
