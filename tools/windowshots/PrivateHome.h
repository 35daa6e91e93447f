#pragma once

#include <juce_core/juce_core.h>

namespace WindowShots
{
    /** Gives the process a home of its own under the system's temporary folder: HOME, the XDG
        folders and TMPDIR point into a newly created folder, so the processor and the window
        read and write no real settings, presets or news markers. Call before anything asks
        JUCE for a special folder. Returns the folder (the caller deletes it), or an invalid
        File when it could not be created. */
    juce::File makePrivateHome (const juce::String& prefix);
}
