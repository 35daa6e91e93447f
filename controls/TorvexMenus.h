#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace VennacordeTorvex
{

/** How the framework's controls and windows pop up their menus. */
struct TorvexMenus
{
    /** Shows `menu` asynchronously and hands the chosen item (0 for none) to `onResult`,
        unless `owner` has been deleted meanwhile.

        Before the answer, the window holding `owner` is repainted whole. On X11 the area a
        closed menu uncovered is not always painted again (seen with and without a window
        manager, after JUCE's menu windows are destroyed), so the menu's picture stayed on the
        window until something else repainted it. */
    static void showAsync (juce::PopupMenu& menu, const juce::PopupMenu::Options& options, juce::Component& owner,
                           std::function<void (int)> onResult);

    /** A control's right-click menu: handed to `showHook` when one is set (tests watch the
        menu open that way), else shown as showAsync does at the control. A chosen item (never
        0) goes to `onChosen`. */
    static void showControlMenu (juce::PopupMenu& menu, const std::function<void()>& showHook,
                                 juce::Component& control, std::function<void (int)> onChosen);
};

} // namespace VennacordeTorvex
