#pragma once

#include "InstructionSets.h"

#include <juce_core/juce_core.h>

namespace VennacordeTorvex
{

/*  The four bands of both channels in float SIMD lanes, for BandCascade's kernel: band k of
    each channel in lane k. CascadeLanesSse2 keeps the channels in two registers,
    CascadeLanesAvx2 in the two halves of one. Every operation is one IEEE operation per lane
    (or a bitwise selection), so the two give the same bits.

    Band values (coefficients, enables) come as rows of four floats, one per band, and apply to
    both channels; filter states as [channel][band] arrays.
*/
#if QM_SSE2
struct CascadeLanesSse2
{
    __m128 left, right;

    static forcedinline CascadeLanesSse2 fill (float x) noexcept                { const auto v = _mm_set1_ps (x); return { v, v }; }
    static forcedinline CascadeLanesSse2 bands (const float* row) noexcept      { const auto v = _mm_load_ps (row); return { v, v }; }
    static forcedinline CascadeLanesSse2 states (const float (&z)[2][4]) noexcept { return { _mm_load_ps (z[0]), _mm_load_ps (z[1]) }; }
    forcedinline void storeStates (float (&z)[2][4]) const noexcept             { _mm_store_ps (z[0], left); _mm_store_ps (z[1], right); }

    /** Each channel's sample in lane 0, the other lanes 0. */
    static forcedinline CascadeLanesSse2 samples (const float* l, const float* r) noexcept { return { _mm_load_ss (l), _mm_load_ss (r) }; }

    /** Lane 0 takes `incoming`'s lane 0, lane k the value of lane k - 1. */
    forcedinline CascadeLanesSse2 shiftedIn (CascadeLanesSse2 incoming) const noexcept
    {
        const auto shift = [] (__m128 v) { return _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (v), 4)); };
        return { _mm_or_ps (shift (left), incoming.left), _mm_or_ps (shift (right), incoming.right) };
    }

    /** All bits set in the lanes of bands first <= k <= last, clear elsewhere. */
    static forcedinline CascadeLanesSse2 bandRange (int first, int last) noexcept
    {
        const auto k = _mm_setr_epi32 (0, 1, 2, 3);
        const auto v = _mm_castsi128_ps (_mm_and_si128 (_mm_cmpgt_epi32 (_mm_set1_epi32 (last + 1), k),
                                                        _mm_cmpgt_epi32 (k, _mm_set1_epi32 (first - 1))));
        return { v, v };
    }

    /** Lane 3 of each channel: the last band's output. */
    forcedinline void storeLastBand (float* l, float* r) const noexcept
    {
        _mm_store_ss (l, _mm_shuffle_ps (left, left, _MM_SHUFFLE (3, 3, 3, 3)));
        _mm_store_ss (r, _mm_shuffle_ps (right, right, _MM_SHUFFLE (3, 3, 3, 3)));
    }

    forcedinline bool anySet() const noexcept { return _mm_movemask_ps (_mm_or_ps (left, right)) != 0; }

    static forcedinline CascadeLanesSse2 select (CascadeLanesSse2 mask, CascadeLanesSse2 ifSet, CascadeLanesSse2 ifClear) noexcept
    {
        return { _mm_or_ps (_mm_and_ps (mask.left, ifSet.left), _mm_andnot_ps (mask.left, ifClear.left)),
                 _mm_or_ps (_mm_and_ps (mask.right, ifSet.right), _mm_andnot_ps (mask.right, ifClear.right)) };
    }

    /** The lanes where |a| <= bound, and where a == b. */
    static forcedinline CascadeLanesSse2 magnitudeAtMost (CascadeLanesSse2 a, CascadeLanesSse2 bound) noexcept
    {
        const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        return { _mm_cmple_ps (_mm_and_ps (a.left, magnitude), bound.left), _mm_cmple_ps (_mm_and_ps (a.right, magnitude), bound.right) };
    }

    static forcedinline CascadeLanesSse2 equal (CascadeLanesSse2 a, CascadeLanesSse2 b) noexcept
    {
        return { _mm_cmpeq_ps (a.left, b.left), _mm_cmpeq_ps (a.right, b.right) };
    }

    /** a where the mask is clear, 0 where it is set. */
    static forcedinline CascadeLanesSse2 clearWhere (CascadeLanesSse2 mask, CascadeLanesSse2 a) noexcept
    {
        return { _mm_andnot_ps (mask.left, a.left), _mm_andnot_ps (mask.right, a.right) };
    }
};

forcedinline CascadeLanesSse2 operator+ (CascadeLanesSse2 a, CascadeLanesSse2 b) noexcept { return { _mm_add_ps (a.left, b.left), _mm_add_ps (a.right, b.right) }; }
forcedinline CascadeLanesSse2 operator- (CascadeLanesSse2 a, CascadeLanesSse2 b) noexcept { return { _mm_sub_ps (a.left, b.left), _mm_sub_ps (a.right, b.right) }; }
forcedinline CascadeLanesSse2 operator* (CascadeLanesSse2 a, CascadeLanesSse2 b) noexcept { return { _mm_mul_ps (a.left, b.left), _mm_mul_ps (a.right, b.right) }; }
#endif

#if QM_AVX2
/** The same with lanes 0 to 3 holding the left channel's bands, 4 to 7 the right's. Its
    operations are plain `inline` (see InstructionSets.h). */
struct CascadeLanesAvx2
{
    __m256 v;

    QM_TARGET_AVX2 static CascadeLanesAvx2 fill (float x) noexcept              { return { _mm256_set1_ps (x) }; }
    QM_TARGET_AVX2 static CascadeLanesAvx2 bands (const float* row) noexcept    { return { _mm256_broadcast_ps (reinterpret_cast<const __m128*> (row)) }; }
    QM_TARGET_AVX2 static CascadeLanesAvx2 states (const float (&z)[2][4]) noexcept { return { _mm256_load_ps (z[0]) }; }
    QM_TARGET_AVX2 void storeStates (float (&z)[2][4]) const noexcept           { _mm256_store_ps (z[0], v); }

    QM_TARGET_AVX2 static CascadeLanesAvx2 samples (const float* l, const float* r) noexcept
    {
        return { _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_load_ss (l)), _mm_load_ss (r), 1) };
    }

    QM_TARGET_AVX2 CascadeLanesAvx2 shiftedIn (CascadeLanesAvx2 incoming) const noexcept
    {
        return { _mm256_blend_ps (_mm256_permute_ps (v, _MM_SHUFFLE (2, 1, 0, 0)), incoming.v, 0x11) };
    }

    QM_TARGET_AVX2 static CascadeLanesAvx2 bandRange (int first, int last) noexcept
    {
        const auto k = _mm256_setr_epi32 (0, 1, 2, 3, 0, 1, 2, 3);
        return { _mm256_castsi256_ps (_mm256_and_si256 (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (last + 1), k),
                                                        _mm256_cmpgt_epi32 (k, _mm256_set1_epi32 (first - 1)))) };
    }

    QM_TARGET_AVX2 void storeLastBand (float* l, float* r) const noexcept
    {
        const auto low = _mm256_castps256_ps128 (v);
        const auto high = _mm256_extractf128_ps (v, 1);
        _mm_store_ss (l, _mm_shuffle_ps (low, low, _MM_SHUFFLE (3, 3, 3, 3)));
        _mm_store_ss (r, _mm_shuffle_ps (high, high, _MM_SHUFFLE (3, 3, 3, 3)));
    }

    QM_TARGET_AVX2 bool anySet() const noexcept { return _mm256_movemask_ps (v) != 0; }

    QM_TARGET_AVX2 static CascadeLanesAvx2 select (CascadeLanesAvx2 mask, CascadeLanesAvx2 ifSet, CascadeLanesAvx2 ifClear) noexcept
    {
        return { _mm256_blendv_ps (ifClear.v, ifSet.v, mask.v) };
    }

    QM_TARGET_AVX2 static CascadeLanesAvx2 magnitudeAtMost (CascadeLanesAvx2 a, CascadeLanesAvx2 bound) noexcept
    {
        return { _mm256_cmp_ps (_mm256_and_ps (a.v, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff))), bound.v, _CMP_LE_OQ) };
    }

    QM_TARGET_AVX2 static CascadeLanesAvx2 equal (CascadeLanesAvx2 a, CascadeLanesAvx2 b) noexcept
    {
        return { _mm256_cmp_ps (a.v, b.v, _CMP_EQ_OQ) };
    }

    QM_TARGET_AVX2 static CascadeLanesAvx2 clearWhere (CascadeLanesAvx2 mask, CascadeLanesAvx2 a) noexcept
    {
        return { _mm256_andnot_ps (mask.v, a.v) };
    }
};

QM_TARGET_AVX2 inline CascadeLanesAvx2 operator+ (CascadeLanesAvx2 a, CascadeLanesAvx2 b) noexcept { return { _mm256_add_ps (a.v, b.v) }; }
QM_TARGET_AVX2 inline CascadeLanesAvx2 operator- (CascadeLanesAvx2 a, CascadeLanesAvx2 b) noexcept { return { _mm256_sub_ps (a.v, b.v) }; }
QM_TARGET_AVX2 inline CascadeLanesAvx2 operator* (CascadeLanesAvx2 a, CascadeLanesAvx2 b) noexcept { return { _mm256_mul_ps (a.v, b.v) }; }
#endif

/** The widest lanes of the baseline instruction set (void: none). */
#if QM_SSE2
using BaselineCascadeLanes = CascadeLanesSse2;
#else
using BaselineCascadeLanes = void;
#endif

} // namespace VennacordeTorvex
