#pragma once

namespace VennacordeTorvex
{

/** Biquad coefficients normalised so that a0 = 1. The default set passes the signal through. */
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

/** Designs of the Audio EQ Cookbook, computed in double precision and stored as floats.
    `gain` is linear (A = sqrt (gain), so 15.848932 is +24 dB), frequencies below 2 Hz count as
    2 Hz. The shelves use a fixed slope of Q 0.7. */
BiquadCoefficients makeLowShelf (double sampleRate, double frequency, double gain) noexcept;
BiquadCoefficients makeHighShelf (double sampleRate, double frequency, double gain) noexcept;
BiquadCoefficients makePeak (double sampleRate, double frequency, double q, double gain) noexcept;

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

} // namespace VennacordeTorvex
