#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace VennacordeTorvex
{

/** A stretch of the float recursion x <- x + increment in which every step adds the same
    amount `delta`, so x after k steps is exactly (float) (start + k * delta). */
struct EvenSteps
{
    double delta = 0.0;
    int count = 0;
};

/*  Inside the binade [2^e, 2^(e+1)) of a positive float the floats are the multiples of
    u = 2^(e-23), so as long as the exact sum stays below 2^(e+1) every step adds the increment
    rounded to a multiple of u: the same amount each time, unless the increment lies exactly
    half way (then rounding to even alternates). Sums of these floats are exact in double, so a
    whole stretch is computed exactly.

    Returns the steps from `start` (> 0) by `increment` (> 0) that stay in start's binade, at
    most maxSteps of them and only while start + steps * delta <= limit; none when the
    increment lies half way or is lost in rounding (the caller then steps once, ordinarily).
*/
inline EvenSteps evenStepsFrom (float start, float increment, int maxSteps,
                                double limit = std::numeric_limits<double>::infinity()) noexcept
{
    // The top of start's binade (a power of two) and its ulp, read from the bits.
    std::uint32_t bits;
    std::memcpy (&bits, &start, sizeof (bits));
    const auto exponent = (int) ((bits >> 23) & 0xff) - 127;
    const auto topBits = (std::uint64_t) (exponent + 1 + 1023) << 52;
    const auto unitBits = (std::uint64_t) (exponent - 23 + 1023) << 52;
    double top, unit;
    std::memcpy (&top, &topBits, sizeof (top));
    std::memcpy (&unit, &unitBits, sizeof (unit));

    const auto units = (double) increment / unit;
    const auto whole = std::floor (units);
    const auto fraction = units - whole;
    const auto delta = (fraction < 0.5 ? whole : whole + 1.0) * unit;

    if (fraction == 0.5 || delta == 0.0)
        return {};

    // Step k (from 1) stays in the binade while from + (k - 1) delta + increment < top.
    const auto from = (double) start;
    const auto fits = [&] (int steps)
    {
        return from + (steps - 1) * delta + (double) increment < top && from + steps * delta <= limit;
    };

    const auto estimate = std::min (std::ceil ((top - (double) increment - from) / delta), std::floor ((limit - from) / delta));
    auto count = (int) std::min ((double) maxSteps, std::max (0.0, estimate));

    while (count > 0 && ! fits (count))
        --count;

    while (count < maxSteps && fits (count + 1))
        ++count;

    return { delta, count };
}

} // namespace VennacordeTorvex
