#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ArtGen
{

/** The panel face behind every control, 1440 x 692 pixels (the 720 x 346 window at twice its
    size): the top bar, five panels with a dark title strip each, and the recesses and scales
    under the knobs and switches of the window's layout. */
juce::Image renderBackground();

} // namespace ArtGen
