#include "EqualiserBands.h"

#include <algorithm>

namespace VennacordeTorvex
{

void EqualiserBands::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    for (auto& band : bands)
    {
        band.gainRamp.reset (newSampleRate, 0.01);
        band.freqRamp.reset (newSampleRate, 0.01);
        band.qRamp.reset (newSampleRate, 0.01);
    }
}

void EqualiserBands::setTargets (int index, float gain, float frequency, float q) noexcept
{
    auto& band = bands[index];
    band.gainRamp.setTargetValue (gain);
    // At rates below about 41 kHz the top of the high band's range lies beyond Nyquist,
    // where the designs blow up.
    band.freqRamp.setTargetValue (std::min (frequency, (float) (0.49 * sampleRate)));
    band.qRamp.setTargetValue (q);
}

void EqualiserBands::prepareRuns (BandCascade::BandRun (&runs)[numBands], int numSamples, TorvexSmoothedValue* const (&enables)[numBands],
                                  bool force, bool avx2) noexcept
{
    for (int index = 0; index < numBands; ++index)
    {
        auto& run = runs[index];
        prepareCoefficients (index, numSamples, force, avx2, run);

        // A settled enable ramp gives its target on every sample.
        auto& enable = *enables[index];

        if (enable.isSmoothing())
        {
            enable.fillNextValues (enableValues[index], numSamples);
            run.enablePerSample = enableValues[index];
        }
        else
        {
            run.enable = enable.getTargetValue();
        }
    }
}

void EqualiserBands::prepareCoefficients (int index, int numSamples, bool force, bool avx2, BandCascade::BandRun& run) noexcept
{
    auto& band = bands[index];
    const auto shape = shapes[index];
    const auto hasQ = shape == BandShape::peak;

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

    auto* const c = coefficients[index];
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

    designBandRun (shape, sampleRate, ramps, rampedLength, destination, avx2);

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

} // namespace VennacordeTorvex
