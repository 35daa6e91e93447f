/*
 * Computes Audio EQ Cookbook low-shelf, high-shelf and peak biquads, divided through by a0 and
 * stored as floats. A single design goes through prewarp, which turns frequency and linear gain
 * into A, cos w0 and sin w0, and then through normalise. designBandRun does the same for a run of
 * per-sample ramp values. If any endpoint angle of the run exceeds largestReducibleAngle, it falls
 * back to makeBand for each sample. Otherwise it takes the run's first values as constants, lets a
 * designLanes instantiation recompute only the moving quantities, and finishes the leftover
 * samples with single lanes.
 */
#include "BiquadDesign.h"

#include "DoubleLanes.h"

#include <algorithm>
#include <cmath>

namespace VennacordeTorvex
{

namespace
{
    // 2π in double precision; w0 = 2π f / sampleRate.
    constexpr double twoPi = 6.283185307179586476925286766559;

    struct Prewarp
    {
        // A is the square root of the linear gain; c and s are the cosine and sine of w0.
        double A, c, s;
    };

    Prewarp prewarp (double sampleRate, double frequency, double gain) noexcept
    {
        // Frequencies below 2 Hz count as 2 Hz. Example: f = 1000 at 48000 Hz gives w0 ≈ 0.1309
        // rad.
        const auto w0 = twoPi * std::max (frequency, 2.0) / sampleRate;
        // A gain of zero or below gives A = 0, so std::sqrt only ever sees positive gains.
        return { gain > 0.0 ? std::sqrt (gain) : 0.0, std::cos (w0), std::sin (w0) };
    }

    BiquadCoefficients normalise (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
    {
        // Every term is divided by a0 in double, and only then narrowed to float; a0 itself is not
        // stored.
        return { (float) (b0 / a0), (float) (b1 / a0), (float) (b2 / a0), (float) (a1 / a0), (float) (a2 / a0) };
    }
}

BiquadCoefficients makeLowShelf (double sampleRate, double frequency, double gain) noexcept
{
    const auto [A, c, s] = prewarp (sampleRate, frequency, gain);
    // The cookbook's 2·sqrt(A)·alpha with alpha = s / (2Q) and Q fixed at 0.7 simplifies to
    // sqrt(A)·s / 0.7.
    const auto t = std::sqrt (A) * s / 0.7;

    // Worked case: gain 1 gives A = 1, so numerator and denominator both become 2 + t, -4c and 2 -
    // t. The filter then passes the signal unchanged.
    return normalise (A * ((A + 1) - (A - 1) * c + t),
                      2 * A * ((A - 1) - (A + 1) * c),
                      A * ((A + 1) - (A - 1) * c - t),
                      (A + 1) + (A - 1) * c + t,
                      -2 * ((A - 1) + (A + 1) * c),
                      (A + 1) + (A - 1) * c - t);
}

BiquadCoefficients makeHighShelf (double sampleRate, double frequency, double gain) noexcept
{
    const auto [A, c, s] = prewarp (sampleRate, frequency, gain);
    // Same t as the low shelf; the coefficients below flip the sign of c throughout.
    const auto t = std::sqrt (A) * s / 0.7;

    return normalise (A * ((A + 1) + (A - 1) * c + t),
                      -2 * A * ((A - 1) + (A + 1) * c),
                      A * ((A + 1) + (A - 1) * c - t),
                      (A + 1) - (A - 1) * c + t,
                      2 * ((A - 1) - (A + 1) * c),
                      (A + 1) - (A - 1) * c - t);
}

BiquadCoefficients makePeak (double sampleRate, double frequency, double q, double gain) noexcept
{
    const auto [A, c, s] = prewarp (sampleRate, frequency, gain);
    // alpha = sin w0 / (2Q). Example: Q = 1 and s ≈ 0.1305 give alpha ≈ 0.0653.
    const auto alpha = s * 0.5 / q;

    // The numerator scales alpha by A and the denominator divides it by A: gain above 1 boosts
    // around w0, and gain below 1 cuts. b1 and a1 are both -2c.
    return normalise (1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A);
}

BiquadCoefficients makeBand (BandShape shape, double sampleRate, double frequency, double q, double gain) noexcept
{
    switch (shape)
    {
        case BandShape::lowShelf:   return makeLowShelf (sampleRate, frequency, gain);
        case BandShape::highShelf:  return makeHighShelf (sampleRate, frequency, gain);
        case BandShape::peak:       return makePeak (sampleRate, frequency, q, gain);
    }

    // A shape outside the three enumerators gets the default coefficients, which pass the signal
    // through.
    return {};
}

//==============================================================================
namespace
{
    /** Values of a run that do not change from sample to sample, worked out once with the same
        operations the lanes would use. */
    struct RunConstants
    {
        // twoPiOverRate scales frequencies to w0. The other fields are the values designLanes
        // keeps for every quantity whose ramp does not move.
        double twoPiOverRate, A, rootA, inverseA, sine, cosine, inverseQ;
    };

    /** The cookbook designs for the lanes' samples, in double precision. Where the make
        functions divide, this multiplies by a reciprocal (constant over the run, or one
        division per sample for a0): the doubles then differ in their last bit or so, far
        below the float rounding of the results. Only the quantities that move are computed
        per sample. */
    template <typename Lane, bool gainMoves, bool frequencyMoves, bool qMoves>
    forcedinline void designLanes (BandShape shape, const RunConstants& k, const BandRamps& ramps, int i,
                                   float* const (&destination)[5]) noexcept
    {
        const Lane one (1.0);
        // Start from the run constants; each true template flag below overwrites only what its
        // ramp changes.
        Lane A (k.A), rootA (k.rootA), inverseA (k.inverseA), s (k.sine), c (k.cosine), inverseQ (k.inverseQ);

        if constexpr (gainMoves)
        {
            // The peak reads only 1/A and the shelves read only sqrt(A), so only the one the shape
            // uses is refreshed.
            A = positiveSquareRoot (Lane::load (ramps.gains + i));

            if (shape == BandShape::peak)
                inverseA = one / A;
            else
                rootA = squareRoot (A);
        }

        if constexpr (frequencyMoves)
            sinCos (atLeast (Lane::load (ramps.frequencies + i), 2.0) * Lane (k.twoPiOverRate), s, c);

        if constexpr (qMoves)
            if (shape == BandShape::peak)
                inverseQ = one / Lane::load (ramps.qs + i);

        Lane b0 (0.0), b1 (0.0), b2 (0.0), a1 (0.0), a2 (0.0);

        if (shape == BandShape::peak)
        {
            const auto alpha = (s * Lane (0.5)) * inverseQ;
            const auto alphaOverA = alpha * inverseA;
            // r = 1/a0 with a0 = 1 + alpha/A. One division per sample replaces normalise's five.
            const auto r = one / (one + alphaOverA);
            b0 = (one + alpha * A) * r;
            b1 = (Lane (-2.0) * c) * r;
            b2 = (one - alpha * A) * r;
            // In the peak design, b1 and a1 are both -2c/a0.
            a1 = b1;
            a2 = (one - alphaOverA) * r;
        }
        else
        {
            // Multiplying by 1/0.7 instead of dividing can change t in its last bit, which float
            // rounding of the results nearly always hides.
            const auto t = (rootA * s) * Lane (1.0 / 0.7);
            const auto plus = A + one;
            const auto minus = A - one;

            if (shape == BandShape::lowShelf)
            {
                // r is 1/a0 of the low shelf, the same denominator makeLowShelf passes to
                // normalise.
                const auto r = one / ((plus + minus * c) + t);
                b0 = (A * ((plus - minus * c) + t)) * r;
                b1 = ((Lane (2.0) * A) * (minus - plus * c)) * r;
                b2 = (A * ((plus - minus * c) - t)) * r;
                a1 = (Lane (-2.0) * (minus + plus * c)) * r;
                a2 = ((plus + minus * c) - t) * r;
            }
            else
            {
                // r is 1/a0 of the high shelf.
                const auto r = one / ((plus - minus * c) + t);
                b0 = (A * ((plus + minus * c) + t)) * r;
                b1 = ((Lane (-2.0) * A) * (minus + plus * c)) * r;
                b2 = (A * ((plus + minus * c) - t)) * r;
                a1 = (Lane (2.0) * (minus - plus * c)) * r;
                a2 = ((plus - minus * c) - t) * r;
            }
        }

        // Coefficient k of sample i goes to destination[k][i], in BiquadCoefficients' field order.
        b0.store (destination[0] + i);
        b1.store (destination[1] + i);
        b2.store (destination[2] + i);
        a1.store (destination[3] + i);
        a2.store (destination[4] + i);
    }

    RunConstants makeRunConstants (double sampleRate, const BandRamps& ramps) noexcept
    {
        RunConstants k {};
        k.twoPiOverRate = twoPi / sampleRate;
        // Index 0 stands for the whole run when a ramp does not move. Computing the constants
        // through Lane1 operations keeps them equal to what the lanes would produce.
        const auto A = positiveSquareRoot (Lane1 ((double) ramps.gains[0]));
        k.A = A.v;
        k.rootA = squareRoot (A).v;
        k.inverseA = (Lane1 (1.0) / A).v;
        Lane1 s, c;
        sinCos (atLeast (Lane1 ((double) ramps.frequencies[0]), 2.0) * Lane1 (k.twoPiOverRate), s, c);
        k.sine = s.v;
        k.cosine = c.v;
        // Null qs, used by the shelves, gives 1; the shelf branches never read inverseQ.
        k.inverseQ = ramps.qs != nullptr ? 1.0 / (double) ramps.qs[0] : 1.0;
        return k;
    }

    template <typename Lane>
    forcedinline void designRunWith (BandShape shape, const RunConstants& k, const BandRamps& ramps, int start, int end,
                                     float* const (&destination)[5]) noexcept
    {
        constexpr auto width = Lane::width;
        // Packs the three flags into an index. Example: gain and Q moving with frequency fixed
        // gives 1 + 4 = 5, which selects <true, false, true>. The value is fixed for the whole
        // run.
        const auto moves = (ramps.gainMoves ? 1 : 0) + (ramps.frequencyMoves ? 2 : 0) + (ramps.qMoves ? 4 : 0);

        // Only whole groups of width samples are designed; a shorter remainder is left to the
        // Lane1 pass.
        for (int i = start; i + width <= end; i += width)
        {
            switch (moves)
            {
                case 0:  designLanes<Lane, false, false, false> (shape, k, ramps, i, destination); break;
                case 1:  designLanes<Lane, true, false, false> (shape, k, ramps, i, destination); break;
                case 2:  designLanes<Lane, false, true, false> (shape, k, ramps, i, destination); break;
                case 3:  designLanes<Lane, true, true, false> (shape, k, ramps, i, destination); break;
                case 4:  designLanes<Lane, false, false, true> (shape, k, ramps, i, destination); break;
                case 5:  designLanes<Lane, true, false, true> (shape, k, ramps, i, destination); break;
                case 6:  designLanes<Lane, false, true, true> (shape, k, ramps, i, destination); break;
                default: designLanes<Lane, true, true, true> (shape, k, ramps, i, destination); break;
            }
        }
    }

    bool anglesAreReducible (double sampleRate, const BandRamps& ramps, int numSamples) noexcept
    {
        // The quick reduction is exact only for moderate angles; absurd rates take the library.
        // A linear ramp's values lie between its first and its last.
        for (auto i : { 0, numSamples - 1 })
            if (! (twoPi * std::max ((double) ramps.frequencies[i], 2.0) / sampleRate <= largestReducibleAngle))
                return false;

        return true;
    }

    void designWithLibrary (BandShape shape, double sampleRate, const BandRamps& ramps, int numSamples,
                            float* const (&destination)[5]) noexcept
    {
        for (int j = 0; j < numSamples; ++j)
        {
            // A null qs passes Q 1, which makeBand ignores for the shelves.
            const auto c = makeBand (shape, sampleRate, ramps.frequencies[j], ramps.qs != nullptr ? ramps.qs[j] : 1.0, ramps.gains[j]);
            destination[0][j] = c.b0;
            destination[1][j] = c.b1;
            destination[2][j] = c.b2;
            destination[3][j] = c.a1;
            destination[4][j] = c.a2;
        }
    }

    /** The run in lanes of the given width, its last few samples one by one. */
    template <typename Lane>
    forcedinline void designBandRunWith (BandShape shape, double sampleRate, const BandRamps& ramps, int numSamples,
                                         float* const (&destination)[5]) noexcept
    {
        // An empty run writes nothing, and this return keeps anglesAreReducible from reading index
        // -1.
        if (numSamples <= 0)
            return;

        if (! anglesAreReducible (sampleRate, ramps, numSamples))
            return designWithLibrary (shape, sampleRate, ramps, numSamples, destination);

        const auto k = makeRunConstants (sampleRate, ramps);
        designRunWith<Lane> (shape, k, ramps, 0, numSamples, destination);
        // Tail example: 7 samples in 4-wide lanes fill samples 0 to 3 above; this call starts at 7
        // - 7 % 4 = 4 and designs samples 4, 5 and 6.
        designRunWith<Lane1> (shape, k, ramps, numSamples - numSamples % Lane::width, numSamples, destination);
    }
}

#if QM_AVX2
// Holds the Lane4 instantiation in a function that QM_AVX2_ENTRY marks as the AVX2 entry point.
static QM_AVX2_ENTRY void designBandRunAvx2 (BandShape shape, double sampleRate, const BandRamps& ramps, int numSamples,
                                            float* const (&destination)[5]) noexcept
{
    designBandRunWith<Lane4> (shape, sampleRate, ramps, numSamples, destination);
}
#endif

void designBandRun (BandShape shape, double sampleRate, const BandRamps& ramps, int numSamples,
                    float* const (&destination)[5], bool avx2) noexcept
{
   #if QM_AVX2
    // avx2 only chooses the lane width; the header gives the same values either way. Without
    // QM_AVX2 the flag is ignored.
    if (avx2)
        return designBandRunAvx2 (shape, sampleRate, ramps, numSamples, destination);
   #endif

    juce::ignoreUnused (avx2);
    designBandRunWith<BaselineLanes> (shape, sampleRate, ramps, numSamples, destination);
}

} // namespace VennacordeTorvex
