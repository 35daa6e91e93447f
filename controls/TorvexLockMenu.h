#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace VennacordeTorvex
{

/** The two locks a control can offer: the parameter lock keeps its value through preset
    changes, the random lock keeps the randomiser away from it. */
enum class TorvexLock
{
    parameter,
    random
};

/** A choice from a control's lock menu, as the control reports it to its owner: its own lock
    was toggled (the control has already taken the change), or every control's lock of that
    kind is to be set or cleared. */
struct TorvexLockChoice
{
    enum class Scope
    {
        thisControl,
        lockAll,
        unlockAll
    };

    TorvexLock lock;
    Scope scope;
};

/** The lock part of the knobs' and buttons' right-click menus: a "Parameter" submenu and a
    "Randomizer" submenu, each with "Lock" or "Unlock" for the control and "Lock All" and
    "Unlock All". */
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

    /** The submenu for one lock: "Unlock" (with the locked icon) while `locked`, else "Lock". */
    static juce::PopupMenu makeSubmenu (TorvexLock lock, bool locked,
                                        const juce::Image& lockedIcon, const juce::Image& unlockedIcon);

    /** The choice an item stands for; nothing for an id that is no lock item. */
    static std::optional<TorvexLockChoice> choiceFor (int itemId);
};

} // namespace VennacordeTorvex
