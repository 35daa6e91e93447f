/*
 * Replaces the C allocation functions with wrappers that count each call made while the calling
 * thread is marked, then hand the call to glibc's internal entry points. The first test marks only
 * each processBlock call and drives a processor through five phases of parameter changes, for four
 * channel layouts and host block lengths. It expects the count to stay at zero after every phase.
 * The second test checks that the counter does register ordinary heap use.
 */
#include "../engine/EngineTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Counts every allocation made by a thread while it is marked as the audio thread. glibc's own
// entry points do the actual work, so the rest of the program allocates as usual.
extern "C"
{
    // Calling glibc's internal names directly keeps the replacements below from recursing into
    // themselves.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
}

namespace
{
    // Being thread_local, the flag lets other threads and unmarked code allocate without being
    // counted.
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

    // Failure is reported through the return value, ENOMEM, as posix_memalign requires, rather
    // than through errno.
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

    // Each phase holds its settings long enough for the chain to reach the path it is after:
    // the bypass glide both ways, the completed bypass, and every stage settled off (where the
    // chain skips its work) and on again. "Low Gain" moves on every block throughout.
    enum class Reached { nothingToCheck, completedBypass, analogSettledOff };
    struct Phase { const char* name; std::initializer_list<std::pair<const char*, float>> settings; double seconds; Reached reached; };

    const Phase phases[] = {
        { "all on", { { "Analog", 1.0f }, { "Soft Clip", 1.0f } }, 0.1, Reached::nothingToCheck },
        { "bypass glide and completed bypass", { { "Bypass", 0.0f } }, 2.2, Reached::completedBypass },
        { "glide back", { { "Bypass", 1.0f } }, 2.2, Reached::nothingToCheck },
        { "every stage off", { { "Analog", 0.0f }, { "Soft Clip", 0.0f }, { "Low Enable", 0.0f }, { "LowMid Enable", 0.0f },
                               { "HighMid Enable", 0.0f }, { "High Enable", 0.0f } }, 0.2, Reached::analogSettledOff },
        { "every stage on again", { { "Analog", 1.0f }, { "Soft Clip", 1.0f }, { "Low Enable", 1.0f }, { "LowMid Enable", 1.0f },
                                    { "HighMid Enable", 1.0f }, { "High Enable", 1.0f } }, 0.2, Reached::nothingToCheck },
    };

    constexpr double rate = 48000.0;

    // The cases include a host block far longer than the prepared size (8192 against 64), an odd
    // length on mono (5000), and one-sample blocks from mono into stereo.
    for (auto c : { Case { 2, 2, 512, 512 }, Case { 2, 2, 64, 8192 }, Case { 1, 1, 32, 5000 }, Case { 1, 2, 256, 1 } })
    {
        SCOPED_TRACE (testing::Message() << c.inputs << " in, " << c.outputs << " out, prepared " << c.prepared
                                         << ", host block " << c.hostBlock);

        auto processor = EngineTest::makeProcessor (rate, c.prepared, c.inputs, c.outputs);
        // The buffer takes the wider of the two layouts, so the 1-in, 2-out case gets two
        // channels.
        juce::AudioBuffer<float> buffer (juce::jmax (c.inputs, c.outputs), c.hostBlock);
        juce::MidiBuffer midi;
        auto input = EngineTest::makeNoise (c.hostBlock);
        int block = 0;

        // The count is reset once per case and then accumulates, so the first phase that allocates
        // is the first to report.
        audioThreadAllocations = 0;

        for (const auto& phase : phases)
        {
            for (const auto& [name, value] : phase.settings)
                EngineTest::set (*processor, name, value);

            // For example, 2.2 s at 48000 Hz is 105600 samples; with 8192-sample blocks the loop
            // runs 13 times, the last block passing the end.
            for (int done = 0; done < (int) (phase.seconds * rate); done += c.hostBlock, ++block)
            {
                for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                    buffer.copyFrom (channel, 0, input.left.data(), c.hostBlock);

                // This cycles through 0, 1/7, …, 6/7; block 9, for instance, sets 2/7.
                EngineTest::set (*processor, "Low Gain", (float) (block % 7) / 7.0f);

                // The scope is declared after the parameter and buffer work, so only processBlock
                // is counted, and it ends with each iteration.
                const AudioThreadScope audioThread;
                processor->processBlock (buffer, midi);
            }

            // The paths were reached, not only asked for.
            const auto& analogRamp = processor->analog->getSmoothedValue();

            if (phase.reached == Reached::completedBypass)
            {
                EXPECT_TRUE (processor->isBypassComplete()) << phase.name;
            }
            else if (phase.reached == Reached::analogSettledOff)
            {
                EXPECT_TRUE (! analogRamp.isSmoothing() && analogRamp.getCurrentValue() == 0.0f) << phase.name;
            }

            EXPECT_EQ (audioThreadAllocations.load(), 0) << phase.name;
        }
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
    // The HeapBlock and the vector each allocate at least once; further library allocations are
    // allowed by the lower bound.
    EXPECT_GE (audioThreadAllocations.load(), 2);
}
