/*
 * Designs biquad coefficients and fills runs of float sines for the band engine. makeBand and its
 * three shapes give one coefficient set from the cookbook formulas. designBandRun and its AVX2
 * twin give one set per sample from gain, frequency and Q ramps, using a fast sine and cosine on
 * one, two or four doubles, and hand over to makeBand when the angles are too large. sineRun gives
 * correctly rounded float sines of a phase array, either by polynomial or, inside given stretches,
 * by turning four interleaved phasors, and uses std::sin for values it cannot decide. The file
 * also defines BandCascade's table preparation and its scalar pass.
 */
#include "BandFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>


namespace VennacordeTorvex
{

namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;

    struct Prewarp
    {
        double A, c, s;
    };

    Prewarp prewarp (double sampleRate, double frequency, double gain) noexcept
    {
        // Frequencies below 2 Hz are raised to 2. w0 is the angle per sample; for example 1000 Hz
        // at 48000 Hz gives about 0.1309 rad.
        const auto w0 = twoPi * std::max (frequency, 2.0) / sampleRate;
        // A is the square root of the linear gain, and a gain of zero or less gives A = 0 rather
        // than a NaN.
        return { gain > 0.0 ? std::sqrt (gain) : 0.0, std::cos (w0), std::sin (w0) };
    }

    BiquadCoefficients normalise (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
    {
        // Every term is divided by a0 so that a0 becomes 1, as BandFilter::process assumes; the
        // division is done in double and the result is rounded to float last.
        return { (float) (b0 / a0), (float) (b1 / a0), (float) (b2 / a0), (float) (a1 / a0), (float) (a2 / a0) };
    }
}

BiquadCoefficients makeLowShelf (double sampleRate, double frequency, double gain) noexcept
{
    const auto [A, c, s] = prewarp (sampleRate, frequency, gain);
    // t is added to or subtracted from both the numerator and the denominator terms, giving b0/b2
    // and a0/a2.
    const auto t = std::sqrt (A) * s / 0.7;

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
    const auto alpha = s * 0.5 / q;

    // alpha = sin(w0) / (2q), and b1 equals a1. With gain 1, A = 1 makes numerator and denominator
    // equal, so the filter passes the signal unchanged.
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

    // Reached only for a shape value outside the enum, and returns value-initialised coefficients.
    return {};
}

//==============================================================================
namespace
{
    /*  Sine and cosine for the coefficient runs: w is reduced by multiples of pi/2 with a
        three-part constant (exact products for the multiples that occur), then Taylor
        polynomials on [-pi/4, pi/4] with terms up to the 17th and 18th power, whose truncation
        error is below 1e-19. Results are within about one double ulp of the true values. */
    constexpr double twoOverPi = 0.6366197723675814;
    constexpr double roundingMagic = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer
    constexpr double piOverTwo1 = 1.5707963267341256;    // 33 significant bits
    constexpr double piOverTwo2 = 6.077100506303966e-11; // 33 significant bits
    constexpr double piOverTwo3 = 2.0222662487959506e-21;
    // Angles above this skip the fast reduction; anglesAreReducible sends them to makeBand.
    constexpr double largestReducibleAngle = 1.0e5;

    constexpr double sin3 = -0.16666666666666666, sin5 = 0.008333333333333333, sin7 = -0.0001984126984126984,
                     sin9 = 2.7557319223985893e-06, sin11 = -2.505210838544172e-08, sin13 = 1.6059043836821613e-10,
                     sin15 = -7.647163731819816e-13, sin17 = 2.8114572543455206e-15;
    constexpr double cos4 = 0.041666666666666664, cos6 = -0.001388888888888889, cos8 = 2.48015873015873e-05,
                     cos10 = -2.755731922398589e-07, cos12 = 2.08767569878681e-09, cos14 = -1.1470745597729725e-11,
                     cos16 = 4.779477332387385e-14, cos18 = -1.5619206968586225e-16;

    /** One double; the reference for the two-lane type below, which must give the same bits. */
    struct Lane1
    {
        double v;

        // The implicit conversion from double lets the formulas mix plain constants with lanes, as
        // in 1.0 - 0.5 * z.
        Lane1 (double x) : v (x) {}
        // Widens one float to double, the way Lane2 and Lane4 widen theirs, so all lane widths
        // start from the same values.
        static Lane1 load (const float* p) noexcept     { return (double) *p; }
        void store (float* p) const noexcept            { *p = (float) v; }
    };

    inline Lane1 operator+ (Lane1 a, Lane1 b) noexcept  { return a.v + b.v; }
    inline Lane1 operator- (Lane1 a, Lane1 b) noexcept  { return a.v - b.v; }
    inline Lane1 operator* (Lane1 a, Lane1 b) noexcept  { return a.v * b.v; }
    inline Lane1 operator/ (Lane1 a, Lane1 b) noexcept  { return a.v / b.v; }
    inline Lane1 squareRoot (Lane1 a) noexcept          { return std::sqrt (a.v); }
    // Gives zero for input that is not positive, matching prewarp's gain test; Lane2 and Lane4 get
    // the same result by masking with a greater-than-zero compare.
    inline Lane1 positiveSquareRoot (Lane1 a) noexcept  { return a.v > 0.0 ? std::sqrt (a.v) : 0.0; }
    inline Lane1 atLeast (Lane1 a, double b) noexcept   { return std::max (a.v, b); }
    inline Lane1 broadcast1 (double x) noexcept         { return x; }

    inline void reduceQuadrant (Lane1 w, Lane1& r, Lane1& k, std::int64_t& quadrant) noexcept
    {
        // After the magic constant is added, the low mantissa bits hold round(w * 2/pi), which
        // gives both the quadrant mod 4 and k. For example w = 2.0 gives 1.273, so k = 1 and the
        // quadrant is 1.
        const auto shifted = w.v * twoOverPi + roundingMagic;
        std::int64_t bits;
        std::memcpy (&bits, &shifted, sizeof (bits));
        quadrant = bits & 3;
        k = shifted - roundingMagic;
        // The largest piece is subtracted first, leaving r in about [-pi/4, pi/4] with little
        // rounding added at each step.
        r = ((w - k * piOverTwo1) - k * piOverTwo2) - k * piOverTwo3;
    }

    inline void sinCos (Lane1 w, Lane1& sine, Lane1& cosine) noexcept
    {
        Lane1 r (0.0), k (0.0);
        std::int64_t quadrant;
        reduceQuadrant (w, r, k, quadrant);

        const auto z = r * r;
        // Horner evaluation in z = r^2: an odd polynomial for sine and an even one for cosine. The
        // cosine keeps 1 - z/2 apart so that its leading terms are added last.
        const auto s = r + (r * z) * (sin3 + z * (sin5 + z * (sin7 + z * (sin9 + z * (sin11 + z * (sin13 + z * (sin15 + z * sin17)))))));
        const auto c = (1.0 - 0.5 * z) + (z * z) * (cos4 + z * (cos6 + z * (cos8 + z * (cos10 + z * (cos12 + z * (cos14 + z * (cos16 + z * cos18)))))));

        // For quadrant q = 0..3, sin(r + q pi/2) is s, c, -s, -c and the cosine is c, -s, -c, s.
        // Bit 0 swaps, bit 1 negates the sine, and bit 1 of q + 1 (set for q = 1 and 2) negates
        // the cosine.
        const auto swap = (quadrant & 1) != 0;
        sine = swap ? c : s;
        cosine = swap ? s : c;

        if ((quadrant & 2) != 0)
            sine = -sine.v;

        if (((quadrant + 1) & 2) != 0)
            cosine = -cosine.v;
    }

   #if QM_BAND_SSE2
    /** Two doubles in an SSE2 register. */
    struct Lane2
    {
        __m128d v;

        Lane2 (__m128d x) : v (x) {}
        Lane2 (double x) : v (_mm_set1_pd (x)) {}
        // One 64-bit load reads exactly two floats and widens them to doubles.
        static Lane2 load (const float* p) noexcept     { return _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)))); }
        // Narrows both lanes to float and writes exactly two floats.
        void store (float* p) const noexcept            { _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 (_mm_cvtpd_ps (v))); }
    };

    inline Lane2 operator+ (Lane2 a, Lane2 b) noexcept  { return _mm_add_pd (a.v, b.v); }
    inline Lane2 operator- (Lane2 a, Lane2 b) noexcept  { return _mm_sub_pd (a.v, b.v); }
    inline Lane2 operator* (Lane2 a, Lane2 b) noexcept  { return _mm_mul_pd (a.v, b.v); }
    inline Lane2 operator/ (Lane2 a, Lane2 b) noexcept  { return _mm_div_pd (a.v, b.v); }
    inline Lane2 squareRoot (Lane2 a) noexcept          { return _mm_sqrt_pd (a.v); }

    inline Lane2 positiveSquareRoot (Lane2 a) noexcept
    {
        // The compare mask is all ones only where a > 0, so lanes that are non-positive or NaN
        // come out as +0, as in the Lane1 version.
        return _mm_and_pd (_mm_cmpgt_pd (a.v, _mm_setzero_pd()), _mm_sqrt_pd (a.v));
    }

    // maxpd (a, b) is a > b ? a : b, the same as std::max (a, b) for numbers.
    inline Lane2 atLeast (Lane2 a, double b) noexcept   { return _mm_max_pd (a.v, _mm_set1_pd (b)); }

    inline Lane2 select (__m128d mask, Lane2 ifSet, Lane2 ifClear) noexcept
    {
        // A bitwise blend, so every mask lane must be all ones or all zeros, as the compare and
        // spread masks here are.
        return _mm_or_pd (_mm_and_pd (mask, ifSet.v), _mm_andnot_pd (mask, ifClear.v));
    }

    inline void sinCos (Lane2 w, Lane2& sine, Lane2& cosine) noexcept
    {
        // The same magic-constant reduction as the Lane1 version, applied to both lanes at once.
        const auto shifted = _mm_add_pd (_mm_mul_pd (w.v, _mm_set1_pd (twoOverPi)), _mm_set1_pd (roundingMagic));
        const Lane2 k = _mm_sub_pd (shifted, _mm_set1_pd (roundingMagic));
        const auto r = ((w - k * piOverTwo1) - k * piOverTwo2) - k * piOverTwo3;

        const auto z = r * r;
        const auto s = r + (r * z) * (sin3 + z * (sin5 + z * (sin7 + z * (sin9 + z * (sin11 + z * (sin13 + z * (sin15 + z * sin17)))))));
        const auto c = (1.0 - 0.5 * z) + (z * z) * (cos4 + z * (cos6 + z * (cos8 + z * (cos10 + z * (cos12 + z * (cos14 + z * (cos16 + z * cos18)))))));

        // The quadrant is the low bits of the rounded multiple; move bit 0 and bit 1 to the
        // sign position and spread bit 0 over the whole lane for the swap.
        const auto quadrant = _mm_castpd_si128 (shifted);
        // The arithmetic shift of each 32-bit half turns the sign bit into all ones or zeros. The
        // 0xf5 shuffle then copies each high half over its whole 64-bit lane.
        const auto oddBit = _mm_slli_epi64 (quadrant, 63);
        const auto swap = _mm_castsi128_pd (_mm_shuffle_epi32 (_mm_srai_epi32 (oddBit, 31), 0xf5));
        const auto signBit = _mm_set1_epi64x ((long long) 0x8000000000000000ULL);
        // A shift by 62 moves bit 1 into the sign position, and masking the rest leaves only a
        // sign flip for the XOR.
        const auto sineSign = _mm_castsi128_pd (_mm_and_si128 (_mm_slli_epi64 (quadrant, 62), signBit));
        const auto cosineSign = _mm_castsi128_pd (_mm_and_si128 (_mm_slli_epi64 (_mm_add_epi64 (quadrant, _mm_set1_epi64x (1)), 62), signBit));

        sine = _mm_xor_pd (select (swap, c, s).v, sineSign);
        cosine = _mm_xor_pd (select (swap, s, c).v, cosineSign);
    }
   #endif

   #if QM_AVX2
    /** Four doubles in an AVX register, for the sine runs: the same operations as Lane2. */
    struct Lane4
    {
        __m256d v;

        QM_TARGET_AVX2 Lane4 (__m256d x) noexcept : v (x) {}
        QM_TARGET_AVX2 Lane4 (double x) noexcept : v (_mm256_set1_pd (x)) {}

        // Loads four floats unaligned and widens them to four doubles.
        QM_TARGET_AVX2 static Lane4 load (const float* p) noexcept   { return { _mm256_cvtps_pd (_mm_loadu_ps (p)) }; }
        QM_TARGET_AVX2 void store (float* p) const noexcept          { _mm_storeu_ps (p, _mm256_cvtpd_ps (v)); }
    };

    QM_TARGET_AVX2 inline Lane4 operator+ (Lane4 a, Lane4 b) noexcept   { return { _mm256_add_pd (a.v, b.v) }; }
    QM_TARGET_AVX2 inline Lane4 operator- (Lane4 a, Lane4 b) noexcept   { return { _mm256_sub_pd (a.v, b.v) }; }
    QM_TARGET_AVX2 inline Lane4 operator* (Lane4 a, Lane4 b) noexcept   { return { _mm256_mul_pd (a.v, b.v) }; }
    QM_TARGET_AVX2 inline Lane4 operator/ (Lane4 a, Lane4 b) noexcept   { return { _mm256_div_pd (a.v, b.v) }; }
    QM_TARGET_AVX2 inline Lane4 broadcast (double x) noexcept           { return { _mm256_set1_pd (x) }; }
    QM_TARGET_AVX2 inline Lane4 squareRoot (Lane4 a) noexcept           { return { _mm256_sqrt_pd (a.v) }; }

    QM_TARGET_AVX2 inline Lane4 positiveSquareRoot (Lane4 a) noexcept
    {
        return { _mm256_and_pd (_mm256_cmp_pd (a.v, _mm256_setzero_pd(), _CMP_GT_OQ), _mm256_sqrt_pd (a.v)) };
    }

    QM_TARGET_AVX2 inline Lane4 atLeast (Lane4 a, double b) noexcept    { return { _mm256_max_pd (a.v, _mm256_set1_pd (b)) }; }

    QM_TARGET_AVX2 inline void sinCos (Lane4 w, Lane4& sine, Lane4& cosine) noexcept
    {
        const auto shifted = _mm256_add_pd (_mm256_mul_pd (w.v, _mm256_set1_pd (twoOverPi)), _mm256_set1_pd (roundingMagic));
        const Lane4 k { _mm256_sub_pd (shifted, _mm256_set1_pd (roundingMagic)) };
        const auto r = ((w - k * broadcast (piOverTwo1)) - k * broadcast (piOverTwo2)) - k * broadcast (piOverTwo3);

        const auto z = r * r;
        const auto s = r + (r * z) * (broadcast (sin3) + z * (broadcast (sin5) + z * (broadcast (sin7) + z * (broadcast (sin9)
                         + z * (broadcast (sin11) + z * (broadcast (sin13) + z * (broadcast (sin15) + z * broadcast (sin17))))))));
        const auto c = (broadcast (1.0) - broadcast (0.5) * z) + (z * z) * (broadcast (cos4) + z * (broadcast (cos6) + z * (broadcast (cos8)
                         + z * (broadcast (cos10) + z * (broadcast (cos12) + z * (broadcast (cos14) + z * (broadcast (cos16) + z * broadcast (cos18))))))));

        // Bit 0 of the quadrant swaps sine and cosine, bit 1 negates the sine, and bit 1 of
        // quadrant + 1 negates the cosine.
        const auto quadrant = _mm256_castpd_si256 (shifted);
        const auto one64 = _mm256_set1_epi64x (1);
        // Each lane is all ones where bit 0 is set; blendv reads only each lane's sign bit.
        const auto swap = _mm256_castsi256_pd (_mm256_cmpeq_epi64 (_mm256_and_si256 (quadrant, one64), one64));
        // Bit 1 is shifted down to bit 0 and then up to bit 63, giving the sine's sign flip.
        const auto sineSign = _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_srli_epi64 (quadrant, 1), 63));
        const auto cosineSign = _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_srli_epi64 (_mm256_add_epi64 (quadrant, one64), 1), 63));
        sine = { _mm256_xor_pd (_mm256_blendv_pd (s.v, c.v, swap), sineSign) };
        cosine = { _mm256_xor_pd (_mm256_blendv_pd (c.v, s.v, swap), cosineSign) };
    }

   #endif

    /** Values of a run that do not change from sample to sample, worked out once with the same
        operations the lanes would use. */
    struct RunConstants
    {
        // twoPiOverRate is 2 pi / sampleRate. A, rootA and inverseA come from the first gain, sine
        // and cosine from the first frequency, and inverseQ from the first Q, or is 1 when there
        // are no Q values.
        double twoPiOverRate, A, rootA, inverseA, sine, cosine, inverseQ;
    };

    /** The cookbook designs for the lanes' samples, in double precision. Where the make
        functions divide, this multiplies by a reciprocal (constant over the run, or one
        division per sample for a0): the doubles then differ in their last bit or so, far
        below the float rounding of the results. Only the quantities that move are computed
        per sample. */
    template <typename Lane, bool gainMoves, bool frequencyMoves, bool qMoves>
    forcedinline void designLanes (BandShape shape, const RunConstants& k, const BandRamps& ramps, int i,
                                   float* const (&destination)[5], Lane one) noexcept
    {
        // Starts from the run's first-sample values; only the quantities that move are overwritten
        // below.
        Lane A (k.A), rootA (k.rootA), inverseA (k.inverseA), s (k.sine), c (k.cosine), inverseQ (k.inverseQ);

        if constexpr (gainMoves)
        {
            // The peak needs only 1 / A and the shelves only sqrt(A), so each shape computes just
            // its own.
            A = positiveSquareRoot (Lane::load (ramps.gains + i));

            if (shape == BandShape::peak)
                inverseA = one / A;
            else
                rootA = squareRoot (A);
        }

        // The 2 Hz floor from prewarp is applied here too, so the lanes' angles match makeBand's.
        if constexpr (frequencyMoves)
            sinCos (atLeast (Lane::load (ramps.frequencies + i), 2.0) * Lane (k.twoPiOverRate), s, c);

        // Only the peak uses Q; for the shelves inverseQ keeps its run value.
        if constexpr (qMoves)
            if (shape == BandShape::peak)
                inverseQ = one / Lane::load (ramps.qs + i);

        Lane b0 (0.0), b1 (0.0), b2 (0.0), a1 (0.0), a2 (0.0);

        if (shape == BandShape::peak)
        {
            // The peak with a0 = 1 + alpha / A is replaced by multiplying by its reciprocal r. b1
            // and a1 are both -2 cos(w0) / a0, so a1 reuses b1.
            const auto alpha = (s * Lane (0.5)) * inverseQ;
            const auto alphaOverA = alpha * inverseA;
            const auto r = one / (one + alphaOverA);
            b0 = (one + alpha * A) * r;
            b1 = (Lane (-2.0) * c) * r;
            b2 = (one - alpha * A) * r;
            a1 = b1;
            a2 = (one - alphaOverA) * r;
        }
        else
        {
            // Multiplying by 1 / 0.7 takes the place of makeLowShelf's division by 0.7.
            const auto t = (rootA * s) * Lane (1.0 / 0.7);
            const auto plus = A + one;
            const auto minus = A - one;

            if (shape == BandShape::lowShelf)
            {
                // r is 1 / a0 of the low shelf, and the sums are grouped as in makeLowShelf.
                const auto r = one / ((plus + minus * c) + t);
                b0 = (A * ((plus - minus * c) + t)) * r;
                b1 = ((Lane (2.0) * A) * (minus - plus * c)) * r;
                b2 = (A * ((plus - minus * c) - t)) * r;
                a1 = (Lane (-2.0) * (minus + plus * c)) * r;
                a2 = ((plus + minus * c) - t) * r;
            }
            else
            {
                // The high shelf mirrors the low one: the signs of minus * c flip, and so do those
                // of b1 and a1.
                const auto r = one / ((plus - minus * c) + t);
                b0 = (A * ((plus + minus * c) + t)) * r;
                b1 = ((Lane (-2.0) * A) * (minus + plus * c)) * r;
                b2 = (A * ((plus + minus * c) - t)) * r;
                a1 = (Lane (2.0) * (minus - plus * c)) * r;
                a2 = ((plus - minus * c) - t) * r;
            }
        }

        // Each store writes width floats at index i into each of the five coefficient arrays.
        b0.store (destination[0] + i);
        b1.store (destination[1] + i);
        b2.store (destination[2] + i);
        a1.store (destination[3] + i);
        a2.store (destination[4] + i);
    }

    RunConstants makeRunConstants (double sampleRate, const BandRamps& ramps) noexcept
    {
        // Reads index 0 of each ramp, so gains and frequencies must be non-null; qs may be null.
        RunConstants k {};
        k.twoPiOverRate = twoPi / sampleRate;
        const auto A = positiveSquareRoot (Lane1 ((double) ramps.gains[0]));
        k.A = A.v;
        k.rootA = squareRoot (A).v;
        k.inverseA = (Lane1 (1.0) / A).v;
        Lane1 s (0.0), c (0.0);
        sinCos (atLeast (Lane1 ((double) ramps.frequencies[0]), 2.0) * Lane1 (k.twoPiOverRate), s, c);
        k.sine = s.v;
        k.cosine = c.v;
        // A correctly rounded division, the same as the lanes' one / q.
        k.inverseQ = ramps.qs != nullptr ? 1.0 / (double) ramps.qs[0] : 1.0;
        return k;
    }

    template <typename Lane, int width>
    forcedinline void designRunWith (BandShape shape, const RunConstants& k, const BandRamps& ramps, int start, int end,
                                     float* const (&destination)[5], Lane one) noexcept
    {
        // Bit 0 is gain, bit 1 frequency and bit 2 Q; for example gain and Q moving give 1 + 4 =
        // 5, which selects designLanes<Lane, true, false, true>.
        const auto moves = (ramps.gainMoves ? 1 : 0) + (ramps.frequencyMoves ? 2 : 0) + (ramps.qMoves ? 4 : 0);

        // Covers only whole chunks of width samples from start; the caller finishes any remainder
        // with Lane1.
        for (int i = start; i + width <= end; i += width)
        {
            switch (moves)
            {
                case 0:  designLanes<Lane, false, false, false> (shape, k, ramps, i, destination, one); break;
                case 1:  designLanes<Lane, true, false, false> (shape, k, ramps, i, destination, one); break;
                case 2:  designLanes<Lane, false, true, false> (shape, k, ramps, i, destination, one); break;
                case 3:  designLanes<Lane, true, true, false> (shape, k, ramps, i, destination, one); break;
                case 4:  designLanes<Lane, false, false, true> (shape, k, ramps, i, destination, one); break;
                case 5:  designLanes<Lane, true, false, true> (shape, k, ramps, i, destination, one); break;
                case 6:  designLanes<Lane, false, true, true> (shape, k, ramps, i, destination, one); break;
                default: designLanes<Lane, true, true, true> (shape, k, ramps, i, destination, one); break;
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
        // Calls makeBand once per sample, using the library's sine and cosine for angles the fast
        // reduction cannot take; Q is 1 when there are no Q values.
        for (int j = 0; j < numSamples; ++j)
        {
            const auto c = makeBand (shape, sampleRate, ramps.frequencies[j], ramps.qs != nullptr ? ramps.qs[j] : 1.0, ramps.gains[j]);
            destination[0][j] = c.b0;
            destination[1][j] = c.b1;
            destination[2][j] = c.b2;
            destination[3][j] = c.a1;
            destination[4][j] = c.a2;
        }
    }
}

void designBandRun (BandShape shape, double sampleRate, const BandRamps& ramps, int numSamples,
                    float* const (&destination)[5]) noexcept
{
    if (numSamples <= 0)
        return;

    // Angles that are too large leave before any lane code runs.
    if (! anglesAreReducible (sampleRate, ramps, numSamples))
        return designWithLibrary (shape, sampleRate, ramps, numSamples, destination);

    const auto k = makeRunConstants (sampleRate, ramps);
    auto done = 0;

   #if QM_BAND_SSE2
    // SSE2 designs pairs from index 0. numSamples & ~1 counts their samples; for example 7 gives
    // 6, leaving sample 6 to Lane1.
    designRunWith<Lane2, 2> (shape, k, ramps, 0, numSamples, destination, Lane2 (1.0));
    done = numSamples & ~1;
   #endif

    // Without SSE2, done stays 0 and Lane1 designs every sample.
    designRunWith<Lane1, 1> (shape, k, ramps, done, numSamples, destination, Lane1 (1.0));
}

#if QM_AVX2
QM_TARGET_AVX2 void designBandRunAvx2 (BandShape shape, double sampleRate, const BandRamps& ramps, int numSamples,
                                       float* const (&destination)[5]) noexcept
{
    if (numSamples <= 0)
        return;

    if (! anglesAreReducible (sampleRate, ramps, numSamples))
        return designWithLibrary (shape, sampleRate, ramps, numSamples, destination);

    const auto k = makeRunConstants (sampleRate, ramps);
    // Designs four samples per step; for example numSamples 10 gives 8 samples from Lane4 and
    // samples 8 and 9 from Lane1.
    designRunWith<Lane4, 4> (shape, k, ramps, 0, numSamples, destination, broadcast (1.0));
    const auto done = numSamples & ~3;
    designRunWith<Lane1, 1> (shape, k, ramps, done, numSamples, destination, Lane1 (1.0));
}
#endif

//==============================================================================
namespace
{
    /*  A double within `margin` of the true sine (|sine| <= 1) decides the float when both
        ends of the interval round to the same float: that float is the correctly rounded
        sine, as (float) std::sin ((double) x) gives it. Polynomial values are within 2^-50,
        rotated ones (below) within 2^-40; the rare undecided ones take the library. */
    constexpr double polynomialMargin = 8.8817841970012523e-16;  // 2^-50
    constexpr double rotationMargin = 9.0949470177292824e-13;    // 2^-40

    // The scalar path, and the fallback the vector loops use for any lane they cannot decide.
    float decidedSine (float x) noexcept
    {
        Lane1 s (0.0), c (0.0);
        sinCos (Lane1::load (&x), s, c);
        const auto low = (float) (s.v - polynomialMargin), high = (float) (s.v + polynomialMargin);
        return low == high ? low : (float) std::sin ((double) x);
    }

    void sineByPolynomial (const float* phases, float* destination, int numSamples) noexcept
    {
        int i = 0;

       #if QM_BAND_SSE2
        // Takes two phases per step. A pair is stored directly only when both lanes are decided;
        // otherwise each phase is redone through decidedSine, which may reach std::sin.
        for (; i + 2 <= numSamples; i += 2)
        {
            Lane2 s (0.0), c (0.0);
            sinCos (Lane2::load (phases + i), s, c);
            const auto low = _mm_cvtpd_ps (_mm_sub_pd (s.v, _mm_set1_pd (polynomialMargin)));
            const auto high = _mm_cvtpd_ps (_mm_add_pd (s.v, _mm_set1_pd (polynomialMargin)));

            // _mm_cvtpd_ps fills only the low two floats, so only mask bits 0 and 1 count.
            if ((_mm_movemask_ps (_mm_cmpeq_ps (low, high)) & 3) == 3)
            {
                _mm_storel_epi64 (reinterpret_cast<__m128i*> (destination + i), _mm_castps_si128 (low));
            }
            else
            {
                destination[i] = decidedSine (phases[i]);
                destination[i + 1] = decidedSine (phases[i + 1]);
            }
        }
       #endif

        // Handles a leftover sample, or every sample without SSE2.
        for (; i < numSamples; ++i)
            destination[i] = decidedSine (phases[i]);
    }

    /** Four interleaved rotations through a stretch of phases first + k delta: stream j holds
        the sine and cosine of sample 4g + j and turns by 4 delta per group. Each turn adds a
        few double roundings, so over the at most 64 turns of a run the values stay within
        2^-44 of the true ones. */
    struct Rotation
    {
        // sine[j] and cosine[j] are stream j's current phasor; turnSine and turnCosine are the
        // sine and cosine of 4 delta.
        double sine[4], cosine[4], turnSine, turnCosine;

        Rotation (double first, double delta) noexcept
        {
            for (int j = 0; j < 4; ++j)
            {
                Lane1 s (0.0), c (0.0);
                sinCos (Lane1 (first + (double) j * delta), s, c);
                sine[j] = s.v;
                cosine[j] = c.v;
            }

            Lane1 s (0.0), c (0.0);
            sinCos (Lane1 (4.0 * delta), s, c);
            turnSine = s.v;
            turnCosine = c.v;
        }
    };

    void sineByRotation (const float* phases, float* destination, const SineStretch& stretch) noexcept
    {
        Rotation rotation (stretch.first, stretch.delta);
        // Only whole groups of four rotate; the tail of count % 4 goes through the polynomial at
        // the end.
        const auto groups = stretch.count / 4;
        auto* const out = destination + stretch.start;

        for (int g = 0; g < groups; ++g)
        {
            auto decided = true;
            float values[4];

            for (int j = 0; j < 4; ++j)
            {
                // Each value is tested before its phasor turns, so group g stores sin(first + (4g
                // + j) delta).
                const auto low = (float) (rotation.sine[j] - rotationMargin), high = (float) (rotation.sine[j] + rotationMargin);
                decided = decided && low == high;
                values[j] = low;

                // Angle addition: sin(a + d) = sin a cos d + cos a sin d and cos(a + d) = cos a
                // cos d - sin a sin d. The new sine waits in s so that the cosine line still reads
                // the old one.
                const auto s = rotation.sine[j] * rotation.turnCosine + rotation.cosine[j] * rotation.turnSine;
                rotation.cosine[j] = rotation.cosine[j] * rotation.turnCosine - rotation.sine[j] * rotation.turnSine;
                rotation.sine[j] = s;
            }

            // One undecided value sends the whole group to sineByPolynomial on the stretch's
            // phases, while the rotation still advances.
            if (decided)
                std::copy (values, values + 4, out + 4 * g);
            else
                sineByPolynomial (phases + stretch.start + 4 * g, out + 4 * g, 4);
        }

        sineByPolynomial (phases + stretch.start + 4 * groups, out + 4 * groups, stretch.count - 4 * groups);
    }
}

// Stretches are taken in the order given, expected ascending by start, without overlap and inside
// numSamples. Their first and delta must match the phases they cover, because rotated values come
// from them. For example, 100 samples with stretch {10, 64} give polynomial for 0-9, rotation for
// 10-73 and polynomial for 74-99.
void sineRun (const float* phases, float* destination, int numSamples, const SineStretch* stretches, int numStretches) noexcept
{
    int i = 0;

    for (int k = 0; k < numStretches; ++k)
    {
        sineByPolynomial (phases + i, destination + i, stretches[k].start - i);
        sineByRotation (phases, destination, stretches[k]);
        i = stretches[k].start + stretches[k].count;
    }

    sineByPolynomial (phases + i, destination + i, numSamples - i);
}

#if QM_AVX2
namespace
{
    // Like sineByPolynomial with four phases per step; fewer than four left over go to the SSE2 or
    // scalar version.
    QM_TARGET_AVX2 void sineByPolynomialAvx2 (const float* phases, float* destination, int numSamples) noexcept
    {
        int i = 0;

        for (; i + 4 <= numSamples; i += 4)
        {
            Lane4 s (0.0), c (0.0);
            sinCos (Lane4::load (phases + i), s, c);
            const auto low = _mm256_cvtpd_ps (_mm256_sub_pd (s.v, _mm256_set1_pd (polynomialMargin)));
            const auto high = _mm256_cvtpd_ps (_mm256_add_pd (s.v, _mm256_set1_pd (polynomialMargin)));

            // _mm256_cvtpd_ps yields exactly four floats, so all four must decide: a mask of 15.
            if (_mm_movemask_ps (_mm_cmpeq_ps (low, high)) == 15)
                _mm_storeu_ps (destination + i, low);
            else
                for (int j = i; j < i + 4; ++j)
                    destination[j] = decidedSine (phases[j]);
        }

        sineByPolynomial (phases + i, destination + i, numSamples - i);
    }

    // The same rotation as sineByRotation with the four streams in one register; the phasor keeps
    // turning even when a group falls back.
    QM_TARGET_AVX2 void sineByRotationAvx2 (const float* phases, float* destination, const SineStretch& stretch) noexcept
    {
        const Rotation start (stretch.first, stretch.delta);
        auto sine = _mm256_loadu_pd (start.sine);
        auto cosine = _mm256_loadu_pd (start.cosine);
        const auto turnSine = _mm256_set1_pd (start.turnSine), turnCosine = _mm256_set1_pd (start.turnCosine);
        const auto margin = _mm256_set1_pd (rotationMargin);
        const auto groups = stretch.count / 4;
        auto* const out = destination + stretch.start;

        for (int g = 0; g < groups; ++g)
        {
            const auto low = _mm256_cvtpd_ps (_mm256_sub_pd (sine, margin));
            const auto high = _mm256_cvtpd_ps (_mm256_add_pd (sine, margin));

            if (_mm_movemask_ps (_mm_cmpeq_ps (low, high)) == 15)
                _mm_storeu_ps (out + 4 * g, low);
            else
                sineByPolynomialAvx2 (phases + stretch.start + 4 * g, out + 4 * g, 4);

            const auto turned = _mm256_add_pd (_mm256_mul_pd (sine, turnCosine), _mm256_mul_pd (cosine, turnSine));
            cosine = _mm256_sub_pd (_mm256_mul_pd (cosine, turnCosine), _mm256_mul_pd (sine, turnSine));
            sine = turned;
        }

        sineByPolynomialAvx2 (phases + stretch.start + 4 * groups, out + 4 * groups, stretch.count - 4 * groups);
    }
}

// The same stretch walk as sineRun, using the AVX2 polynomial and rotation.
QM_TARGET_AVX2 void sineRunAvx2 (const float* phases, float* destination, int numSamples, const SineStretch* stretches,
                                 int numStretches) noexcept
{
    int i = 0;

    for (int k = 0; k < numStretches; ++k)
    {
        sineByPolynomialAvx2 (phases + i, destination + i, stretches[k].start - i);
        sineByRotationAvx2 (phases, destination, stretches[k]);
        i = stretches[k].start + stretches[k].count;
    }

    sineByPolynomialAvx2 (phases + i, destination + i, numSamples - i);
}
#endif

//==============================================================================
int BandCascade::prepareTables (int numSamples, const BandRun (&bands)[numBands]) noexcept
{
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
                // Skew: sample i of band k goes to step i + k, where band k reads it once band 0
                // is k samples ahead.
                for (int c = 0; c < 5; ++c)
                    for (int i = 0; i < numSamples; ++i)
                        coefficientTable[c][(i + k) * numBands + k] = band.perSample[c][i];

                coefficientLaneConstant[k] = false;
            }
            else if (! coefficientLaneConstant[k] || coefficientLaneValue[k] != band.constant)
            {
                // A constant lane is refilled over all tableSteps only when its cached value is
                // stale, so runs with unchanged constants skip this loop.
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

    // Crossfade kinds: 0 all bands fully on, 1 each fully on or off, 2 constant mixes, 3 ramps.
    const auto blend = enables ? 3 : allOn ? 0 : allSwitched ? 1 : 2;
    // For example, ramped enables with per-sample coefficients give 3 + 4 = 7, which process sends
    // to its default case.
    return blend + (coefficients ? 4 : 0);
}

// Runs band after band over the whole run, each band's pass finishing before the next reads its
// output from left and right.
void BandCascade::runScalar (float* left, float* right, int numSamples, const BandRun (&bands)[numBands]) noexcept
{
    for (int k = 0; k < numBands; ++k)
    {
        const auto& band = bands[k];
        // Works on copies of band k's stored states and writes them back once its pass ends.
        BandFilter filters[2] { { z1[0][k], z2[0][k] }, { z1[1][k], z2[1][k] } };

        for (int i = 0; i < numSamples; ++i)
        {
            auto c = band.constant;

            if (band.hasPerSampleCoefficients())
                c = { band.perSample[0][i], band.perSample[1][i], band.perSample[2][i], band.perSample[3][i], band.perSample[4][i] };

            const auto e = band.enablePerSample != nullptr ? band.enablePerSample[i] : band.enable;
            // With e = 0 the output equals the input, but the filter state still advances.
            left[i] = (1.0f - e) * left[i] + e * filters[0].process (left[i], c);
            right[i] = (1.0f - e) * right[i] + e * filters[1].process (right[i], c);
        }

        z1[0][k] = filters[0].z1;
        z2[0][k] = filters[0].z2;
        z1[1][k] = filters[1].z1;
        z2[1][k] = filters[1].z2;
    }
}

} // namespace VennacordeTorvex
