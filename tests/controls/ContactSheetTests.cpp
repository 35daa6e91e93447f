#include "ControlsTestSupport.h"

#include "ComboboxSubmenu.h"
#include "TestFolders.h"
#include "TorvexArtwork.h"
#include "TorvexBubble.h"
#include "TorvexButton.h"
#include "TorvexKnob.h"
#include "TorvexLookAndFeel.h"
#include "TorvexTopBox.h"

using namespace VennacordeTorvex;
using namespace ControlsTest;

//==============================================================================
TEST (Artwork, EveryPictureHasTheLayoutTheWindowExpects)
{
    struct Case { const char* file; int width, height; };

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
    EXPECT_FALSE (TorvexArtwork::getImage ("no_such_picture.png").isValid());
}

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
    knob.displayMode = 4;
    knob.imageScale = 2;
    knob.setup (nullptr, strip, 0, 0);
    knob.setValue (1.0, juce::dontSendNotification);
    knob.setVisible (true);

    const auto snapshot = knob.createComponentSnapshot (knob.getLocalBounds(), true, 2.0f);
    ASSERT_EQ (snapshot.getWidth(), 20);

    int mismatches = 0;

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (snapshot.getPixelAt (x, y) != strip.getPixelAt (x, 128 * 20 + y))
                ++mismatches;

    EXPECT_EQ (mismatches, 0);
}

//==============================================================================
namespace
{
    /** The window's layout, put together from the kit the way the editor will do it. */
    struct MockWindow : public juce::Component
    {
        explicit MockWindow (const juce::File& presets)
        {
            auto& lf = lookAndFeel->lookAndFeel;
            lf.installPalette();
            lf.hoverBrightness = 0.08f;
            lf.menuTickOffset = 0.5f;

            setSize (720, 346);
            background.setImage (TorvexArtwork::getImage ("background.png"));
            background.setBounds (getLocalBounds());
            addAndMakeVisible (background);

            logo = TorvexArtwork::getDrawable ("logo.svg");
            logo->replaceColour (juce::Colours::black, findColour (juce::Label::textColourId));
            logo->setTransformToFit ({ 10.0f, 5.0f, 28.0f, 28.0f }, juce::RectanglePlacement::centred);
            addAndMakeVisible (*logo);

            pluginName.setName ("pluginName");
            pluginName.setText ("QUILLMERE EQ", juce::dontSendNotification);
            pluginName.setBounds (40, 0, 200, 40);
            addAndMakeVisible (pluginName);

            for (auto* box : { &presetBox, &utilityBox })
            {
                box->fillColour = juce::Colour (0xff232323);
                box->outlineColour = juce::Colour (0xff0a0a0b);
                box->lowerEdgeColour = juce::Colour (0xb32d2e2f);
            }

            presetBox.setBounds (245, 6, 300, 29);
            addAndMakeVisible (presetBox);
            addTopButton ("icon_arrow_up", 247, 7, false);
            addTopButton ("icon_arrow_down", 247, 21, true);

            presetMenu.rootFolderOverride = presets.getFullPathName();
            presetMenu.setBounds (268, 7, 180, 25);
            presetMenu.rescan (false);
            presetMenu.showPreset ("Init", false);
            addAndMakeVisible (presetMenu);

            addTopButton ("icon_save", 448, 7, false);
            addTopButton ("icon_delete", 480, 7, false);
            addTopButton ("icon_random", 512, 7, true);

            utilityBox.setBounds (618, 6, 92, 29);
            addAndMakeVisible (utilityBox);
            addTopButton ("icon_news", 623, 10, false);
            badge.amount = 3;
            badge.setBounds (635, 7, 10, 12);
            addTopButton ("icon_more", 653, 10, false);
            addTopButton ("icon_power", 683, 10, true);
            addAndMakeVisible (badge);

            struct KnobSpec { const char* strip; int x, y; double value; };
            const KnobSpec knobSpecs[] = {
                { "knob_large_green", 43, 170, 0.0 },   { "knob_small_green", 50, 86, 0.5 },
                { "knob_large_red", 180, 170, 0.25 },   { "knob_small_red", 158, 86, 0.75 },
                { "knob_small_red", 218, 86, 1.0 },     { "knob_large_orange", 320, 170, 0.5 },
                { "knob_small_orange", 296, 86, 0.1 },  { "knob_small_orange", 355, 86, 0.9 },
                { "knob_large_blue", 458, 170, 1.0 },   { "knob_small_blue", 464, 86, 0.33 },
                { "knob_master", 595, 89, 0.66 } };

            for (const auto& spec : knobSpecs)
            {
                auto* knob = knobs.add (new TorvexKnob());
                knob->displayMode = 4;
                knob->imageScale = 2;
                knob->setup (nullptr, TorvexArtwork::getImage (juce::String (spec.strip) + ".png"), spec.x, spec.y);
                knob->setValue (spec.value, juce::dontSendNotification);
                knob->lockIcon.setBounds (0, 86, 13, 13);
                addAndMakeVisible (knob);
            }

            struct SwitchSpec { const char* colour; int x, y; bool on, locked; };
            const SwitchSpec switchSpecs[] = { { "green", 48, 276, true, false }, { "red", 185, 276, false, true },
                                               { "orange", 324, 276, true, false }, { "blue", 463, 276, false, false },
                                               { "cream", 605, 208, true, false }, { "cream", 605, 276, false, false } };

            for (const auto& spec : switchSpecs)
            {
                auto* button = switches.add (new TorvexButton());
                button->imageScale = 2;
                button->setup (nullptr, TorvexArtwork::getImage (juce::String ("switch_") + spec.colour + "_off.png"),
                               TorvexArtwork::getImage (juce::String ("switch_") + spec.colour + "_on.png"), spec.x, spec.y);
                button->setToggleState (spec.on, juce::dontSendNotification);
                button->lockIcon.setBounds (0, 9, 13, 13);
                button->lockIcon.setVisible (spec.locked);
                addAndMakeVisible (button);
            }

            struct LabelSpec { const char* text; int x, y, w; bool title; };
            const LabelSpec labelSpecs[] = {
                { "LF", 33, 40, 95, true }, { "GAIN", 33, 237, 95, false }, { "FREQ", 40, 139, 81, false },
                { "IN / OUT", 38, 301, 85, false }, { "LMF", 170, 40, 95, true }, { "GAIN", 170, 237, 95, false },
                { "FREQ", 148, 139, 81, false }, { "Q", 208, 139, 81, false }, { "IN / OUT", 175, 301, 85, false },
                { "HMF", 310, 40, 95, true }, { "GAIN", 310, 237, 95, false }, { "FREQ", 286, 139, 81, false },
                { "Q", 345, 139, 81, false }, { "IN / OUT", 314, 301, 85, false }, { "HF", 448, 40, 95, true },
                { "GAIN", 448, 237, 95, false }, { "FREQ", 454, 139, 81, false }, { "IN / OUT", 453, 301, 85, false },
                { "MASTER", 585, 40, 104, true }, { "OUTPUT", 585, 165, 104, false }, { "ANALOG", 595, 301, 85, false },
                { "SOFT CLIP", 595, 233, 85, false } };

            for (const auto& spec : labelSpecs)
            {
                auto* label = labels.add (new juce::Label ({}, spec.text));
                label->setJustificationType (juce::Justification::centred);
                label->setFont (spec.title ? juce::Font (18.0f, juce::Font::bold) : juce::Font (16.0f));

                if (! spec.title)
                    label->setColour (juce::Label::textColourId, juce::Colour (0xff3f3e3b));

                label->setBounds (spec.x, spec.y, spec.w, 24);
                addAndMakeVisible (label);
            }
        }

        void addTopButton (const juce::String& icon, int x, int y, bool on)
        {
            auto* button = topButtons.add (new TorvexButton());
            button->setup (TorvexArtwork::getImage (icon + "_off.png"), TorvexArtwork::getImage (icon + "_on.png"), x, y, nullptr);
            button->imageScale = 2;
            button->setBounds (x, y, button->imageWidth / 2, button->imageHeight / 2);
            button->setToggleState (on, juce::dontSendNotification);
            addAndMakeVisible (button);
        }

        SharedTorvexLookAndFeel lookAndFeel;
        juce::ImageComponent background;
        std::unique_ptr<juce::Drawable> logo;
        juce::Label pluginName;
        TorvexTopBox presetBox, utilityBox;
        TorvexTopNotificationAmount badge;
        ComboboxSubmenu presetMenu;
        juce::OwnedArray<TorvexButton> topButtons, switches;
        juce::OwnedArray<TorvexKnob> knobs;
        juce::OwnedArray<juce::Label> labels;
    };

    /** Draws a menu the way the popup window would, through the look-and-feel. */
    juce::Image renderMenu (TorvexLookAndFeel& lf, const juce::PopupMenu& menu, int width, int highlighted)
    {
        struct Row { const juce::PopupMenu::Item* item; int height; };
        std::vector<Row> rows;
        int height = 4;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto rowHeight = it.getItem().isSeparator ? 8 : 22;
            rows.push_back ({ &it.getItem(), rowHeight });
            height += rowHeight;
        }

        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        lf.drawPopupMenuBackground (g, width, height);
        int y = 2;

        for (size_t i = 0; i < rows.size(); ++i)
        {
            const auto& item = *rows[i].item;
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (0, y);
            g.reduceClipRegion (0, 0, width, rows[i].height);
            lf.drawPopupMenuItem (g, { 0, 0, width, rows[i].height }, item.isSeparator, item.isEnabled,
                                  (int) i == highlighted, item.isTicked, item.subMenu != nullptr, item.text,
                                  item.shortcutKeyDescription, item.image.get(), nullptr);
            y += rows[i].height;
        }

        return image;
    }
}

TEST (ContactSheet, EveryControlInEveryState)
{
    const auto presets = TestFolders::createUniqueFolder ("quillmere-sheet");

    for (auto* path : { "Init.vcp", "Bright.vcp", "Factory/Drums/Kick.vcp", "Factory/Warm Bus.vcp", "User/Mine.vcp" })
    {
        presets.getChildFile (path).getParentDirectory().createDirectory();
        presets.getChildFile (path).replaceWithText ("<QuillmereEQ_SETTINGS/>");
    }

    MockWindow window (presets);
    window.setVisible (true);
    auto& lf = window.lookAndFeel->lookAndFeel;

    juce::Image sheet (juce::Image::ARGB, 1480, 1600, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff0c0d0e));

    // the window at 2x (how a high-density screen shows it) and at 1x
    const auto doubleSize = window.createComponentSnapshot (window.getLocalBounds(), true, 2.0f);
    EXPECT_EQ (doubleSize.getWidth(), 1440);
    g.drawImageAt (doubleSize, 20, 20);
    g.drawImageAt (window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f), 20, 732);

    // the states the window does not show at rest, at 2x
    juce::Component states;
    states.setSize (350, 290);
    states.setVisible (true);

    auto parameter = makeGainParameter();
    TorvexKnob knob;
    knob.displayMode = 2;
    knob.imageScale = 2;
    knob.bubbleParent = &states;
    knob.setup (parameter.get(), TorvexArtwork::getImage ("knob_large_red.png"), 20, 10);
    knob.parameterLocked = true;
    knob.lockIcon.setVisible (true);
    states.addAndMakeVisible (knob);
    knob.mouseWheelMove (mouseEvent (knob, {}), wheel (0.0f, 0.2f));
    knob.valueBubble->animator.cancelAllAnimations (true);

    TorvexKnob editKnob;
    editKnob.displayMode = 4;
    editKnob.imageScale = 2;
    editKnob.bubbleParent = &states;
    editKnob.setup (parameter.get(), TorvexArtwork::getImage ("knob_small_blue.png"), 130, 10);
    states.addAndMakeVisible (editKnob);
    editKnob.showValueEditor();
    editKnob.editBubble->animator.cancelAllAnimations (true);

    TorvexBubble bubble (0.99f);
    bubble.text = "You are uncommonly curious!";
    bubble.font = juce::Font (15.0f);
    bubble.setBounds (20, 130, 220, 28);
    states.addAndMakeVisible (bubble);
    bubble.setAlpha (1.0f);

    juce::TextButton normal ("Normal"), hover ("Hover"), down ("Down"), disabled ("Disabled");
    hover.setState (juce::Button::buttonOver);
    down.setState (juce::Button::buttonDown);
    disabled.setEnabled (false);
    int x = 20;

    for (auto* b : { &normal, &hover, &down, &disabled })
    {
        b->setBounds (x, 180, 74, 26);
        states.addAndMakeVisible (b);
        x += 80;
    }

    juce::ToggleButton ticked ("Ticked"), unticked ("Not ticked");
    ticked.setToggleState (true, juce::dontSendNotification);
    ticked.setBounds (20, 220, 120, 24);
    unticked.setBounds (150, 220, 140, 24);
    states.addAndMakeVisible (ticked);
    states.addAndMakeVisible (unticked);

    TorvexTopNotificationAmount zero, many;
    zero.setBounds (20, 260, 10, 12);
    many.amount = 12;
    many.setBounds (40, 260, 14, 12);
    states.addAndMakeVisible (zero);
    states.addAndMakeVisible (many);

    g.drawImageAt (states.createComponentSnapshot (states.getLocalBounds(), true, 2.0f), 760, 732);

    // the two menus, at 2x
    knob.midiLearnEnabled = true;
    knob.rebuildMenu();
    const auto knobMenu = renderMenu (lf, knob.menu, 170, 0);
    const juce::PopupMenu* lockSubmenu = nullptr;

    for (juce::PopupMenu::MenuItemIterator it (knob.menu); it.next();)
        if (it.getItem().text == "Parameter")
            lockSubmenu = it.getItem().subMenu.get();

    ASSERT_NE (lockSubmenu, nullptr);
    const auto lockMenu = renderMenu (lf, *lockSubmenu, 170, -1);
    window.presetMenu.rescan (false);
    const auto presetMenu = renderMenu (lf, window.presetMenu.menu, 180, 1);

    int menuX = 20;

    for (const auto* image : { &knobMenu, &lockMenu, &presetMenu })
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (menuX, 1330);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        g.drawImageAt (*image, 0, 0);
        menuX += image->getWidth() * 2 + 20;
    }

    const auto file = juce::File (QM_TEST_ARTEFACT_DIR).getChildFile ("contact-sheet.png");
    file.deleteFile();
    {
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, stream));
    }

    EXPECT_GT (file.getSize(), 100000);
    std::cout << "contact sheet: " << file.getFullPathName() << std::endl;

    // at rest the badge with 0 and the window draw nothing odd: the selector shows "Init"
    EXPECT_EQ (window.presetMenu.nameLabel.getText(), "Init");
    presets.deleteRecursively();
}
