#pragma once

#include <juce_core/juce_core.h>

#if defined (__SSE2__) || defined (_M_X64) || (defined (_M_IX86_FP) && _M_IX86_FP >= 2)
 #define QM_BAND_SSE2 1
 #include <emmintrin.h>
#else
 #define QM_BAND_SSE2 0
#endif

// GCC and Clang on x86-64 can compile single functions for AVX2, chosen at run time; the
// rest of the code keeps the baseline instruction set. No FMA: every operation rounds as the
// SSE2 path's does.
#if QM_BAND_SSE2 && defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
 #define QM_AVX2 1
 #define QM_TARGET_AVX2 __attribute__ ((target ("avx2")))
 #include <immintrin.h>
#else
 #define QM_AVX2 0
 #define QM_TARGET_AVX2
#endif

namespace VennacordeTorvex
{

/** Biquad coefficients normalised so that a0 = 1. The default set passes the signal through. */
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

    bool operator== (const BiquadCoefficients& other) const noexcept
    {
        return b0 == other.b0 && b1 == other.b1 && b2 == other.b2 && a1 == other.a1 && a2 == other.a2;
    }

    bool operator!= (const BiquadCoefficients& other) const noexcept { return ! operator== (other); }
};

/** Designs of the Audio EQ Cookbook, computed in double precision and stored as floats.
    `gain` is linear (A = sqrt (gain), so 15.848932 is +24 dB), frequencies below 2 Hz count as
    2 Hz. The shelves use a fixed slope of Q 0.7. */
BiquadCoefficients makeLowShelf (double sampleRate, double frequency, double gain) noexcept;
BiquadCoefficients makeHighShelf (double sampleRate, double frequency, double gain) noexcept;
BiquadCoefficients makePeak (double sampleRate, double frequency, double q, double gain) noexcept;

enum class BandShape { lowShelf, peak, highShelf };

BiquadCoefficients makeBand (BandShape shape, double sampleRate, double frequency, double q, double gain) noexcept;

/** A run of ramp values for one band: gain, frequency and Q per sample (Q may be null for
    the shelves), and which of them move (a ramp that does not move holds one value). */
struct BandRamps
{
    const float* gains;
    const float* frequencies;
    const float* qs;
    bool gainMoves, frequencyMoves, qMoves;
};

/** The same designs for a run of ramp values at once, for the samples where a band's ramps
    move: double precision, two or four samples at a time. The sine and cosine come from a
    reduction and polynomials accurate to about one double ulp instead of the C library, and
    where the make functions divide, this multiplies by a reciprocal: the doubles differ from
    the make functions' in the last bit or so, so a float coefficient can differ in its last
    bit, rarely. Writes coefficient k of sample i to destination[k][i]. */
void designBandRun (BandShape shape, double sampleRate, const BandRamps& ramps, int numSamples,
                    float* const (&destination)[5]) noexcept;

#if QM_AVX2
QM_TARGET_AVX2 void designBandRunAvx2 (BandShape shape, double sampleRate, const BandRamps& ramps, int numSamples,
                                       float* const (&destination)[5]) noexcept;
#endif

/** A stretch of arguments that step evenly: argument start + k is first + k * delta, exactly. */
struct SineStretch
{
    int start, count;
    double first, delta;
};

/** The sine of each float argument (radians, up to about 1e5), correctly rounded to float:
    exactly (float) std::sin ((double) x). Most values come from the double-precision
    reduction and polynomials of the coefficient runs, or, inside the given stretches (at most
    256 samples each), from rotations by the even step; a value whose interval of error
    straddles a float rounding boundary (rare) is taken from the library. */
void sineRun (const float* arguments, float* destination, int numSamples, const SineStretch* stretches, int numStretches) noexcept;

#if QM_AVX2
QM_TARGET_AVX2 void sineRunAvx2 (const float* arguments, float* destination, int numSamples, const SineStretch* stretches,
                                 int numStretches) noexcept;
#endif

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
    with SSE2 the four bands run side by side in the lanes of one register, band k working on
    sample t - k while band 0 takes sample t, so one step per sample advances all four.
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

    /** Runs up to maxSamples samples in place. `perSample (i)` is called once for every sample
        index, inside the filter loop: work that does not depend on the signal runs there in the
        shadow of the filters' recursions. */
    template <typename PerSample>
    forcedinline void process (float* left, float* right, int numSamples, const BandRun (&bands)[numBands], PerSample&& perSample) noexcept
    {
        if (numSamples <= 0)
            return;

       #if QM_BAND_SSE2
        switch (prepareTables (numSamples, bands))
        {
            case 0: runKernel<false, 0> (left, right, numSamples, bands, perSample); break;
            case 1: runKernel<false, 1> (left, right, numSamples, bands, perSample); break;
            case 2: runKernel<false, 2> (left, right, numSamples, bands, perSample); break;
            case 3: runKernel<false, 3> (left, right, numSamples, bands, perSample); break;
            case 4: runKernel<true, 0> (left, right, numSamples, bands, perSample); break;
            case 5: runKernel<true, 1> (left, right, numSamples, bands, perSample); break;
            case 6: runKernel<true, 2> (left, right, numSamples, bands, perSample); break;
            default: runKernel<true, 3> (left, right, numSamples, bands, perSample); break;
        }
       #else
        for (int i = 0; i < numSamples; ++i)
            perSample (i);

        runScalar (left, right, numSamples, bands);
       #endif
    }

    void process (float* left, float* right, int numSamples, const BandRun (&bands)[numBands]) noexcept
    {
        process (left, right, numSamples, bands, [] (int) {});
    }

   #if QM_AVX2
    /** The same with eight lanes, left and right bands in one register; only for callers that
        are themselves compiled for AVX2 (see QM_TARGET_AVX2). */
    template <typename PerSample>
    QM_TARGET_AVX2 forcedinline void processAvx2 (float* left, float* right, int numSamples, const BandRun (&bands)[numBands],
                                                 PerSample&& perSample) noexcept
    {
        if (numSamples <= 0)
            return;

        switch (prepareTables (numSamples, bands))
        {
            case 0: runKernelAvx2<false, 0> (left, right, numSamples, bands, perSample); break;
            case 1: runKernelAvx2<false, 1> (left, right, numSamples, bands, perSample); break;
            case 2: runKernelAvx2<false, 2> (left, right, numSamples, bands, perSample); break;
            case 3: runKernelAvx2<false, 3> (left, right, numSamples, bands, perSample); break;
            case 4: runKernelAvx2<true, 0> (left, right, numSamples, bands, perSample); break;
            case 5: runKernelAvx2<true, 1> (left, right, numSamples, bands, perSample); break;
            case 6: runKernelAvx2<true, 2> (left, right, numSamples, bands, perSample); break;
            default: runKernelAvx2<true, 3> (left, right, numSamples, bands, perSample); break;
        }
    }
   #endif

private:
    /** Fills the skewed tables the run needs and returns the kernel to use: crossfade kind
        (0 all bands on, 1 each on or off, 2 constant mixes, 3 ramps) plus 4 when the
        coefficients come per sample. */
    int prepareTables (int numSamples, const BandRun (&bands)[numBands]) noexcept;

   #if QM_BAND_SSE2
    template <bool coefficientTable, int blend, typename PerSample>
    forcedinline void runKernel (float* left, float* right, int numSamples, const BandRun (&bands)[numBands], PerSample& perSample) noexcept;
   #endif

   #if QM_AVX2
    template <bool coefficientTable, int blend, typename PerSample>
    QM_TARGET_AVX2 forcedinline void runKernelAvx2 (float* left, float* right, int numSamples, const BandRun (&bands)[numBands],
                                                   PerSample& perSample) noexcept;
   #endif

    void runScalar (float* left, float* right, int numSamples, const BandRun (&bands)[numBands]) noexcept;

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

#if QM_BAND_SSE2
template <bool coefficientsFromTable, int blend, typename PerSample>
forcedinline void BandCascade::runKernel (float* left, float* right, int numSamples, const BandRun (&bands)[numBands],
                                     PerSample& perSample) noexcept
{
    const auto lanes = [&bands] (auto member)
    {
        return _mm_setr_ps (bands[0].constant.*member, bands[1].constant.*member, bands[2].constant.*member, bands[3].constant.*member);
    };

    const auto constantB0 = lanes (&BiquadCoefficients::b0), constantB1 = lanes (&BiquadCoefficients::b1),
               constantB2 = lanes (&BiquadCoefficients::b2), constantA1 = lanes (&BiquadCoefficients::a1),
               constantA2 = lanes (&BiquadCoefficients::a2);
    const auto one = _mm_set1_ps (1.0f);
    const auto enable = _mm_setr_ps (bands[0].enable, bands[1].enable, bands[2].enable, bands[3].enable);
    const auto oneMinusEnable = _mm_sub_ps (one, enable);
    const auto enabledLanes = _mm_cmpeq_ps (enable, one);
    const auto magnitudeMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const auto flushBound = _mm_set1_ps (1.0e-8f);
    const auto laneIndex = _mm_setr_epi32 (0, 1, 2, 3);

    auto leftZ1 = _mm_load_ps (z1[0]), leftZ2 = _mm_load_ps (z2[0]);
    auto rightZ1 = _mm_load_ps (z1[1]), rightZ2 = _mm_load_ps (z2[1]);
    auto leftY = _mm_setzero_ps(), rightY = _mm_setzero_ps();

    const auto numSteps = numSamples + 3;

    for (int t = 0; t < numSteps; ++t)
    {
        // Lane 0 takes the new sample, lane k the output of lane k - 1 from the step before.
        const auto inside = t < numSamples;

        if (inside)
            perSample (t);

        const auto newLeft = inside ? _mm_load_ss (left + t) : _mm_setzero_ps();
        const auto newRight = inside ? _mm_load_ss (right + t) : _mm_setzero_ps();
        const auto xl = _mm_or_ps (_mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (leftY), 4)), newLeft);
        const auto xr = _mm_or_ps (_mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (rightY), 4)), newRight);

        const auto b0 = coefficientsFromTable ? _mm_load_ps (coefficientTable[0] + t * numBands) : constantB0;
        const auto b1 = coefficientsFromTable ? _mm_load_ps (coefficientTable[1] + t * numBands) : constantB1;
        const auto b2 = coefficientsFromTable ? _mm_load_ps (coefficientTable[2] + t * numBands) : constantB2;
        const auto a1 = coefficientsFromTable ? _mm_load_ps (coefficientTable[3] + t * numBands) : constantA1;
        const auto a2 = coefficientsFromTable ? _mm_load_ps (coefficientTable[4] + t * numBands) : constantA2;

        auto yl = _mm_add_ps (_mm_mul_ps (b0, xl), leftZ1);
        auto yr = _mm_add_ps (_mm_mul_ps (b0, xr), rightZ1);

        // Flushing tiny outputs is rare with audio, so it sits behind a well-predicted branch
        // instead of lengthening the recursion on every step.
        const auto flushLeft = _mm_cmple_ps (_mm_and_ps (yl, magnitudeMask), flushBound);
        const auto flushRight = _mm_cmple_ps (_mm_and_ps (yr, magnitudeMask), flushBound);

        if (_mm_movemask_ps (_mm_or_ps (flushLeft, flushRight)) != 0)
        {
            yl = _mm_andnot_ps (flushLeft, yl);
            yr = _mm_andnot_ps (flushRight, yr);
        }

        auto newLeftZ1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1, xl), _mm_mul_ps (a1, yl)), leftZ2);
        auto newLeftZ2 = _mm_sub_ps (_mm_mul_ps (b2, xl), _mm_mul_ps (a2, yl));
        auto newRightZ1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1, xr), _mm_mul_ps (a1, yr)), rightZ2);
        auto newRightZ2 = _mm_sub_ps (_mm_mul_ps (b2, xr), _mm_mul_ps (a2, yr));

        if (t < 3 || ! inside)
        {
            // Filling and draining the lanes: only lanes holding a sample of this run may
            // change their state.
            const auto valid = _mm_castsi128_ps (_mm_and_si128 (_mm_cmpgt_epi32 (_mm_set1_epi32 (t + 1), laneIndex),
                                                                _mm_cmpgt_epi32 (laneIndex, _mm_set1_epi32 (t - numSamples))));
            const auto keep = [valid] (__m128 updated, __m128 old)
            {
                return _mm_or_ps (_mm_and_ps (valid, updated), _mm_andnot_ps (valid, old));
            };

            newLeftZ1 = keep (newLeftZ1, leftZ1);
            newLeftZ2 = keep (newLeftZ2, leftZ2);
            newRightZ1 = keep (newRightZ1, rightZ1);
            newRightZ2 = keep (newRightZ2, rightZ2);
        }

        leftZ1 = newLeftZ1;
        leftZ2 = newLeftZ2;
        rightZ1 = newRightZ1;
        rightZ2 = newRightZ2;

        if constexpr (blend == 0)
        {
            leftY = yl;
            rightY = yr;
        }
        else if constexpr (blend == 1)
        {
            leftY = _mm_or_ps (_mm_and_ps (enabledLanes, yl), _mm_andnot_ps (enabledLanes, xl));
            rightY = _mm_or_ps (_mm_and_ps (enabledLanes, yr), _mm_andnot_ps (enabledLanes, xr));
        }
        else if constexpr (blend == 2)
        {
            leftY = _mm_add_ps (_mm_mul_ps (oneMinusEnable, xl), _mm_mul_ps (enable, yl));
            rightY = _mm_add_ps (_mm_mul_ps (oneMinusEnable, xr), _mm_mul_ps (enable, yr));
        }
        else
        {
            const auto e = _mm_load_ps (enableTable + t * numBands);
            const auto oneMinusE = _mm_sub_ps (one, e);
            leftY = _mm_add_ps (_mm_mul_ps (oneMinusE, xl), _mm_mul_ps (e, yl));
            rightY = _mm_add_ps (_mm_mul_ps (oneMinusE, xr), _mm_mul_ps (e, yr));
        }

        if (t >= 3)
        {
            _mm_store_ss (left + t - 3, _mm_shuffle_ps (leftY, leftY, _MM_SHUFFLE (3, 3, 3, 3)));
            _mm_store_ss (right + t - 3, _mm_shuffle_ps (rightY, rightY, _MM_SHUFFLE (3, 3, 3, 3)));
        }
    }

    _mm_store_ps (z1[0], leftZ1);
    _mm_store_ps (z2[0], leftZ2);
    _mm_store_ps (z1[1], rightZ1);
    _mm_store_ps (z2[1], rightZ2);
}
#endif

#if QM_AVX2
template <bool coefficientsFromTable, int blend, typename PerSample>
QM_TARGET_AVX2 forcedinline void BandCascade::runKernelAvx2 (float* left, float* right, int numSamples, const BandRun (&bands)[numBands],
                                                            PerSample& perSample) noexcept
{
    // Lanes 0 to 3 hold the left channel's bands, lanes 4 to 7 the right channel's.
    alignas (16) float constants[5][numBands];

    for (int k = 0; k < numBands; ++k)
    {
        constants[0][k] = bands[k].constant.b0;
        constants[1][k] = bands[k].constant.b1;
        constants[2][k] = bands[k].constant.b2;
        constants[3][k] = bands[k].constant.a1;
        constants[4][k] = bands[k].constant.a2;
    }

    const auto constantB0 = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (constants[0]));
    const auto constantB1 = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (constants[1]));
    const auto constantB2 = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (constants[2]));
    const auto constantA1 = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (constants[3]));
    const auto constantA2 = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (constants[4]));
    const auto one = _mm256_set1_ps (1.0f);
    const auto enable = _mm256_setr_ps (bands[0].enable, bands[1].enable, bands[2].enable, bands[3].enable,
                                        bands[0].enable, bands[1].enable, bands[2].enable, bands[3].enable);
    const auto oneMinusEnable = _mm256_sub_ps (one, enable);
    const auto enabledLanes = _mm256_cmp_ps (enable, one, _CMP_EQ_OQ);
    const auto magnitudeMask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    const auto flushBound = _mm256_set1_ps (1.0e-8f);
    const auto laneIndex = _mm256_setr_epi32 (0, 1, 2, 3, 0, 1, 2, 3);

    auto z1s = _mm256_load_ps (z1[0]);
    auto z2s = _mm256_load_ps (z2[0]);
    auto y = _mm256_setzero_ps();

    const auto numSteps = numSamples + 3;

    for (int t = 0; t < numSteps; ++t)
    {
        const auto inside = t < numSamples;

        if (inside)
            perSample (t);

        // Lane 0 of each half takes the new sample, lane k the output of lane k - 1 from the
        // step before.
        const auto input = inside ? _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_load_ss (left + t)), _mm_load_ss (right + t), 1)
                                  : _mm256_setzero_ps();
        const auto x = _mm256_blend_ps (_mm256_permute_ps (y, _MM_SHUFFLE (2, 1, 0, 0)), input, 0x11);

        const auto row = t * numBands;
        const auto b0 = coefficientsFromTable ? _mm256_broadcast_ps (reinterpret_cast<const __m128*> (coefficientTable[0] + row)) : constantB0;
        const auto b1 = coefficientsFromTable ? _mm256_broadcast_ps (reinterpret_cast<const __m128*> (coefficientTable[1] + row)) : constantB1;
        const auto b2 = coefficientsFromTable ? _mm256_broadcast_ps (reinterpret_cast<const __m128*> (coefficientTable[2] + row)) : constantB2;
        const auto a1 = coefficientsFromTable ? _mm256_broadcast_ps (reinterpret_cast<const __m128*> (coefficientTable[3] + row)) : constantA1;
        const auto a2 = coefficientsFromTable ? _mm256_broadcast_ps (reinterpret_cast<const __m128*> (coefficientTable[4] + row)) : constantA2;

        auto yy = _mm256_add_ps (_mm256_mul_ps (b0, x), z1s);

        // Flushing tiny outputs is rare with audio, so it sits behind a well-predicted branch.
        const auto flush = _mm256_cmp_ps (_mm256_and_ps (yy, magnitudeMask), flushBound, _CMP_LE_OQ);

        if (_mm256_movemask_ps (flush) != 0)
            yy = _mm256_andnot_ps (flush, yy);

        auto newZ1 = _mm256_add_ps (_mm256_sub_ps (_mm256_mul_ps (b1, x), _mm256_mul_ps (a1, yy)), z2s);
        auto newZ2 = _mm256_sub_ps (_mm256_mul_ps (b2, x), _mm256_mul_ps (a2, yy));

        if (t < 3 || ! inside)
        {
            // Filling and draining the lanes: only lanes holding a sample of this run may
            // change their state.
            const auto valid = _mm256_castsi256_ps (_mm256_and_si256 (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (t + 1), laneIndex),
                                                                      _mm256_cmpgt_epi32 (laneIndex, _mm256_set1_epi32 (t - numSamples))));
            newZ1 = _mm256_blendv_ps (z1s, newZ1, valid);
            newZ2 = _mm256_blendv_ps (z2s, newZ2, valid);
        }

        z1s = newZ1;
        z2s = newZ2;

        if constexpr (blend == 0)
            y = yy;
        else if constexpr (blend == 1)
            y = _mm256_blendv_ps (x, yy, enabledLanes);
        else if constexpr (blend == 2)
            y = _mm256_add_ps (_mm256_mul_ps (oneMinusEnable, x), _mm256_mul_ps (enable, yy));
        else
        {
            const auto e = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (enableTable + t * numBands));
            y = _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (one, e), x), _mm256_mul_ps (e, yy));
        }

        if (t >= 3)
        {
            const auto low = _mm256_castps256_ps128 (y);
            const auto high = _mm256_extractf128_ps (y, 1);
            _mm_store_ss (left + t - 3, _mm_shuffle_ps (low, low, _MM_SHUFFLE (3, 3, 3, 3)));
            _mm_store_ss (right + t - 3, _mm_shuffle_ps (high, high, _MM_SHUFFLE (3, 3, 3, 3)));
        }
    }

    _mm256_store_ps (z1[0], z1s);
    _mm256_store_ps (z2[0], z2s);
}
#endif

} // namespace VennacordeTorvex
