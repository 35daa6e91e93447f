/*
 * Paints a rounded top-bar box with a lit lower edge, and a count badge that draws nothing while
 * its amount is zero or below.
 */
#include "TorvexTopBox.h"

namespace VennacordeTorvex
{

void TorvexTopBox::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto radius = (float) cornerRadius;
    // Inset two pixels at the bottom instead of one, so the taller outline drawn next shows as a
    // single lit row beneath this box.
    const juce::Rectangle<float> box (1.0f, 1.0f, w - 2.0f, h - 3.0f);

    g.setColour (fillColour);
    g.fillRoundedRectangle (box, radius);

    // one pixel taller than the box: after the outline below, only its bottom edge shows
    g.setColour (lowerEdgeColour);
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, radius, 1.0f);

    g.setColour (outlineColour);
    g.drawRoundedRectangle (box, radius, 1.0f);
}

TorvexTopNotificationAmount::TorvexTopNotificationAmount()
{
    setInterceptsMouseClicks (false, false);
}

void TorvexTopNotificationAmount::paint (juce::Graphics& g)
{
    if (amount <= 0)
        return;

    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (badgeColour);
    // Sizes are clamped at zero so a badge narrower than two or four pixels gets no negative width
    // or height.
    g.fillRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (0, w - 2), (float) juce::jmax (0, h - 2), (float) cornerRadius);

    g.setColour (textColour);
    g.drawFittedText (juce::String (amount), 2, 2, juce::jmax (0, w - 4), juce::jmax (0, h - 4),
                      juce::Justification::centred, 1);
}

} // namespace VennacordeTorvex
