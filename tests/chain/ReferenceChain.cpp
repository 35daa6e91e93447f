#include "ReferenceChain.h"

#include <algorithm>

namespace ChainReference
{

namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;

    struct Prewarp
    {
        double A, c, s;
    };

    Prewarp prewarp (double sampleRate, double frequency, double gain) noexcept
    {
        const auto w0 = twoPi * std::max (frequency, 2.0) / sampleRate;
        return { gain > 0.0 ? std::sqrt (gain) : 0.0, std::cos (w0), std::sin (w0) };
    }

    RefCoefficients normalise (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
    {
        return { (float) (b0 / a0), (float) (b1 / a0), (float) (b2 / a0), (float) (a1 / a0), (float) (a2 / a0) };
    }
}

RefCoefficients makeLowShelf (double sampleRate, double frequency, double gain) noexcept
{
    const auto [A, c, s] = prewarp (sampleRate, frequency, gain);
    const auto t = std::sqrt (A) * s / 0.7;

    return normalise (A * ((A + 1) - (A - 1) * c + t),
                      2 * A * ((A - 1) - (A + 1) * c),
                      A * ((A + 1) - (A - 1) * c - t),
                      (A + 1) + (A - 1) * c + t,
                      -2 * ((A - 1) + (A + 1) * c),
                      (A + 1) + (A - 1) * c - t);
}

RefCoefficients makeHighShelf (double sampleRate, double frequency, double gain) noexcept
{
    const auto [A, c, s] = prewarp (sampleRate, frequency, gain);
    const auto t = std::sqrt (A) * s / 0.7;

    return normalise (A * ((A + 1) + (A - 1) * c + t),
                      -2 * A * ((A - 1) + (A + 1) * c),
                      A * ((A + 1) + (A - 1) * c - t),
                      (A + 1) - (A - 1) * c + t,
                      2 * ((A - 1) - (A + 1) * c),
                      (A + 1) - (A - 1) * c - t);
}

RefCoefficients makePeak (double sampleRate, double frequency, double q, double gain) noexcept
{
    const auto [A, c, s] = prewarp (sampleRate, frequency, gain);
    const auto alpha = s * 0.5 / q;

    return normalise (1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A);
}

RefLfo::RefLfo()
    : generator (juce::Time::currentTimeMillis())
{
    drawLevels();
    depth.setTargetValue (1.0f);
}

void RefLfo::prepare (float sampleRate) noexcept
{
    lfoSampleRate = sampleRate;
    increment = 256.0f * rate / lfoSampleRate;
}

void RefLfo::setRate (float cyclesPerSecond) noexcept
{
    rate = cyclesPerSecond;
    increment = 256.0f * rate / lfoSampleRate;
}

void RefLfo::drawLevels() noexcept
{
    firstLevel = generator.nextFloat() * 2.0f - 1.0f;
    secondLevel = generator.nextFloat() * 2.0f - 1.0f;
}

ReferenceChain::ReferenceChain()
{
    // The drift gains start at unity: starting them at the ramp type's 0.01 would fade every
    // new instance in from -40 dB over most of a second.
    driftGainLeft.setCurrentAndTargetValue (1.0f);
    driftGainRight.setCurrentAndTargetValue (1.0f);
    wowLfo.setRate (1.0f);
}

void ReferenceChain::prepare (double newSampleRate, bool analogOn)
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

void ReferenceChain::setBandTargets (BandIndex index, float gain, float frequency, float q) noexcept
{
    auto& band = bands[index];
    band.gainRamp.setTargetValue (gain);
    band.freqRamp.setTargetValue (frequency);
    band.qRamp.setTargetValue (q);
}

void ReferenceChain::setAnalogTargets (bool analogOn) noexcept
{
    driftAmount.setTargetValue (analogOn ? 1.0f : 0.0f);
    wowAmount.setTargetValue (analogOn ? 1.0f : 0.0f);
    makeupGain.setTargetValue (analogOn ? analogMakeupGain : 1.0f);
}

void ReferenceChain::process (float* left, float* right, int numSamples, const RefSwitches& switches,
                              bool forceCoefficientUpdate) noexcept
{
    // Every band works on the previous band's output with its own ramps and states, so running
    // the stages one after the other over the block gives the same samples as running all of
    // them sample by sample.
    for (int band = 0; band < numBands; ++band)
        processBand ((BandIndex) band, left, right, numSamples, *switches.bandEnable[band], forceCoefficientUpdate);

    processDrift (left, right, numSamples);
    processWow (left, right, numSamples);
    processSaturation (left, right, numSamples, *switches.analog);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto gain = makeupGain.getNextValue();
        left[i] *= gain;
        right[i] *= gain;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const auto gain = switches.output->getNextValue();
        left[i] *= gain;
        right[i] *= gain;
    }

    processSaturation (left, right, numSamples, *switches.softClip);
}

//==============================================================================
void ReferenceChain::updateCoefficients (BandIndex index) noexcept
{
    auto& band = bands[index];
    const auto gain = (double) band.gainRamp.getNextValue();
    const auto frequency = (double) band.freqRamp.getNextValue();

    switch (index)
    {
        case low:       band.coefficients = makeLowShelf (sampleRate, frequency, gain); break;
        case high:      band.coefficients = makeHighShelf (sampleRate, frequency, gain); break;
        case lowMid:
        case highMid:   band.coefficients = makePeak (sampleRate, frequency, (double) band.qRamp.getNextValue(), gain); break;
        case numBands:  break;
    }
}

void ReferenceChain::processBand (BandIndex index, float* left, float* right, int numSamples,
                                  RefSmoothedValue& enable, bool force) noexcept
{
    auto& band = bands[index];
    const auto hasQ = (index == lowMid || index == highMid);

    for (int i = 0; i < numSamples; ++i)
    {
        if (force || band.gainRamp.isSmoothing() || band.freqRamp.isSmoothing() || (hasQ && band.qRamp.isSmoothing()))
            updateCoefficients (index);

        const auto e = enable.getNextValue();
        const auto& c = band.coefficients;

        const auto xl = left[i];
        left[i] = (1.0f - e) * xl + e * band.left.process (xl, c);

        const auto xr = right[i];
        right[i] = (1.0f - e) * xr + e * band.right.process (xr, c);
    }
}

void ReferenceChain::processDrift (float* left, float* right, int numSamples) noexcept
{
    // The tiny offset keeps the products away from denormals; the targets change every sample,
    // so each gain follows them like a one-pole smoother with its ramp length as time constant.
    constexpr auto offset = 1.0e-25f;

    for (int i = 0; i < numSamples; ++i)
    {
        auto xl = left[i] + offset;
        auto xr = right[i] + offset;

        const auto driftLeft = driftRandom.nextFloat() * 0.0096f + driftLfoLeft.getNextValue();
        const auto amount = driftAmount.getNextValue();
        driftGainLeft.setTargetValue (1.0f - driftLeft * amount);

        const auto driftRight = driftRandom.nextFloat() * 0.0088f + driftLfoRight.getNextValue();
        driftGainRight.setTargetValue (1.0f - amount * driftRight);

        xl *= driftGainLeft.getNextValue();
        xr *= driftGainRight.getNextValue();

        left[i] = xl - offset;
        right[i] = xr - offset;
    }
}

void ReferenceChain::processWow (float* left, float* right, int numSamples) noexcept
{
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;

    for (int i = 0; i < numSamples; ++i)
    {
        wowDepth.setTargetValue (0.05f * wowAmount.getNextValue());

        wowRate = wowLfo.getNextValue() + 0.2f;

        if (wowRate <= 0.0f)
            wowRate = 0.0001f;

        // The correctly rounded float sine. The original called the float overload, whose
        // result differs from it in the last bit for about one argument in eighty (and between
        // the C library's own variants for different processors); the engine now computes the
        // correctly rounded value, and so does this reference.
        const auto s = (float) std::sin ((double) wowPhase);
        wowPhase += wowRate * twoPi / wowSampleRate;

        while (wowPhase > twoPi)
            wowPhase -= twoPi;

        const auto delay = (float) wowMaxDelay * ((s + 1.0f) * 0.5f * wowDepth.getNextValue()) + 3.0f;

        left[i] = wowDelayLeft.process (left[i], delay);
        right[i] = wowDelayRight.process (right[i], delay);
    }
}

float ReferenceChain::DelayLine::process (float x, float delay) noexcept
{
    constexpr auto length = (float) wowLineLength;

    auto position = (float) (writeIndex - 1) - delay;

    if (position < 0.0f)
        position += length;
    else if (position >= length)
        position -= length;

    // A position a hair below 0 rounds to exactly the length when the length is added; that is
    // the ring's point 0, and reading from there would run one sample past the guard samples.
    if (position >= length)
        position -= length;

    const auto index = (int) position;
    const auto fraction = position - (float) index;
    const auto p0 = line[index];
    const auto p1 = line[index + 1];
    const auto p2 = line[index + 2];
    const auto p3 = line[index + 3];

    line[writeIndex] = x;

    if (writeIndex <= 2)
        line[wowLineLength + writeIndex] = x;

    if (++writeIndex >= wowLineLength)
        writeIndex = 0;

    const auto c1 = 0.5f * (p2 - p0);
    const auto c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
    const auto c3 = 1.5f * (p1 - p2) + 0.5f * (p3 - p0);
    return ((c3 * fraction + c2) * fraction + c1) * fraction + p1;
}

void ReferenceChain::processSaturation (float* left, float* right, int numSamples, RefSmoothedValue& amount) noexcept
{
    if (amount.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto m = amount.getNextValue();
            left[i] = m * (float) saturate (left[i]) + (1.0f - m) * left[i];
            right[i] = m * (float) saturate (right[i]) + (1.0f - m) * right[i];
        }
    }
    else if (amount.getCurrentValue() > 0.0f)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = (float) saturate (left[i]);
            right[i] = (float) saturate (right[i]);
        }
    }
}

void ReferenceChain::seedRandomSources (juce::int64 seed)
{
    driftRandom.setSeed (seed);
    driftLfoLeft.setSeed (seed + 1);
    driftLfoRight.setSeed (seed + 2);
    wowLfo.setSeed (seed + 3);
}

} // namespace ChainReference
