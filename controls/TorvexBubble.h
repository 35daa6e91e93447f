#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VennacordeTorvex
{

/** A free-standing, always-on-top message bubble: one line of text in a rounded box. A click
    dismisses it with a fade; listeners hear (asynchronously) that it was dismissed.

    Hidden and fully transparent until its owner shows it (e.g. with fadeIn).
*/
class TorvexBubble : public juce::Component,
                     public juce::ChangeBroadcaster
{
public:
    explicit TorvexBubble (float targetOpacity);
    ~TorvexBubble() override;

    /** Fades the bubble out through a snapshot (so it is hidden at once) and tells the
        listeners. A bubble that is already fully transparent is left alone. */
    void dismiss();

    /** Shows the bubble from full transparency, fading to `opacity` over the given time
        (no snapshot, so a text change during the fade shows at once). A fade-out still
        running is finished first. */
    void fadeIn (float opacity, int milliseconds);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::String text;
    juce::Font font;
    float targetAlpha;
    juce::ComponentAnimator animator;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvexBubble)
};

} // namespace VennacordeTorvex
