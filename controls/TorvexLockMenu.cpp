/*
 * Translates between the two lock kinds and the menu item ids. makeSubmenu builds the menu and
 * choiceFor decodes a chosen id. Both go through itemsFor, so the ids a menu shows and the ids it
 * accepts always come from the same table.
 */
#include "TorvexLockMenu.h"

#include "TorvexArtwork.h"

namespace VennacordeTorvex
{

namespace
{
    // These are the four item ids belonging to one lock kind.
    struct LockItems
    {
        int lock, unlock, lockAll, unlockAll;
    };

    constexpr LockItems itemsFor (TorvexLock lock)
    {
        using Menu = TorvexLockMenu;

        // The parameter lock gets ids 5 to 8, and any other kind gets the random ids 1 to 4.
        if (lock == TorvexLock::parameter)
            return { Menu::parameterLock, Menu::parameterUnlock, Menu::parameterLockAll, Menu::parameterUnlockAll };

        return { Menu::randomLock, Menu::randomUnlock, Menu::randomLockAll, Menu::randomUnlockAll };
    }
}

juce::PopupMenu TorvexLockMenu::makeSubmenu (TorvexLock lock, bool locked,
                                             const juce::Image& lockedIcon, const juce::Image& unlockedIcon)
{
    const auto items = itemsFor (lock);
    juce::PopupMenu submenu;
    // The toggle's text, id and icon all follow the current state. When locked, it shows "Unlock"
    // with the unlock id and the locked icon.
    juce::PopupMenu::Item toggle (locked ? "Unlock" : "Lock");
    toggle.itemID = locked ? items.unlock : items.lock;
    toggle.image = TorvexArtwork::makeMenuIcon (locked ? lockedIcon : unlockedIcon);
    submenu.addItem (std::move (toggle));
    submenu.addSeparator();
    submenu.addItem (items.lockAll, "Lock All");
    submenu.addItem (items.unlockAll, "Unlock All");
    return submenu;
}

std::optional<TorvexLockChoice> TorvexLockMenu::choiceFor (int itemId)
{
    using Scope = TorvexLockChoice::Scope;

    // Both kinds are searched. Lock and Unlock both map to thisControl, so the caller tells them
    // apart by the id itself. Any other id, such as 0 from a dismissed menu, gives an empty
    // optional.
    for (auto lock : { TorvexLock::parameter, TorvexLock::random })
    {
        const auto items = itemsFor (lock);

        if (itemId == items.lock || itemId == items.unlock)
            return TorvexLockChoice { lock, Scope::thisControl };

        if (itemId == items.lockAll)
            return TorvexLockChoice { lock, Scope::lockAll };

        if (itemId == items.unlockAll)
            return TorvexLockChoice { lock, Scope::unlockAll };
    }

    return {};
}

} // namespace VennacordeTorvex
