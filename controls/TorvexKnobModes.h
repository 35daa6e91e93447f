#pragma once

#include "TorvexKnob.h"

namespace VennacordeTorvex
{

/** One of the knob's display modes: what the mode adds when the knob is set up, placed and
    touched. TorvexKnob's handlers do what every mode shares and call these at fixed points;
    each mode is one class in TorvexKnobModes.cpp, and TorvexKnob::mode() picks the one for
    `displayMode`. Without an override a mode shows nothing. */
class TorvexKnob::ModeBehaviour
{
public:
    virtual ~ModeBehaviour() = default;

    /** Whether set-up turns on the menu features (value editor, locks). */
    virtual bool offersMenu() const { return true; }

    /** The end of set-up: shows or hides the value label, then places the knob. */
    virtual void setUp (TorvexKnob& knob, int x, int y) const
    {
        knob.valueLabel.setVisible (false);
        knob.labelHeight = 0.0f;
        knob.placeAt (x, y, 0.0f, 0.0f, knob.labelHeight);
    }

    /** The knob is as large as a frame of the strip drawn at its image scale. */
    virtual void place (TorvexKnob& knob, int x, int y, float /*extraWidth*/, float /*labelX*/, float /*labelHeight*/) const
    {
        const auto scale = (float) juce::jmax (1, knob.imageScale);
        knob.setBounds (x, y, juce::roundToInt ((float) knob.frameWidth / scale), juce::roundToInt ((float) knob.frameHeight / scale));
    }

    virtual void mouseEntered (TorvexKnob&) const {}
    virtual void mouseLeft (TorvexKnob&) const {}

    /** A press the slider takes (not an alt-, shift- or right-click). */
    virtual void pressed (TorvexKnob&) const {}
    virtual void dragged (TorvexKnob&, const juce::MouseEvent&) const {}
    virtual void released (TorvexKnob&) const {}
    virtual void doubleClicked (TorvexKnob&) const {}

    /** Before and after the wheel turns the knob. */
    virtual void wheelStarting (TorvexKnob&) const {}
    virtual void wheelTurned (TorvexKnob&) const {}
};

} // namespace VennacordeTorvex
