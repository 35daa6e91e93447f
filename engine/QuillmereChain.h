#pragma once

#include <juce_core/juce_core.h>

#include "DriftStage.h"
#include "EqualiserBands.h"
#include "SaturationAndGains.h"
#include "TorvexSmoothedValue.h"
#include "WowStage.h"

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

/** The signal chain on two channels, in this order: the four equaliser bands, drift, wow,
    analog saturation, analog make-up gain, output gain, soft clip. Audio thread only.

    Left and right share every control value and keep separate filter and delay states. Every
    sample comes out exactly as the per-sample formulas give it (see README.md in this folder
    for what that means and how it is kept); the work is organised for speed: runs of up to
    256 samples go through one stage at a time, the control values that do not depend on the
    signal are worked out ahead in arrays, and stages whose switches sit settled at "off"
    reduce to what they then are while their random sources and phases still advance.
*/
class QuillmereChain
{
public:
    enum BandIndex { low, lowMid, highMid, high, numBands };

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

    /** The wow stage's delay with "Analog" off, and the least it ever delays: the whole chain's
        latency in samples, at every sample rate. */
    static constexpr int latencySamples = WowStage::minimumDelay;

    static constexpr float analogMakeupGain = 1.0953f;

private:
    static constexpr int maxRun = BandCascade::maxSamples;

    struct BlockModes
    {
        bool forceCoefficients;
        SaturationMode analog, softClip;
    };

    template <typename CascadeLanes>
    void processRun (float* left, float* right, int numSamples, const ChainSwitches& switches) noexcept;
    void processRunBaseline (float* left, float* right, int numSamples, const ChainSwitches& switches) noexcept;
    QM_TARGET_AVX2 void processRunAvx2 (float* left, float* right, int numSamples, const ChainSwitches& switches) noexcept;

    bool useAvx2 = cpuHasAvx2();
    BlockModes blockModes { true, SaturationMode::off, SaturationMode::off };

    EqualiserBands bands;
    DriftStage drift;
    WowStage wow;
    TorvexSmoothedValue makeupGain;

    alignas (16) float scratch[maxRun];
};

} // namespace VennacordeTorvex
