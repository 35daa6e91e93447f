#include "EngineTestSupport.h"

using namespace EngineTest;

TEST (Processor, AnswersToTheHost)
{
    QuillmereEQ processor;
    EXPECT_EQ (processor.getName(), "Quillmere EQ");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_FALSE (processor.hasEditor()) << "the engine alone has no window to offer";
    EXPECT_EQ (processor.createEditor(), nullptr);
    EXPECT_EQ (processor.getLatencySamples(), 3) << "the wow stage's base delay, so hosts compensate it";
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
}

TEST (Processor, AcceptsMonoMonoToStereoAndStereoOnly)
{
    QuillmereEQ processor;
    using Set = juce::AudioChannelSet;

    struct Case { Set in, out; bool supported; };

    for (const auto& c : { Case { Set::mono(), Set::mono(), true }, Case { Set::mono(), Set::stereo(), true },
                           Case { Set::stereo(), Set::stereo(), true }, Case { Set::stereo(), Set::mono(), false },
                           Case { Set::create5point1(), Set::create5point1(), false }, Case { Set::disabled(), Set::stereo(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported) << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    juce::AudioProcessor::BusesLayout noInput;
    noInput.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (noInput));
}

TEST (Processor, EverythingOffIsAThreeSampleDelayExactly)
{
    for (auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        auto processor = makeProcessor (sampleRate);
        setPlain (*processor);
        settle (*processor);

        const auto input = makeNoise (4000);
        const auto output = process (*processor, input, 512);

        for (int i = 3; i < input.size(); ++i)
        {
            ASSERT_EQ (output.left[(size_t) i], input.left[(size_t) i - 3]) << "rate " << sampleRate << " sample " << i;
            ASSERT_EQ (output.right[(size_t) i], input.right[(size_t) i - 3]) << "rate " << sampleRate << " sample " << i;
        }
    }
}

TEST (Processor, BypassGlidesOverTwoSecondsThenPassesTheInputUntouched)
{
    constexpr double rate = 48000.0;

    // Two identical deterministic processors; only one of them is switched to bypass, so the
    // other gives the processed signal the crossfade starts from.
    auto switched = makeProcessor (rate);
    auto reference = makeProcessor (rate);

    for (auto* p : { switched.get(), reference.get() })
    {
        setPlain (*p);
        set (*p, "Low Enable", 1.0f);
        set (*p, "Low Gain", 0.9f);
        set (*p, "Output", 0.3f);
        settle (*p);
    }

    set (*switched, "Bypass", 0.0f);

    const auto fadeLength = (int) (2 * rate);
    const auto input = makeNoise (fadeLength + 4000, 0.5f, 99);
    const auto output = process (*switched, input, 480);
    const auto wet = process (*reference, input, 480);

    const auto step = (double) (1.0f / (2.0f * (float) rate));

    // The dry input is delayed as much as the processed signal (3 samples), so the two line up.
    for (int i = 3; i < fadeLength; i += 997)
    {
        const auto dryGain = i * step;
        const auto wetGain = std::max (0.0, 1.0 - i * step);
        const auto expected = (float) (wet.left[(size_t) i] * wetGain) + (float) (input.left[(size_t) i - 3] * dryGain);
        ASSERT_FLOAT_EQ (output.left[(size_t) i], expected) << "sample " << i;
    }

    // The first block after the fade has finished completes the bypass: the input delayed by
    // the 3 samples the host compensates, bit for bit.
    const auto firstDry = ((fadeLength + 1) / 480 + 1) * 480;

    for (int i = firstDry; i < input.size(); ++i)
    {
        ASSERT_EQ (output.left[(size_t) i], input.left[(size_t) i - 3]) << i;
        ASSERT_EQ (output.right[(size_t) i], input.right[(size_t) i - 3]) << i;
    }

    EXPECT_TRUE (switched->isBypassComplete());

    // Back on: processing resumes and glides back, so the first samples are still nearly dry.
    set (*switched, "Bypass", 1.0f);
    const auto resumed = process (*switched, input, 480);
    EXPECT_FALSE (switched->isBypassComplete());
    EXPECT_NEAR (resumed.left[100], input.left[97], 0.01f);
    EXPECT_NE (resumed.left[(size_t) fadeLength + 100], input.left[(size_t) fadeLength + 100]);
}

TEST (Processor, NothingProcessedIsAlwaysTheInputThreeSamplesLate)
{
    // With every stage off the chain is a pure 3-sample delay. The dry input must be delayed as
    // much wherever it is heard, so the output stays the input 3 samples late through the
    // power switch's glide (a pure change of level, no comb filter), the completed bypass and
    // the host's own bypass, switched in any order, in blocks shorter and longer than the delay.
    // (Neither the host's bypass nor the completed one runs the chain, so the 3 samples its
    // delay holds when processing resumes are from before: those are not compared.)
    struct Layout { int ins, outs; };

    for (auto layout : { Layout { 2, 2 }, Layout { 1, 1 }, Layout { 1, 2 } })
    {
        for (auto sampleRate : { 44100.0, 96000.0 })
        {
            auto processor = makeProcessor (sampleRate, 512, layout.ins, layout.outs);
            setPlain (*processor);
            settle (*processor);

            const auto glide = (int) (2 * sampleRate);
            const auto input = makeNoise (3 * glide + 6000, 0.5f, 17);
            auto expected = input;

            if (layout.ins == 1)
                expected.right = expected.left;

            juce::AudioBuffer<float> buffer (2, 1024);
            juce::MidiBuffer midi;
            const int blockLengths[] = { 1, 2, 3, 5, 480, 1024, 64 };

            // Host bypass on and off, the power switch off half-way and back on later.
            int start = 0;
            bool sawBypassComplete = false;
            bool hostBypassed = false;
            int staleUntil = 0;

            for (int block = 0; start < input.size(); ++block)
            {
                const auto length = juce::jmin (blockLengths[block % 7], input.size() - start);

                if (start >= glide / 2 && start < glide / 2 + length)
                    set (*processor, "Bypass", 0.0f);

                if (start >= 2 * glide && start < 2 * glide + length)
                    set (*processor, "Bypass", 1.0f);

                buffer.setSize (juce::jmax (layout.ins, layout.outs), length, false, false, true);
                buffer.copyFrom (0, 0, input.left.data() + start, length);

                if (layout.ins == 2)
                    buffer.copyFrom (1, 0, input.right.data() + start, length);

                if (block % 23 < 2)
                {
                    processor->processBlockBypassed (buffer, midi);
                    hostBypassed = true;
                }
                else
                {
                    const auto wasComplete = processor->isBypassComplete();
                    processor->processBlock (buffer, midi);

                    if (hostBypassed || (wasComplete && ! processor->isBypassComplete()))
                        staleUntil = start + 3;

                    hostBypassed = false;
                }

                sawBypassComplete = sawBypassComplete || processor->isBypassComplete();

                for (int channel = 0; channel < layout.outs; ++channel)
                {
                    const auto& wanted = channel == 0 ? expected.left : expected.right;

                    for (int i = 0; i < length; ++i)
                    {
                        const auto n = start + i;

                        if (n < staleUntil)
                            continue;

                        const auto want = n >= 3 ? wanted[(size_t) n - 3] : 0.0f;
                        ASSERT_NEAR (buffer.getSample (channel, i), want, 2.0e-7f)
                            << layout.ins << " in, " << layout.outs << " out, rate " << sampleRate << ", channel "
                            << channel << ", sample " << n;
                    }
                }

                start += length;
            }

            EXPECT_TRUE (sawBypassComplete);
            EXPECT_FALSE (processor->isBypassComplete()) << "the power switch came back on";
        }
    }
}

TEST (Processor, MonoBusesCarryChannelZeroOfTheStereoChain)
{
    const auto input = makeNoise (3000);
    auto monoInput = input;
    monoInput.right = monoInput.left;

    auto stereo = makeProcessor (48000.0, 512, 2, 2);
    auto mono = makeProcessor (48000.0, 512, 1, 1);
    auto monoToStereo = makeProcessor (48000.0, 512, 1, 2);

    for (auto* p : { stereo.get(), mono.get(), monoToStereo.get() })
    {
        setPlain (*p);
        set (*p, "HighMid Enable", 1.0f);
        set (*p, "HighMid Gain", 0.8f);
        set (*p, "Soft Clip", 1.0f);
        settle (*p);
    }

    const auto reference = process (*stereo, monoInput, 512);
    const auto monoOut = process (*mono, monoInput, 512);
    const auto wideOut = process (*monoToStereo, monoInput, 512);

    EXPECT_EQ (monoOut.left, reference.left);
    EXPECT_EQ (wideOut.left, reference.left);
    EXPECT_EQ (wideOut.right, reference.right);
}

TEST (Processor, LongHostBlocksGiveTheSameSamplesAsPreparedOnes)
{
    // Prepared for 64-sample blocks but fed 3000-sample blocks (processed in pieces), against
    // one prepared for the long blocks.
    auto small = makeProcessor (44100.0, 64);
    auto large = makeProcessor (44100.0, 4096);

    for (auto* p : { small.get(), large.get() })
    {
        // The same random drift in both.
        p->getChain().seedRandomSources (7);
        p->prepareToPlay (44100.0, p->getPreparedBlockSize());
        setPlain (*p);
        set (*p, "Low Enable", 1.0f);
        set (*p, "LowMid Enable", 1.0f);
        set (*p, "LowMid Gain", 0.2f);
        set (*p, "Soft Clip", 1.0f);
        settle (*p);
    }

    const auto input = makeNoise (9000, 0.9f, 7);

    // Bypass switches, and switch ramps of "Soft Clip" and "Analog" towards in-between values
    // that end inside a block (the stage keeps mixing until the block is done).
    struct Step { float bypass, softClip, analog; };

    for (auto step : { Step { 1.0f, 1.0f, 0.0f }, Step { 0.0f, 1.0f, 0.0f }, Step { 1.0f, 0.3f, 0.6f }, Step { 1.0f, 0.0f, 0.0f } })
    {
        for (auto* p : { small.get(), large.get() })
        {
            set (*p, "Bypass", step.bypass);
            set (*p, "Low Gain", step.bypass * 0.3f + 0.6f);
            set (*p, "Soft Clip", step.softClip);
            set (*p, "Analog", step.analog);
        }

        for (int round = 0; round < 12; ++round)
        {
            const auto a = process (*small, input, 3000);
            const auto b = process (*large, input, 3000);
            ASSERT_EQ (a.left, b.left) << "soft clip " << step.softClip << ", round " << round;
            ASSERT_EQ (a.right, b.right) << "soft clip " << step.softClip << ", round " << round;
        }
    }
}

TEST (Processor, SurvivesOddHostCalls)
{
    auto processor = makeProcessor (48000.0, 512);

    // A block of no samples, a rate of 0 and a block size of 0 fall back to defaults.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor->processBlock (empty, midi);

    processor->prepareToPlay (0.0, 0);
    EXPECT_EQ (processor->getCurrentSampleRate(), 44100.0);
    EXPECT_EQ (processor->getPreparedBlockSize(), 256);

    // MIDI passes untouched and changes no parameter.
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 0), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 10);
    const auto before = processor->getParameters()[0]->getValue();
    processor->processBlock (buffer, midi);
    EXPECT_EQ (midi.getNumEvents(), 2);
    EXPECT_EQ (processor->getParameters()[0]->getValue(), before);
}
