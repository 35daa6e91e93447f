#include "QuillmereChain.h"

#include "Saturation.h"

#include <algorithm>
#include <cmath>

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

    inline float randomFloat (juce::uint64 seed) noexcept
    {
        // juce::Random::nextFloat: the top 32 of the 48 bits over 2^32, never 1.
        const auto result = (float) (juce::uint32) (seed >> 16) * (1.0f / 4294967296.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

    void fillRandomFloats (juce::Random& random, float* destination, int count) noexcept
    {
        static const Affine step1 = draws (1), step2 = draws (2), step3 = draws (3), step4 = draws (4);
        auto seed = (juce::uint64) random.getSeed();
        int i = 0;

        for (; i + 4 <= count; i += 4)
        {
            destination[i] = randomFloat (step1.apply (seed));
            destination[i + 1] = randomFloat (step2.apply (seed));
            destination[i + 2] = randomFloat (step3.apply (seed));
            destination[i + 3] = randomFloat (step4.apply (seed));
            seed = step4.apply (seed);
        }

        for (; i < count; ++i)
        {
            seed = step1.apply (seed);
            destination[i] = randomFloat (seed);
        }

        random.setSeed ((juce::int64) seed);
    }

    void skipRandomFloats (juce::Random& random, int count) noexcept
    {
        random.setSeed ((juce::int64) draws (count).apply ((juce::uint64) random.getSeed()));
    }

    /** A ramp in local variables: exactly TorvexSmoothedValue, for the drift gains whose
        targets change on every sample. */
    struct LocalRamp
    {
        explicit LocalRamp (const TorvexSmoothedValue& ramp) noexcept
            : current (ramp.current), target (ramp.target), step (ramp.step), countdown (ramp.countdown),
              length (ramp.rampSamples), lengthAsFloat ((float) ramp.rampSamples)
        {
        }

        void storeInto (TorvexSmoothedValue& ramp) const noexcept
        {
            ramp.current = current;
            ramp.target = target;
            ramp.step = step;
            ramp.countdown = countdown;
        }

        void setTargetValue (float newTarget) noexcept
        {
            if (newTarget == target)
                return;

            target = newTarget;
            countdown = length;

            if (length < 1)
                current = newTarget;
            else
                step = (newTarget - current) / lengthAsFloat;
        }

        float getNextValue() noexcept
        {
            if (countdown < 1)
                return target;

            if (--countdown == 0)
                current = target;
            else
                current += step;

            return current;
        }

        float current, target, step;
        int countdown, length;
        float lengthAsFloat;
    };

    bool isSettledAt (const TorvexSmoothedValue& ramp, float value) noexcept
    {
        return ! ramp.isSmoothing() && ramp.getTargetValue() == value;
    }
}

//==============================================================================
QuillmereChain::QuillmereChain()
{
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
    wowIncrementRate = -1.0f;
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

void QuillmereChain::process (float* left, float* right, int numSamples, const ChainSwitches& switches,
                              bool forceCoefficientUpdate) noexcept
{
    BlockModes modes { forceCoefficientUpdate, getSaturationMode (*switches.analog), getSaturationMode (*switches.softClip) };

    for (int start = 0; start < numSamples; start += maxRun)
    {
        processRun (left + start, right + start, std::min (maxRun, numSamples - start), switches, modes);

        // A forced update recomputes every band on every sample of the block; after the first
        // sample that gives the same coefficients as following the ramps, so only the first
        // run needs it.
        modes.forceCoefficients = false;
    }
}

void QuillmereChain::processRun (float* left, float* right, int numSamples, const ChainSwitches& switches,
                                 const BlockModes& modes) noexcept
{
    // Each stage works on the previous stage's output with its own ramps and states, so running
    // the stages one after the other over the run gives the same samples as running all of
    // them sample by sample.
    processBands (left, right, numSamples, switches, modes.forceCoefficients);

    // With "Analog" settled off, the drift gains' targets are all 1 and the wow depth is 0: the
    // stages then need no per-sample modulation, but their sources still advance.
    const auto driftMoves = ! isSettledAt (driftAmount, 0.0f);
    const auto wowMoves = ! (isSettledAt (wowAmount, 0.0f) && isSettledAt (wowDepth, 0.0f));

    if (driftMoves)
    {
        if (wowMoves)
            computeModulation<true, true> (numSamples);
        else
            computeModulation<true, false> (numSamples);
    }
    else
    {
        if (wowMoves)
            computeModulation<false, true> (numSamples);
        else
            computeModulation<false, false> (numSamples);
    }

    processDrift (left, right, numSamples, driftMoves);
    processWow (left, right, numSamples, wowMoves);
    processSaturation (left, right, numSamples, modes.analog, *switches.analog, scratch);
    applyGain (left, right, numSamples, makeupGain, scratch);
    applyGain (left, right, numSamples, *switches.output, scratch);
    processSaturation (left, right, numSamples, modes.softClip, *switches.softClip, scratch);
}

//==============================================================================
void QuillmereChain::processBands (float* left, float* right, int numSamples, const ChainSwitches& switches, bool force) noexcept
{
    BandCascade::BandRun runs[numBands];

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

    cascade.process (left, right, numSamples, runs);
}

void QuillmereChain::prepareBandCoefficients (int index, int numSamples, bool force, BandCascade::BandRun& run) noexcept
{
    auto& band = bands[index];
    const auto hasQ = (index == lowMid || index == highMid);
    const auto shape = index == low ? BandShape::lowShelf : index == high ? BandShape::highShelf : BandShape::peak;

    // Coefficients change while any of the band's ramps moves (the shelves have no Q); a
    // forced update recomputes them at least once.
    auto moving = std::max (band.gainRamp.countdown, band.freqRamp.countdown);

    if (hasQ)
        moving = std::max (moving, band.qRamp.countdown);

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

    designBandRun (shape, sampleRate, rampGain, rampFrequency, rampQ, rampedLength, c[0], c[1], c[2], c[3], c[4]);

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
template <bool driftMoves, bool wowMoves>
void QuillmereChain::computeModulation (int numSamples) noexcept
{
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;

    // Three LFO phases, the wow phase and the drift gains are each a serial recursion; one loop
    // advances them side by side so they overlap.
    TorvexLfo::Runner lfoLeft (driftLfoLeft), lfoRight (driftLfoRight), wowSource (wowLfo);

    if constexpr (driftMoves)
        fillRandomFloats (driftRandom, randomValues, 2 * numSamples);
    else
        skipRandomFloats (driftRandom, 2 * numSamples);

    LocalRamp gainLeft (driftGainLeft), gainRight (driftGainRight);
    auto amount = driftAmount;
    auto depth = wowDepth;
    auto wowAmountRamp = wowAmount;
    auto phase = wowPhase;
    auto incrementRate = wowIncrementRate;
    auto increment = wowIncrement;
    auto rate = wowRate;

    for (int i = 0; i < numSamples; ++i)
    {
        if constexpr (driftMoves)
        {
            const auto driftLeft = randomValues[2 * i] * 0.0096f + lfoLeft.next();
            const auto a = amount.getNextValue();
            gainLeft.setTargetValue (1.0f - driftLeft * a);

            const auto driftRight = randomValues[2 * i + 1] * 0.0088f + lfoRight.next();
            gainRight.setTargetValue (1.0f - a * driftRight);

            driftGains[0][i] = gainLeft.getNextValue();
            driftGains[1][i] = gainRight.getNextValue();
        }
        else
        {
            lfoLeft.advancePhase();
            lfoRight.advancePhase();
        }

        if constexpr (wowMoves)
            depth.setTargetValue (0.05f * wowAmountRamp.getNextValue());

        rate = wowSource.next() + 0.2f;

        if (rate <= 0.0f)
            rate = 0.0001f;

        float s = 0.0f;

        if constexpr (wowMoves)
            s = std::sin (phase);

        // The increment only changes when the rate does, so it is computed once per rate.
        if (rate != incrementRate)
        {
            incrementRate = rate;
            increment = rate * twoPi / wowSampleRate;
        }

        phase += increment;

        while (phase > twoPi)
            phase -= twoPi;

        if constexpr (wowMoves)
            wowDelays[i] = (float) wowMaxDelay * ((s + 1.0f) * 0.5f * depth.getNextValue()) + 3.0f;
    }

    if constexpr (! driftMoves)
    {
        driftLfoLeft.getDepth().skip (numSamples);
        driftLfoRight.getDepth().skip (numSamples);
    }

    gainLeft.storeInto (driftGainLeft);
    gainRight.storeInto (driftGainRight);
    driftAmount = amount;
    wowDepth = depth;
    wowAmount = wowAmountRamp;
    wowPhase = phase;
    wowIncrementRate = incrementRate;
    wowIncrement = increment;
    wowRate = rate;
}

void QuillmereChain::processDrift (float* left, float* right, int numSamples, bool driftMoves) noexcept
{
    // The tiny offset keeps the products away from denormals; the targets change every sample,
    // so each gain follows them like a one-pole smoother with its ramp length as time constant.
    constexpr auto offset = 1.0e-25f;

    if (! driftMoves)
    {
        // Every target is 1 - d * 0 = 1: the gains glide to unity if they are not there yet.
        for (auto* ramp : { &driftGainLeft, &driftGainRight })
            ramp->setTargetValue (1.0f);

        driftGainLeft.fillNextValues (driftGains[0], numSamples);
        driftGainRight.fillNextValues (driftGains[1], numSamples);
    }

    const auto* gainLeft = driftGains[0];
    const auto* gainRight = driftGains[1];

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = (left[i] + offset) * gainLeft[i] - offset;
        right[i] = (right[i] + offset) * gainRight[i] - offset;
    }
}

void QuillmereChain::processWow (float* left, float* right, int numSamples, bool wowMoves) noexcept
{
    constexpr auto length = wowLineLength;
    auto& line = wowDelay;
    auto w = line.writeIndex;

    if (! wowMoves)
    {
        // A delay of exactly 3 samples reads the sample written three steps earlier with an
        // interpolation fraction of 0, which returns it unchanged.
        for (auto [samples, ring] : { std::pair { left, line.left }, std::pair { right, line.right } })
        {
            float previous[3];

            for (int k = 0; k < 3; ++k)
                previous[k] = ring[(w - 3 + k + length) % length];

            auto index = w;

            for (int i = 0; i < numSamples; ++i)
            {
                ring[index] = samples[i];

                if (index <= 2)
                    ring[length + index] = samples[i];

                if (++index >= length)
                    index = 0;
            }

            for (int i = numSamples - 1; i >= 3; --i)
                samples[i] = samples[i - 3];

            for (int i = 0; i < std::min (3, numSamples); ++i)
                samples[i] = previous[i];
        }

        line.writeIndex = (w + numSamples) % length;
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        auto position = (float) (w - 1) - wowDelays[i];

        if (position < 0.0f)
            position += (float) length;
        else if (position >= (float) length)
            position -= (float) length;

        const auto index = (int) position;
        const auto fraction = position - (float) index;

        for (auto [samples, ring] : { std::pair { left, line.left }, std::pair { right, line.right } })
        {
            const auto p0 = ring[index];
            const auto p1 = ring[index + 1];
            const auto p2 = ring[index + 2];
            const auto p3 = ring[index + 3];
            const auto x = samples[i];

            ring[w] = x;

            if (w <= 2)
                ring[length + w] = x;

            const auto c1 = 0.5f * (p2 - p0);
            const auto c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
            const auto c3 = 1.5f * (p1 - p2) + 0.5f * (p3 - p0);
            samples[i] = ((c3 * fraction + c2) * fraction + c1) * fraction + p1;
        }

        if (++w >= length)
            w = 0;
    }

    line.writeIndex = w;
}

QuillmereChain::SaturationMode QuillmereChain::getSaturationMode (const TorvexSmoothedValue& amount) noexcept
{
    if (amount.isSmoothing())
        return SaturationMode::mixed;

    return amount.getCurrentValue() > 0.0f ? SaturationMode::on : SaturationMode::off;
}

void QuillmereChain::processSaturation (float* left, float* right, int numSamples, SaturationMode mode,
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

void QuillmereChain::applyGain (float* left, float* right, int numSamples, TorvexSmoothedValue& gain, float* values) noexcept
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

} // namespace VennacordeTorvex
