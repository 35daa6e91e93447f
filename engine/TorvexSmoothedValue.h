#pragma once

#include <juce_core/juce_core.h>

#include "EvenSteps.h"

#include <cmath>

namespace VennacordeTorvex
{

/** A linear ramp towards a target, advanced one step per sample.

    A new ramp holds 0.01 (not 0) as both its current value and its target, with a length of
    441 samples (10 ms at 44.1 kHz). Retargeting starts a fresh ramp of `rampSamples` steps from
    wherever the ramp currently is.
*/
class TorvexSmoothedValue
{
public:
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

    /** The state setCurrentAndTargetValue (from), setTargetValue (newTarget) and getNextValue()
        leave when the target is new and the ramp at least 2 steps long, for a caller that has
        run such retargets itself (the drift gains' vector loop). */
    void restartFrom (float from, float newTarget) noexcept
    {
        target = newTarget;
        step = (newTarget - from) / (float) rampSamples;
        current = from + step;
        countdown = rampSamples - 1;
    }

    bool isSmoothing() const noexcept       { return countdown >= 1; }
    float getCurrentValue() const noexcept  { return current; }
    float getTargetValue() const noexcept   { return target; }
    int getRampLength() const noexcept      { return rampSamples; }
    double getSampleRate() const noexcept   { return sampleRate; }

    /** How many more getNextValue calls move the value (0 when settled). */
    int getRemainingSteps() const noexcept  { return countdown; }

private:
    /** value += increment, n times in single precision, writing each new value when
        `destination` is not null; even stretches (see evenStepsFrom) take one multiplication. */
    static void accumulate (float& value, float increment, float* destination, int n) noexcept
    {
        for (int i = 0; i < n;)
        {
            const auto steps = evenStepsFrom (value, increment, n - i);

            if (steps.count > 0)
            {
                if (destination != nullptr)
                {
                    const auto stepAsFloat = (float) steps.delta;

                    for (int k = 1; k <= steps.count; ++k)
                        destination[i + k - 1] = value + (float) k * stepAsFloat;
                }

                value = steps.end (value);
                i += steps.count;
                continue;
            }

            value += increment;

            if (destination != nullptr)
                destination[i] = value;

            ++i;
        }
    }

    double sampleRate = 44100.0;
    float current = 0.01f;
    float target = 0.01f;
    float step = 0.0f;
    int countdown = 0;
    int rampSamples = 441;
};

} // namespace VennacordeTorvex
