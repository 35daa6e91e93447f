#include "TorvexLockMenu.h"

#include "TorvexArtwork.h"

namespace VennacordeTorvex
{

namespace
{
    juce::PopupMenu makeSubmenu (bool locked, int lockId, int unlockId, int lockAllId, int unlockAllId,
                                 const juce::Image& lockedIcon, const juce::Image& unlockedIcon)
    {
        juce::PopupMenu submenu;
        juce::PopupMenu::Item toggle (locked ? "Unlock" : "Lock");
        toggle.itemID = locked ? unlockId : lockId;
        toggle.image = TorvexArtwork::makeMenuIcon (locked ? lockedIcon : unlockedIcon);
        submenu.addItem (std::move (toggle));
        submenu.addSeparator();
        submenu.addItem (lockAllId, "Lock All");
        submenu.addItem (unlockAllId, "Unlock All");
        return submenu;
    }
}

void TorvexLockMenu::addLockSubmenus (juce::PopupMenu& menu,
                                      bool parameterLockEnabled, bool parameterLocked,
                                      bool randomLockEnabled, bool randomLocked,
                                      const juce::Image& lockedIcon, const juce::Image& unlockedIcon)
{
    if (parameterLockEnabled)
        menu.addSubMenu ("Parameter", makeSubmenu (parameterLocked, parameterLock, parameterUnlock,
                                                   parameterLockAll, parameterUnlockAll, lockedIcon, unlockedIcon));

    if (randomLockEnabled)
        menu.addSubMenu ("Randomizer", makeSubmenu (randomLocked, randomLock, randomUnlock,
                                                    randomLockAll, randomUnlockAll, lockedIcon, unlockedIcon));
}

juce::String TorvexLockMenu::messageFor (int itemId)
{
    switch (itemId)
    {
        case randomLock:
        case randomUnlock:          return "LockRandomUpdate";
        case randomLockAll:         return "LockRandomAll";
        case randomUnlockAll:       return "unLockRandomAll";
        case parameterLock:
        case parameterUnlock:       return "LockParameterUpdate";
        case parameterLockAll:      return "LockParameterAll";
        case parameterUnlockAll:    return "unLockParameterAll";
        default:                    break;
    }

    return {};
}

juce::String TorvexLockMenu::applyChoice (int itemId, bool parameterLockEnabled, bool& parameterLocked,
                                          bool randomLockEnabled, bool& randomLocked, juce::Component& padlock)
{
    if ((itemId == parameterLock || itemId == parameterUnlock) && parameterLockEnabled)
    {
        parameterLocked = itemId == parameterLock;
        padlock.setVisible (parameterLocked);
    }
    else if ((itemId == randomLock || itemId == randomUnlock) && randomLockEnabled)
    {
        randomLocked = itemId == randomLock;
    }

    return messageFor (itemId);
}

} // namespace VennacordeTorvex
