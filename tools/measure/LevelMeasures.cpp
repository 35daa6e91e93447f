/*
 * Measures audio for comparing signals before and after processing: BS.1770 integrated loudness
 * through two K-weighting biquads and gated 400 ms blocks, and octave-band power through a Welch
 * spectrum built on a small radix-2 FFT. Both walk each channel separately and add the channels'
 * results, so every channel counts with weight 1. measureLevels bundles the two, operator-
 * subtracts two bundles, and makePinkNoise produces a repeatable test signal scaled to a peak
 * level. No state is kept between calls.
 */
#include "LevelMeasures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace QuillmereMeasure
{

namespace
{
    // Filter coefficients with the leading denominator coefficient normalised to 1.
    struct Biquad
    {
        double b0, b1, b2, a1, a2;

        /** Runs the filter over the samples in place (transposed direct form II). */
        void process (std::vector<double>& samples) const
        {
            // The state starts at zero on every call, so each channel is filtered from rest and
            // nothing carries over between channels or signals.
            double z1 = 0.0, z2 = 0.0;

            for (auto& x : samples)
            {
                const auto y = b0 * x + z1;
                z1 = b1 * x - a1 * y + z2;
                z2 = b2 * x - a2 * y;
                x = y;
            }
        }
    };

    /** The two K-weighting stages, from the analogue prototypes that give the recommendation's
        48 kHz coefficients, bilinear-transformed for the rate at hand. */
    Biquad makeKWeightingShelf (double sampleRate)
    {
        // k is the prewarped bilinear frequency tan(pi f / fs); at 48 kHz the result matches the
        // recommendation's coefficients, and at other rates the corner stays at the same analogue
        // frequency.
        const auto k = std::tan (juce::MathConstants<double>::pi * 1681.974450955533 / sampleRate);
        const auto q = 0.7071752369554196;
        const auto vh = std::pow (10.0, 3.999843853973347 / 20.0);
        const auto vb = std::pow (vh, 0.4996667741545416);
        const auto a0 = 1.0 + k / q + k * k;

        // Every coefficient is divided by a0, the constant term of the transformed denominator; vh
        // and vb weight the numerator terms.
        return { (vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
    }

    Biquad makeKWeightingHighPass (double sampleRate)
    {
        const auto k = std::tan (juce::MathConstants<double>::pi * 38.13547087602444 / sampleRate);
        const auto q = 0.5003270373238773;
        const auto a0 = 1.0 + k / q + k * k;

        // The numerator 1, -2, 1 puts a double zero at DC, so a constant offset is removed
        // completely.
        return { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
    }

    double toLufs (double meanSquare)
    {
        // Silence or a zero-power block gives minus infinity rather than the log of zero.
        return meanSquare > 0.0 ? -0.691 + 10.0 * std::log10 (meanSquare) : -std::numeric_limits<double>::infinity();
    }

    /** In-place radix-2 FFT; the size is a power of two. */
    class Fft
    {
    public:
        // twiddles holds e^(-2 pi i n / size) for n below size / 2, the factors every butterfly
        // stage draws from.
        explicit Fft (int sizeToUse) : size (sizeToUse), twiddles ((size_t) sizeToUse / 2)
        {
            for (int i = 0; i < size / 2; ++i)
                twiddles[(size_t) i] = std::polar (1.0, -juce::MathConstants<double>::twoPi * i / size);
        }

        void perform (std::vector<std::complex<double>>& data) const
        {
            // First reorders the data into bit-reversed index order, advancing j as a reversed
            // counter: for size 8, i = 1 pairs with j = 4 and i = 3 with j = 6. Swapping only when
            // i < j exchanges each pair once.
            for (int i = 1, j = 0; i < size; ++i)
            {
                auto bit = size >> 1;

                for (; (j & bit) != 0; bit >>= 1)
                    j ^= bit;

                j ^= bit;

                if (i < j)
                    std::swap (data[(size_t) i], data[(size_t) j]);
            }

            // Then merges transforms of growing length; a stage of length L uses every (size /
            // L)th twiddle. For size 8 and length 4 the stride is 2, so k = 0 and 1 use twiddles 0
            // and 2.
            for (int length = 2; length <= size; length <<= 1)
            {
                const auto stride = size / length;

                for (int start = 0; start < size; start += length)
                {
                    for (int k = 0; k < length / 2; ++k)
                    {
                        auto& even = data[(size_t) (start + k)];
                        auto& odd = data[(size_t) (start + k + length / 2)];
                        const auto t = twiddles[(size_t) (k * stride)] * odd;
                        odd = even - t;
                        even += t;
                    }
                }
            }
        }

    private:
        int size;
        std::vector<std::complex<double>> twiddles;
    };
}

int findOctaveBand (const juce::String& name)
{
    for (int band = 0; band < numOctaveBands; ++band)
        if (name == octaveBandNames[(size_t) band])
            return band;

    return -1;
}

double integratedLoudness (const juce::AudioBuffer<float>& signal, double sampleRate)
{
    const auto numSamples = signal.getNumSamples();
    // At 48 kHz a block is 19200 samples and the hop 4800, so 10 s of 480000 samples give 1 +
    // (480000 - 19200) / 4800 = 97 blocks. Samples past the last whole block are not measured;
    // jmax keeps both lengths at least 1 at very low rates.
    const auto blockLength = juce::jmax (1, (int) std::lround (0.4 * sampleRate));
    const auto hop = juce::jmax (1, (int) std::lround (0.1 * sampleRate));
    // A signal no longer than one block is measured as one block over all its samples; an empty
    // signal leaves that block at power 0.
    const auto numBlocks = numSamples <= blockLength ? 1 : 1 + (numSamples - blockLength) / hop;
    // Each block's mean square, added up over the channels.
    std::vector<double> blockPowers ((size_t) numBlocks, 0.0);

    const auto shelf = makeKWeightingShelf (sampleRate);
    const auto highPass = makeKWeightingHighPass (sampleRate);
    std::vector<double> weighted ((size_t) numSamples);

    for (int channel = 0; channel < signal.getNumChannels(); ++channel)
    {
        std::copy_n (signal.getReadPointer (channel), numSamples, weighted.begin());
        shelf.process (weighted);
        highPass.process (weighted);

        // Running sums of squares, so each block's mean is one subtraction.
        std::vector<double> cumulative ((size_t) numSamples + 1, 0.0);

        for (int i = 0; i < numSamples; ++i)
            cumulative[(size_t) i + 1] = cumulative[(size_t) i] + weighted[(size_t) i] * weighted[(size_t) i];

        for (int block = 0; block < numBlocks; ++block)
        {
            const auto start = block * hop;
            const auto end = juce::jmin (numSamples, start + blockLength);

            if (end > start)
                blockPowers[(size_t) block] += (cumulative[(size_t) end] - cumulative[(size_t) start]) / (end - start);
        }
    }

    // Mean power of the blocks strictly louder than the threshold, or 0 when none are.
    const auto gatedMean = [&blockPowers] (double thresholdLufs)
    {
        double sum = 0.0;
        int count = 0;

        for (auto power : blockPowers)
        {
            if (toLufs (power) > thresholdLufs)
            {
                sum += power;
                ++count;
            }
        }

        return count > 0 ? sum / count : 0.0;
    };

    const auto absoluteGated = gatedMean (-70.0);

    if (absoluteGated <= 0.0)
        return -std::numeric_limits<double>::infinity();

    // Relative gate: the threshold is the loudness of the absolutely gated mean minus 10 LU, so a
    // mean of -20 LUFS keeps blocks above -30 LUFS, and the result is the loudness of their mean.
    return toLufs (gatedMean (toLufs (absoluteGated) - 10.0));
}

BandLevels octaveBandLevels (const juce::AudioBuffer<float>& signal, double sampleRate)
{
    const auto numSamples = signal.getNumSamples();
    // Halves the frame from 16384 until it fits the signal, stopping at 64: 5000 samples give
    // 4096. A signal shorter than 64 samples fits no frame, leaving all power at 0 and every band
    // at minus infinity.
    auto size = 16384;

    while (size > 64 && size > numSamples)
        size /= 2;

    const Fft fft (size);
    std::vector<double> window ((size_t) size);

    // Periodic Hann window: the phase divides by size, not size - 1.
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / size);

    // Bins 0 through size / 2, from DC to Nyquist; for a real signal the upper half mirrors these.
    std::vector<double> power ((size_t) size / 2 + 1, 0.0);
    std::vector<std::complex<double>> data ((size_t) size);

    for (int channel = 0; channel < signal.getNumChannels(); ++channel)
    {
        const auto* samples = signal.getReadPointer (channel);

        // Frames start every half frame and only whole frames are taken; their powers are added,
        // not averaged, over frames and channels.
        for (int start = 0; start + size <= numSamples; start += size / 2)
        {
            for (int i = 0; i < size; ++i)
                data[(size_t) i] = { window[(size_t) i] * samples[start + i], 0.0 };

            fft.perform (data);

            for (size_t bin = 0; bin < power.size(); ++bin)
                power[bin] += std::norm (data[bin]);
        }
    }

    BandLevels levels {};

    for (int band = 0; band < numOctaveBands; ++band)
    {
        const auto low = octaveBandCentres[(size_t) band] / juce::MathConstants<double>::sqrt2;
        const auto high = octaveBandCentres[(size_t) band] * juce::MathConstants<double>::sqrt2;
        double sum = 0.0;

        for (size_t bin = 0; bin < power.size(); ++bin)
        {
            // Example at 48 kHz with 16384 points: bins are about 2.93 Hz apart, and the 31.25 Hz
            // band, about 22.1 to 44.2 Hz, takes bins 8 to 15. A band reaching past Nyquist stops
            // at the last bin.
            const auto frequency = (double) bin * sampleRate / size;

            if (frequency >= low && frequency < high)
                sum += power[bin];
        }

        // A band with no power, or with no bins inside it, reads minus infinity.
        levels[(size_t) band] = sum > 0.0 ? 10.0 * std::log10 (sum) : -std::numeric_limits<double>::infinity();
    }

    return levels;
}

Levels measureLevels (const juce::AudioBuffer<float>& signal, double sampleRate)
{
    return { octaveBandLevels (signal, sampleRate), integratedLoudness (signal, sampleRate) };
}

Levels operator- (const Levels& after, const Levels& before)
{
    Levels change;

    // Plain subtraction: a band at minus infinity in both levels gives NaN, and in one only an
    // infinite change.
    for (size_t band = 0; band < change.bands.size(); ++band)
        change.bands[band] = after.bands[band] - before.bands[band];

    change.loudness = after.loudness - before.loudness;
    return change;
}

juce::AudioBuffer<float> makePinkNoise (int numChannels, int numSamples, double peakDecibels, juce::int64 seed)
{
    juce::AudioBuffer<float> noise (numChannels, numSamples);
    std::vector<std::vector<double>> pink ((size_t) numChannels, std::vector<double> ((size_t) numSamples));
    double peak = 0.0;

    for (size_t channel = 0; channel < pink.size(); ++channel)
    {
        // Each channel gets its own generator seeded with seed + channel, so channels are
        // independent and a given seed and channel count reproduce the same noise.
        juce::Random random (seed + (juce::int64) channel);
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, b4 = 0.0, b5 = 0.0, b6 = 0.0;

        for (auto& sample : pink[channel])
        {
            const auto white = random.nextDouble() * 2.0 - 1.0;
            b0 = 0.99886 * b0 + white * 0.0555179;
            b1 = 0.99332 * b1 + white * 0.0750759;
            b2 = 0.96900 * b2 + white * 0.1538520;
            b3 = 0.86650 * b3 + white * 0.3104856;
            b4 = 0.55000 * b4 + white * 0.5329522;
            b5 = -0.7616 * b5 - white * 0.0168980;
            // b6 enters the sum before it is updated, so it adds the previous sample's white
            // value.
            sample = b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362;
            b6 = white * 0.115926;
            peak = std::max (peak, std::abs (sample));
        }
    }

    // One scale for all channels keeps their balance: at -12 dB the target peak is 10^(-0.6),
    // about 0.251, divided by the largest absolute sample. Silence gives scale 0 instead of a
    // division by zero.
    const auto scale = peak > 0.0 ? std::pow (10.0, peakDecibels / 20.0) / peak : 0.0;

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            noise.setSample (channel, i, (float) (pink[(size_t) channel][(size_t) i] * scale));

    return noise;
}

} // namespace QuillmereMeasure
