#pragma once

#include "InstructionSets.h"
#include "TorvexLfo.h"
#include "TorvexSmoothedValue.h"

#include <juce_core/juce_core.h>

namespace VennacordeTorvex
{

/** Drift: a slow random gain wobble per channel while "Analog" is on.

    Each channel's gain is a ramp whose target moves every sample to 1 - d * amount, with d a
    scaled random number plus a random-step LFO; the ramp length (about half a second) makes
    the gain follow like a one-pole smoother. The gains multiply the signal on its way into the
    wow delay (WowStage::process), with a tiny offset that keeps the products away from
    denormals.

    A run is worked out ahead of the signal: the sources (advanceSources), the targets
    (computeTargets) and then the gains, whose recursion runs inside the filter loop
    (GainLoop); with "Analog" settled off the gains only glide to unity (settleGains) while the
    sources still advance exactly as they would.
*/
class DriftStage
{
public:
    static constexpr int maxRun = 256;

    DriftStage();

    /** Seeds the generator from `seed` and the two LFOs from seed + 1 and seed + 2. */
    void seed (juce::int64 seed);

    /** New LFO rates and ramp lengths drawn from the generator; the amount settled. */
    void prepare (double sampleRate, bool analogOn);

    void setAmountTarget (bool analogOn) noexcept   { amount.setTargetValue (analogOn ? 1.0f : 0.0f); }

    /** False while "Analog" is settled off: every target is then 1. */
    bool moves() const noexcept                     { return amount.isSmoothing() || amount.getTargetValue() != 0.0f; }

    /** The LFO values and amounts of the next n samples, or, when the stage does not move, all
        its sources skipped by n. */
    void advanceSources (int numSamples, bool moving) noexcept;

    /** The random numbers of the run (after advanceSources with the stage moving). */
    void drawRandomNumbers (int numSamples, bool avx2) noexcept;

    forcedinline void computeTargets (int numSamples) noexcept;

    class GainLoop;

    /** With the stage not moving: the gains of the run, gliding to unity if they are not there. */
    forcedinline void settleGains (int numSamples) noexcept;

    const float* getGains (int channel) const noexcept  { return gains[channel]; }

private:
    juce::Random random;
    TorvexLfo lfoLeft, lfoRight;
    TorvexSmoothedValue amount, gainLeft, gainRight;

    // Work arrays for one run; the targets are interleaved, left and right.
    alignas (16) float lfoLeftValues[maxRun];
    alignas (16) float lfoRightValues[maxRun];
    alignas (16) float amounts[maxRun];
    bool amountPerSample = false;
    alignas (16) float targets[2 * maxRun];
    alignas (16) float gains[2][maxRun];
};

//==============================================================================
/*  The drift gains' targets, 1 - d * amount with d a random number scaled plus the LFO, left
    and right interleaved; the random numbers are in place already.
*/
forcedinline void DriftStage::computeTargets (int numSamples) noexcept
{
    if (amountPerSample)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto a = amounts[i];
            targets[2 * i] = 1.0f - (targets[2 * i] * 0.0096f + lfoLeftValues[i]) * a;
            targets[2 * i + 1] = 1.0f - a * (targets[2 * i + 1] * 0.0088f + lfoRightValues[i]);
        }

        return;
    }

    // A settled amount gives its target on every sample.
    const auto a = amount.getTargetValue();

    for (int i = 0; i < numSamples; ++i)
    {
        targets[2 * i] = 1.0f - (targets[2 * i] * 0.0096f + lfoLeftValues[i]) * a;
        targets[2 * i + 1] = 1.0f - a * (targets[2 * i + 1] * 0.0088f + lfoRightValues[i]);
    }
}

forcedinline void DriftStage::settleGains (int numSamples) noexcept
{
    for (auto* ramp : { &gainLeft, &gainRight })
        ramp->setTargetValue (1.0f);

    gainLeft.fillNextValues (gains[0], numSamples);
    gainRight.fillNextValues (gains[1], numSamples);
}

/*  The drift gains, ramps whose targets change on every sample: the new step is the distance
    to the target divided by the ramp length, and the gain moves by it, every sample. That
    subtraction, division and addition in a row are the longest recursion of the chain. It
    does not depend on the signal, so it runs inside the filter loop, one sample per step, and
    overlaps with the filters' own recursions; both gains share the lanes of one register.

    The division is taken off the recursion: the step times the rounded reciprocal of the
    length lies within one float ulp of the divided step (checked over 2e8 cases; four ulps
    are allowed for), and the gain needs the step only through the rounded sum gain + step.
    When that sum rounds the same for the step estimate four ulps below and above, it is the
    sum the exact step gives, exactly. Otherwise (rarely), and for repeated targets, which
    leave a ramp running with its old step, the steps come from the division as in
    TorvexSmoothedValue.
*/
class DriftStage::GainLoop
{
public:
    forcedinline explicit GainLoop (DriftStage& owner) noexcept
        : stage (owner), rampLeft (owner.gainLeft), rampRight (owner.gainRight)
    {
       #if QM_SSE2
        const auto lengthLeft = rampLeft.getRampLength(), lengthRight = rampRight.getRampLength();
        vectorRamps = lengthLeft >= 2 && lengthRight >= 2;
        reciprocals = _mm_div_ps (_mm_set1_ps (1.0f), _mm_setr_ps ((float) lengthLeft, (float) lengthRight, 1.0f, 1.0f));
        rampsToLanes();
       #endif
    }

    forcedinline void finish() noexcept
    {
       #if QM_SSE2
        lanesToRamps();
       #endif

        stage.gainLeft = rampLeft;
        stage.gainRight = rampRight;
    }

    forcedinline void operator() (int i) noexcept
    {
        const auto* sampleTargets = stage.targets + 2 * i;

       #if QM_SSE2
        if (vectorRamps)
        {
            const auto newTarget = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (sampleTargets)));
            const auto difference = _mm_sub_ps (newTarget, current);
            const auto estimate = _mm_mul_ps (difference, reciprocals);
            const auto moved = _mm_add_ps (current, estimate);

            const auto estimateBits = _mm_castps_si128 (estimate);
            const auto low = _mm_add_ps (current, _mm_castsi128_ps (_mm_sub_epi32 (estimateBits, _mm_set1_epi32 (4))));
            const auto high = _mm_add_ps (current, _mm_castsi128_ps (_mm_add_epi32 (estimateBits, _mm_set1_epi32 (4))));
            const auto sure = _mm_and_ps (_mm_cmpeq_ps (low, high),
                                          _mm_cmpge_ps (_mm_and_ps (estimate, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff))),
                                                        _mm_set1_ps (1.0e-30f)));
            const auto retarget = _mm_cmpneq_ps (newTarget, target);

            if (likely ((_mm_movemask_ps (_mm_and_ps (sure, retarget)) & 3) == 3))
            {
                // Each gain is now where TorvexSmoothedValue::restartFrom (from, target) puts it.
                from = current;
                current = moved;
                target = newTarget;
                lanesAhead = true;
                _mm_store_ss (stage.gains[0] + i, current);
                _mm_store_ss (stage.gains[1] + i, _mm_shuffle_ps (current, current, _MM_SHUFFLE (1, 1, 1, 1)));
                return;
            }

            lanesToRamps();
        }
       #endif

        rampLeft.setTargetValue (sampleTargets[0]);
        rampRight.setTargetValue (sampleTargets[1]);
        stage.gains[0][i] = rampLeft.getNextValue();
        stage.gains[1][i] = rampRight.getNextValue();

       #if QM_SSE2
        rampsToLanes();
       #endif
    }

private:
    static forcedinline bool likely (bool condition) noexcept
    {
       #if defined (__GNUC__) || defined (__clang__)
        return __builtin_expect (condition, true);
       #else
        return condition;
       #endif
    }

   #if QM_SSE2
    forcedinline void rampsToLanes() noexcept
    {
        current = _mm_setr_ps (rampLeft.getCurrentValue(), rampRight.getCurrentValue(), 0.0f, 0.0f);
        target = _mm_setr_ps (rampLeft.getTargetValue(), rampRight.getTargetValue(), 0.0f, 0.0f);
        lanesAhead = false;
    }

    /** The ramps take over the lanes' last retarget; the division of its step happens only here. */
    forcedinline void lanesToRamps() noexcept
    {
        if (! lanesAhead)
            return;

        alignas (16) float lanes[2][4];
        _mm_store_ps (lanes[0], from);
        _mm_store_ps (lanes[1], target);
        rampLeft.restartFrom (lanes[0][0], lanes[1][0]);
        rampRight.restartFrom (lanes[0][1], lanes[1][1]);
        lanesAhead = false;
    }

    bool vectorRamps = false;
    bool lanesAhead = false;
    __m128 reciprocals, from, current, target;
   #endif

    DriftStage& stage;

    // Copies in local variables while the loop runs; the ramps take them back at the end.
    TorvexSmoothedValue rampLeft, rampRight;
};

} // namespace VennacordeTorvex
