#pragma once

#include "BiquadDesign.h"
#include "CascadeLanes.h"

#include <juce_core/juce_core.h>

#include <type_traits>

namespace VennacordeTorvex
{

/** State of one channel's biquad, transposed direct form II. */
struct BandFilter
{
    /** One sample; outputs of magnitude up to 1e-8 are flushed to 0 before they reach the
        recursive state, so no denormals build up. */
    float process (float x, const BiquadCoefficients& c) noexcept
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

/** The four bands in series on two channels: for each sample, band 0 to 3 in turn, each
    working on the previous band's output, each followed by its enable crossfade
    (1 - e) * x + e * y. Every sample gets exactly the single-precision operations of
    BandFilter::process and the crossfade, in the same order.

    The recursions of a biquad allow no parallelism within one band, but the cascade does:
    the four bands run side by side in SIMD lanes, band k working on sample t - k while band 0
    takes sample t, so one step per sample advances all four. One kernel serves both
    instruction sets through the lane types of CascadeLanes.h.
*/
class BandCascade
{
public:
    static constexpr int numBands = 4;
    static constexpr int maxSamples = 256;

    /** What one band does over a run: constant coefficients, or one set per sample; a constant
        enable value, or one per sample. */
    struct BandRun
    {
        BiquadCoefficients constant;
        const float* perSample[5] {};       // b0, b1, b2, a1, a2 per sample, or all null
        float enable = 1.0f;
        const float* enablePerSample = nullptr;

        bool hasPerSampleCoefficients() const noexcept { return perSample[0] != nullptr; }
    };

    /** Runs up to maxSamples samples in place with the given lane type (see CascadeLanes.h:
        an AVX2 one only from a caller compiled for AVX2; void for none). `perSample (i)` is
        called once for every sample index, inside the filter loop: work that does not depend
        on the signal runs there in the shadow of the filters' recursions. */
    template <typename Lanes, typename PerSample>
    forcedinline void process (float* left, float* right, int numSamples, const BandRun (&bands)[numBands], PerSample&& perSample) noexcept
    {
        if (numSamples <= 0)
            return;

        if constexpr (std::is_void_v<Lanes>)
        {
            for (int i = 0; i < numSamples; ++i)
                perSample (i);

            processScalar (left, right, numSamples, bands);
        }
        else
        {
            switch (prepareTables (numSamples, bands))
            {
                case 0: runKernel<Lanes, false, Blend::allOn> (left, right, numSamples, bands, perSample); break;
                case 1: runKernel<Lanes, false, Blend::switched> (left, right, numSamples, bands, perSample); break;
                case 2: runKernel<Lanes, false, Blend::constantMix> (left, right, numSamples, bands, perSample); break;
                case 3: runKernel<Lanes, false, Blend::ramped> (left, right, numSamples, bands, perSample); break;
                case 4: runKernel<Lanes, true, Blend::allOn> (left, right, numSamples, bands, perSample); break;
                case 5: runKernel<Lanes, true, Blend::switched> (left, right, numSamples, bands, perSample); break;
                case 6: runKernel<Lanes, true, Blend::constantMix> (left, right, numSamples, bands, perSample); break;
                default: runKernel<Lanes, true, Blend::ramped> (left, right, numSamples, bands, perSample); break;
            }
        }
    }

    /** Without SIMD lanes: band after band over the run, the same operations per sample. */
    void processScalar (float* left, float* right, int numSamples, const BandRun (&bands)[numBands]) noexcept;

    /** Clears every filter state when any of them holds a NaN or an infinity. A non-finite
        input would otherwise stay in the recursions for good and silence the chain until it
        is reloaded; cleared, it comes back at once. */
    void clearStatesIfNotFinite() noexcept;

private:
    /** How the bands' outputs mix with their inputs over a run. */
    enum class Blend { allOn, switched, constantMix, ramped };

    /** Fills the skewed tables the run needs and returns the kernel to use: the Blend (each
        band fully on; each fully on or off; constant mixes; ramps) plus 4 when the
        coefficients come per sample. */
    int prepareTables (int numSamples, const BandRun (&bands)[numBands]) noexcept;

    template <typename Lanes, bool coefficientsFromTable, Blend blend, typename PerSample>
    forcedinline void runKernel (float* left, float* right, int numSamples, const BandRun (&bands)[numBands], PerSample& perSample) noexcept;

    // Filter states: [channel][band].
    alignas (32) float z1[2][numBands] {};
    alignas (32) float z2[2][numBands] {};

    // Skewed tables for the lanes: entry [t * 4 + k] holds band k's value for sample t - k.
    static constexpr int tableSteps = maxSamples + 3;
    alignas (16) float coefficientTable[5][tableSteps * numBands] {};
    alignas (16) float enableTable[tableSteps * numBands] {};

    // Lanes that hold one constant value for every step, so they need no refill.
    bool coefficientLaneConstant[numBands] {};
    BiquadCoefficients coefficientLaneValue[numBands];
    bool enableLaneConstant[numBands] {};
    float enableLaneValue[numBands] {};
};

template <typename Lanes, bool coefficientsFromTable, BandCascade::Blend blend, typename PerSample>
forcedinline void BandCascade::runKernel (float* left, float* right, int numSamples, const BandRun (&bands)[numBands],
                                          PerSample& perSample) noexcept
{
    alignas (16) float constants[5][numBands];
    alignas (16) float enables[numBands];

    for (int k = 0; k < numBands; ++k)
    {
        const auto& c = bands[k].constant;
        constants[0][k] = c.b0;
        constants[1][k] = c.b1;
        constants[2][k] = c.b2;
        constants[3][k] = c.a1;
        constants[4][k] = c.a2;
        enables[k] = bands[k].enable;
    }

    const auto constantB0 = Lanes::bands (constants[0]), constantB1 = Lanes::bands (constants[1]),
               constantB2 = Lanes::bands (constants[2]), constantA1 = Lanes::bands (constants[3]),
               constantA2 = Lanes::bands (constants[4]);
    const auto one = Lanes::fill (1.0f);
    const auto enable = Lanes::bands (enables);
    const auto oneMinusEnable = one - enable;
    const auto enabledLanes = Lanes::equal (enable, one);
    const auto flushBound = Lanes::fill (1.0e-8f);

    auto z1s = Lanes::states (z1), z2s = Lanes::states (z2);
    auto y = Lanes::fill (0.0f);

    const auto numSteps = numSamples + 3;

    for (int t = 0; t < numSteps; ++t)
    {
        // Lane 0 takes the new sample, lane k the output of lane k - 1 from the step before.
        const auto inside = t < numSamples;

        if (inside)
            perSample (t);

        const auto x = y.shiftedIn (inside ? Lanes::samples (left + t, right + t) : Lanes::fill (0.0f));

        const auto row = t * numBands;
        const auto b0 = coefficientsFromTable ? Lanes::bands (coefficientTable[0] + row) : constantB0;
        const auto b1 = coefficientsFromTable ? Lanes::bands (coefficientTable[1] + row) : constantB1;
        const auto b2 = coefficientsFromTable ? Lanes::bands (coefficientTable[2] + row) : constantB2;
        const auto a1 = coefficientsFromTable ? Lanes::bands (coefficientTable[3] + row) : constantA1;
        const auto a2 = coefficientsFromTable ? Lanes::bands (coefficientTable[4] + row) : constantA2;

        auto filtered = b0 * x + z1s;

        // Flushing tiny outputs is rare with audio, so it sits behind a well-predicted branch
        // instead of lengthening the recursion on every step.
        const auto flush = Lanes::magnitudeAtMost (filtered, flushBound);

        if (flush.anySet())
            filtered = Lanes::clearWhere (flush, filtered);

        auto newZ1 = (b1 * x - a1 * filtered) + z2s;
        auto newZ2 = b2 * x - a2 * filtered;

        if (t < 3 || ! inside)
        {
            // Filling and draining the lanes: only lanes holding a sample of this run may
            // change their state.
            const auto valid = Lanes::bandRange (t - numSamples + 1, t);
            newZ1 = Lanes::select (valid, newZ1, z1s);
            newZ2 = Lanes::select (valid, newZ2, z2s);
        }

        z1s = newZ1;
        z2s = newZ2;

        if constexpr (blend == Blend::allOn)
            y = filtered;
        else if constexpr (blend == Blend::switched)
            y = Lanes::select (enabledLanes, filtered, x);
        else if constexpr (blend == Blend::constantMix)
            y = oneMinusEnable * x + enable * filtered;
        else
        {
            const auto e = Lanes::bands (enableTable + row);
            y = (one - e) * x + e * filtered;
        }

        if (t >= 3)
            y.storeLastBand (left + t - 3, right + t - 3);
    }

    z1s.storeStates (z1);
    z2s.storeStates (z2);
}

} // namespace VennacordeTorvex
