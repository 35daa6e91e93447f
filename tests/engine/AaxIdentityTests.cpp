#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    juce::String fourCharacters (juce::int32 id)
    {
        juce::String text;

        for (int shift = 24; shift >= 0; shift -= 8)
            text += (juce::juce_wchar) ((id >> shift) & 0xff);

        return text;
    }
}

// An AAX host tells the plug-in's variants apart by the IDs JUCE derives from the main bus
// layouts, one variant per layout the processor accepts. Pro Tools sessions store these IDs, so
// they must never change.
TEST (AaxIdentity, OneIdPerAcceptedLayoutAndNoStereoToMono)
{
    QuillmereEQ processor;
    using Set = juce::AudioChannelSet;

    // The layouts the AAX client offers a processor with one input and one output bus.
    const Set candidates[] = { Set::mono(), Set::stereo(), Set::createLCR(), Set::quadraphonic(),
                               Set::create5point1(), Set::create7point1() };

    juce::StringArray native, audioSuite;

    for (const auto& in : candidates)
    {
        for (const auto& out : candidates)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (in);
            layout.outputBuses.add (out);

            if (! processor.checkBusesLayoutSupported (layout))
                continue;

            native.add (fourCharacters (processor.getAAXPluginIDForMainBusConfig (in, out, false)));
            audioSuite.add (fourCharacters (processor.getAAXPluginIDForMainBusConfig (in, out, true)));
        }
    }

    EXPECT_EQ (native, juce::StringArray ("jcbb", "jcbc", "jccc"));
    EXPECT_EQ (audioSuite, juce::StringArray ("jybb", "jybc", "jycc"));
}
