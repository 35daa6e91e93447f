#include "TorvexLfo.h"

#include "EvenSteps.h"

#include <algorithm>

namespace VennacordeTorvex
{

TorvexLfo::TorvexLfo()
    : generator (juce::Time::currentTimeMillis())
{
    drawLevels();
    depth.setTargetValue (1.0f);
}

void TorvexLfo::prepare (float sampleRate) noexcept
{
    lfoSampleRate = sampleRate;
    increment = 256.0f * rate / lfoSampleRate;
}

void TorvexLfo::setRate (float cyclesPerSecond) noexcept
{
    rate = cyclesPerSecond;
    increment = 256.0f * rate / lfoSampleRate;
}

namespace
{
    /** The float recursion phase <- phase + increment, stepped while the phase (before each
        step) is below `limit`, a power of two, and at most maxSteps times, in even stretches
        where it can; returns the number of steps. */
    int stepBelow (float& phase, float increment, int maxSteps, float limit) noexcept
    {
        int taken = 0;

        while (taken < maxSteps && phase < limit)
        {
            if (phase > 0.0f && increment > 0.0f)
            {
                // A stretch stays inside the phase's binade, so below the limit.
                const auto steps = evenStepsFrom (phase, increment, maxSteps - taken);

                if (steps.count > 0)
                {
                    phase = steps.end (phase);
                    taken += steps.count;
                    continue;
                }
            }

            // Into the next binade, or a tie: one ordinary step.
            phase += increment;
            ++taken;
        }

        return taken;
    }
}

int TorvexLfo::advanceStretch (int maxSteps, float& half) noexcept
{
    if (phase >= 256.0f)
    {
        phase -= 256.0f;
        drawLevels();
    }

    const auto firstHalf = phase < 128.0f;
    half = ((firstHalf ? firstLevel : secondLevel) + 1.0f) * 0.5f;
    const auto taken = stepBelow (phase, increment, maxSteps, firstHalf ? 128.0f : 256.0f);

    if (taken > 0)
        return taken;

    // Only a phase that is not a number gets here: step once as getNextValue does.
    phase += increment;
    return 1;
}

void TorvexLfo::fillNextValues (float* destination, int n) noexcept
{
    // A settled depth gives the same product for a whole stretch.
    const auto depthSettled = ! depth.isSmoothing();
    const auto settledDepth = depth.getTargetValue();

    for (int i = 0; i < n;)
    {
        float half = 0.0f;
        const auto count = advanceStretch (n - i, half);
        std::fill (destination + i, destination + i + count, depthSettled ? half * settledDepth : half);
        i += count;
    }

    if (! depthSettled)
        for (int i = 0; i < n; ++i)
            destination[i] = destination[i] * depth.getNextValue();
}

void TorvexLfo::skip (int n) noexcept
{
    for (int i = 0; i < n;)
    {
        float half = 0.0f;
        i += advanceStretch (n - i, half);
    }

    depth.skip (n);
}

void TorvexLfo::drawLevels() noexcept
{
    firstLevel = generator.nextFloat() * 2.0f - 1.0f;
    secondLevel = generator.nextFloat() * 2.0f - 1.0f;
}

} // namespace VennacordeTorvex
