#pragma once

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
    move: double precision, two samples per register (four with `avx2`, where the processor
    has it; the values are the same). The sine and cosine come from sinCos (DoubleLanes.h)
    instead of the C library, and where the make functions divide, this multiplies by a
    reciprocal: the doubles differ from the make functions' in the last bit or so, so a float
    coefficient could differ in its last bit, rarely. Writes coefficient k of sample i to
    destination[k][i]. */
void designBandRun (BandShape shape, double sampleRate, const BandRamps& ramps, int numSamples,
                    float* const (&destination)[5], bool avx2) noexcept;

} // namespace VennacordeTorvex
