#include "RandomFloats.h"

#include <limits>

namespace VennacordeTorvex
{

namespace
{
    /*  juce::Random's generator (a 48-bit linear congruential one) and its nextFloat, inline, so
        a run's draws can be made ahead and skipped exactly. Stepping k times is itself one
        affine step, seed * a^k + c_k, which gives several draws from one seed at once and
        jumps of any length in a few multiplications. */
    constexpr juce::uint64 seedMask = 0xffffffffffffULL;

    struct Affine
    {
        juce::uint64 multiplier, increment;

        juce::uint64 apply (juce::uint64 seed) const noexcept { return (seed * multiplier + increment) & seedMask; }

        /** This step after `first`. */
        Affine after (Affine first) const noexcept
        {
            return { (multiplier * first.multiplier) & seedMask, (multiplier * first.increment + increment) & seedMask };
        }
    };

    constexpr Affine oneDraw { 0x5deece66dULL, 11 };

    Affine draws (int count) noexcept
    {
        Affine result { 1, 0 }, power = oneDraw;

        for (auto remaining = (unsigned int) count; remaining != 0; remaining >>= 1)
        {
            if ((remaining & 1) != 0)
                result = power.after (result);

            power = power.after (power);
        }

        return result;
    }

    float randomFloatAt (juce::uint64 seed) noexcept
    {
        // juce::Random::nextFloat: the top 32 of the 48 bits over 2^32, never 1.
        const auto result = (float) (juce::uint32) (seed >> 16) * (1.0f / 4294967296.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }
}

void skipRandomFloats (juce::Random& random, int count) noexcept
{
    random.setSeed ((juce::int64) draws (count).apply ((juce::uint64) random.getSeed()));
}

static void fillRandomFloatsBaseline (juce::Random& random, float* destination, int count) noexcept
{
    const auto a1 = draws (1), a2 = draws (2), a3 = draws (3), a4 = draws (4);
    auto seed = (juce::uint64) random.getSeed();
    int i = 0;

    for (; i + 4 <= count; i += 4)
    {
        destination[i] = randomFloatAt (a1.apply (seed));
        destination[i + 1] = randomFloatAt (a2.apply (seed));
        destination[i + 2] = randomFloatAt (a3.apply (seed));
        destination[i + 3] = randomFloatAt (a4.apply (seed));
        seed = a4.apply (seed);
    }

    for (; i < count; ++i)
    {
        seed = a1.apply (seed);
        destination[i] = randomFloatAt (seed);
    }

    random.setSeed ((juce::int64) seed);
}

#if QM_AVX2
/*  Four draws per AVX2 register: the 48-bit products come from 32-bit ones, and the 32-bit
    values become floats in two exact halves added once, which rounds as a direct conversion
    does. */
static QM_TARGET_AVX2 void fillRandomFloatsAvx2 (juce::Random& random, float* destination, int count) noexcept
{
    const Affine steps[] { draws (1), draws (2), draws (3), draws (4) };
    const auto multipliers = _mm256_setr_epi64x ((long long) steps[0].multiplier, (long long) steps[1].multiplier,
                                                 (long long) steps[2].multiplier, (long long) steps[3].multiplier);
    const auto multipliersHigh = _mm256_srli_epi64 (multipliers, 32);
    const auto increments = _mm256_setr_epi64x ((long long) steps[0].increment, (long long) steps[1].increment,
                                                (long long) steps[2].increment, (long long) steps[3].increment);
    const auto mask = _mm256_set1_epi64x ((long long) seedMask);
    const auto evenLanes = _mm256_setr_epi32 (0, 2, 4, 6, 0, 2, 4, 6);
    const auto scale = _mm_set1_ps (1.0f / 4294967296.0f);
    const auto one = _mm_set1_ps (1.0f);
    const auto belowOne = _mm_set1_ps (1.0f - std::numeric_limits<float>::epsilon());
    auto seed = (juce::uint64) random.getSeed();
    int i = 0;

    for (; i + 4 <= count; i += 4)
    {
        const auto seeds = _mm256_set1_epi64x ((long long) seed);
        const auto low = _mm256_mul_epu32 (seeds, multipliers);
        const auto middle = _mm256_add_epi64 (_mm256_mul_epu32 (_mm256_srli_epi64 (seeds, 32), multipliers),
                                              _mm256_mul_epu32 (seeds, multipliersHigh));
        const auto next = _mm256_and_si256 (_mm256_add_epi64 (_mm256_add_epi64 (low, _mm256_slli_epi64 (middle, 32)), increments), mask);
        const auto values = _mm256_castsi256_si128 (_mm256_permutevar8x32_epi32 (_mm256_srli_epi64 (next, 16), evenLanes));
        const auto high = _mm_cvtepi32_ps (_mm_srli_epi32 (values, 16));
        const auto lowHalf = _mm_cvtepi32_ps (_mm_and_si128 (values, _mm_set1_epi32 (0xffff)));
        const auto result = _mm_mul_ps (_mm_add_ps (_mm_mul_ps (high, _mm_set1_ps (65536.0f)), lowHalf), scale);
        _mm_storeu_ps (destination + i, _mm_blendv_ps (result, belowOne, _mm_cmpeq_ps (result, one)));
        seed = steps[3].apply (seed);
    }

    random.setSeed ((juce::int64) seed);
    fillRandomFloatsBaseline (random, destination + i, count - i);
}
#endif

void fillRandomFloats (juce::Random& random, float* destination, int count, bool avx2) noexcept
{
   #if QM_AVX2
    if (avx2)
        return fillRandomFloatsAvx2 (random, destination, count);
   #endif

    juce::ignoreUnused (avx2);
    fillRandomFloatsBaseline (random, destination, count);
}

} // namespace VennacordeTorvex
