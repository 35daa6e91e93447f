/*
 * Implements the knob's bubbles on two shared helpers: fadeOutAndHide for the fading ones and
 * paintBubbleBox for their rounded box. The popup bubble takes its look and font from the knob,
 * sizes itself to its text and deletes itself through the knob's popupDisplay when its timer
 * fires. The value bubble and the typed-value editor both start hidden and transparent; each
 * closes by its timer calling hide, so starting the timer schedules the close. The editor writes
 * typed values straight to the knob's parameter.
 */
#include "TorvexKnob.h"

#include <cmath>

// The knob's three bubbles: JUCE's popup bubble, the fading value bubble and the typed-value
// editor.

namespace VennacordeTorvex
{

namespace
{
    /** Fades a bubble out and hides it at once; the fade runs on a snapshot when the bubble is
        on screen, so a bubble that is deleted or shown again meanwhile is not disturbed. */
    void fadeOutAndHide (juce::Component& bubble, juce::ComponentAnimator& animator)
    {
        // An already transparent bubble is left as it is, visibility included.
        if (bubble.getAlpha() <= 0.0f)
            return;

        // The snapshot fade needs a parent to sit in; otherwise the bubble just turns transparent.
        if (bubble.isVisible() && bubble.getParentComponent() != nullptr)
            animator.animateComponent (&bubble, bubble.getBounds(), 0.0f, TorvexKnob::fadeMilliseconds, true, 1.0, 1.0);
        else
            bubble.setAlpha (0.0f);

        bubble.setVisible (false);
    }

    void paintBubbleBox (juce::Graphics& g, const juce::Component& bubble, const TorvexKnob& owner)
    {
        // Inset half a pixel so the 1-pixel outline lies fully inside the bounds.
        const auto area = juce::Rectangle<float> (0.5f, 0.5f, (float) bubble.getWidth() - 1.0f, (float) bubble.getHeight() - 1.0f);
        // Colours come from the knob, so the bubble follows the knob's colour scheme.
        g.setColour (owner.findColour (juce::BubbleComponent::backgroundColourId));
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (owner.findColour (juce::BubbleComponent::outlineColourId));
        g.drawRoundedRectangle (area, 4.0f, 1.0f);
    }
}

//==============================================================================
TorvexKnob::PopupDisplayComponent::PopupDisplayComponent (TorvexKnob& ownerKnob)
    : owner (ownerKnob)
{
    setAlwaysOnTop (true);
    setLookAndFeel (&owner.getLookAndFeel());
    font = owner.getLookAndFeel().getSliderPopupFont (owner);
    // Shown at bubbleAlpha directly, without a fade.
    setAlpha (owner.bubbleAlpha);
}

void TorvexKnob::PopupDisplayComponent::updateText (const juce::String& newText)
{
    // Repaints only when the text really changes.
    if (text != newText)
    {
        text = newText;
        repaint();
    }
}

void TorvexKnob::PopupDisplayComponent::getContentSize (int& width, int& height)
{
    // Example: text 40.3 pixels wide in a 14-pixel font gives 59 by 22.
    width = (int) std::ceil (font.getStringWidthFloat (text)) + 18;
    height = (int) (font.getHeight() * 1.6f);
}

void TorvexKnob::PopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    g.setColour (owner.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);
}

void TorvexKnob::PopupDisplayComponent::timerCallback()
{
    // Nothing may touch this component after this line.
    owner.popupDisplay.reset();   // deletes this
}

//==============================================================================
TorvexKnob::TorvexBubbleKnob::TorvexBubbleKnob (TorvexKnob& ownerKnob, float alpha)
    : targetAlpha (alpha), owner (ownerKnob)
{
    setAlwaysOnTop (true);
    // Clicks pass through to whatever lies beneath.
    setInterceptsMouseClicks (false, false);
    setLookAndFeel (&owner.getLookAndFeel());
    font = owner.getLookAndFeel().getSliderPopupFont (owner);
    setAlpha (0.0f);
    setVisible (false);
}

void TorvexKnob::TorvexBubbleKnob::hide()
{
    // Stopping the timer first keeps a pending close from firing after an explicit hide.
    stopTimer();
    fadeOutAndHide (*this, animator);
    stopTimer();
}

void TorvexKnob::TorvexBubbleKnob::timerCallback()
{
    hide();
}

void TorvexKnob::TorvexBubbleKnob::paint (juce::Graphics& g)
{
    // With hideBubbleGraphics set nothing is drawn, text included.
    if (owner.hideBubbleGraphics)
        return;

    paintBubbleBox (g, *this, owner);
    g.setFont (font);
    g.setColour (findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}

//==============================================================================
TorvexKnob::TorvexBubbleEditValueKnob::TorvexBubbleEditValueKnob (TorvexKnob& ownerKnob, float alpha)
    : targetAlpha (alpha), owner (ownerKnob)
{
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);
    setLookAndFeel (&owner.getLookAndFeel());

    editor.setJustification (juce::Justification::centred);
    editor.setFont (juce::Font (16.0f));
    editor.setText ("0", false);
    editor.addListener (this);
    addAndMakeVisible (editor);

    setAlpha (0.0f);
    setVisible (false);
}

TorvexKnob::TorvexBubbleEditValueKnob::~TorvexBubbleEditValueKnob()
{
    editor.removeListener (this);
}

void TorvexKnob::TorvexBubbleEditValueKnob::hide()
{
    stopTimer();
    fadeOutAndHide (*this, animator);
    stopTimer();
}

void TorvexKnob::TorvexBubbleEditValueKnob::timerCallback()
{
    hide();
}

void TorvexKnob::TorvexBubbleEditValueKnob::paint (juce::Graphics& g)
{
    if (! owner.hideBubbleGraphics)
        paintBubbleBox (g, *this, owner);
}

void TorvexKnob::TorvexBubbleEditValueKnob::resized()
{
    editor.setBounds (getLocalBounds());
}

void TorvexKnob::TorvexBubbleEditValueKnob::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Without a parameter nothing is written, but focus is still kept.
    if (auto* knobParameter = owner.parameter)
    {
        // Text that reads as no number changes nothing; any other is clamped to 0..1 and sent to
        // the host.
        if (const auto value = TorvexKnob::getTypedValue (*knobParameter, editor.getText()))
            knobParameter->setValueNotifyingHost ((float) *value);

        // Rewrites the box with the parameter's own text, so a clamped value or refused text shows
        // what the parameter now holds.
        editor.setText (knobParameter->getText (knobParameter->getValue(), 12), false);
    }

    // Focus stays and the text is selected, so another value can be typed straight away.
    editor.grabKeyboardFocus();
    editor.selectAll();
}

void TorvexKnob::TorvexBubbleEditValueKnob::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Closes through timerCallback after 250 ms; reopening with showValueEditor can stop the timer
    // first.
    startTimer (250);
}

void TorvexKnob::TorvexBubbleEditValueKnob::textEditorFocusLost (juce::TextEditor&)
{
    // Losing focus closes it after a longer 500 ms.
    startTimer (500);
}

} // namespace VennacordeTorvex
