/*
 * Drives AboutWindow, an overlay over a 720 x 346 parent. Each test opens it, sends synthesised
 * mouse-downs straight to its mouseDown, and reads back its layout, counters, bubble and painted
 * pixels. The fixture puts a button beneath the overlay to show where clicks land once it has
 * closed. Clicks in the logo area raise logoClickCount and drive the bubble's visibility and text.
 * A click elsewhere on the overlay closes it, with the fade shown on a temporary proxy child of
 * the parent. Opening again resets the counters, and resizing recentres the panel and resets the
 * bubble text.
 */
#include "ControlsTestSupport.h"

#include "AboutWindow.h"
#include "ProductInfo.h"
#include "TorvexLookAndFeel.h"

using namespace VennacordeTorvex;
using namespace ControlsTest;

namespace
{
    // The bubble text shown from the fourth logo click onwards, and again after reopening or
    // resizing.
    const juce::String curious = "You are uncommonly curious!";

    // Alpha is left out of the comparison because the painted image is RGB.
    bool isClose (juce::Colour actual, juce::Colour expected, int tolerance = 2)
    {
        return std::abs (actual.getRed() - expected.getRed()) <= tolerance
            && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
            && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
    }

    /** The about overlay opened over a 720 x 346 window, as the main window holds it. */
    struct AboutFixture : public ::testing::Test
    {
        AboutFixture()
        {
            lookAndFeel->lookAndFeel.installPalette();
            parent.setSize (720, 346);
            parent.setVisible (true);
            parent.addAndMakeVisible (controlBeneath);
            controlBeneath.setBounds (250, 120, 100, 40);
            // Added hidden; open() makes it visible.
            parent.addChildComponent (about);
            about.setBounds (parent.getLocalBounds());
        }

        // a click while the overlay is still fully transparent is not taken for a close
        void openFully()
        {
            about.open();
            // Waits up to 10000 ms for the fade-in to finish.
            ASSERT_TRUE (pumpUntil ([&] { return about.getAlpha() == 1.0f; }, 10000));
        }

        void click (int x, int y)
        {
            // Calls mouseDown directly, without hit testing, at a point in the overlay's own
            // coordinates.
            about.mouseDown (mouseEvent (about, left, { (float) x, (float) y }));
        }

        void clickLogo (int times = 1)
        {
            // The point (60, 30) from the panel corner lies inside the logo area, which runs from
            // dx 0 to 240 and dy 11 to 59.
            for (int i = 0; i < times; ++i)
                click (about.panelX + 60, about.panelY + 30);
        }

        // JUCE hands a click on the bubble to the bubble first, then to the window listening to it
        void clickBubble()
        {
            const auto event = mouseEvent (about.bubble, left, { 20.0f, 10.0f });
            about.bubble.mouseDown (event);
            about.mouseDown (event);
        }

        juce::Point<int> productNameCentre() const   { return about.productNameLabel.getBounds().getCentre(); }

        SharedTorvexLookAndFeel lookAndFeel;
        juce::Component parent;
        // Lies under the panel, so once the overlay closes it can be shown to receive clicks
        // again.
        juce::TextButton controlBeneath { "beneath" };
        AboutWindow about;
    };
}

//==============================================================================
TEST_F (AboutFixture, OpensCentredOverEverythingWithItsTexts)
{
    EXPECT_TRUE (about.isAlwaysOnTop());
    EXPECT_FALSE (about.isVisible()) << "hidden until opened";

    about.open();
    EXPECT_TRUE (about.isVisible());
    ASSERT_TRUE (pumpUntil ([&] { return about.getAlpha() == 1.0f; }, 10000));

    // The 240-wide panel is centred: (720 - 240) / 2 = 240. Its rows run from 44 to 301, so it is
    // 258 high and (346 - 258) / 2 = 44.
    EXPECT_EQ (about.panelX, 240);
    EXPECT_EQ (about.panelY, 44);
    EXPECT_EQ (about.productNameLabel.getBounds(), juce::Rectangle<int> (240, 117, 240, 20));
    EXPECT_EQ (about.copyrightLabel.getBounds(), juce::Rectangle<int> (240, 269, 240, 22));
    // The bubble sits at offset (15, 77) from the panel's corner and overlaps the product name
    // label.
    EXPECT_EQ (about.bubble.getBounds(), juce::Rectangle<int> (255, 121, 210, 38));

    ASSERT_NE (about.logo, nullptr);
    const auto logoArea = about.logo->getBoundsInParent();
    // The logo fits the 240 x 48 strip that starts 11 below the panel's top, the same strip that
    // counts logo clicks, with one pixel of slack.
    EXPECT_TRUE (juce::Rectangle<int> (240, 55, 240, 48).expanded (1).contains (logoArea)) << logoArea.toString();
    EXPECT_NEAR (logoArea.getCentreX(), 360, 1);
    EXPECT_NEAR (logoArea.getCentreY(), 79, 1);

    EXPECT_EQ (about.productNameLabel.getText(), "Quillmere EQ");
    EXPECT_EQ (about.versionLabel.getText(), "Version " + juce::String (ProductInfo::versionString) + " (build 221)");
    EXPECT_EQ (about.codeTitleLabel.getText(), "DSP & Code");
    EXPECT_EQ (about.designTitleLabel.getText(), "Design");
    EXPECT_TRUE (about.codeCreditLabel.getText().isNotEmpty() && about.designCreditLabel.getText().isNotEmpty());
    EXPECT_EQ (about.copyrightLabel.getText()[0], (juce::juce_wchar) 0xa9);
    EXPECT_TRUE (about.productNameLabel.getFont().isBold());
    EXPECT_EQ (about.versionLabel.getFont().getHeight(), 14.0f);

    // labels and logo let clicks through to the overlay, which keeps them from the controls beneath
    EXPECT_EQ (parent.getComponentAt (productNameCentre()), &about);
    EXPECT_EQ (parent.getComponentAt (juce::Point<int> (360, 80)), &about);
    // Outside the panel the overlay still covers the whole parent.
    EXPECT_EQ (parent.getComponentAt (juce::Point<int> (5, 5)), &about);
}

TEST_F (AboutFixture, LogoClicksRevealAndChangeTheBubble)
{
    about.open();

    struct Step
    {
        int totalClicks;
        bool shown;
        juce::String text;
    };

    // The bubble appears at click 4, and its text changes at clicks 6, 8, 10, 38 and 42. Between
    // those clicks the text holds, and after 42 it stays.
    const Step steps[] = {
        { 3, false, curious },
        { 4, true, curious },
        { 5, true, curious },
        { 6, true, "Look behind you,\na Three-Headed Monkey!" },
        { 7, true, "Look behind you,\na Three-Headed Monkey!" },
        { 8, true, "Banana Hammock." },
        { 10, true, "What happens if you\nclick it 42 times?" },
        { 37, true, "What happens if you\nclick it 42 times?" },
        { 38, true, "The answer is..." },
        { 39, true, "The answer is..." },
        { 41, true, "The answer is..." },
        { 42, true, "42" },
        { 50, true, "42" },
    };

    for (const auto& step : steps)
    {
        // Clicks only the difference from the current count, so counts accumulate across steps.
        // Counting also works straight after open(), before the fade-in ends.
        clickLogo (step.totalClicks - about.logoClickCount);

        EXPECT_EQ (about.logoClickCount, step.totalClicks);
        EXPECT_EQ (about.bubble.isVisible(), step.shown) << step.totalClicks;
        EXPECT_EQ (about.bubble.text, step.text) << step.totalClicks;
        EXPECT_TRUE (about.isVisible()) << "logo clicks never close the window";

        if (step.totalClicks == 4)
        {
            // Checked only once, when the bubble first appears and fades in.
            EXPECT_TRUE (pumpUntil ([&] { return about.bubble.getAlpha() == 1.0f; }, 10000)) << "fades in";
        }
    }

    EXPECT_EQ (about.outsideClickCount, 0);
}

TEST_F (AboutFixture, LogoAreaIncludesItsEdges)
{
    struct Case
    {
        int dx, dy; // from the panel's top-left corner
        bool isLogo;
    };

    // The edges are inclusive: dx 0 and 240 and dy 11 and 59 count as logo. One pixel beyond any
    // of them does not, and that click closes the overlay.
    const Case cases[] = {
        { 0, 11, true },
        { 240, 59, true },
        { 120, 35, true },
        { -1, 35, false },
        { 241, 35, false },
        { 120, 10, false },
        { 120, 60, false },
    };

    for (const auto& c : cases)
    {
        // Reopened on every pass because a miss closes the overlay, and open() resets
        // logoClickCount to 0.
        openFully();
        click (about.panelX + c.dx, about.panelY + c.dy);

        EXPECT_EQ (about.logoClickCount, c.isLogo ? 1 : 0) << c.dx << ", " << c.dy;
        EXPECT_EQ (about.isVisible(), c.isLogo) << c.dx << ", " << c.dy;
    }
}

TEST_F (AboutFixture, OutsideClickClosesAfterAFadeOnASnapshot)
{
    openFully();
    const auto childrenBefore = parent.getNumChildComponents();

    // (5, 5) lies outside the panel.
    click (5, 5);
    EXPECT_FALSE (about.isVisible()) << "takes no more clicks at once";
    // The fade runs on an extra child of the parent, which is removed once alpha reaches 0; after
    // that, clicks at (260, 130) reach the button beneath.
    EXPECT_EQ (parent.getNumChildComponents(), childrenBefore + 1) << "the fade shows on a proxy";

    ASSERT_TRUE (pumpUntil ([&] { return about.getAlpha() == 0.0f && parent.getNumChildComponents() == childrenBefore; }, 10000));
    EXPECT_EQ (parent.getComponentAt (juce::Point<int> (260, 130)), &controlBeneath);
}

TEST_F (AboutFixture, ClickOnTheBubbleOnlyHidesTheBubble)
{
    openFully();
    // Four logo clicks are the fewest that show the bubble.
    clickLogo (4);
    ASSERT_TRUE (about.bubble.isVisible());

    // the bubble lies over the product name and takes that click
    EXPECT_EQ (about.getComponentAt (productNameCentre()), &about.bubble);
    clickBubble();

    EXPECT_FALSE (about.bubble.isVisible());
    // The bubble's visibility is cleared at once while its fade still runs; the overlay also saw
    // the click but did not count it as outside.
    EXPECT_TRUE (about.bubble.animator.isAnimating (&about.bubble)) << "both heard the click; the fade still runs";
    EXPECT_TRUE (about.isVisible());
    EXPECT_EQ (about.outsideClickCount, 0);
    EXPECT_EQ (about.logoClickCount, 4);

    // with the bubble gone the same place belongs to the overlay, and a click there closes it
    EXPECT_EQ (about.getComponentAt (productNameCentre()), &about);
    click (productNameCentre().x, productNameCentre().y);
    EXPECT_FALSE (about.isVisible());
}

TEST_F (AboutFixture, ReopeningStartsCountingAgain)
{
    openFully();
    clickLogo (5);
    ASSERT_TRUE (about.bubble.isVisible());
    click (5, 5);
    ASSERT_FALSE (about.isVisible());

    // Reopening after a close clears both counters and hides the bubble.
    about.open();
    EXPECT_TRUE (about.isVisible());
    EXPECT_FALSE (about.bubble.isVisible());
    EXPECT_EQ (about.logoClickCount, 0);
    EXPECT_EQ (about.outsideClickCount, 0);
    ASSERT_TRUE (pumpUntil ([&] { return about.getAlpha() == 1.0f; }, 10000)) << "fades in again";

    clickLogo (3);
    EXPECT_FALSE (about.bubble.isVisible());
    clickLogo();
    EXPECT_TRUE (about.bubble.isVisible());
    EXPECT_EQ (about.bubble.text, curious);
}

TEST_F (AboutFixture, ResizingResetsTheBubbleText)
{
    about.open();
    clickLogo (6);
    ASSERT_NE (about.bubble.text, curious);

    // At double size the panel moves to (1440 - 240) / 2 = 600 and (692 - 258) / 2 = 217, and the
    // bubble moves with it to (615, 294).
    about.setBounds (0, 0, 1440, 692);
    EXPECT_EQ (about.panelX, 600);
    EXPECT_EQ (about.panelY, 217);
    EXPECT_EQ (about.bubble.text, curious);
    EXPECT_EQ (about.bubble.getBounds(), juce::Rectangle<int> (615, 294, 210, 38));
}

TEST_F (AboutFixture, PaintsDimmedWindowAndOutlinedPanel)
{
    about.open();

    juce::Image image (juce::Image::RGB, 720, 346, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    // paint is called directly on a white RGB image, so the expected colours are the overlay's
    // layers blended over white.
    about.paint (g);

    // The whole window is dimmed with black at alpha 0x73, and the panel fill at alpha 0xe6 goes
    // over that dimmed colour.
    const auto dimmed = juce::Colours::white.overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
    const auto panel = dimmed.overlaidWith (juce::Colour (0xff212525).withAlpha ((juce::uint8) 0xe6));
    const auto outline = juce::Colour (0xffdfe0e0);

    EXPECT_TRUE (isClose (image.getPixelAt (5, 5), dimmed)) << image.getPixelAt (5, 5).toString();
    EXPECT_TRUE (isClose (image.getPixelAt (360, 160), panel)) << image.getPixelAt (360, 160).toString();

    // a 1-pixel outline on the panel's first and last columns and rows
    EXPECT_TRUE (isClose (image.getPixelAt (240, 160), outline, 0));
    EXPECT_TRUE (isClose (image.getPixelAt (479, 160), outline, 0));
    EXPECT_TRUE (isClose (image.getPixelAt (360, 44), outline, 0));
    EXPECT_TRUE (isClose (image.getPixelAt (360, 301), outline, 0));
    // Just outside the panel, column 480 and row 302 show only the dim.
    EXPECT_TRUE (isClose (image.getPixelAt (480, 160), dimmed));
    EXPECT_TRUE (isClose (image.getPixelAt (360, 302), dimmed));
}
