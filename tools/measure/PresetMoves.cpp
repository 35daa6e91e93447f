/*
 * Reads the preset moves text into PresetMoves entries, finds an entry by name, formats entries
 * and decibel figures as text, and compares a measured change with what an entry intends.
 * parseMoves walks the text line by line and gives each real line to parseLine, which fills one
 * entry field by field; the first failure ends the parse with its line number. findDepartures
 * first checks every octave band of the pink-noise change, for its distance from the intended move
 * and for its direction. It then checks the loudness change on pink noise, and on the demo signal
 * when there is one, against the entry's allowance.
 */
#include "PresetMoves.h"

#include <cmath>

namespace QuillmereMeasure
{

namespace
{
    /** A signed or unsigned decimal number filling the whole text. */
    std::optional<double> parseNumber (const juce::String& text)
    {
        // Allows only sign, point and digit characters, a sign only as the first character, and at
        // least one digit, so "-3" passes while "3-", "+" and "." are refused.
        const auto trimmed = text.trim();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("+-.0123456789")
            || trimmed.lastIndexOfAnyOf ("+-") > 0 || trimmed.indexOfAnyOf ("0123456789") < 0)
            return std::nullopt;

        return trimmed.getDoubleValue();
    }

    juce::Result parseLine (const juce::String& line, PresetMoves& entry)
    {
        // Splits on '|' with no quote characters, so a '|' inside a name always changes the field
        // count.
        const auto fields = juce::StringArray::fromTokens (line, "|", {});

        // Exactly four fields are needed; a fifth, even an empty one after a trailing '|', is
        // refused.
        if (fields.size() != 4)
            return juce::Result::fail ("expected four fields separated by '|' (name, job, level allowance, moves)");

        entry.name = fields[0].trim();
        entry.job = fields[1].trim();

        if (entry.name.isEmpty() || entry.job.isEmpty())
            return juce::Result::fail ("the name and the job must not be empty");

        const auto allowance = parseNumber (fields[2]);

        // Both a field that is not a number and zero are refused; the allowance is later compared
        // with the absolute loudness change.
        if (! allowance || *allowance <= 0.0)
            return juce::Result::fail ("the level allowance must be a positive number of dB");

        entry.levelAllowance = *allowance;

        // An empty moves field leaves every band at the default 0 dB and namedBands empty, which
        // describeMoves shows as "none".
        if (fields[3].trim().isEmpty())
            return juce::Result::ok();

        for (const auto& move : juce::StringArray::fromTokens (fields[3], ",", {}))
        {
            // Runs of spaces give empty tokens, and those are removed, so "125   -3" still yields
            // exactly two parts.
            auto parts = juce::StringArray::fromTokens (move.trim(), " ", {});
            parts.removeEmptyStrings();
            const auto band = findOctaveBand (parts[0]);
            // Any count other than two parts counts as a bad move, so "4k + 2.5" (three parts)
            // fails.
            const auto decibels = parts.size() == 2 ? parseNumber (parts[1]) : std::nullopt;

            if (band < 0 || ! decibels)
                return juce::Result::fail ("'" + move.trim() + "' is not a band (31, 63, ... 16k) and a change in dB");

            // Compares the band names as the line spells them, not their band index.
            if (entry.namedBands.contains (parts[0]))
                return juce::Result::fail ("band " + parts[0] + " is named twice");

            entry.moves[(size_t) band] = *decibels;
            // The order of the line is kept for describeMoves.
            entry.namedBands.add (parts[0]);
        }

        return juce::Result::ok();
    }
}

juce::Result parseMoves (const juce::String& text, std::vector<PresetMoves>& result)
{
    const auto lines = juce::StringArray::fromLines (text);

    // index + 1 counts skipped blank and comment lines too, so the number in an error matches the
    // line in the file.
    for (int index = 0; index < lines.size(); ++index)
    {
        const auto line = lines[index].trim();

        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        // A fresh entry for each line, so bands not named on this line stay at 0 dB.
        PresetMoves entry;

        if (auto parsed = parseLine (line, entry); parsed.failed())
            return juce::Result::fail ("line " + juce::String (index + 1) + ": " + parsed.getErrorMessage());

        // Entries already in `result` before the call also count, because the vector is never
        // cleared here; a duplicate is not added.
        if (findMoves (result, entry.name) != nullptr)
            return juce::Result::fail ("line " + juce::String (index + 1) + ": " + entry.name + " is listed twice");

        result.push_back (entry);
    }

    return juce::Result::ok();
}

const PresetMoves* findMoves (const std::vector<PresetMoves>& moves, const juce::String& name)
{
    for (const auto& entry : moves)
        if (entry.name == name)
            return &entry;

    return nullptr;
}

juce::String formatDecibels (double decibels)
{
    // Rounds to one decimal first, so 1.46 becomes 1.5 and prints as "+1.5".
    const auto rounded = std::round (decibels * 10.0) / 10.0;

    // A value such as -0.04 rounds to -0.0, which compares equal to 0.0 and so prints as "0.0"
    // instead of "-0.0".
    if (rounded == 0.0)
        return "0.0";

    return (rounded > 0.0 ? "+" : "") + juce::String (rounded, 1);
}

juce::String describeMoves (const PresetMoves& moves)
{
    juce::StringArray parts;

    for (const auto& name : moves.namedBands)
    {
        // The value has no fixed decimals: 2.5 prints as "+2.5" and -3 as "-3". A negative number
        // carries its own sign.
        const auto value = moves.moves[(size_t) findOctaveBand (name)];
        parts.add (name + " " + (value > 0.0 ? "+" : "") + juce::String (value));
    }

    return parts.isEmpty() ? "none" : parts.joinIntoString (", ");
}

juce::StringArray findDepartures (const PresetMoves& moves, const Levels& changeOnPinkNoise, const std::optional<Levels>& changeOnDemo)
{
    juce::StringArray departures;

    for (int band = 0; band < numOctaveBands; ++band)
    {
        const auto intended = moves.moves[(size_t) band];
        const auto measured = changeOnPinkNoise.bands[(size_t) band];

        // A small intended move fits the tolerance either way round, so its direction is
        // checked as well.
        const auto wrongWay = (intended > 0.0 && ! (measured > 0.0)) || (intended < 0.0 && ! (measured < 0.0));

        // The negated <= also counts a NaN measurement as a departure. For example, an intended +1
        // measured at -0.3 is within 1.5 dB but goes the wrong way, so it is reported. A band
        // meant to stay at 0 is checked for distance only.
        if (wrongWay || ! (std::abs (measured - intended) <= bandTolerance))
            departures.add (moves.name + ": " + octaveBandNames[(size_t) band] + " band " + formatDecibels (measured)
                            + " dB, meant to be " + formatDecibels (intended) + " dB +-" + juce::String (bandTolerance, 1));
    }

    const auto checkLoudness = [&] (const Levels& change, const char* signal)
    {
        // Negated for the same reason, so a NaN loudness is reported instead of passing.
        if (! (std::abs (change.loudness) <= moves.levelAllowance))
            departures.add (moves.name + ": loudness on " + signal + " " + formatDecibels (change.loudness)
                            + " dB, allowed +-" + juce::String (moves.levelAllowance, 1));
    };

    checkLoudness (changeOnPinkNoise, "pink noise");

    if (changeOnDemo)
        checkLoudness (*changeOnDemo, "the demo signal");

    return departures;
}

} // namespace QuillmereMeasure
