/*
 * Binds a rotary juce::Slider to a parameter's normalised value and draws it from a vertical film
 * strip of stripFrameCount frames. setup fixes the range, the alt-click default, the frame sizes
 * and the menu features, then hands placement to the display-mode behaviour returned by mode().
 * The mouse handlers do the work all modes share (modifier clicks, the menu, gating the slider
 * through sliderOwnsGesture) and call the matching mode hook for ordinary gestures. The
 * right-click menu is rebuilt from the enabled features on each open, and handleMenuResult reports
 * MIDI learn as action messages and passes the rest to the lock code.
 */
#include "TorvexKnob.h"

#include "TorvexKnobModes.h"
#include "TorvexMenus.h"

#include <cmath>
#include <optional>

namespace VennacordeTorvex
{

std::optional<double> TorvexKnob::getTypedValue (const juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    // JUCE reads "nan" and "inf" as numbers, and a parameter's text function need not limit
    // what it returns; the host must hear neither.
    const auto value = parameter.getValueForText (text);

    // NaN is refused outright; infinities pass and are clamped below, so "inf" gives 1.0 and
    // "-inf" 0.0.
    if (std::isnan (value))
        return {};

    // Out-of-range results are clamped: 1.7 becomes 1.0 and -0.2 becomes 0.0.
    return juce::jlimit (0.0, 1.0, (double) value);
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
    // The label keeps no pointer to this knob once it is gone.
    valueLabel.removeListener (this);
    valueLabel.removeMouseListener (this);
    // The bubbles go here, before the knob's members and bases, because each keeps a reference to
    // this knob.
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
        // The name is fetched at up to 50 characters.
        parameterName = parameter->getName (50);

        // The name replaces the label text only at rest, so re-running setup does not overwrite a
        // value being shown or typed.
        if (labelShowsName && ! isMouseOver() && ! valueLabel.isMouseOver() && ! valueLabel.isBeingEdited())
            valueLabel.setText (parameterName, juce::dontSendNotification);
    }

    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    if (parameter != nullptr)
    {
        const auto steps = parameter->getNumSteps();
        // A stepped parameter snaps to its steps: 4 steps gives an interval of 0.25; zero steps
        // leaves the slider continuous.
        setRange (0.0, 1.0, steps > 0 ? 1.0 / (double) steps : 0.0);
        valueRange = 1.0;
        setValue (parameter->getValue(), juce::dontSendNotification);
        // Alt-click (see mouseDown) returns the knob to the parameter's default.
        setDoubleClickReturnValue (true, parameter->getDefaultValue(), juce::ModifierKeys::altModifier);

        // Menu features turn on only when the mode offers a menu; otherwise they keep their
        // current settings.
        if (mode().offersMenu())
        {
            parameterLockEnabled = true;
            editValueEnabled = true;
            randomLockEnabled = true;
        }
    }
    else
    {
        // Without a parameter the knob is a free 0..1 control in steps of 0.001 that starts and
        // resets at the centre.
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
        // Frames are stacked vertically: a 64 by 8256 strip gives 64 by 64 frames (8256 / 129).
        frameHeight = filmStrip.getHeight() / stripFrameCount;
    }
    else
    {
        // Zero sizes make paint draw nothing and getFrameIndex return 0.
        numFrames = lastFrame = frameWidth = frameHeight = 0;
    }

    // The mode places the knob last, after the range, label and frame sizes are in place.
    mode().setUp (*this, x, y);
}

void TorvexKnob::placeAt (int x, int y, float extraWidth, float newLabelX, float newLabelHeight)
{
    mode().place (*this, x, y, extraWidth, newLabelX, newLabelHeight);
}

int TorvexKnob::getFrameIndex() const
{
    // Guards against dividing by a zero range and against strips with a single frame or none.
    if (lastFrame <= 0 || valueRange <= 0.0)
        return 0;

    const auto proportion = (getValue() - getMinimum()) / valueRange;
    // The proportion is truncated: with lastFrame 128, a value of 0.5 shows frame 64 and 0.999
    // frame 127; only the maximum reaches 128.
    return juce::jlimit (0, lastFrame, (int) (proportion * (double) lastFrame));
}

void TorvexKnob::paint (juce::Graphics& g)
{
    if (! filmStrip.isValid() || frameHeight <= 0 || frameWidth <= 0)
        return;

    const auto frame = filmStrip.getClippedImage ({ 0, getFrameIndex() * frameHeight, frameWidth, frameHeight });
    // An imageScale of 2 draws each frame at half size; values below 1 count as 1.
    const auto scale = 1.0f / (float) juce::jmax (1, imageScale);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The offset is added after scaling, so imageOffsetX is in the knob's own pixels.
    g.drawImageTransformed (frame, juce::AffineTransform::scale (scale).translated (imageOffsetX, 0.0f));
}

juce::String TorvexKnob::getTextFromValue (double value)
{
    if (parameter == nullptr)
        return "na";

    // The second argument asks the parameter for text of at most 4 characters.
    return parameter->getText ((float) value, 4);
}

juce::String TorvexKnob::currentValueText()
{
    return getTextFromValue (getValue());
}

bool TorvexKnob::hasMenuFeatures() const
{
    return editValueEnabled || parameterLockEnabled || randomLockEnabled || midiLearnEnabled;
}

//==============================================================================
void TorvexKnob::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    mode().mouseEntered (*this);
    // Action listeners hear "TorvexKnobName" on every entry.
    sendActionMessage ("TorvexKnobName");
}

void TorvexKnob::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    mode().mouseLeft (*this);
}

void TorvexKnob::mouseDown (const juce::MouseEvent& e)
{
    // Cleared on each press so a modifier or right-click gesture never drives the slider's drag or
    // release.
    sliderOwnsGesture = false;

    if (e.mods.isAltDown())
    {
        // Alt-click calls the slider's double-click, which restores the return value set in setup.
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
        // With no menu feature enabled a right-click does nothing at all.
        if (hasMenuFeatures())
        {
            rebuildMenu();
            TorvexMenus::showControlMenu (menu, onShowMenu, *this, [this] (int result) { handleMenuResult (result); });
        }

        return;
    }

    // A press on the knob closes an open value editor after 150 ms.
    restartEditBubbleTimer (150);
    mode().pressed (*this);

    sliderOwnsGesture = true;
    juce::Slider::mouseDown (e);
}

void TorvexKnob::mouseDrag (const juce::MouseEvent& e)
{
    // The mode still hears drags after a modifier click; only the slider is held back.
    if (isEnabled() && sliderOwnsGesture)
        juce::Slider::mouseDrag (e);

    mode().dragged (*this, e);

    // An editor still showing fades out once the knob is dragged.
    if (editValueEnabled && editBubble != nullptr && editBubble->getAlpha() > 0.0f)
        editBubble->hide();
}

void TorvexKnob::mouseUp (const juce::MouseEvent& e)
{
    // The mode hears the release before the slider finishes the gesture.
    mode().released (*this);

    if (sliderOwnsGesture)
        juce::Slider::mouseUp (e);

    sliderOwnsGesture = false;
}

void TorvexKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // a double-click on the value label opens its editor and must not reset the knob
    if (e.eventComponent == this && isEnabled())
        juce::Slider::mouseDoubleClick (e);

    // The mode hears every double-click, on the knob or on the label.
    mode().doubleClicked (*this);
}

void TorvexKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The mode hooks bracket the slider's own wheel step.
    mode().wheelStarting (*this);
    juce::Slider::mouseWheelMove (e, wheel);
    mode().wheelTurned (*this);
}

//==============================================================================
void TorvexKnob::rebuildMenu()
{
    menu.clear();

    if (editValueEnabled)
        menu.addItem (editValueId, "Edit Value");

    // A separator follows "Edit Value" only when a MIDI or parameter-lock section comes after it.
    if (editValueEnabled && (midiLearnEnabled || parameterLockEnabled))
        menu.addSeparator();

    if (midiLearnEnabled)
    {
        juce::PopupMenu midiMenu;

        // midiLearnState: 0 idle, 1 learning (its item shown disabled), 2 learned; a learned
        // controller 74 reads "Remove CC (74)".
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

        // Every other result, the lock submenus' items included, goes to the lock code.
        default:
            applyLockMenuItem (result);
            return;
    }
}

//==============================================================================
void TorvexKnob::restartEditBubbleTimer (int milliseconds)
{
    if (editValueEnabled && editBubble != nullptr)
        editBubble->startTimer (milliseconds);
}

void TorvexKnob::showValueEditor()
{
    // the editor reads and writes the parameter: without one there is nothing to edit
    if (parameter == nullptr)
        return;

    // Created on first use and kept; it is added to bubbleParent only when one is set.
    if (editBubble == nullptr)
    {
        editBubble = std::make_unique<TorvexBubbleEditValueKnob> (*this, bubbleAlpha);

        if (bubbleParent != nullptr)
            bubbleParent->addChildComponent (*editBubble);
    }

    auto& bubble = *editBubble;
    // Width defaults to the knob's width, at least 50.
    const auto width = editBubbleWidth > 0 ? editBubbleWidth : juce::jmax (50, getWidth());

    // placed before it fades in: the animator puts the bubble back where it was at the start
    bubble.animator.cancelAnimation (&bubble, true);
    // Centred under the knob: a knob at x 100 and 40 wide with a 50-wide editor and no offset puts
    // it at x 95, 5 pixels below the knob's bottom.
    bubble.setBounds ((int) ((float) getX() + bubbleOffsetX - (float) (width - getWidth()) * 0.5f),
                      (int) ((float) getY() + bubbleOffsetY + (float) getHeight() + 5.0f),
                      width, 28);
    // Starts from the parameter's current text, asked for at up to 12 characters.
    bubble.editor.setText (parameter->getText (parameter->getValue(), 12), false);

    // A bubble at or below its resting opacity has its closing timer stopped; only a fully
    // transparent one is shown and faded in to targetAlpha.
    if (bubble.getAlpha() <= bubbleAlpha)
    {
        bubble.stopTimer();

        if (bubble.getAlpha() <= 0.0f)
        {
            bubble.setVisible (true);
            bubble.animator.animateComponent (&bubble, bubble.getBounds(), bubble.targetAlpha, fadeMilliseconds, false, 1.0, 1.0);
        }
    }

    // Focus and a full selection let typing replace the shown value at once.
    bubble.editor.grabKeyboardFocus();
    bubble.editor.selectAll();
}

} // namespace VennacordeTorvex
