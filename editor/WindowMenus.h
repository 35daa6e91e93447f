#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  The main window's two popup menus: the logo menu (the maker's pages) and the more menu
    (window size, copy and paste, about). One callback in the window receives the results of
    both; 0 means nothing was chosen. */
namespace WindowMenus
{
    enum ItemIds
    {
        copyToClipboard     = 777,
        pasteFromClipboard  = 778,
        smallWindow         = 880,
        standardWindow      = 881,
        bigWindow           = 882,
        about               = 2002,
        makerWebsite        = 1000,
        makerTwitter        = 1001,
        makerFacebook       = 1002,
        makerInstagram      = 1003,
        makerYoutube        = 1004
    };

    /** The logo menu: the maker's web address, then the four social pages, each with its icon
        drawn in `iconColour`. */
    juce::PopupMenu createLogoMenu (juce::Colour iconColour);

    /** The address a logo-menu item opens; empty for any other id. */
    juce::String getLinkForItem (int itemId);

    /** Refills the more menu for the current scale, so its size ticks are always right.
        "Get More Plugins!" carries its own action, `openPluginsPage`. */
    void fillMoreMenu (juce::PopupMenu& menu, double windowScale, std::function<void()> openPluginsPage);

    /** The scale a "Window Size" item sets (0.75, 1.0, 1.25), or 0 for any other id. */
    double getScaleForItem (int itemId);

    /** The "Window Size" item ticked at a scale: "Small" below 0.99, "Standard" up to 1.01,
        "Big" above. */
    int getSizeItemForScale (double windowScale);
}
