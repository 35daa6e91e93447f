#pragma once

#include "TorvexLockable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace VennacordeTorvex
{

/** The framework's rotary control for one parameter, drawn from a vertical film strip.

    It works on the parameter's normalised value (0 to 1) but does not write the parameter
    when turned: the owner listens (juce::Slider::Listener) and writes it. Only the typed-value
    editor writes the parameter itself. While it is touched it shows the value as its
    `displayMode` says; each mode's behaviour is one class in TorvexKnobModes.cpp, which the
    mouse handlers here call after doing what every mode shares. Its right-click menu offers
    "Edit Value", MIDI learn (reported as action messages) and the lock submenus (reported
    through `onLockChoice`).
*/
class TorvexKnob : public juce::Slider,
                   public TorvexLockable,
                   public juce::ActionBroadcaster,
                   public juce::Label::Listener,
                   public juce::Timer
{
public:
    class PopupDisplayComponent;
    class TorvexBubbleKnob;
    class TorvexBubbleEditValueKnob;

    /** What the knob shows of its value while it is touched. */
    enum class DisplayMode
    {
        valueLabel,         // a label under the knob: the parameter's name at rest, the value
                            // while touched; a double-click on it types a value
        popupBubble,        // JUCE's speech bubble beside the knob (PopupDisplayComponent)
        fadingBubble,       // a rounded bubble under the knob that fades (TorvexBubbleKnob)
        noneWithoutMenu,    // nothing, and set-up turns on no menu feature
        none                // nothing
    };

    /** Menu item identifiers (the lock items are TorvexLockMenu's 1 to 8). */
    enum MenuIds
    {
        midiLearnId         = 9,
        midiStopLearningId  = 10,
        midiRemoveId        = 11,
        editValueId         = 12
    };

    static constexpr int stripFrameCount = 129;

    explicit TorvexKnob (const juce::String& name = {});
    ~TorvexKnob() override;

    /** Binds the parameter (or none) and the film strip, and places the knob at (x, y). */
    void setup (juce::AudioProcessorParameter* parameterToUse, const juce::Image& filmStripToUse, int x, int y);

    /** Sets the bounds for the film strip and display mode (with the value label, `extraWidth`
        widens the knob around the strip and the label sits at `newLabelX`); call again after
        changing `imageScale` or `displayMode`. */
    void placeAt (int x, int y, float extraWidth, float newLabelX, float newLabelHeight);

    /** The film-strip frame shown for the current value (0 to lastFrame). */
    int getFrameIndex() const;

    /** Fills `menu` for the current state; empty when no menu feature is enabled. */
    void rebuildMenu();

    /** Acts on a chosen menu item (what the menu's callback does). */
    void handleMenuResult (int result);

    /** Opens the typed-value editor under the knob (shift-click, "Edit Value"). */
    void showValueEditor();

    /** The fading bubble (DisplayMode::fadingBubble): shows the value text under the knob. */
    void showFadingBubble();

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    juce::String getTextFromValue (double value) override;

    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    void timerCallback() override;

    //==============================================================================
    juce::AudioProcessorParameter* parameter = nullptr;
    juce::String parameterName;

    juce::Image filmStrip;
    int frameWidth = 0, frameHeight = 0;
    int numFrames = 0, lastFrame = 0;
    int imageScale = 1;
    float imageOffsetX = 0.0f;
    double valueRange = 1.0;

    juce::Label valueLabel;
    juce::Font labelFont { 16.0f };
    float labelX = 0.0f;
    float labelHeight = 10.0f;
    int labelEditWidth = 70;
    bool labelShowsName = true;

    DisplayMode displayMode = DisplayMode::popupBubble;
    float bubbleAlpha = 0.75f;
    int bubbleDistance = 10, bubbleArrowLength = 15;
    int bubblePlacement = 15;
    float bubbleOffsetX = 0.0f, bubbleOffsetY = 0.0f;
    juce::Component* bubbleParent = nullptr;
    bool hideBubbleGraphics = false;

    std::unique_ptr<PopupDisplayComponent> popupDisplay;
    std::unique_ptr<TorvexBubbleKnob> valueBubble;
    std::unique_ptr<TorvexBubbleEditValueKnob> editBubble;

    bool editValueEnabled = false;
    int editBubbleWidth = -1;

    bool midiLearnEnabled = false;
    int midiLearnState = 0;
    int midiLearnedController = -1;
    bool midiLearnRemoved = false;

    juce::PopupMenu menu;

    /** When set, called to show the freshly built `menu` instead of JUCE's asynchronous popup
        (tests use it to watch the menu open without a real window). */
    std::function<void()> onShowMenu;

    /** How long a bubble takes to fade in or out. */
    static constexpr int fadeMilliseconds = 300;

private:
    class ModeBehaviour;
    class ValueLabelMode;
    class PopupBubbleMode;
    class FadingBubbleMode;
    class NoDisplayMode;

    /** The behaviour of the current display mode. */
    const ModeBehaviour& mode() const;

    /** The normalised value typed text stands for, limited to 0..1, or nothing when it reads
        as no number at all. */
    static std::optional<double> getTypedValue (const juce::AudioProcessorParameter&, const juce::String& text);

    juce::String currentValueText();
    bool hasMenuFeatures() const;
    void showPopupDisplay();
    void startPopupDisplayTimer (int milliseconds);
    void startValueBubbleTimer (int milliseconds);

    /** While the value editor is enabled and open, restarts the timer that closes it. */
    void restartEditBubbleTimer (int milliseconds);
    void setLabelToValue();
    juce::Rectangle<int> labelRestingBounds() const;

    // Whether juce::Slider saw the press of the current gesture: alt-, shift- and right-clicks
    // are ours alone, so their drags and releases must not move the slider either.
    bool sliderOwnsGesture = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvexKnob)
};

//==============================================================================
/** DisplayMode::popupBubble: JUCE's speech bubble next to the knob; deletes itself when its
    timer fires. */
class TorvexKnob::PopupDisplayComponent : public juce::BubbleComponent,
                                          public juce::Timer
{
public:
    explicit PopupDisplayComponent (TorvexKnob& owner);

    void updateText (const juce::String& newText);

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int width, int height) override;
    void timerCallback() override;

    juce::String text;
    juce::Font font;

private:
    TorvexKnob& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupDisplayComponent)
};

//==============================================================================
/** DisplayMode::fadingBubble: a rounded bubble under the knob that fades in and out. */
class TorvexKnob::TorvexBubbleKnob : public juce::Component,
                                     public juce::Timer
{
public:
    TorvexBubbleKnob (TorvexKnob& owner, float targetAlpha);

    /** Fades out (through a snapshot, so the bubble itself is hidden at once). */
    void hide();

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    juce::String text;
    juce::Font font;
    float targetAlpha;
    juce::ComponentAnimator animator;

private:
    TorvexKnob& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvexBubbleKnob)
};

//==============================================================================
/** The typed-value editor: Return applies the text to the parameter (limited to 0..1; text
    that reads as no number changes nothing), Escape or losing the focus closes it. */
class TorvexKnob::TorvexBubbleEditValueKnob : public juce::Component,
                                              public juce::Timer,
                                              public juce::TextEditor::Listener
{
public:
    TorvexBubbleEditValueKnob (TorvexKnob& owner, float targetAlpha);
    ~TorvexBubbleEditValueKnob() override;

    void hide();

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    juce::TextEditor editor;
    float targetAlpha;
    juce::ComponentAnimator animator;

private:
    TorvexKnob& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvexBubbleEditValueKnob)
};

} // namespace VennacordeTorvex
