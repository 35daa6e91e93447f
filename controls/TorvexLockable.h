#pragma once

#include "TorvexLockMenu.h"

#include <functional>

namespace VennacordeTorvex
{

/** The lock state a knob and a button share: which locks the control offers, which are on, the
    padlock it shows while its parameter lock is on, and the lock submenus of its right-click
    menu. A control inherits it next to its component class and hands itself to the
    constructor, which adds the padlock to it, hidden.

    A choice from the lock submenus changes the control's own lock when the control offers it
    and is always reported through `onLockChoice`; the owner keeps the lock lists.
*/
class TorvexLockable
{
public:
    explicit TorvexLockable (juce::Component& control);

    bool parameterLockEnabled = false, parameterLocked = false;
    bool randomLockEnabled = false, randomLocked = false;

    juce::ImageComponent lockIcon;
    juce::Image lockImage;
    juce::Image lockedMenuIcon, unlockedMenuIcon;

    /** Told every lock choice, after the control took it. */
    std::function<void (const TorvexLockChoice&)> onLockChoice;

    bool offersLock (TorvexLock lock) const noexcept;
    bool isLocked (TorvexLock lock) const noexcept;

    /** Sets a lock the control offers (one it does not offer stays as it is); the padlock
        shows while the parameter lock is on. */
    void setLocked (TorvexLock lock, bool shouldBeLocked);

    /** Shows `image` as the padlock, at `bounds` in the control. */
    void setPadlock (const juce::Image& image, juce::Rectangle<int> bounds);

    /** Adds "Parameter" when that lock is offered, then "Randomizer" when that one is, with no
        separator between. */
    void addLockSubmenus (juce::PopupMenu& menu) const;

    /** Takes a chosen menu item: a lock item is applied and reported; returns false for any
        other item. */
    bool applyLockMenuItem (int itemId);

protected:
    ~TorvexLockable() = default;

private:
    bool& lockedFlag (TorvexLock lock) noexcept;
};

} // namespace VennacordeTorvex
