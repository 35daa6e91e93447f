#pragma once

#include <juce_core/juce_core.h>

/*  Folders for tests that run as many processes at once (ctest -j): every name is created
    atomically (mkdtemp), so two processes can never pick the same folder, and nothing is
    ever merely found free. */
namespace TestFolders
{
    /** A new, empty folder named `prefix` plus a unique suffix inside `parent` (by default the
        temporary folder, which the test main makes private to the process). */
    juce::File createUniqueFolder (const juce::String& prefix,
                                   const juce::File& parent = juce::File::getSpecialLocation (juce::File::tempDirectory));

    /** Gives the process a home of its own, created under the system's temporary folder:
        HOME, the XDG folders and TMPDIR all point into it, so settings, presets and
        temporary files of one test process never meet another's. Call first thing in main,
        before anything asks JUCE for a special folder. */
    juce::File makePrivateHome (const juce::String& prefix);
}
