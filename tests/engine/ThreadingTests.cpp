#include "EngineTestSupport.h"

#include <thread>

using namespace EngineTest;

// Run under ThreadSanitizer this proves the hand-over between parameter changes on other
// threads and the audio thread free of data races; in a normal build it checks that the
// output stays sane while everything moves at once.
TEST (Threading, AutomatingEveryParameterWhileProcessing)
{
    auto processor = makeProcessor (48000.0, 128);
    std::atomic<bool> running { true };

    std::thread automation ([&]
    {
        juce::Random random (42);

        while (running.load())
            for (auto* p : processor->getParameters())
                if (p->getName (50) != "Bypass")
                    p->setValueNotifyingHost (random.nextFloat());
    });

    std::thread reader ([&]
    {
        while (running.load())
            for (auto* p : processor->getParameters())
                if (p->getText (p->getValue(), 20).isEmpty() && p->getName (50) != "Output")
                    ADD_FAILURE() << "empty text for " << p->getName (50);
    });

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    const auto input = makeNoise (128);
    bool sane = true;

    for (int block = 0; block < 400; ++block)
    {
        buffer.copyFrom (0, 0, input.left.data(), 128);
        buffer.copyFrom (1, 0, input.right.data(), 128);
        processor->processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 128; ++i)
                sane = sane && std::isfinite (buffer.getSample (channel, i)) && std::abs (buffer.getSample (channel, i)) < 100.0f;
    }

    running = false;
    automation.join();
    reader.join();
    EXPECT_TRUE (sane);
}
