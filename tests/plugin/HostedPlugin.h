#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include "TestFolders.h"

/*  The built plug-ins, loaded the way a host loads them: scanned, described and instantiated
    through JUCE's own VST3 and LV2 hosting. */
namespace HostedPlugin
{
    struct Format
    {
        const char* name;
        std::unique_ptr<juce::AudioPluginFormat> (*make)();
        juce::String location;
    };

    inline const Format formats[] = {
        // The .vst3 bundle, two levels above the binary (Contents/<architecture>-linux).
        { "VST3", [] { return std::unique_ptr<juce::AudioPluginFormat> (new juce::VST3PluginFormat()); },
          juce::File (QM_VST3_BINARY_DIR).getParentDirectory().getParentDirectory().getFullPathName() },
        { "LV2",  [] { return std::unique_ptr<juce::AudioPluginFormat> (new juce::LV2PluginFormat()); }, QM_LV2_BUNDLE },
    };

    inline std::unique_ptr<juce::PluginDescription> scan (const Format& format, juce::AudioPluginFormat& plugins)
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

    /** A new instance of the plug-in in the given format, or nullptr (with a test failure). */
    inline std::unique_ptr<juce::AudioPluginInstance> load (const Format& format, double rate = 48000.0, int block = 512,
                                                            std::unique_ptr<juce::PluginDescription>* description = nullptr)
    {
        auto plugins = format.make();
        auto found = scan (format, *plugins);

        if (found == nullptr)
        {
            ADD_FAILURE() << format.name << " plug-in not found at " << format.location;
            return {};
        }

        juce::String error;
        auto instance = plugins->createInstanceFromDescription (*found, rate, block, error);
        EXPECT_TRUE (instance != nullptr) << error;

        if (description != nullptr)
            *description = std::move (found);

        return instance;
    }

    inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (50) == name)
                return p;

        ADD_FAILURE() << "no parameter " << name;
        return nullptr;
    }

    /** The body of a hosting suite's main(): the tests run with JUCE initialised and in a
        private home, since instances read and write the maker's settings and presets under
        the documents folder. */
    inline int runTestsInPrivateHome (int argc, char** argv, const char* homeName)
    {
        const auto home = TestFolders::makePrivateHome (homeName);

        ::testing::InitGoogleTest (&argc, argv);
        int result = 0;

        {
            const juce::ScopedJuceInitialiser_GUI juce;
            result = RUN_ALL_TESTS();
        }

        home.deleteRecursively();
        return result;
    }
}
