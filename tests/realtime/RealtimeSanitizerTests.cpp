#include "../engine/EngineTestSupport.h"

#include <atomic>
#include <thread>

// Built only with the RealtimeSanitizer runtime linked in (QM_RTSAN=ON). While a thread is
// marked real-time, every call that the runtime knows to block or allocate (malloc and free,
// mutexes, sleeping, files, sockets) aborts the process with a report and a stack trace.
extern "C" void __rtsan_realtime_enter();
extern "C" void __rtsan_realtime_exit();

namespace
{
    struct RealtimeScope
    {
        RealtimeScope()  { __rtsan_realtime_enter(); }
        ~RealtimeScope() { __rtsan_realtime_exit(); }
    };

    // Kept out of the optimiser's sight, so the calls below really happen.
    volatile int sizeNobodyKnows = 1000;
    std::atomic<float*> escapedBlock { nullptr };
}

TEST (RealtimeSanitizerDeathTest, TheCheckCatchesAllocatingAndLockingOnTheAudioThread)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_DEATH ({
        const RealtimeScope audioThread;
        escapedBlock = new float[(size_t) sizeNobodyKnows];
    }, "Real-time violation");

    EXPECT_DEATH ({
        juce::CriticalSection lock;
        const RealtimeScope audioThread;
        const juce::ScopedLock locked (lock);
    }, "Real-time violation");
}

TEST (RealtimeSanitizer, AudioThreadNeverBlocksOrAllocatesWhileEverythingElseMoves)
{
    struct Case { int inputs, outputs, prepared, hostBlock; };

    for (auto c : { Case { 2, 2, 512, 512 }, Case { 2, 2, 64, 3000 }, Case { 1, 1, 32, 500 }, Case { 1, 2, 256, 7 } })
    {
        auto processor = EngineTest::makeProcessor (48000.0, c.prepared, c.inputs, c.outputs);
        auto& bypass = EngineTest::parameter (*processor, "Bypass");
        juce::MemoryBlock savedState;
        processor->getStateInformation (savedState);

        std::atomic<bool> running { true };

        // The host's and the window's threads: every other parameter automated, the state
        // saved and restored.
        std::thread elsewhere ([&]
        {
            juce::Random random (7);

            while (running.load())
            {
                for (auto* parameter : processor->getParameters())
                    if (parameter != &bypass)
                        parameter->setValueNotifyingHost (random.nextFloat());

                juce::MemoryBlock state;
                processor->getStateInformation (state);
                processor->setStateInformation (savedState.getData(), (int) savedState.getSize());
                juce::Thread::sleep (1);
            }
        });

        juce::AudioBuffer<float> buffer (juce::jmax (c.inputs, c.outputs), c.hostBlock);
        juce::MidiBuffer midi;
        const auto input = EngineTest::makeNoise (c.hostBlock);
        const auto second = 48000;

        // Six seconds: processing, three seconds of bypass (the two-second crossfade
        // completes), processing again; now and then the host bypasses the plug-in itself.
        for (int start = 0, block = 0; start < 6 * second; start += c.hostBlock, ++block)
        {
            const auto bypassed = start >= second / 2 && start < 7 * second / 2;

            if (bypassed != (bypass.getValue() < 0.5f))
                bypass.setValueNotifyingHost (bypassed ? 0.0f : 1.0f);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.copyFrom (channel, 0, input.left.data(), c.hostBlock);

            const RealtimeScope audioThread;

            if (block % 50 >= 45)
                processor->processBlockBypassed (buffer, midi);
            else
                processor->processBlock (buffer, midi);
        }

        running = false;
        elsewhere.join();
    }
}
