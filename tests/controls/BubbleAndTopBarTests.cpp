/*
 * Tests the bubble, the notification badge and the top box in two ways: by painting them into
 * images, and by driving mouse events and the message loop. The local render helper calls a
 * component's own paint() into a cleared ARGB image of its size, and isEmpty looks for any pixel
 * with non-zero alpha. The bubble tests pump messages so that fades and asynchronous change
 * broadcasts can run. Each bubble test removes its listener before the counter goes out of scope.
 */
#include "ControlsTestSupport.h"

#include "TorvexBubble.h"
#include "TorvexLookAndFeel.h"
#include "TorvexTopBox.h"

using namespace VennacordeTorvex;
using namespace ControlsTest;

namespace
{
    // Only the component's own drawing appears, because paint is called directly: children are not
    // drawn, and the component does not need to be visible.
    juce::Image render (juce::Component& component)
    {
        // The final true clears the image, so every pixel starts transparent and any alpha must
        // come from paint.
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        component.paint (g);
        return image;
    }

    // True only when every pixel has zero alpha. An image of zero size counts as empty.
    bool isEmpty (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;

        return true;
    }
}

// A bubble that was never faded in is hidden at alpha 0, and dismissing it must broadcast nothing.
// The pump gives any asynchronous broadcast a chance to arrive before the count is checked.
TEST (TorvexBubble, DismissingAHiddenTransparentBubbleDoesNothing)
{
    SharedTorvexLookAndFeel lookAndFeel;
    TorvexBubble bubble (0.99f);
    ChangeCounter counter;
    bubble.addChangeListener (&counter);

    EXPECT_FALSE (bubble.isVisible());
    EXPECT_EQ (bubble.getAlpha(), 0.0f);
    EXPECT_TRUE (bubble.isAlwaysOnTop());

    bubble.dismiss();
    pumpMessages (50);
    EXPECT_EQ (counter.count, 0);
    bubble.removeChangeListener (&counter);
}

// A click hides the bubble at once, while the fade-out runs on a proxy image added to the parent,
// which briefly has two children. When the fade ends, the listener has heard exactly one change
// and the proxy is gone.
TEST (TorvexBubble, ClickHidesAtOnceFadesAndTellsListeners)
{
    SharedTorvexLookAndFeel lookAndFeel;
    juce::Component parent;
    parent.setSize (300, 200);
    TorvexBubble bubble (0.99f);
    parent.addAndMakeVisible (bubble);
    bubble.setBounds (20, 20, 160, 28);
    bubble.text = "You are uncommonly curious!";

    ChangeCounter counter;
    bubble.addChangeListener (&counter);

    bubble.fadeIn (1.0f, 300);
    ASSERT_TRUE (pumpUntil ([&] { return bubble.getAlpha() == 1.0f; }));
    EXPECT_TRUE (bubble.isVisible());

    bubble.mouseDown (mouseEvent (bubble, left));
    EXPECT_FALSE (bubble.isVisible());
    EXPECT_EQ (parent.getNumChildComponents(), 2) << "the fade runs on a proxy image";

    ASSERT_TRUE (pumpUntil ([&] { return counter.count == 1 && bubble.getAlpha() == 0.0f; }));
    ASSERT_TRUE (pumpUntil ([&] { return parent.getNumChildComponents() == 1; }));

    // a second dismissal finds it transparent and stays quiet
    bubble.dismiss();
    pumpMessages (50);
    EXPECT_EQ (counter.count, 1);
    bubble.removeChangeListener (&counter);
}

TEST (TorvexBubble, PaintsRoundedBoxAndText)
{
    SharedTorvexLookAndFeel lookAndFeel;
    // The palette is installed before painting, so the box fill can be compared with an exact
    // colour.
    lookAndFeel->lookAndFeel.installPalette();
    TorvexBubble bubble (1.0f);
    bubble.setSize (120, 30);
    bubble.text = "42";
    bubble.font = juce::Font (16.0f);

    const auto image = render (bubble);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "corner is rounded";
    EXPECT_EQ (image.getPixelAt (20, 8), juce::Colour (0xff212525));
}

//==============================================================================
TEST (TorvexTopNotificationAmount, DrawsNothingAtZeroOrBelow)
{
    // The badge passes all clicks through and draws nothing for zero or negative amounts. render
    // starts from a cleared image every time, so the 3 to 0 check proves that paint itself leaves
    // nothing behind.
    TorvexTopNotificationAmount badge;
    badge.setSize (10, 12);
    { bool self = true, children = true; badge.getInterceptsMouseClicks (self, children); EXPECT_FALSE (self || children); }

    for (auto amount : { 0, -1, -100 })
    {
        badge.amount = amount;
        EXPECT_TRUE (isEmpty (render (badge))) << amount;
    }

    badge.amount = 3;
    const auto shown = render (badge);
    EXPECT_EQ (shown.getPixelAt (1, 6), badge.badgeColour);

    badge.amount = 0;
    EXPECT_TRUE (isEmpty (render (badge))) << "3 -> 0 must clear";
}

// Pure blue, red and green keep fill, outline and lower edge apart. On the bottom row (y 19 of 20)
// green must beat red, near the top red must beat green, and the middle must be exactly the fill.
TEST (TorvexTopBox, LowerEdgeShowsOnlyAlongTheBottom)
{
    TorvexTopBox box;
    box.setSize (40, 20);
    box.fillColour = juce::Colour (0xff0000ff);
    box.outlineColour = juce::Colour (0xffff0000);
    box.lowerEdgeColour = juce::Colour (0xff00ff00);

    const auto image = render (box);
    const auto bottom = image.getPixelAt (20, 19);
    const auto top = image.getPixelAt (20, 1);
    const auto inside = image.getPixelAt (20, 10);

    EXPECT_GT (bottom.getGreen(), bottom.getRed());
    EXPECT_GT (top.getRed(), top.getGreen());
    EXPECT_EQ (inside, box.fillColour);
}
