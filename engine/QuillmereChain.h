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

    Every sample comes out as the per-sample formulas give it, but the work is organised for
    speed: runs of up to 256 samples go through one stage at a time (the stages share no
    state, so the order of work does not change a sample); the control values that do not
    depend on the signal (ramps, LFOs, random drift, wow delay) are worked out ahead in arrays;
    stages whose switches sit settled at "off" reduce to what they then are (a 3-sample delay,
    a unity gain) while their random sources and phases still advance exactly as before.
*/
class QuillmereChain
{
public:
    enum BandIndex { low, lowMid, highMid, high, numBands };

    struct Band
    {
        TorvexSmoothedValue gainRamp, freqRamp, qRamp;
        BiquadCoefficients coefficients;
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

    /** Starts a host block: with `forceCoefficientUpdate` every band recomputes its
        coefficients on every sample of it, and the two saturation stages keep for all of it
        the course their switches have now (a switch ramp that ends inside the block keeps
        mixing, with its final value, until the block is done). The block may then come to
        process() in pieces. */
    void beginBlock (const ChainSwitches& switches, bool forceCoefficientUpdate) noexcept;

    /** Runs the whole chain in place on the next n samples of the block. */
    void process (float* left, float* right, int numSamples, const ChainSwitches& switches) noexcept;

    /** Keeps to the baseline instruction set even where AVX2 is available (the two give the
        same samples; tests run both). */
    void useBaselineInstructionSet() noexcept   { useAvx2 = false; }
    bool usesAvx2() const noexcept              { return useAvx2; }

    Band& getBand (BandIndex band) noexcept     { return bands[band]; }
    double getSampleRate() const noexcept       { return sampleRate; }

    /** The wow stage's delay with "Analog" off, and the least it ever delays: the whole chain's
        latency in samples, at every sample rate. */
    static constexpr int latencySamples = 3;

    static constexpr float analogMakeupGain = 1.0953f;
    static constexpr int wowLineLength = 400;
    static constexpr int maxRun = BandCascade::maxSamples;

private:
    /** How a saturation stage treats a whole block: decided at the block's start, as a ramp that
        ends inside the block keeps mixing (with its final value) until the block is done. */
    enum class SaturationMode { off, on, mixed };

    struct BlockModes
    {
        bool forceCoefficients;
        SaturationMode analog, softClip;
    };

    BlockModes blockModes { true, SaturationMode::off, SaturationMode::off };

    void processRunDefault (float* left, float* right, int numSamples, const ChainSwitches& switches, const BlockModes& modes) noexcept;
    void processRunAvx2 (float* left, float* right, int numSamples, const ChainSwitches& switches, const BlockModes& modes) noexcept;

    template <bool avx2>
    void processRunWith (float* left, float* right, int numSamples, const ChainSwitches& switches, const BlockModes& modes) noexcept;
    void filterRun (float* left, float* right, int numSamples, const ChainSwitches& switches, bool force, bool driftMoves) noexcept;
    void filterRunAvx2 (float* left, float* right, int numSamples, const ChainSwitches& switches, bool force, bool driftMoves) noexcept;
    void processStages (float* left, float* right, int numSamples, const ChainSwitches& switches, const BlockModes& modes,
                        bool driftMoves, bool wowMoves) noexcept;
    void processStagesAvx2 (float* left, float* right, int numSamples, const ChainSwitches& switches, const BlockModes& modes,
                            bool driftMoves, bool wowMoves) noexcept;
    void runStages (float* left, float* right, int numSamples, const ChainSwitches& switches, const BlockModes& modes,
                    bool driftMoves, bool wowMoves) noexcept;
    void prepareBandRuns (BandCascade::BandRun (&runs)[numBands], int numSamples, const ChainSwitches& switches, bool force) noexcept;

    template <bool driftMoves, bool wowMoves>
    void computeSources (int numSamples) noexcept;

    void computeWowPhases (int numSamples) noexcept;
    void computeDriftTargets (int numSamples) noexcept;

    class DriftWork;
    void prepareBandCoefficients (int index, int numSamples, bool force, BandCascade::BandRun& run) noexcept;


    void prepareDriftGains (int numSamples, bool driftMoves) noexcept;
    /** The drift gains and the wow delay. */
    void processWow (float* left, float* right, int numSamples, bool wowMoves) noexcept;
    void interpolateWow (const float* historyLeft, const float* historyRight, float* left, float* right, int numSamples) const noexcept;

    static SaturationMode getSaturationMode (const TorvexSmoothedValue& amount) noexcept;
    static void processSaturation (float* left, float* right, int numSamples, SaturationMode mode,
                                   TorvexSmoothedValue& amount, float* scratch) noexcept;
    static void applyGain (float* left, float* right, int numSamples, TorvexSmoothedValue& gain, float* scratch) noexcept;

    /** The wow delay: a ring of wowLineLength samples per channel (plus three guard samples
        that mirror its start, so the four read taps never wrap), both channels at the same
        write position. It is kept unrolled in time: the samples in the order they came, the
        newest wowLineLength of them always before `end`; the ring position still drives the
        read position, so the taps land where the ring's would. When the buffer is full, the
        last wowLineLength samples move to its front (once every few thousand samples). */
    struct StereoDelayLine
    {
        static constexpr int capacity = wowLineLength + 16 * maxRun;

        alignas (16) float left[capacity] {};
        alignas (16) float right[capacity] {};
        int end = wowLineLength;
        int writeIndex = 0;
    };

    double sampleRate = 44100.0;
    bool useAvx2 = false;
    Band bands[numBands];
    BandCascade cascade;

    // Drift: slow random gain wobble per channel.
    juce::Random driftRandom;
    TorvexLfo driftLfoLeft, driftLfoRight;
    TorvexSmoothedValue driftAmount, driftGainLeft, driftGainRight;

    // Wow: a short delay swayed by a sine whose rate steps at random.
    float wowSampleRate = 44100.0f;
    float wowPhase = 0.0f;
    StereoDelayLine wowDelay;
    TorvexSmoothedValue wowDepth;
    int wowMaxDelay = 88;
    TorvexLfo wowLfo;
    TorvexSmoothedValue wowAmount;

    TorvexSmoothedValue makeupGain;

    // Work arrays for one run.
    alignas (16) float rampGain[maxRun];
    alignas (16) float rampFrequency[maxRun];
    alignas (16) float rampQ[maxRun];
    alignas (16) float bandCoefficients[numBands][5][maxRun];
    alignas (16) float bandEnable[numBands][maxRun];
    alignas (16) float lfoLeftValues[maxRun];
    alignas (16) float lfoRightValues[maxRun];
    alignas (16) float wowLfoValues[maxRun];
    alignas (16) float driftAmounts[maxRun];
    alignas (16) float driftTargets[2 * maxRun];
    bool driftAmountPerSample = false;
    alignas (16) float driftGains[2][maxRun];
    alignas (16) float wowDelays[maxRun];
    alignas (16) float wowSines[maxRun];
    static constexpr int maxWowStretches = 16;
    SineStretch wowStretches[maxWowStretches];
    int numWowStretches = 0;
    alignas (16) float scratch[maxRun];
    alignas (16) float wowFractions[maxRun];
    alignas (16) int wowDistances[maxRun];
};

} // namespace VennacordeTorvex
