#include "EditorTestSupport.h"

#include <atomic>
#include <thread>

using namespace EditorTest;
using namespace ControlsTest;

// Hosts open and close the window while the audio thread runs; under the sanitizers this shows
// any race or use after free between the window, its timers and the processor.
TEST_F (WindowFixture, OpeningAndClosingWhileAudioRunsIsClean)
{
    processor->setPlayConfigDetails (2, 2, 48000.0, 256);
    processor->prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (3);

        while (running.load())
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (channel, i, random.nextFloat() - 0.5f);

            processor->processBlock (buffer, midi);
        }
    });

    for (int i = 0; i < 50; ++i)
    {
        openEditor();
        view().knob (ParameterId::lowGain).setValue ((i % 10) / 10.0, juce::sendNotificationSync);
        view().switchFor (ParameterId::analog).triggerClick();
        pumpMessages (5);
        closeEditor();
    }

    running.store (false);
    audio.join();
}
