#include "EngineTestSupport.h"

#include "TestFolders.h"
#include "TorvexLockList.h"
#include "TorvexStateBlob.h"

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

// The host saves and restores its session on a thread of its own while the window, on the
// message thread, rebuilds the lock lists and loads presets: every saved or restored value must
// be one that somebody set, never a torn or freed one.
TEST (Threading, StateSavedAndRestoredWhileTheWindowChangesLocksAndPresets)
{
    auto processor = makeProcessor (48000.0, 128);
    const auto folder = TestFolders::createUniqueFolder ("threading-presets");
    const auto preset = folder.getChildFile ("Warm.vcp");
    ASSERT_TRUE (processor->savePresetFile (preset));

    const juce::StringArray hostLocks { "Low Gain", "High Freq", "Output" };
    const juce::StringArray windowLocks { "LowMid Q", "Analog" };
    const juce::StringArray presets { "Init", "Host Session", preset.getFullPathName() };

    processor->currentPreset.set ("Host Session");
    processor->parameterLockList.set (hostLocks);
    processor->randomLockList.set (hostLocks);
    juce::MemoryBlock hostBlob;
    processor->getStateInformation (hostBlob);

    const auto isKnownList = [&] (const juce::StringArray& list)
    {
        return list.isEmpty() || list == hostLocks || list == windowLocks;
    };

    std::atomic<bool> running { true };
    std::atomic<int> unknownValues { 0 };

    std::thread host ([&]
    {
        while (running.load())
        {
            juce::MemoryBlock saved;
            processor->getStateInformation (saved);
            const auto root = VennacordeTorvex::readStateBlob (saved.getData(), (int) saved.getSize());

            if (root == nullptr || ! presets.contains (root->getStringAttribute ("Preset"))
                || ! isKnownList (VennacordeTorvex::splitLockList (root->getStringAttribute ("ParameterLock")))
                || ! isKnownList (VennacordeTorvex::splitLockList (root->getStringAttribute ("RandomLock"))))
                ++unknownValues;

            processor->setStateInformation (hostBlob.getData(), (int) hostBlob.getSize());
        }
    });

    for (int round = 0; round < 300; ++round)
    {
        processor->parameterLockList.set (round % 2 == 0 ? windowLocks : juce::StringArray());
        processor->randomLockList.set (windowLocks);
        processor->loadPresetFile (preset.getFullPathName());

        if (! presets.contains (processor->currentPreset.get()) || ! isKnownList (processor->parameterLockList.get()))
            ++unknownValues;
    }

    running = false;
    host.join();
    EXPECT_EQ (unknownValues.load(), 0);
}
