#include "EngineTestSupport.h"

#include "Saturation.h"

#include <complex>
#include <limits>

using namespace EngineTest;
using namespace VennacordeTorvex;

namespace
{
    /** The cookbook's magnitude, from the textbook formulas evaluated independently in double. */
    double shelfMagnitudeDb (bool low, double fs, double f0, double gain, double f)
    {
        const auto A = std::sqrt (gain);
        const auto w0 = 2.0 * juce::MathConstants<double>::pi * f0 / fs;
        const auto c = std::cos (w0);
        const auto alphaTerm = std::sqrt (A) * std::sin (w0) / 0.7; // 2 sqrt(A) alpha with Q 0.7
        const auto sign = low ? 1.0 : -1.0;

        const double b[] = { A * ((A + 1) - sign * (A - 1) * c + alphaTerm),
                             sign * 2 * A * ((A - 1) - sign * (A + 1) * c),
                             A * ((A + 1) - sign * (A - 1) * c - alphaTerm) };
        const double a[] = { (A + 1) + sign * (A - 1) * c + alphaTerm,
                             -sign * 2 * ((A - 1) + sign * (A + 1) * c),
                             (A + 1) + sign * (A - 1) * c - alphaTerm };

        const auto z = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * f / fs);
        const auto h = (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z);
        return 20.0 * std::log10 (std::abs (h));
    }

    double measuredGainDb (QuillmereEQ& processor, double frequency)
    {
        const auto rate = processor.getCurrentSampleRate();
        const auto input = makeSine ((int) rate, frequency, rate, 0.01f);
        const auto output = process (*&processor, input, 512);
        const auto from = (int) rate / 2; // well past the transient
        return 20.0 * std::log10 (rms (output.left, from, (int) rate) / rms (input.left, from, (int) rate));
    }
}

TEST (Equaliser, ShelvesMatchTheCookbookAtTheExtremes)
{
    constexpr double rate = 48000.0;

    // Low shelf at +24 dB and 100 Hz, the other bands off.
    auto low = makeProcessor (rate);
    setPlain (*low);
    set (*low, "Low Enable", 1.0f);
    set (*low, "Low Gain", 1.0f);
    set (*low, "Low Freq", 0.5f);
    settle (*low);

    // High shelf at -24 dB at its default frequency.
    auto high = makeProcessor (rate);
    setPlain (*high);
    set (*high, "High Enable", 1.0f);
    set (*high, "High Gain", 0.0f);
    settle (*high);
    const auto highFreq = (double) high->highFreq->getPlainValue();

    for (auto f : { 20.0, 60.0, 100.0, 200.0, 1000.0, 5000.0 })
        EXPECT_NEAR (measuredGainDb (*low, f), shelfMagnitudeDb (true, rate, 100.0, 15.848932, f), 0.05) << f << " Hz";

    for (auto f : { 200.0, 2000.0, 6000.0, 12000.0, 20000.0 })
        EXPECT_NEAR (measuredGainDb (*high, f), shelfMagnitudeDb (false, rate, highFreq, 0.063096, f), 0.05) << f << " Hz";

    // The shelves reach their full gain far from the corner and half of it at the corner.
    EXPECT_NEAR (measuredGainDb (*low, 20.0), 24.0, 0.5);
    EXPECT_NEAR (measuredGainDb (*low, 100.0), 12.0, 0.3);
    EXPECT_NEAR (measuredGainDb (*low, 5000.0), 0.0, 0.05);
    EXPECT_NEAR (measuredGainDb (*high, 20000.0), -24.0, 1.0);
    EXPECT_NEAR (measuredGainDb (*high, 200.0), 0.0, 0.05);
}

TEST (Equaliser, PeakBoostsAtItsCentre)
{
    auto processor = makeProcessor (48000.0);
    setPlain (*processor);
    set (*processor, "LowMid Enable", 1.0f);
    set (*processor, "LowMid Gain", 1.0f);
    set (*processor, "LowMid Q", 1.0f); // Q 10: narrow
    settle (*processor);
    const auto centre = (double) processor->lowMidFreq->getPlainValue();

    EXPECT_NEAR (measuredGainDb (*processor, centre), 24.0, 0.1);
    EXPECT_NEAR (measuredGainDb (*processor, centre * 4.0), 0.0, 0.5);
}

TEST (Equaliser, UnityBandsAreTransparentAndFrequenciesBelowTwoHertzAreClamped)
{
    const auto input = makeNoise (3000);

    auto unity = makeProcessor (48000.0);
    setPlain (*unity);

    for (auto* name : { "Low Enable", "LowMid Enable", "HighMid Enable", "High Enable" })
        set (*unity, name, 1.0f);

    // Normalised 0.5 of the gain range is 1.0000021, not exactly 1: set the exact unity gain.
    for (auto* gain : { unity->lowGain, unity->lowMidGain, unity->highMidGain, unity->highGain })
        gain->setValueNotifyingHost (gain->convertTo0to1 (1.0f));

    settle (*unity);
    const auto output = process (*unity, input, 512);

    for (int i = 3; i < input.size(); ++i)
        ASSERT_EQ (output.left[(size_t) i], input.left[(size_t) i - 3]) << i;

    const auto clamped = makeLowShelf (48000.0, 0.5, 4.0);
    const auto atTwo = makeLowShelf (48000.0, 2.0, 4.0);
    EXPECT_EQ (clamped.b0, atTwo.b0);
    EXPECT_EQ (clamped.a1, atTwo.a1);
}

TEST (Equaliser, EnableSwitchCrossfadesOver441SamplesAtAnyRate)
{
    for (auto rate : { 44100.0, 96000.0 })
    {
        auto switched = makeProcessor (rate);
        auto filtered = makeProcessor (rate);

        for (auto* p : { switched.get(), filtered.get() })
        {
            setPlain (*p);
            set (*p, "Low Enable", 1.0f);
            set (*p, "Low Gain", 1.0f);
            settle (*p);
        }

        set (*switched, "Low Enable", 0.0f);

        const auto input = makeNoise (2000);
        const auto output = process (*switched, input, 256);
        const auto wet = process (*filtered, input, 256);

        TorvexSmoothedValue e;
        e.setCurrentAndTargetValue (1.0f);
        e.setTargetValue (0.0f);

        for (int i = 0; i + 3 < input.size(); ++i)
        {
            const auto mix = e.getNextValue();
            const auto x = input.left[(size_t) i];
            const auto expected = (1.0f - mix) * x + mix * wet.left[(size_t) i + 3];
            ASSERT_EQ (output.left[(size_t) i + 3], expected) << "rate " << rate << " sample " << i;

            if (i >= 441)
            {
                ASSERT_EQ (output.left[(size_t) i + 3], x);
            }
        }
    }
}

TEST (CharacterStages, SaturationCurveValues)
{
    struct Case { double in, out; };

    for (auto c : { Case { 1.0, 3.271395910 / 4.298585735 }, Case { 0.5, 0.46293 }, Case { 2.0, 0.96488 },
                    Case { 0.001, 0.00097356 }, Case { -0.5, -0.46293 }, Case { 0.0, 0.0 } })
        EXPECT_NEAR (saturate (c.in), c.out, 1.0e-5) << c.in;

    EXPECT_NEAR (saturate (1.0e6), 1.0, 1.0e-6);
}

TEST (CharacterStages, SoftClipPeaksAndAnalogLevel)
{
    auto clip = makeProcessor (48000.0);
    setPlain (*clip);
    set (*clip, "Soft Clip", 1.0f);
    settle (*clip);

    const auto sine = makeSine (4800, 1000.0, 48000.0, 1.0f);
    const auto clipped = process (*clip, sine, 480);
    const auto peak = *std::max_element (clipped.left.begin(), clipped.left.end());
    EXPECT_NEAR (peak, 0.76104f, 1.0e-4f);

    // Analog on: -0.23 dB of the curve and +0.79 dB of make-up, about +0.56 dB for small signals
    // (the drift wobbles the level by up to about 1 dB, so compare the average).
    auto warm = makeProcessor (48000.0);
    setPlain (*warm);
    set (*warm, "Analog", 1.0f);
    settle (*warm, 1.0);

    const auto quiet = makeSine (48000, 1000.0, 48000.0, 0.01f);
    const auto out = process (*warm, quiet, 480);
    const auto gainDb = 20.0 * std::log10 (rms (out.left, 4800, 48000) / rms (quiet.left, 4800, 48000));
    EXPECT_GT (gainDb, 0.56 - 1.2);
    EXPECT_LT (gainDb, 0.56 + 0.3);
}

TEST (CharacterStages, NewInstanceStartsAtFullLevel)
{
    // The drift gains start at unity: a fresh instance with "Analog" on must not fade in.
    auto processor = makeProcessor (48000.0);
    setPlain (*processor);
    set (*processor, "Analog", 1.0f);

    const auto sine = makeSine (4800, 1000.0, 48000.0, 0.1f);
    const auto out = process (*processor, sine, 480);
    const auto early = rms (out.left, 960, 1920);
    const auto late = rms (out.left, 3840, 4800);
    EXPECT_NEAR (early / late, 1.0, 0.05);
    EXPECT_GT (late, 0.1 / std::sqrt (2.0) * 0.8);
}

TEST (CharacterStages, WowSwaysTheDelayWithinItsRange)
{
    // With "Analog" on, the delay sways between 3 and 3 + 0.05 * (int) (0.002 * fs) samples
    // (3 to 7.4 at 44.1 kHz) at 0.2 to 1.2 Hz, so six seconds cover a whole sway.
    constexpr double rate = 44100.0;
    const auto longest = 3.0 + 0.05 * (int) (0.002 * rate);

    auto processor = makeProcessor (rate);
    setPlain (*processor);
    set (*processor, "Analog", 1.0f);
    settle (*processor);

    // A small sawtooth: within each tooth the input is slope * m, and the linear interpolation
    // of the delay line is exact on it, so the output is gain * slope * (m - delay). The local
    // slope of the output cancels the gain (drift, make-up and the saturation's small-signal
    // gain, all slow or constant), leaving the delay itself; short teeth keep what the drift
    // moves within one tooth negligible. The tooth stays at 0.001 or
    // below, where the saturation is linear to about 1e-7.
    constexpr int tooth = 64, first = 12; // the first samples of a tooth still read the last one
    StereoSignal saw;

    for (int i = 0; i < (int) (6 * rate); ++i)
        saw.left.push_back ((float) (i % tooth) * (0.001f / tooth));

    saw.right = saw.left;
    const auto out = process (*processor, saw, 441);

    auto shortest = 1.0e9, longestSeen = 0.0;

    for (int i = tooth; i + 1 < (int) out.left.size(); ++i)
    {
        const auto m = i % tooth;

        if (m < first || m + 1 >= tooth)
            continue;

        const auto slope = ((double) out.left[(size_t) i + 1] - (double) out.left[(size_t) i - 1]) / 2.0;
        const auto delay = m - (double) out.left[(size_t) i] / slope;
        ASSERT_GT (delay, 3.0 - 0.02) << "sample " << i;
        ASSERT_LT (delay, longest + 0.02) << "sample " << i;
        shortest = std::min (shortest, delay);
        longestSeen = std::max (longestSeen, delay);
    }

    EXPECT_LT (shortest, 3.0 + 0.1);
    EXPECT_GT (longestSeen, longest - 0.1);
}

TEST (Stability, ExtremeSettingsGiveNoNaNInfinityOrDenormals)
{
    struct Setting { float gains, freqs, q, out; bool analog, clip; };

    // Below about 41 kHz the top of the high band's range lies beyond Nyquist.
    for (auto rate : { 44100.0, 32000.0, 22050.0, 8000.0 })
    for (auto s : { Setting { 1.0f, 0.0f, 1.0f, 1.0f, true, false }, Setting { 1.0f, 1.0f, 0.0f, 1.0f, true, true },
                    Setting { 0.0f, 0.0f, 0.0f, 0.0f, false, false }, Setting { 0.0f, 1.0f, 1.0f, 1.0f, true, false } })
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz, gains " << s.gains << ", frequencies " << s.freqs);
        auto processor = makeProcessor (rate, 256);

        for (auto* name : { "Low Gain", "LowMid Gain", "HighMid Gain", "High Gain" })
            set (*processor, name, s.gains);

        for (auto* name : { "Low Freq", "LowMid Freq", "HighMid Freq", "High Freq" })
            set (*processor, name, s.freqs);

        set (*processor, "LowMid Q", s.q);
        set (*processor, "HighMid Q", s.q);
        set (*processor, "Output", s.out);
        set (*processor, "Analog", s.analog ? 1.0f : 0.0f);
        set (*processor, "Soft Clip", s.clip ? 1.0f : 0.0f);

        // Loud noise, an impulse, then silence with a denormal input, then full-scale DC.
        StereoSignal input = makeNoise (20000, 8.0f);
        input.left[15000] = input.right[15000] = 100.0f;
        std::fill (input.left.begin() + 15001, input.left.begin() + 19000, 1.0e-39f);
        std::fill (input.right.begin() + 15001, input.right.begin() + 19000, 0.0f);
        std::fill (input.left.begin() + 19000, input.left.end(), 1.0f);

        const auto output = process (*processor, input, 256);

        for (const auto* channel : { &output.left, &output.right })
            for (auto sample : *channel)
                ASSERT_TRUE (std::isfinite (sample) && std::fpclassify (sample) != FP_SUBNORMAL) << sample;

        if (s.out > 0.0f)
        {
            EXPECT_GT (rms (output.left, 0, 15000), 0.01);
        }
    }
}

TEST (Stability, ANonFiniteInputIsForgottenWithinTheNextBlock)
{
    auto processor = makeProcessor (48000.0, 256);
    set (*processor, "Low Gain", 0.8f);
    set (*processor, "HighMid Q", 0.9f);
    set (*processor, "Analog", 1.0f);
    settle (*processor);

    // A NaN and an infinity from the host in the second block of 256.
    auto input = makeNoise (256 * 6, 0.5f);
    input.left[256 + 100] = std::numeric_limits<float>::quiet_NaN();
    input.right[256 + 200] = std::numeric_limits<float>::infinity();

    const auto output = process (*processor, input, 256);

    // The next block may still read a few delayed samples of the last one.
    for (const auto* channel : { &output.left, &output.right })
        for (size_t i = 512 + 16; i < channel->size(); ++i)
            ASSERT_TRUE (std::isfinite ((*channel)[i])) << "sample " << i;

    EXPECT_GT (rms (output.left, 768, 256 * 6), 0.1);
    EXPECT_GT (rms (output.right, 768, 256 * 6), 0.1);
}
