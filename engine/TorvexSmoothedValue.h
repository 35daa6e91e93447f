#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace VennacordeTorvex
{

/** A linear ramp towards a target, advanced one step per sample.

    A new ramp holds 0.01 (not 0) as both its current value and its target, with a length of
    441 samples (10 ms at 44.1 kHz). Retargeting starts a fresh ramp of `rampSamples` steps from
    wherever the ramp currently is.
*/
struct TorvexSmoothedValue
{
    /** Sets the ramp length to floor (seconds * rate) samples and settles at the target. */
    void reset (double newSampleRate, double seconds) noexcept
    {
        sampleRate = newSampleRate;
        rampSamples = (int) std::floor (seconds * newSampleRate);
        current = target;
        countdown = 0;
    }

    forcedinline void setTargetValue (float newTarget) noexcept
    {
        if (newTarget == target)
            return;

        target = newTarget;
        countdown = rampSamples;

        if (rampSamples < 1)
            current = newTarget;
        else
            step = (newTarget - current) / (float) rampSamples;
    }

    /** Jumps to a value with no ramp. */
    void setCurrentAndTargetValue (float newValue) noexcept
    {
        current = target = newValue;
        countdown = 0;
    }

    forcedinline float getNextValue() noexcept
    {
        if (countdown < 1)
            return target;

        if (--countdown == 0)
            current = target;
        else
            current += step;

        return current;
    }

    /** The next n values, exactly as n calls of getNextValue would give them. */
    void fillNextValues (float* destination, int n) noexcept
    {
        int i = 0;

        if (countdown >= 1 && n >= 1)
        {
            // All but the ramp's last step add the step; the last one lands on the target.
            const auto adds = juce::jmin (n, countdown - 1);
            accumulate (current, step, destination, adds);
            countdown -= adds;
            i = adds;

            if (i < n && countdown == 1)
            {
                countdown = 0;
                current = target;
                destination[i++] = target;
            }
        }

        for (; i < n; ++i)
            destination[i] = target;
    }

    /** Advances by n values, exactly as n calls of getNextValue would. */
    void skip (int n) noexcept
    {
        if (countdown < 1 || n < 1)
            return;

        if (n >= countdown)
        {
            current = target;
            countdown = 0;
            return;
        }

        accumulate (current, step, nullptr, n);
        countdown -= n;
    }

    /** value += increment, n times, in single precision, writing each new value when
        `destination` is not null. Inside one binade of a positive float every addition adds
        the increment rounded to the binade's ulp (unless it lies exactly half way, when the
        rounding alternates), so while the sums stay in the binade a stretch of additions is one
        multiplication; those sums are exact in double. Other cases take single additions. */
    static void accumulate (float& value, float increment, float* destination, int n) noexcept
    {
        for (int i = 0; i < n;)
        {
            if (value > 0.0f && increment != 0.0f)
            {
                std::uint32_t bits;
                std::memcpy (&bits, &value, sizeof (bits));
                const auto exponent = (int) ((bits >> 23) & 0xff) - 127;

                if (exponent > -100)
                {
                    const auto powerOfTwo = [] (int power)
                    {
                        const auto powerBits = (std::uint64_t) (power + 1023) << 52;
                        double result;
                        std::memcpy (&result, &powerBits, sizeof (result));
                        return result;
                    };

                    const auto bottom = powerOfTwo (exponent);
                    const auto top = 2.0 * bottom;
                    const auto unit = powerOfTwo (exponent - 23);
                    const auto units = (double) increment / unit;
                    const auto nearest = std::nearbyint (units);

                    if (std::abs (units - std::trunc (units)) != 0.5)
                    {
                        const auto delta = nearest * unit;
                        const auto start = (double) value;
                        const auto inside = [&] (int steps)
                        {
                            const auto sum = start + (steps - 1) * delta + (double) increment;
                            return sum < top && sum >= bottom;
                        };

                        auto j = 0;

                        if (delta != 0.0)
                        {
                            const auto room = increment > 0.0f ? (top - (double) increment - start) / delta
                                                               : (bottom - (double) increment - start) / delta;
                            j = (int) juce::jmin ((double) (n - i), juce::jmax (0.0, std::floor (room)));
                        }
                        else
                        {
                            j = n - i;
                        }

                        while (j > 0 && ! inside (j))
                            --j;

                        while (j < n - i && inside (j + 1))
                            ++j;

                        if (j > 0)
                        {
                            if (destination != nullptr)
                            {
                                const auto stepAsFloat = (float) delta;

                                for (int k = 1; k <= j; ++k)
                                    destination[i + k - 1] = value + (float) k * stepAsFloat;
                            }

                            value = (float) (start + j * delta);
                            i += j;
                            continue;
                        }
                    }
                }
            }

            value += increment;

            if (destination != nullptr)
                destination[i] = value;

            ++i;
        }
    }

    bool isSmoothing() const noexcept       { return countdown >= 1; }
    float getCurrentValue() const noexcept  { return current; }
    float getTargetValue() const noexcept   { return target; }
    int getRampLength() const noexcept      { return rampSamples; }
    double getSampleRate() const noexcept   { return sampleRate; }

    double sampleRate = 44100.0;
    float current = 0.01f;
    float target = 0.01f;
    float step = 0.0f;
    int countdown = 0;
    int rampSamples = 441;
};

} // namespace VennacordeTorvex
