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

    /** juce::Random::nextFloat inline: its 48-bit generator stepped once, the top 32 bits
        over 2^32, never 1. */
    static float nextRandomFloat (juce::int64& seed) noexcept
    {
        seed = (juce::int64) (((juce::uint64) seed * 0x5deece66dULL + 11) & 0xffffffffffffULL);
        const auto result = (float) (juce::uint32) ((juce::uint64) seed >> 16) * (1.0f / 4294967296.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

    /** The state in local variables, so loops that advance several sources side by side keep
        it in registers and call nothing. Gives exactly the values of getNextValue; writes the
        state back when it goes. */
    class Runner
    {
    public:
        explicit Runner (TorvexLfo& source) noexcept
            : lfo (source), phase (source.phase), increment (source.increment), seed (source.generator.getSeed()),
              firstLevel (source.firstLevel), secondLevel (source.secondLevel), depth (source.depth)
        {
            updateHalves();
        }

        ~Runner()
        {
            lfo.phase = phase;
            lfo.generator.setSeed (seed);
            lfo.firstLevel = firstLevel;
            lfo.secondLevel = secondLevel;
            lfo.depth = depth;
        }

        forcedinline float next() noexcept
        {
            return nextHalf() * depth.getNextValue();
        }

        /** Moves the phase as next() does but leaves the depth alone: skip it separately. */
        forcedinline void advancePhase() noexcept   { nextHalf(); }

        TorvexSmoothedValue& getDepth() noexcept    { return depth; }

    private:
        forcedinline float nextHalf() noexcept
        {
            if (phase >= 256.0f)
            {
                phase -= 256.0f;
                firstLevel = nextRandomFloat (seed) * 2.0f - 1.0f;
                secondLevel = nextRandomFloat (seed) * 2.0f - 1.0f;
                updateHalves();
            }

            const auto half = phase < 128.0f ? firstHalf : secondHalf;
            phase += increment;
            return half;
        }

        // (level + 1) * 0.5, the part of the value before the depth, per half cycle.
        void updateHalves() noexcept
        {
            firstHalf = (firstLevel + 1.0f) * 0.5f;
            secondHalf = (secondLevel + 1.0f) * 0.5f;
        }

        TorvexLfo& lfo;
        float phase, increment;
        juce::int64 seed;
        float firstLevel, secondLevel, firstHalf = 0.0f, secondHalf = 0.0f;
        TorvexSmoothedValue depth;

        JUCE_DECLARE_NON_COPYABLE (Runner)
    };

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
