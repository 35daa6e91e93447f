#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "TestFolders.h"

// The lilv and LV2 headers that come with JUCE (its LV2 hosting is built on them); their
// iteration macros declare variables in parentheses.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wparentheses")
#include <lilv/lilv.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// How the built VST3 and LV2 behave in a host, at the strictest JUCE's own hosting allows: every
// sample rate and block size a host may use, odd block sequences, state, automation, re-preparing,
// many instances at once, and the window opened while audio runs.

// The message loop is driven by hand: modal loops are compiled out of this build.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

using HostedPlugin::findParameter;
using HostedPlugin::formats;

namespace
{
    const char* const switches[] = { "Low Enable", "LowMid Enable", "HighMid Enable", "High Enable", "Analog", "Soft Clip" };

    /** Every band and character stage off, output at unity: the plug-in is then a pure delay. */
    void setPlain (juce::AudioPluginInstance& instance)
    {
        for (auto* name : switches)
            if (auto* p = findParameter (instance, name))
                p->setValueNotifyingHost (0.0f);

        if (auto* output = findParameter (instance, "Output"))
            output->setValueNotifyingHost (0.5f);
    }

    void setRandomly (juce::AudioPluginInstance& instance, juce::Random& random)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (50) != "Bypass")
                p->setValueNotifyingHost (random.nextFloat());
    }

    /** Fails at the first NaN, infinity or subnormal number (a well-behaved plug-in flushes
        tiny values to 0). */
    ::testing::AssertionResult allNormal (const juce::AudioBuffer<float>& buffer, int numChannels)
    {
        for (int channel = 0; channel < numChannels; ++channel)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto x = buffer.getSample (channel, i);
                const auto kind = std::fpclassify (x);

                if (kind != FP_NORMAL && kind != FP_ZERO)
                    return ::testing::AssertionFailure() << "sample " << i << " of channel " << channel << " is " << x;
            }
        }

        return ::testing::AssertionSuccess();
    }

    /** Noise that depends only on the sample's position, so any cut into blocks feeds the
        same signal. */
    float noiseAt (juce::int64 seed, int channel, int position)
    {
        juce::Random random ((seed * 1000003 + position) * 2 + channel);
        random.nextInt();
        return random.nextFloat() - 0.5f;
    }

    /** Runs `numSamples` of noise through in blocks of the given lengths (cycled). */
    template <typename Check>
    void run (juce::AudioPluginInstance& instance, int numSamples, std::initializer_list<int> blockLengths,
              juce::Random& random, Check&& check)
    {
        const auto seed = random.nextInt64();
        const std::vector<int> lengths (blockLengths);
        juce::AudioBuffer<float> buffer (2, *std::max_element (lengths.begin(), lengths.end()));
        juce::MidiBuffer midi;

        for (int start = 0, block = 0; start < numSamples; ++block)
        {
            const auto length = juce::jmin (lengths[(size_t) block % lengths.size()], numSamples - start);
            buffer.setSize (2, length, false, false, true);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < length; ++i)
                    buffer.setSample (channel, i, noiseAt (seed, channel, start + i));

            instance.processBlock (buffer, midi);
            check (buffer, start);
            start += length;
        }
    }

    /** The output of an impulse after the plug-in has settled, first sample at or above half the
        impulse's height: the delay in samples. */
    int measureDelay (juce::AudioPluginInstance& instance, int block)
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;

        for (int i = 0; i < 10; ++i)
        {
            buffer.clear();
            instance.processBlock (buffer, midi);
        }

        for (int blockIndex = 0; blockIndex < 4; ++blockIndex)
        {
            buffer.clear();

            if (blockIndex == 0)
                buffer.setSample (0, 0, 1.0f);

            instance.processBlock (buffer, midi);

            for (int i = 0; i < block; ++i)
                if (std::abs (buffer.getSample (0, i)) >= 0.5f)
                    return blockIndex * block + i;
        }

        return -1;
    }

    /** Runs the message loop for the given time (modal loops are off in this build). */
    void pumpMessages (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        do
        {
            while (juce::dispatchNextMessageOnSystemQueue (true))
            {
            }

            juce::Thread::sleep (2);
        }
        while (juce::Time::getMillisecondCounter() < end);
    }

    /** Runs `function` on the message thread and waits for it (the message thread must be
        dispatching meanwhile). */
    template <typename Function>
    void onMessageThread (Function&& function)
    {
        juce::WaitableEvent done;
        juce::MessageManager::callAsync ([&]
        {
            function();
            done.signal();
        });
        done.wait();
    }

    class Conformance : public ::testing::TestWithParam<int>
    {
    protected:
        const HostedPlugin::Format& format() const  { return formats[GetParam()]; }
        bool isLv2() const                          { return GetParam() == 1; }

        std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512)
        {
            return HostedPlugin::load (format(), rate, block);
        }
    };
}

TEST_P (Conformance, EveryRateAndBlockSizeGivesNormalNumbersAndTheReportedDelay)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    juce::Random random (11);
    setRandomly (*instance, random);
    findParameter (*instance, "Analog")->setValueNotifyingHost (1.0f);
    findParameter (*instance, "Soft Clip")->setValueNotifyingHost (1.0f);

    // One instance prepared again for every cell, as a host does when its settings change.
    for (auto rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        for (auto block : { 1, 32, 64, 511, 512, 1024, 4096 })
        {
            instance->prepareToPlay (rate, block);

            // A few blocks per cell, at least a tenth of a second: enough for every ramp to move.
            run (*instance, juce::jmax (4 * block, (int) (rate / 10)), { block }, random, [&] (const auto& buffer, int start)
            {
                ASSERT_TRUE (allNormal (buffer, 2)) << rate << " Hz, blocks of " << block << ", from sample " << start;
            });

            // (An LV2 host learns the latency from the port the plug-in writes in every run.)
            EXPECT_EQ (instance->getLatencySamples(), 3) << rate << " Hz";
        }

        // The delay the host compensates is the one the plug-in has.
        setPlain (*instance);
        instance->prepareToPlay (rate, 512);
        EXPECT_EQ (measureDelay (*instance, 512), instance->getLatencySamples()) << rate << " Hz";
        setRandomly (*instance, random);
    }

    instance->releaseResources();
}

TEST (Conformance, BlockSizesThatVaryWithinARunGiveTheSamplesOfFixedBlocks)
{
    // VST3: through JUCE's LV2 hosting two equal runs already differed (not yet understood).
    // Hosts cut their buffer where automation or loop points fall. With the random stages off
    // the plug-in is deterministic, so any cut must give the same samples.
    std::vector<float> outputs[2];
    std::initializer_list<int> cuts[] = { { 512 }, { 1, 511, 7, 64, 3, 512, 200, 2, 33 } };

    for (int run = 0; run < 2; ++run)
    {
        auto instance = HostedPlugin::load (formats[0], 48000.0, 512);
        ASSERT_NE (instance, nullptr);
        setPlain (*instance);

        for (auto [name, value] : { std::pair { "Low Enable", 1.0f }, { "Low Gain", 0.8f }, { "HighMid Enable", 1.0f },
                                    { "HighMid Gain", 0.2f }, { "Soft Clip", 1.0f } })
            findParameter (*instance, name)->setValueNotifyingHost (value);

        instance->prepareToPlay (48000.0, 512);
        juce::Random random (3);

        // Settled first in equal blocks: a switch ramp that ends inside a block is meant to
        // depend on where the block ends.
        ::run (*instance, 24000, { 512 }, random, [] (const auto&, int) {});
        ::run (*instance, 24000, cuts[run], random, [&] (const auto& buffer, int)
        {
            outputs[run].insert (outputs[run].end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
        });
    }

    ASSERT_EQ (outputs[0].size(), outputs[1].size());

    for (size_t i = 0; i < outputs[0].size(); ++i)
        ASSERT_EQ (outputs[0][i], outputs[1][i]) << "sample " << i;
}

TEST_P (Conformance, StateSavedRestoredInAFreshInstanceAndSavedAgainIsTheSame)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    juce::Random random (21);
    setRandomly (*first, random);
    first->prepareToPlay (48000.0, 512);
    run (*first, 2048, { 512 }, random, [] (const auto&, int) {});

    juce::MemoryBlock saved;
    first->getStateInformation (saved);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    second->prepareToPlay (48000.0, 512);
    run (*second, 1024, { 512 }, random, [] (const auto&, int) {});

    juce::MemoryBlock again;
    second->getStateInformation (again);
    EXPECT_EQ (again, saved) << saved.toString() << "\n---\n" << again.toString();

    // (Values pass through the text of the state, so they may come back within a rounding.)
    for (int i = 0; i < first->getParameters().size(); ++i)
        EXPECT_NEAR (second->getParameters()[i]->getValue(), first->getParameters()[i]->getValue(), 1.0e-6f)
            << first->getParameters()[i]->getName (50);
}

TEST_P (Conformance, ParametersMovedWhileAudioRunsAndAutomatedEvery32SamplesKeepTheOutputSound)
{
    auto instance = load (96000.0, 32);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (96000.0, 32);

    // A second thread sets every parameter to random values while the audio thread processes.
    std::atomic<bool> stop { false };
    std::thread mover ([&]
    {
        juce::Random random (5);

        while (! stop)
        {
            for (auto* p : instance->getParameters())
                p->setValueNotifyingHost (random.nextFloat());

            std::this_thread::yield();
        }
    });

    juce::Random random (6);
    run (*instance, 48000, { 32 }, random, [&] (const auto& buffer, int start)
    {
        EXPECT_TRUE (allNormal (buffer, 2)) << "from sample " << start;
    });

    stop = true;
    mover.join();

    // Automation every 32 samples: the frequencies swept end to end, the switches flipped.
    auto* lowFreq = findParameter (*instance, "Low Freq");
    auto* highMidGain = findParameter (*instance, "HighMid Gain");
    auto* enable = findParameter (*instance, "HighMid Enable");
    int block = 0;

    run (*instance, 96000, { 32 }, random, [&] (const auto& buffer, int start)
    {
        ASSERT_TRUE (allNormal (buffer, 2)) << "from sample " << start;
        ++block;
        lowFreq->setValueNotifyingHost ((float) (block % 100) / 99.0f);
        highMidGain->setValueNotifyingHost ((float) (block % 37) / 36.0f);
        enable->setValueNotifyingHost (block % 50 < 25 ? 1.0f : 0.0f);
    });
}

TEST_P (Conformance, ReleasedAndPreparedAgainItPicksUpWhereAHostLeavesIt)
{
    auto instance = load (44100.0, 256);
    ASSERT_NE (instance, nullptr);
    juce::Random random (8);

    struct Setting { double rate; int block; };

    for (auto setting : { Setting { 44100.0, 256 }, Setting { 192000.0, 4096 }, Setting { 48000.0, 1 }, Setting { 88200.0, 1024 } })
    {
        instance->prepareToPlay (setting.rate, setting.block);
        run (*instance, juce::jmax (setting.block * 4, 4800), { setting.block }, random, [&] (const auto& buffer, int start)
        {
            ASSERT_TRUE (allNormal (buffer, 2)) << setting.rate << " Hz from sample " << start;
        });
        instance->releaseResources();
    }

    // Still the plug-in it was: a plain 3-sample delay.
    setPlain (*instance);
    instance->prepareToPlay (48000.0, 512);
    EXPECT_EQ (measureDelay (*instance, 512), 3);
}

TEST (Conformance, TheHostsOwnBypassMovesNothingInTime)
{
    // VST3's host bypass (LV2's "enabled" port is not offered as one by JUCE's LV2 hosting).
    auto instance = HostedPlugin::load (formats[0]);
    ASSERT_NE (instance, nullptr);
    auto* hostBypass = instance->getBypassParameter();
    ASSERT_NE (hostBypass, nullptr);

    // The host's bypass is a parameter of its own beside the power switch (JUCE's VST3 client
    // names it "Bypass" too, and JUCE 7.0.5 offers no way to rename it short of replacing it).
    EXPECT_EQ (instance->getParameters().size(), 19);
    EXPECT_EQ (instance->getParameters()[17]->getName (50), "Bypass");
    EXPECT_NE (hostBypass, instance->getParameters()[17]);
    setPlain (*instance);
    instance->prepareToPlay (48000.0, 480);

    // Plain settings: processed or bypassed by the host, the output is the input 3 samples late.
    juce::Random random (9);
    std::vector<float> input, output;
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;

    for (int block = 0; block < 300; ++block)
    {
        if (block >= 100)
            hostBypass->setValueNotifyingHost (block % 20 < 10 ? 1.0f : 0.0f);

        for (int i = 0; i < 480; ++i)
        {
            const auto x = random.nextFloat() - 0.5f;
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
            input.push_back (x);
        }

        instance->processBlock (buffer, midi);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 480);
    }

    // The host's bypass does not run the chain: the 3 samples its delay held when the host
    // switched it back on are from before.
    for (size_t i = 100 * 480; i < output.size(); ++i)
    {
        if (i % (10 * 480) >= 3)
        {
            ASSERT_EQ (output[i], input[i - 3]) << "sample " << i;
        }
    }
}

TEST_P (Conformance, FiftyInstancesMadeAndDroppedFromSeveralThreadsLeaveTheSettingsIntact)
{
    auto plugins = format().make();
    auto description = HostedPlugin::scan (format(), *plugins);
    ASSERT_NE (description, nullptr);

    // Every thread has a format object of its own, set up here (an LV2 format knows only the
    // folders it was pointed at).
    constexpr int numThreads = 5, instancesPerThread = 10;
    std::vector<std::unique_ptr<juce::AudioPluginFormat>> threadPlugins;

    for (int t = 0; t < numThreads; ++t)
    {
        threadPlugins.push_back (format().make());
        ASSERT_NE (HostedPlugin::scan (format(), *threadPlugins.back()), nullptr);
    }

    std::atomic<int> made { 0 }, finishedThreads { 0 };
    juce::StringArray errors;
    std::mutex errorsLock;
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&, t]
        {
            auto& ownPlugins = *threadPlugins[(size_t) t];

            for (int i = 0; i < instancesPerThread; ++i)
            {
                juce::String error;
                std::unique_ptr<juce::AudioPluginInstance> instance;

                // JUCE's LV2 hosting instantiates on the message thread only (its VST3 hosting
                // passes the work to the message thread itself); the instances are prepared and
                // run on these threads.
                if (isLv2())
                    onMessageThread ([&] { instance = ownPlugins.createInstanceFromDescription (*description, 48000.0, 512, error); });
                else
                    instance = ownPlugins.createInstanceFromDescription (*description, 48000.0, 512, error);

                if (instance == nullptr)
                {
                    const std::lock_guard<std::mutex> lock (errorsLock);
                    errors.add (error.isEmpty() ? "no instance, no reason given" : error);
                    continue;
                }

                ++made;
                instance->prepareToPlay (48000.0, 64 * (t + 1));
                juce::AudioBuffer<float> buffer (2, 64 * (t + 1));
                buffer.clear();
                juce::MidiBuffer midi;
                instance->processBlock (buffer, midi);

                // Deleted on the message thread, as hosts do: JUCE 7.0.5's hosting is not safe
                // otherwise. Its VST3 instance lets go of the plug-in's module on the deleting
                // thread, unguarded against the message thread finding that module for the next
                // instance; its LV2 instance owns timers that the message thread may be calling
                // (each a use after free, seen here within a few dozen runs).
                onMessageThread ([&] { instance.reset(); });
            }

            ++finishedThreads;
        });
    }

    // JUCE's hosting hands creation, preparing and deleting to the message thread and waits
    // for it: keep it running until every thread is done, not only until the last instance
    // exists (at most four minutes: a loaded machine is slow, a hang is a failure).
    const auto deadline = juce::Time::getMillisecondCounter() + 240000u;

    while (finishedThreads < numThreads && juce::Time::getMillisecondCounter() < deadline)
        pumpMessages (10);

    if (finishedThreads < numThreads)
    {
        // The threads cannot be joined, nor left to run on this test's variables.
        ADD_FAILURE() << "threads still making instances after four minutes (" << made.load() << " made)";
        std::fflush (stdout);
        std::abort();
    }

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (made.load(), numThreads * instancesPerThread);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");

    // Every settings file is still empty (created, nothing to store yet) or parses.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto files = documents.findChildFiles (juce::File::findFiles, true, "*.vcs");
    EXPECT_FALSE (files.isEmpty()) << "no settings file under " << documents.getFullPathName();

    for (const auto& file : files)
    {
        const auto text = file.loadFileAsString();
        EXPECT_TRUE (text.isEmpty() || juce::parseXML (text) != nullptr) << file.getFullPathName() << ":\n" << text;
    }
}

TEST_P (Conformance, TheWindowOpensAndClosesWhileAudioRuns)
{
    auto instance = load (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());
    instance->prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> sound { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (4);

        while (! stop)
        {
            for (int i = 0; i < 256; ++i)
                buffer.setSample (0, i, random.nextFloat() - 0.5f);

            buffer.copyFrom (1, 0, buffer, 0, 0, 256);
            instance->processBlock (buffer, midi);
            sound = sound && allNormal (buffer, 2);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    // The host's editor is deleted while its window still exists, as a host closing its
    // window does: JUCE's VST3 hosting embeds the plug-in's window in a child of its own and
    // destroys that child on deletion, which is an X error once the window is gone (and this
    // program, not a JUCE application, has no X error handler of its own: Xlib's ends it).
    for (int round = 0; round < 4; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());

        if (editor == nullptr)
        {
            ADD_FAILURE() << "no editor in round " << round;
            break;
        }

        editor->addToDesktop (0);
        editor->setVisible (true);
        EXPECT_GT (editor->getWidth(), 100);
        pumpMessages (300);
        editor->setVisible (false);
        editor.reset();
        pumpMessages (50);
    }

    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 10);
    EXPECT_TRUE (sound.load());
}

TEST_P (Conformance, TheHostSeesTheValuesThePluginStartsWith)
{
    // A startup preset gives a new instance values that are not the built-in defaults; the host
    // must read those, not the defaults of the plug-in's description.
    const auto presets = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                             .getChildFile ("Vennacorde/Presets/QuillmereEQ");
    ASSERT_TRUE (presets.createDirectory());
    const auto init = presets.getChildFile ("Init.vcp");

    // Later tests in this process start from the built-in defaults again.
    const juce::ScopeGuard removeInit { [init] { init.deleteFile(); } };

    ASSERT_TRUE (init.replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<QuillmereEQ_SETTINGS LowFreq=\"0.25\" HighMidQ=\"0.75\" Analog=\"0.0\" Output=\"0.3\" Version=\"1.0.0\"/>\n"));

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    pumpMessages (200); // JUCE's LV2 hosting hands the plug-in's reports to the message thread

    // (JUCE's LV2 hosting makes a new instance in prepareToPlay and gives it the old one's
    // state, so here the values come back as a state restore reports them; a host that keeps
    // its first instance, such as jalv, learns them from the first run.)

    // A VST3 host gets the plug-in's own 0..1 values. An LV2 host gets plain values (Hz, Q,
    // gain) and JUCE's LV2 hosting spreads them linearly over the described minimum..maximum,
    // whatever the plug-in's own curve: there the plain value, which its text shows, is what
    // must match.
    struct Expected { const char* name; float normalised, plain; };

    for (auto expected : { Expected { "Low Freq", 0.25f, 44.72136f },   // 20 Hz * 25^0.25
                           Expected { "HighMid Q", 0.75f, 3.162278f },  // 0.1 * 100^0.75
                           Expected { "Analog", 0.0f, 0.0f },
                           Expected { "Output", 0.3f, 0.36f } })        // (2 * 0.3)^2
    {
        auto* parameter = findParameter (*instance, expected.name);
        ASSERT_NE (parameter, nullptr);

        if (isLv2())
            EXPECT_NEAR (parameter->getCurrentValueAsText().getFloatValue(), expected.plain, 1.0e-4f * (1.0f + expected.plain))
                << expected.name << " reads " << parameter->getCurrentValueAsText();
        else
            EXPECT_NEAR (parameter->getValue(), expected.normalised, 1.0e-4f) << expected.name;
    }
}

namespace
{
    /** A bare LV2 host on lilv, the library jalv is built on. Like jalv, and unlike JUCE's own LV2
        hosting (which makes a second instance in prepareToPlay and restores the first one's state
        into it), it keeps the one instance it makes: what that instance says in its first run is
        all a generic host learns of the values it starts with. */
    class KeptLv2Instance
    {
    public:
        explicit KeptLv2Instance (int blockLength)
            : block (blockLength)
        {
            const auto bundle = juce::File (QM_LV2_BUNDLE).getFullPathName() + "/";
            auto* bundleUri = lilv_new_file_uri (world, nullptr, bundle.toRawUTF8());
            lilv_world_load_bundle (world, bundleUri);
            lilv_node_free (bundleUri);

            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);

            if (plugin == nullptr)
                return;

            options[0] = { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), (uint32_t) sizeof (block), map (LV2_ATOM__Int), &block };
            options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
            const LV2_Feature mapFeature { LV2_URID__map, &uridMap };
            const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
            const LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
            const LV2_Feature* const features[] { &mapFeature, &boundedFeature, &optionsFeature, nullptr };

            instance = lilv_plugin_instantiate (plugin, 48000.0, features);

            if (instance == nullptr)
                return;

            // Every port connected as a generic host does: silence in, control ports at their
            // defaults, an empty event sequence in.
            const auto numPorts = lilv_plugin_get_num_ports (plugin);
            audio.resize (numPorts);
            controls.resize (numPorts);

            auto* audioPort = lilv_new_uri (world, LV2_CORE__AudioPort);
            auto* atomPort = lilv_new_uri (world, LV2_ATOM__AtomPort);
            auto* inputPort = lilv_new_uri (world, LV2_CORE__InputPort);

            for (uint32_t i = 0; i < numPorts; ++i)
            {
                const auto* port = lilv_plugin_get_port_by_index (plugin, i);

                if (lilv_port_is_a (plugin, port, audioPort))
                {
                    audio[i].assign ((size_t) block, 0.0f);
                    lilv_instance_connect_port (instance, i, audio[i].data());
                }
                else if (lilv_port_is_a (plugin, port, atomPort))
                {
                    lilv_instance_connect_port (instance, i, lilv_port_is_a (plugin, port, inputPort) ? (void*) &controlIn : (void*) notify.data());
                }
                else
                {
                    LilvNode* defaultValue = nullptr;
                    lilv_port_get_range (plugin, port, &defaultValue, nullptr, nullptr);
                    controls[i] = defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f;
                    lilv_node_free (defaultValue);
                    lilv_instance_connect_port (instance, i, &controls[i]);
                }
            }

            lilv_node_free (audioPort);
            lilv_node_free (atomPort);
            lilv_node_free (inputPort);
            lilv_instance_activate (instance);
        }

        ~KeptLv2Instance()
        {
            if (instance != nullptr)
            {
                lilv_instance_deactivate (instance);
                lilv_instance_free (instance);
            }

            lilv_node_free (pluginUri);
            lilv_world_free (world);
        }

        bool isRunning() const  { return instance != nullptr; }

        /** Runs one block and returns the values the plug-in announced in it (patch:Set on its
            notify port), by property URI; a property announced twice counts twice. */
        std::multimap<std::string, float> run()
        {
            controlIn.atom = { sizeof (LV2_Atom_Sequence_Body), map (LV2_ATOM__Sequence) };
            controlIn.body = { 0, 0 };

            auto* out = reinterpret_cast<LV2_Atom_Sequence*> (notify.data());
            out->atom = { (uint32_t) (notify.size() * sizeof (notify[0]) - sizeof (LV2_Atom)), map (LV2_ATOM__Chunk) };

            lilv_instance_run (instance, (uint32_t) block);

            std::multimap<std::string, float> announced;
            const auto objectType = map (LV2_ATOM__Object), patchSet = map (LV2_PATCH__Set);

            for (auto* event = lv2_atom_sequence_begin (&out->body); ! lv2_atom_sequence_is_end (&out->body, out->atom.size, event);
                 event = lv2_atom_sequence_next (event))
            {
                const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

                if (event->body.type != objectType || object->body.otype != patchSet)
                    continue;

                const LV2_Atom* property = nullptr;
                const LV2_Atom* value = nullptr;
                lv2_atom_object_get (object, map (LV2_PATCH__property), &property, map (LV2_PATCH__value), &value, 0);

                if (property != nullptr && property->type == map (LV2_ATOM__URID) && value != nullptr && value->type == map (LV2_ATOM__Float))
                    announced.emplace (uris[reinterpret_cast<const LV2_Atom_URID*> (property)->body - 1],
                                       reinterpret_cast<const LV2_Atom_Float*> (value)->body);
            }

            return announced;
        }

        /** The parameters the plug-in's description offers the host, with their ranges. */
        struct Parameter { std::string uri; float minimum, maximum; };

        std::vector<Parameter> describedParameters()
        {
            std::vector<Parameter> result;
            auto* writable = lilv_new_uri (world, LV2_PATCH__writable);
            auto* minimum = lilv_new_uri (world, LV2_CORE__minimum);
            auto* maximum = lilv_new_uri (world, LV2_CORE__maximum);
            auto* parameters = lilv_world_find_nodes (world, pluginUri, writable, nullptr);

            LILV_FOREACH (nodes, i, parameters)
            {
                const auto* parameter = lilv_nodes_get (parameters, i);
                auto* low = lilv_world_get (world, parameter, minimum, nullptr);
                auto* high = lilv_world_get (world, parameter, maximum, nullptr);
                result.push_back ({ lilv_node_as_uri (parameter), low != nullptr ? lilv_node_as_float (low) : NAN,
                                    high != nullptr ? lilv_node_as_float (high) : NAN });
                lilv_node_free (low);
                lilv_node_free (high);
            }

            lilv_nodes_free (parameters);
            lilv_node_free (writable);
            lilv_node_free (minimum);
            lilv_node_free (maximum);
            return result;
        }

    private:
        LV2_URID map (const char* uri)
        {
            const auto [where, added] = urids.emplace (uri, (LV2_URID) urids.size() + 1);

            if (added)
                uris.push_back (uri);

            return where->second;
        }

        static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
        {
            return static_cast<KeptLv2Instance*> (handle)->map (uri);
        }

        LilvWorld* const world = lilv_world_new();
        LilvNode* const pluginUri = lilv_new_uri (world, QM_LV2_URI);
        const LilvPlugin* plugin = nullptr;
        LilvInstance* instance = nullptr;

        std::map<std::string, LV2_URID> urids;
        std::vector<std::string> uris;
        LV2_URID_Map uridMap { this, mapUri };
        int32_t block;
        LV2_Options_Option options[2] {};

        std::vector<std::vector<float>> audio;
        std::vector<float> controls;
        LV2_Atom_Sequence controlIn {};
        std::vector<uint64_t> notify = std::vector<uint64_t> (8192);   // 64 KiB, 8-byte aligned
    };
}

TEST (Conformance, AnLv2HostThatKeepsItsFirstInstanceHearsEveryStartingValueInItsFirstRun)
{
    // The startup preset gives the new instance values that are not the built-in defaults, which
    // the plug-in's description (lv2:default) announces instead.
    const auto presets = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                             .getChildFile ("Vennacorde/Presets/QuillmereEQ");
    ASSERT_TRUE (presets.createDirectory());
    const auto init = presets.getChildFile ("Init.vcp");
    const juce::ScopeGuard removeInit { [init] { init.deleteFile(); } };

    ASSERT_TRUE (init.replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<QuillmereEQ_SETTINGS LowFreq=\"0.25\" HighMidQ=\"0.75\" Analog=\"0.0\" Output=\"0.3\" Version=\"1.0.0\"/>\n"));

    KeptLv2Instance host (512);
    ASSERT_TRUE (host.isRunning());
    const auto announced = host.run();

    const auto parameters = host.describedParameters();
    ASSERT_FALSE (parameters.empty());

    for (const auto& parameter : parameters)
    {
        EXPECT_EQ (announced.count (parameter.uri), 1u) << parameter.uri;
        const auto found = announced.find (parameter.uri);

        if (found != announced.end())
            EXPECT_TRUE (found->second >= parameter.minimum && found->second <= parameter.maximum)
                << parameter.uri << " = " << found->second;
    }

    // Plain values, as the plug-in's own curves give them.
    for (const auto& [id, plain] : { std::pair { "LowFreq", 44.72136f },     // 20 Hz * 25^0.25
                                     std::pair { "HighMidQ", 3.162278f },    // 0.1 * 100^0.75
                                     std::pair { "Analog", 0.0f },
                                     std::pair { "Output", 0.36f } })        // (2 * 0.3)^2
    {
        const auto uri = std::string (QM_LV2_URI) + ":" + id;
        ASSERT_EQ (announced.count (uri), 1u) << uri;
        EXPECT_NEAR (announced.find (uri)->second, plain, 1.0e-4f * (1.0f + plain)) << uri;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, Conformance, ::testing::Values (0, 1),
                          [] (const auto& testInfo) { return std::string (formats[testInfo.param].name); });

int main (int argc, char** argv)
{
    return HostedPlugin::runTestsInPrivateHome (argc, argv, "quillmere-conformance-home");
}
