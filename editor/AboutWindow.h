#pragma once

#include "TorvexBubble.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The about overlay: dims the whole plug-in window and shows, in a small rounded panel in its
    middle, the maker's logo, the product name, the version and build, the credits and the
    copyright line.

    The first click outside the logo closes it. Clicks on the logo are counted, and at certain
    counts a bubble appears over the product name and changes its text; a click on the bubble
    only hides the bubble.

    The owner adds it as a hidden child covering the whole window and calls open(). Message
    thread only.
*/
class AboutWindow : public juce::Component
{
public:
    AboutWindow();
    ~AboutWindow() override;

    /** Lays the panel out, fades the overlay in (unless it is already fully shown) and starts
        a new visit: no clicks counted, the bubble hidden. */
    void open();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Recreated by every layout, in the label colour; it ignores clicks so the window counts them. */
    std::unique_ptr<juce::Drawable> logo;

    juce::Label productNameLabel;
    juce::Label versionLabel;
    juce::Label codeTitleLabel, codeCreditLabel;
    juce::Label designTitleLabel, designCreditLabel;
    juce::Label copyrightLabel;

    VennacordeTorvex::TorvexBubble bubble { 0.99f };
    juce::ComponentAnimator animator;

    int panelWidth = 240;
    int panelHeight = 258;
    int panelX = 1;
    int panelY = 1;

    int outsideClickCount = 0;
    int outsideClickLimit = 1;
    int logoClickCount = 0;

private:
    bool isInLogoArea (juce::Point<int> position) const;
    void countLogoClick();
    void close();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
