#include "TorvexProcessor.h"

namespace VennacordeTorvex
{

void TorvexProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void TorvexProcessor::setStateInformation (const void*, int)
{
}

std::unique_ptr<juce::XmlElement> TorvexProcessor::buildStateTree()
{
    return {};
}

void TorvexProcessor::loadStateTree (const juce::XmlElement*, bool)
{
}

void TorvexProcessor::loadPresetFile (const juce::String& path)
{
    currentPreset = path;
}

} // namespace VennacordeTorvex
