#pragma once

// The signal chain exactly as it was first written: one sample at a time, straight from the
// formulas, with no shortcuts. The engine's chain is optimised; the equivalence tests hold it to
// this one sample for sample. Kept as a frozen copy: never optimise this file.

#include <juce_core/juce_core.h>

#include <cmath>

namespace ChainReference
{

/** A linear ramp towards a target, advanced one step per sample.

    A new ramp holds 0.01 (not 0) as both its current value and its target, with a length of
    441 samples (10 ms at 44.1 kHz). Retargeting starts a fresh ramp of `rampSamples` steps from
    wherever the ramp currently is.
*/
struct RefSmoothedValue
{
    /** Sets the ramp length to floor (seconds * rate) samples and settles at the target. */
    void reset (double newSampleRate, double seconds) noexcept
    {
        sampleRate = newSampleRate;
        rampSamples = (int) std::floor (seconds * newSampleRate);
        current = target;
        countdown = 0;
    }

    void setTargetValue (float newTarget) noexcept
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

/** Biquad coefficients normalised so that a0 = 1. The default set passes the signal through. */
struct RefCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

/** Designs of the Audio EQ Cookbook, computed in double precision and stored as floats.
    `gain` is linear (A = sqrt (gain), so 15.848932 is +24 dB), frequencies below 2 Hz count as
    2 Hz. The shelves use a fixed slope of Q 0.7. */
RefCoefficients makeLowShelf (double sampleRate, double frequency, double gain) noexcept;
RefCoefficients makeHighShelf (double sampleRate, double frequency, double gain) noexcept;
RefCoefficients makePeak (double sampleRate, double frequency, double q, double gain) noexcept;

/** State of one channel's biquad, transposed direct form II. */
struct RefBandFilter
{
    /** One sample; outputs of magnitude up to 1e-8 are flushed to 0 before they reach the
        recursive state, so no denormals build up. */
    float process (float x, const RefCoefficients& c) noexcept
    {
        auto y = c.b0 * x + z1;

        if (y >= -1.0e-8f && y <= 1.0e-8f)
            y = 0.0f;

        z1 = c.b1 * x - c.a1 * y + z2;
        z2 = c.b2 * x - c.a2 * y;
        return y;
    }

    float z1 = 0.0f, z2 = 0.0f;
};

/** The analog saturation curve: a rational soft knee that passes small signals with a gain of
    1 / 1.02718982441289 (about -0.23 dB) and approaches +-1 for large ones. */
inline double saturate (double x) noexcept
{
    const auto magnitude = std::abs (x);
    const auto squared = x * x;
    const auto y = x * (squared * (0.215166815390934 * squared * magnitude + 1.05622909486427) + magnitude + 1.0);
    return y / (std::abs (y) + 1.02718982441289);
}

/** A random-step low-frequency source with output in 0..1: each cycle holds one random level
    for its first half and another for its second half, scaled by a ramped depth. */
class RefLfo
{
public:
    /** Seeds its own generator from the time of day (ms) and draws the first pair of levels;
        the depth ramps from 0.01 to 1.0 over 441 samples. */
    RefLfo();
    void setSeed (juce::int64 seed)         { generator.setSeed (seed); drawLevels(); }

    /** Sets the sample rate and recomputes the phase increment; rate and depth are kept. */
    void prepare (float sampleRate) noexcept;
    void setRate (float cyclesPerSecond) noexcept;
    float getRate() const noexcept                  { return rate; }

    RefSmoothedValue& getDepth() noexcept        { return depth; }

    float getNextValue() noexcept
    {
        if (phase >= 256.0f)
        {
            phase -= 256.0f;
            drawLevels();
        }

        const auto firstHalf = phase < 128.0f;
        phase += increment;
        return ((firstHalf ? firstLevel : secondLevel) + 1.0f) * 0.5f * depth.getNextValue();
    }

private:
    void drawLevels() noexcept;

    // One cycle is 256 phase units; the first 128 use the first level, the rest the second.
    float phase = 0.0f;
    float rate = 1.0f;
    float lfoSampleRate = 44100.0f;
    float increment = 256.0f / 44100.0f;
    float firstLevel = 0.0f;
    float secondLevel = 0.0f;
    RefSmoothedValue depth;
    juce::Random generator;
};

/** The parameter ramps that the chain reads sample by sample. They belong to the parameters;
    the chain only advances them on the audio thread. */
struct RefSwitches
{
    RefSmoothedValue* bandEnable[4] {};
    RefSmoothedValue* analog = nullptr;
    RefSmoothedValue* softClip = nullptr;
    RefSmoothedValue* output = nullptr;
};

/** The signal chain on two channels: four equaliser bands whose coefficients follow 10 ms
    ramps of their parameters, then the analog character stages (gain drift, wow, saturation
    and make-up), the output gain and the soft clipper. Audio thread only.

    Left and right share every control value and keep separate filter and delay states.
*/
class ReferenceChain
{
public:
    enum BandIndex { low, lowMid, highMid, high, numBands };

    struct Band
    {
        RefSmoothedValue gainRamp, freqRamp, qRamp;
        RefCoefficients coefficients;
        RefBandFilter left, right;
    };

    ReferenceChain();

    /** Seeds the drift generator and the three LFOs from one number (the engine's chain has the
        same operation), so both chains draw the same random numbers. */
    void seedRandomSources (juce::int64 seed);

    /** Resets the band ramps to 10 ms at the new rate, re-seeds the drift sources and settles
        the character stages for the current "Analog" state. Filter states, delay lines and
        LFO phases are kept. */
    void prepare (double sampleRate, bool analogOn);

    /** Targets of the ten band ramps (plain values: linear gains, Hz, Q). */
    void setBandTargets (BandIndex band, float gain, float frequency, float q) noexcept;

    /** Drift and wow amounts to 1 or 0 and the make-up gain to 1.0953 or 1, as ramps. */
    void setAnalogTargets (bool analogOn) noexcept;

    /** Runs the whole chain in place on n samples. With `forceCoefficientUpdate` every band
        recomputes its coefficients on every sample. */
    void process (float* left, float* right, int numSamples, const RefSwitches& switches,
                  bool forceCoefficientUpdate) noexcept;

    Band& getBand (BandIndex band) noexcept     { return bands[band]; }
    double getSampleRate() const noexcept       { return sampleRate; }

    static constexpr float analogMakeupGain = 1.0953f;
    static constexpr int wowLineLength = 400;

private:
    void processBand (BandIndex index, float* left, float* right, int numSamples,
                      RefSmoothedValue& enable, bool force) noexcept;
    void updateCoefficients (BandIndex index) noexcept;
    void processDrift (float* left, float* right, int numSamples) noexcept;
    void processWow (float* left, float* right, int numSamples) noexcept;
    static void processSaturation (float* left, float* right, int numSamples, RefSmoothedValue& amount) noexcept;

    struct DelayLine
    {
        /** Writes x and returns the line read `delay` samples behind the previous write, with
            Catmull-Rom interpolation. Three guard samples mirror the start of the line, so the
            four read taps never wrap. */
        float process (float x, float delay) noexcept;

        float line[wowLineLength + 3] {};
        int writeIndex = 0;
    };

    double sampleRate = 44100.0;
    Band bands[numBands];

    // Drift: slow random gain wobble per channel.
    juce::Random driftRandom;
    RefLfo driftLfoLeft, driftLfoRight;
    RefSmoothedValue driftAmount, driftGainLeft, driftGainRight;

    // Wow: a short delay swayed by a sine whose rate steps at random.
    float wowSampleRate = 44100.0f;
    float wowRate = 0.2f;
    float wowPhase = 0.0f;
    DelayLine wowDelayLeft, wowDelayRight;
    RefSmoothedValue wowDepth;
    int wowMaxDelay = 88;
    RefLfo wowLfo;
    RefSmoothedValue wowAmount;

    RefSmoothedValue makeupGain;
};

} // namespace ChainReference
