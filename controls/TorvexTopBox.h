#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VennacordeTorvex
{

/** The dark rounded box behind a group of top-bar controls, with a faint lit line along its
    lower edge. */
class TorvexTopBox : public juce::Component
{
public:
    TorvexTopBox() = default;

    void paint (juce::Graphics&) override;

    int cornerRadius = 3;
    juce::Colour fillColour { 0xff1f2020 };
    juce::Colour outlineColour { 0xff000000 };
    juce::Colour lowerEdgeColour { 0xff1f2122 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvexTopBox)
};

/** The unread-news badge: a small red box with the count, drawn only while the count is above
    zero. Clicks pass through to the button beneath. */
class TorvexTopNotificationAmount : public juce::Component
{
public:
    TorvexTopNotificationAmount();

    void paint (juce::Graphics&) override;

    int cornerRadius = 1;
    int amount = 0;
    juce::Colour badgeColour { 0xffe74f47 };
    juce::Colour textColour { 0xfff2f2f2 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvexTopNotificationAmount)
};

} // namespace VennacordeTorvex
