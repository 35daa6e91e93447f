#include "QuillmereEQ.h"

// The plug-in client calls this once to describe the plug-in and once per instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuillmereEQ();
}
