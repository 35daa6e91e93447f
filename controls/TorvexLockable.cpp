/*
 * Holds a control's two lock flags and its padlock, and turns lock menu choices into flag changes
 * plus a callback. The constructor loads the artwork and adds the padlock to the control, hidden.
 * Every flag access goes through lockedFlag, or the matching ternary, by lock kind.
 */
#include "TorvexLockable.h"

#include "TorvexArtwork.h"

namespace VennacordeTorvex
{

TorvexLockable::TorvexLockable (juce::Component& control)
    : lockImage (TorvexArtwork::getLockImage()),
      lockedMenuIcon (TorvexArtwork::getLockedMenuIcon()),
      unlockedMenuIcon (TorvexArtwork::getUnlockedMenuIcon())
{
    lockIcon.setImage (lockImage);
    // The padlock ignores mouse clicks, so clicks on it reach the control underneath.
    lockIcon.setInterceptsMouseClicks (false, false);
    lockIcon.setBounds (2, 2, 13, 13);
    // addChildComponent adds the padlock without showing it. setLocked shows it later.
    control.addChildComponent (lockIcon);
}

bool TorvexLockable::offersLock (TorvexLock lock) const noexcept
{
    // Any kind other than parameter is treated as the random lock, here and in the two methods
    // below.
    return lock == TorvexLock::parameter ? parameterLockEnabled : randomLockEnabled;
}

bool TorvexLockable::isLocked (TorvexLock lock) const noexcept
{
    return lock == TorvexLock::parameter ? parameterLocked : randomLocked;
}

bool& TorvexLockable::lockedFlag (TorvexLock lock) noexcept
{
    // Returning a reference lets setLocked write either flag through one path.
    return lock == TorvexLock::parameter ? parameterLocked : randomLocked;
}

void TorvexLockable::setLocked (TorvexLock lock, bool shouldBeLocked)
{
    // A lock the control does not offer keeps its flag. applyLockMenuItem still reports such a
    // choice.
    if (! offersLock (lock))
        return;

    lockedFlag (lock) = shouldBeLocked;

    // Only the parameter lock shows on the control; the random lock has no visible sign here.
    if (lock == TorvexLock::parameter)
        lockIcon.setVisible (shouldBeLocked);
}

// Replaces the image and bounds but leaves the padlock's visibility as it is.
void TorvexLockable::setPadlock (const juce::Image& image, juce::Rectangle<int> bounds)
{
    lockImage = image;
    lockIcon.setImage (image);
    lockIcon.setBounds (bounds);
}

void TorvexLockable::addLockSubmenus (juce::PopupMenu& menu) const
{
    // Each submenu appears only when its lock is offered, and it reflects the current flag.
    if (parameterLockEnabled)
        menu.addSubMenu ("Parameter", TorvexLockMenu::makeSubmenu (TorvexLock::parameter, parameterLocked,
                                                                   lockedMenuIcon, unlockedMenuIcon));

    if (randomLockEnabled)
        menu.addSubMenu ("Randomizer", TorvexLockMenu::makeSubmenu (TorvexLock::random, randomLocked,
                                                                    lockedMenuIcon, unlockedMenuIcon));
}

bool TorvexLockable::applyLockMenuItem (int itemId)
{
    const auto choice = TorvexLockMenu::choiceFor (itemId);

    if (! choice.has_value())
        return false;

    // Only Lock and Unlock change this control's flag: the Lock ids set it and the Unlock ids
    // clear it. Lock All and Unlock All are left to the owner through the callback.
    if (choice->scope == TorvexLockChoice::Scope::thisControl)
        setLocked (choice->lock, itemId == TorvexLockMenu::parameterLock || itemId == TorvexLockMenu::randomLock);

    if (onLockChoice)
        onLockChoice (*choice);

    // Returning true means the item was a lock item and has been handled. False tells the caller
    // to handle the id some other way.
    return true;
}

} // namespace VennacordeTorvex
