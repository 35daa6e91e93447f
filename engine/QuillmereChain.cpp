#include "QuillmereChain.h"

#include "EvenSteps.h"
#include "Saturation.h"

#include <algorithm>
#include <cmath>

#if defined (__SSE2__) || defined (_M_X64) || (defined (_M_IX86_FP) && _M_IX86_FP >= 2)
 #define QM_CHAIN_SSE2 1
 #include <emmintrin.h>
#else
 #define QM_CHAIN_SSE2 0
#endif

namespace VennacordeTorvex
{

namespace
{
    /*  juce::Random's generator (a 48-bit linear congruential one) and its nextFloat, inline, so
        a run's draws can be made ahead and skipped exactly. Stepping k times is itself one
        affine step, seed * a^k + c_k, which gives several draws from one seed at once and
        jumps of any length in a few multiplications. */
    constexpr juce::uint64 seedMask = 0xffffffffffffULL;

    struct Affine
    {
        juce::uint64 multiplier, increment;

        juce::uint64 apply (juce::uint64 seed) const noexcept { return (seed * multiplier + increment) & seedMask; }

        /** This step after `first`. */
        Affine after (Affine first) const noexcept
        {
            return { (multiplier * first.multiplier) & seedMask, (multiplier * first.increment + increment) & seedMask };
        }
    };

    constexpr Affine oneDraw { 0x5deece66dULL, 11 };

    Affine draws (int count) noexcept
    {
        Affine result { 1, 0 }, power = oneDraw;

        for (auto remaining = (unsigned int) count; remaining != 0; remaining >>= 1)
        {
            if ((remaining & 1) != 0)
                result = power.after (result);

            power = power.after (power);
        }

        return result;
    }

    forcedinline float randomFloatAt (juce::uint64 seed) noexcept
    {
        // juce::Random::nextFloat: the top 32 of the 48 bits over 2^32, never 1.
        const auto result = (float) (juce::uint32) (seed >> 16) * (1.0f / 4294967296.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

    void skipRandomFloats (juce::Random& random, int count) noexcept
    {
        random.setSeed ((juce::int64) draws (count).apply ((juce::uint64) random.getSeed()));
    }

    /** The next `count` values of nextFloat, four at a time from one seed. */
    void fillRandomFloats (juce::Random& random, float* destination, int count) noexcept
    {
        const auto a1 = draws (1), a2 = draws (2), a3 = draws (3), a4 = draws (4);
        auto seed = (juce::uint64) random.getSeed();
        int i = 0;

        for (; i + 4 <= count; i += 4)
        {
            destination[i] = randomFloatAt (a1.apply (seed));
            destination[i + 1] = randomFloatAt (a2.apply (seed));
            destination[i + 2] = randomFloatAt (a3.apply (seed));
            destination[i + 3] = randomFloatAt (a4.apply (seed));
            seed = a4.apply (seed);
        }

        for (; i < count; ++i)
        {
            seed = a1.apply (seed);
            destination[i] = randomFloatAt (seed);
        }

        random.setSeed ((juce::int64) seed);
    }

   #if QM_AVX2
    /** The same, four draws per AVX2 register: the 48-bit products come from 32-bit ones, and
        the 32-bit values become floats in two exact halves added once, which rounds as a
        direct conversion does. */
    QM_TARGET_AVX2 void fillRandomFloatsAvx2 (juce::Random& random, float* destination, int count) noexcept
    {
        const Affine steps[] { draws (1), draws (2), draws (3), draws (4) };
        const auto multipliers = _mm256_setr_epi64x ((long long) steps[0].multiplier, (long long) steps[1].multiplier,
                                                     (long long) steps[2].multiplier, (long long) steps[3].multiplier);
        const auto multipliersHigh = _mm256_srli_epi64 (multipliers, 32);
        const auto increments = _mm256_setr_epi64x ((long long) steps[0].increment, (long long) steps[1].increment,
                                                    (long long) steps[2].increment, (long long) steps[3].increment);
        const auto mask = _mm256_set1_epi64x ((long long) seedMask);
        const auto evenLanes = _mm256_setr_epi32 (0, 2, 4, 6, 0, 2, 4, 6);
        const auto scale = _mm_set1_ps (1.0f / 4294967296.0f);
        const auto one = _mm_set1_ps (1.0f);
        const auto belowOne = _mm_set1_ps (1.0f - std::numeric_limits<float>::epsilon());
        auto seed = (juce::uint64) random.getSeed();
        int i = 0;

        for (; i + 4 <= count; i += 4)
        {
            const auto seeds = _mm256_set1_epi64x ((long long) seed);
            const auto low = _mm256_mul_epu32 (seeds, multipliers);
            const auto middle = _mm256_add_epi64 (_mm256_mul_epu32 (_mm256_srli_epi64 (seeds, 32), multipliers),
                                                  _mm256_mul_epu32 (seeds, multipliersHigh));
            const auto next = _mm256_and_si256 (_mm256_add_epi64 (_mm256_add_epi64 (low, _mm256_slli_epi64 (middle, 32)), increments), mask);
            const auto values = _mm256_castsi256_si128 (_mm256_permutevar8x32_epi32 (_mm256_srli_epi64 (next, 16), evenLanes));
            const auto high = _mm_cvtepi32_ps (_mm_srli_epi32 (values, 16));
            const auto lowHalf = _mm_cvtepi32_ps (_mm_and_si128 (values, _mm_set1_epi32 (0xffff)));
            const auto result = _mm_mul_ps (_mm_add_ps (_mm_mul_ps (high, _mm_set1_ps (65536.0f)), lowHalf), scale);
            _mm_storeu_ps (destination + i, _mm_blendv_ps (result, belowOne, _mm_cmpeq_ps (result, one)));
            seed = steps[3].apply (seed);
        }

        random.setSeed ((juce::int64) seed);
        fillRandomFloats (random, destination + i, count - i);
    }
   #endif

    bool isSettledAt (const TorvexSmoothedValue& ramp, float value) noexcept
    {
        return ! ramp.isSmoothing() && ramp.getTargetValue() == value;
    }
}

//==============================================================================
QuillmereChain::QuillmereChain()
{
   #if QM_AVX2
    __builtin_cpu_init();
    useAvx2 = __builtin_cpu_supports ("avx2") != 0;
   #endif

    // The drift gains start at unity: starting them at the ramp type's 0.01 would fade every
    // new instance in from -40 dB over most of a second.
    driftGainLeft.setCurrentAndTargetValue (1.0f);
    driftGainRight.setCurrentAndTargetValue (1.0f);
    wowLfo.setRate (1.0f);
}

void QuillmereChain::seedRandomSources (juce::int64 seed)
{
    driftRandom.setSeed (seed);
    driftLfoLeft.setSeed (seed + 1);
    driftLfoRight.setSeed (seed + 2);
    wowLfo.setSeed (seed + 3);
}

void QuillmereChain::prepare (double newSampleRate, bool analogOn)
{
    sampleRate = newSampleRate;
    const auto fs = (float) newSampleRate;

    for (auto& band : bands)
    {
        band.gainRamp.reset (newSampleRate, 0.01);
        band.freqRamp.reset (newSampleRate, 0.01);
        band.qRamp.reset (newSampleRate, 0.01);
    }

    // Left first; each rate's fraction is drawn before its whole part, giving 2 to 5 Hz.
    for (auto [lfo, depth] : { std::pair { &driftLfoLeft, 0.0996f }, std::pair { &driftLfoRight, 0.08976f } })
    {
        lfo->prepare (fs);
        const auto fraction = driftRandom.nextFloat();
        lfo->setRate ((float) (2 + driftRandom.nextInt (3)) + fraction);
        lfo->getDepth().reset (newSampleRate, 0.01);
        lfo->getDepth().setTargetValue (depth);
    }

    driftGainLeft.reset (newSampleRate, 0.2 * driftRandom.nextFloat() + 0.5678);
    driftGainRight.reset (newSampleRate, 0.2 * driftRandom.nextFloat() + 0.5);

    for (auto* ramp : { &driftAmount, &wowAmount, &makeupGain })
        ramp->reset (newSampleRate, 0.01);

    driftAmount.setCurrentAndTargetValue (analogOn ? 1.0f : 0.0f);
    wowAmount.setCurrentAndTargetValue (analogOn ? 1.0f : 0.0f);
    makeupGain.setCurrentAndTargetValue (analogOn ? analogMakeupGain : 1.0f);

    wowSampleRate = fs;
    wowMaxDelay = (int) (0.002 * newSampleRate);
    wowDepth.reset (newSampleRate, 0.01);
    wowLfo.prepare (fs);
}

void QuillmereChain::setBandTargets (BandIndex index, float gain, float frequency, float q) noexcept
{
    auto& band = bands[index];
    band.gainRamp.setTargetValue (gain);
    band.freqRamp.setTargetValue (frequency);
    band.qRamp.setTargetValue (q);
}

void QuillmereChain::setAnalogTargets (bool analogOn) noexcept
{
    driftAmount.setTargetValue (analogOn ? 1.0f : 0.0f);
    wowAmount.setTargetValue (analogOn ? 1.0f : 0.0f);
    makeupGain.setTargetValue (analogOn ? analogMakeupGain : 1.0f);
}

void QuillmereChain::beginBlock (const ChainSwitches& switches, bool forceCoefficientUpdate) noexcept
{
    blockModes = { forceCoefficientUpdate, getSaturationMode (*switches.analog), getSaturationMode (*switches.softClip) };
}

void QuillmereChain::process (float* left, float* right, int numSamples, const ChainSwitches& switches) noexcept
{
    for (int start = 0; start < numSamples; start += maxRun)
    {
        const auto length = std::min (maxRun, numSamples - start);

       #if QM_AVX2
        if (useAvx2)
            processRunAvx2 (left + start, right + start, length, switches, blockModes);
        else
       #endif
            processRunDefault (left + start, right + start, length, switches, blockModes);

        // A forced update recomputes every band on every sample of the block; after the first
        // sample that gives the same coefficients as following the ramps, so only the first
        // run needs it.
        blockModes.forceCoefficients = false;
    }
}

void QuillmereChain::processRunDefault (float* left, float* right, int numSamples, const ChainSwitches& switches,
                                        const BlockModes& modes) noexcept
{
    processRunWith<false> (left, right, numSamples, switches, modes);
}

void QuillmereChain::processRunAvx2 (float* left, float* right, int numSamples, const ChainSwitches& switches,
                                     const BlockModes& modes) noexcept
{
    processRunWith<true> (left, right, numSamples, switches, modes);
}

template <bool avx2>
forcedinline void QuillmereChain::processRunWith (float* left, float* right, int numSamples, const ChainSwitches& switches,
                                                  const BlockModes& modes) noexcept
{
    // Each stage works on the previous stage's output with its own ramps and states, so running
    // the stages one after the other over the run gives the same samples as running all of
    // them sample by sample.
    // With "Analog" settled off, the drift gains' targets are all 1 and the wow depth is 0: the
    // stages then need no per-sample modulation, but their sources still advance.
    const auto driftMoves = ! isSettledAt (driftAmount, 0.0f);
    const auto wowMoves = ! (isSettledAt (wowAmount, 0.0f) && isSettledAt (wowDepth, 0.0f));

    if (driftMoves)
    {
        if (wowMoves)
            computeSources<true, true> (numSamples);
        else
            computeSources<true, false> (numSamples);
    }
    else
    {
        if (wowMoves)
            computeSources<false, true> (numSamples);
        else
            computeSources<false, false> (numSamples);
    }

   #if QM_AVX2
    if constexpr (avx2)
    {
        filterRunAvx2 (left, right, numSamples, switches, modes.forceCoefficients, driftMoves);
    }
    else
   #endif
    {
        filterRun (left, right, numSamples, switches, modes.forceCoefficients, driftMoves);
    }

    if (wowMoves)
    {
        // wowDelays holds the phases, scratch the depths. The sines are the correctly rounded
        // ones (see sineRun); the C library's float sine may differ from them in the last bit.
       #if QM_AVX2
        if constexpr (avx2)
            sineRunAvx2 (wowDelays, wowSines, numSamples, wowStretches, numWowStretches);
        else
       #endif
            sineRun (wowDelays, wowSines, numSamples, wowStretches, numWowStretches);

        for (int i = 0; i < numSamples; ++i)
            wowDelays[i] = (float) wowMaxDelay * ((wowSines[i] + 1.0f) * 0.5f * scratch[i]) + (float) latencySamples;
    }

   #if QM_AVX2
    if constexpr (avx2)
    {
        processStagesAvx2 (left, right, numSamples, switches, modes, driftMoves, wowMoves);
    }
    else
   #endif
    {
        processStages (left, right, numSamples, switches, modes, driftMoves, wowMoves);
    }
}

//==============================================================================
void QuillmereChain::prepareBandRuns (BandCascade::BandRun (&runs)[numBands], int numSamples, const ChainSwitches& switches,
                                      bool force) noexcept
{
    for (int index = 0; index < numBands; ++index)
    {
        auto& run = runs[index];
        prepareBandCoefficients (index, numSamples, force, run);

        // A settled enable ramp gives its target on every sample.
        auto& enable = *switches.bandEnable[index];

        if (enable.isSmoothing())
        {
            enable.fillNextValues (bandEnable[index], numSamples);
            run.enablePerSample = bandEnable[index];
        }
        else
        {
            run.enable = enable.getTargetValue();
        }
    }
}

void QuillmereChain::prepareBandCoefficients (int index, int numSamples, bool force, BandCascade::BandRun& run) noexcept
{
    auto& band = bands[index];
    const auto hasQ = (index == lowMid || index == highMid);
    const auto shape = index == low ? BandShape::lowShelf : index == high ? BandShape::highShelf : BandShape::peak;

    // Coefficients change while any of the band's ramps moves (the shelves have no Q); a
    // forced update recomputes them at least once.
    auto moving = std::max (band.gainRamp.getRemainingSteps(), band.freqRamp.getRemainingSteps());

    if (hasQ)
        moving = std::max (moving, band.qRamp.getRemainingSteps());

    auto length = std::min (numSamples, std::max (moving, 0));

    if (force)
        length = std::max (length, 1);

    if (length == 0)
    {
        run.constant = band.coefficients;
        return;
    }

    band.gainRamp.fillNextValues (rampGain, length);
    band.freqRamp.fillNextValues (rampFrequency, length);

    if (hasQ)
        band.qRamp.fillNextValues (rampQ, length);
    else
        std::fill (rampQ, rampQ + length, 1.0f);

    auto* const c = bandCoefficients[index];
    auto rampedLength = length;
    const auto gainMoves = band.gainRamp.isSmoothing() || rampGain[0] != rampGain[length - 1];
    const auto frequencyMoves = band.freqRamp.isSmoothing() || rampFrequency[0] != rampFrequency[length - 1];
    const auto qMoves = hasQ && (band.qRamp.isSmoothing() || rampQ[0] != rampQ[length - 1]);

    // Once every ramp has arrived, the values are the targets: that last set comes from the
    // library design, so settled coefficients are exactly those of the formulas.
    if (! band.gainRamp.isSmoothing() && ! band.freqRamp.isSmoothing() && ! (hasQ && band.qRamp.isSmoothing()))
    {
        --rampedLength;
        const auto last = length - 1;
        const auto settled = makeBand (shape, sampleRate, rampFrequency[last], rampQ[last], rampGain[last]);
        c[0][last] = settled.b0;
        c[1][last] = settled.b1;
        c[2][last] = settled.b2;
        c[3][last] = settled.a1;
        c[4][last] = settled.a2;
    }

    // A ramp that ends inside the run holds its target from there on, so "moves" means it
    // changes anywhere in the run.
    const BandRamps ramps { rampGain, rampFrequency, hasQ ? rampQ : nullptr, gainMoves, frequencyMoves, qMoves };
    float* const destination[5] { c[0], c[1], c[2], c[3], c[4] };

   #if QM_AVX2
    if (useAvx2)
        designBandRunAvx2 (shape, sampleRate, ramps, rampedLength, destination);
    else
   #endif
        designBandRun (shape, sampleRate, ramps, rampedLength, destination);

    const auto last = length - 1;
    band.coefficients = { c[0][last], c[1][last], c[2][last], c[3][last], c[4][last] };

    if (length == 1)
    {
        run.constant = band.coefficients;
        return;
    }

    // After the ramps the last set holds.
    for (int k = 0; k < 5; ++k)
    {
        std::fill (c[k] + length, c[k] + numSamples, c[k][last]);
        run.perSample[k] = c[k];
    }

    run.constant = band.coefficients;
}

//==============================================================================
/*  The wow phase for every sample of the run (stored where the delays will go): the value
    before the sample's increment, then phase += increment, less 2 pi while above it. The
    increment follows the wow LFO's rate, which holds for long stretches; inside one binade of
    the float phase every addition then adds the same rounded amount (see evenStepsFrom), so
    the stretch is filled by multiplication, exactly.
*/
forcedinline void QuillmereChain::computeWowPhases (int numSamples) noexcept
{
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;
    auto phase = wowPhase;
    numWowStretches = 0;

    for (int i = 0; i < numSamples;)
    {
        auto rate = wowLfoValues[i] + 0.2f;

        if (rate <= 0.0f)
            rate = 0.0001f;

        const auto increment = rate * twoPi / wowSampleRate;
        auto end = i + 1;

       #if QM_CHAIN_SSE2
        const auto value = _mm_set1_ps (wowLfoValues[i]);

        while (end + 4 <= numSamples && _mm_movemask_ps (_mm_cmpneq_ps (_mm_loadu_ps (wowLfoValues + end), value)) == 0)
            end += 4;
       #endif

        while (end < numSamples && wowLfoValues[end] == wowLfoValues[i])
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
                        wowDelays[i + k] = phase + (float) k * step;

                    // Long even stretches let the sines come from rotations.
                    if (steps.count >= 16 && numWowStretches < maxWowStretches)
                        wowStretches[numWowStretches++] = { i, steps.count, (double) phase, steps.delta };

                    phase = (float) ((double) phase + steps.count * steps.delta);
                    i += steps.count;
                    continue;
                }
            }

            wowDelays[i++] = phase;
            phase += increment;

            while (phase > twoPi)
                phase -= twoPi;
        }
    }

    wowPhase = phase;
}

/*  The LFO values of a run, ahead of the filter loop (they move in whole stretches, see
    TorvexLfo::fillNextValues), and the ramps that are usually settled.
*/
template <bool driftMoves, bool wowMoves>
forcedinline void QuillmereChain::computeSources (int numSamples) noexcept
{
    if constexpr (driftMoves)
    {
        driftLfoLeft.fillNextValues (lfoLeftValues, numSamples);
        driftLfoRight.fillNextValues (lfoRightValues, numSamples);

        // A settled amount gives its target on every sample.
        driftAmountPerSample = driftAmount.isSmoothing();

        if (driftAmountPerSample)
            driftAmount.fillNextValues (driftAmounts, numSamples);
    }
    else
    {
        driftLfoLeft.skip (numSamples);
        driftLfoRight.skip (numSamples);
        driftAmount.skip (numSamples);
        skipRandomFloats (driftRandom, 2 * numSamples);
    }

    wowLfo.fillNextValues (wowLfoValues, numSamples);
    computeWowPhases (numSamples);

    if constexpr (wowMoves)
    {
        // The depth follows 0.05 times the wow amount; while that amount is settled, so is its
        // target.
        if (wowAmount.isSmoothing())
        {
            for (int i = 0; i < numSamples; ++i)
            {
                wowDepth.setTargetValue (0.05f * wowAmount.getNextValue());
                scratch[i] = wowDepth.getNextValue();
            }
        }
        else
        {
            wowDepth.setTargetValue (0.05f * wowAmount.getTargetValue());
            wowDepth.fillNextValues (scratch, numSamples);
        }
    }
    else
    {
        wowAmount.skip (numSamples);
    }
}

/*  The drift gains' targets, 1 - d * amount with d a random number scaled plus the LFO, left
    and right interleaved; the random numbers are in place already.
*/
forcedinline void QuillmereChain::computeDriftTargets (int numSamples) noexcept
{
    if (driftAmountPerSample)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto a = driftAmounts[i];
            driftTargets[2 * i] = 1.0f - (driftTargets[2 * i] * 0.0096f + lfoLeftValues[i]) * a;
            driftTargets[2 * i + 1] = 1.0f - a * (driftTargets[2 * i + 1] * 0.0088f + lfoRightValues[i]);
        }

        return;
    }

    // A settled amount gives its target on every sample.
    const auto a = driftAmount.getTargetValue();

    for (int i = 0; i < numSamples; ++i)
    {
        driftTargets[2 * i] = 1.0f - (driftTargets[2 * i] * 0.0096f + lfoLeftValues[i]) * a;
        driftTargets[2 * i + 1] = 1.0f - a * (driftTargets[2 * i + 1] * 0.0088f + lfoRightValues[i]);
    }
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
class QuillmereChain::DriftWork
{
public:
    forcedinline explicit DriftWork (QuillmereChain& owner) noexcept
        : chain (owner), gainLeft (owner.driftGainLeft), gainRight (owner.driftGainRight)
    {
       #if QM_CHAIN_SSE2
        const auto lengthLeft = gainLeft.getRampLength(), lengthRight = gainRight.getRampLength();
        vectorRamps = lengthLeft >= 2 && lengthRight >= 2;
        reciprocals = _mm_div_ps (_mm_set1_ps (1.0f), _mm_setr_ps ((float) lengthLeft, (float) lengthRight, 1.0f, 1.0f));
        rampsToLanes();
       #endif
    }

    forcedinline void finish() noexcept
    {
       #if QM_CHAIN_SSE2
        lanesToRamps();
       #endif

        chain.driftGainLeft = gainLeft;
        chain.driftGainRight = gainRight;
    }

    forcedinline void operator() (int i) noexcept
    {
        const auto* targets = chain.driftTargets + 2 * i;

       #if QM_CHAIN_SSE2
        if (vectorRamps)
        {
            const auto newTarget = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (targets)));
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
                _mm_store_ss (chain.driftGains[0] + i, current);
                _mm_store_ss (chain.driftGains[1] + i, _mm_shuffle_ps (current, current, _MM_SHUFFLE (1, 1, 1, 1)));
                return;
            }

            lanesToRamps();
        }
       #endif

        gainLeft.setTargetValue (targets[0]);
        gainRight.setTargetValue (targets[1]);
        chain.driftGains[0][i] = gainLeft.getNextValue();
        chain.driftGains[1][i] = gainRight.getNextValue();

       #if QM_CHAIN_SSE2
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

   #if QM_CHAIN_SSE2
    forcedinline void rampsToLanes() noexcept
    {
        current = _mm_setr_ps (gainLeft.getCurrentValue(), gainRight.getCurrentValue(), 0.0f, 0.0f);
        target = _mm_setr_ps (gainLeft.getTargetValue(), gainRight.getTargetValue(), 0.0f, 0.0f);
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
        gainLeft.restartFrom (lanes[0][0], lanes[1][0]);
        gainRight.restartFrom (lanes[0][1], lanes[1][1]);
        lanesAhead = false;
    }

    bool vectorRamps = false;
    bool lanesAhead = false;
    __m128 reciprocals, from, current, target;
   #endif

    QuillmereChain& chain;

    // Copies in local variables while the loop runs; the ramps take them back at the end.
    TorvexSmoothedValue gainLeft, gainRight;
};

/** With "Analog" settled off every drift target is 1 - d * 0 = 1: the gains glide to unity
    if they are not there yet. Otherwise the filter loop has worked them out. */
forcedinline void QuillmereChain::prepareDriftGains (int numSamples, bool driftMoves) noexcept
{
    if (! driftMoves)
    {
        for (auto* ramp : { &driftGainLeft, &driftGainRight })
            ramp->setTargetValue (1.0f);

        driftGainLeft.fillNextValues (driftGains[0], numSamples);
        driftGainRight.fillNextValues (driftGains[1], numSamples);
    }
}

forcedinline void QuillmereChain::processWow (float* left, float* right, int numSamples, bool wowMoves) noexcept
{
    constexpr auto length = wowLineLength;
    auto& line = wowDelay;
    const auto start = line.writeIndex;

    if (line.end + numSamples > StereoDelayLine::capacity)
    {
        std::copy (line.left + line.end - length, line.left + line.end, line.left);
        std::copy (line.right + line.end - length, line.right + line.end, line.right);
        line.end = length;
    }

    // Sample i of the run sits at history[i]; a ring slot written d steps before it sits at
    // history[i - d]. The drift gains apply on the way in: the tiny offset keeps the products
    // away from denormals; the targets change every sample, so each gain follows them like a
    // one-pole smoother with its ramp length as time constant.
    auto* const historyLeft = line.left + line.end;
    auto* const historyRight = line.right + line.end;
    constexpr auto offset = 1.0e-25f;

    for (int i = 0; i < numSamples; ++i)
    {
        historyLeft[i] = (left[i] + offset) * driftGains[0][i] - offset;
        historyRight[i] = (right[i] + offset) * driftGains[1][i] - offset;
    }

    if (! wowMoves)
    {
        // A delay of exactly 3 samples reads the sample written three steps earlier with an
        // interpolation fraction of 0, which returns it unchanged.
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = historyLeft[i - latencySamples];
            right[i] = historyRight[i - latencySamples];
        }
    }
    else
    {
        // Read positions in ring coordinates, as the ring computes them, then the distance
        // back in time of the first tap.
        int i = 0;

       #if QM_CHAIN_SSE2
        const auto lineLength = _mm_set1_epi32 (length);
        const auto lineLengthAsFloat = _mm_set1_ps ((float) length);
        const auto zero = _mm_setzero_ps();

        for (; i + 4 <= numSamples; i += 4)
        {
            auto w = _mm_add_epi32 (_mm_set1_epi32 (start + i), _mm_setr_epi32 (0, 1, 2, 3));
            w = _mm_sub_epi32 (w, _mm_andnot_si128 (_mm_cmpgt_epi32 (lineLength, w), lineLength));

            auto position = _mm_sub_ps (_mm_cvtepi32_ps (_mm_sub_epi32 (w, _mm_set1_epi32 (1))), _mm_load_ps (wowDelays + i));
            const auto below = _mm_cmplt_ps (position, zero);
            const auto above = _mm_andnot_ps (below, _mm_cmpge_ps (position, lineLengthAsFloat));
            position = _mm_or_ps (_mm_andnot_ps (_mm_or_ps (below, above), position),
                                  _mm_or_ps (_mm_and_ps (below, _mm_add_ps (position, lineLengthAsFloat)),
                                             _mm_and_ps (above, _mm_sub_ps (position, lineLengthAsFloat))));

            const auto index = _mm_cvttps_epi32 (position);
            _mm_store_ps (wowFractions + i, _mm_sub_ps (position, _mm_cvtepi32_ps (index)));

            auto distance = _mm_sub_epi32 (w, index);
            distance = _mm_add_epi32 (distance, _mm_andnot_si128 (_mm_cmpgt_epi32 (distance, _mm_setzero_si128()), lineLength));
            _mm_store_si128 (reinterpret_cast<__m128i*> (wowDistances + i), distance);
        }
       #endif

        for (; i < numSamples; ++i)
        {
            const auto w = (start + i) % length;
            auto position = (float) (w - 1) - wowDelays[i];

            if (position < 0.0f)
                position += (float) length;
            else if (position >= (float) length)
                position -= (float) length;

            const auto index = (int) position;
            wowFractions[i] = position - (float) index;
            wowDistances[i] = w - index > 0 ? w - index : w - index + length;
        }

        interpolateWow (historyLeft, historyRight, left, right, numSamples);
    }

    line.end += numSamples;
    line.writeIndex = (start + numSamples) % length;
}

forcedinline void QuillmereChain::interpolateWow (const float* historyLeft, const float* historyRight, float* left, float* right,
                                     int numSamples) const noexcept
{
    // Catmull-Rom between the second and third of four taps, the first tap `distance` samples
    // back: ((c3 u + c2) u + c1) u + p1.
    const auto interpolate = [] (float p0, float p1, float p2, float p3, float u)
    {
        const auto c1 = 0.5f * (p2 - p0);
        const auto c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
        const auto c3 = 1.5f * (p1 - p2) + 0.5f * (p3 - p0);
        return ((c3 * u + c2) * u + c1) * u + p1;
    };

    int i = 0;

   #if QM_CHAIN_SSE2
    // The delay moves slowly, so four neighbouring samples nearly always share the tap
    // distance; their taps are then four neighbouring vectors of the history.
    const auto half = _mm_set1_ps (0.5f), twoAndHalf = _mm_set1_ps (2.5f), two = _mm_set1_ps (2.0f),
               oneAndHalf = _mm_set1_ps (1.5f);

    for (; i + 4 <= numSamples; i += 4)
    {
        const auto distance = wowDistances[i];

        if (wowDistances[i + 1] != distance || wowDistances[i + 2] != distance || wowDistances[i + 3] != distance)
        {
            for (int j = i; j < i + 4; ++j)
            {
                const auto d = wowDistances[j];
                left[j] = interpolate (historyLeft[j - d], historyLeft[j - d + 1], historyLeft[j - d + 2], historyLeft[j - d + 3], wowFractions[j]);
                right[j] = interpolate (historyRight[j - d], historyRight[j - d + 1], historyRight[j - d + 2], historyRight[j - d + 3], wowFractions[j]);
            }

            continue;
        }

        const auto u = _mm_load_ps (wowFractions + i);

        for (auto [history, out] : { std::pair { historyLeft, left }, std::pair { historyRight, right } })
        {
            const auto* taps = history + i - distance;
            const auto p0 = _mm_loadu_ps (taps), p1 = _mm_loadu_ps (taps + 1), p2 = _mm_loadu_ps (taps + 2), p3 = _mm_loadu_ps (taps + 3);
            const auto c1 = _mm_mul_ps (half, _mm_sub_ps (p2, p0));
            const auto c2 = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (p0, _mm_mul_ps (twoAndHalf, p1)), _mm_mul_ps (two, p2)), _mm_mul_ps (half, p3));
            const auto c3 = _mm_add_ps (_mm_mul_ps (oneAndHalf, _mm_sub_ps (p1, p2)), _mm_mul_ps (half, _mm_sub_ps (p3, p0)));
            _mm_storeu_ps (out + i, _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (c3, u), c2), u), c1), u), p1));
        }
    }
   #endif

    for (; i < numSamples; ++i)
    {
        const auto d = wowDistances[i];
        left[i] = interpolate (historyLeft[i - d], historyLeft[i - d + 1], historyLeft[i - d + 2], historyLeft[i - d + 3], wowFractions[i]);
        right[i] = interpolate (historyRight[i - d], historyRight[i - d + 1], historyRight[i - d + 2], historyRight[i - d + 3], wowFractions[i]);
    }
}

QuillmereChain::SaturationMode QuillmereChain::getSaturationMode (const TorvexSmoothedValue& amount) noexcept
{
    if (amount.isSmoothing())
        return SaturationMode::mixed;

    return amount.getCurrentValue() > 0.0f ? SaturationMode::on : SaturationMode::off;
}

forcedinline void QuillmereChain::processSaturation (float* left, float* right, int numSamples, SaturationMode mode,
                                        TorvexSmoothedValue& amount, float* mix) noexcept
{
    if (mode == SaturationMode::mixed)
    {
        amount.fillNextValues (mix, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto m = mix[i];
            left[i] = m * (float) saturate (left[i]) + (1.0f - m) * left[i];
            right[i] = m * (float) saturate (right[i]) + (1.0f - m) * right[i];
        }
    }
    else if (mode == SaturationMode::on)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = (float) saturate (left[i]);
            right[i] = (float) saturate (right[i]);
        }
    }
}

forcedinline void QuillmereChain::applyGain (float* left, float* right, int numSamples, TorvexSmoothedValue& gain, float* values) noexcept
{
    if (gain.isSmoothing())
    {
        gain.fillNextValues (values, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            left[i] *= values[i];
            right[i] *= values[i];
        }

        return;
    }

    // Settled: the target on every sample; multiplying by exactly 1 changes nothing.
    const auto g = gain.getTargetValue();

    if (g == 1.0f)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] *= g;
        right[i] *= g;
    }
}

//==============================================================================
// The filter loop with the drift recursion inside it, and the stages after it, compiled twice:
// for the baseline instruction set and for AVX2.
void QuillmereChain::filterRun (float* left, float* right, int numSamples, const ChainSwitches& switches, bool force,
                                bool driftMoves) noexcept
{
    BandCascade::BandRun runs[numBands];
    prepareBandRuns (runs, numSamples, switches, force);

    if (driftMoves)
    {
        fillRandomFloats (driftRandom, driftTargets, 2 * numSamples);
        computeDriftTargets (numSamples);

        DriftWork work (*this);
        cascade.process (left, right, numSamples, runs, work);
        work.finish();
    }
    else
    {
        cascade.process (left, right, numSamples, runs, [] (int) {});
    }
}

forcedinline void QuillmereChain::runStages (float* left, float* right, int numSamples, const ChainSwitches& switches,
                                             const BlockModes& modes, bool driftMoves, bool wowMoves) noexcept
{
    prepareDriftGains (numSamples, driftMoves);
    processWow (left, right, numSamples, wowMoves);
    processSaturation (left, right, numSamples, modes.analog, *switches.analog, scratch);
    applyGain (left, right, numSamples, makeupGain, scratch);
    applyGain (left, right, numSamples, *switches.output, scratch);
    processSaturation (left, right, numSamples, modes.softClip, *switches.softClip, scratch);
}

void QuillmereChain::processStages (float* left, float* right, int numSamples, const ChainSwitches& switches,
                                    const BlockModes& modes, bool driftMoves, bool wowMoves) noexcept
{
    runStages (left, right, numSamples, switches, modes, driftMoves, wowMoves);
}

#if QM_AVX2
QM_TARGET_AVX2 void QuillmereChain::filterRunAvx2 (float* left, float* right, int numSamples, const ChainSwitches& switches,
                                                   bool force, bool driftMoves) noexcept
{
    BandCascade::BandRun runs[numBands];
    prepareBandRuns (runs, numSamples, switches, force);

    if (driftMoves)
    {
        fillRandomFloatsAvx2 (driftRandom, driftTargets, 2 * numSamples);
        computeDriftTargets (numSamples);

        DriftWork work (*this);
        cascade.processAvx2 (left, right, numSamples, runs, work);
        work.finish();
    }
    else
    {
        cascade.processAvx2 (left, right, numSamples, runs, [] (int) {});
    }
}

QM_TARGET_AVX2 void QuillmereChain::processStagesAvx2 (float* left, float* right, int numSamples, const ChainSwitches& switches,
                                                       const BlockModes& modes, bool driftMoves, bool wowMoves) noexcept
{
    runStages (left, right, numSamples, switches, modes, driftMoves, wowMoves);
}
#endif

} // namespace VennacordeTorvex
