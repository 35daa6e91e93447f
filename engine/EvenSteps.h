#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace VennacordeTorvex
{

/** A stretch of the float recursion x <- x + increment in which every step adds the same
    amount `delta`, so x after k steps is exactly (float) (start + k * delta). The ramps, the
    LFO phases and the wow phase all advance this way.
*/
struct EvenSteps
{
    double delta = 0.0;
    int count = 0;

    /** x after all `count` steps from `start`. */
    float end (float start) const noexcept  { return (float) ((double) start + count * delta); }
};

/*  Inside the binade [2^e, 2^(e+1)) of a positive float the floats are the multiples of
    u = 2^(e-23), so as long as the exact sum stays inside the binade every step adds the
    increment rounded to a multiple of u: the same amount each time, unless the increment lies
    exactly half way (then rounding to even alternates). Sums of these floats are exact in
    double, so a whole stretch is computed exactly. An increment lost in rounding (delta 0)
    leaves x where it is for any number of steps.

    Returns the steps from `start` by `increment` (either sign) that stay in start's binade, at
    most maxSteps of them and only while start + steps * delta <= limit; none when start is not
    a positive normal float far from the subnormals, or the increment lies half way or is not
    finite (the caller then steps once, ordinarily).
*/
inline EvenSteps evenStepsFrom (float start, float increment, int maxSteps,
                                double limit = std::numeric_limits<double>::infinity()) noexcept
{
    if (! (start > 0.0f) || increment == 0.0f)
        return {};

    // The binade of start (a power of two and its double) and its ulp, read from the bits.
    std::uint32_t bits;
    std::memcpy (&bits, &start, sizeof (bits));
    const auto exponent = (int) ((bits >> 23) & 0xff) - 127;

    if (exponent <= -100)
        return {};

    const auto powerOfTwo = [] (int power)
    {
        const auto powerBits = (std::uint64_t) (power + 1023) << 52;
        double result;
        std::memcpy (&result, &powerBits, sizeof (result));
        return result;
    };

    const auto bottom = powerOfTwo (exponent);
    const auto top = 2.0 * bottom;
    const auto unit = powerOfTwo (exponent - 23);

    const auto units = (double) increment / unit;
    const auto whole = std::floor (units);
    const auto fraction = units - whole;

    if (fraction == 0.5)
        return {};

    const auto delta = (fraction < 0.5 ? whole : whole + 1.0) * unit;

    // Step k (from 1) stays in the binade while bottom <= from + (k - 1) delta + increment < top.
    const auto from = (double) start;
    const auto fits = [&] (int steps)
    {
        const auto sum = from + (steps - 1) * delta + (double) increment;
        return sum < top && sum >= bottom && from + steps * delta <= limit;
    };

    auto count = maxSteps;

    if (delta != 0.0)
    {
        const auto room = increment > 0.0f ? std::min ((top - (double) increment - from) / delta, (limit - from) / delta)
                                           : (bottom - (double) increment - from) / delta;
        count = (int) std::min ((double) maxSteps, std::max (0.0, std::floor (room)));
    }

    while (count > 0 && ! fits (count))
        --count;

    while (count < maxSteps && fits (count + 1))
        ++count;

    return { delta, count };
}

} // namespace VennacordeTorvex
