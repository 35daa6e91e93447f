/*
 * Pops up menus asynchronously and passes the result on only while the asking component still
 * exists; showControlMenu either defers to a test hook or drops a dismissal (result 0) before
 * using showAsync.
 */
#include "TorvexMenus.h"

namespace VennacordeTorvex
{

void TorvexMenus::showAsync (juce::PopupMenu& menu, const juce::PopupMenu::Options& options, juce::Component& owner,
                             std::function<void (int)> onResult)
{
    menu.showMenuAsync (options, [safeOwner = juce::Component::SafePointer<juce::Component> (&owner),
                                  onResult = std::move (onResult)] (int result)
    {
        if (safeOwner == nullptr)
            return;

        safeOwner->getTopLevelComponent()->repaint();
        onResult (result);
    });
}

void TorvexMenus::showControlMenu (juce::PopupMenu& menu, const std::function<void()>& showHook,
                                   juce::Component& control, std::function<void (int)> onChosen)
{
    if (showHook)
    {
        showHook();
        // Nothing is shown on this path and onChosen is never called.
        return;
    }

    showAsync (menu, {}, control, [onChosen = std::move (onChosen)] (int result)
    {
        if (result != 0)
            onChosen (result);
    });
}

} // namespace VennacordeTorvex
