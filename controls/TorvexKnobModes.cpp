/*
 * Implements the knob's display modes as hook objects that work only on the knob they are handed.
 * TorvexKnob's handlers call the hooks, and all state sits in the knob: the value label, the two
 * bubble pointers and the timers. mode() returns one shared instance per mode, so switching
 * `displayMode` switches behaviour at once. The value-label mode depends on the knob's
 * timerCallback and label-listener methods, which are also defined here. The bubble modes create
 * their bubble on first use and afterwards only restart its own timer.
 */
#include "TorvexKnobModes.h"

#include <cmath>

namespace VennacordeTorvex
{

//==============================================================================
/** DisplayMode::valueLabel: a label under the knob shows the parameter's name at rest and
    the value while the mouse is over the knob or the label (the knob's timer keeps it
    current); a double-click on the label types a value. */
class TorvexKnob::ValueLabelMode : public ModeBehaviour
{
public:
    // The label is added as a child and shows the parameter name. It edits on double-click only,
    // and losing focus keeps the typed text. The knob listens to it, so labelTextChanged,
    // editorShown and editorHidden reach the knob. The nested mouse listener passes hover and
    // clicks over the label to the knob's mouse handlers.
    void setUp (TorvexKnob& knob, int x, int y) const override
    {
        auto& label = knob.valueLabel;
        knob.addAndMakeVisible (label);
        label.setFont (knob.labelFont);
        label.setJustificationType (juce::Justification::centred);
        label.setText (knob.parameterName, juce::dontSendNotification);
        label.setEditable (false, true, false);
        label.addListener (&knob);
        label.addMouseListener (&knob, true);

        // The label row is fixed at 10 before placing. placeAt passes no extra width and a labelX
        // of 0.
        knob.labelHeight = 10.0f;
        knob.placeAt (x, y, 0.0f, 0.0f, knob.labelHeight);
    }

    // Sizes come from the strip frame at image scale, and an imageScale below 1 counts as 1.
    // Example: frame 100x100, imageScale 2, extraWidth 0, labelHeight 10 gives a width of 50 and a
    // height of 110 / 2 + 16 = 71. The 16 is the label's row height in labelRestingBounds.
    void place (TorvexKnob& knob, int x, int y, float extraWidth, float labelX, float labelHeight) const override
    {
        const auto scale = (float) juce::jmax (1, knob.imageScale);
        // Half of the extra width goes to each side, which keeps the image centred in the wider
        // component.
        knob.imageOffsetX = extraWidth * 0.5f;
        knob.labelX = labelX;
        knob.labelHeight = labelHeight;
        knob.setBounds (x, y, (int) ((extraWidth + (float) knob.frameWidth) / scale),
                        (int) (((float) knob.frameHeight + labelHeight) / scale + 16.0f));
        knob.valueLabel.setBounds (knob.labelRestingBounds());
    }

    // The timer does the work here: while the pointer is over the knob or label, each tick shows
    // the current value.
    void mouseEntered (TorvexKnob& knob) const override { knob.startTimer (200); }

    void mouseLeft (TorvexKnob& knob) const override
    {
        // While the label is being edited, no timer starts, so the typed text is not overwritten.
        // editorHidden restarts the timer later.
        if (! knob.valueLabel.isBeingEdited())
            knob.startTimer (450);
    }

    // A drag updates the label at once rather than waiting for the next tick.
    void dragged (TorvexKnob& knob, const juce::MouseEvent&) const override { knob.setLabelToValue(); }

    // the label shows the value the wheel starts from; the timer follows the turn
    void wheelStarting (TorvexKnob& knob) const override { knob.setLabelToValue(); }
};

// Because no notification is sent, labelTextChanged is not triggered by the knob's own updates.
void TorvexKnob::setLabelToValue()
{
    valueLabel.setText (currentValueText(), juce::dontSendNotification);
}

juce::Rectangle<int> TorvexKnob::labelRestingBounds() const
{
    // y is integer-divided by the scale. Example: frameHeight 100 and imageScale 2 give (106) / 2
    // = 53. The row is 16 high and as wide as the knob.
    return { (int) labelX, (frameHeight + 6) / juce::jmax (1, imageScale), getWidth(), 16 };
}

// The checks run in order. An open editor stops the timer so nothing touches its text. Hover or
// drag keeps the timer running and refreshes the value on each tick. Otherwise the name comes back
// when labelShowsName is set, and the timer stops.
void TorvexKnob::timerCallback()
{
    if (valueLabel.isBeingEdited())
    {
        stopTimer();
        return;
    }

    if (isMouseOverOrDragging() || valueLabel.isMouseOver())
    {
        setLabelToValue();
        return;
    }

    if (labelShowsName)
        valueLabel.setText (parameterName, juce::dontSendNotification);

    stopTimer();
}

void TorvexKnob::labelTextChanged (juce::Label* label)
{
    // Text that getTypedValue cannot turn into a value gives an empty optional, so the knob keeps
    // its value. Without a parameter, any text sets 0.0.
    const auto value = parameter != nullptr ? getTypedValue (*parameter, label->getText()) : std::optional<double> (0.0);

    // With a synchronous notification, listeners see the new value before the label is rewritten
    // below.
    if (value.has_value())
        setValue (*value, juce::sendNotificationSync);

    // When the label does not return to the name, the typed text is replaced by the formatted
    // value.
    if (! labelShowsName)
        setLabelToValue();
}

void TorvexKnob::editorShown (juce::Label* label, juce::TextEditor&)
{
    // The editor is widened to labelEditWidth and centred on the knob at the resting y. Example: a
    // knob 60 wide with labelEditWidth 80 and labelX 0 puts it at x = 30 - 40 = -10.
    label->setBounds (getWidth() / 2 - labelEditWidth / 2 + (int) labelX,
                      (frameHeight + 6) / juce::jmax (1, imageScale), labelEditWidth, 16);
}

void TorvexKnob::editorHidden (juce::Label* label, juce::TextEditor&)
{
    label->setBounds (labelRestingBounds());
    // The short timer lets timerCallback choose the name or the value soon after editing, because
    // mouseLeft skipped the timer while the editor was open.
    startTimer (50);
}

//==============================================================================
/** DisplayMode::popupBubble: JUCE's speech bubble beside the knob from the press, following
    the value; it deletes itself half a second after the release or the last wheel step. */
class TorvexKnob::PopupBubbleMode : public ModeBehaviour
{
public:
    // A hide is scheduled only if a bubble exists; startPopupDisplayTimer ignores a missing one.
    void mouseLeft (TorvexKnob& knob) const override { knob.startPopupDisplayTimer (500); }

    void pressed (TorvexKnob& knob) const override
    {
        // A press while a bubble already exists leaves its text, position and timer as they are.
        if (knob.popupDisplay == nullptr)
            knob.showPopupDisplay();
    }

    // Every drag step refreshes the text and moves the bubble with the knob.
    void dragged (TorvexKnob& knob, const juce::MouseEvent&) const override { knob.showPopupDisplay(); }
    void released (TorvexKnob& knob) const override { knob.startPopupDisplayTimer (500); }

    // the wheel step that brings the bubble up leaves it showing until the mouse leaves
    void wheelTurned (TorvexKnob& knob) const override
    {
        // A bubble created by this step gets no timer and waits for mouseLeft. An existing one
        // gets its hide restarted at 500 ms on every step.
        const auto created = knob.popupDisplay == nullptr;
        knob.showPopupDisplay();

        if (! created)
            knob.popupDisplay->startTimer (500);
    }
};

void TorvexKnob::showPopupDisplay()
{
    // The bubble is created once, with the knob's allowed placement. It is parented only when
    // bubbleParent is set.
    if (popupDisplay == nullptr)
    {
        popupDisplay = std::make_unique<PopupDisplayComponent> (*this);
        popupDisplay->setAllowedPlacement (bubblePlacement);

        if (bubbleParent != nullptr)
            bubbleParent->addChildComponent (*popupDisplay);

        popupDisplay->setVisible (true);
    }

    // Each call, including the first, rewrites the text and repositions the bubble relative to the
    // knob.
    popupDisplay->updateText (currentValueText());
    popupDisplay->setPosition (this, bubbleDistance, bubbleArrowLength);
}

void TorvexKnob::startPopupDisplayTimer (int milliseconds)
{
    if (popupDisplay != nullptr)
        popupDisplay->startTimer (milliseconds);
}

//==============================================================================
/** DisplayMode::fadingBubble: the knob's own bubble under it, faded in from the press and
    out half a second after the release. Turning the knob closes an open value editor soon. */
class TorvexKnob::FadingBubbleMode : public ModeBehaviour
{
public:
    void mouseLeft (TorvexKnob& knob) const override { knob.startValueBubbleTimer (500); }

    void pressed (TorvexKnob& knob) const override
    {
        // A press restarts the knob's edit-bubble timer at 250 ms, then shows or refreshes the
        // bubble.
        knob.restartEditBubbleTimer (250);
        knob.showFadingBubble();
    }

    void dragged (TorvexKnob& knob, const juce::MouseEvent& e) const override
    {
        // A drag with shift held leaves the bubble and both timers untouched.
        if (e.mods.isShiftDown())
            return;

        knob.restartEditBubbleTimer (150);
        knob.showFadingBubble();
    }

    void released (TorvexKnob& knob) const override { knob.startValueBubbleTimer (500); }

    void doubleClicked (TorvexKnob& knob) const override
    {
        // A double-click does nothing until a bubble exists. Otherwise it refreshes the bubble and
        // schedules its hide after 600 ms.
        if (knob.valueBubble == nullptr)
            return;

        knob.showFadingBubble();
        knob.valueBubble->startTimer (600);
    }

    // the wheel step that brings the bubble up leaves it showing until the mouse leaves
    void wheelTurned (TorvexKnob& knob) const override
    {
        // This follows the popup mode's pattern with a 600 ms hide, and also restarts the
        // edit-bubble timer at 150 ms.
        knob.restartEditBubbleTimer (150);
        const auto created = knob.valueBubble == nullptr;
        knob.showFadingBubble();

        if (! created)
            knob.valueBubble->startTimer (600);
    }
};

void TorvexKnob::showFadingBubble()
{
    if (valueBubble == nullptr)
    {
        // Created once with the target alpha, and parented only when bubbleParent is set.
        valueBubble = std::make_unique<TorvexBubbleKnob> (*this, bubbleAlpha);

        if (bubbleParent != nullptr)
            bubbleParent->addChildComponent (*valueBubble);
    }

    auto& bubble = *valueBubble;
    // Any running fade is cancelled and moved to its end state, so the animator cannot undo the
    // new bounds set below.
    bubble.animator.cancelAnimation (&bubble, true);

    bubble.text = currentValueText();
    // Size comes from the text: ceil(text width) + 20 wide and font height × 1.6 + 3 tall.
    // Example: a 33.2 px text in a 15 px font gives 54 x 27.
    const auto width = (int) std::ceil (bubble.font.getStringWidthFloat (bubble.text)) + 20;
    const auto height = (int) (bubble.font.getHeight() * 1.6f) + 3;
    // The bubble is centred under the knob in the knob's parent coordinates, plus the offsets.
    // Example: a knob at x 100 and 50 wide with a 54 wide bubble and offset 0 gives x = 100 + (50
    // - 54) / 2 = 98. y sits 5 px below the knob's bottom edge.
    const auto x = (int) ((float) getX() + bubbleOffsetX + (float) (getWidth() - width) * 0.5f);
    const auto y = (int) ((float) getY() + bubbleOffsetY + (float) getHeight() + 5.0f);
    bubble.setBounds (x, y, width, height);
    bubble.repaint();

    // A bubble below its target alpha has its pending hide cancelled. Only a fully transparent one
    // is made visible and faded to bubbleAlpha over fadeMilliseconds; the bounds stay fixed and
    // only the alpha changes.
    if (bubble.getAlpha() < bubbleAlpha)
    {
        bubble.stopTimer();

        if (bubble.getAlpha() <= 0.0f)
        {
            bubble.setVisible (true);
            bubble.animator.animateComponent (&bubble, bubble.getBounds(), bubbleAlpha, fadeMilliseconds, false, 1.0, 1.0);
        }
    }
}

void TorvexKnob::startValueBubbleTimer (int milliseconds)
{
    if (valueBubble != nullptr)
        valueBubble->startTimer (milliseconds);
}

//==============================================================================
/** DisplayMode::none and DisplayMode::noneWithoutMenu: nothing is shown while turning. */
class TorvexKnob::NoDisplayMode : public ModeBehaviour
{
public:
    // The flag decides whether set-up offers the menu features; every other mode keeps the default
    // of true.
    explicit NoDisplayMode (bool offersMenuFeatures) : withMenu (offersMenuFeatures) {}

    bool offersMenu() const override { return withMenu; }

private:
    const bool withMenu;
};

//==============================================================================
const TorvexKnob::ModeBehaviour& TorvexKnob::mode() const
{
    // These are function-local statics, built on first call and shared by every knob. They hold no
    // per-knob data.
    static const ValueLabelMode valueLabelMode;
    static const PopupBubbleMode popupBubbleMode;
    static const FadingBubbleMode fadingBubbleMode;
    static const NoDisplayMode noDisplayMode { true }, noDisplayWithoutMenuMode { false };

    switch (displayMode)
    {
        case DisplayMode::valueLabel:       return valueLabelMode;
        case DisplayMode::popupBubble:      return popupBubbleMode;
        case DisplayMode::fadingBubble:     return fadingBubbleMode;
        case DisplayMode::noneWithoutMenu:  return noDisplayWithoutMenuMode;
        // `none` and any value not listed fall through to noDisplayMode after the switch.
        case DisplayMode::none:             break;
    }

    return noDisplayMode;
}

} // namespace VennacordeTorvex
