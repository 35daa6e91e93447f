#include "PresetClipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace PresetClipboard
{

void copyStateToClipboard (VennacordeTorvex::TorvexProcessor& processor)
{
    juce::SystemClipboard::copyTextToClipboard (processor.getStateText());

   #if JUCE_LINUX || JUCE_BSD
    // JUCE takes the X selection without flushing the connection, so another program asking
    // for the clipboard may still see the previous owner. Reading it back talks to the X
    // server and flushes the request.
    juce::SystemClipboard::getTextFromClipboard();
   #endif
}

bool pasteStateFromClipboard (VennacordeTorvex::TorvexProcessor& processor)
{
    return processor.loadStateText (juce::SystemClipboard::getTextFromClipboard());
}

} // namespace PresetClipboard
