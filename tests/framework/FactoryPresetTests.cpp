#include "FrameworkTestSupport.h"

#include "TorvexPresetLibrary.h"
#include "TorvexSafeXml.h"

#include <cmath>

using namespace VennacordeTorvex;
using namespace FrameworkTest;

namespace
{
    juce::File getFactoryFolder()
    {
        const auto* sourceDir = std::getenv ("QM_TEST_SOURCE_DIR");

        if (sourceDir == nullptr)
        {
            ADD_FAILURE() << "QM_TEST_SOURCE_DIR is not set (run the suite through ctest)";
            return {};
        }

        return juce::File (juce::String::fromUTF8 (sourceDir)).getChildFile ("resources/presets/Factory");
    }

    juce::Array<juce::File> getFactoryPresets()
    {
        auto files = getFactoryFolder().findChildFiles (juce::File::findFiles, false, TorvexPresetLibrary::fileFilter);
        files.sort();
        return files;
    }
}

TEST (FactoryPresets, EveryPresetIsACompleteStateTree)
{
    const auto presets = getFactoryPresets();
    EXPECT_GE (presets.size(), 12);
    EXPECT_LE (presets.size(), 20);

    ScopedDocumentsFolder documents;
    QuillmereEQ processor;
    const auto expectedNames = [&]
    {
        juce::StringArray names;

        for (auto* p : processor.getParameters())
            names.add (p->getName (50).removeCharacters (" "));

        return names;
    }();

    for (const auto& file : presets)
    {
        const auto tree = readXmlFileSafely (file);
        ASSERT_NE (tree, nullptr) << file.getFileName();
        EXPECT_EQ (tree->getTagName(), "QuillmereEQ_SETTINGS");

        for (const auto& name : expectedNames)
        {
            ASSERT_TRUE (tree->hasAttribute (name)) << file.getFileName() << " " << name;
            const auto value = tree->getDoubleAttribute (name);
            EXPECT_TRUE (value >= 0.0 && value <= 1.0) << file.getFileName() << " " << name;
        }

        EXPECT_EQ (tree->getDoubleAttribute ("Bypass"), 1.0) << file.getFileName();
        EXPECT_TRUE (processor.loadPresetFile (file.getFullPathName())) << file.getFileName();
    }
}

TEST (FactoryPresets, NoiseThroughEveryPresetStaysFiniteAndSane)
{
    ScopedDocumentsFolder documents;
    const auto noise = EngineTest::makeNoise (48000 * 2, 0.25f);
    const auto inputLevel = EngineTest::rms (noise.left, 0, noise.size());

    for (const auto& file : getFactoryPresets())
    {
        auto processor = EngineTest::makeProcessor();
        ASSERT_TRUE (processor->loadPresetFile (file.getFullPathName()));

        const auto output = EngineTest::process (*processor, noise, 512);
        float peak = 0.0f;

        for (const auto* channel : { &output.left, &output.right })
        {
            for (auto sample : *channel)
            {
                ASSERT_TRUE (std::isfinite (sample)) << file.getFileName();
                peak = std::max (peak, std::abs (sample));
            }
        }

        // Skip the first half second: the ramps start from their initial values.
        const auto level = EngineTest::rms (output.left, 24000, output.size());
        const auto gainDb = 20.0 * std::log10 (level / inputLevel);
        EXPECT_GT (gainDb, -24.0) << file.getFileName();
        EXPECT_LT (gainDb, 12.0) << file.getFileName();
        EXPECT_LT (peak, 2.0f) << file.getFileName();
    }
}

TEST (FactoryPresets, InstallingKeepsTheUsersFileOfTheSameName)
{
    ScopedDocumentsFolder documents;
    const auto presetsFolder = documents.getPresetsFolder();
    const auto presets = getFactoryPresets();
    ASSERT_FALSE (presets.isEmpty());

    const auto userVersion = presetsFolder.getChildFile ("Factory").getChildFile (presets[0].getFileName());
    writeText (userVersion, "the user's own edit");

    for (const auto& file : presets)
    {
        juce::MemoryBlock content;
        ASSERT_TRUE (file.loadFileAsData (content));

        const auto result = TorvexPresetLibrary::installPreset (presetsFolder, "Factory/" + file.getFileName(), content);
        EXPECT_EQ (result, file == presets[0] ? TorvexPresetLibrary::InstallResult::keptExisting
                                               : TorvexPresetLibrary::InstallResult::installed);
    }

    EXPECT_EQ (userVersion.loadFileAsString(), "the user's own edit");
    EXPECT_EQ (presetsFolder.getChildFile ("Factory").findChildFiles (juce::File::findFiles, false).size(), presets.size());
    EXPECT_TRUE (presetsFolder.getChildFile ("Factory").getChildFile (presets[1].getFileName()).hasIdenticalContentTo (presets[1]));
}
