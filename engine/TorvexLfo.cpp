#include "TorvexLfo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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
    /** For a positive float: the top of its binade (a power of two) and its ulp, as doubles,
        read from its bits. */
    inline void binadeOf (float value, double& top, double& unit) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        const auto exponent = (int) ((bits >> 23) & 0xff) - 127;   // value in [2^exponent, 2^(exponent + 1))
        const auto topBits = (std::uint64_t) (exponent + 1 + 1023) << 52;
        const auto unitBits = (std::uint64_t) (exponent - 23 + 1023) << 52;
        std::memcpy (&top, &topBits, sizeof (top));
        std::memcpy (&unit, &unitBits, sizeof (unit));
    }

    /*  The float recursion phase <- phase + increment, stepped while the phase (before each
        step) is below `limit`, a power of two, and at most maxSteps times; returns the number
        of steps. Inside the binade [2^e, 2^(e+1)) the floats are the multiples of u = 2^(e-23),
        so as long as the exact sum stays below 2^(e+1), every step adds the increment rounded
        to a multiple of u: the same amount each time, unless the increment lies exactly half
        way (then rounding to even alternates, and single steps are taken). Sums of these
        floats are exact in double, so the stretches are computed exactly. */
    int stepBelow (float& phase, float increment, int maxSteps, float limit) noexcept
    {
        int taken = 0;

        while (taken < maxSteps && phase < limit)
        {
            if (phase > 0.0f && increment > 0.0f)
            {
                double top = 0.0, unit = 0.0;
                binadeOf (phase, top, unit);
                const auto units = (double) increment / unit;
                const auto whole = std::floor (units);
                const auto fraction = units - whole;

                if (fraction != 0.5)
                {
                    const auto delta = (fraction < 0.5 ? whole : whole + 1.0) * unit;
                    const auto start = (double) phase;
                    const auto available = maxSteps - taken;

                    if (delta == 0.0)
                        return maxSteps; // the increment is lost in rounding: the phase stays

                    // Step j (from 1) stays in the binade while start + (j - 1) delta + increment < top.
                    auto j = (int) std::min ((double) available, std::max (0.0, std::ceil ((top - (double) increment - start) / delta)));

                    while (j > 0 && ! (start + (j - 1) * delta + (double) increment < top))
                        --j;

                    while (j < available && start + j * delta + (double) increment < top)
                        ++j;

                    if (j > 0)
                    {
                        phase = (float) (start + j * delta);
                        taken += j;
                        continue;
                    }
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
