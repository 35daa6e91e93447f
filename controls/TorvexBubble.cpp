#include "TorvexBubble.h"

namespace VennacordeTorvex
{

TorvexBubble::TorvexBubble (float targetOpacity)
    : targetAlpha (targetOpacity)
{
    setAlwaysOnTop (true);
    setAlpha (0.0f);
    setVisible (false);
}

TorvexBubble::~TorvexBubble()
{
    animator.cancelAllAnimations (false);
}

void TorvexBubble::dismiss()
{
    if (animator.isAnimating (this))
    {
        // Hidden while animating means fading out through the proxy: a second dismiss (the
        // bubble's own click and its owner's listener both ask) lets that fade run.
        if (! isVisible())
            return;

        // a fade-in ends where it was heading, and the fade-out starts from there
        animator.cancelAnimation (this, true);
    }

    if (getAlpha() <= 0.0f)
        return;

    if (isVisible() && getParentComponent() != nullptr)
        animator.animateComponent (this, getBounds(), 0.0f, 300, true, 1.0, 1.0);
    else
        setAlpha (0.0f);

    setVisible (false);
    sendChangeMessage();
}

void TorvexBubble::fadeIn (float opacity, int milliseconds)
{
    if (animator.isAnimating (this))
        animator.cancelAnimation (this, true);

    setAlpha (0.0f);
    setVisible (true);
    animator.animateComponent (this, getBounds(), opacity, milliseconds, false, 1.0, 1.0);
}

void TorvexBubble::mouseDown (const juce::MouseEvent&)
{
    dismiss();
}

void TorvexBubble::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> area (0.5f, 0.5f, (float) getWidth() - 1.0f, (float) getHeight() - 1.0f);

    g.setColour (findColour (juce::BubbleComponent::backgroundColourId));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (findColour (juce::BubbleComponent::outlineColourId));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    g.setFont (font);
    g.setColour (findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}

} // namespace VennacordeTorvex
