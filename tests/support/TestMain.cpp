#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    /** Every test run gets a home of its own: constructing a processor reads and writes the
        maker's settings and preset folders under the user's documents folder, and tests must
        never touch the real ones. */
    juce::File makePrivateHome()
    {
        auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile ("quillmere-test-home-" + juce::String (juce::Time::currentTimeMillis())
                                       + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()));
        home.createDirectory();
        home.getChildFile ("Documents").createDirectory();

        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DOCUMENTS_DIR", home.getChildFile ("Documents").getFullPathName().toRawUTF8(), 1);
        return home;
    }
}

// JUCE objects such as timers, async updaters and the plug-in's parameters expect a message
// manager; this one lives for the whole test run on the main thread.
int main (int argc, char** argv)
{
    const auto home = makePrivateHome();

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
