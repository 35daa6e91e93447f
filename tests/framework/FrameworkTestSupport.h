#pragma once

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace FrameworkTest
{

/** Points the documents folder (and with it the maker's folder) at a fresh, empty folder for
    the lifetime of the object. The test main has already moved HOME and the XDG folders into a
    private place; this gives every test a clean maker folder of its own. */
class ScopedDocumentsFolder
{
public:
    ScopedDocumentsFolder()
        : folder (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                      .getNonexistentChildFile ("documents", {}, false))
    {
        folder.createDirectory();

        if (const auto* old = std::getenv ("XDG_DOCUMENTS_DIR"))
            previous = juce::String::fromUTF8 (old);

        setenv ("XDG_DOCUMENTS_DIR", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedDocumentsFolder()
    {
        if (previous.isNotEmpty())
            setenv ("XDG_DOCUMENTS_DIR", previous.toRawUTF8(), 1);
        else
            unsetenv ("XDG_DOCUMENTS_DIR");

        folder.deleteRecursively();
    }

    juce::File getMakerFolder() const   { return folder.getChildFile ("Vennacorde"); }
    juce::File getPresetsFolder() const { return getMakerFolder().getChildFile ("Presets/QuillmereEQ"); }
    juce::File getSettingsFolder() const { return getMakerFolder().getChildFile ("Settings"); }

    const juce::File folder;

private:
    juce::String previous;
};

inline void writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();

    if (text.isEmpty())
        ASSERT_TRUE (file.deleteFile() && file.create());
    else
        ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
}

/** Every parameter's normalised value, in parameter order. */
inline std::vector<float> values (juce::AudioProcessor& processor)
{
    std::vector<float> result;

    for (auto* parameter : processor.getParameters())
        result.push_back (parameter->getValue());

    return result;
}

inline void expectNear (const std::vector<float>& actual, const std::vector<float>& expected, float tolerance = 1.0e-5f)
{
    ASSERT_EQ (actual.size(), expected.size());

    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], tolerance) << "parameter " << i;
}

/** Sets every parameter to a random normalised value (bool parameters to 0 or 1). */
inline void randomise (juce::AudioProcessor& processor, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->isBoolean() ? (random.nextBool() ? 1.0f : 0.0f) : random.nextFloat();
        parameter->setValueNotifyingHost (value);
    }
}

/** A state document for this product with the given attributes. */
inline juce::String stateDocument (const juce::String& attributes, const juce::String& tag = "QuillmereEQ_SETTINGS")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + tag + " " + attributes + "/>\n";
}

} // namespace FrameworkTest
