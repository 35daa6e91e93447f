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

} // namespace VennacordeTorvex
