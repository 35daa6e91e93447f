#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VennacordeTorvex
{

/** The embedded pictures by their file name in resources/art ("knob_master.png", "logo.svg"),
    decoded once and shared through JUCE's image cache. */
struct TorvexArtwork
{
    /** The picture, or a null image when there is no such resource. */
    static juce::Image getImage (const juce::String& fileName);

    /** A new drawable from an embedded SVG, or null when there is no such resource. */
    static std::unique_ptr<juce::Drawable> getDrawable (const juce::String& fileName);

    /** The 26 x 26 orange padlock of a locked control (shown at 13 x 13). */
    static juce::Image getLockImage();

    /** The light-grey padlocks of the lock menu items (24 x 24 pixels, shown at 12 x 12). */
    static juce::Image getLockedMenuIcon();
    static juce::Image getUnlockedMenuIcon();

    /** A menu icon that shows a double-density picture at half its pixel size, so it stays
        sharp on a high-density screen instead of filling the whole icon column. */
    static std::unique_ptr<juce::Drawable> makeMenuIcon (const juce::Image& image);
};

} // namespace VennacordeTorvex
