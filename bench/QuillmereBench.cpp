// Nanoseconds of thread CPU time per stereo frame at 48 kHz for the processor's main cases
// (counter ns_per_frame), each also as a ratio to the floor (counter x_floor): a plain cascade
// of four float biquads per channel with the same designs, compiled with the same flags, timed
// alternately with every case.
//
//     qm_bench [--benchmark_filter=REGEX] [--benchmark_repetitions=N]
//
// On a shared, noisy machine run with repetitions and read the "_min" rows: contention only
// ever adds time.
//
// Every case processes one second of noise per iteration in blocks of its size; parameter
// changes (the automation cases) happen before each block, inside the timed region, as a host's
// would.

#include "BiquadDesign.h"
#include "QuillmereEQ.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int framesPerIteration = 48000;

    double threadCpuNanoseconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec * 1.0e9 + (double) now.tv_nsec;
    }

    /** One second of stereo pink-ish noise around -20 dBFS, the same every run. */
    const juce::AudioBuffer<float>& getNoise()
    {
        static const auto noise = []
        {
            juce::AudioBuffer<float> buffer (2, framesPerIteration);
            juce::Random random (20240601);

            for (int channel = 0; channel < 2; ++channel)
            {
                float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;

                for (int i = 0; i < framesPerIteration; ++i)
                {
                    const auto white = random.nextFloat() * 2.0f - 1.0f;
                    b0 = 0.99765f * b0 + white * 0.0990460f;
                    b1 = 0.96300f * b1 + white * 0.2965164f;
                    b2 = 0.57000f * b2 + white * 1.0526913f;
                    buffer.setSample (channel, i, 0.05f * (b0 + b1 + b2 + white * 0.1848f));
                }
            }

            return buffer;
        }();

        return noise;
    }

    /** The matched four-band setting used for every peer: low shelf 100 Hz +3 dB, peak 600 Hz
        -4 dB (Q 0.9), peak 3 kHz +2 dB (Q 1.2), high shelf 8 kHz -3 dB. */
    struct BandSetting { double gain, frequency, q; };
    constexpr BandSetting matchedBands[4] { { 1.41, 100.0, 0.7 }, { 0.63, 600.0, 0.9 }, { 1.26, 3000.0, 1.2 }, { 0.708, 8000.0, 0.7 } };

    //==============================================================================
    /** The floor: four biquads per channel, transposed direct form II, no ramps, no flushing,
        no crossfades. */
    class BiquadCascade
    {
    public:
        BiquadCascade()
        {
            using namespace VennacordeTorvex;
            const auto& b = matchedBands;
            coefficients[0] = makeLowShelf (sampleRate, b[0].frequency, b[0].gain);
            coefficients[1] = makePeak (sampleRate, b[1].frequency, b[1].q, b[1].gain);
            coefficients[2] = makePeak (sampleRate, b[2].frequency, b[2].q, b[2].gain);
            coefficients[3] = makeHighShelf (sampleRate, b[3].frequency, b[3].gain);
        }

        void process (float* left, float* right, int numSamples) noexcept
        {
            float z1[4][2], z2[4][2];
            std::copy (&state1[0][0], &state1[0][0] + 8, &z1[0][0]);
            std::copy (&state2[0][0], &state2[0][0] + 8, &z2[0][0]);

            for (int i = 0; i < numSamples; ++i)
            {
                float x[2] { left[i], right[i] };

                for (int band = 0; band < 4; ++band)
                {
                    const auto& c = coefficients[band];

                    for (int channel = 0; channel < 2; ++channel)
                    {
                        const auto y = c.b0 * x[channel] + z1[band][channel];
                        z1[band][channel] = c.b1 * x[channel] - c.a1 * y + z2[band][channel];
                        z2[band][channel] = c.b2 * x[channel] - c.a2 * y;
                        x[channel] = y;
                    }
                }

                left[i] = x[0];
                right[i] = x[1];
            }

            std::copy (&z1[0][0], &z1[0][0] + 8, &state1[0][0]);
            std::copy (&z2[0][0], &z2[0][0] + 8, &state2[0][0]);
        }

    private:
        VennacordeTorvex::BiquadCoefficients coefficients[4];
        float state1[4][2] {}, state2[4][2] {};
    };

    //==============================================================================
    struct Figures
    {
        double nanosecondsPerFrame = 0.0;
        double floorNanosecondsPerFrame = 0.0;  // the floor, timed alternately with the case
    };

    /** Runs `processBlock (left, right, n)` over one second of noise per iteration in blocks of
        `blockSize` and reports thread CPU nanoseconds per frame. Each iteration also times the
        floor over the same second right after, so the ratio compares the two under the same
        conditions on a shared machine. */
    template <typename ProcessBlock>
    Figures measure (benchmark::State& state, int blockSize, ProcessBlock&& processBlock)
    {
        juce::AudioBuffer<float> work (2, framesPerIteration), floorWork (2, framesPerIteration);
        BiquadCascade floor;
        double total = 0.0, floorTotal = 0.0;
        juce::int64 totalFrames = 0;

        for (auto _ : state)
        {
            work.makeCopyOf (getNoise(), true);
            floorWork.makeCopyOf (getNoise(), true);
            const auto start = threadCpuNanoseconds();

            for (int position = 0; position < framesPerIteration; position += blockSize)
                processBlock (work.getWritePointer (0, position), work.getWritePointer (1, position),
                              juce::jmin (blockSize, framesPerIteration - position));

            const auto elapsed = threadCpuNanoseconds() - start;
            const auto floorStart = threadCpuNanoseconds();

            for (int position = 0; position < framesPerIteration; position += 512)
                floor.process (floorWork.getWritePointer (0, position), floorWork.getWritePointer (1, position),
                               juce::jmin (512, framesPerIteration - position));

            floorTotal += threadCpuNanoseconds() - floorStart;
            total += elapsed;
            totalFrames += framesPerIteration;
            benchmark::DoNotOptimize (work.getReadPointer (0));
            benchmark::DoNotOptimize (floorWork.getReadPointer (0));
        }

        if (totalFrames == 0)
            return {};

        return { total / (double) totalFrames, floorTotal / (double) totalFrames };
    }

    void report (benchmark::State& state, const Figures& figures)
    {
        state.counters["ns_per_frame"] = figures.nanosecondsPerFrame;
        state.counters["x_floor"] = figures.floorNanosecondsPerFrame > 0.0 ? figures.nanosecondsPerFrame / figures.floorNanosecondsPerFrame : 0.0;
    }

    //==============================================================================
    struct Setup
    {
        bool analog = true;
        bool softClip = true;
        bool bypassed = false;
    };

    /** A processor with the matched bands, prepared for 48 kHz and run long enough that every
        ramp and crossfade has settled. */
    std::unique_ptr<QuillmereEQ> makeProcessor (const Setup& setup, int blockSize)
    {
        auto processor = std::make_unique<QuillmereEQ>();
        const auto set = [] (juce::RangedAudioParameter* parameter, double plain)
        {
            parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) plain));
        };

        const auto& b = matchedBands;
        set (processor->lowGain, b[0].gain);
        set (processor->lowFreq, b[0].frequency);
        set (processor->lowMidGain, b[1].gain);
        set (processor->lowMidFreq, b[1].frequency);
        set (processor->lowMidQ, b[1].q);
        set (processor->highMidGain, b[2].gain);
        set (processor->highMidFreq, b[2].frequency);
        set (processor->highMidQ, b[2].q);
        set (processor->highGain, b[3].gain);
        set (processor->highFreq, b[3].frequency);
        processor->analog->setValueNotifyingHost (setup.analog ? 1.0f : 0.0f);
        processor->softClip->setValueNotifyingHost (setup.softClip ? 1.0f : 0.0f);
        processor->bypass->setValueNotifyingHost (setup.bypassed ? 0.0f : 1.0f);

        processor->prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int done = 0; done < 3 * (int) sampleRate; done += blockSize)
        {
            buffer.makeCopyOf (getNoise(), true);
            buffer.setSize (2, blockSize, true, false, true);
            processor->processBlock (buffer, midi);
        }

        return processor;
    }

    /** A triangle sweep over the normalised range 0.2..0.8, one step per block, with a period
        of one second. */
    float sweep (juce::int64 blockIndex, int blockSize, float offset = 0.0f)
    {
        const auto phase = std::fmod ((double) blockIndex * blockSize / sampleRate + offset, 1.0);
        const auto triangle = phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase;
        return (float) (0.2 + 0.6 * triangle);
    }

    void runProcessor (benchmark::State& state, const Setup& setup, int blockSize,
                       const std::function<void (QuillmereEQ&, juce::int64)>& beforeBlock = {})
    {
        auto processor = makeProcessor (setup, blockSize);
        juce::MidiBuffer midi;
        juce::int64 blockIndex = 0;

        const auto figures = measure (state, blockSize, [&] (float* left, float* right, int numSamples)
        {
            if (beforeBlock != nullptr)
                beforeBlock (*processor, blockIndex++);

            float* channels[] { left, right };
            juce::AudioBuffer<float> block (channels, 2, numSamples);
            processor->processBlock (block, midi);
        });

        report (state, figures);
    }
}

//==============================================================================
static void floorBiquadCascade (benchmark::State& state)
{
    BiquadCascade cascade;
    report (state, measure (state, 512, [&] (float* left, float* right, int n) { cascade.process (left, right, n); }));
}

static void fullChainSettled (benchmark::State& state)
{
    runProcessor (state, {}, (int) state.range (0));
}

static void characterStagesOff (benchmark::State& state)
{
    runProcessor (state, { false, false, false }, 512);
}

static void oneBandFrequencyEveryBlock (benchmark::State& state)
{
    runProcessor (state, {}, 512, [] (QuillmereEQ& processor, juce::int64 block)
    {
        processor.lowMidFreq->setValueNotifyingHost (sweep (block, 512));
    });
}

static void allTenRampsMoving (benchmark::State& state)
{
    runProcessor (state, {}, 512, [] (QuillmereEQ& processor, juce::int64 block)
    {
        juce::AudioProcessorParameter* const bandParameters[] { processor.lowGain, processor.lowFreq, processor.lowMidGain,
                                                                processor.lowMidFreq, processor.lowMidQ, processor.highMidGain,
                                                                processor.highMidFreq, processor.highMidQ, processor.highGain,
                                                                processor.highFreq };
        auto offset = 0.0f;

        for (auto* parameter : bandParameters)
        {
            parameter->setValueNotifyingHost (sweep (block, 512, offset));
            offset += 0.1f;
        }
    });
}

static void bypassComplete (benchmark::State& state)
{
    runProcessor (state, { true, true, true }, 512);
}

static double minimum (const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element (values.begin(), values.end());
}

// The iteration count follows the whole iteration (case and floor), so very cheap cases such as
// a completed bypass do not run for ages; the figures are the counters, not the time column.
#define QM_BENCHMARK(function) \
    BENCHMARK (function)->Unit (benchmark::kMicrosecond)->ComputeStatistics ("min", minimum)

QM_BENCHMARK (floorBiquadCascade);
QM_BENCHMARK (fullChainSettled)->ArgName ("block")->Arg (512)->Arg (64)->Arg (4096);
QM_BENCHMARK (characterStagesOff);
QM_BENCHMARK (oneBandFrequencyEveryBlock);
QM_BENCHMARK (allTenRampsMoving);
QM_BENCHMARK (bypassComplete);

BENCHMARK_MAIN();
