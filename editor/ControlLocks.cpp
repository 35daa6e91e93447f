/*
 * Ties the window's controls to the processor's two lock lists and to randomising. The lists hold
 * parameter names, which forEachControl pairs with each control, knobs before switches.
 * applyLockLists reads the lists into the controls' flags; handleLockChoice and getLockedNames
 * write the flags back.
 */
#include "ControlLocks.h"

using namespace VennacordeTorvex;

namespace
{
    /** Calls `function` with every control (knobs, then switches) and its parameter's name. */
    template <typename Function>
    void forEachControl (const ControlLocks& controls, Function&& function)
    {
        for (const auto& knob : controls.knobs)
            function (*knob.control, getParameterInfo (knob.parameter).name);

        for (const auto& button : controls.switches)
            function (*button.control, getParameterInfo (button.parameter).name);
    }

    template <typename Control>
    Control* find (const std::vector<ControlLocks::Bound<Control>>& controls, ParameterId parameter)
    {
        // A linear search that returns the first control bound to the parameter.
        for (const auto& bound : controls)
            if (bound.parameter == parameter)
                return bound.control;

        return nullptr;
    }

    /** The processor's stored list of one lock (const or not, as the processor). */
    template <typename Processor>
    auto& lockList (Processor& processor, TorvexLock lock)
    {
        // Any lock other than parameter selects the random list.
        return lock == TorvexLock::parameter ? processor.parameterLockList : processor.randomLockList;
    }
}

TorvexKnob* ControlLocks::findKnob (ParameterId parameter) const
{
    return find (knobs, parameter);
}

TorvexButton* ControlLocks::findSwitch (ParameterId parameter) const
{
    return find (switches, parameter);
}

void ControlLocks::applyLockLists (const TorvexProcessor& processor) const
{
    for (auto lock : { TorvexLock::parameter, TorvexLock::random })
    {
        const auto names = lockList (processor, lock).get();

        forEachControl (*this, [&] (TorvexLockable& control, const char* name)
        {
            // This only sets locks; a control missing from a list keeps whatever flag it already
            // has.
            if (names.contains (name))
                control.setLocked (lock, true);
        });
    }
}

juce::StringArray ControlLocks::getLockedNames (TorvexLock lock) const
{
    juce::StringArray names;

    forEachControl (*this, [&] (const TorvexLockable& control, const char* name)
    {
        if (control.isLocked (lock))
            names.add (name);
    });

    return names;
}

void ControlLocks::handleLockChoice (const TorvexLockChoice& choice, TorvexProcessor& processor) const
{
    // Any scope other than thisControl touches every control: lockAll sets the lock, and any other
    // scope clears it.
    if (choice.scope != TorvexLockChoice::Scope::thisControl)
    {
        const auto locked = choice.scope == TorvexLockChoice::Scope::lockAll;
        forEachControl (*this, [&] (TorvexLockable& control, const char*) { control.setLocked (choice.lock, locked); });
    }

    // The list is rebuilt whole from the flags, so it always follows the controls' order.
    lockList (processor, choice.lock).set (getLockedNames (choice.lock));
}

void ControlLocks::randomise (juce::Random& random) const
{
    for (const auto& bound : knobs)
    {
        auto* knob = bound.control;

        // Skipped controls take no draw, so locking one shifts the values that every later control
        // gets from the same random sequence.
        if (knob->randomLocked)
            continue;

        // Whole hundredths from 0.00 to 0.99: nextFloat is below 1, so 1.0 is never drawn.
        knob->setValue (std::floor ((double) random.nextFloat() * 100.0) / 100.0, juce::sendNotificationSync);

        // A label that shows the value rather than the name gets its text refreshed here.
        if (! knob->labelShowsName)
            knob->valueLabel.setText (knob->getTextFromValue (knob->getValue()), juce::dontSendNotification);
    }

    for (const auto& bound : switches)
        if (! bound.control->randomLocked)
            bound.control->setToggleState (random.nextBool(), juce::sendNotificationSync);
}
