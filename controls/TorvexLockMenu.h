#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VennacordeTorvex
{

/** The lock part of the knobs' and buttons' right-click menus: a "Parameter" submenu (lock
    against preset changes) and a "Randomizer" submenu (exclude from randomising), with the
    item identifiers and action messages the window listens for. */
struct TorvexLockMenu
{
    enum ItemIds
    {
        randomLock          = 1,
        randomUnlock        = 2,
        randomLockAll       = 3,
        randomUnlockAll     = 4,
        parameterLock       = 5,
        parameterUnlock     = 6,
        parameterLockAll    = 7,
        parameterUnlockAll  = 8
    };

    /** "Parameter" when enabled, then "Randomizer" when enabled, with no separator between. */
    static void addLockSubmenus (juce::PopupMenu& menu,
                                 bool parameterLockEnabled, bool parameterLocked,
                                 bool randomLockEnabled, bool randomLocked,
                                 const juce::Image& lockedIcon, const juce::Image& unlockedIcon);

    /** The action message for one of the ids above; empty for any other id. */
    static juce::String messageFor (int itemId);

    /** Takes a chosen item into a control's flags (a lock the control does not offer stays as
        it is), shows or hides the control's padlock with its parameter lock, and returns the
        item's action message. */
    static juce::String applyChoice (int itemId, bool parameterLockEnabled, bool& parameterLocked,
                                     bool randomLockEnabled, bool& randomLocked, juce::Component& padlock);
};

} // namespace VennacordeTorvex
