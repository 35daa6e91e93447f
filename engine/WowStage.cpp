#include "WowStage.h"

#include "EvenSteps.h"

namespace VennacordeTorvex
{

WowStage::WowStage()
{
    lfo.setRate (1.0f);
}

void WowStage::prepare (double newSampleRate, bool analogOn)
{
    amount.reset (newSampleRate, 0.01);
    amount.setCurrentAndTargetValue (analogOn ? 1.0f : 0.0f);

    sampleRate = (float) newSampleRate;
    maxDelay = (int) (0.002 * newSampleRate);
    depth.reset (newSampleRate, 0.01);
    lfo.prepare (sampleRate);
}

bool WowStage::moves() const noexcept
{
    const auto settledAtZero = [] (const TorvexSmoothedValue& ramp) { return ! ramp.isSmoothing() && ramp.getTargetValue() == 0.0f; };
    return ! (settledAtZero (amount) && settledAtZero (depth));
}

void WowStage::advanceSources (int numSamples, bool moving) noexcept
{
    lfo.fillNextValues (lfoValues, numSamples);
    computePhases (numSamples);

    if (! moving)
    {
        amount.skip (numSamples);
        return;
    }

    // The depth follows 0.05 times the amount; while the amount is settled, so is its target.
    if (amount.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            depth.setTargetValue (0.05f * amount.getNextValue());
            depths[i] = depth.getNextValue();
        }
    }
    else
    {
        depth.setTargetValue (0.05f * amount.getTargetValue());
        depth.fillNextValues (depths, numSamples);
    }
}

void WowStage::computeDelays (int numSamples, bool avx2) noexcept
{
    sineRun (delays, sines, numSamples, stretches, numStretches, avx2);

    for (int i = 0; i < numSamples; ++i)
        delays[i] = (float) maxDelay * ((sines[i] + 1.0f) * 0.5f * depths[i]) + (float) minimumDelay;
}

/*  The wow phase for every sample of the run (stored where the delays will go): the value
    before the sample's increment, then phase += increment, less 2 pi while above it. The
    increment follows the wow LFO's rate, which holds for long stretches; inside one binade of
    the float phase every addition then adds the same rounded amount (see evenStepsFrom), so
    the stretch is filled by multiplication, exactly.
*/
void WowStage::computePhases (int numSamples) noexcept
{
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;
    auto phase = sinePhase;
    numStretches = 0;

    for (int i = 0; i < numSamples;)
    {
        auto rate = lfoValues[i] + 0.2f;

        if (rate <= 0.0f)
            rate = 0.0001f;

        const auto increment = rate * twoPi / sampleRate;
        auto end = i + 1;

       #if QM_SSE2
        const auto value = _mm_set1_ps (lfoValues[i]);

        while (end + 4 <= numSamples && _mm_movemask_ps (_mm_cmpneq_ps (_mm_loadu_ps (lfoValues + end), value)) == 0)
            end += 4;
       #endif

        while (end < numSamples && lfoValues[end] == lfoValues[i])
            ++end;

        while (i < end)
        {
            if (phase > 0.0f && increment > 0.0f)
            {
                // A stretch needs no wrap while phase + j delta <= 2 pi.
                const auto steps = evenStepsFrom (phase, increment, end - i, (double) twoPi);

                if (steps.count > 0)
                {
                    const auto step = (float) steps.delta;

                    for (int k = 0; k < steps.count; ++k)
                        delays[i + k] = phase + (float) k * step;

                    // Long even stretches let the sines come from rotations.
                    if (steps.count >= 16 && numStretches < maxStretches)
                        stretches[numStretches++] = { i, steps.count, (double) phase, steps.delta };

                    phase = steps.end (phase);
                    i += steps.count;
                    continue;
                }
            }

            delays[i++] = phase;
            phase += increment;

            while (phase > twoPi)
                phase -= twoPi;
        }
    }

    sinePhase = phase;
}

} // namespace VennacordeTorvex
