#include "TorvexKnob.h"

#include "TorvexMenus.h"

#include <cmath>
#include <optional>

namespace VennacordeTorvex
{

namespace
{
    constexpr int fadeMilliseconds = 300;

    /** Fades a bubble out and hides it at once; the fade runs on a snapshot when the bubble is
        on screen, so a bubble that is deleted or shown again meanwhile is not disturbed. */
    void fadeOutAndHide (juce::Component& bubble, juce::ComponentAnimator& animator)
    {
        if (bubble.getAlpha() <= 0.0f)
            return;

        if (bubble.isVisible() && bubble.getParentComponent() != nullptr)
            animator.animateComponent (&bubble, bubble.getBounds(), 0.0f, fadeMilliseconds, true, 1.0, 1.0);
        else
            bubble.setAlpha (0.0f);

        bubble.setVisible (false);
    }

    void paintBubbleBox (juce::Graphics& g, const juce::Component& bubble, const TorvexKnob& owner)
    {
        const auto area = juce::Rectangle<float> (0.5f, 0.5f, (float) bubble.getWidth() - 1.0f, (float) bubble.getHeight() - 1.0f);
        g.setColour (owner.findColour (juce::BubbleComponent::backgroundColourId));
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (owner.findColour (juce::BubbleComponent::outlineColourId));
        g.drawRoundedRectangle (area, 4.0f, 1.0f);
    }

    /** The normalised value that typed text stands for, limited to 0..1, or nothing when it
        reads as no number at all. JUCE reads "nan" and "inf" as numbers, and a parameter's
        text function need not limit what it returns; the host must hear neither. */
    std::optional<double> getTypedValue (const juce::AudioProcessorParameter& parameter, const juce::String& text)
    {
        const auto value = parameter.getValueForText (text);

        if (std::isnan (value))
            return {};

        return juce::jlimit (0.0, 1.0, (double) value);
    }
}

//==============================================================================
TorvexKnob::TorvexKnob (const juce::String& name)
    : juce::Slider (name),
      TorvexLockable (static_cast<juce::Component&> (*this))
{
    // a knob never shows JUCE's own text box, even before setup
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

TorvexKnob::~TorvexKnob()
{
    stopTimer();
    valueLabel.removeListener (this);
    valueLabel.removeMouseListener (this);
    popupDisplay.reset();
    valueBubble.reset();
    editBubble.reset();
}

//==============================================================================
void TorvexKnob::setup (juce::AudioProcessorParameter* parameterToUse, const juce::Image& filmStripToUse, int x, int y)
{
    parameter = parameterToUse;

    if (parameter != nullptr)
    {
        parameterName = parameter->getName (50);

        if (labelShowsName && ! isMouseOver() && ! valueLabel.isMouseOver() && ! valueLabel.isBeingEdited())
            valueLabel.setText (parameterName, juce::dontSendNotification);
    }

    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    if (parameter != nullptr)
    {
        const auto steps = parameter->getNumSteps();
        setRange (0.0, 1.0, steps > 0 ? 1.0 / (double) steps : 0.0);
        valueRange = 1.0;
        setValue (parameter->getValue(), juce::dontSendNotification);
        setDoubleClickReturnValue (true, parameter->getDefaultValue(), juce::ModifierKeys::altModifier);

        if (displayMode != 3)
        {
            parameterLockEnabled = true;
            editValueEnabled = true;
            randomLockEnabled = true;
        }
    }
    else
    {
        setRange (0.0, 1.0, 0.001);
        valueRange = 1.0;
        setValue (0.5, juce::dontSendNotification);
        setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);
    }

    if (! labelShowsName)
        setLabelToValue();

    filmStrip = filmStripToUse;

    if (filmStrip.isValid())
    {
        numFrames = stripFrameCount;
        lastFrame = stripFrameCount - 1;
        frameWidth = filmStrip.getWidth();
        frameHeight = filmStrip.getHeight() / stripFrameCount;
    }
    else
    {
        numFrames = lastFrame = frameWidth = frameHeight = 0;
    }

    if (displayMode == 0)
    {
        addAndMakeVisible (valueLabel);
        valueLabel.setFont (labelFont);
        valueLabel.setJustificationType (juce::Justification::centred);
        valueLabel.setText (parameterName, juce::dontSendNotification);
        valueLabel.setEditable (false, true, false);
        valueLabel.addListener (this);
        valueLabel.addMouseListener (this, true);
    }
    else
    {
        valueLabel.setVisible (false);
    }

    labelHeight = displayMode == 0 ? 10.0f : 0.0f;
    placeAt (x, y, 0.0f, 0.0f, labelHeight);
}

void TorvexKnob::placeAt (int x, int y, float extraWidth, float newLabelX, float newLabelHeight)
{
    const auto scale = (float) juce::jmax (1, imageScale);

    if (displayMode != 0)
    {
        setBounds (x, y, juce::roundToInt ((float) frameWidth / scale), juce::roundToInt ((float) frameHeight / scale));
        return;
    }

    imageOffsetX = extraWidth * 0.5f;
    labelX = newLabelX;
    labelHeight = newLabelHeight;
    setBounds (x, y, (int) ((extraWidth + (float) frameWidth) / scale),
               (int) (((float) frameHeight + labelHeight) / scale + 16.0f));
    valueLabel.setBounds (labelRestingBounds());
}

juce::Rectangle<int> TorvexKnob::labelRestingBounds() const
{
    return { (int) labelX, (frameHeight + 6) / juce::jmax (1, imageScale), getWidth(), 16 };
}

int TorvexKnob::getFrameIndex() const
{
    if (lastFrame <= 0 || valueRange <= 0.0)
        return 0;

    const auto proportion = (getValue() - getMinimum()) / valueRange;
    return juce::jlimit (0, lastFrame, (int) (proportion * (double) lastFrame));
}

void TorvexKnob::paint (juce::Graphics& g)
{
    if (! filmStrip.isValid() || frameHeight <= 0 || frameWidth <= 0)
        return;

    const auto frame = filmStrip.getClippedImage ({ 0, getFrameIndex() * frameHeight, frameWidth, frameHeight });
    const auto scale = 1.0f / (float) juce::jmax (1, imageScale);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (frame, juce::AffineTransform::scale (scale).translated (imageOffsetX, 0.0f));
}

juce::String TorvexKnob::getTextFromValue (double value)
{
    if (parameter == nullptr)
        return "na";

    return parameter->getText ((float) value, 4);
}

juce::String TorvexKnob::currentValueText()
{
    return getTextFromValue (getValue());
}

void TorvexKnob::setLabelToValue()
{
    valueLabel.setText (currentValueText(), juce::dontSendNotification);
}

bool TorvexKnob::hasMenuFeatures() const
{
    return editValueEnabled || parameterLockEnabled || randomLockEnabled || midiLearnEnabled;
}

//==============================================================================
void TorvexKnob::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);

    if (displayMode == 0)
        startTimer (200);

    sendActionMessage ("TorvexKnobName");
}

void TorvexKnob::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);

    if (displayMode == 2 && valueBubble != nullptr)
        valueBubble->startTimer (500);
    else if (displayMode == 1 && popupDisplay != nullptr)
        popupDisplay->startTimer (500);
    else if (displayMode == 0 && ! valueLabel.isBeingEdited())
        startTimer (450);
}

void TorvexKnob::mouseDown (const juce::MouseEvent& e)
{
    sliderOwnsGesture = false;

    if (e.mods.isAltDown())
    {
        if (isEnabled())
            juce::Slider::mouseDoubleClick (e);

        return;
    }

    if (e.mods.isShiftDown())
    {
        showValueEditor();
        return;
    }

    if (e.mods.isRightButtonDown())
    {
        if (hasMenuFeatures())
        {
            rebuildMenu();
            TorvexMenus::showControlMenu (menu, onShowMenu, *this, [this] (int result) { handleMenuResult (result); });
        }

        return;
    }

    if (editValueEnabled && editBubble != nullptr)
        restartEditBubbleTimer (150);

    if (displayMode == 2)
    {
        if (editValueEnabled && editBubble != nullptr)
            restartEditBubbleTimer (250);

        showFadingBubble();
    }
    else if (displayMode == 1 && popupDisplay == nullptr)
    {
        showPopupDisplay();
    }

    sliderOwnsGesture = true;
    juce::Slider::mouseDown (e);
}

void TorvexKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (isEnabled() && sliderOwnsGesture)
        juce::Slider::mouseDrag (e);

    if (displayMode == 0)
    {
        setLabelToValue();
    }
    else if (displayMode == 1)
    {
        showPopupDisplay();
    }
    else if (displayMode == 2 && ! e.mods.isShiftDown())
    {
        if (editValueEnabled && editBubble != nullptr)
            restartEditBubbleTimer (150);

        showFadingBubble();
    }

    if (editValueEnabled && editBubble != nullptr && editBubble->getAlpha() > 0.0f)
        editBubble->hide();
}

void TorvexKnob::mouseUp (const juce::MouseEvent& e)
{
    if (displayMode == 2)
        startValueBubbleTimer (500);
    else if (displayMode == 1)
        startPopupDisplayTimer (500);

    if (sliderOwnsGesture)
        juce::Slider::mouseUp (e);

    sliderOwnsGesture = false;
}

void TorvexKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // a double-click on the value label opens its editor and must not reset the knob
    if (e.eventComponent == this && isEnabled())
        juce::Slider::mouseDoubleClick (e);

    if (displayMode == 2 && valueBubble != nullptr)
    {
        showFadingBubble();
        valueBubble->startTimer (600);
    }
}

void TorvexKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (displayMode == 0)
        setLabelToValue();

    juce::Slider::mouseWheelMove (e, wheel);

    if (displayMode == 2)
    {
        if (editValueEnabled && editBubble != nullptr)
            restartEditBubbleTimer (150);

        // the wheel step that brings the bubble up leaves it showing until the mouse leaves
        const auto created = valueBubble == nullptr;
        showFadingBubble();

        if (! created)
            valueBubble->startTimer (600);
    }
    else if (displayMode == 1)
    {
        const auto created = popupDisplay == nullptr;
        showPopupDisplay();

        if (! created)
            popupDisplay->startTimer (500);
    }
}

//==============================================================================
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
    const auto value = parameter != nullptr ? getTypedValue (*parameter, label->getText()) : std::optional<double> (0.0);

    if (value.has_value())
        setValue (*value, juce::sendNotificationSync);

    if (! labelShowsName)
        setLabelToValue();
}

void TorvexKnob::editorShown (juce::Label* label, juce::TextEditor&)
{
    label->setBounds (getWidth() / 2 - labelEditWidth / 2 + (int) labelX,
                      (frameHeight + 6) / juce::jmax (1, imageScale), labelEditWidth, 16);
}

void TorvexKnob::editorHidden (juce::Label* label, juce::TextEditor&)
{
    label->setBounds (labelRestingBounds());
    startTimer (50);
}

//==============================================================================
void TorvexKnob::rebuildMenu()
{
    menu.clear();

    if (editValueEnabled)
        menu.addItem (editValueId, "Edit Value");

    if (editValueEnabled && (midiLearnEnabled || parameterLockEnabled))
        menu.addSeparator();

    if (midiLearnEnabled)
    {
        juce::PopupMenu midiMenu;

        if (midiLearnState == 0)
        {
            midiMenu.addItem (midiLearnId, "Learn...");
        }
        else if (midiLearnState == 1)
        {
            midiMenu.addItem (midiLearnId, "Learning...", false);
            midiMenu.addItem (midiStopLearningId, "Stop Learning");
        }
        else if (midiLearnState == 2)
        {
            midiMenu.addItem (midiRemoveId, "Remove CC (" + juce::String (midiLearnedController) + ")");
        }

        menu.addSubMenu ("MIDI Learn", midiMenu);
        menu.addSeparator();
    }

    addLockSubmenus (menu);
}

void TorvexKnob::handleMenuResult (int result)
{
    switch (result)
    {
        case editValueId:
            showValueEditor();
            return;

        case midiLearnId:
            midiLearnState = 1;
            sendActionMessage ("midiLearning");
            return;

        case midiStopLearningId:
            midiLearnState = 0;
            sendActionMessage ("midiLearnCancel");
            return;

        case midiRemoveId:
            midiLearnState = 0;
            midiLearnRemoved = true;
            sendActionMessage ("removeMidiLearned");
            return;

        default:
            applyLockMenuItem (result);
            return;
    }
}

//==============================================================================
void TorvexKnob::showPopupDisplay()
{
    if (popupDisplay == nullptr)
    {
        popupDisplay = std::make_unique<PopupDisplayComponent> (*this);
        popupDisplay->setAllowedPlacement (bubblePlacement);

        if (bubbleParent != nullptr)
            bubbleParent->addChildComponent (*popupDisplay);

        popupDisplay->setVisible (true);
    }

    updatePopupDisplay();
}

void TorvexKnob::updatePopupDisplay()
{
    popupDisplay->updateText (currentValueText());
    popupDisplay->setPosition (this, bubbleDistance, bubbleArrowLength);
}

void TorvexKnob::startPopupDisplayTimer (int milliseconds)
{
    if (popupDisplay != nullptr)
        popupDisplay->startTimer (milliseconds);
}

void TorvexKnob::startValueBubbleTimer (int milliseconds)
{
    if (valueBubble != nullptr)
        valueBubble->startTimer (milliseconds);
}

void TorvexKnob::restartEditBubbleTimer (int milliseconds)
{
    if (editBubble != nullptr)
        editBubble->startTimer (milliseconds);
}

void TorvexKnob::showFadingBubble()
{
    if (valueBubble == nullptr)
    {
        valueBubble = std::make_unique<TorvexBubbleKnob> (*this, bubbleAlpha);

        if (bubbleParent != nullptr)
            bubbleParent->addChildComponent (*valueBubble);
    }

    auto& bubble = *valueBubble;
    bubble.animator.cancelAnimation (&bubble, true);

    bubble.text = currentValueText();
    const auto width = (int) std::ceil (bubble.font.getStringWidthFloat (bubble.text)) + 20;
    const auto height = (int) (bubble.font.getHeight() * 1.6f) + 3;
    const auto x = (int) ((float) getX() + bubbleOffsetX + (float) (getWidth() - width) * 0.5f);
    const auto y = (int) ((float) getY() + bubbleOffsetY + (float) getHeight() + 5.0f);
    bubble.setBounds (x, y, width, height);
    bubble.repaint();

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

void TorvexKnob::showValueEditor()
{
    // the editor reads and writes the parameter: without one there is nothing to edit
    if (parameter == nullptr)
        return;

    if (editBubble == nullptr)
    {
        editBubble = std::make_unique<TorvexBubbleEditValueKnob> (*this, bubbleAlpha);

        if (bubbleParent != nullptr)
            bubbleParent->addChildComponent (*editBubble);
    }

    auto& bubble = *editBubble;
    const auto width = editBubbleWidth > 0 ? editBubbleWidth : juce::jmax (50, getWidth());

    // placed before it fades in: the animator puts the bubble back where it was at the start
    bubble.animator.cancelAnimation (&bubble, true);
    bubble.setBounds ((int) ((float) getX() + bubbleOffsetX - (float) (width - getWidth()) * 0.5f),
                      (int) ((float) getY() + bubbleOffsetY + (float) getHeight() + 5.0f),
                      width, 28);
    bubble.editor.setText (parameter->getText (parameter->getValue(), 12), false);

    if (bubble.getAlpha() <= bubbleAlpha)
    {
        bubble.stopTimer();

        if (bubble.getAlpha() <= 0.0f)
        {
            bubble.setVisible (true);
            bubble.animator.animateComponent (&bubble, bubble.getBounds(), bubble.targetAlpha, fadeMilliseconds, false, 1.0, 1.0);
        }
    }

    bubble.editor.grabKeyboardFocus();
    bubble.editor.selectAll();
}

//==============================================================================
TorvexKnob::PopupDisplayComponent::PopupDisplayComponent (TorvexKnob& ownerKnob)
    : owner (ownerKnob)
{
    setAlwaysOnTop (true);
    setLookAndFeel (&owner.getLookAndFeel());
    font = owner.getLookAndFeel().getSliderPopupFont (owner);
    setAlpha (owner.bubbleAlpha);
}

void TorvexKnob::PopupDisplayComponent::updateText (const juce::String& newText)
{
    if (text != newText)
    {
        text = newText;
        repaint();
    }
}

void TorvexKnob::PopupDisplayComponent::getContentSize (int& width, int& height)
{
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
    owner.popupDisplay.reset();   // deletes this
}

//==============================================================================
TorvexKnob::TorvexBubbleKnob::TorvexBubbleKnob (TorvexKnob& ownerKnob, float alpha)
    : targetAlpha (alpha), owner (ownerKnob)
{
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (false, false);
    setLookAndFeel (&owner.getLookAndFeel());
    font = owner.getLookAndFeel().getSliderPopupFont (owner);
    setAlpha (0.0f);
    setVisible (false);
}

void TorvexKnob::TorvexBubbleKnob::hide()
{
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
    if (auto* knobParameter = owner.parameter)
    {
        if (const auto value = getTypedValue (*knobParameter, editor.getText()))
            knobParameter->setValueNotifyingHost ((float) *value);

        editor.setText (knobParameter->getText (knobParameter->getValue(), 12), false);
    }

    editor.grabKeyboardFocus();
    editor.selectAll();
}

void TorvexKnob::TorvexBubbleEditValueKnob::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    startTimer (250);
}

void TorvexKnob::TorvexBubbleEditValueKnob::textEditorFocusLost (juce::TextEditor&)
{
    startTimer (500);
}

} // namespace VennacordeTorvex
