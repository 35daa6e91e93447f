#include "ControlLocks.h"

using namespace VennacordeTorvex;

namespace
{
    juce::String nameOf (const juce::AudioProcessorParameter* parameter)
    {
        return parameter != nullptr ? parameter->getName (50) : juce::String();
    }

    /** Calls `function` with every control (knobs, then switches), with its parameter. */
    template <typename Function>
    void forEachControl (const ControlLocks& controls, Function&& function)
    {
        for (auto* knob : controls.knobs)
            function (static_cast<TorvexLockable&> (*knob), knob->parameter);

        for (auto* button : controls.switches)
            function (static_cast<TorvexLockable&> (*button), button->parameter);
    }

    juce::StringArray lockedNames (const ControlLocks& controls, TorvexLock lock)
    {
        juce::StringArray names;

        forEachControl (controls, [&] (const TorvexLockable& control, const juce::AudioProcessorParameter* parameter)
        {
            if (parameter != nullptr && control.isLocked (lock))
                names.add (nameOf (parameter));
        });

        return names;
    }
}

void ControlLocks::applyLockLists (const TorvexProcessor& processor) const
{
    for (auto lock : { TorvexLock::parameter, TorvexLock::random })
    {
        const auto names = (lock == TorvexLock::parameter ? processor.parameterLockList : processor.randomLockList).get();

        forEachControl (*this, [&] (TorvexLockable& control, const juce::AudioProcessorParameter* parameter)
        {
            if (parameter != nullptr && names.contains (nameOf (parameter)))
                control.setLocked (lock, true);
        });
    }
}

juce::StringArray ControlLocks::getParameterLockedNames() const
{
    return lockedNames (*this, TorvexLock::parameter);
}

juce::StringArray ControlLocks::getRandomLockedNames() const
{
    return lockedNames (*this, TorvexLock::random);
}

void ControlLocks::handleLockChoice (const TorvexLockChoice& choice, TorvexProcessor& processor) const
{
    if (choice.scope != TorvexLockChoice::Scope::thisControl)
    {
        const auto locked = choice.scope == TorvexLockChoice::Scope::lockAll;
        forEachControl (*this, [&] (TorvexLockable& control, auto*) { control.setLocked (choice.lock, locked); });
    }

    if (choice.lock == TorvexLock::parameter)
        processor.parameterLockList.set (getParameterLockedNames());
    else
        processor.randomLockList.set (getRandomLockedNames());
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
