#pragma once

#include <algorithm>
#include <cstring>

namespace VennacordeTorvex
{

/** A whole-sample delay for the unprocessed input of two channels, so that the dry signal
    lines up with a chain that delays what it processes. Holds the last `length` input samples
    of each channel and nothing else: no allocation, any block length (1 sample included), and
    a block cut into pieces gives the same samples as in one piece.

    Every input sample must pass through one of the three calls exactly once, also while its
    delayed copy is not needed (`remember`), so that the dry signal is ready the moment a
    crossfade or a bypass starts using it.
*/
class TorvexDryDelay
{
public:
    static constexpr int maxLength = 16;

    /** The delay in samples, 0 to maxLength; the held samples start silent. */
    void setLength (int numSamples) noexcept
    {
        length = std::clamp (numSamples, 0, maxLength);
        std::fill (std::begin (history[0]), std::end (history[0]), 0.0f);
        std::fill (std::begin (history[1]), std::end (history[1]), 0.0f);
    }

    int getLength() const noexcept  { return length; }

    /** out = the input delayed; `in` and `out` must not overlap. */
    void delayInto (int channel, const float* in, float* out, int numSamples) noexcept
    {
        const auto* held = history[channel];
        const auto fromHistory = std::min (length, numSamples);

        std::copy (held, held + fromHistory, out);
        std::copy (in, in + (numSamples - fromHistory), out + fromHistory);
        remember (channel, in, numSamples);
    }

    /** The samples replaced by themselves delayed. */
    void delayInPlace (int channel, float* samples, int numSamples) noexcept
    {
        float next[maxLength];
        std::copy (history[channel], history[channel] + length, next);
        push (next, samples, numSamples);

        const auto fromHistory = std::min (length, numSamples);
        std::memmove (samples + fromHistory, samples, sizeof (float) * (size_t) (numSamples - fromHistory));
        std::copy (history[channel], history[channel] + fromHistory, samples);
        std::copy (next, next + length, history[channel]);
    }

    /** Only takes note of the input (the delayed copy is not needed for these samples). */
    void remember (int channel, const float* in, int numSamples) noexcept
    {
        push (history[channel], in, numSamples);
    }

private:
    /** held (oldest first) becomes the last `length` samples of held followed by in. */
    void push (float* held, const float* in, int numSamples) const noexcept
    {
        if (numSamples >= length)
        {
            std::copy (in + numSamples - length, in + numSamples, held);
            return;
        }

        std::copy (held + numSamples, held + length, held);
        std::copy (in, in + numSamples, held + length - numSamples);
    }

    int length = 0;
    float history[2][maxLength] {};
};

} // namespace VennacordeTorvex
