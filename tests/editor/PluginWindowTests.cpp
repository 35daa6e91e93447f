#include "EditorTestSupport.h"

#include "FakeXdgOpen.h"
#include "WindowMenus.h"

using namespace EditorTest;
using namespace ControlsTest;
using VennacordeTorvex::TorvexButton;
using VennacordeTorvex::TorvexKnob;

namespace
{
    juce::String boundsOf (const juce::Component& c)    { return c.getBounds().toString(); }

    juce::String parameterOf (const juce::AudioProcessorParameter* p)
    {
        return p != nullptr ? p->getName (50) : juce::String ("none");
    }
}

//==============================================================================
TEST_F (WindowFixture, EveryControlStandsInItsPlaceBoundToItsParameter)
{
    openEditor();
    auto& w = *window;

    struct KnobCase { TorvexKnob& knob; const char* parameter; const char* bounds; const char* strip; };
    const KnobCase knobCases[] = {
        { w.lowGainKnob, "Low Gain", "43 170 75 75", "knob_large_green.png" },
        { w.lowFreqKnob, "Low Freq", "50 86 61 61", "knob_small_green.png" },
        { w.lowMidGainKnob, "LowMid Gain", "180 170 75 75", "knob_large_red.png" },
        { w.lowMidFreqKnob, "LowMid Freq", "158 86 61 61", "knob_small_red.png" },
        { w.lowMidQKnob, "LowMid Q", "218 86 61 61", "knob_small_red.png" },
        { w.highMidGainKnob, "HighMid Gain", "320 170 75 75", "knob_large_orange.png" },
        { w.highMidFreqKnob, "HighMid Freq", "296 86 61 61", "knob_small_orange.png" },
        { w.highMidQKnob, "HighMid Q", "355 86 61 61", "knob_small_orange.png" },
        { w.highGainKnob, "High Gain", "458 170 75 75", "knob_large_blue.png" },
        { w.highFreqKnob, "High Freq", "464 86 61 61", "knob_small_blue.png" },
        { w.outputKnob, "Output", "595 89 84 84", "knob_master.png" },
    };

    ASSERT_EQ (w.knobs.size(), (int) std::size (knobCases));

    for (int i = 0; i < w.knobs.size(); ++i)
    {
        const auto& c = knobCases[i];
        EXPECT_EQ (w.knobs[i], &c.knob) << c.parameter;
        EXPECT_EQ (parameterOf (c.knob.parameter), c.parameter);
        EXPECT_EQ (boundsOf (c.knob), c.bounds) << c.parameter;
        EXPECT_TRUE (c.knob.filmStrip == VennacordeTorvex::TorvexArtwork::getImage (c.strip)) << c.parameter;
        EXPECT_EQ (c.knob.displayMode, 4);
        EXPECT_FALSE (c.knob.editValueEnabled);
        EXPECT_TRUE (c.knob.parameterLockEnabled && c.knob.randomLockEnabled);
        EXPECT_NEAR (c.knob.getValue(), c.knob.parameter->getValue(), 1.0e-6) << c.parameter;
        EXPECT_EQ (c.knob.lockIcon.getBounds(), juce::Rectangle<int> (0, 0, 13, 13)) << "the padlock shows on the knob";
    }

    struct SwitchCase { TorvexButton& button; const char* parameter; const char* bounds; };
    const SwitchCase switchCases[] = {
        { w.bypassSwitch, "Bypass", "683 10 20 20" },
        { w.lowEnableSwitch, "Low Enable", "48 276 65 26" },
        { w.lowMidEnableSwitch, "LowMid Enable", "185 276 65 26" },
        { w.highMidEnableSwitch, "HighMid Enable", "324 276 65 26" },
        { w.highEnableSwitch, "High Enable", "463 276 65 26" },
        { w.softClipSwitch, "Soft Clip", "605 208 65 26" },
        { w.analogSwitch, "Analog", "605 276 65 26" },
    };

    ASSERT_EQ (w.switches.size(), (int) std::size (switchCases));

    for (int i = 0; i < w.switches.size(); ++i)
    {
        const auto& c = switchCases[i];
        EXPECT_EQ (w.switches[i], &c.button) << c.parameter;
        EXPECT_EQ (parameterOf (c.button.parameter), c.parameter);
        EXPECT_EQ (boundsOf (c.button), c.bounds) << c.parameter;
        EXPECT_EQ (c.button.getToggleState(), c.button.parameter->getValue() > 0.5f) << c.parameter;
    }

    EXPECT_FALSE (w.bypassSwitch.parameterLockEnabled || w.bypassSwitch.randomLockEnabled);
    EXPECT_TRUE (w.bypassSwitch.randomLocked);

    struct TopCase { juce::Component& component; const char* bounds; };
    const TopCase topCases[] = {
        { w.background, "0 0 720 346" },       { w.pluginNameLabel, "40 0 200 40" },
        { w.presetBox, "245 6 300 29" },       { w.previousPresetButton, "247 7 21 12" },
        { w.nextPresetButton, "247 21 21 12" }, { w.presetMenu, "268 7 180 25" },
        { w.savePresetButton, "448 7 31 25" }, { w.deletePresetButton, "480 7 31 25" },
        { w.randomiseButton, "512 7 31 25" },  { w.utilityBox, "618 6 92 29" },
        { w.newsButton, "623 10 20 20" },      { w.newsBadge, "635 7 10 12" },
        { w.moreButton, "653 10 20 20" },      { w.aboutWindow, "0 0 720 346" },
        { w.notificationWindow, "0 0 720 346" },
    };

    for (const auto& c : topCases)
        EXPECT_EQ (boundsOf (c.component), c.bounds) << c.component.getName();

    EXPECT_EQ (w.pluginNameLabel.getText(), "QUILLMERE EQ");
    EXPECT_EQ (w.notificationWindow.anchorX, 642);
    EXPECT_EQ (w.notificationWindow.anchorY, 13);

    // Overlays exist from the start, hidden, above everything else.
    for (auto* overlay : std::initializer_list<juce::Component*> { &w.aboutWindow, &w.notificationWindow })
    {
        EXPECT_FALSE (overlay->isVisible());
        EXPECT_TRUE (overlay->isAlwaysOnTop());
        EXPECT_EQ (w.getIndexOfChildComponent (overlay) >= w.getNumChildComponents() - 2, true);
    }
}

TEST_F (WindowFixture, LabelsSitUnderTheirControlsAndTitlesShareOneRow)
{
    openEditor();

    const juce::StringArray expectedLabels {
        "GAIN 33 237 95 24", "FREQ 40 139 81 24", "IN / OUT 38 301 85 24", "GAIN 170 237 95 24",
        "FREQ 148 139 81 24", "Q 208 139 81 24", "IN / OUT 175 301 85 24", "GAIN 310 237 95 24",
        "FREQ 286 139 81 24", "Q 345 139 81 24", "IN / OUT 314 301 85 24", "GAIN 448 237 95 24",
        "FREQ 454 139 81 24", "IN / OUT 453 301 85 24", "OUTPUT 585 165 104 24", "ANALOG 595 301 85 24",
        "SOFT CLIP 595 233 85 24" };
    const juce::StringArray expectedTitles { "LF 33 40 95 24", "LMF 170 40 95 24", "HMF 310 40 95 24",
                                             "HF 448 40 95 24", "MASTER 585 40 104 24" };

    const auto describeLabels = [] (const juce::OwnedArray<juce::Label>& labels)
    {
        juce::StringArray result;

        for (auto* label : labels)
        {
            result.add (label->getText() + " " + boundsOf (*label));
            bool self = true, children = true;
            label->getInterceptsMouseClicks (self, children);
            EXPECT_FALSE (self || children) << label->getText();
        }

        return result;
    };

    EXPECT_EQ (describeLabels (window->controlLabels), expectedLabels);
    EXPECT_EQ (describeLabels (window->sectionTitles), expectedTitles);
    EXPECT_EQ (window->controlLabels[0]->findColour (juce::Label::textColourId), juce::Colour (0xff3f3e3b));
    EXPECT_EQ (window->sectionTitles[0]->findColour (juce::Label::textColourId), juce::Colour (0xffdfe0e0));
}

//==============================================================================
TEST_F (WindowFixture, ControlsFollowTheHostWithinATickWithoutEchoingIt)
{
    openEditor();
    host.changes.clear();

    // The host automates: it sets the values and expects no answer.
    parameter ("Low Enable").setValue (parameter ("Low Enable").getValue() > 0.5f ? 0.0f : 1.0f);
    parameter ("HighMid Gain").setValue (0.25f);
    const auto lowEnableOn = parameter ("Low Enable").getValue() > 0.5f;

    ASSERT_TRUE (pumpUntil ([&] { return window->lowEnableSwitch.getToggleState() == lowEnableOn
                                         && std::abs (window->highMidGainKnob.getValue() - 0.25) < 1.0e-6; }));
    waitForTick();
    EXPECT_TRUE (host.changes.isEmpty()) << host.changes.joinIntoString (", ");
}

TEST_F (WindowFixture, TurningAKnobOrClickingASwitchTellsTheHost)
{
    openEditor();
    host.changes.clear();
    const auto index = parameter ("LowMid Gain").getParameterIndex();

    window->lowMidGainKnob.setValue (0.75, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameter ("LowMid Gain").getValue(), 0.75f);
    EXPECT_EQ (host.changes, juce::StringArray (juce::String (index) + "=0.75"));

    // A click on a switch: one gesture around the new value.
    const auto analogIndex = parameter ("Analog").getParameterIndex();
    const auto wasOn = window->analogSwitch.getToggleState();
    window->analogSwitch.mouseDown (mouseEvent (window->analogSwitch, left));
    window->analogSwitch.mouseUp (mouseEvent (window->analogSwitch, left));
    EXPECT_EQ (parameter ("Analog").getValue(), wasOn ? 0.0f : 1.0f);
    EXPECT_EQ (host.gestures, juce::StringArray ("begin " + juce::String (analogIndex), "end " + juce::String (analogIndex)));
}

//==============================================================================
TEST_F (WindowFixture, LogoMenuOpensOnlyInsideItsCorner)
{
    openEditor();

    struct Case { int x, y; bool opens; };

    for (const auto& c : { Case { 198, 35, true }, Case { 0, 0, true }, Case { 120, 20, true },
                           Case { 199, 10, false }, Case { 10, 36, false }, Case { 400, 200, false } })
    {
        shownMenus.clear();
        window->mouseDown (mouseEvent (*window, left, { (float) c.x, (float) c.y }));
        EXPECT_EQ (shownMenus.size(), c.opens ? 1 : 0) << c.x << ", " << c.y;
    }

    // The product name lets clicks through to the window.
    EXPECT_EQ (window->getComponentAt (100, 20), window);
    shownMenus.clear();
    window->mouseDown (mouseEvent (*window, left, { 100.0f, 20.0f }));
    ASSERT_EQ (shownMenus.size(), 1);

    EXPECT_EQ (shownMenus[0], "@1000 vennacorde.example | - | @1003 Visit our Instagram | @1001 Visit our Twitter"
                              " | @1002 Visit our Facebook | @1004 Visit our Youtube");
    EXPECT_EQ (menuOwners.getLast(), &window->logoMenuButton);

    for (int id : { 0, 1000, 1001, 1002, 1003, 1004 })
        window->menuResultCallback (id, &window->logoMenuButton);

    EXPECT_EQ (openedLinks, juce::StringArray ("https://vennacorde.example/", "https://vennacorde.example/social/twitter",
                                               "https://vennacorde.example/social/facebook",
                                               "https://vennacorde.example/social/instagram",
                                               "https://vennacorde.example/social/youtube"));
}

TEST_F (WindowFixture, MoreMenuTicksTheSizeForTheCurrentScale)
{
    openEditor();

    struct Case { double scale; const char* sizes; };

    for (const auto& c : { Case { 0.98, "*880 Small | 881 Standard | 882 Big" },
                           Case { 1.005, "880 Small | *881 Standard | 882 Big" },
                           Case { 1.02, "880 Small | 881 Standard | *882 Big" },
                           Case { 0.5, "*880 Small | 881 Standard | 882 Big" },
                           Case { 2.0, "880 Small | 881 Standard | *882 Big" } })
    {
        processor->windowScale = c.scale;
        shownMenus.clear();
        window->buttonClicked (&window->moreButton);
        ASSERT_EQ (shownMenus.size(), 1);
        EXPECT_EQ (shownMenus[0], juce::String ("-1 Get More Plugins! | - | Window Size{") + c.sizes
                                      + "} | Preset Copy/Paste{777 Copy to Clipboard | 778 Paste from Clipboard} | - | 2002 About")
            << c.scale;
        EXPECT_EQ (menuOwners.getLast(), &window->moreButton);
    }

    // "Get More Plugins!" carries its own action.
    for (juce::PopupMenu::MenuItemIterator it (window->moreMenu); it.next();)
        if (it.getItem().text == "Get More Plugins!")
            it.getItem().action();

    EXPECT_EQ (openedLinks, juce::StringArray ("https://vennacorde.example/plugins"));

    // Nothing chosen, or an id that is not the more menu's, does nothing.
    const auto scale = processor->windowScale;
    window->menuResultCallback (0, &window->moreButton);
    window->menuResultCallback (1001, &window->moreButton);
    EXPECT_EQ (processor->windowScale, scale);
    EXPECT_EQ (openedLinks.size(), 1);
}

TEST_F (WindowFixture, AboutOpensFromTheMoreMenu)
{
    openEditor();
    window->menuResultCallback (WindowMenus::about, &window->moreButton);
    EXPECT_TRUE (window->aboutWindow.isVisible());
    EXPECT_TRUE (window->aboutWindow.isAlwaysOnTop());
}

//==============================================================================
TEST_F (WindowFixture, NewsButtonOpensThePanelMarksEverythingSeenAndMirrorsIt)
{
    openEditor();
    window->newsBadge.amount = 3;

    window->newsButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return window->notificationWindow.isVisible(); }));
    EXPECT_EQ (window->newsBadge.amount, 0);
    EXPECT_EQ (processor->newsFetcher.getUnreadCount(), 0);
    EXPECT_EQ (window->notificationWindow.list.entries.size(), 1) << "no fetch: the single No News Today entry";

    const auto global = documents.getSettingsFolder().getChildFile ("Vennacorde.vcs").loadFileAsString();
    const auto product = documents.getSettingsFolder().getChildFile ("QuillmereEQ.vcs").loadFileAsString();
    EXPECT_TRUE (global.contains ("VC-pn2")) << global;
    EXPECT_TRUE (product.contains ("VC-pn3")) << product;

    // While the panel is open the button stays lit, whatever a click did to it.
    window->newsButton.setToggleState (false, juce::dontSendNotification);
    ASSERT_TRUE (pumpUntil ([&] { return window->newsButton.getToggleState(); }));

    window->notificationWindow.setVisible (false);
    ASSERT_TRUE (pumpUntil ([&] { return ! window->newsButton.getToggleState(); }));
}

//==============================================================================
TEST_F (WindowFixture, LockListsOfAStateShowOnTheControlsAndAreStoredUnchanged)
{
    processor->parameterLockList.set ({ "Low Gain", "High Freq", "Bypass", "No Such Parameter" });
    processor->randomLockList.set ({ "Output", "Analog" });
    openEditor();

    for (auto* knob : window->knobs)
    {
        const auto locked = knob == &window->lowGainKnob || knob == &window->highFreqKnob;
        EXPECT_EQ (knob->parameterLocked, locked) << knob->parameterName;
        EXPECT_EQ (knob->lockIcon.isVisible(), locked) << knob->parameterName;
        EXPECT_EQ (knob->randomLocked, knob == &window->outputKnob) << knob->parameterName;
    }

    EXPECT_FALSE (window->bypassSwitch.parameterLocked) << "the power switch cannot be locked";
    EXPECT_TRUE (window->analogSwitch.randomLocked);

    // Opening the window does not touch the lists: they are stored as they came.
    EXPECT_EQ (processor->parameterLockList.get().joinIntoString ("|"), "Low Gain|High Freq|Bypass|No Such Parameter");
}

TEST_F (WindowFixture, LockChoicesRebuildTheListsFromTheControls)
{
    using Menu = VennacordeTorvex::TorvexLockMenu;
    openEditor();

    // Every control's menu offers the choices for all controls; a switch's here.
    const auto chooseForAll = [this] (int item) { window->analogSwitch.handleMenuResult (item); };

    chooseForAll (Menu::parameterLockAll);
    EXPECT_EQ (processor->parameterLockList.get().size(), 17) << "every knob and panel switch, never the power switch";
    EXPECT_FALSE (processor->parameterLockList.get().contains ("Bypass"));
    EXPECT_TRUE (window->outputKnob.lockIcon.isVisible());

    // "Unlock" on one knob changes just its own flag, then reports it.
    window->lowMidQKnob.handleMenuResult (Menu::parameterUnlock);
    ASSERT_TRUE (pumpUntil ([&] { return processor->parameterLockList.get().size() == 16; }));
    EXPECT_FALSE (processor->parameterLockList.get().contains ("LowMid Q"));
    EXPECT_TRUE (window->lowGainKnob.parameterLocked);

    chooseForAll (Menu::parameterUnlockAll);
    EXPECT_TRUE (processor->parameterLockList.get().isEmpty());
    EXPECT_FALSE (window->outputKnob.lockIcon.isVisible());

    chooseForAll (Menu::randomLockAll);
    EXPECT_EQ (processor->randomLockList.get().size(), 18);
    chooseForAll (Menu::randomUnlockAll);
    EXPECT_EQ (processor->randomLockList.get(), juce::StringArray ("Bypass"));

    window->lowGainKnob.handleMenuResult (Menu::randomLock);
    window->analogSwitch.handleMenuResult (Menu::randomLock);
    EXPECT_EQ (processor->randomLockList.get(), juce::StringArray ("Low Gain", "Bypass", "Analog"));

    // What else a knob reports, such as its name on entering or MIDI learn, changes nothing.
    processor->randomLockList.set ({ "kept" });
    window->lowGainKnob.mouseEnter (mouseEvent (window->lowGainKnob, {}));
    window->lowGainKnob.handleMenuResult (TorvexKnob::midiLearnId);
    pumpMessages (50);
    EXPECT_EQ (processor->randomLockList.get(), juce::StringArray ("kept"));
}

TEST_F (WindowFixture, RandomiseDrawsOncePerUnlockedControlInOrder)
{
    openEditor();
    window->highGainKnob.randomLocked = true;
    window->softClipSwitch.randomLocked = true;
    const auto highGainBefore = parameter ("High Gain").getValue();
    const auto softClipBefore = parameter ("Soft Clip").getValue();
    const auto bypassBefore = parameter ("Bypass").getValue();

    window->random.setSeed (42);
    window->randomiseButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return window->random.getSeed() != 42; }));

    // The same draws, made by hand: ten knobs, then five switches.
    juce::Random expected (42);

    for (auto* knob : window->knobs)
    {
        if (knob == &window->highGainKnob)
            continue;

        const auto value = std::floor ((double) expected.nextFloat() * 100.0) / 100.0;
        EXPECT_NEAR (knob->parameter->getValue(), knob->snapValue (value, juce::Slider::notDragging), 1.0e-6) << knob->parameterName;
        EXPECT_LE (knob->parameter->getValue(), 0.99f);
    }

    for (auto* button : window->switches)
    {
        if (button->randomLocked)
            continue;

        const auto on = expected.nextBool();
        EXPECT_EQ (button->parameter->getValue(), on ? 1.0f : 0.0f) << button->parameter->getName (50);
    }

    EXPECT_EQ (window->random.getSeed(), expected.getSeed()) << "one draw per unlocked control";
    EXPECT_EQ (parameter ("High Gain").getValue(), highGainBefore);
    EXPECT_EQ (parameter ("Soft Clip").getValue(), softClipBefore);
    EXPECT_EQ (parameter ("Bypass").getValue(), bypassBefore);
}

TEST_F (WindowFixture, RandomiseWithEverythingLockedDrawsNothing)
{
    openEditor();
    window->lowGainKnob.handleMenuResult (VennacordeTorvex::TorvexLockMenu::randomLockAll);
    const auto before = FrameworkTest::values (*processor);

    window->random.setSeed (7);
    window->controls.randomise (window->random);
    EXPECT_EQ (window->random.getSeed(), 7);
    EXPECT_EQ (FrameworkTest::values (*processor), before);
}

//==============================================================================
TEST_F (WindowFixture, LinksReachTheBrowserAsOneArgumentAndNeverThroughAShell)
{
    const FakeXdgOpen fake;
    openEditor();
    window->openLink = defaultOpenLink;

    // Each opening runs on its own; waiting for the first keeps the log in order.
    window->menuResultCallback (WindowMenus::makerTwitter, &window->logoMenuButton);
    const juce::String twitter = "argc=1\narg=https://vennacorde.example/social/twitter\n";
    ASSERT_EQ (fake.waitForLog (twitter), twitter);

    using VennacordeTorvex::NewsItem;
    juce::Array<NewsItem> items;
    items.add (NewsItem { "Hostile", "A command in the link", "https://vennacorde.example/$(touch MARKER)", "news-3" });
    items.add (NewsItem { "Update", "A new version", "https://vennacorde.example/news?a=1&b=2;c#top", "update-2" });
    items.add (NewsItem { "Shell", "Not a web link", "file:///bin/sh", "news-1" });
    window->notificationWindow.showItems (items);

    for (auto* entry : window->notificationWindow.list.entries)
        entry->mouseDown (mouseEvent (*entry, left));

    // Characters a shell would act on arrive unchanged; links that are not plain web
    // addresses never leave the window.
    const auto expected = twitter + "argc=1\narg=https://vennacorde.example/news?a=1&b=2;c#top\n";
    EXPECT_EQ (fake.waitForLog (expected), expected);
    juce::Thread::sleep (200);
    EXPECT_EQ (fake.log.loadFileAsString(), expected) << "something else was opened";
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("MARKER").exists());
}
