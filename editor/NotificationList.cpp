/*
 * Shows notification entries as a stack of equal-height rows; clicking an entry with a real link
 * hands its url to the list's openLink, which defaults to LinkOpener::openWebLink.
 */
#include "NotificationList.h"

#include "LinkOpener.h"
#include "TorvexLookAndFeel.h"

using namespace VennacordeTorvex;

bool NotificationList::NotificationEntry::isLink (const juce::String& link)
{
    // An empty link or a lone "#" counts as no link.
    return link.isNotEmpty() && ! link.equalsIgnoreCase ("#");
}

void NotificationList::NotificationEntry::mouseEnter (const juce::MouseEvent&)
{
    isHovered = true;
    repaint();
}

void NotificationList::NotificationEntry::mouseExit (const juce::MouseEvent&)
{
    isHovered = false;
    repaint();
}

void NotificationList::NotificationEntry::mouseDown (const juce::MouseEvent&)
{
    if (! isLink (url))
        return;

    // The entry asks its enclosing list, so an entry outside a list, or one whose list has
    // openLink cleared, opens nothing.
    if (auto* list = findParentComponentOfClass<NotificationList>())
        if (list->openLink != nullptr)
            list->openLink (url);
}

void NotificationList::NotificationEntry::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    if (isHovered)
    {
        // the menu highlight lifted a little towards white, as a brighter(0.08) would
        const auto base = findColour (juce::PopupMenu::highlightedBackgroundColourId);
        const auto lift = [] (juce::uint8 component)
        {
            // Shrinks the distance to white: a red of 200 becomes 255 - 55 × 0.9259259 ≈ 204.
            return (juce::uint8) (255.0 - (255.0 - (double) component) * 0.9259259);
        };

        g.setColour (juce::Colour (lift (base.getRed()), lift (base.getGreen()), lift (base.getBlue()), (juce::uint8) 0xf3));
        // Six pixels shorter than the entry, leaving the bottom strip for the separator at height
        // - 3.
        g.fillRoundedRectangle (0.0f, 0.0f, width, height - 6.0f, 2.0f);
    }

    text.draw (g, { 26.0f, 4.0f, width - 30.0f, height - 6.0f });

    if (! isLast)
    {
        g.setColour (findColour (TorvexLookAndFeel::panelTextColourId));
        g.drawLine (0.0f, height - 3.0f, width, height - 3.0f, 1.0f);
    }
}

//==============================================================================
NotificationList::NotificationList()
    : openLink (LinkOpener::openWebLink)
{
}

void NotificationList::resized()
{
    // Row i starts at i × entryHeight, so with 50-pixel entries the third starts at y = 100.
    for (int i = 0; i < entries.size(); ++i)
        entries.getUnchecked (i)->setBounds (0, i * entryHeight, getWidth(), entryHeight);
}
