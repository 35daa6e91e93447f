#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include "TestFolders.h"

// JUCE objects such as timers, async updaters and the plug-in's parameters expect a message
// manager; this one lives for the whole test run on the main thread.
int main (int argc, char** argv)
{
    // Constructing a processor reads and writes the maker's settings and preset folders under
    // the user's documents folder: tests must never touch the real ones, nor each other's.
    const auto home = TestFolders::makePrivateHome ("quillmere-test-home");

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
