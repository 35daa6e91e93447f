#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ArtGen
{

/** The look of one knob strip. Radii are in image pixels of one frame. */
struct KnobStyle
{
    int frameSize = 150;
    float skirtRadius = 52.0f;      // outer edge of the sloped skirt
    float capRadius = 40.0f;        // the flat top
    juce::Colour bodyColour;        // the plastic: near black, or a band colour
    juce::Colour pointerColour;
    float pointerWidth = 6.0f;
    float pointerInner = 14.0f;     // where the painted line starts, from the centre
    float pointerOuter = 49.0f;     // where it ends
    bool metalCentre = false;       // a satin metal insert in the cap (the master knob)
};

/** The knob at one angle (radians, 0 pointing up, clockwise positive). */
juce::Image renderKnobFrame (const KnobStyle& style, float angle);

/** All 129 frames stacked top to bottom, frame 0 at the start of the sweep. */
juce::Image renderKnobStrip (const KnobStyle& style);

KnobStyle largeKnobStyle (juce::Colour pointer);
KnobStyle smallKnobStyle (juce::Colour body);
KnobStyle masterKnobStyle();

} // namespace ArtGen
