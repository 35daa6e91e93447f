#include "QuillmereEQ.h"
#include "QuillmereEQEditor.h"

// The plug-in client calls this once to describe the plug-in and once per instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    QuillmereEQ::setEditorMaker ([] (QuillmereEQ& processor) -> juce::AudioProcessorEditor*
                                 { return new QuillmereEQEditor (processor); });
    return new QuillmereEQ();
}
