#include "../engine/EngineTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Counts every allocation made by a thread while it is marked as the audio thread. glibc's own
// entry points do the actual work, so the rest of the program allocates as usual.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
}

namespace
{
    thread_local bool onAudioThread = false;
    std::atomic<int> audioThreadAllocations { 0 };

    void noteAllocation()
    {
        if (onAudioThread)
            audioThreadAllocations.fetch_add (1);
    }

    struct AudioThreadScope
    {
        AudioThreadScope()  { onAudioThread = true; }
        ~AudioThreadScope() { onAudioThread = false; }
    };
}

extern "C"
{
    void* malloc (size_t size)                 { noteAllocation(); return __libc_malloc (size); }
    void* calloc (size_t count, size_t size)   { noteAllocation(); return __libc_calloc (count, size); }
    void* realloc (void* pointer, size_t size) { noteAllocation(); return __libc_realloc (pointer, size); }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }

    void* aligned_alloc (size_t alignment, size_t size) { noteAllocation(); return __libc_memalign (alignment, size); }
}

TEST (AudioThread, NoAllocationForAnyBlockLengthOrLayout)
{
    struct Case { int inputs, outputs, prepared, hostBlock; };

    for (auto c : { Case { 2, 2, 512, 512 }, Case { 2, 2, 64, 8192 }, Case { 1, 1, 32, 5000 }, Case { 1, 2, 256, 1 } })
    {
        auto processor = EngineTest::makeProcessor (48000.0, c.prepared, c.inputs, c.outputs);
        juce::AudioBuffer<float> buffer (juce::jmax (c.inputs, c.outputs), c.hostBlock);
        juce::MidiBuffer midi;
        auto input = EngineTest::makeNoise (c.hostBlock);

        audioThreadAllocations = 0;

        for (int block = 0; block < 30; ++block)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.copyFrom (channel, 0, input.left.data(), c.hostBlock);

            // Parameter moves, a bypass switch and back: every path of the chain runs.
            EngineTest::set (*processor, "Low Gain", (float) (block % 7) / 7.0f);
            EngineTest::set (*processor, "Bypass", block % 10 < 5 ? 1.0f : 0.0f);

            const AudioThreadScope audioThread;
            processor->processBlock (buffer, midi);
        }

        EXPECT_EQ (audioThreadAllocations.load(), 0)
            << c.inputs << " in, " << c.outputs << " out, prepared " << c.prepared << ", host block " << c.hostBlock;
    }
}

TEST (AudioThread, TheCounterSeesAllocations)
{
    audioThreadAllocations = 0;
    {
        const AudioThreadScope audioThread;
        juce::HeapBlock<float> block (1000);
        std::vector<int> vector (10);
    }
    EXPECT_GE (audioThreadAllocations.load(), 2);
}
