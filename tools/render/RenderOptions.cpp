/*
 * Turns the renderer's arguments into a ParsedCommandLine. Positional arguments collect as the two
 * files, and --set, --preset and --state become set-up steps kept in the order given. --block and
 * --seed are checked as whole numbers with bounds. --help and --list end the parse at once, and
 * the first error found is returned with whatever had been filled so far. It also supplies the
 * usage text.
 */
#include "RenderOptions.h"

#include "QuillmereParameters.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace QuillmereRender
{

bool parseNormalisedValue (const juce::String& text, float& result)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return false;

    // strtod instead of juce::String::getDoubleValue, which reads "0.5abc" as 0.5 and "abc"
    // as 0: a mistyped value must be refused, not set the parameter to 0.
    const auto utf8 = trimmed.toStdString();
    // errno is cleared so that an out-of-range result (ERANGE) from this call can be told apart
    // from a leftover value.
    char* end = nullptr;
    errno = 0;
    const auto value = std::strtod (utf8.c_str(), &end);

    // end must reach the end of the text, so "0.5abc" is refused. isfinite rejects "inf" and
    // "nan", which strtod accepts. The final range test keeps only values from 0 to 1.
    if (errno != 0 || end != utf8.c_str() + utf8.size() || ! std::isfinite (value) || value < 0.0 || value > 1.0)
        return false;

    result = (float) value;
    return true;
}

/** Reads a whole number of at most `maximumDigits` digits, surrounding spaces allowed. */
static bool parseWholeNumber (const juce::String& text, int maximumDigits, juce::int64& result)
{
    const auto trimmed = text.trim();

    // Digits only, so signs are refused. The digit cap keeps the value inside int64: 18 digits
    // stay below about 9.22e18.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > maximumDigits)
        return false;

    result = trimmed.getLargeIntValue();
    return true;
}

static bool parseBlockSize (const juce::String& text, int& result)
{
    juce::int64 value = 0;

    // maximumBlockSize is 1048576, seven digits, so the eight-digit cap only keeps the conversion
    // bounded; the range test does the real limiting.
    if (! parseWholeNumber (text, 8, value) || value < 1 || value > maximumBlockSize)
        return false;

    result = (int) value;
    return true;
}

ParsedCommandLine parseCommandLine (const juce::StringArray& arguments, const juce::File& workingDirectory)
{
    ParsedCommandLine parsed;
    auto& options = parsed.options;
    juce::StringArray files;
    auto optionsEnded = false;

    // Returns a copy of `parsed` with the error set, so options read before the failure come back
    // too; callers check error first.
    const auto fail = [&parsed] (const juce::String& message)
    {
        parsed.error = message;
        return parsed;
    };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // A lone "-" and every argument after "--" are taken as file names; any other argument
        // starting with '-' is an option.
        if (optionsEnded || ! argument.startsWith ("-") || argument == "-")
        {
            files.add (argument);
            continue;
        }

        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }

        // Returns at once, so later arguments are not checked at all, even invalid ones.
        if (argument == "-h" || argument == "--help")
        {
            parsed.helpRequested = true;
            return parsed;
        }

        if (argument == "--list")
        {
            parsed.listRequested = true;
            return parsed;
        }

        // Each of the five options still allowed here takes exactly one value.
        if (argument != "--set" && argument != "--block" && argument != "--seed" && argument != "--preset" && argument != "--state")
            return fail ("unknown option '" + argument + "'");

        if (i + 1 >= arguments.size())
            return fail (argument + " needs a value");

        // Taken as the value even if it starts with '-', and skipped by the loop so it is never
        // read as a file.
        const auto& value = arguments[++i];

        if (argument == "--block")
        {
            if (! parseBlockSize (value, options.blockSize))
                return fail ("--block needs a whole number from 1 to " + juce::String (maximumBlockSize) + ", not '" + value + "'");
        }
        else if (argument == "--seed")
        {
            if (! parseWholeNumber (value, 18, options.seed))
                return fail ("--seed needs a whole number of at most 18 digits, not '" + value + "'");
        }
        else if (argument == "--set")
        {
            // Splits at the first '=', so "A=B=C" gives the value text "B=C", which then fails as
            // a number.
            const auto equals = value.indexOfChar ('=');

            if (equals < 0)
                return fail ("--set needs NAME=VALUE, not '" + value + "'");

            SetupStep step;
            step.kind = SetupStep::Kind::setParameter;
            step.target = value.substring (0, equals).trim();

            if (step.target.isEmpty())
                return fail ("--set needs a parameter name before '=' in '" + value + "'");

            const auto valueText = value.substring (equals + 1);

            // The error shows the trimmed text, which is the text parseNormalisedValue actually
            // read.
            if (! parseNormalisedValue (valueText, step.value))
                return fail ("value for '" + step.target + "' must be a normalised number from 0 to 1, not '" + valueText.trim() + "'");

            options.steps.push_back (step);
        }
        else
        {
            // The path is resolved now against the working directory; whether the file exists is
            // checked only when the step is applied.
            if (value.isEmpty())
                return fail (argument + " needs a file");

            SetupStep step;
            step.kind = argument == "--preset" ? SetupStep::Kind::loadPreset : SetupStep::Kind::loadState;
            step.target = workingDirectory.getChildFile (value).getFullPathName();
            options.steps.push_back (step);
        }
    }

    // Exactly two files; with more, the first extra one (the third) is named.
    if (files.size() != 2)
        return fail (files.size() < 2 ? "needs an input and an output file" : "too many files: '" + files[2] + "'");

    if (files[0].isEmpty() || files[1].isEmpty())
        return fail ("file names must not be empty");

    // Absolute paths stay as given; relative ones are taken from the working directory.
    options.input = workingDirectory.getChildFile (files[0]);
    options.output = workingDirectory.getChildFile (files[1]);
    return parsed;
}

juce::String getUsageText()
{
    // A real parameter's name and ID give the --set line a working example.
    const auto& example = getParameterInfo (ParameterId::lowGain);

    // The GNU layout ("Usage:", then "  or:" lines), which help2man turns into the manual
    // page's synopsis.
    return "Usage: quillmere-render [OPTION]... IN OUT\n"
           "  or:  quillmere-render --list\n"
           "\n"
           "Runs Quillmere EQ offline over IN (WAV, AIFF or FLAC, mono or stereo) and writes OUT in\n"
           "the input's format, bit depth and sample rate, lined up with IN (the plug-in's delay is\n"
           "compensated). It starts from the built-in defaults, not from your \"Init\" preset, and\n"
           "reads or writes no settings: the same command always gives the same file.\n"
           "\n"
           "  --set \"NAME=VALUE\"  set a parameter by name (\"" + juce::String (example.name) + "\") or ID (" + example.idString + ") to a\n"
           "                     normalised value from 0 to 1, the number a host shows\n"
           "  --preset FILE.vcp   load a preset, your Init.vcp included (locks are honoured)\n"
           "  --state FILE        restore a saved plug-in state\n"
           "  --block N           process in blocks of N samples (default 512)\n"
           "  --seed N            seed the analog drift's random sources (default " + juce::String (defaultSeed) + ")\n"
           "  --list              list the parameters: IDs, names, defaults and what 0, 0.5 and 1 mean\n"
           "\n"
           "Set-up options apply in the order given, so a later --set overrides a preset.\n";
}

} // namespace QuillmereRender
