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

    /** The phase held in a local variable, so loops that advance several sources side by side
        keep it in a register. Gives exactly the values of getNextValue; writes the phase back
        when it goes. */
    class Runner
    {
    public:
        explicit Runner (TorvexLfo& source) noexcept
            : lfo (source), phase (source.phase), increment (source.increment)
        {
            updateLevels();
        }

        ~Runner()                                   { lfo.phase = phase; }

        float next() noexcept
        {
            return nextLevel() * lfo.depth.getNextValue();
        }

        /** Moves the phase as next() does but leaves the depth alone: skip it separately. */
        void advancePhase() noexcept                { nextLevel(); }

    private:
        float nextLevel() noexcept
        {
            if (phase >= 256.0f)
            {
                phase -= 256.0f;
                lfo.drawLevels();
                updateLevels();
            }

            const auto level = phase < 128.0f ? first : second;
            phase += increment;
            return level;
        }

        // (level + 1) * 0.5, the part of the value before the depth, per half cycle.
        void updateLevels() noexcept
        {
            first = (lfo.firstLevel + 1.0f) * 0.5f;
            second = (lfo.secondLevel + 1.0f) * 0.5f;
        }

        TorvexLfo& lfo;
        float phase, increment, first = 0.0f, second = 0.0f;

        JUCE_DECLARE_NON_COPYABLE (Runner)
    };

private:
    void drawLevels() noexcept;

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
