#pragma once

#include "QuillmereEQ.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace EngineTest
{

struct StereoSignal
{
    std::vector<float> left, right;
    int size() const { return (int) left.size(); }
};

/** Deterministic noise in +-amplitude with no sample smaller than 1e-3 in magnitude, so the
    filters' flushing of tiny values never hides a difference. */
inline StereoSignal makeNoise (int numSamples, float amplitude = 0.5f, juce::int64 seed = 1234)
{
    juce::Random random (seed);
    StereoSignal signal;

    for (auto* channel : { &signal.left, &signal.right })
    {
        channel->resize ((size_t) numSamples);

        for (auto& sample : *channel)
        {
            auto value = random.nextFloat() * 2.0f - 1.0f;

            if (std::abs (value) < 1.0e-3f)
                value = 0.5f;

            sample = value * amplitude;
        }
    }

    return signal;
}

inline StereoSignal makeSine (int numSamples, double frequency, double sampleRate, float amplitude)
{
    StereoSignal signal;
    signal.left.resize ((size_t) numSamples);

    for (int i = 0; i < numSamples; ++i)
        signal.left[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);

    signal.right = signal.left;
    return signal;
}

inline juce::RangedAudioParameter& parameter (QuillmereEQ& processor, const juce::String& name)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getName (50) == name)
            return *ranged;

    ADD_FAILURE() << "no parameter " << name;
    return *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[0]);
}

inline void set (QuillmereEQ& processor, const juce::String& name, float normalised)
{
    parameter (processor, name).setValueNotifyingHost (normalised);
}

/** Character stages, soft clip and all bands off, output at unity: the chain is then a pure
    3-sample delay, and deterministic (no random source reaches the signal). */
inline void setPlain (QuillmereEQ& processor)
{
    for (auto* name : { "Low Enable", "LowMid Enable", "HighMid Enable", "High Enable", "Analog", "Soft Clip" })
        set (processor, name, 0.0f);

    set (processor, "Output", 0.5f);
    set (processor, "Bypass", 1.0f);
}

inline std::unique_ptr<QuillmereEQ> makeProcessor (double sampleRate = 48000.0, int blockSize = 512,
                                                   int inputs = 2, int outputs = 2)
{
    auto processor = std::make_unique<QuillmereEQ>();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
    EXPECT_TRUE (processor->setBusesLayout (layout));

    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

/** Runs the signal through the processor in host blocks of the given length and returns the
    output (both channels; for a mono output the right channel is empty). */
inline StereoSignal process (QuillmereEQ& processor, const StereoSignal& input, int blockSize)
{
    const auto ins = processor.getTotalNumInputChannels();
    const auto outs = processor.getTotalNumOutputChannels();
    const auto channels = juce::jmax (ins, outs);

    StereoSignal result;
    result.left.resize (input.left.size());

    if (outs == 2)
        result.right.resize (input.left.size());

    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < input.size(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, input.size() - start);
        buffer.setSize (channels, length, false, false, true);
        buffer.clear();
        buffer.copyFrom (0, 0, input.left.data() + start, length);

        if (ins == 2)
            buffer.copyFrom (1, 0, input.right.data() + start, length);

        processor.processBlock (buffer, midi);

        std::copy_n (buffer.getReadPointer (0), length, result.left.data() + start);

        if (outs == 2)
            std::copy_n (buffer.getReadPointer (1), length, result.right.data() + start);
    }

    return result;
}

/** Feeds silence until every ramp has settled: the 10 ms parameter ramps, and the drift gains,
    which take up to 0.77 s to return to unity after "Analog" is switched off. */
inline void settle (QuillmereEQ& processor, double seconds = 1.0)
{
    const auto numSamples = (int) (seconds * processor.getCurrentSampleRate());
    StereoSignal silence;
    silence.left.assign ((size_t) numSamples, 0.0f);
    silence.right = silence.left;
    process (processor, silence, 256);
}

inline double rms (const std::vector<float>& samples, int from, int to)
{
    double sum = 0.0;

    for (int i = from; i < to; ++i)
        sum += (double) samples[(size_t) i] * samples[(size_t) i];

    return std::sqrt (sum / (to - from));
}

} // namespace EngineTest
