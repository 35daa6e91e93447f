#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ArtGen
{

/** A lit (on) or unlit (off) switch plate, 130 x 52 pixels. `offIsGrey` gives the cream pair
    its grey unlit face. */
juce::Image renderSwitchPlate (juce::Colour colour, bool lit, bool offIsGrey);

enum class Icon
{
    arrowUp, arrowDown,         // 42 x 24
    floppy, bin, die,           // 62 x 50
    bell, bars, power           // 40 x 40
};

/** A top-bar icon in its grey (off) or bright (on) state, at its pixel size. */
juce::Image renderIcon (Icon icon, bool on);

/** The 26 x 26 orange closed padlock that marks a locked control. */
juce::Image renderLockIndicator();

/** The light-grey padlock of the lock menu items, closed or open, 24 x 24 pixels (shown at
    12 x 12 points, so it stays sharp on double-density screens). */
juce::Image renderMenuLock (bool closed);

} // namespace ArtGen
