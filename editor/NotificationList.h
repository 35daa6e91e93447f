#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The column of news entries inside the news panel's viewport. It owns its entries and draws
    nothing itself; the news panel (NotificationWindow) builds and clears them. */
class NotificationList : public juce::Component
{
public:
    /** One news item: an icon, the title in bold above the message, and a separator line under
        every entry but the last. An entry with a link opens it when clicked. */
    class NotificationEntry : public juce::Component
    {
    public:
        NotificationEntry() = default;

        /** True when `link` is an actual address rather than the "no link" markers "" and "#". */
        static bool isLink (const juce::String& link);

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        bool isLast = true;
        bool isHovered = false;
        juce::AttributedString text;
        juce::String url;
        std::unique_ptr<juce::Drawable> icon;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationEntry)
    };

    static constexpr int entryHeight = 64;

    NotificationList();

    /** Keeps every entry as wide as the list. */
    void resized() override;

    juce::OwnedArray<NotificationEntry> entries;

    /** Opens an entry's link; returns whether a browser was asked to. The news panel routes
        it through its own opener. */
    std::function<bool (const juce::String& link)> openLink;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationList)
};
