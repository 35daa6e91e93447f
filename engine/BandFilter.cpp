#include "BandFilter.h"

#include <algorithm>
#include <cmath>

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
        const auto w0 = twoPi * std::max (frequency, 2.0) / sampleRate;
        return { gain > 0.0 ? std::sqrt (gain) : 0.0, std::cos (w0), std::sin (w0) };
    }

    BiquadCoefficients normalise (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
    {
        return { (float) (b0 / a0), (float) (b1 / a0), (float) (b2 / a0), (float) (a1 / a0), (float) (a2 / a0) };
    }
}

BiquadCoefficients makeLowShelf (double sampleRate, double frequency, double gain) noexcept
{
    const auto [A, c, s] = prewarp (sampleRate, frequency, gain);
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

    return normalise (1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A);
}

} // namespace VennacordeTorvex
