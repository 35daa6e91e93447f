/*
 * Builds and shows the news overlay. showItems clears the list, adds one entry per item through
 * addEntry (or a placeholder when there are none), picks the panel's height and drawn width from
 * the entry count, lays out the viewport through resized and fades the overlay in. addEntry stacks
 * each entry one entry height below the previous one and takes the isLast mark from the one before
 * it. paint dims the whole window and draws the rounded panel, and mouseDown counts clicks and
 * hides the overlay once clicksToClose is reached.
 */
#include "NotificationWindow.h"

#include "LinkOpener.h"
#include "TorvexArtwork.h"
#include "TorvexLookAndFeel.h"

using namespace VennacordeTorvex;

namespace
{
    constexpr int fadeMilliseconds = 50;
    constexpr int scrollBarThickness = 12;

    // The checks run in order and match anywhere in the uid, ignoring case: "AppUpdate-3" gets
    // news_update.svg, and a uid holding both words gets the update icon.
    juce::String iconFileFor (const juce::String& uid)
    {
        if (uid.containsIgnoreCase ("update"))
            return "news_update.svg";

        if (uid.containsIgnoreCase ("nonews"))
            return "news_empty.svg";

        return "news_item.svg";
    }
}

NotificationWindow::NotificationWindow()
    : openLink (LinkOpener::openWebLink)
{
    setAlwaysOnTop (true);
    setVisible (false);

    // the entries reach the browser through the panel, so the panel's opener is the one used
    list.openLink = [this] (const juce::String& link)
    {
        // With the panel's opener cleared, a click reports that no browser was asked instead of
        // calling an empty function.
        return openLink != nullptr && openLink (link);
    };
}

NotificationWindow::~NotificationWindow()
{
    animator.cancelAllAnimations (false);
    // The list is a member, so the viewport lets go of it without deleting it.
    viewport.setViewedComponent (nullptr, false);
}

void NotificationWindow::addEntry (const juce::String& head, const juce::String& message,
                                   const juce::String& url, const juce::String& uid)
{
    auto* entry = list.entries.add (std::make_unique<NotificationList::NotificationEntry>());
    const auto count = list.entries.size();

    list.addAndMakeVisible (*entry);
    // The new entry goes below the earlier ones: the third is placed at y = 2 * 64 = 128.
    entry->setBounds (0, (count - 1) * NotificationList::entryHeight, list.getWidth(), NotificationList::entryHeight);

    const auto textColour = findColour (TorvexLookAndFeel::panelTextColourId);
    // Both parts end in a newline, so the message always starts on the line under the bold title.
    entry->text.append (head + "\n", juce::Font (16.0f, juce::Font::bold), textColour);
    entry->text.append (message + "\n", juce::Font (16.0f), textColour);
    entry->text.setJustification (juce::Justification::left);
    entry->text.setWordWrap (juce::AttributedString::byWord);
    entry->text.setLineSpacing (0.0f);

    entry->url = url;
    const auto hasLink = NotificationList::NotificationEntry::isLink (url);
    entry->setMouseCursor (hasLink ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    entry->icon = TorvexArtwork::getDrawable (iconFileFor (uid));

    if (entry->icon != nullptr)
    {
        entry->icon->replaceColour (juce::Colours::black, findColour (juce::Label::textColourId));
        // The icon lets clicks through to the entry, which is the component that opens the link.
        entry->icon->setInterceptsMouseClicks (false, false);
        entry->addAndMakeVisible (*entry->icon);
        entry->icon->setTransformToFit ({ 5.0f, 5.0f, 15.0f, 15.0f }, juce::RectanglePlacement::centred);
    }

    // The list grows to hold every entry: three entries make it 192 pixels tall.
    list.setBounds (0, 0, list.getWidth(), count * NotificationList::entryHeight);

    // Only the newest entry keeps isLast, so a separator is drawn under every earlier one.
    if (count > 1)
        list.entries.getUnchecked (count - 2)->isLast = false;
}

void NotificationWindow::clearEntries()
{
    list.entries.clear();
}

void NotificationWindow::showItems (const juce::Array<NewsItem>& items)
{
    clearEntries();

    for (const auto& item : items)
        addEntry (item.head, item.message, item.url, item.uid);

    // The "#" url counts as no link, and the "nonews" uid selects the empty-face icon.
    if (items.isEmpty())
        addEntry ("No News Today", "Please, check back later to get news and updates.", "#", "nonews");

    const auto count = list.entries.size();
    // One entry gives a 66-pixel panel, and any larger count gives 130.
    panelHeight = count < 2 ? 66 : 130;
    // One or two entries draw the default 300-pixel panel 290 wide.
    widthAdjust = count <= 2 ? -10 : 0;
    clickCount = 0;

    // two entries overhang the viewport by a few empty pixels, not worth a scroll bar
    viewport.setScrollBarsShown (count > 2, false);

    resized();
    repaint();

    animator.fadeIn (this, fadeMilliseconds);
    clickCount = 0;
    // With clicksToClose at 1, the first click after showing closes the panel.
    clicksToClose = 1;
}

void NotificationWindow::resized()
{
    panelX = anchorX - panelWidth;
    panelY = anchorY + 24;

    addAndMakeVisible (viewport);
    // For a 130-pixel panel the viewport is 294 x 122, inset 4 pixels at the left and top.
    viewport.setBounds (panelX + 4, panelY + 4, panelWidth - 6, panelHeight - 8);
    viewport.setScrollBarThickness (scrollBarThickness);

    // inside the viewport the list's position is the scroll position: a rebuilt list starts
    // at its top
    list.setSize (panelWidth - 18, list.entries.size() * NotificationList::entryHeight);
    viewport.setViewedComponent (&list, false);
    viewport.setViewPosition (0, 0);
}

void NotificationWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x73));

    // The half-pixel offset and one-pixel shrink put the one-pixel outline on pixel centres inside
    // the panel.
    const juce::Rectangle<float> panel ((float) panelX + 0.5f, (float) panelY + 0.5f,
                                        (float) (panelWidth + widthAdjust) - 1.0f, (float) panelHeight - 1.0f);

    g.setColour (findColour (TorvexLookAndFeel::panelBackgroundColourId).withAlpha ((juce::uint8) 0xe8));
    g.fillRoundedRectangle (panel, 4.0f);
    g.setColour (findColour (TorvexLookAndFeel::panelTextColourId));
    g.drawRoundedRectangle (panel, 4.0f, 1.0f);
}

void NotificationWindow::mouseDown (const juce::MouseEvent&)
{
    // Returns until clicksToClose clicks have been counted, and does nothing while the overlay is
    // fully transparent.
    if (++clickCount < clicksToClose || getAlpha() <= 0.0f)
        return;

    // the fade runs on a snapshot, so the overlay stops taking clicks at once; a snapshot needs
    // a parent to be shown in
    if (isVisible() && getParentComponent() != nullptr)
        animator.animateComponent (this, getBounds(), 0.0f, fadeMilliseconds, true, 1.0, 1.0);

    setVisible (false);
}
