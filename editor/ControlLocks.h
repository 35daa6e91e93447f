#pragma once

#include "TorvexButton.h"
#include "TorvexKnob.h"
#include "TorvexProcessor.h"

/** The window's controls that take part in locking and randomising: the eleven knobs in
    layout order, then the switches (the bypass switch first, which is always random-locked and
    never parameter-locked).

    A control's name is its parameter's `getName (50)`, compared exactly with the processor's
    lock lists.
*/
struct ControlLocks
{
    juce::Array<VennacordeTorvex::TorvexKnob*> knobs;
    juce::Array<VennacordeTorvex::TorvexButton*> switches;

    /** Sets the controls' flags from the processor's lists (a control whose lock feature is off
        is left alone) and shows the padlock of each parameter-locked one. Controls start
        unlocked; this runs once, when the window is built. */
    void applyLockLists (const VennacordeTorvex::TorvexProcessor& processor) const;

    /** The names of the locked controls, knobs first, in the controls' order. */
    juce::StringArray getParameterLockedNames() const;
    juce::StringArray getRandomLockedNames() const;

    /** Handles a control's lock choice: sets or clears that lock on every control when the
        choice is for all (the control already took a choice for itself), then stores the
        rebuilt list of that lock in the processor. */
    void handleLockChoice (const VennacordeTorvex::TorvexLockChoice& choice, VennacordeTorvex::TorvexProcessor& processor) const;

    /** Gives every control that is not random-locked a new value from `random`, one draw each
        in order: a knob whole hundredths from 0.00 to 0.99, a switch on or off. Both are set
        with notification, so the window passes them on to the parameters and the host. */
    void randomise (juce::Random& random) const;
};
