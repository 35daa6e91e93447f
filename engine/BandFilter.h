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

/** The same designs for a run of ramp values at once (one gain, frequency and Q per sample; Q
    is ignored by the shelves), for the samples where a band's ramps move. Every operation is
    the double-precision one of the make functions, in the same order, computed two samples at
    a time; only the sine and cosine come from a polynomial accurate to about one double ulp
    instead of the C library, so a coefficient can differ from the make functions' in its last
    float bit, rarely. Writes the five coefficients to the five arrays. */
void designBandRun (BandShape shape, double sampleRate, const float* gains, const float* frequencies, const float* qs,
                    int numSamples, float* b0, float* b1, float* b2, float* a1, float* a2) noexcept;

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

    /** Runs up to maxSamples samples in place. */
    void process (float* left, float* right, int numSamples, const BandRun (&bands)[numBands]) noexcept;

private:
    void prepareTables (int numSamples, const BandRun (&bands)[numBands], bool coefficientTable, bool enableTable) noexcept;

    template <bool coefficientTable, int blend>
    void runKernel (float* left, float* right, int numSamples, const BandRun (&bands)[numBands]) noexcept;

    void runScalar (float* left, float* right, int numSamples, const BandRun (&bands)[numBands]) noexcept;

    // Filter states: [channel][band].
    alignas (16) float z1[2][numBands] {};
    alignas (16) float z2[2][numBands] {};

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

} // namespace VennacordeTorvex
