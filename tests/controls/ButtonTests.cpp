/*
 * Tests the image button in two set-ups. One is a switch bound to a boolean parameter, which
 * toggles on click and offers lock menus. The other is a momentary button, which lights while held
 * and for a moment after release. The fixture places both buttons in one parent, counts clicks and
 * state changes through one shared listener, and records the lock choices the switch reports.
 * centreColour paints a button and samples its middle pixel, so the solid on and off pictures can
 * be told apart. Mouse, wheel and key events go straight to the handlers, not through the desktop.
 */
#include "ControlsTestSupport.h"

#include "TorvexButton.h"
#include "TorvexLookAndFeel.h"

using namespace VennacordeTorvex;
using namespace ControlsTest;

namespace
{
    // Two distinct solid colours, so that one sampled pixel shows which picture was drawn.
    const auto offColour = juce::Colour (0xff204080);
    const auto onColour = juce::Colour (0xffe0a020);

    // One instance serves both buttons, so its counts add up across a test unless a test resets
    // them.
    struct ClickCounter : public juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override         { ++clicks; }
        void buttonStateChanged (juce::Button*) override    { ++stateChanges; }
        int clicks = 0, stateChanges = 0;
    };

    struct ButtonFixture : public ::testing::Test
    {
        ButtonFixture()
        {
            parent.setSize (300, 200);
            switchButton.setup (parameter.get(), solidImage (40, 20, offColour), solidImage (40, 20, onColour), 10, 10);
            // The momentary form receives the listener through setup, which is why the destructor
            // removes it from this button as well.
            momentary.setup (solidImage (30, 30, offColour), solidImage (30, 30, onColour), 100, 10, &counter);
            parent.addAndMakeVisible (switchButton);
            parent.addAndMakeVisible (momentary);
            switchButton.addListener (&counter);
            // Collects the lock choices the switch reports; LockMenuAndItsChoices checks them in
            // order.
            lockChoices.listenTo (switchButton);
        }

        ~ButtonFixture() override
        {
            switchButton.removeListener (&counter);
            momentary.removeListener (&counter);
        }

        juce::Colour centreColour (TorvexButton& button)
        {
            juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
            juce::Graphics g (image);
            // The true ignores the component's alpha, so the picture's own colours are what get
            // sampled.
            button.paintEntireComponent (g, true);
            return image.getPixelAt (button.getWidth() / 2, button.getHeight() / 2);
        }

        SharedTorvexLookAndFeel lookAndFeel;
        // Declared before the buttons, so it outlives them.
        std::unique_ptr<juce::AudioParameterBool> parameter = makeSwitchParameter ("Low Enable", false);
        juce::Component parent;
        TorvexButton switchButton, momentary;
        ClickCounter counter;
        LockChoiceRecorder lockChoices;
    };
}

//==============================================================================
TEST_F (ButtonFixture, SetupSizesAndBindsTheSwitch)
{
    EXPECT_EQ (switchButton.getBounds(), juce::Rectangle<int> (10, 10, 40, 20));
    EXPECT_EQ (switchButton.imageWidth, 40);
    EXPECT_TRUE (switchButton.getClickingTogglesState());
    EXPECT_TRUE (switchButton.parameterLockEnabled && switchButton.randomLockEnabled);
    EXPECT_FALSE (switchButton.getToggleState());

    // a momentary button keeps its images' size and has no lock features
    EXPECT_EQ (momentary.getBounds(), juce::Rectangle<int> (100, 10, 30, 30));
    EXPECT_FALSE (momentary.getClickingTogglesState());
    EXPECT_FALSE (momentary.parameterLockEnabled || momentary.randomLockEnabled);

    TorvexButton on;
    auto onParameter = makeSwitchParameter ("High Enable", true);
    on.setup (onParameter.get(), solidImage (40, 20, offColour), solidImage (40, 20, onColour), 0, 0);
    EXPECT_TRUE (on.getToggleState());
}

// Scales 1 to 3 are kept and divide the picture size with integer division, so 40 / 3 gives 13.
// Any other value, including 0 and negatives, falls back to 1 and the full 40 x 20.
TEST_F (ButtonFixture, ImageScaleOnlyOneToThree)
{
    struct Case { int scale; int expectedScale; int width; };
    const Case cases[] = { { 1, 1, 40 }, { 2, 2, 20 }, { 3, 3, 13 }, { 4, 1, 40 }, { 0, 1, 40 }, { -2, 1, 40 } };

    for (const auto& c : cases)
    {
        TorvexButton button;
        button.imageScale = c.scale;
        button.setup (parameter.get(), solidImage (40, 20, offColour), solidImage (40, 20, onColour), 5, 6);
        EXPECT_EQ (button.imageScale, c.expectedScale);
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (5, 6, c.width, 20 / c.expectedScale)) << c.scale;
    }
}

// Hover and press must not change the picture: for each toggle state, all three button states show
// the same image.
TEST_F (ButtonFixture, OnlyTheToggleStateChoosesThePicture)
{
    using State = juce::Button::ButtonState;

    for (auto toggled : { false, true })
    {
        switchButton.setToggleState (toggled, juce::dontSendNotification);

        for (auto state : { State::buttonNormal, State::buttonOver, State::buttonDown })
        {
            switchButton.setState (state);
            const auto colour = centreColour (switchButton);
            EXPECT_EQ (colour, toggled ? onColour : offColour) << "toggled " << toggled << " state " << (int) state;
        }
    }
}

// The switch toggles and notifies on mouse down. The following mouse up neither toggles back nor
// counts a second click.
TEST_F (ButtonFixture, SwitchTogglesOnMouseDownAndTellsListeners)
{
    switchButton.mouseDown (mouseEvent (switchButton, left));
    EXPECT_TRUE (switchButton.getToggleState());
    EXPECT_EQ (counter.clicks, 1);
    switchButton.mouseUp (mouseEvent (switchButton, left));
    EXPECT_TRUE (switchButton.getToggleState());
    EXPECT_EQ (counter.clicks, 1);
}

// Control-left and right clicks never toggle or click, whether or not locks are offered. The menu
// callback runs only in the locks-offered round, once per kind of click, which gives 2.
TEST_F (ButtonFixture, ControlAndRightClicksNeverToggle)
{
    int menusShown = 0;
    switchButton.onShowMenu = [&] { ++menusShown; };

    for (auto locksOffered : { true, false })
    {
        switchButton.parameterLockEnabled = switchButton.randomLockEnabled = locksOffered;

        for (auto mods : { ctrlLeft, right })
        {
            switchButton.mouseDown (mouseEvent (switchButton, mods));
            switchButton.mouseUp (mouseEvent (switchButton, mods));
            EXPECT_FALSE (switchButton.getToggleState());
            EXPECT_EQ (counter.clicks, 0);
        }
    }

    EXPECT_EQ (menusShown, 2) << "the menu opens on control- and right-click while locks are offered";
}

// Mouse down lights the button, and it stays lit while held. Release keeps it lit and starts a
// timer of momentaryLightMilliseconds; when the timer fires, the button turns off and the timer
// stops.
TEST_F (ButtonFixture, MomentaryButtonLightsUntilShortlyAfterRelease)
{
    momentary.mouseDown (mouseEvent (momentary, left));
    EXPECT_TRUE (momentary.getToggleState());
    EXPECT_EQ (centreColour (momentary), onColour);

    // held: stays lit however long
    pumpMessages (150);
    EXPECT_TRUE (momentary.getToggleState());

    momentary.mouseUp (mouseEvent (momentary, left));
    EXPECT_TRUE (momentary.getToggleState()) << "turned off at the release itself";
    EXPECT_TRUE (momentary.isTimerRunning());
    EXPECT_EQ (momentary.getTimerInterval(), TorvexButton::momentaryLightMilliseconds);

    ASSERT_TRUE (pumpUntil ([&] { return ! momentary.getToggleState(); }));
    EXPECT_FALSE (momentary.isTimerRunning());
    EXPECT_EQ (centreColour (momentary), offColour);
}

// A wheel delta acts only when its magnitude exceeds 0.01. Up or left turns the switch on, down or
// right turns it off, and a click is counted only when the state really changes. When both axes
// move, the vertical one decides: with 0.02 on each axis, up wins and the switch turns on.
TEST_F (ButtonFixture, WheelThresholds)
{
    struct Case { float dx, dy; bool before; bool after; };

    const Case cases[] = {
        { 0.0f,    0.02f,  false, true  },
        { -0.02f,  0.0f,   false, true  },
        { 0.0f,    -0.02f, true,  false },
        { 0.02f,   0.0f,   true,  false },
        { 0.0f,    0.01f,  false, false },    // exactly the threshold: nothing
        { 0.0f,    -0.01f, true,  true  },
        { 0.01f,   0.0f,   true,  true  },
        { -0.01f,  0.0f,   false, false },
        { 0.02f,   0.02f,  false, true  },    // up wins over right
    };

    for (const auto& c : cases)
    {
        switchButton.setToggleState (c.before, juce::dontSendNotification);
        // Reset for each row, so that each row checks only its own click.
        counter.clicks = 0;

        switchButton.mouseWheelMove (mouseEvent (switchButton, {}), wheel (c.dx, c.dy));
        EXPECT_EQ (switchButton.getToggleState(), c.after) << c.dx << ", " << c.dy;
        EXPECT_EQ (counter.clicks, c.before != c.after ? 1 : 0) << c.dx << ", " << c.dy;
    }
}

// Return is not consumed, and it neither toggles nor clicks the switch.
TEST_F (ButtonFixture, ReturnKeyDoesNotClick)
{
    EXPECT_FALSE (switchButton.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (switchButton.getToggleState());
    EXPECT_EQ (counter.clicks, 0);
}

// The ids follow from the recorded choices. 5 and 6 lock and unlock this switch as a parameter, 1
// and 2 do the same for the randomizer, 7 and 8 are parameter lock and unlock all, and 3 and 4 are
// randomizer lock and unlock all. Picking 5 and 1 locks both ways and shows the icon, after which
// the menu offers Unlock under 6 and 2.
TEST_F (ButtonFixture, LockMenuAndItsChoices)
{
    switchButton.rebuildMenu();
    EXPECT_EQ (describe (switchButton.menu),
               "Parameter{@5 Lock | - | 7 Lock All | 8 Unlock All} | Randomizer{@1 Lock | - | 3 Lock All | 4 Unlock All}");

    switchButton.handleMenuResult (5);
    switchButton.handleMenuResult (1);
    EXPECT_TRUE (switchButton.parameterLocked && switchButton.lockIcon.isVisible() && switchButton.randomLocked);

    switchButton.rebuildMenu();
    EXPECT_EQ (describe (switchButton.menu),
               "Parameter{@6 Unlock | - | 7 Lock All | 8 Unlock All} | Randomizer{@2 Unlock | - | 3 Lock All | 4 Unlock All}");

    for (auto id : { 7, 8, 3, 4, 6, 2 })
        switchButton.handleMenuResult (id);

    EXPECT_FALSE (switchButton.parameterLocked || switchButton.lockIcon.isVisible() || switchButton.randomLocked);

    EXPECT_EQ (lockChoices.choices.joinIntoString (","),
               "parameter this,random this,parameter lock all,parameter unlock all,"
               "random lock all,random unlock all,parameter this,random this");

    // the bypass switch of the window: parameter lock off, random-locked for good
    switchButton.parameterLockEnabled = false;
    switchButton.randomLocked = true;
    switchButton.rebuildMenu();
    EXPECT_EQ (describe (switchButton.menu), "Randomizer{@2 Unlock | - | 3 Lock All | 4 Unlock All}");
}
