#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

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

        for (; i < n && countdown >= 1; ++i)
            destination[i] = getNextValue();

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

        for (int i = 0; i < n; ++i)
            current += step;

        countdown -= n;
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
