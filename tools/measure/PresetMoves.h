#pragma once

#include "LevelMeasures.h"

#include <optional>
#include <vector>

namespace QuillmereMeasure
{

/** What a factory preset is for and what it is meant to do to pink noise: one line of
    resources/presets/factory-moves.txt,

        name | job | level allowance in dB | moves

    where the moves are octave bands with their intended change in dB ("125 -3, 4k +2.5"); a
    band not named is meant to stay at 0 dB. */
struct PresetMoves
{
    juce::String name;
    juce::String job;
    double levelAllowance = 1.0;
    BandLevels moves {};
    juce::StringArray namedBands;   // the bands the line names, in its order, for display
};

/** A measured band may miss its intended move by this much either way. */
constexpr double bandTolerance = 1.5;

/** Reads the moves file's text: blank lines and lines starting with '#' are skipped. On a
    malformed line returns a failed result naming the line and leaves `result` incomplete. */
juce::Result parseMoves (const juce::String& text, std::vector<PresetMoves>& result);

/** The entry for the preset of that name, or nullptr. */
const PresetMoves* findMoves (const std::vector<PresetMoves>& moves, const juce::String& name);

/** The intended moves as text, "125 -3, 4k +2.5", or "none". */
juce::String describeMoves (const PresetMoves& moves);

/** A decibel figure with its sign and one decimal: "+1.5", "-0.3", "0.0". */
juce::String formatDecibels (double decibels);

/** One sentence for each way the measured change departs from the intended moves: a band further
    than bandTolerance from its move or, for a band meant to move, one that moves the other way
    or not at all; a loudness change (on pink noise, and on the demo
    signal when measured) beyond the preset's allowance. Empty when the preset does what it
    should. */
juce::StringArray findDepartures (const PresetMoves& moves, const Levels& changeOnPinkNoise,
                                  const std::optional<Levels>& changeOnDemo = std::nullopt);

} // namespace QuillmereMeasure
