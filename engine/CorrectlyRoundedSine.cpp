#include "CorrectlyRoundedSine.h"

#include "DoubleLanes.h"

#include <algorithm>
#include <cmath>

namespace VennacordeTorvex
{

namespace
{
    /*  A double within `margin` of the true sine (|sine| <= 1) decides the float when both
        ends of the interval round to the same float: that float is the correctly rounded
        sine, as (float) std::sin ((double) x) gives it. Polynomial values are within 2^-50,
        rotated ones (below) within 2^-40; the rare undecided ones take the library. */
    constexpr double polynomialMargin = 8.8817841970012523e-16;  // 2^-50
    constexpr double rotationMargin = 9.0949470177292824e-13;    // 2^-40

    float decidedSine (float x) noexcept
    {
        Lane1 s, c;
        sinCos (Lane1::load (&x), s, c);
        float result;
        return s.decidesFloats (polynomialMargin, &result) ? result : (float) std::sin ((double) x);
    }

    template <typename Lane>
    forcedinline void sineByPolynomial (const float* phases, float* destination, int numSamples) noexcept
    {
        int i = 0;

        for (; i + Lane::width <= numSamples; i += Lane::width)
        {
            Lane s, c;
            sinCos (Lane::load (phases + i), s, c);

            if (! s.decidesFloats (polynomialMargin, destination + i))
                for (int j = i; j < i + Lane::width; ++j)
                    destination[j] = decidedSine (phases[j]);
        }

        for (; i < numSamples; ++i)
            destination[i] = decidedSine (phases[i]);
    }

    /*  Four interleaved rotations through a stretch of phases first + k delta: stream j holds
        the sine and cosine of sample 4g + j and turns by 4 delta per group. Each turn adds a
        few double roundings, so over the at most 64 turns of a run the values stay within
        2^-44 of the true ones. The four streams fill 4 / width lanes.
    */
    template <typename Lane>
    forcedinline void sineByRotation (const float* phases, float* destination, const SineStretch& stretch) noexcept
    {
        constexpr auto numLanes = 4 / Lane::width;
        double startSine[4], startCosine[4];

        for (int j = 0; j < 4; ++j)
        {
            Lane1 s, c;
            sinCos (Lane1 (stretch.first + (double) j * stretch.delta), s, c);
            startSine[j] = s.v;
            startCosine[j] = c.v;
        }

        Lane1 turnSine1, turnCosine1;
        sinCos (Lane1 (4.0 * stretch.delta), turnSine1, turnCosine1);
        const Lane turnSine (turnSine1.v), turnCosine (turnCosine1.v);

        Lane sine[numLanes], cosine[numLanes];

        for (int l = 0; l < numLanes; ++l)
        {
            sine[l] = Lane::load (startSine + l * Lane::width);
            cosine[l] = Lane::load (startCosine + l * Lane::width);
        }

        const auto groups = stretch.count / 4;
        const auto* const in = phases + stretch.start;
        auto* const out = destination + stretch.start;

        for (int g = 0; g < groups; ++g)
        {
            auto decided = true;

            for (int l = 0; l < numLanes; ++l)
            {
                decided = decided && sine[l].decidesFloats (rotationMargin, out + 4 * g + l * Lane::width);

                const auto turned = sine[l] * turnCosine + cosine[l] * turnSine;
                cosine[l] = cosine[l] * turnCosine - sine[l] * turnSine;
                sine[l] = turned;
            }

            if (! decided)
                sineByPolynomial<Lane> (in + 4 * g, out + 4 * g, 4);
        }

        sineByPolynomial<Lane> (in + 4 * groups, out + 4 * groups, stretch.count - 4 * groups);
    }

    template <typename Lane>
    forcedinline void sineRunWith (const float* phases, float* destination, int numSamples, const SineStretch* stretches,
                                   int numStretches) noexcept
    {
        int i = 0;

        for (int k = 0; k < numStretches; ++k)
        {
            sineByPolynomial<Lane> (phases + i, destination + i, stretches[k].start - i);
            sineByRotation<Lane> (phases, destination, stretches[k]);
            i = stretches[k].start + stretches[k].count;
        }

        sineByPolynomial<Lane> (phases + i, destination + i, numSamples - i);
    }
}

#if QM_AVX2
static QM_AVX2_ENTRY void sineRunAvx2 (const float* phases, float* destination, int numSamples, const SineStretch* stretches,
                                      int numStretches) noexcept
{
    sineRunWith<Lane4> (phases, destination, numSamples, stretches, numStretches);
}
#endif

void sineRun (const float* phases, float* destination, int numSamples, const SineStretch* stretches, int numStretches,
              bool avx2) noexcept
{
   #if QM_AVX2
    if (avx2)
        return sineRunAvx2 (phases, destination, numSamples, stretches, numStretches);
   #endif

    juce::ignoreUnused (avx2);
    sineRunWith<BaselineLanes> (phases, destination, numSamples, stretches, numStretches);
}

} // namespace VennacordeTorvex
