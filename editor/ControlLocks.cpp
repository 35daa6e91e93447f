#include "ControlLocks.h"

using namespace VennacordeTorvex;

namespace
{
    juce::String nameOf (const juce::AudioProcessorParameter* parameter)
    {
        return parameter != nullptr ? parameter->getName (50) : juce::String();
    }

    /** Calls `function` with every control (knobs, then switches) that has a parameter. */
    template <typename Function>
    void forEachBound (const ControlLocks& controls, Function&& function)
    {
        for (auto* knob : controls.knobs)
            if (knob->parameter != nullptr)
                function (*knob);

        for (auto* button : controls.switches)
            if (button->parameter != nullptr)
                function (*button);
    }

    template <typename Control>
    void setParameterLock (Control& control, bool locked)
    {
        if (! control.parameterLockEnabled)
            return;

        control.parameterLocked = locked;
        control.lockIcon.setVisible (locked);
    }
}

void ControlLocks::applyLockLists (const TorvexProcessor& processor) const
{
    const auto parameterLocks = processor.parameterLockList.get();
    const auto randomLocks = processor.randomLockList.get();

    forEachBound (*this, [&] (auto& control)
    {
        if (parameterLocks.contains (nameOf (control.parameter)))
            setParameterLock (control, true);
    });

    forEachBound (*this, [&] (auto& control)
    {
        if (control.randomLockEnabled && randomLocks.contains (nameOf (control.parameter)))
            control.randomLocked = true;
    });
}

juce::StringArray ControlLocks::getParameterLockedNames() const
{
    juce::StringArray names;
    forEachBound (*this, [&] (auto& control) { if (control.parameterLocked) names.add (nameOf (control.parameter)); });
    return names;
}

juce::StringArray ControlLocks::getRandomLockedNames() const
{
    juce::StringArray names;
    forEachBound (*this, [&] (auto& control) { if (control.randomLocked) names.add (nameOf (control.parameter)); });
    return names;
}

bool ControlLocks::handleLockMessage (const juce::String& message, TorvexProcessor& processor) const
{
    const auto forAll = [this] (auto&& change)
    {
        for (auto* knob : knobs)
            change (*knob);

        for (auto* button : switches)
            change (*button);
    };

    if (message == "LockParameterAll" || message == "unLockParameterAll")
        forAll ([locked = message == "LockParameterAll"] (auto& control) { setParameterLock (control, locked); });
    else if (message == "LockRandomAll" || message == "unLockRandomAll")
        forAll ([locked = message == "LockRandomAll"] (auto& control)
                {
                    if (control.randomLockEnabled)
                        control.randomLocked = locked;
                });
    else if (message != "LockParameterUpdate" && message != "LockRandomUpdate")
        return false;

    if (message.containsIgnoreCase ("Parameter"))
        processor.parameterLockList.set (getParameterLockedNames());
    else
        processor.randomLockList.set (getRandomLockedNames());

    return true;
}

void ControlLocks::randomise (juce::Random& random) const
{
    for (auto* knob : knobs)
    {
        if (knob->randomLocked)
            continue;

        // Whole hundredths from 0.00 to 0.99: nextFloat is below 1, so 1.0 is never drawn.
        knob->setValue (std::floor ((double) random.nextFloat() * 100.0) / 100.0, juce::sendNotificationSync);

        if (! knob->labelShowsName)
            knob->valueLabel.setText (knob->getTextFromValue (knob->getValue()), juce::dontSendNotification);
    }

    for (auto* button : switches)
        if (! button->randomLocked)
            button->setToggleState (random.nextBool(), juce::sendNotificationSync);
}
