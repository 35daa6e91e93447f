#include "QuillmereChain.h"

#include <algorithm>

namespace VennacordeTorvex
{

void QuillmereChain::seedRandomSources (juce::int64 seed)
{
    drift.seed (seed);
    wow.seed (seed + 3);
}

void QuillmereChain::prepare (double sampleRate, bool analogOn)
{
    bands.prepare (sampleRate);
    drift.prepare (sampleRate, analogOn);
    wow.prepare (sampleRate, analogOn);

    makeupGain.reset (sampleRate, 0.01);
    makeupGain.setCurrentAndTargetValue (analogOn ? analogMakeupGain : 1.0f);
}

void QuillmereChain::setBandTargets (BandIndex band, float gain, float frequency, float q) noexcept
{
    bands.setTargets (band, gain, frequency, q);
}

void QuillmereChain::setAnalogTargets (bool analogOn) noexcept
{
    drift.setAmountTarget (analogOn);
    wow.setAmountTarget (analogOn);
    makeupGain.setTargetValue (analogOn ? analogMakeupGain : 1.0f);
}

void QuillmereChain::beginBlock (const ChainSwitches& switches, bool forceCoefficientUpdate) noexcept
{
    blockModes = { forceCoefficientUpdate, saturationModeOf (*switches.analog), saturationModeOf (*switches.softClip) };

    // The only state that could keep a NaN or an infinity from a past block: the wow delay
    // reads a few samples back and the other stages keep nothing of the signal.
    bands.recoverIfNotFinite();
}

void QuillmereChain::process (float* left, float* right, int numSamples, const ChainSwitches& switches) noexcept
{
    for (int start = 0; start < numSamples; start += maxRun)
    {
        const auto length = std::min (maxRun, numSamples - start);

       #if QM_AVX2
        if (useAvx2)
            processRunAvx2 (left + start, right + start, length, switches);
        else
       #endif
            processRunBaseline (left + start, right + start, length, switches);

        // A forced update recomputes every band on every sample of the block; after the first
        // sample that gives the same coefficients as following the ramps, so only the first
        // run needs it.
        blockModes.forceCoefficients = false;
    }
}

/*  One run through every stage. Each stage works on the previous stage's output with its own
    ramps and states, so running the stages one after the other over the run gives the same
    samples as running all of them sample by sample. Written once, compiled for both
    instruction sets (the functions below).
*/
template <typename CascadeLanes>
forcedinline void QuillmereChain::processRun (float* left, float* right, int numSamples, const ChainSwitches& switches) noexcept
{
    // With "Analog" settled off the drift targets are all 1 and the wow depth is 0: those
    // stages then need no per-sample modulation, but their sources still advance.
    const auto driftMoves = drift.moves();
    const auto wowMoves = wow.moves();

    drift.advanceSources (numSamples, driftMoves);
    wow.advanceSources (numSamples, wowMoves);

    // The drift gains' recursion does not depend on the signal: it runs inside the filter
    // loop, in the shadow of the filters' own recursions.
    if (driftMoves)
    {
        drift.drawRandomNumbers (numSamples, useAvx2);
        drift.computeTargets (numSamples);

        DriftStage::GainLoop driftGains (drift);
        bands.process<CascadeLanes> (left, right, numSamples, switches.bandEnable, blockModes.forceCoefficients, useAvx2, driftGains);
        driftGains.finish();
    }
    else
    {
        bands.process<CascadeLanes> (left, right, numSamples, switches.bandEnable, blockModes.forceCoefficients, useAvx2, [] (int) {});
        drift.settleGains (numSamples);
    }

    if (wowMoves)
        wow.computeDelays (numSamples, useAvx2);

    wow.process (left, right, numSamples, drift.getGains (0), drift.getGains (1), wowMoves);

    applySaturation (left, right, numSamples, blockModes.analog, *switches.analog, scratch);
    applyGain (left, right, numSamples, makeupGain, scratch);
    applyGain (left, right, numSamples, *switches.output, scratch);
    applySaturation (left, right, numSamples, blockModes.softClip, *switches.softClip, scratch);
}

void QuillmereChain::processRunBaseline (float* left, float* right, int numSamples, const ChainSwitches& switches) noexcept
{
    processRun<BaselineCascadeLanes> (left, right, numSamples, switches);
}

#if QM_AVX2
QM_TARGET_AVX2 void QuillmereChain::processRunAvx2 (float* left, float* right, int numSamples, const ChainSwitches& switches) noexcept
{
    processRun<CascadeLanesAvx2> (left, right, numSamples, switches);
}
#endif

} // namespace VennacordeTorvex
