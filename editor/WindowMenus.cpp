/*
 * Builds the window's two menus and translates between item ids and what they stand for.
 * getLinkForItem and getScaleForItem turn a chosen id back into an address or a scale.
 * getSizeItemForScale goes the other way, so fillMoreMenu can tick the current size. The menus
 * carry only ids, and what a choice does is left to the caller, except for the plugins item, whose
 * action travels with it.
 */
#include "WindowMenus.h"

#include "MakerLinks.h"
#include "TorvexArtwork.h"

using VennacordeTorvex::TorvexArtwork;

namespace WindowMenus
{

namespace
{
    std::unique_ptr<juce::Drawable> makeIcon (const char* svg, juce::Colour colour)
    {
        // A missing picture gives a null drawable, and the item is then added without an image
        // rather than failing.
        auto icon = TorvexArtwork::getDrawable (svg);

        // Only the black parts are recoloured; any other colour in the SVG keeps its own.
        if (icon != nullptr)
            icon->replaceColour (juce::Colours::black, colour);

        return icon;
    }

    juce::PopupMenu::Item item (int itemId, const juce::String& text, std::unique_ptr<juce::Drawable> icon = {})
    {
        juce::PopupMenu::Item result (text);
        result.itemID = itemId;
        result.image = std::move (icon);
        return result;
    }
}

juce::PopupMenu createLogoMenu (juce::Colour iconColour)
{
    juce::PopupMenu menu;
    menu.addItem (item (makerWebsite, juce::URL (MakerLinks::website).getDomain(), makeIcon ("logo.svg", iconColour)));
    menu.addSeparator();
    menu.addItem (item (makerInstagram, "Visit our Instagram", makeIcon ("social_instagram.svg", iconColour)));
    menu.addItem (item (makerTwitter, "Visit our Twitter", makeIcon ("social_twitter.svg", iconColour)));
    menu.addItem (item (makerFacebook, "Visit our Facebook", makeIcon ("social_facebook.svg", iconColour)));
    menu.addItem (item (makerYoutube, "Visit our Youtube", makeIcon ("social_youtube.svg", iconColour)));
    return menu;
}

juce::String getLinkForItem (int itemId)
{
    switch (itemId)
    {
        case makerWebsite:   return MakerLinks::website;
        case makerTwitter:   return MakerLinks::twitter;
        case makerFacebook:  return MakerLinks::facebook;
        case makerInstagram: return MakerLinks::instagram;
        case makerYoutube:   return MakerLinks::youtube;
        default:             return {};
    }
}

void fillMoreMenu (juce::PopupMenu& menu, double windowScale, std::function<void()> openPluginsPage)
{
    // The same menu object is refilled before each showing; without clearing, every opening would
    // append another copy of all the items.
    menu.clear();
    menu.addItem ("Get More Plugins!", std::move (openPluginsPage));
    menu.addSeparator();

    const auto ticked = getSizeItemForScale (windowScale);
    juce::PopupMenu sizes;
    sizes.addItem (smallWindow, "Small", true, ticked == smallWindow);
    sizes.addItem (standardWindow, "Standard", true, ticked == standardWindow);
    sizes.addItem (bigWindow, "Big", true, ticked == bigWindow);
    menu.addSubMenu ("Window Size", sizes);

    juce::PopupMenu copyPaste;
    copyPaste.addItem (copyToClipboard, "Copy to Clipboard");
    copyPaste.addItem (pasteFromClipboard, "Paste from Clipboard");
    menu.addSubMenu ("Preset Copy/Paste", copyPaste);

    menu.addSeparator();
    menu.addItem (about, "About");
}

double getScaleForItem (int itemId)
{
    switch (itemId)
    {
        case smallWindow:    return 0.75;
        case standardWindow: return 1.0;
        case bigWindow:      return 1.25;
        default:             return 0.0;
    }
}

int getSizeItemForScale (double windowScale)
{
    // The 0.01 band on either side of 1.0 absorbs rounding: 0.995 and 1.005 both tick Standard,
    // 0.75 ticks Small and 1.25 ticks Big, so each scale from getScaleForItem ticks its own item.
    if (windowScale < 0.99)
        return smallWindow;

    return windowScale <= 1.01 ? standardWindow : bigWindow;
}

} // namespace WindowMenus
