/*
 * Builds one large PNG picture of the window and its controls in many states for a person to look
 * over. Along the way it checks that at 2x the bare background art reaches the snapshot pixel for
 * pixel. The fixture writes presets, sets each listed parameter and locks two of them. It then
 * opens the editor, waits for one poll, and only then lights buttons and sets the badge count.
 * renderMenu paints popup menus off screen through the look-and-feel's own item painter. The
 * single test lays out both window snapshots, a panel of extra states and three menus, then writes
 * the sheet to the artefact folder.
 */
#include "EditorTestSupport.h"

#include "TorvexArtwork.h"
#include "TorvexBubble.h"
#include "TorvexButton.h"
#include "TorvexKnob.h"
#include "TorvexLookAndFeel.h"
#include "TorvexTopBox.h"

using namespace VennacordeTorvex;
using namespace ControlsTest;
using EditorTest::TopButton;

namespace
{
    /** Draws a menu the way the popup window would, through the look-and-feel. */
    juce::Image renderMenu (TorvexLookAndFeel& lf, const juce::PopupMenu& menu, int width, int highlighted)
    {
        // Each row points into the menu's own items, so the menu must stay alive while this call
        // runs, which it does.
        struct Row { const juce::PopupMenu::Item* item; int height; };
        std::vector<Row> rows;
        // Starts at 4 for a 2-pixel margin above and below the rows, matching y starting at 2
        // below; for example, two items and a separator give 4 + 22 + 22 + 8 = 56.
        int height = 4;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            // Separators get 8 pixels and every other item gets 22, whatever height the
            // look-and-feel would ask for.
            const auto rowHeight = it.getItem().isSeparator ? 8 : 22;
            rows.push_back ({ &it.getItem(), rowHeight });
            height += rowHeight;
        }

        // Cleared to transparent so that only the background painter decides what shows behind the
        // rows.
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        lf.drawPopupMenuBackground (g, width, height);
        int y = 2;

        for (size_t i = 0; i < rows.size(); ++i)
        {
            const auto& item = *rows[i].item;
            // Each row is drawn in its own saved state, so one row's origin shift and clip never
            // carry into the next.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (0, y);
            g.reduceClipRegion (0, 0, width, rows[i].height);
            // Row indices count separators too, so highlighted 1 means the second row whatever it
            // is, and -1 highlights none.
            lf.drawPopupMenuItem (g, { 0, 0, width, rows[i].height }, item.isSeparator, item.isEnabled,
                                  (int) i == highlighted, item.isTicked, item.subMenu != nullptr, item.text,
                                  item.shortcutKeyDescription, item.image.get(), nullptr);
            y += rows[i].height;
        }

        return image;
    }

    /** The real window with its controls spread over their states: knobs along their whole
        travel, switches on and off, a knob and a switch locked (padlocks showing), the power
        switch on, two top-bar buttons lit, three unread news and a few presets to list. */
    class ContactSheet : public EditorTest::WindowFixture
    {
    protected:
        // Opens the editor, so it must run before anything calls view(); files and parameters come
        // first so the opened window shows them.
        void openWindowInEveryState()
        {
            // Preset files with a minimal settings root, placed both at the top level and in
            // subfolders of the presets folder.
            for (auto* path : { "Init.vcp", "Bright.vcp", "Factory/Drums/Kick.vcp", "Factory/Warm Bus.vcp", "User/Mine.vcp" })
                FrameworkTest::writeText (documents.getPresetsFolder().getChildFile (path), "<QuillmereEQ_SETTINGS/>");

            struct Setting { const char* name; float value; };
            // Values are normalised 0 to 1 and mix ends and middles, so the knobs show their whole
            // travel and the enable switches show both states.
            const Setting settings[] = {
                { "Low Gain", 0.0f },     { "Low Freq", 0.5f },        { "Low Enable", 1.0f },
                { "LowMid Gain", 0.25f }, { "LowMid Freq", 0.75f },    { "LowMid Q", 1.0f },
                { "LowMid Enable", 0.0f }, { "HighMid Gain", 0.5f },   { "HighMid Freq", 0.1f },
                { "HighMid Q", 0.9f },    { "HighMid Enable", 1.0f },  { "High Gain", 1.0f },
                { "High Freq", 0.33f },   { "High Enable", 0.0f },     { "Output", 0.66f },
                { "Soft Clip", 1.0f },    { "Analog", 0.0f },          { "Bypass", 1.0f } };

            // Set through the host-notifying path, so the fixture's recording listener sees each
            // change as well.
            for (const auto& setting : settings)
                parameter (setting.name).setValueNotifyingHost (setting.value);

            processor->currentPreset.set ("Init");
            // Locks one knob and one switch; the test then checks that both padlocks are visible.
            processor->parameterLockList.set ({ "LowMid Gain", "LowMid Enable" });

            openEditor();
            editor->setVisible (true);
            // One poll lets the window pick up the parameters, preset name and locks before any
            // snapshot is taken.
            waitForTick();

            // lit as while pressed; the poll leaves momentary buttons alone
            view().button (TopButton::nextPreset).setToggleState (true, juce::dontSendNotification);
            view().button (TopButton::randomise).setToggleState (true, juce::dontSendNotification);
            // Three unread news items; the 0 and 12 cases are drawn separately in the states
            // panel.
            view().newsBadge().amount = 3;
        }

        /** The parts of the editor that something other than the background picture draws,
            in its coordinates, a pixel wider all round for edges drawn between pixels. */
        juce::RectangleList<int> coveredArea() const
        {
            // Collects one rectangle for each visible child except the background picture.
            juce::RectangleList<int> covered;

            for (auto* child : window->getChildren())
                if (child != &view().background() && child->isVisible())
                    covered.add (child->getBoundsInParent().expanded (1));

            // The resize corner is a child of the editor rather than of the window, so it is added
            // on its own.
            covered.add (editor->getResizer()->getBounds().expanded (1));
            return covered;
        }
    };
}

// The locks and the preset name are checked first, so a broken setup fails here instead of only
// producing a wrong picture.
TEST_F (ContactSheet, EveryControlInEveryState)
{
    openWindowInEveryState();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (view().knob (ParameterId::lowMidGain).lockIcon.isVisible() && view().switchFor (ParameterId::lowMidEnable).lockIcon.isVisible());
    EXPECT_EQ (view().presetMenu().nameLabel.getText(), "Init");

    auto& lf = view().lookAndFeel();

    // The sheet size fits the 1440 x 692 snapshot at (20, 20), the 1x snapshot and the 700 x 580
    // states panel at y 732, and the 2x menus from y 1330.
    juce::Image sheet (juce::Image::ARGB, 1480, 1600, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff0c0d0e));

    // the window at 2x (how a high-density screen shows it) and at 1x
    const auto doubleSize = editor->createComponentSnapshot (editor->getLocalBounds(), true, 2.0f);
    const auto singleSize = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    // The sheet's layout depends on these sizes: 20 + 692 + 20 = 732 is where the 1x row starts.
    ASSERT_EQ (doubleSize.getBounds(), juce::Rectangle<int> (1440, 692));
    ASSERT_EQ (singleSize.getBounds(), juce::Rectangle<int> (720, 346));
    g.drawImageAt (doubleSize, 20, 20);
    g.drawImageAt (singleSize, 20, 732);

    {
        // At 2x the background art is shown pixel for pixel wherever no control covers it:
        // any resampling on the way (a wrong transform, drawing at 1x and scaling up) changes it.
        const auto art = TorvexArtwork::getImage ("background.png");
        ASSERT_EQ (art.getBounds(), doubleSize.getBounds());
        const auto covered = coveredArea();
        int compared = 0, mismatches = 0;

        for (int y = 0; y < art.getHeight(); ++y)
        {
            for (int x = 0; x < art.getWidth(); ++x)
            {
                // Snapshot pixels map to window coordinates by halving; for example, pixel (101,
                // 57) tests point (50, 28) against the covered list.
                if (covered.containsPoint ({ x / 2, y / 2 }))
                    continue;

                ++compared;

                if (doubleSize.getPixelAt (x, y) != art.getPixelAt (x, y))
                    ++mismatches;
            }
        }

        // Guards against a covered area so large that the comparison proves nothing: more than a
        // third of the pixels must be checked.
        EXPECT_GT (compared, art.getWidth() * art.getHeight() / 3) << "most of the panel face is bare";
        EXPECT_EQ (mismatches, 0) << "of " << compared << " bare background pixels";
    }

    // the states the window does not show at rest, at 2x
    juce::Component states;
    // At 2x, 350 x 290 gives a 700 x 580 image drawn at (760, 732), beside the 1x window, which
    // ends at x 740.
    states.setSize (350, 290);
    states.setVisible (true);

    auto gain = makeGainParameter();
    TorvexKnob knob;
    // With this mode the wheel turn below shows a value bubble inside states, the given bubble
    // parent.
    knob.displayMode = TorvexKnob::DisplayMode::fadingBubble;
    knob.imageScale = 2;
    knob.bubbleParent = &states;
    knob.setup (gain.get(), TorvexArtwork::getImage ("knob_large_red.png"), 20, 10);
    knob.parameterLocked = true;
    knob.lockIcon.setVisible (true);
    states.addAndMakeVisible (knob);
    // The wheel move changes the gain and raises the bubble; its animations are then cancelled so
    // the snapshot does not wait on a fade.
    knob.mouseWheelMove (mouseEvent (knob, {}), wheel (0.0f, 0.2f));
    knob.valueBubble->animator.cancelAllAnimations (true);

    TorvexKnob editKnob;
    // This knob shows no bubble on its own; its edit bubble comes from showValueEditor.
    editKnob.displayMode = TorvexKnob::DisplayMode::none;
    editKnob.imageScale = 2;
    editKnob.bubbleParent = &states;
    editKnob.setup (gain.get(), TorvexArtwork::getImage ("knob_small_blue.png"), 130, 10);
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
    // Button states are forced directly, without mouse events, so hover and down can be pictured
    // side by side.
    hover.setState (juce::Button::buttonOver);
    down.setState (juce::Button::buttonDown);
    disabled.setEnabled (false);
    int x = 20;

    // Four buttons 74 wide and 80 apart sit at x 20, 100, 180 and 260, and the last ends at 334,
    // inside the 350 width.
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

    // A zero count sits beside a two-digit one, and the larger count is given 14 pixels instead of
    // 10.
    TorvexTopNotificationAmount zero, many;
    zero.setBounds (20, 260, 10, 12);
    many.amount = 12;
    many.setBounds (40, 260, 14, 12);
    states.addAndMakeVisible (zero);
    states.addAndMakeVisible (many);

    g.drawImageAt (states.createComponentSnapshot (states.getLocalBounds(), true, 2.0f), 760, 732);

    // the knob menu, its lock submenu and the window's preset menu, at 2x
    knob.midiLearnEnabled = true;
    knob.rebuildMenu();
    const auto knobMenu = renderMenu (lf, knob.menu, 170, 0);
    const juce::PopupMenu* lockSubmenu = nullptr;

    // Searches only the top level for the item named "Parameter"; if there are several, the last
    // match wins.
    for (juce::PopupMenu::MenuItemIterator it (knob.menu); it.next();)
        if (it.getItem().text == "Parameter")
            lockSubmenu = it.getItem().subMenu.get();

    // Fails if no item has that name or if it has no submenu.
    ASSERT_NE (lockSubmenu, nullptr);
    const auto lockMenu = renderMenu (lf, *lockSubmenu, 170, -1);
    // Rescans the presets folder written at the start, so the menu lists those files.
    view().presetMenu().rescan (false);
    const auto presetMenu = renderMenu (lf, view().presetMenu().menu, 180, 1);

    int menuX = 20;

    // Menus are painted at 1x and scaled up by the transform, each one placed twice its width plus
    // 20 after the previous: 20, then 20 + 340 + 20 = 380, then 380 + 340 + 20 = 740.
    for (const auto* image : { &knobMenu, &lockMenu, &presetMenu })
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (menuX, 1330);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        g.drawImageAt (*image, 0, 0);
        menuX += image->getWidth() * 2 + 20;
    }

    // Deleted first because a FileOutputStream appends to an existing file instead of replacing
    // it.
    const auto file = juce::File (QM_TEST_ARTEFACT_DIR).getChildFile ("contact-sheet.png");
    file.deleteFile();
    {
        // Scoped so the stream is flushed and closed before the file size is read below.
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, stream));
    }

    // This size floor only catches an empty or nearly empty sheet; the picture itself is for a
    // person to judge.
    EXPECT_GT (file.getSize(), 100000);
    std::cout << "contact sheet: " << file.getFullPathName() << std::endl;
}
