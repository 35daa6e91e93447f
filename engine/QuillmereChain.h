#pragma once

#include <juce_core/juce_core.h>

#include "BandFilter.h"
#include "TorvexLfo.h"
#include "TorvexSmoothedValue.h"

namespace VennacordeTorvex
{

/** The parameter ramps that the chain reads sample by sample. They belong to the parameters;
    the chain only advances them on the audio thread. */
struct ChainSwitches
{
    TorvexSmoothedValue* bandEnable[4] {};
    TorvexSmoothedValue* analog = nullptr;
    TorvexSmoothedValue* softClip = nullptr;
    TorvexSmoothedValue* output = nullptr;
};

/** The signal chain on two channels: four equaliser bands whose coefficients follow 10 ms
    ramps of their parameters, then the analog character stages (gain drift, wow, saturation
    and make-up), the output gain and the soft clipper. Audio thread only.

    Left and right share every control value and keep separate filter and delay states.
*/
class QuillmereChain
{
public:
    enum BandIndex { low, lowMid, highMid, high, numBands };

    struct Band
    {
        TorvexSmoothedValue gainRamp, freqRamp, qRamp;
        BiquadCoefficients coefficients;
        BandFilter left, right;
    };

    QuillmereChain();

    /** Seeds the drift generator and the three LFOs from one number instead of the clock, for
        reproducible output (tests and comparisons). */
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
    void process (float* left, float* right, int numSamples, const ChainSwitches& switches,
                  bool forceCoefficientUpdate) noexcept;

    Band& getBand (BandIndex band) noexcept     { return bands[band]; }
    double getSampleRate() const noexcept       { return sampleRate; }

    static constexpr float analogMakeupGain = 1.0953f;
    static constexpr int wowLineLength = 400;

private:
    void processBand (BandIndex index, float* left, float* right, int numSamples,
                      TorvexSmoothedValue& enable, bool force) noexcept;
    void updateCoefficients (BandIndex index) noexcept;
    void processDrift (float* left, float* right, int numSamples) noexcept;
    void processWow (float* left, float* right, int numSamples) noexcept;
    static void processSaturation (float* left, float* right, int numSamples, TorvexSmoothedValue& amount) noexcept;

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
    TorvexLfo driftLfoLeft, driftLfoRight;
    TorvexSmoothedValue driftAmount, driftGainLeft, driftGainRight;

    // Wow: a short delay swayed by a sine whose rate steps at random.
    float wowSampleRate = 44100.0f;
    float wowRate = 0.2f;
    float wowPhase = 0.0f;
    DelayLine wowDelayLeft, wowDelayRight;
    TorvexSmoothedValue wowDepth;
    int wowMaxDelay = 88;
    TorvexLfo wowLfo;
    TorvexSmoothedValue wowAmount;

    TorvexSmoothedValue makeupGain;
};

} // namespace VennacordeTorvex
