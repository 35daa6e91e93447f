#include "QuillmereEQ.h"
#include "QuillmereEQEditor.h"
#include "WindowArt.h"

// The plug-in client calls this once to describe the plug-in and once per instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    QuillmereEQ::setEditorMaker ([] (QuillmereEQ& processor) -> juce::AudioProcessorEditor*
                                 { return new QuillmereEQEditor (processor); });

    auto* processor = new QuillmereEQ();
    processor->windowResources = WindowArt::keepDecoded();
    return processor;
}
