#pragma once

#include <juce_core/juce_core.h>

/*  JUCE's LV2 client describes the plug-in as a generic lv2:Plugin and every parameter as a plain
    float. A generic host (Ardour's generic controls, jalv) then shows switches as numbers and
    sweeps a frequency linearly from 20 Hz to 20 kHz, and does not file the plug-in under
    equalisers. The build asks the plug-in itself to write its description (JUCE's
    juce_lv2_helper), and the plug-in then completes JUCE's text from its parameter table.
*/
namespace Lv2Description
{
    /** Marks the plug-in as an lv2:EQPlugin; each switch's range becomes atom:Bool, each
        logarithmically mapped parameter gets pprop:logarithmic and each one in hertz
        units:hz. Fails, naming what was missing, when JUCE's text lacks a parameter or the
        parts that are changed. */
    juce::Result complete (juce::String& dspTtl);

    /** Completes the dsp.ttl beside the plug-in's library, which JUCE has just written. */
    juce::Result completeFileBeside (const juce::File& library);
}
