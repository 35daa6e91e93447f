/*
 * Converts a lock list between its names and the one "|"-joined string kept in the host state.
 */
#include "TorvexLockList.h"

namespace VennacordeTorvex
{

juce::String joinLockList (const juce::StringArray& names)
{
    return names.joinIntoString ("|");
}

juce::StringArray splitLockList (const juce::String& stored)
{
    juce::StringArray names;
    // With no quote characters given, a quote in a name never shields a "|" from splitting.
    names.addTokens (stored, "|", "");
    return names;
}

} // namespace VennacordeTorvex
