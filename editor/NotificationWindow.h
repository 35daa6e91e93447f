#pragma once

#include "NewsItem.h"
#include "NotificationList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The news panel: a dimming overlay over the whole plug-in window with a small rounded panel
    that hangs below the news button and lists the news in a scrolling column. Entries with a
    link open it when clicked; a click anywhere else closes the panel.

    The owner adds it as a hidden child covering the whole window, sets the anchor and calls
    showItems() when the news button is pressed. Message thread only.
*/
class NotificationWindow : public juce::Component
{
public:
    NotificationWindow();
    ~NotificationWindow() override;

    /** Appends one entry to the list. An entry whose uid names an update gets the download
        icon, the "nonews" placeholder the empty face, anything else the newspaper. */
    void addEntry (const juce::String& head, const juce::String& message,
                   const juce::String& url, const juce::String& uid);

    /** Deletes every entry, last first. */
    void clearEntries();

    /** Rebuilds the list from `items` (or the single "No News Today" entry when there are
        none), sizes the panel for it and fades the overlay in unless it is fully shown.
        Marking the items as seen is left to the owner. */
    void showItems (const juce::Array<VennacordeTorvex::NewsItem>& items);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ComponentAnimator animator;
    juce::Viewport viewport;
    NotificationList list;

    int panelWidth = 300;
    int panelHeight = 72;
    int widthAdjust = 0; // added to the drawn width: the narrower panel has no scroll bar to cover
    int panelX = 1;
    int panelY = 1;

    int clickCount = 0;
    int clicksToClose = 1;

    /** The point the panel hangs from: the panel ends at anchorX and starts 24 pixels below anchorY. */
    int anchorX = 0;
    int anchorY = 0;

    /** Opens an entry's link; returns whether a browser was asked to. */
    std::function<bool (const juce::String& link)> openLink;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationWindow)
};
