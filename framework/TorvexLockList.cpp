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
    names.addTokens (stored, "|", "");
    return names;
}

bool isLeftAloneByPresetLoad (const juce::String& parameterName, const juce::StringArray& parameterLockList)
{
    // The power switch never follows a preset: loading one must not switch the plug-in off.
    return parameterName.removeCharacters (" ") == "Bypass" || parameterLockList.contains (parameterName);
}

} // namespace VennacordeTorvex
