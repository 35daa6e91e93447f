#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "TestFolders.h"


// The built plug-ins, loaded the way a host loads them: scanned, described, instantiated,
// configured, processed and saved.

namespace
{
    using HostedPlugin::formats;
    using HostedPlugin::findParameter;

    class PluginHosting : public ::testing::TestWithParam<int>
    {
    protected:
        std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512)
        {
            return HostedPlugin::load (formats[GetParam()], rate, block, &description);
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
    // A host learns the latency once the plug-in is running (an LV2 plug-in writes it to its
    // latency port in every run).
    runOneBlock (*instance);
    EXPECT_EQ (instance->getLatencySamples(), 3) << "the chain's delay, for the host to compensate";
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

// The LV2 description says what each parameter is, so that a generic host shows a switch as a
// switch and sweeps frequencies, gains and Q along their logarithmic curves.
TEST (Lv2Description, MarksTheEqualiserItsSwitchesItsLogarithmicParametersAndHertz)
{
    const auto ttl = juce::File (QM_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString();
    EXPECT_TRUE (ttl.contains ("a lv2:Plugin, lv2:EQPlugin ;"));

    enum Kind { switchKind, logarithmic, logarithmicHertz, plain };
    struct Case { const char* id; Kind kind; };

    const Case cases[] = {
        { "LowGain", logarithmic },     { "LowFreq", logarithmicHertz },     { "LowEnable", switchKind },
        { "LowMidGain", logarithmic },  { "LowMidFreq", logarithmicHertz },  { "LowMidQ", logarithmic },
        { "LowMidEnable", switchKind }, { "HighMidGain", logarithmic },      { "HighMidFreq", logarithmicHertz },
        { "HighMidQ", logarithmic },    { "HighMidEnable", switchKind },     { "HighGain", logarithmic },
        { "HighFreq", logarithmicHertz }, { "HighEnable", switchKind },      { "Output", plain },
        { "SoftClip", switchKind },     { "Analog", switchKind },            { "Bypass", switchKind },
    };

    for (const auto& c : cases)
    {
        // A parameter's statements run from its subject to the " ." that ends them.
        const auto start = ttl.indexOf ("plug:" + juce::String (c.id) + "\n\ta lv2:Parameter ;");
        ASSERT_GE (start, 0) << c.id;
        const auto statements = ttl.substring (start, ttl.indexOf (start, " .\n"));

        EXPECT_EQ (statements.contains ("rdfs:range atom:Bool"), c.kind == switchKind) << statements;
        EXPECT_EQ (statements.contains ("rdfs:range atom:Float"), c.kind != switchKind) << statements;
        EXPECT_EQ (statements.contains ("lv2:portProperty pprop:logarithmic"), c.kind == logarithmic || c.kind == logarithmicHertz) << statements;
        EXPECT_EQ (statements.contains ("units:unit units:hz"), c.kind == logarithmicHertz) << statements;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginHosting, ::testing::Values (0, 1),
                          [] (const auto& testInfo) { return std::string (formats[testInfo.param].name); });

int main (int argc, char** argv)
{
    return HostedPlugin::runTestsInPrivateHome (argc, argv, "quillmere-plugin-home");
}

// At build time JUCE's helper writes the .ttl files through a processor of the plug-in. That
// one describes the plug-in as it ships, whatever Init preset the builder keeps, and leaves the
// builder's home alone (no settings files, no maker folders).
TEST (Lv2Description, IsWrittenFromTheBuiltInDefaultsWithoutTouchingTheBuildersHome)
{
    const auto home = TestFolders::createUniqueFolder ("builder-home");
    const auto init = home.getChildFile ("Documents/Vennacorde/Presets/QuillmereEQ/Init.vcp");
    ASSERT_TRUE (init.getParentDirectory().createDirectory());
    ASSERT_TRUE (init.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n"
                                       "<QuillmereEQ_SETTINGS LowGain=\"0.25\" HighFreq=\"0.1\" Output=\"0.3\"/>\n"));

    const juce::File built (QM_LV2_BUNDLE);
    const auto bundle = TestFolders::createUniqueFolder ("lv2-bundle");
    const auto library = built.findChildFiles (juce::File::findFiles, false, "*.so").getFirst();
    ASSERT_TRUE (library.copyFileTo (bundle.getChildFile (library.getFileName())));

    const char* const variables[] = { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR" };
    juce::StringArray saved;

    for (auto* name : variables)
        saved.add (juce::SystemStats::getEnvironmentVariable (name, {}));

    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DOCUMENTS_DIR", home.getChildFile ("Documents").getFullPathName().toRawUTF8(), 1);

    juce::ChildProcess helper;
    const auto started = helper.start (juce::StringArray { QM_LV2_HELPER, bundle.getChildFile (library.getFileName()).getFullPathName() });
    const auto finished = started && helper.waitForProcessToFinish (120000);
    const auto output = started ? helper.readAllProcessOutput() : juce::String();

    for (int i = 0; i < (int) std::size (variables); ++i)
        setenv (variables[i], saved[i].toRawUTF8(), 1);

    ASSERT_TRUE (finished) << output;
    ASSERT_EQ (helper.getExitCode(), 0u) << output;

    EXPECT_EQ (bundle.getChildFile ("dsp.ttl").loadFileAsString(), built.getChildFile ("dsp.ttl").loadFileAsString())
        << "the description differs from the build's";

    // (the desktop libraries may leave a cache of their own; the maker's folders stay as they were)
    juce::StringArray documents;

    for (const auto& file : home.getChildFile ("Documents").findChildFiles (juce::File::findFilesAndDirectories, true))
        documents.add (file.getRelativePathFrom (home));

    documents.sort (false);
    EXPECT_EQ (documents.joinIntoString (" "),
               "Documents/Vennacorde Documents/Vennacorde/Presets Documents/Vennacorde/Presets/QuillmereEQ "
               "Documents/Vennacorde/Presets/QuillmereEQ/Init.vcp");

    bundle.deleteRecursively();
    home.deleteRecursively();
}
