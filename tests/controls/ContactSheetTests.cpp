/*
 * Checks the embedded artwork and that a control draws it without change. The first test fixes the
 * size of every picture. It also checks that every drawing loads with non-empty bounds and that an
 * unknown name gives an invalid image. The second test compares the first and last frames of a
 * knob strip to confirm which way the pointer turns. The third test builds a random strip and
 * checks that a knob at scale 2, snapshotted at 2x, reproduces its last frame pixel for pixel.
 */
#include "ControlsTestSupport.h"

#include "TorvexArtwork.h"
#include "TorvexKnob.h"
#include "TorvexLookAndFeel.h"

using namespace VennacordeTorvex;

//==============================================================================
TEST (Artwork, EveryPictureHasTheLayoutTheWindowExpects)
{
    struct Case { const char* file; int width, height; };

    // Knob strips stack square frames vertically: 19350 / 150, 15738 / 122 and 21672 / 168 each
    // give 129 frames.
    const Case cases[] = {
        { "background.png",         1440, 692 },
        { "knob_large_green.png",   150, 19350 }, { "knob_large_red.png",  150, 19350 },
        { "knob_large_orange.png",  150, 19350 }, { "knob_large_blue.png", 150, 19350 },
        { "knob_small_green.png",   122, 15738 }, { "knob_small_red.png",  122, 15738 },
        { "knob_small_orange.png",  122, 15738 }, { "knob_small_blue.png", 122, 15738 },
        { "knob_master.png",        168, 21672 },
        { "icon_arrow_up_off.png",  42, 24 }, { "icon_arrow_down_on.png", 42, 24 },
        { "icon_save_off.png",      62, 50 }, { "icon_delete_on.png", 62, 50 }, { "icon_random_on.png", 62, 50 },
        { "icon_news_off.png",      40, 40 }, { "icon_more_on.png", 40, 40 }, { "icon_power_on.png", 40, 40 },
        { "lock.png",               26, 26 },
        { "lock_menu_closed.png",   24, 24 }, { "lock_menu_open.png", 24, 24 },
    };

    for (const auto& c : cases)
    {
        const auto image = TorvexArtwork::getImage (c.file);
        ASSERT_TRUE (image.isValid()) << c.file;
        EXPECT_EQ (image.getWidth(), c.width) << c.file;
        EXPECT_EQ (image.getHeight(), c.height) << c.file;
    }

    // Every switch colour exists in an off state and an on state, each 130 x 52.
    for (auto* colour : { "green", "red", "orange", "blue", "cream" })
        for (auto* state : { "off", "on" })
        {
            const auto image = TorvexArtwork::getImage (juce::String ("switch_") + colour + "_" + state + ".png");
            EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (130, 52)) << colour << state;
        }

    for (auto* svg : { "logo.svg", "social_instagram.svg", "social_twitter.svg", "social_facebook.svg",
                       "social_youtube.svg", "news_update.svg", "news_empty.svg", "news_item.svg" })
    {
        const auto drawable = TorvexArtwork::getDrawable (svg);
        ASSERT_NE (drawable, nullptr) << svg;
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty()) << svg;
    }

    // the social glyphs share a 448 x 512 drawing area
    EXPECT_EQ (TorvexArtwork::getDrawable ("social_youtube.svg")->getOutlineAsPath().getBounds().getRight() <= 448.0f, true);
    // An unknown name yields an invalid image rather than a failure.
    EXPECT_FALSE (TorvexArtwork::getImage ("no_such_picture.png").isValid());
}

// Frame 128 is the last of the 129, and its rows start at 128 * size. A pixel counts as pointer
// when its green exceeds its red by more than 40. The average position of those pixels in each
// frame locates the pointer.
TEST (Artwork, KnobStripsSweepFromLeftToRight)
{
    // the pointer is the only thing that moves: compare where frame 0 and frame 128 differ
    const auto strip = TorvexArtwork::getImage ("knob_large_green.png");
    const auto size = strip.getWidth();
    juce::Point<int> first, last;
    int firstCount = 0, lastCount = 0;

    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const auto a = strip.getPixelAt (x, y);
            const auto b = strip.getPixelAt (x, 128 * size + y);
            const auto green = [] (juce::Colour c) { return c.getGreen() > c.getRed() + 40; };

            if (green (a)) { first += { x, y }; ++firstCount; }
            if (green (b)) { last += { x, y }; ++lastCount; }
        }

    // More than ten pointer pixels in each frame keep the averages meaningful, and they also rule
    // out dividing by zero.
    ASSERT_GT (firstCount, 10);
    ASSERT_GT (lastCount, 10);
    first /= firstCount;
    last /= lastCount;

    // frame 0 points down-left, frame 128 down-right
    EXPECT_LT (first.x, size / 2);
    EXPECT_GT (first.y, size / 2);
    EXPECT_GT (last.x, size / 2);
    EXPECT_GT (last.y, size / 2);
}

// Random opaque pixels make any filtering or resampling show up. The 129 frames of 20 x 20 follow
// the knob strip layout.
TEST (Artwork, ControlsDrawTheirArtPixelForPixelAtDoubleScale)
{
    SharedTorvexLookAndFeel lookAndFeel;

    // an opaque strip of pseudo-random pixels: any resampling would change them
    juce::Image strip (juce::Image::ARGB, 20, 20 * 129, true);
    juce::Random random (7);

    for (int y = 0; y < strip.getHeight(); ++y)
        for (int x = 0; x < strip.getWidth(); ++x)
            strip.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));

    TorvexKnob knob;
    knob.displayMode = TorvexKnob::DisplayMode::none;
    // Scale 2 halves the strip's 20-pixel frames to 10 x 10 on screen. The snapshot at 2x should
    // therefore be 20 pixels wide, one output pixel per art pixel.
    knob.imageScale = 2;
    knob.setup (nullptr, strip, 0, 0);
    // Value 1.0 selects the last frame, 128, which is the frame the comparison reads.
    knob.setValue (1.0, juce::dontSendNotification);
    knob.setVisible (true);

    const auto snapshot = knob.createComponentSnapshot (knob.getLocalBounds(), true, 2.0f);
    ASSERT_EQ (snapshot.getWidth(), 20);

    // Counts exact colour mismatches against frame 128. A single one means the art was not copied
    // pixel for pixel.
    int mismatches = 0;

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (snapshot.getPixelAt (x, y) != strip.getPixelAt (x, 128 * 20 + y))
                ++mismatches;

    EXPECT_EQ (mismatches, 0);
}
