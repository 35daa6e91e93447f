#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// JUCE objects such as timers, async updaters and the plug-in's parameters expect a message
// manager; this one lives for the whole test run on the main thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    return RUN_ALL_TESTS();
}
