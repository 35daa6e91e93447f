#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include "TestFolders.h"


// The built plug-ins, loaded the way a host loads them: scanned, described, instantiated,
// configured, processed and saved.

namespace
{
    struct Format
    {
        const char* name;
        std::unique_ptr<juce::AudioPluginFormat> (*make)();
        juce::String location;
    };

    std::unique_ptr<juce::PluginDescription> scan (const Format& format, juce::AudioPluginFormat& plugins)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        auto identifier = format.location;

        if (juce::String (format.name) == "LV2")
        {
            // JUCE's LV2 host scans only the standard folders unless pointed at one.
            const auto ids = plugins.searchPathsForPlugins (juce::FileSearchPath (juce::File (QM_LV2_BUNDLE).getParentDirectory().getFullPathName()), true, false);
            EXPECT_TRUE (ids.contains (QM_LV2_URI)) << ids.joinIntoString (", ");
            identifier = QM_LV2_URI;
        }

        plugins.findAllTypesForFile (found, identifier);

        if (found.isEmpty())
            return {};

        return std::make_unique<juce::PluginDescription> (*found.getFirst());
    }

    const Format formats[] = {
        // The .vst3 bundle, two levels above the binary (Contents/<architecture>-linux).
        { "VST3", [] { return std::unique_ptr<juce::AudioPluginFormat> (new juce::VST3PluginFormat()); },
          juce::File (QM_VST3_BINARY_DIR).getParentDirectory().getParentDirectory().getFullPathName() },
        { "LV2",  [] { return std::unique_ptr<juce::AudioPluginFormat> (new juce::LV2PluginFormat()); }, QM_LV2_BUNDLE },
    };

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (50) == name)
                return p;

        ADD_FAILURE() << "no parameter " << name;
        return nullptr;
    }

    class PluginHosting : public ::testing::TestWithParam<int>
    {
    protected:
        std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512)
        {
            const auto& format = formats[GetParam()];
            auto plugins = format.make();
            description = scan (format, *plugins);

            if (description == nullptr)
            {
                ADD_FAILURE() << format.name << " plug-in not found at " << format.location;
                return {};
            }

            juce::String error;
            auto instance = plugins->createInstanceFromDescription (*description, rate, block, error);
            EXPECT_TRUE (instance != nullptr) << error;
            return instance;
        }

        bool isLv2() const { return GetParam() == 1; }

        /** LV2 hosts hand parameter changes over in the next run() and read them back there. */
        static void runOneBlock (juce::AudioPluginInstance& instance)
        {
            instance.prepareToPlay (48000.0, 512);
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            juce::MidiBuffer midi;
            instance.processBlock (buffer, midi);
        }

        std::unique_ptr<juce::PluginDescription> description;
    };
}

TEST_P (PluginHosting, DescribesItselfAsAnEqualiserByVennacorde)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (description->name, "Quillmere EQ");
    EXPECT_EQ (description->manufacturerName, "Vennacorde");
    EXPECT_TRUE (description->category.containsIgnoreCase ("EQ")) << description->category;
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_FALSE (instance->acceptsMidi());

    const char* names[] = { "Low Gain", "Low Freq", "Low Enable", "LowMid Gain", "LowMid Freq", "LowMid Q",
                            "LowMid Enable", "HighMid Gain", "HighMid Freq", "HighMid Q", "HighMid Enable",
                            "High Gain", "High Freq", "High Enable", "Output", "Soft Clip", "Analog", "Bypass" };

    for (auto* name : names)
        EXPECT_NE (findParameter (*instance, name), nullptr);

    // LV2 parameters are plain values (Hz, gains) that the host formats itself.
    if (auto* lowFreq = findParameter (*instance, "Low Freq"); lowFreq != nullptr && ! isLv2())
    {
        EXPECT_EQ (lowFreq->getText (lowFreq->getValue(), 20), "0.5");
    }
}

TEST_P (PluginHosting, OffersMonoMonoToStereoAndStereoLayouts)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    using Set = juce::AudioChannelSet;

    // An LV2 plug-in has a fixed set of ports: stereo in, stereo out.
    if (isLv2())
        GTEST_SKIP() << "LV2 offers its stereo ports only";

    struct Case { Set in, out; bool supported; };

    for (const auto& c : { Case { Set::mono(), Set::mono(), true }, Case { Set::mono(), Set::stereo(), true },
                           Case { Set::stereo(), Set::stereo(), true }, Case { Set::stereo(), Set::mono(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST_P (PluginHosting, ProcessesAsTheEngineDoes)
{
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    auto instance = load (rate, block);
    ASSERT_NE (instance, nullptr);

    // Everything off and the output at its default unity: the plug-in is an exact 3-sample
    // delay.
    for (auto* name : { "Low Enable", "LowMid Enable", "HighMid Enable", "High Enable", "Analog", "Soft Clip" })
        if (auto* p = findParameter (*instance, name))
            p->setValueNotifyingHost (0.0f);

    instance->prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    for (int i = 0; i < 100; ++i) // one second: ramps and drift settle
    {
        buffer.clear();
        instance->processBlock (buffer, midi);
    }

    juce::Random random (5);
    std::vector<float> input ((size_t) block * 4);

    for (auto& x : input)
        x = random.nextFloat() - 0.5f;

    std::vector<float> output;

    for (int start = 0; start < (int) input.size(); start += block)
    {
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, input.data() + start, block);

        instance->processBlock (buffer, midi);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
    }

    for (size_t i = 3; i < input.size(); ++i)
        ASSERT_EQ (output[i], input[i - 3]) << "sample " << i;

    instance->releaseResources();
}

TEST_P (PluginHosting, SessionStateRestoresInANewInstance)
{
    auto first = load();
    auto second = load();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    const std::pair<const char*, float> settings[] = { { "Low Gain", 0.8f }, { "HighMid Q", 0.25f }, { "Analog", 0.0f }, { "Output", 0.4f } };

    for (auto [name, value] : settings)
        if (auto* p = findParameter (*first, name))
            p->setValueNotifyingHost (value);

    runOneBlock (*first);
    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    second->setStateInformation (state.getData(), (int) state.getSize());
    runOneBlock (*second);

    for (auto [name, value] : settings)
    {
        if (auto* p = findParameter (*second, name))
        {
            EXPECT_NEAR (p->getValue(), value, 1.0e-5f) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginHosting, ::testing::Values (0, 1),
                          [] (const auto& testInfo) { return std::string (formats[testInfo.param].name); });

int main (int argc, char** argv)
{
    // Instances read and write the maker's settings under the documents folder: keep them in a
    // private home.
    const auto home = TestFolders::makePrivateHome ("quillmere-plugin-home");

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
