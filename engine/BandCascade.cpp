/*
 * Holds the parts of the four-band stereo cascade that sit outside the inline SIMD kernel.
 * prepareTables reads the bands' run descriptions, writes per-sample values into the skewed lane
 * tables and returns which kernel process dispatches to. processScalar is the path without lanes,
 * and clearStatesIfNotFinite resets the z1/z2 states, which persist from call to call and are
 * shared by both paths.
 */
#include "BandCascade.h"

#include <algorithm>
#include <cmath>

namespace VennacordeTorvex
{

int BandCascade::prepareTables (int numSamples, const BandRun (&bands)[numBands]) noexcept
{
    // These flags cover all four bands: any per-sample coefficients, any per-sample enables, every
    // enable exactly 1, and every enable exactly 0 or 1.
    auto coefficients = false, enables = false, allOn = true, allSwitched = true;

    for (const auto& band : bands)
    {
        coefficients = coefficients || band.hasPerSampleCoefficients();
        enables = enables || band.enablePerSample != nullptr;
        allOn = allOn && band.enable == 1.0f;
        allSwitched = allSwitched && (band.enable == 1.0f || band.enable == 0.0f);
    }

    for (int k = 0; k < numBands; ++k)
    {
        const auto& band = bands[k];

        if (coefficients)
        {
            if (band.hasPerSampleCoefficients())
            {
                // Band k's value for sample i goes to step i + k in lane k; for example k = 2, i =
                // 0 lands at index 2 * 4 + 2 = 10.
                for (int c = 0; c < 5; ++c)
                    for (int i = 0; i < numSamples; ++i)
                        coefficientTable[c][(i + k) * numBands + k] = band.perSample[c][i];

                // Per-sample values leave stale entries behind, so the constant cache is dropped
                // and the next constant run refills the lane.
                coefficientLaneConstant[k] = false;
            }
            else if (! coefficientLaneConstant[k] || coefficientLaneValue[k] != band.constant)
            {
                // A constant lane is written over every step, so it stays valid for any later
                // numSamples and is rewritten only when stale.
                const float values[] { band.constant.b0, band.constant.b1, band.constant.b2, band.constant.a1, band.constant.a2 };

                for (int c = 0; c < 5; ++c)
                    for (int t = 0; t < tableSteps; ++t)
                        coefficientTable[c][t * numBands + k] = values[c];

                coefficientLaneConstant[k] = true;
                coefficientLaneValue[k] = band.constant;
            }
        }

        if (enables)
        {
            if (band.enablePerSample != nullptr)
            {
                for (int i = 0; i < numSamples; ++i)
                    enableTable[(i + k) * numBands + k] = band.enablePerSample[i];

                enableLaneConstant[k] = false;
            }
            else if (! enableLaneConstant[k] || enableLaneValue[k] != band.enable)
            {
                for (int t = 0; t < tableSteps; ++t)
                    enableTable[t * numBands + k] = band.enable;

                enableLaneConstant[k] = true;
                enableLaneValue[k] = band.enable;
            }
        }
    }

    // Per-sample enables override every other blend; enables 1, 0, 1, 1 give switched, and with
    // per-sample coefficients 1 + 4 = 5.
    const auto blend = enables ? Blend::ramped : allOn ? Blend::allOn : allSwitched ? Blend::switched : Blend::constantMix;
    return (int) blend + (coefficients ? 4 : 0);
}

void BandCascade::processScalar (float* left, float* right, int numSamples, const BandRun (&bands)[numBands]) noexcept
{
    for (int k = 0; k < numBands; ++k)
    {
        const auto& band = bands[k];
        BandFilter filters[2] { { z1[0][k], z2[0][k] }, { z1[1][k], z2[1][k] } };

        for (int i = 0; i < numSamples; ++i)
        {
            auto c = band.constant;

            if (band.hasPerSampleCoefficients())
                c = { band.perSample[0][i], band.perSample[1][i], band.perSample[2][i], band.perSample[3][i], band.perSample[4][i] };

            const auto e = band.enablePerSample != nullptr ? band.enablePerSample[i] : band.enable;
            // With e = 0 the input passes unchanged, but the filter still advances its state.
            left[i] = (1.0f - e) * left[i] + e * filters[0].process (left[i], c);
            right[i] = (1.0f - e) * right[i] + e * filters[1].process (right[i], c);
        }

        z1[0][k] = filters[0].z1;
        z2[0][k] = filters[0].z2;
        z1[1][k] = filters[1].z1;
        z2[1][k] = filters[1].z2;
    }
}

void BandCascade::clearStatesIfNotFinite() noexcept
{
    // A NaN or an infinity anywhere makes the sum non-finite.
    auto sum = 0.0f;

    for (int channel = 0; channel < 2; ++channel)
        for (int band = 0; band < numBands; ++band)
            sum += z1[channel][band] + z2[channel][band];

    if (! std::isfinite (sum))
    {
        // Each of z1 and z2 is a contiguous [2][numBands] array, so one fill clears both channels.
        std::fill (&z1[0][0], &z1[0][0] + 2 * numBands, 0.0f);
        std::fill (&z2[0][0], &z2[0][0] + 2 * numBands, 0.0f);
    }
}

} // namespace VennacordeTorvex
