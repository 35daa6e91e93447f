/*
 * Checks the shared TorvexLookAndFeel by calling its font and drawing methods directly and
 * inspecting what comes back: typeface pointers, font heights and kerning, and the pixels it
 * paints into cleared ARGB images. A fixture holds one SharedTorvexLookAndFeel, which makes the
 * look-and-feel JUCE's default while it is held. The fixture also sets the palette and the two
 * tuning values that the expected colours and positions below depend on. Small helpers render a
 * button background, count pixels with any alpha, find the highest alpha and compare colours
 * channel by channel within a tolerance. One test runs without the fixture so it can watch the
 * default revert once the last holder is gone.
 */
#include "ControlsTestSupport.h"

#include "TorvexLookAndFeel.h"

using namespace VennacordeTorvex;
using namespace ControlsTest;

namespace
{
    /** The shared look-and-feel with the product palette, as the window sets it up. */
    struct LookAndFeelFixture : public ::testing::Test
    {
        // Runs before every TEST_F body. hoverBrightness 0.08 is the amount the hovered button
        // colour is expected to brighten by. menuTickOffset 0.5 is the half pixel in the tick
        // dot's top position in the menu test.
        LookAndFeelFixture()
        {
            // Colours read back through findColour in later tests come from this palette, so it
            // must be installed before any of them are drawn or compared.
            lf.installPalette();
            lf.hoverBrightness = 0.08f;
            lf.menuTickOffset = 0.5f;
        }

        // Declared before lf, so it is constructed first and lf can bind to the instance it holds;
        // the reference is valid only while shared lives.
        SharedTorvexLookAndFeel shared;
        TorvexLookAndFeel& lf = shared->lookAndFeel;
    };

    // Paints into a cleared ARGB image the size of the button, so any pixel with alpha above zero
    // was drawn by drawButtonBackground. jmax keeps the image at least 1 x 1 when the button has a
    // zero dimension.
    juce::Image renderButtonBackground (TorvexLookAndFeel& lf, juce::TextButton& button, juce::Colour colour,
                                        bool over, bool down)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, button.getWidth()), juce::jmax (1, button.getHeight()), true);
        juce::Graphics g (image);
        lf.drawButtonBackground (g, button, colour, over, down);
        return image;
    }

    // Counts every pixel with any coverage, anti-aliased edges included, so a result of zero means
    // nothing at all was drawn.
    int countPaintedPixels (const juce::Image& image)
    {
        int painted = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    ++painted;

        return painted;
    }

    // Highest alpha over the whole image; it tells full-strength text (above 240) from dimmed text
    // (128 or less) without locating the glyphs.
    int maximumAlpha (const juce::Image& image)
    {
        int alpha = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                alpha = juce::jmax (alpha, (int) image.getPixelAt (x, y).getAlpha());

        return alpha;
    }

    // Compares all four channels within the tolerance, 2 of 255 by default, to allow for rounding
    // in blending; only the red check prints both colours when it fails.
    void expectNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
    {
        EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << actual.toDisplayString (true) << " vs " << expected.toDisplayString (true);
        EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance);
        EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance);
        EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), tolerance);
    }
}

//==============================================================================
TEST_F (LookAndFeelFixture, OnlyPlainBoldUsesTheBoldTypeface)
{
    // Each case states which typeface is expected. The bold face is used only for the bold flag on
    // its own, with or without another face name; adding italic, underline or a named style such
    // as Bold Italic picks the regular face.
    struct Case { const char* description; juce::Font font; bool bold; };

    auto underlinedBold = juce::Font (14.0f, juce::Font::bold | juce::Font::underlined);
    auto boldItalic = juce::Font (14.0f, juce::Font::bold | juce::Font::italic);
    auto namedBoldItalic = juce::Font ("Serif", "Bold Italic", 14.0f);
    auto namedOblique = juce::Font ("Serif", "Bold Oblique", 14.0f);

    const Case cases[] = {
        { "plain",               juce::Font (14.0f),                          false },
        { "bold",                juce::Font (14.0f, juce::Font::bold),         true  },
        { "bold, another face",  juce::Font ("Serif", 20.0f, juce::Font::bold), true },
        { "italic",              juce::Font (14.0f, juce::Font::italic),       false },
        { "bold italic flags",   boldItalic,                                   false },
        { "Bold Italic style",   namedBoldItalic,                              false },
        { "Bold Oblique style",  namedOblique,                                 false },
        { "bold underlined",     underlinedBold,                               false },
    };

    for (const auto& c : cases)
    {
        const auto typeface = lf.getTypefaceForFont (c.font);
        const auto expected = c.bold ? TorvexLookAndFeel::getBoldTypeface() : TorvexLookAndFeel::getRegularTypeface();
        // Compared by pointer, so getTypefaceForFont must hand back the very same typeface objects
        // that getBoldTypeface and getRegularTypeface return.
        EXPECT_EQ (typeface.get(), expected.get()) << c.description;
    }

    // both faces really are the embedded Open Sans cuts
    EXPECT_EQ (TorvexLookAndFeel::getRegularTypeface()->getName(), "Open Sans");
    EXPECT_EQ (TorvexLookAndFeel::getBoldTypeface()->getName(), "Open Sans");
    // Both faces report the same family name, so only pointer inequality shows that they are
    // distinct.
    EXPECT_NE (TorvexLookAndFeel::getRegularTypeface().get(), TorvexLookAndFeel::getBoldTypeface().get());
}

TEST_F (LookAndFeelFixture, FontsOfLabelsComboBoxesAndMenus)
{
    // A label named pluginName is styled by its name: its own 11-point italic font is replaced by
    // the bold face at height 27.
    juce::Label pluginName ("pluginName");
    pluginName.setFont (juce::Font (11.0f, juce::Font::italic));
    const auto titleFont = lf.getLabelFont (pluginName);
    EXPECT_EQ (titleFont.getTypefacePtr().get(), TorvexLookAndFeel::getBoldTypeface().get());
    EXPECT_FLOAT_EQ (titleFont.getHeight(), 27.0f);
    EXPECT_FLOAT_EQ (titleFont.getExtraKerningFactor(), 0.01f);

    // Any other label keeps its own height and boldness; only the extra kerning of 0.01 is added.
    juce::Label other ("other");
    other.setFont (juce::Font (18.0f, juce::Font::bold));
    const auto labelFont = lf.getLabelFont (other);
    EXPECT_FLOAT_EQ (labelFont.getHeight(), 18.0f);
    EXPECT_TRUE (labelFont.isBold());
    EXPECT_FLOAT_EQ (labelFont.getExtraKerningFactor(), 0.01f);

    // Combo boxes are also told apart by component name: SpringType gets height 16, any other name
    // gets 14 in the regular face.
    juce::ComboBox spring ("SpringType"), plain ("x");
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (spring).getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (plain).getHeight(), 14.0f);
    EXPECT_EQ (lf.getComboBoxFont (plain).getTypefacePtr().get(), TorvexLookAndFeel::getRegularTypeface().get());

    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getExtraKerningFactor(), 0.01f);
    EXPECT_EQ (lf.getDefaultMenuBarHeight(), 22);

    // Requested heights are bounded: a height of 0 comes back as 0.1, and 50000 comes back as
    // 10000.
    EXPECT_FLOAT_EQ (lf.getRegularFont (0.0f).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (lf.getRegularFont (50000.0f).getHeight(), 10000.0f);
}

TEST_F (LookAndFeelFixture, SharedInstanceIsTheDefaultWhileHeld)
{
    // Constructing the fixture's SharedTorvexLookAndFeel made lf JUCE's default.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &lf);

    {
        // A second holder shares the one instance instead of creating another. Its destruction at
        // the end of this block must not reset the default while the fixture still holds it.
        SharedTorvexLookAndFeel second;
        EXPECT_EQ (&second->lookAndFeel, &lf);
    }

    // still held by the fixture
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &lf);
}

// A plain TEST, so no fixture holder outlives the inner block.
TEST (LookAndFeelLifetime, LastReleaseRestoresJuceDefault)
{
    const juce::LookAndFeel* ours = nullptr;

    {
        SharedTorvexLookAndFeel shared;
        ours = &shared->lookAndFeel;
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), ours);
    }

    // Compared by type: the allocator may well hand JUCE's new default our old address.
    EXPECT_EQ (dynamic_cast<const VennacordeTorvex::TorvexLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

//==============================================================================
TEST_F (LookAndFeelFixture, TextButtonBackgroundSizesAndBrightening)
{
    juce::TextButton button;
    const auto base = juce::Colour (0xff2d3131);

    // too small to draw: one pixel wide or high
    for (auto size : { juce::Point<int> (1, 20), juce::Point<int> (20, 1) })
    {
        button.setSize (size.x, size.y);
        EXPECT_EQ (countPaintedPixels (renderButtonBackground (lf, button, base, false, false)), 0);
    }

    // two pixels give a one-pixel box
    button.setSize (2, 20);
    EXPECT_GT (countPaintedPixels (renderButtonBackground (lf, button, base, false, false)), 0);

    button.setSize (40, 20);
    // Samples (20, 10), the middle of the 40 x 20 button, away from the edges.
    const auto centre = [&] (bool over, bool down) { return renderButtonBackground (lf, button, base, over, down).getPixelAt (20, 10); };
    // An enabled button in its normal state is drawn with the given colour at alpha 230.
    const auto normal = base.withAlpha ((juce::uint8) 230);

    expectNear (centre (false, false), normal);
    // Hovering brightens by the fixture's hoverBrightness of 0.08; pressing brightens that result
    // by a further 0.1.
    expectNear (centre (true, false), normal.brighter (0.08f));
    expectNear (centre (true, true), normal.brighter (0.08f).brighter (0.1f));

    // Being disabled overrides the other states: the colour is drawn at alpha 128 with no
    // brightening.
    button.setEnabled (false);
    expectNear (centre (false, false), base.withAlpha ((juce::uint8) 128));
}

TEST_F (LookAndFeelFixture, DisabledButtonTextHasHalfAlpha)
{
    juce::TextButton button ("Save");
    button.setSize (80, 24);

    // Renders only the text, first with the button enabled and then disabled.
    auto render = [&]
    {
        juce::Image image (juce::Image::ARGB, 80, 24, true);
        juce::Graphics g (image);
        lf.drawButtonText (g, button, false, false);
        return maximumAlpha (image);
    };

    EXPECT_GT (render(), 240);
    button.setEnabled (false);
    EXPECT_LE (render(), 128);
}

TEST_F (LookAndFeelFixture, TickBoxIsADotWithAnInnerDotWhenTicked)
{
    juce::ToggleButton toggle;
    // The outer dot is expected in the toggle's text colour, the inner dot in the button colour.
    const auto light = lf.findColour (juce::ToggleButton::textColourId);
    const auto dark = lf.findColour (juce::TextButton::buttonColourId);

    auto centreOf = [&] (float w, bool ticked)
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        lf.drawTickBox (g, toggle, 10.0f, 10.0f, w, w, ticked, true, false, false);
        // d is the dot's diameter, 0.7 of the box size, drawn from 2 pixels left of x and centred
        // vertically with a half-pixel shift. For w = 20, d = 14 and the sample point is (int) (8
        // + 7) = 15, (int) (10 + 3 + 0.5 + 7) = 20. For w = 8, d = 5.6 and the sample is (10, 14).
        const auto d = w * 0.7f;
        return image.getPixelAt ((int) (10.0f - 2.0f + d * 0.5f), (int) (10.0f + (w - d) * 0.5f + 0.5f + d * 0.5f));
    };

    // Unticked shows only the outer dot, so its centre has the light colour; ticked puts the dark
    // inner dot there.
    expectNear (centreOf (20.0f, false), light);
    expectNear (centreOf (20.0f, true), dark);

    // a dot smaller than 6 pixels has no room for the inner dot
    expectNear (centreOf (8.0f, true), light, 40);
}

TEST_F (LookAndFeelFixture, MenuItemWithIconShowsNoTickAndNarrowItemsDraw)
{
    const auto text = lf.findColour (juce::PopupMenu::textColourId);

    // Draws an active, unhighlighted, non-separator item titled Lock, with no shortcut and no text
    // colour override.
    auto render = [&] (const juce::Drawable* icon, bool ticked, int width, int height)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
        juce::Graphics g (image);
        lf.drawPopupMenuItem (g, { 0, 0, width, height }, false, true, false, ticked, false,
                              "Lock", {}, icon, nullptr);
        return image;
    };

    // the tick dot: left edge max(0, s - 2) / 2 + 3 = 12, top max(0, h - 2) / 2 - 2 + 0.5 = 7.5
    const juce::Point<int> dotCentre (15, 10);
    // A ticked item with no icon draws the dot in the menu text colour; a tolerance of 10 allows
    // for anti-aliasing.
    expectNear (render (nullptr, true, 120, 22).getPixelAt (dotCentre.x, dotCentre.y), text, 10);

    juce::DrawableRectangle icon;
    icon.setRectangle (juce::Rectangle<float> (0.0f, 0.0f, 2.0f, 2.0f));
    icon.setFill (juce::Colours::red);
    // With an icon the tick dot is left out, so a point inside the dot's usual area must stay
    // transparent.
    const auto withIcon = render (&icon, true, 120, 22);
    EXPECT_EQ (withIcon.getPixelAt (dotCentre.x - 2, dotCentre.y + 2).getAlpha(), 0) << "tick drawn under the icon";

    // widths smaller than the icon column and the sub-menu arrow still draw without trouble
    for (auto width : { 0, 1, 3, 12, 25 })
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, width), 22, true);
        juce::Graphics g (image);
        // The first call draws the most crowded item: highlighted, ticked, with a sub-menu arrow,
        // text and a shortcut. The second call draws a separator. No expectation follows; the loop
        // passes if drawing into widths from 0 to 25 returns.
        lf.drawPopupMenuItem (g, { 0, 0, width, 22 }, false, true, true, true, true,
                              "A long menu item", "Ctrl+S", nullptr, nullptr);
        lf.drawPopupMenuItem (g, { 0, 0, width, 22 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    }
}

TEST_F (LookAndFeelFixture, ComboBoxDrawsOnlyItsText)
{
    juce::ComboBox box;
    box.setSize (120, 24);
    box.addItem ("Item", 1);
    // The box must use lf so that paintEntireComponent below goes through lf's combo box drawing.
    box.setLookAndFeel (&lf);

    juce::Image empty (juce::Image::ARGB, 120, 24, true);
    {
        juce::Graphics g (empty);
        // drawComboBox on its own, with nothing selected, must leave the image empty: it draws no
        // background, border or arrow.
        lf.drawComboBox (g, 120, 24, false, 0, 0, 120, 24, box);
    }
    EXPECT_EQ (countPaintedPixels (empty), 0);

    box.setSelectedId (1, juce::dontSendNotification);
    juce::Image withText (juce::Image::ARGB, 120, 24, true);
    {
        juce::Graphics g (withText);
        // Painting the whole component includes its children, so the selected item's text shows up
        // in the image.
        box.paintEntireComponent (g, true);
    }

    // only glyphs, no outline: the corners stay empty
    EXPECT_GT (countPaintedPixels (withText), 0);
    EXPECT_EQ (withText.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (withText.getPixelAt (119, 23).getAlpha(), 0);
    box.setLookAndFeel (nullptr);
}
