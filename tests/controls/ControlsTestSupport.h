#pragma once

#include "TorvexLockMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// The message loop is driven by hand: modal loops are compiled out of this build, and JUCE's
// own plug-in wrappers pump the queue the same way.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace ControlsTest
{

/** Runs timers, async updates and action messages for about the given time. */
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    do
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        juce::Thread::sleep (2);
    }
    while (juce::Time::getMillisecondCounter() < end);
}

/** Pumps until the condition holds or the timeout passes; returns the condition. The timeout
    only bounds a failing test: it is generous because ctest runs these beside builds and other
    suites on two cores, where a 1 s timer can fire seconds late. */
template <typename Condition>
bool pumpUntil (Condition&& condition, int timeoutMilliseconds = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        pumpMessages (5);
    }

    return true;
}

/** A mouse event on `component` (or coming from `origin`, e.g. a child label) at `position`. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods,
                                    juce::Point<float> position = { 5.0f, 5.0f },
                                    juce::Component* origin = nullptr, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    auto* source = origin != nullptr ? origin : &component;
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             source, source, now, position, now, clicks, false);
}

inline const juce::ModifierKeys left   { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys right  { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys altLeft   { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier };
inline const juce::ModifierKeys shiftLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
inline const juce::ModifierKeys ctrlLeft  { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };

inline juce::MouseWheelDetails wheel (float deltaX, float deltaY)
{
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    return details;
}

/** A menu in one line: "id text" items separated by " | ", "-" for separators,
    "Name{...}" for submenus; "!" marks a disabled item, "*" a ticked one, "@" one with an icon. */
inline juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray parts;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
        {
            parts.add ("-");
            continue;
        }

        if (item.subMenu != nullptr)
        {
            parts.add ((item.isEnabled ? "" : "!") + item.text + "{" + describe (*item.subMenu) + "}");
            continue;
        }

        juce::String text;

        if (! item.isEnabled)   text << "!";
        if (item.isTicked)      text << "*";
        if (item.image != nullptr) text << "@";

        parts.add (text + juce::String (item.itemID) + " " + item.text);
    }

    return parts.joinIntoString (" | ");
}

/** Finds an item (at any depth) by its id. */
inline const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, int itemId)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID == itemId && it.getItem().subMenu == nullptr)
            return &it.getItem();

    return nullptr;
}

/** Collects action messages. */
struct ActionRecorder : public juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override    { messages.add (message); }
    juce::StringArray messages;
};

/** A lock choice in words: "parameter this", "random lock all", "parameter unlock all". */
inline juce::String describe (const VennacordeTorvex::TorvexLockChoice& choice)
{
    using Scope = VennacordeTorvex::TorvexLockChoice::Scope;
    const juce::String lock = choice.lock == VennacordeTorvex::TorvexLock::parameter ? "parameter" : "random";

    switch (choice.scope)
    {
        case Scope::thisControl:    return lock + " this";
        case Scope::lockAll:        return lock + " lock all";
        case Scope::unlockAll:      return lock + " unlock all";
    }

    return lock + " ?";
}

/** Collects the lock choices a control reports, in words. */
struct LockChoiceRecorder
{
    template <typename Control>
    void listenTo (Control& control)
    {
        control.onLockChoice = [this] (const VennacordeTorvex::TorvexLockChoice& choice) { choices.add (describe (choice)); };
    }

    juce::StringArray choices;
};

/** Counts change messages. */
struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override        { ++count; }
    int count = 0;
};

inline juce::Image solidImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

/** A parameter like the product's: -24 to +24 dB with "dB" text. */
inline std::unique_ptr<juce::AudioParameterFloat> makeGainParameter (const juce::String& name = "LowMid Gain")
{
    return std::make_unique<juce::AudioParameterFloat> (name.removeCharacters (" "), name,
                                                        juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f,
                                                        juce::AudioParameterFloatAttributes()
                                                            .withStringFromValueFunction ([] (float value, int)
                                                            {
                                                                return juce::String (value, 1) + " dB";
                                                            }));
}

inline std::unique_ptr<juce::AudioParameterBool> makeSwitchParameter (const juce::String& name = "Low Enable",
                                                                      bool initial = true)
{
    return std::make_unique<juce::AudioParameterBool> (name.removeCharacters (" "), name, initial);
}

} // namespace ControlsTest
