#pragma once

#include "QuillmereParameters.h"
#include "TorvexButton.h"
#include "TorvexKnob.h"
#include "TorvexProcessor.h"

#include <vector>

/** The window's knobs and switches with the parameters they stand for: the controls that take
    part in locking, randomising and the poll. The knobs come in layout order, then the switches
    (the power switch first, which is always random-locked and never parameter-locked).

    The processor's lock lists name parameters by their names in the parameter table (the
    stored format); the controls are matched to them by their parameter IDs.
*/
struct ControlLocks
{
    template <typename Control>
    struct Bound
    {
        ParameterId parameter;
        Control* control;
    };

    std::vector<Bound<VennacordeTorvex::TorvexKnob>> knobs;
    std::vector<Bound<VennacordeTorvex::TorvexButton>> switches;

    /** The knob or switch of a parameter, or nullptr. */
    VennacordeTorvex::TorvexKnob* findKnob (ParameterId parameter) const;
    VennacordeTorvex::TorvexButton* findSwitch (ParameterId parameter) const;

    /** Sets the controls' flags from the processor's lists (a control whose lock feature is off
        is left alone) and shows the padlock of each parameter-locked one. Controls start
        unlocked; this runs once, when the window is built. */
    void applyLockLists (const VennacordeTorvex::TorvexProcessor& processor) const;

    /** The names of the parameters whose controls have `lock` on, knobs first, in the
        controls' order. */
    juce::StringArray getLockedNames (VennacordeTorvex::TorvexLock lock) const;

    /** Handles a control's lock choice: sets or clears that lock on every control when the
        choice is for all (the control already took a choice for itself), then stores the
        rebuilt list of that lock in the processor. */
    void handleLockChoice (const VennacordeTorvex::TorvexLockChoice& choice, VennacordeTorvex::TorvexProcessor& processor) const;

    /** Gives every control that is not random-locked a new value from `random`, one draw each
        in order: a knob whole hundredths from 0.00 to 0.99, a switch on or off. Both are set
        with notification, so the window passes them on to the parameters and the host. */
    void randomise (juce::Random& random) const;
};
