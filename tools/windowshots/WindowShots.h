#pragma once

#include <juce_core/juce_core.h>

/*  Pictures of the real plug-in window, for checking by eye what the user sees: the window at
    every scale between the smallest and the largest the user can choose, once more at double
    pixel density (a high-density screen), the about overlay with and without its bubble, and
    the news panel with one and with three entries.

    Every picture comes from the editor the processor makes (the window, its controls and its
    overlays as the host would show them), snapshotted off screen. The processor has knobs at
    varied values and a few locked controls, so the film strips and the padlocks show.
*/
namespace WindowShots
{
    struct Report
    {
        juce::Array<juce::File> written;
        juce::StringArray failures;
    };

    /** Renders every picture into `folder` (created if needed). Needs JUCE's message manager
        on this thread and the processor's editor maker installed. */
    Report renderAll (const juce::File& folder);
}
