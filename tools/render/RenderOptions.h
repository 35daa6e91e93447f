#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace QuillmereRender
{

constexpr juce::int64 defaultSeed = 1;

/** One set-up step, applied to the processor in command-line order before rendering. */
struct SetupStep
{
    enum class Kind { setParameter, loadPreset, loadState };

    Kind kind = Kind::setParameter;
    juce::String target;    // parameter name or ID, or the file for a preset or a state
    float value = 0.0f;     // normalised value for setParameter
};

struct RenderOptions
{
    juce::File input;
    juce::File output;
    std::vector<SetupStep> steps;
    int blockSize = 512;

    /** Seeds the analog drift's random sources, so the same command gives the same file. */
    juce::int64 seed = defaultSeed;
};

struct ParsedCommandLine
{
    RenderOptions options;
    juce::String error;             // empty when the arguments were valid
    bool helpRequested = false;
    bool listRequested = false;     // --list: print the parameters instead of rendering
};

/** Parses the arguments that follow the program name. Relative paths are taken from
    `workingDirectory`. Checks the syntax and ranges only: whether files and parameters exist is
    found out when rendering. */
ParsedCommandLine parseCommandLine (const juce::StringArray& arguments, const juce::File& workingDirectory);

/** Reads a normalised value: a finite number from 0 to 1, surrounding spaces allowed. */
bool parseNormalisedValue (const juce::String& text, float& result);

juce::String getUsageText();

constexpr int maximumBlockSize = 1 << 20;

} // namespace QuillmereRender
