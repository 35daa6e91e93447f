#pragma once

#include "BandCascade.h"
#include "BiquadDesign.h"
#include "TorvexSmoothedValue.h"

namespace VennacordeTorvex
{

/** The four equaliser bands (low shelf, low-mid peak, high-mid peak, high shelf) on two
    channels, with their gain, frequency and Q ramps of 10 ms.

    While a band's ramps move its coefficients are designed anew for every sample (the last one
    of a ramp by the make functions, so settled coefficients are exactly the formulas'); a
    settled band keeps its last set. Each band's output crossfades with its input by its
    "Enable" ramp. The filtering itself is BandCascade's.
*/
class EqualiserBands
{
public:
    static constexpr int numBands = BandCascade::numBands;
    static constexpr int maxRun = BandCascade::maxSamples;

    /** Resets the ramps to 10 ms at the new rate (settled at their targets). */
    void prepare (double sampleRate);

    /** Plain values: a linear gain, Hz and Q (the shelves ignore Q). Frequencies are held
        below 0.49 times the sample rate: above Nyquist the designs are unstable. */
    void setTargets (int band, float gain, float frequency, float q) noexcept;

    /** Clears the filter states if a non-finite value got into them (see BandCascade). */
    void recoverIfNotFinite() noexcept      { cascade.clearStatesIfNotFinite(); }

    /** Runs the bands in place over up to maxRun samples, with the cascade's lane type (see
        BandCascade::process, which also calls `perSample`). With `force` every band designs
        its coefficients at least once; `avx2` picks the AVX2 design (same values). */
    template <typename Lanes, typename PerSample>
    forcedinline void process (float* left, float* right, int numSamples, TorvexSmoothedValue* const (&enables)[numBands],
                               bool force, bool avx2, PerSample&& perSample) noexcept
    {
        BandCascade::BandRun runs[numBands];
        prepareRuns (runs, numSamples, enables, force, avx2);
        cascade.process<Lanes> (left, right, numSamples, runs, perSample);
    }

private:
    struct Band
    {
        TorvexSmoothedValue gainRamp, freqRamp, qRamp;
        BiquadCoefficients coefficients;
    };

    static constexpr BandShape shapes[numBands] { BandShape::lowShelf, BandShape::peak, BandShape::peak, BandShape::highShelf };

    void prepareRuns (BandCascade::BandRun (&runs)[numBands], int numSamples, TorvexSmoothedValue* const (&enables)[numBands],
                      bool force, bool avx2) noexcept;
    void prepareCoefficients (int index, int numSamples, bool force, bool avx2, BandCascade::BandRun& run) noexcept;

    double sampleRate = 44100.0;
    Band bands[numBands];
    BandCascade cascade;

    // Work arrays for one run.
    alignas (16) float rampGain[maxRun];
    alignas (16) float rampFrequency[maxRun];
    alignas (16) float rampQ[maxRun];
    alignas (16) float coefficients[numBands][5][maxRun];
    alignas (16) float enableValues[numBands][maxRun];
};

} // namespace VennacordeTorvex
