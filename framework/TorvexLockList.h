#pragma once

#include <juce_core/juce_core.h>

namespace VennacordeTorvex
{

/*  Parameter locks keep a parameter's value when a preset is loaded; random locks keep it out
    of the randomiser. Both are lists of parameter names (as getName (50) gives them, compared
    exactly) stored in the host state as the names joined with "|". */

/** The stored form: the names joined with "|", no escaping; an empty list gives "". */
juce::String joinLockList (const juce::StringArray& names);

/** Splits the stored form at every "|": "" gives an empty list, "a||b" three names of which
    the middle one is empty (and matches no parameter). */
juce::StringArray splitLockList (const juce::String& stored);

} // namespace VennacordeTorvex
