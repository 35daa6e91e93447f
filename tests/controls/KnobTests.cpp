/*
 * Tests TorvexKnob: which filmstrip frame it paints, how its context menu is built and acted on,
 * how mouse gestures and typed text move its value, and how its value bubbles appear and go away.
 * Most tests use KnobFixture, a knob bound to a -24..+24 dB gain parameter inside a parent that
 * also receives the bubbles, with recorders for its action messages and lock choices. Action
 * messages, hide timers and self-deleting popups are asynchronous, so those checks pump the
 * message loop with pumpUntil. Lock choices are reported synchronously through onLockChoice.
 */
#include "ControlsTestSupport.h"

#include "TorvexKnob.h"
#include "TorvexLookAndFeel.h"

using namespace VennacordeTorvex;
using namespace ControlsTest;

namespace
{
    /** A strip whose frame i is filled with red = i, and whose rows past the last whole frame
        are bright green, so the drawn pixel names the frame. */
    juce::Image numberedStrip (int frameSize, int extraRows = 0)
    {
        // The strip holds 129 square frames, indices 0 to 128, stacked vertically. Any extra rows
        // below the last whole frame are left over.
        juce::Image strip (juce::Image::ARGB, frameSize, frameSize * 129 + extraRows, true);

        // Frame i is filled with red = i. The largest index, 128, still fits in a byte, so the
        // colour read back names the frame exactly.
        for (int i = 0; i < 129; ++i)
            strip.clear ({ 0, i * frameSize, frameSize, frameSize }, juce::Colour ((juce::uint8) i, 0, 0));

        // With extraRows 0 this clears an empty rectangle, so a strip without a remainder has no
        // lime at all.
        strip.clear ({ 0, frameSize * 129, frameSize, extraRows }, juce::Colours::lime);
        return strip;
    }

    // Paints the knob into an image of its own size and reads the centre pixel. Any green means
    // the lime remainder rows were drawn, reported as -1. Otherwise the red channel is the frame
    // index.
    int drawnFrame (TorvexKnob& knob)
    {
        juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
        juce::Graphics g (image);
        knob.paint (g);
        const auto pixel = image.getPixelAt (knob.getWidth() / 2, knob.getHeight() / 2);
        return pixel.getGreen() > 0 ? -1 : (int) pixel.getRed();
    }

    // displayMode is set before setup because setup reads it. noneWithoutMenu turns features off,
    // and valueLabel makes the knob taller. A 10 px strip placed at 40,50 gives bounds
    // (40,50,10,10).
    struct KnobFixture : public ::testing::Test
    {
        KnobFixture()
        {
            parent.setSize (400, 300);
            knob.displayMode = TorvexKnob::DisplayMode::none;
            knob.setup (parameter.get(), numberedStrip (10), 40, 50);
            parent.addAndMakeVisible (knob);
            knob.bubbleParent = &parent;
            knob.addActionListener (&recorder);
            lockChoices.listenTo (knob);
        }

        // Members are destroyed in reverse order, so recorder goes before knob. Removing the
        // listener here keeps the knob from holding a dangling listener.
        ~KnobFixture() override
        {
            knob.removeActionListener (&recorder);
        }

        // Declared first, so it is constructed before, and destroyed after, every component below.
        SharedTorvexLookAndFeel lookAndFeel;
        // Declared before knob, so the parameter outlives the knob bound to it.
        std::unique_ptr<juce::AudioParameterFloat> parameter = makeGainParameter();
        juce::AudioProcessorParameter& p = *parameter;   // JUCE hides some of these on the subclass
        juce::Component parent;
        TorvexKnob knob { "knob" };
        ActionRecorder recorder;
        LockChoiceRecorder lockChoices;
    };
}

//==============================================================================
TEST (KnobFrames, FrameIndexCoversBothEndsOfTheStrip)
{
    // Each case builds a strip of 20 px frames with extraRows left over, shows it at 1/imageScale
    // size, and sets a value. It then checks the frame that value selects.
    struct Case { int extraRows; int imageScale; double value; int frame; };

    // The rows imply frame = value × 128, truncated. For example, 0.5 gives 64 and 0.999 gives
    // 127.87, truncated to 127, while 1.0 reaches the last frame, 128.
    const Case cases[] = {
        { 0,   1, 0.0,   0 },
        { 0,   1, 1.0,   128 },
        { 0,   1, 0.5,   64 },
        { 0,   1, 0.999, 127 },
        { 0,   2, 1.0,   128 },
        { 100, 1, 1.0,   128 },      // remainder rows (lime) are never shown
        { 9,   1, 1.0,   128 },
        { 100, 2, 0.0,   0 },
    };

    for (const auto& c : cases)
    {
        // A fresh knob per case, so no scale or strip carries over to the next row.
        TorvexKnob knob;
        knob.displayMode = TorvexKnob::DisplayMode::none;
        knob.imageScale = c.imageScale;
        knob.setup (nullptr, numberedStrip (20, c.extraRows), 0, 0);

        EXPECT_EQ (knob.frameWidth, 20);
        // The frame height is the strip height divided by 129 in integers. For example, (20×129 +
        // 100) / 129 is 20, so up to 128 extra rows never enlarge a frame.
        EXPECT_EQ (knob.frameHeight, 20 + c.extraRows / 129);
        // With imageScale 2, the 20 px frames are shown in a 10 px knob.
        EXPECT_EQ (knob.getWidth(), 20 / c.imageScale);

        knob.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (knob.getFrameIndex(), c.frame) << "value " << c.value;

        // The exact frame is compared only without remainder rows. With remainder rows, the check
        // is only that the lime rows never reach the centre.
        if (c.extraRows == 0)
            EXPECT_EQ (drawnFrame (knob), c.frame) << "value " << c.value << " scale " << c.imageScale;
        else
            EXPECT_NE (drawnFrame (knob), -1) << "remainder rows drawn";
    }
}

// An empty image gives zero frames, and paint leaves the pixels transparent. Without a parameter
// the knob shows "na", sits at 0.5 with a 0.001 step, and offers no parameter lock.
TEST (KnobFrames, NoStripPaintsNothingAndUnboundKnobSaysNa)
{
    TorvexKnob knob;
    knob.displayMode = TorvexKnob::DisplayMode::none;
    knob.setup (nullptr, {}, 3, 4);
    knob.setBounds (0, 0, 30, 30);

    juce::Image image (juce::Image::ARGB, 30, 30, true);
    juce::Graphics g (image);
    knob.paint (g);

    EXPECT_EQ (image.getPixelAt (15, 15).getAlpha(), 0);
    EXPECT_EQ (knob.numFrames, 0);
    EXPECT_EQ (knob.getTextFromValue (0.3), "na");
    EXPECT_NEAR (knob.getValue(), 0.5, 1e-6);
    EXPECT_DOUBLE_EQ (knob.getInterval(), 0.001);
    EXPECT_FALSE (knob.parameterLockEnabled);
}

//==============================================================================
TEST_F (KnobFixture, SetupBindsTheParameter)
{
    // setup copies the parameter's name and current value, and uses its default as the
    // double-click value. It also sizes the knob from one frame at the given position.
    EXPECT_EQ (knob.parameterName, "LowMid Gain");
    EXPECT_NEAR (knob.getValue(), p.getValue(), 1e-6);
    EXPECT_NEAR (knob.getDoubleClickReturnValue(), p.getDefaultValue(), 1e-6);
    EXPECT_TRUE (knob.parameterLockEnabled && knob.editValueEnabled && knob.randomLockEnabled);
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (40, 50, 10, 10));
    // The text comes from the parameter, limited to four characters.
    EXPECT_EQ (knob.getTextFromValue (1.0), p.getText (1.0f, 4));
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
}

TEST_F (KnobFixture, MenuFollowsTheFeaturesAndStates)
{
    // Item ids, as the expected strings show: 12 Edit Value, 5/6 parameter Lock/Unlock, 7/8
    // parameter Lock All/Unlock All, 1/2 randomizer Lock/Unlock, 3/4 randomizer Lock All/Unlock
    // All, and 9/10/11 for MIDI learn. midiState 0 offers Learn, 1 disables it and offers Stop
    // Learning, and 2 offers Remove CC.
    struct Case { bool edit, midi, parameterLock, random, parameterLocked, randomLocked; int midiState; const char* menu; };

    const Case cases[] = {
        { true,  false, true,  true,  false, false, 0,
          "12 Edit Value | - | Parameter{@5 Lock | - | 7 Lock All | 8 Unlock All} | Randomizer{@1 Lock | - | 3 Lock All | 4 Unlock All}" },
        { false, false, true,  true,  true,  true,  0,
          "Parameter{@6 Unlock | - | 7 Lock All | 8 Unlock All} | Randomizer{@2 Unlock | - | 3 Lock All | 4 Unlock All}" },
        { true,  true,  false, false, false, false, 0,  "12 Edit Value | - | MIDI Learn{9 Learn...} | -" },
        { false, true,  false, false, false, false, 1,  "MIDI Learn{!9 Learning... | 10 Stop Learning} | -" },
        { false, true,  false, true,  false, true,  2,  "MIDI Learn{11 Remove CC (-3)} | - | Randomizer{@2 Unlock | - | 3 Lock All | 4 Unlock All}" },
        { true,  false, false, true,  false, false, 0,  "12 Edit Value | Randomizer{@1 Lock | - | 3 Lock All | 4 Unlock All}" },
        { false, false, false, false, false, false, 0,  "" },
    };

    // This controller number appears in the Remove CC item's text.
    knob.midiLearnedController = -3;

    for (const auto& c : cases)
    {
        knob.editValueEnabled = c.edit;
        knob.midiLearnEnabled = c.midi;
        knob.parameterLockEnabled = c.parameterLock;
        knob.randomLockEnabled = c.random;
        knob.parameterLocked = c.parameterLocked;
        knob.randomLocked = c.randomLocked;
        knob.midiLearnState = c.midiState;

        // The flags take effect when the menu is rebuilt, so each row rebuilds before describing
        // it.
        knob.rebuildMenu();
        EXPECT_EQ (describe (knob.menu), juce::String (c.menu));
    }
}

// The menu's lock icon is drawn at 12×12 from a 24 px wide image, half its pixel size.
TEST_F (KnobFixture, LockMenuIconsAreHalfSizeForSharpness)
{
    knob.rebuildMenu();
    const auto* lock = findItem (knob.menu, 5);
    ASSERT_NE (lock, nullptr);
    ASSERT_NE (lock->image, nullptr);
    EXPECT_EQ (lock->image->getDrawableBounds(), juce::Rectangle<float> (0.0f, 0.0f, 12.0f, 12.0f));
    EXPECT_EQ (knob.lockedMenuIcon.getWidth(), 24);
    EXPECT_EQ (knob.lockImage.getWidth(), 26);
}

// Lock items are reported through onLockChoice as soon as they are chosen. Only Lock and Unlock
// (5, 6, 1, 2) change the knob's own flags, while the Lock All and Unlock All items leave them as
// they were. lockIcon follows the parameter lock alone. MIDI items set midiLearnState and send
// action messages.
TEST_F (KnobFixture, MenuChoicesChangeStateAndReportThem)
{
    struct Case { int id; const char* lockChoice; const char* message; bool parameterLocked, iconVisible, randomLocked; int midiState; };

    // applied in order: each row starts from the state the previous one left
    const Case cases[] = {
        { 5,  "parameter this",       "",                  true,  true,  false, 0 },
        { 1,  "random this",          "",                  true,  true,  true,  0 },
        { 7,  "parameter lock all",   "",                  true,  true,  true,  0 },
        { 8,  "parameter unlock all", "",                  true,  true,  true,  0 },
        { 3,  "random lock all",      "",                  true,  true,  true,  0 },
        { 4,  "random unlock all",    "",                  true,  true,  true,  0 },
        { 6,  "parameter this",       "",                  false, false, true,  0 },
        { 2,  "random this",          "",                  false, false, false, 0 },
        { 9,  "",                     "midiLearning",      false, false, false, 1 },
        { 10, "",                     "midiLearnCancel",   false, false, false, 0 },
        { 11, "",                     "removeMidiLearned", false, false, false, 0 },
    };

    juce::StringArray expectedChoices, expectedMessages;

    for (const auto& c : cases)
    {
        knob.handleMenuResult (c.id);
        // Counting the lock choices right after the call proves the report is synchronous.
        EXPECT_EQ (lockChoices.choices.size(), expectedChoices.size() + (*c.lockChoice != 0 ? 1 : 0)) << c.id << ": reported at once";

        if (*c.lockChoice != 0)
            expectedChoices.add (c.lockChoice);

        if (*c.message != 0)
            expectedMessages.add (c.message);

        EXPECT_EQ (knob.parameterLocked, c.parameterLocked) << c.id;
        EXPECT_EQ (knob.lockIcon.isVisible(), c.iconVisible) << c.id;
        EXPECT_EQ (knob.randomLocked, c.randomLocked) << c.id;
        EXPECT_EQ (knob.midiLearnState, c.midiState) << c.id;
    }

    // Set by item 11, the last MIDI row.
    EXPECT_TRUE (knob.midiLearnRemoved);
    EXPECT_EQ (lockChoices.choices, expectedChoices);
    // Action messages are delivered asynchronously, so the loop is pumped until all of them have
    // arrived.
    ASSERT_TRUE (pumpUntil ([&] { return recorder.messages.size() == expectedMessages.size(); }));
    EXPECT_EQ (recorder.messages, expectedMessages);

    // without the features, lock choices still report but change nothing
    knob.parameterLockEnabled = knob.randomLockEnabled = false;
    // With both lock features off, items 5 and 1 still reach onLockChoice but flip no flag and
    // show no icon.
    knob.handleMenuResult (5);
    knob.handleMenuResult (1);
    EXPECT_FALSE (knob.parameterLocked || knob.randomLocked || knob.lockIcon.isVisible());
    EXPECT_EQ (lockChoices.choices.size(), expectedChoices.size() + 2);
}

// Set before setup, noneWithoutMenu turns off every menu feature. A right-button drag then neither
// builds a menu nor moves the value.
TEST_F (KnobFixture, NoDisplayWithoutMenuOffersNoMenuAndRightClickDoesNothing)
{
    TorvexKnob silent;
    silent.displayMode = TorvexKnob::DisplayMode::noneWithoutMenu;
    silent.setup (parameter.get(), numberedStrip (10), 0, 0);
    parent.addAndMakeVisible (silent);

    EXPECT_FALSE (silent.parameterLockEnabled || silent.editValueEnabled || silent.randomLockEnabled);

    silent.setValue (0.25, juce::dontSendNotification);
    silent.mouseDown (mouseEvent (silent, right));
    silent.mouseDrag (mouseEvent (silent, right, { 5.0f, -200.0f }));
    silent.mouseUp (mouseEvent (silent, right));

    EXPECT_EQ (silent.menu.getNumItems(), 0);
    EXPECT_NEAR (silent.getValue(), 0.25, 1e-6);
}

// onShowMenu counts how often the menu is shown. The right button drags 305 px upward, yet the
// value must stay at 0.25.
TEST_F (KnobFixture, RightClickOpensTheMenuAndLeavesTheValue)
{
    int menusShown = 0;
    knob.onShowMenu = [&] { ++menusShown; };
    knob.setValue (0.25, juce::dontSendNotification);

    knob.mouseDown (mouseEvent (knob, right));
    knob.mouseDrag (mouseEvent (knob, right, { 5.0f, -300.0f }));
    knob.mouseUp (mouseEvent (knob, right, { 5.0f, -300.0f }));

    EXPECT_EQ (menusShown, 1);
    EXPECT_TRUE (describe (knob.menu).startsWith ("12 Edit Value"));
    EXPECT_NEAR (knob.getValue(), 0.25, 1e-6);
}

// Alt resets the value to the default already on mouseDown. The following drag must not move it,
// and alt-shift must not open the value editor as shift alone does.
TEST_F (KnobFixture, AltClickResetsWithoutStartingADrag)
{
    knob.setValue (0.9, juce::dontSendNotification);

    // alt-shift behaves as alt
    for (auto mods : { altLeft, altLeft.withFlags (juce::ModifierKeys::shiftModifier) })
    {
        knob.setValue (0.9, juce::dontSendNotification);
        knob.mouseDown (mouseEvent (knob, mods));
        EXPECT_NEAR (knob.getValue(), p.getDefaultValue(), 1e-6);

        knob.mouseDrag (mouseEvent (knob, mods, { 5.0f, -300.0f }));
        knob.mouseUp (mouseEvent (knob, mods, { 5.0f, -300.0f }));
        EXPECT_NEAR (knob.getValue(), p.getDefaultValue(), 1e-6) << "the alt-click dragged the knob";
        EXPECT_EQ (knob.editBubble, nullptr);
    }
}

// A preset load or a host's state leaves the parameter away from its default before the window
// binds the knob. The knob still resets to the default, not to the value it was bound at, and
// the wheel and drags turn it from where it stands; the parameter follows through the owner.
TEST_F (KnobFixture, AwayFromTheDefaultResetsToItAndTurnsFromWhereItStands)
{
    // Stands in for the window: every knob change is written to the parameter.
    struct OwnerWriter : juce::Slider::Listener
    {
        explicit OwnerWriter (juce::AudioProcessorParameter& p) : target (p) {}
        void sliderValueChanged (juce::Slider* slider) override { target.setValueNotifyingHost ((float) slider->getValue()); }
        juce::AudioProcessorParameter& target;
    };

    // Both values are normalised. The gain default is 0 dB, which is 0.5, so the assert keeps a
    // reset distinguishable from staying at 0.25.
    constexpr auto loaded = 0.25f;
    // Marks cases that should end at the parameter's default rather than moving by a step.
    constexpr auto reset = -1.0f;
    ASSERT_GT (std::abs (p.getDefaultValue() - loaded), 0.1f);

    struct Case
    {
        const char* gesture;
        std::function<void (TorvexKnob&)> perform;
        float movesUpBy;   // `reset`: back to the default
    };

    // JUCE's slider steps 0.15 of the range per wheel unit, and a drag crosses the range in 250
    // pixels.

    const Case cases[] = {
        { "double-click", [] (TorvexKnob& k) { k.mouseDoubleClick (mouseEvent (k, left, { 5.0f, 5.0f }, nullptr, 2)); }, reset },
        { "alt-click",    [] (TorvexKnob& k)
                          {
                              k.mouseDown (mouseEvent (k, altLeft));
                              k.mouseUp (mouseEvent (k, altLeft));
                          }, reset },
        { "wheel",        [] (TorvexKnob& k) { k.mouseWheelMove (mouseEvent (k, {}), wheel (0.0f, 0.5f)); }, 0.075f },
        { "drag",         [] (TorvexKnob& k)
                          {
                              k.mouseDown (mouseEvent (k, left));
                              k.mouseDrag (mouseEvent (k, left, { 5.0f, -45.0f }));
                              k.mouseUp (mouseEvent (k, left, { 5.0f, -45.0f }));
                          }, 0.2f },
    };

    for (const auto& c : cases)
    {
        // The parameter is set before the knob is created, so setup binds it away from its
        // default.
        p.setValueNotifyingHost (loaded);

        // A fresh knob for each gesture, so no value or drag state from the previous case remains.
        TorvexKnob bound ("bound");
        bound.displayMode = TorvexKnob::DisplayMode::none;
        bound.setup (parameter.get(), numberedStrip (10), 100, 100);
        parent.addAndMakeVisible (bound);
        OwnerWriter owner (p);
        bound.addListener (&owner);

        ASSERT_NEAR (bound.getValue(), loaded, 1e-6) << c.gesture;
        c.perform (bound);

        const auto expected = c.movesUpBy == reset ? p.getDefaultValue() : loaded + c.movesUpBy;
        EXPECT_NEAR (bound.getValue(), expected, 0.01) << c.gesture;
        // The parameter follows the knob only through OwnerWriter.
        EXPECT_NEAR (p.getValue(), bound.getValue(), 1e-6) << c.gesture;

        bound.removeListener (&owner);
    }
}

// Shift-click opens the editor on mouseDown, and the drag that follows leaves the value alone. The
// editor is placed in bubbleParent and centred under the knob. With the knob at (40,50,10,10), 45
// − 50/2 gives x 20, and the bottom 60 + 5 gives y 65.
TEST_F (KnobFixture, ShiftClickOpensTheEditorWithoutDragging)
{
    knob.setValue (0.2, juce::dontSendNotification);
    parameter->setValueNotifyingHost (0.2f);

    knob.mouseDown (mouseEvent (knob, shiftLeft));
    knob.mouseDrag (mouseEvent (knob, shiftLeft, { 5.0f, -300.0f }));
    EXPECT_NEAR (knob.getValue(), 0.2, 1e-6);

    ASSERT_NE (knob.editBubble, nullptr);
    EXPECT_TRUE (knob.editBubble->isVisible());
    EXPECT_EQ (knob.editBubble->getParentComponent(), &parent);
    EXPECT_EQ (knob.editBubble->editor.getText(), p.getText (0.2f, 12));
    EXPECT_EQ (knob.editBubble->getBounds(), juce::Rectangle<int> (20, 65, 50, 28));

    // Return writes the typed value to the parameter and shows its text
    knob.editBubble->editor.setText ("12", false);
    // "12" is read through the parameter's text conversion as 12 dB. The editor then shows the
    // text of the parameter's new value.
    knob.editBubble->textEditorReturnKeyPressed (knob.editBubble->editor);
    EXPECT_NEAR (parameter->get(), 12.0f, 0.01f);
    EXPECT_EQ (knob.editBubble->editor.getText(), p.getText (p.getValue(), 12));
}

// Without a parameter, neither shift-click nor the Edit Value item creates an editor.
TEST_F (KnobFixture, NoValueEditorWithoutAParameter)
{
    TorvexKnob unbound;
    unbound.displayMode = TorvexKnob::DisplayMode::none;
    unbound.setup (nullptr, numberedStrip (10), 0, 0);
    unbound.bubbleParent = &parent;
    unbound.editValueEnabled = true;

    unbound.mouseDown (mouseEvent (unbound, shiftLeft));
    unbound.handleMenuResult (TorvexKnob::editValueId);
    EXPECT_EQ (unbound.editBubble, nullptr);
}

// Typed text may read as anything, through the parameter's own text function or a lax one
// like this. What reaches the parameter and the host is a finite number within 0..1, and text
// that reads as no number at all changes nothing.
TEST_F (KnobFixture, TypedValuesReachTheParameterFiniteAndWithinRange)
{
    // Accepts any text that reads as a double, so out-of-range and non-finite values reach the
    // knob.
    struct LaxTextParameter : juce::AudioParameterFloat
    {
        LaxTextParameter() : juce::AudioParameterFloat ("Lax", "Lax", 0.0f, 1.0f, 0.4f) {}
        float getValueForText (const juce::String& text) const override { return (float) text.getDoubleValue(); }
    };

    struct HostRecorder : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float value) override { values.add (value); }
        void parameterGestureChanged (int, bool) override {}
        juce::Array<float> values;
    };

    // The window's part: a knob change is written to the parameter with notification.
    struct WindowWriter : juce::Slider::Listener
    {
        explicit WindowWriter (juce::AudioProcessorParameter& p) : target (p) {}
        void sliderValueChanged (juce::Slider* slider) override { target.setValueNotifyingHost ((float) slider->getValue()); }
        juce::AudioProcessorParameter& target;
    };

    // Marks texts that must leave the parameter, the host and the knob at 0.4.
    constexpr auto unchanged = -1.0f;
    struct Case { const char* text; float expected; };
    // Values past either end are expected at the nearest end, including 1e999, which is beyond a
    // float's range. NaN text must change nothing.
    const Case cases[] = { { "0.25", 0.25f }, { "7", 1.0f }, { "-3", 0.0f }, { "inf", 1.0f }, { "-inf", 0.0f },
                           { "1e999", 1.0f }, { "nan", unchanged }, { "-nan", unchanged } };

    // The same texts are tried through the value label and through the value editor.
    for (auto throughLabel : { false, true })
    {
        for (auto c : cases)
        {
            // Everything is fresh per text, so host.values holds only what that text caused.
            LaxTextParameter lax;
            juce::AudioProcessorParameter& laxView = lax;   // JUCE hides getValue on the subclass
            HostRecorder host;
            WindowWriter window (lax);
            lax.addListener (&host);

            TorvexKnob typed ("typed");
            typed.displayMode = throughLabel ? TorvexKnob::DisplayMode::valueLabel : TorvexKnob::DisplayMode::none;
            typed.setup (&lax, numberedStrip (10), 100, 100);
            typed.bubbleParent = &parent;
            typed.addListener (&window);
            parent.addAndMakeVisible (typed);

            if (throughLabel)
            {
                // Synchronous notification lets the label's listener act before the checks below.
                typed.valueLabel.setText (c.text, juce::sendNotificationSync);
            }
            else
            {
                // Opened directly rather than by a shift-click.
                typed.showValueEditor();
                typed.editBubble->editor.setText (c.text, false);
                typed.editBubble->textEditorReturnKeyPressed (typed.editBubble->editor);
            }

            const auto where = juce::String (throughLabel ? "label: " : "value editor: ") + c.text;

            // Every value sent to the host is checked, not only the last one.
            for (auto sent : host.values)
                EXPECT_TRUE (std::isfinite (sent) && sent >= 0.0f && sent <= 1.0f) << where << " sent " << sent;

            if (c.expected == unchanged)
            {
                EXPECT_NEAR (laxView.getValue(), 0.4f, 1.0e-6f) << where;
                EXPECT_TRUE (host.values.isEmpty()) << where;
                EXPECT_NEAR (typed.getValue(), 0.4, 1.0e-6) << where;
            }
            else
            {
                EXPECT_NEAR (laxView.getValue(), c.expected, 1.0e-6f) << where;
            }

            typed.removeListener (&window);
            lax.removeListener (&host);
        }
    }
}

// The first wheel step shows the bubble and leaves it up. The second starts the hide timer.
TEST_F (KnobFixture, FirstWheelStepKeepsTheFadingBubbleUntilTheMouseLeaves)
{
    knob.displayMode = TorvexKnob::DisplayMode::fadingBubble;
    knob.placeAt (40, 50, 0.0f, 0.0f, 0.0f);

    knob.mouseWheelMove (mouseEvent (knob, {}), wheel (0.0f, 0.5f));
    ASSERT_NE (knob.valueBubble, nullptr);
    EXPECT_TRUE (knob.valueBubble->isVisible());
    EXPECT_FALSE (knob.valueBubble->isTimerRunning());
    EXPECT_EQ (knob.valueBubble->text, knob.getTextFromValue (knob.getValue()));

    knob.mouseWheelMove (mouseEvent (knob, {}), wheel (0.0f, 0.5f));
    EXPECT_TRUE (knob.valueBubble->isTimerRunning());

    // Stopping the timer first shows that the mouse leaving is what starts it again.
    knob.valueBubble->stopTimer();
    knob.mouseExit (mouseEvent (knob, {}));
    EXPECT_TRUE (knob.valueBubble->isTimerRunning());

    // the hide timer fades it out and hides it
    ASSERT_TRUE (pumpUntil ([&] { return ! knob.valueBubble->isVisible(); }));
    ASSERT_TRUE (pumpUntil ([&] { return knob.valueBubble->getAlpha() == 0.0f; }));
}

TEST_F (KnobFixture, DraggingShowsTheFadingBubbleUnderTheKnob)
{
    knob.displayMode = TorvexKnob::DisplayMode::fadingBubble;
    // Shifts the bubble 1 px right and 8 px up from its place under the knob.
    knob.bubbleOffsetX = 1.0f;
    knob.bubbleOffsetY = -8.0f;

    knob.mouseDown (mouseEvent (knob, left));
    knob.mouseDrag (mouseEvent (knob, left, { 5.0f, -40.0f }));
    ASSERT_NE (knob.valueBubble, nullptr);
    EXPECT_EQ (knob.valueBubble->text, knob.getTextFromValue (knob.getValue()));

    const auto bubble = knob.valueBubble->getBounds();
    // The top is the knob's bottom plus a 5 px gap plus the offset: 50 + 10 + 5 − 8 = 57.
    EXPECT_EQ (bubble.getY(), 50 - 8 + 10 + 5);
    EXPECT_NEAR (bubble.getCentreX(), knob.getBounds().getCentreX() + 1, 1);

    knob.mouseUp (mouseEvent (knob, left, { 5.0f, -40.0f }));
    // Releasing the mouse starts the hide timer.
    EXPECT_TRUE (knob.valueBubble->isTimerRunning());
}

TEST_F (KnobFixture, PopupBubbleFromThePressUntilShortlyAfterTheRelease)
{
    // Unlike the other bubbles, the popup is created on the press and parented to bubbleParent.
    knob.displayMode = TorvexKnob::DisplayMode::popupBubble;
    knob.mouseDown (mouseEvent (knob, left));
    ASSERT_NE (knob.popupDisplay, nullptr);
    EXPECT_EQ (knob.popupDisplay->getParentComponent(), &parent);
    EXPECT_EQ (knob.popupDisplay->text, knob.getTextFromValue (knob.getValue()));

    knob.mouseUp (mouseEvent (knob, left));
    // The popup deletes itself a while after the release, and the knob's pointer becomes null.
    ASSERT_TRUE (pumpUntil ([&] { return knob.popupDisplay == nullptr; })) << "the popup deletes itself";
}

// In valueLabel mode, the label first shows the parameter's name. With a 20 px frame, the knob
// grows to 20 + 10 + 16 = 46 px high, and the label's 16 px row starts at y 26.
TEST_F (KnobFixture, ValueLabelUnderTheKnob)
{
    TorvexKnob labelled ("labelled");
    labelled.displayMode = TorvexKnob::DisplayMode::valueLabel;
    labelled.setup (parameter.get(), numberedStrip (20), 10, 10);
    parent.addAndMakeVisible (labelled);

    EXPECT_TRUE (labelled.valueLabel.isVisible());
    EXPECT_EQ (labelled.valueLabel.getText(), "LowMid Gain");
    EXPECT_EQ (labelled.getBounds(), juce::Rectangle<int> (10, 10, 20, 20 + 10 + 16));
    EXPECT_EQ (labelled.valueLabel.getBounds(), juce::Rectangle<int> (0, 26, 20, 16));

    // double-clicking the label edits it and must not reset the knob
    labelled.setValue (0.8, juce::dontSendNotification);
    // A double-click that comes from the label is left to the label. Only one on the knob itself
    // resets it.
    labelled.mouseDoubleClick (mouseEvent (labelled, left, { 5.0f, 30.0f }, &labelled.valueLabel, 2));
    EXPECT_NEAR (labelled.getValue(), 0.8, 1e-6);

    labelled.mouseDoubleClick (mouseEvent (labelled, left, { 5.0f, 5.0f }, nullptr, 2));
    EXPECT_NEAR (labelled.getValue(), p.getDefaultValue(), 1e-6);

    // typing into the label sets the knob through its listeners
    struct Listener : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++changes; }
        int changes = 0;
    } listener;

    labelled.addListener (&listener);
    // −12 dB is (−12 + 24) / 48 = 0.25 of the range. The knob must notify its listeners exactly
    // once.
    labelled.valueLabel.setText ("-12", juce::sendNotificationSync);
    EXPECT_NEAR (labelled.getValue(), parameter->convertTo0to1 (-12.0f), 1e-4);
    EXPECT_EQ (listener.changes, 1);
    labelled.removeListener (&listener);
}

// Entering the knob sends this message asynchronously.
TEST_F (KnobFixture, EnteringTheKnobAnnouncesIt)
{
    knob.mouseEnter (mouseEvent (knob, {}));
    ASSERT_TRUE (pumpUntil ([&] { return recorder.messages.size() == 1; }));
    EXPECT_EQ (recorder.messages[0], "TorvexKnobName");
}

// The wheel opens the fading bubble and shift-click opens the editor, both as children of parent.
// Deleting the knob must remove both bubbles along with the knob, three children in all. Messages
// are then pumped so anything still queued runs with the knob gone.
TEST_F (KnobFixture, DeletedKnobWithOpenBubblesLeavesTheParentClean)
{
    auto temporary = std::make_unique<TorvexKnob>();
    temporary->displayMode = TorvexKnob::DisplayMode::fadingBubble;
    temporary->setup (parameter.get(), numberedStrip (10), 0, 0);
    temporary->bubbleParent = &parent;
    parent.addAndMakeVisible (*temporary);
    temporary->mouseWheelMove (mouseEvent (*temporary, {}), wheel (0.0f, 0.3f));
    temporary->mouseDown (mouseEvent (*temporary, shiftLeft));

    const auto childrenWithBubbles = parent.getNumChildComponents();
    temporary.reset();
    EXPECT_EQ (parent.getNumChildComponents(), childrenWithBubbles - 3);
    pumpMessages (50);
}
