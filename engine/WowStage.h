#pragma once

#include "InstructionSets.h"
#include "CorrectlyRoundedSine.h"
#include "TorvexLfo.h"
#include "TorvexSmoothedValue.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace VennacordeTorvex
{

/** Wow: a short delay swayed by a sine whose rate steps at random.

    The delay is 3 samples plus up to 0.05 * 2 ms, read from a 400-sample ring per channel with
    Catmull-Rom interpolation; the sine's rate is 0.2 Hz plus a random-step LFO (0 to 1 Hz).
    With "Analog" settled off the depth is 0 and the stage is a plain 3-sample delay.

    A run is worked out ahead of the signal: the LFO, the sine phases and the depths
    (advanceSources), then the sines and delays (computeDelays), then the signal goes through
    (process). The sines are the correctly rounded ones (see CorrectlyRoundedSine.h); the C
    library's float sine may differ from them in the last bit.
*/
class WowStage
{
public:
    static constexpr int maxRun = 256;
    static constexpr int lineLength = 400;

    /** The delay with "Analog" off, and the least it ever delays. */
    static constexpr int minimumDelay = 3;

    WowStage();

    void seed (juce::int64 seed)                    { lfo.setSeed (seed); }

    /** The delay range for the rate and the amount settled; the delay line and phases are kept. */
    void prepare (double sampleRate, bool analogOn);

    void setAmountTarget (bool analogOn) noexcept   { amount.setTargetValue (analogOn ? 1.0f : 0.0f); }

    /** False while the amount and the depth are settled at 0: the delay is then 3 samples. */
    bool moves() const noexcept;

    /** The LFO and the sine phases of the next n samples, and the depths when the stage moves;
        otherwise the amount is skipped by n. */
    void advanceSources (int numSamples, bool moving) noexcept;

    /** The delay of every sample of the run, from the phases and depths (the stage moving). */
    void computeDelays (int numSamples, bool avx2) noexcept;

    /** The drift gains times the input go into the delay line; the delayed samples come out. */
    forcedinline void process (float* left, float* right, int numSamples, const float* gainLeft, const float* gainRight,
                               bool moving) noexcept;

private:
    void computePhases (int numSamples) noexcept;
    forcedinline void interpolate (const float* historyLeft, const float* historyRight, float* left, float* right,
                                   int numSamples) const noexcept;

    /** The delay line: a ring of lineLength samples per channel (plus three guard samples that
        mirror its start, so the four read taps never wrap), both channels at the same write
        position. It is kept unrolled in time: the samples in the order they came, the newest
        lineLength of them always before `end`; the ring position still drives the read
        position, so the taps land where the ring's would. When the buffer is full, the last
        lineLength samples move to its front (once every few thousand samples). */
    struct DelayHistory
    {
        static constexpr int capacity = lineLength + 16 * maxRun;

        alignas (16) float left[capacity] {};
        alignas (16) float right[capacity] {};
        int end = lineLength;
        int writeIndex = 0;
    };

    float sampleRate = 44100.0f;
    float sinePhase = 0.0f;
    DelayHistory delay;
    TorvexSmoothedValue depth;
    int maxDelay = 88;
    TorvexLfo lfo;
    TorvexSmoothedValue amount;

    // Work arrays for one run: the phases become the delays.
    alignas (16) float lfoValues[maxRun];
    alignas (16) float depths[maxRun];
    alignas (16) float delays[maxRun];
    alignas (16) float sines[maxRun];
    static constexpr int maxStretches = 16;
    SineStretch stretches[maxStretches];
    int numStretches = 0;
    alignas (16) float fractions[maxRun];
    alignas (16) int distances[maxRun];
};

//==============================================================================
forcedinline void WowStage::process (float* left, float* right, int numSamples, const float* gainLeft, const float* gainRight,
                                    bool moving) noexcept
{
    constexpr auto length = lineLength;
    auto& line = delay;
    const auto start = line.writeIndex;

    if (line.end + numSamples > DelayHistory::capacity)
    {
        std::copy (line.left + line.end - length, line.left + line.end, line.left);
        std::copy (line.right + line.end - length, line.right + line.end, line.right);
        line.end = length;
    }

    // Sample i of the run sits at history[i]; a ring slot written d steps before it sits at
    // history[i - d]. The drift gains apply on the way in: the tiny offset keeps the products
    // away from denormals.
    auto* const historyLeft = line.left + line.end;
    auto* const historyRight = line.right + line.end;
    constexpr auto offset = 1.0e-25f;

    for (int i = 0; i < numSamples; ++i)
    {
        historyLeft[i] = (left[i] + offset) * gainLeft[i] - offset;
        historyRight[i] = (right[i] + offset) * gainRight[i] - offset;
    }

    if (! moving)
    {
        // A delay of exactly 3 samples reads the sample written three steps earlier with an
        // interpolation fraction of 0, which returns it unchanged.
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = historyLeft[i - minimumDelay];
            right[i] = historyRight[i - minimumDelay];
        }
    }
    else
    {
        // Read positions in ring coordinates, as the ring computes them, then the distance
        // back in time of the first tap.
        int i = 0;

       #if QM_SSE2
        const auto lengthLanes = _mm_set1_epi32 (length);
        const auto lengthLanesAsFloat = _mm_set1_ps ((float) length);
        const auto zero = _mm_setzero_ps();

        for (; i + 4 <= numSamples; i += 4)
        {
            auto w = _mm_add_epi32 (_mm_set1_epi32 (start + i), _mm_setr_epi32 (0, 1, 2, 3));
            w = _mm_sub_epi32 (w, _mm_andnot_si128 (_mm_cmpgt_epi32 (lengthLanes, w), lengthLanes));

            auto position = _mm_sub_ps (_mm_cvtepi32_ps (_mm_sub_epi32 (w, _mm_set1_epi32 (1))), _mm_load_ps (delays + i));
            const auto below = _mm_cmplt_ps (position, zero);
            const auto above = _mm_andnot_ps (below, _mm_cmpge_ps (position, lengthLanesAsFloat));
            position = _mm_or_ps (_mm_andnot_ps (_mm_or_ps (below, above), position),
                                  _mm_or_ps (_mm_and_ps (below, _mm_add_ps (position, lengthLanesAsFloat)),
                                             _mm_and_ps (above, _mm_sub_ps (position, lengthLanesAsFloat))));

            const auto index = _mm_cvttps_epi32 (position);
            _mm_store_ps (fractions + i, _mm_sub_ps (position, _mm_cvtepi32_ps (index)));

            auto distance = _mm_sub_epi32 (w, index);
            distance = _mm_add_epi32 (distance, _mm_andnot_si128 (_mm_cmpgt_epi32 (distance, _mm_setzero_si128()), lengthLanes));
            _mm_store_si128 (reinterpret_cast<__m128i*> (distances + i), distance);
        }
       #endif

        for (; i < numSamples; ++i)
        {
            const auto w = (start + i) % length;
            auto position = (float) (w - 1) - delays[i];

            if (position < 0.0f)
                position += (float) length;
            else if (position >= (float) length)
                position -= (float) length;

            const auto index = (int) position;
            fractions[i] = position - (float) index;
            distances[i] = w - index > 0 ? w - index : w - index + length;
        }

        interpolate (historyLeft, historyRight, left, right, numSamples);
    }

    line.end += numSamples;
    line.writeIndex = (start + numSamples) % length;
}

forcedinline void WowStage::interpolate (const float* historyLeft, const float* historyRight, float* left, float* right,
                                        int numSamples) const noexcept
{
    // Catmull-Rom between the second and third of four taps, the first tap `distance` samples
    // back: ((c3 u + c2) u + c1) u + p1.
    const auto catmullRom = [] (float p0, float p1, float p2, float p3, float u)
    {
        const auto c1 = 0.5f * (p2 - p0);
        const auto c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
        const auto c3 = 1.5f * (p1 - p2) + 0.5f * (p3 - p0);
        return ((c3 * u + c2) * u + c1) * u + p1;
    };

    int i = 0;

   #if QM_SSE2
    // The delay moves slowly, so four neighbouring samples nearly always share the tap
    // distance; their taps are then four neighbouring vectors of the history.
    const auto half = _mm_set1_ps (0.5f), twoAndHalf = _mm_set1_ps (2.5f), two = _mm_set1_ps (2.0f),
               oneAndHalf = _mm_set1_ps (1.5f);

    for (; i + 4 <= numSamples; i += 4)
    {
        const auto distance = distances[i];

        if (distances[i + 1] != distance || distances[i + 2] != distance || distances[i + 3] != distance)
        {
            for (int j = i; j < i + 4; ++j)
            {
                const auto d = distances[j];
                left[j] = catmullRom (historyLeft[j - d], historyLeft[j - d + 1], historyLeft[j - d + 2], historyLeft[j - d + 3], fractions[j]);
                right[j] = catmullRom (historyRight[j - d], historyRight[j - d + 1], historyRight[j - d + 2], historyRight[j - d + 3], fractions[j]);
            }

            continue;
        }

        const auto u = _mm_load_ps (fractions + i);

        for (auto [history, out] : { std::pair { historyLeft, left }, std::pair { historyRight, right } })
        {
            const auto* taps = history + i - distance;
            const auto p0 = _mm_loadu_ps (taps), p1 = _mm_loadu_ps (taps + 1), p2 = _mm_loadu_ps (taps + 2), p3 = _mm_loadu_ps (taps + 3);
            const auto c1 = _mm_mul_ps (half, _mm_sub_ps (p2, p0));
            const auto c2 = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (p0, _mm_mul_ps (twoAndHalf, p1)), _mm_mul_ps (two, p2)), _mm_mul_ps (half, p3));
            const auto c3 = _mm_add_ps (_mm_mul_ps (oneAndHalf, _mm_sub_ps (p1, p2)), _mm_mul_ps (half, _mm_sub_ps (p3, p0)));
            _mm_storeu_ps (out + i, _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (c3, u), c2), u), c1), u), p1));
        }
    }
   #endif

    for (; i < numSamples; ++i)
    {
        const auto d = distances[i];
        left[i] = catmullRom (historyLeft[i - d], historyLeft[i - d + 1], historyLeft[i - d + 2], historyLeft[i - d + 3], fractions[i]);
        right[i] = catmullRom (historyRight[i - d], historyRight[i - d + 1], historyRight[i - d + 2], historyRight[i - d + 3], fractions[i]);
    }
}

} // namespace VennacordeTorvex
