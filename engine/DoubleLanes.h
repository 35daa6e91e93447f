#pragma once

#include "InstructionSets.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace VennacordeTorvex
{

/*  Doubles in SIMD lanes for the coefficient designs and the wow sines: Lane1 (one double, the
    reference), Lane2 (SSE2) and Lane4 (AVX2). Every operation is one IEEE operation per lane,
    so the three give the same bits for the same arguments and a run may mix them freely.

    Each type has the arithmetic, loads of `width` floats or doubles, and:
    - toQuadrant: the quadrant placement of sinCos (below);
    - decidesFloats: whether every lane's value v, known to lie within `margin` of a true
      value, settles the float nearest that true value (v - margin and v + margin round to the
      same float); when it does, those floats are stored.
*/
struct Lane1
{
    static constexpr int width = 1;
    double v;

    Lane1() noexcept : v (0.0) {}
    Lane1 (double x) noexcept : v (x) {}
    static Lane1 load (const float* p) noexcept     { return (double) *p; }
    static Lane1 load (const double* p) noexcept    { return *p; }
    void store (float* p) const noexcept            { *p = (float) v; }

    /** The low two bits of the rounded multiple of pi/2 in `shifted`: bit 0 swaps sine and
        cosine, bit 1 negates the sine, bit 1 of the quadrant + 1 negates the cosine. */
    static void toQuadrant (Lane1 shifted, Lane1 s, Lane1 c, Lane1& sine, Lane1& cosine) noexcept
    {
        std::int64_t bits;
        std::memcpy (&bits, &shifted.v, sizeof (bits));
        const auto quadrant = bits & 3;
        const auto swap = (quadrant & 1) != 0;
        sine = swap ? c : s;
        cosine = swap ? s : c;

        if ((quadrant & 2) != 0)
            sine = -sine.v;

        if (((quadrant + 1) & 2) != 0)
            cosine = -cosine.v;
    }

    bool decidesFloats (double margin, float* destination) const noexcept
    {
        const auto low = (float) (v - margin), high = (float) (v + margin);
        *destination = low;
        return low == high;
    }
};

inline Lane1 operator+ (Lane1 a, Lane1 b) noexcept  { return a.v + b.v; }
inline Lane1 operator- (Lane1 a, Lane1 b) noexcept  { return a.v - b.v; }
inline Lane1 operator* (Lane1 a, Lane1 b) noexcept  { return a.v * b.v; }
inline Lane1 operator/ (Lane1 a, Lane1 b) noexcept  { return a.v / b.v; }
inline Lane1 squareRoot (Lane1 a) noexcept          { return std::sqrt (a.v); }
inline Lane1 positiveSquareRoot (Lane1 a) noexcept  { return a.v > 0.0 ? std::sqrt (a.v) : 0.0; }
inline Lane1 atLeast (Lane1 a, double b) noexcept   { return std::max (a.v, b); }

#if QM_SSE2
struct Lane2
{
    static constexpr int width = 2;
    __m128d v;

    Lane2() noexcept : v (_mm_setzero_pd()) {}
    Lane2 (__m128d x) noexcept : v (x) {}
    Lane2 (double x) noexcept : v (_mm_set1_pd (x)) {}
    static Lane2 load (const float* p) noexcept     { return _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)))); }
    static Lane2 load (const double* p) noexcept    { return _mm_loadu_pd (p); }
    void store (float* p) const noexcept            { _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 (_mm_cvtpd_ps (v))); }

    static void toQuadrant (Lane2 shifted, Lane2 s, Lane2 c, Lane2& sine, Lane2& cosine) noexcept
    {
        // Bits 0 and 1 go to the sign position; bit 0 is spread over the whole lane for the swap.
        const auto quadrant = _mm_castpd_si128 (shifted.v);
        const auto oddBit = _mm_slli_epi64 (quadrant, 63);
        const auto swap = _mm_castsi128_pd (_mm_shuffle_epi32 (_mm_srai_epi32 (oddBit, 31), 0xf5));
        const auto signBit = _mm_set1_epi64x ((long long) 0x8000000000000000ULL);
        const auto sineSign = _mm_castsi128_pd (_mm_and_si128 (_mm_slli_epi64 (quadrant, 62), signBit));
        const auto cosineSign = _mm_castsi128_pd (_mm_and_si128 (_mm_slli_epi64 (_mm_add_epi64 (quadrant, _mm_set1_epi64x (1)), 62), signBit));
        const auto select = [swap] (__m128d ifSet, __m128d ifClear) { return _mm_or_pd (_mm_and_pd (swap, ifSet), _mm_andnot_pd (swap, ifClear)); };

        sine = _mm_xor_pd (select (c.v, s.v), sineSign);
        cosine = _mm_xor_pd (select (s.v, c.v), cosineSign);
    }

    bool decidesFloats (double margin, float* destination) const noexcept
    {
        const auto low = _mm_cvtpd_ps (_mm_sub_pd (v, _mm_set1_pd (margin)));
        const auto high = _mm_cvtpd_ps (_mm_add_pd (v, _mm_set1_pd (margin)));

        if ((_mm_movemask_ps (_mm_cmpeq_ps (low, high)) & 3) != 3)
            return false;

        _mm_storel_epi64 (reinterpret_cast<__m128i*> (destination), _mm_castps_si128 (low));
        return true;
    }
};

inline Lane2 operator+ (Lane2 a, Lane2 b) noexcept  { return _mm_add_pd (a.v, b.v); }
inline Lane2 operator- (Lane2 a, Lane2 b) noexcept  { return _mm_sub_pd (a.v, b.v); }
inline Lane2 operator* (Lane2 a, Lane2 b) noexcept  { return _mm_mul_pd (a.v, b.v); }
inline Lane2 operator/ (Lane2 a, Lane2 b) noexcept  { return _mm_div_pd (a.v, b.v); }
inline Lane2 squareRoot (Lane2 a) noexcept          { return _mm_sqrt_pd (a.v); }

inline Lane2 positiveSquareRoot (Lane2 a) noexcept
{
    return _mm_and_pd (_mm_cmpgt_pd (a.v, _mm_setzero_pd()), _mm_sqrt_pd (a.v));
}

// maxpd (a, b) is a > b ? a : b, the same as std::max (a, b) for numbers.
inline Lane2 atLeast (Lane2 a, double b) noexcept   { return _mm_max_pd (a.v, _mm_set1_pd (b)); }
#endif

#if QM_AVX2
struct Lane4
{
    static constexpr int width = 4;
    __m256d v;

    QM_TARGET_AVX2 Lane4() noexcept : v (_mm256_setzero_pd()) {}
    QM_TARGET_AVX2 Lane4 (__m256d x) noexcept : v (x) {}
    QM_TARGET_AVX2 Lane4 (double x) noexcept : v (_mm256_set1_pd (x)) {}
    QM_TARGET_AVX2 static Lane4 load (const float* p) noexcept   { return { _mm256_cvtps_pd (_mm_loadu_ps (p)) }; }
    QM_TARGET_AVX2 static Lane4 load (const double* p) noexcept  { return { _mm256_loadu_pd (p) }; }
    QM_TARGET_AVX2 void store (float* p) const noexcept          { _mm_storeu_ps (p, _mm256_cvtpd_ps (v)); }

    QM_TARGET_AVX2 static void toQuadrant (Lane4 shifted, Lane4 s, Lane4 c, Lane4& sine, Lane4& cosine) noexcept
    {
        const auto quadrant = _mm256_castpd_si256 (shifted.v);
        const auto one = _mm256_set1_epi64x (1);
        const auto swap = _mm256_castsi256_pd (_mm256_cmpeq_epi64 (_mm256_and_si256 (quadrant, one), one));
        const auto sineSign = _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_srli_epi64 (quadrant, 1), 63));
        const auto cosineSign = _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_srli_epi64 (_mm256_add_epi64 (quadrant, one), 1), 63));
        sine = { _mm256_xor_pd (_mm256_blendv_pd (s.v, c.v, swap), sineSign) };
        cosine = { _mm256_xor_pd (_mm256_blendv_pd (c.v, s.v, swap), cosineSign) };
    }

    QM_TARGET_AVX2 bool decidesFloats (double margin, float* destination) const noexcept
    {
        const auto low = _mm256_cvtpd_ps (_mm256_sub_pd (v, _mm256_set1_pd (margin)));
        const auto high = _mm256_cvtpd_ps (_mm256_add_pd (v, _mm256_set1_pd (margin)));

        if (_mm_movemask_ps (_mm_cmpeq_ps (low, high)) != 15)
            return false;

        _mm_storeu_ps (destination, low);
        return true;
    }
};

QM_TARGET_AVX2 inline Lane4 operator+ (Lane4 a, Lane4 b) noexcept   { return { _mm256_add_pd (a.v, b.v) }; }
QM_TARGET_AVX2 inline Lane4 operator- (Lane4 a, Lane4 b) noexcept   { return { _mm256_sub_pd (a.v, b.v) }; }
QM_TARGET_AVX2 inline Lane4 operator* (Lane4 a, Lane4 b) noexcept   { return { _mm256_mul_pd (a.v, b.v) }; }
QM_TARGET_AVX2 inline Lane4 operator/ (Lane4 a, Lane4 b) noexcept   { return { _mm256_div_pd (a.v, b.v) }; }
QM_TARGET_AVX2 inline Lane4 squareRoot (Lane4 a) noexcept           { return { _mm256_sqrt_pd (a.v) }; }

QM_TARGET_AVX2 inline Lane4 positiveSquareRoot (Lane4 a) noexcept
{
    return { _mm256_and_pd (_mm256_cmp_pd (a.v, _mm256_setzero_pd(), _CMP_GT_OQ), _mm256_sqrt_pd (a.v)) };
}

QM_TARGET_AVX2 inline Lane4 atLeast (Lane4 a, double b) noexcept    { return { _mm256_max_pd (a.v, _mm256_set1_pd (b)) }; }
#endif

/** The widest lanes of the baseline instruction set. */
#if QM_SSE2
using BaselineLanes = Lane2;
#else
using BaselineLanes = Lane1;
#endif

//==============================================================================
/*  Sine and cosine in double precision without the C library: w is reduced by multiples of
    pi/2 with a three-part constant (exact products for the multiples that occur), then Taylor
    polynomials on [-pi/4, pi/4] with terms up to the 17th and 18th power, whose truncation
    error is below 1e-19. Results are within about one double ulp of the true values, for
    angles up to largestReducibleAngle.
*/
constexpr double largestReducibleAngle = 1.0e5;

template <typename Lane>
forcedinline void sinCos (Lane w, Lane& sine, Lane& cosine) noexcept
{
    constexpr double twoOverPi = 0.6366197723675814;
    constexpr double roundingMagic = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer
    constexpr double piOverTwo1 = 1.5707963267341256;    // 33 significant bits
    constexpr double piOverTwo2 = 6.077100506303966e-11; // 33 significant bits
    constexpr double piOverTwo3 = 2.0222662487959506e-21;

    constexpr double sin3 = -0.16666666666666666, sin5 = 0.008333333333333333, sin7 = -0.0001984126984126984,
                     sin9 = 2.7557319223985893e-06, sin11 = -2.505210838544172e-08, sin13 = 1.6059043836821613e-10,
                     sin15 = -7.647163731819816e-13, sin17 = 2.8114572543455206e-15;
    constexpr double cos4 = 0.041666666666666664, cos6 = -0.001388888888888889, cos8 = 2.48015873015873e-05,
                     cos10 = -2.755731922398589e-07, cos12 = 2.08767569878681e-09, cos14 = -1.1470745597729725e-11,
                     cos16 = 4.779477332387385e-14, cos18 = -1.5619206968586225e-16;

    const auto shifted = w * Lane (twoOverPi) + Lane (roundingMagic);
    const auto k = shifted - Lane (roundingMagic);
    const auto r = ((w - k * Lane (piOverTwo1)) - k * Lane (piOverTwo2)) - k * Lane (piOverTwo3);

    const auto z = r * r;
    const auto s = r + (r * z) * (Lane (sin3) + z * (Lane (sin5) + z * (Lane (sin7) + z * (Lane (sin9) + z * (Lane (sin11)
                     + z * (Lane (sin13) + z * (Lane (sin15) + z * Lane (sin17))))))));
    const auto c = (Lane (1.0) - Lane (0.5) * z) + (z * z) * (Lane (cos4) + z * (Lane (cos6) + z * (Lane (cos8) + z * (Lane (cos10)
                     + z * (Lane (cos12) + z * (Lane (cos14) + z * (Lane (cos16) + z * Lane (cos18))))))));

    Lane::toQuadrant (shifted, s, c, sine, cosine);
}

} // namespace VennacordeTorvex
