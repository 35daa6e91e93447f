/*
 * Tests the plugin window: each test opens the editor in the fixture and reaches its controls,
 * labels, top bar buttons and overlays through view(). The checks cover how parameters bind to
 * knobs and switches, a layout measured from the pixels each part actually paints, and how values
 * flow between host and controls in both directions. Menus are compared as the text the fixture
 * records in shownMenus and are driven through chooseMenuItem. Lock lists and randomising are
 * checked against the processor's stored lists and against draws repeated with the same seed. Link
 * opening is checked through a fake opener that logs its arguments.
 */
#include "EditorTestSupport.h"

#include "FakeXdgOpen.h"
#include "WindowLayout.h"
#include "WindowMenus.h"

using namespace EditorTest;
using namespace ControlsTest;
using VennacordeTorvex::TorvexButton;
using VennacordeTorvex::TorvexKnob;

namespace
{
    /** The smallest rectangle holding every pixel a component draws (in its parent's
        coordinates): a control's picture without its transparent margin, a label's text. */
    juce::Rectangle<int> drawnArea (juce::Component& component)
    {
        // The snapshot is taken at scale 1 with children included, so image pixels map one to one
        // onto local coordinates.
        const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
        // Starts empty; if no pixel has any alpha the result stays empty, which the layout test
        // treats as a failure.
        juce::Rectangle<int> area;

        // Every pixel is scanned and each visible one is merged into the box: a lone visible pixel
        // at (3, 4) in a component placed at (100, 50) yields (103, 54, 1, 1).
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });

        // Shifting by the component's position turns local coordinates into the parent's, so areas
        // of sibling components can be compared.
        return area + component.getPosition();
    }

    // Gives failure messages a readable name for a component.
    juce::String describe (const juce::Component& component)
    {
        if (auto* label = dynamic_cast<const juce::Label*> (&component))
            return "label \"" + label->getText() + "\"";

        if (auto* knob = dynamic_cast<const TorvexKnob*> (&component))
            return "knob " + knob->parameter->getName (50);

        // Only buttons bound to a parameter are called switches; top bar buttons have none and
        // fall through to their bounds.
        if (auto* button = dynamic_cast<const TorvexButton*> (&component); button != nullptr && button->parameter != nullptr)
            return "switch " + button->parameter->getName (50);

        return "component at " + component.getBounds().toString();
    }
}

//==============================================================================
TEST_F (WindowFixture, EveryParameterHasOneControlBoundToIt)
{
    // Every test opens the editor before touching view(); only the lock list test sets state
    // first, because the lists must be in place when the window reads them.
    openEditor();
    const auto& controls = view().controls();

    // The knobs and switches together must match the parameter count exactly, so no parameter is
    // left without a control and none has two.
    ASSERT_EQ (controls.knobs.size() + controls.switches.size(), (size_t) numParameters);

    // Locking and randomising go through the knobs, then the switches with the power switch
    // first: each in the host's order, which is also the order of the stored lock lists.
    EXPECT_EQ (controls.switches.front().parameter, ParameterId::bypass);

    // Each knob's parameter id must be strictly greater than the one before, which also rules out
    // two knobs on one parameter.
    for (size_t i = 1; i < controls.knobs.size(); ++i)
        EXPECT_LT ((int) controls.knobs[i - 1].parameter, (int) controls.knobs[i].parameter);

    // Starts at 2 so the power switch, placed first out of id order, is not compared with the
    // first panel switch.
    for (size_t i = 2; i < controls.switches.size(); ++i)
        EXPECT_LT ((int) controls.switches[i - 1].parameter, (int) controls.switches[i].parameter);

    for (const auto& [id, knob] : controls.knobs)
    {
        const auto* name = getParameterInfo (id).name;
        EXPECT_EQ (&view().knob (id), knob) << name;
        EXPECT_EQ (knob->parameter, &processor->parameterFor (id)) << name;
        // The knob shows the parameter's normalised value, so both sit in 0..1 and may differ only
        // by float rounding.
        EXPECT_NEAR (knob->getValue(), knob->parameter->getValue(), 1.0e-6) << name;
        EXPECT_EQ (knob->displayMode, TorvexKnob::DisplayMode::none) << name;
        EXPECT_FALSE (knob->editValueEnabled) << name;
        EXPECT_TRUE (knob->parameterLockEnabled && knob->randomLockEnabled) << name;
        EXPECT_EQ (knob->getWidth(), knob->frameWidth / 2) << name << ": the film strip is drawn at half its size";
        EXPECT_EQ (knob->lockIcon.getBounds(), juce::Rectangle<int> (0, 0, 13, 13)) << name << ": the padlock shows on the knob";
    }

    for (const auto& [id, button] : controls.switches)
    {
        const auto* name = getParameterInfo (id).name;
        EXPECT_EQ (&view().switchFor (id), button) << name;
        EXPECT_EQ (button->parameter, &processor->parameterFor (id)) << name;
        // A switch reads as on when its normalised value is above one half.
        EXPECT_EQ (button->getToggleState(), button->parameter->getValue() > 0.5f) << name;
        EXPECT_EQ (button->getWidth(), button->imageWidth / 2) << name << ": the picture is drawn at half its size";
        // Every panel switch offers both lock kinds; only the power switch offers neither.
        EXPECT_EQ (button->parameterLockEnabled && button->randomLockEnabled, id != ParameterId::bypass) << name;
    }

    const auto& powerSwitch = view().switchFor (ParameterId::bypass);
    EXPECT_FALSE (powerSwitch.parameterLockEnabled || powerSwitch.randomLockEnabled);
    // The power switch starts locked against randomising, so randomising never turns the plugin
    // off.
    EXPECT_TRUE (powerSwitch.randomLocked);
}

TEST_F (WindowFixture, EverythingFitsTheWindowAndNothingDrawsOverAnotherControl)
{
    openEditor();
    auto& w = *window;
    const auto windowBounds = w.getLocalBounds();

    // Every child, labels and overlays included, must lie wholly inside the window.
    for (auto* child : w.getChildren())
        EXPECT_TRUE (windowBounds.contains (child->getBoundsInParent())) << describe (*child);

    // What the user can press: the knobs, the switches, the top bar's buttons and preset name.
    juce::Array<juce::Component*> controls;

    for (const auto& bound : view().controls().knobs)
        controls.add (bound.control);

    for (const auto& bound : view().controls().switches)
        controls.add (bound.control);

    for (auto which : { TopButton::previousPreset, TopButton::nextPreset, TopButton::savePreset, TopButton::deletePreset,
                        TopButton::randomise, TopButton::news, TopButton::more })
        controls.add (&view().button (which));

    controls.add (&view().presetMenu());

    // Each control and text draws where nothing else does.
    juce::Array<juce::Component*> drawn (controls);
    drawn.addArray (view().controlLabels());
    drawn.addArray (view().sectionTitles());
    juce::Array<juce::Rectangle<int>> areas;

    for (auto* component : drawn)
    {
        // Measuring in the window's coordinates only works for components placed directly in the
        // window.
        ASSERT_TRUE (component->isVisible() && component->getParentComponent() == &w) << describe (*component);
        areas.add (drawnArea (*component));
        EXPECT_FALSE (areas.getLast().isEmpty()) << describe (*component);
    }

    // Each pair is tested once (j starts after i), and the message names both parts with their
    // painted areas.
    for (int i = 0; i < drawn.size(); ++i)
        for (int j = i + 1; j < drawn.size(); ++j)
            EXPECT_FALSE (areas[i].intersects (areas[j])) << describe (*drawn[i]) << " " << areas[i].toString() << " and "
                                                          << describe (*drawn[j]) << " " << areas[j].toString();

    // Texts are for reading: clicks go through them.
    for (auto* labels : { &view().controlLabels(), &view().sectionTitles() })
    {
        for (auto* label : *labels)
        {
            // Both flags start true, so the check passes only if the label really reports that it
            // takes no clicks for itself or its children.
            bool self = true, children = true;
            label->getInterceptsMouseClicks (self, children);
            EXPECT_FALSE (self || children) << describe (*label);
        }
    }
}

TEST_F (WindowFixture, EachLabelSitsUnderItsControlAndTheTitlesShareOneRow)
{
    openEditor();
    const auto& labels = view().controlLabels();
    // There is one label per panel control, in the same order as WindowLayout::panelControls, so
    // index i pairs a label with its control.
    ASSERT_EQ (labels.size(), (int) std::size (WindowLayout::panelControls));

    // Starts at the window height and drops to the highest control top seen, giving the top edge
    // of the panel for the title check below.
    int panelTop = WindowLayout::height;

    for (int i = 0; i < labels.size(); ++i)
    {
        const auto parameter = WindowLayout::panelControls[i].parameter;
        auto& control = WindowLayout::isSwitch (parameter) ? static_cast<juce::Component&> (view().switchFor (parameter))
                                                           : static_cast<juce::Component&> (view().knob (parameter));
        const auto controlArea = drawnArea (control);
        const auto text = drawnArea (*labels[i]);
        panelTop = juce::jmin (panelTop, control.getY());

        // Label and control boxes share a centre column exactly; the painted text may stray up to
        // 3 pixels from the painted picture.
        EXPECT_EQ (labels[i]->getBounds().getCentreX(), control.getBounds().getCentreX()) << describe (*labels[i]);
        EXPECT_NEAR (text.getCentreX(), controlArea.getCentreX(), 3) << describe (*labels[i]);
        // Painted text starts at or below the bottom of the painted picture, with at most 12
        // pixels between them.
        EXPECT_GE (text.getY(), controlArea.getBottom()) << describe (*labels[i]) << " stands below " << describe (control);
        EXPECT_LE (text.getY() - controlArea.getBottom(), 12) << describe (*labels[i]) << " stands close to " << describe (control);
        EXPECT_EQ (labels[i]->findColour (juce::Label::textColourId), juce::Colour (0xff3f3e3b));
    }

    const auto& titles = view().sectionTitles();
    ASSERT_FALSE (titles.isEmpty());

    for (auto* title : titles)
    {
        // All titles share the first title's row.
        EXPECT_EQ (title->getY(), titles[0]->getY()) << describe (*title);
        EXPECT_LT (drawnArea (*title).getBottom(), panelTop) << describe (*title) << " stands above the panel";
        EXPECT_GT (title->getY(), view().presetMenu().getBottom()) << describe (*title) << " stands below the top bar";

        // Each title is centred over some knob, not necessarily the first one.
        const auto centredOnAKnob = std::any_of (view().controls().knobs.begin(), view().controls().knobs.end(),
                                                 [&] (const auto& bound) { return bound.control->getBounds().getCentreX() == title->getBounds().getCentreX(); });
        EXPECT_TRUE (centredOnAKnob) << describe (*title);
        EXPECT_EQ (title->findColour (juce::Label::textColourId), juce::Colour (0xffdfe0e0));
    }
}

TEST_F (WindowFixture, TheTopBarNamesTheProductAndTheOverlaysWaitAboveEverything)
{
    openEditor();
    auto& w = *window;

    juce::StringArray texts;

    for (auto* child : w.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            texts.add (label->getText());

    // A label in the top bar carries the product name; the message lists every label text found.
    EXPECT_TRUE (texts.contains ("QUILLMERE EQ")) << texts.joinIntoString (", ");

    // The news panel points at the news button.
    const auto& newsButton = view().button (TopButton::news);
    // The news panel's anchor point has to fall inside the news button.
    EXPECT_TRUE (newsButton.getBounds().contains (view().notificationWindow().anchorX, view().notificationWindow().anchorY));

    // Overlays exist from the start, hidden, over the whole window and above everything else.
    for (auto* overlay : std::initializer_list<juce::Component*> { &view().aboutWindow(), &view().notificationWindow() })
    {
        EXPECT_FALSE (overlay->isVisible());
        EXPECT_TRUE (overlay->isAlwaysOnTop());
        EXPECT_EQ (overlay->getBounds(), w.getLocalBounds());
        // An index at or above count minus two puts the overlay among the last two children, the
        // top of the stacking order; with two overlays they hold exactly those two places.
        EXPECT_GE (w.getIndexOfChildComponent (overlay), w.getNumChildComponents() - 2);
    }
}

//==============================================================================
TEST_F (WindowFixture, ControlsFollowTheHostWithinATickWithoutEchoingIt)
{
    openEditor();
    // Changes the host recorded while the editor opened are dropped, so only those made during
    // this test count.
    host.changes.clear();

    // The host automates: it sets the values and expects no answer.
    parameter ("Low Enable").setValue (parameter ("Low Enable").getValue() > 0.5f ? 0.0f : 1.0f);
    parameter ("HighMid Gain").setValue (0.25f);
    const auto lowEnableOn = parameter ("Low Enable").getValue() > 0.5f;

    // The controls pick up host changes on a timer, so the test pumps messages until both show the
    // new values.
    ASSERT_TRUE (pumpUntil ([&] { return view().switchFor (ParameterId::lowEnable).getToggleState() == lowEnableOn
                                         && std::abs (view().knob (ParameterId::highMidGain).getValue() - 0.25) < 1.0e-6; }));
    // One more tick gives any echo of these values back to the host time to appear before the
    // host's log is checked.
    waitForTick();
    EXPECT_TRUE (host.changes.isEmpty()) << host.changes.joinIntoString (", ");
}

TEST_F (WindowFixture, TurningAKnobOrClickingASwitchTellsTheHost)
{
    openEditor();
    host.changes.clear();
    const auto index = parameter ("LowMid Gain").getParameterIndex();

    // A synchronous notification makes the knob's listener run before setValue returns, so the
    // host log can be checked at once.
    view().knob (ParameterId::lowMidGain).setValue (0.75, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameter ("LowMid Gain").getValue(), 0.75f);
    // The host records each change as "index=value".
    EXPECT_EQ (host.changes, juce::StringArray (juce::String (index) + "=0.75"));

    // A click on a switch: one gesture around the new value.
    const auto analogIndex = parameter ("Analog").getParameterIndex();
    auto& analog = view().switchFor (ParameterId::analog);
    const auto wasOn = analog.getToggleState();
    // The mouse handlers are called directly, with no real mouse events involved.
    analog.mouseDown (mouseEvent (analog, left));
    analog.mouseUp (mouseEvent (analog, left));
    EXPECT_EQ (parameter ("Analog").getValue(), wasOn ? 0.0f : 1.0f);
    // The list must hold exactly these two entries, so the knob change above recorded no gesture
    // and the click recorded one begin and one end.
    EXPECT_EQ (host.gestures, juce::StringArray ("begin " + juce::String (analogIndex), "end " + juce::String (analogIndex)));
}

//==============================================================================
TEST_F (WindowFixture, LogoMenuOpensOnlyInsideItsCorner)
{
    openEditor();

    struct Case { int x, y; bool opens; };

    // The edge cases bound the corner: x up to 198 and y up to 35 open the menu, while x 199 or y
    // 36 do not.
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
    EXPECT_EQ (menuOwners.getLast(), &view().button (TopButton::logoMenu));

    // Id 0 stands for nothing chosen and opens nothing; the links open in id order, not in the
    // order the menu lists them.
    for (int id : { 0, 1000, 1001, 1002, 1003, 1004 })
        view().chooseMenuItem (id, &view().button (TopButton::logoMenu));

    EXPECT_EQ (openedLinks, juce::StringArray ("https://vennacorde.example/", "https://vennacorde.example/social/twitter",
                                               "https://vennacorde.example/social/facebook",
                                               "https://vennacorde.example/social/instagram",
                                               "https://vennacorde.example/social/youtube"));
}

TEST_F (WindowFixture, MoreMenuTicksTheSizeForTheCurrentScale)
{
    openEditor();

    struct Case { double scale; const char* sizes; };

    // A star marks the ticked size: scales just below 1 tick Small, 1.005 ticks Standard, 1.02
    // ticks Big, and scales far from 1 fall to the nearer end.
    for (const auto& c : { Case { 0.98, "*880 Small | 881 Standard | 882 Big" },
                           Case { 1.005, "880 Small | *881 Standard | 882 Big" },
                           Case { 1.02, "880 Small | 881 Standard | *882 Big" },
                           Case { 0.5, "*880 Small | 881 Standard | 882 Big" },
                           Case { 2.0, "880 Small | 881 Standard | *882 Big" } })
    {
        processor->windowScale = c.scale;
        shownMenus.clear();
        // triggerClick runs asynchronously, so the menu appears only after messages are pumped.
        view().button (TopButton::more).triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return shownMenus.size() == 1; }));
        // Braces enclose submenus, and "-" is a separator.
        EXPECT_EQ (shownMenus[0], juce::String ("-1 Get More Plugins! | - | Window Size{") + c.sizes
                                      + "} | Preset Copy/Paste{777 Copy to Clipboard | 778 Paste from Clipboard} | - | 2002 About")
            << c.scale;
        EXPECT_EQ (menuOwners.getLast(), &view().button (TopButton::more));
    }

    // "Get More Plugins!" carries its own action.
    for (juce::PopupMenu::MenuItemIterator it (view().moreMenu()); it.next();)
        if (it.getItem().text == "Get More Plugins!")
            it.getItem().action();

    EXPECT_EQ (openedLinks, juce::StringArray ("https://vennacorde.example/plugins"));

    // Nothing chosen, or an id that is not the more menu's, does nothing.
    const auto scale = processor->windowScale;
    view().chooseMenuItem (0, &view().button (TopButton::more));
    view().chooseMenuItem (1001, &view().button (TopButton::more));
    EXPECT_EQ (processor->windowScale, scale);
    EXPECT_EQ (openedLinks.size(), 1);
}

TEST_F (WindowFixture, AboutOpensFromTheMoreMenu)
{
    openEditor();
    view().chooseMenuItem (WindowMenus::about, &view().button (TopButton::more));
    EXPECT_TRUE (view().aboutWindow().isVisible());
    EXPECT_TRUE (view().aboutWindow().isAlwaysOnTop());
}

//==============================================================================
TEST_F (WindowFixture, NewsButtonOpensThePanelMarksEverythingSeenAndMirrorsIt)
{
    openEditor();
    auto& newsButton = view().button (TopButton::news);
    // Pretends three items are unread so the click's reset to zero is visible.
    view().newsBadge().amount = 3;

    newsButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return view().notificationWindow().isVisible(); }));
    EXPECT_EQ (view().newsBadge().amount, 0);
    EXPECT_EQ (processor->newsFetcher.getUnreadCount(), 0);
    // No news was fetched, so the panel holds its one placeholder entry.
    EXPECT_EQ (view().notificationWindow().list.entries.size(), 1) << "no fetch: the single No News Today entry";

    // Opening the panel writes seen marks into both the shared settings file and the product's own
    // file.
    const auto global = documents.getSettingsFolder().getChildFile ("Vennacorde.vcs").loadFileAsString();
    const auto product = documents.getSettingsFolder().getChildFile ("QuillmereEQ.vcs").loadFileAsString();
    EXPECT_TRUE (global.contains ("VC-pn2")) << global;
    EXPECT_TRUE (product.contains ("VC-pn3")) << product;

    // While the panel is open the button stays lit, whatever a click did to it.
    newsButton.setToggleState (false, juce::dontSendNotification);
    ASSERT_TRUE (pumpUntil ([&] { return newsButton.getToggleState(); }));

    // Once the panel is hidden, the button goes dark again.
    view().notificationWindow().setVisible (false);
    ASSERT_TRUE (pumpUntil ([&] { return ! newsButton.getToggleState(); }));
}

//==============================================================================
TEST_F (WindowFixture, LockListsOfAStateShowOnTheControlsAndAreStoredUnchanged)
{
    // The list names the power switch and an unknown parameter besides two knobs; neither extra
    // entry may break opening the window.
    processor->parameterLockList.set ({ "Low Gain", "High Freq", "Bypass", "No Such Parameter" });
    processor->randomLockList.set ({ "Output", "Analog" });
    openEditor();

    for (const auto& [id, knob] : view().controls().knobs)
    {
        // Only the two listed knobs show as locked, and the padlock icon follows the flag.
        const auto locked = id == ParameterId::lowGain || id == ParameterId::highFreq;
        EXPECT_EQ (knob->parameterLocked, locked) << knob->parameterName;
        EXPECT_EQ (knob->lockIcon.isVisible(), locked) << knob->parameterName;
        EXPECT_EQ (knob->randomLocked, id == ParameterId::output) << knob->parameterName;
    }

    EXPECT_FALSE (view().switchFor (ParameterId::bypass).parameterLocked) << "the power switch cannot be locked";
    EXPECT_TRUE (view().switchFor (ParameterId::analog).randomLocked);

    // Opening the window does not touch the lists: they are stored as they came.
    EXPECT_EQ (processor->parameterLockList.get().joinIntoString ("|"), "Low Gain|High Freq|Bypass|No Such Parameter");
}

TEST_F (WindowFixture, LockChoicesRebuildTheListsFromTheControls)
{
    using Menu = VennacordeTorvex::TorvexLockMenu;
    openEditor();

    // Every control's menu offers the choices for all controls; a switch's here.
    const auto chooseForAll = [this] (int item) { view().switchFor (ParameterId::analog).handleMenuResult (item); };

    chooseForAll (Menu::parameterLockAll);
    // Locking all covers every knob and panel switch but not the power switch, which offers no
    // locks.
    EXPECT_EQ (processor->parameterLockList.get().size(), 17) << "every knob and panel switch, never the power switch";
    EXPECT_FALSE (processor->parameterLockList.get().contains ("Bypass"));
    EXPECT_TRUE (view().knob (ParameterId::output).lockIcon.isVisible());

    // "Unlock" on one knob changes just its own flag, then reports it.
    view().knob (ParameterId::lowMidQ).handleMenuResult (Menu::parameterUnlock);
    // A single unlock reaches the stored list asynchronously, so the test waits for it to shrink
    // by one.
    ASSERT_TRUE (pumpUntil ([&] { return processor->parameterLockList.get().size() == 16; }));
    EXPECT_FALSE (processor->parameterLockList.get().contains ("LowMid Q"));
    EXPECT_TRUE (view().knob (ParameterId::lowGain).parameterLocked);

    chooseForAll (Menu::parameterUnlockAll);
    EXPECT_TRUE (processor->parameterLockList.get().isEmpty());
    EXPECT_FALSE (view().knob (ParameterId::output).lockIcon.isVisible());

    chooseForAll (Menu::randomLockAll);
    EXPECT_EQ (processor->randomLockList.get().size(), 18);
    // Unlocking all for randomising leaves the power switch locked, so it alone stays in the list.
    chooseForAll (Menu::randomUnlockAll);
    EXPECT_EQ (processor->randomLockList.get(), juce::StringArray ("Bypass"));

    view().knob (ParameterId::lowGain).handleMenuResult (Menu::randomLock);
    view().switchFor (ParameterId::analog).handleMenuResult (Menu::randomLock);
    // The list is rebuilt in control order, knobs first and then switches with the power switch at
    // their head, so Low Gain precedes Bypass and Analog.
    EXPECT_EQ (processor->randomLockList.get(), juce::StringArray ("Low Gain", "Bypass", "Analog"));

    // What else a knob reports, such as its name on entering or MIDI learn, changes nothing.
    processor->randomLockList.set ({ "kept" });
    auto& lowGain = view().knob (ParameterId::lowGain);
    lowGain.mouseEnter (mouseEvent (lowGain, {}));
    lowGain.handleMenuResult (TorvexKnob::midiLearnId);
    // Gives any asynchronous report the time to reach the processor before the check.
    pumpMessages (50);
    EXPECT_EQ (processor->randomLockList.get(), juce::StringArray ("kept"));
}

TEST_F (WindowFixture, RandomiseDrawsOncePerUnlockedControlInOrder)
{
    openEditor();
    view().knob (ParameterId::highGain).randomLocked = true;
    view().switchFor (ParameterId::softClip).randomLocked = true;
    const auto highGainBefore = parameter ("High Gain").getValue();
    const auto softClipBefore = parameter ("Soft Clip").getValue();
    const auto bypassBefore = parameter ("Bypass").getValue();

    // A fixed seed lets the test repeat the exact draws with its own generator.
    view().random().setSeed (42);
    view().button (TopButton::randomise).triggerClick();
    // The click is handled asynchronously; a changed seed shows the draws were made.
    ASSERT_TRUE (pumpUntil ([&] { return view().random().getSeed() != 42; }));

    // The same draws, made by hand: ten knobs, then five switches.
    juce::Random expected (42);

    for (const auto& [id, knob] : view().controls().knobs)
    {
        if (id == ParameterId::highGain)
            continue;

        // Each knob draw is floored to hundredths, e.g. 0.4567 becomes 0.45, then snapped to the
        // slider's steps; because nextFloat stays below 1 the result never exceeds 0.99.
        const auto value = std::floor ((double) expected.nextFloat() * 100.0) / 100.0;
        EXPECT_NEAR (knob->parameter->getValue(), knob->snapValue (value, juce::Slider::notDragging), 1.0e-6) << knob->parameterName;
        EXPECT_LE (knob->parameter->getValue(), 0.99f);
    }

    for (const auto& [id, button] : view().controls().switches)
    {
        if (button->randomLocked)
            continue;

        // Each unlocked switch takes exactly one boolean draw, after all the knobs, in control
        // order.
        const auto on = expected.nextBool();
        EXPECT_EQ (button->parameter->getValue(), on ? 1.0f : 0.0f) << button->parameter->getName (50);
    }

    // Equal seeds show the window drew exactly as many values as the test did, none for locked
    // controls.
    EXPECT_EQ (view().random().getSeed(), expected.getSeed()) << "one draw per unlocked control";
    EXPECT_EQ (parameter ("High Gain").getValue(), highGainBefore);
    EXPECT_EQ (parameter ("Soft Clip").getValue(), softClipBefore);
    EXPECT_EQ (parameter ("Bypass").getValue(), bypassBefore);
}

TEST_F (WindowFixture, RandomiseWithEverythingLockedDrawsNothing)
{
    openEditor();
    // Locking all for randomising from a single knob's menu locks every control.
    view().knob (ParameterId::lowGain).handleMenuResult (VennacordeTorvex::TorvexLockMenu::randomLockAll);
    const auto before = FrameworkTest::values (*processor);

    view().random().setSeed (7);
    // Called directly rather than through the button, so it runs synchronously.
    view().controls().randomise (view().random());
    // An unchanged seed shows no value was drawn at all.
    EXPECT_EQ (view().random().getSeed(), 7);
    EXPECT_EQ (FrameworkTest::values (*processor), before);
}

//==============================================================================
TEST_F (WindowFixture, LinksReachTheBrowserAsOneArgumentAndNeverThroughAShell)
{
    // The fake opener stands in for the platform's link opener and logs each call's argument count
    // and arguments.
    const FakeXdgOpen fake;
    openEditor();
    // Restores the real opening path in place of the fixture's recorder, so links reach the fake
    // opener.
    view().openLink() = defaultOpenLink;

    // Each opening runs on its own; waiting for the first keeps the log in order.
    view().chooseMenuItem (WindowMenus::makerTwitter, &view().button (TopButton::logoMenu));
    // Each call logs its argument count and then each argument on its own line.
    const juce::String twitter = "argc=1\narg=https://vennacorde.example/social/twitter\n";
    ASSERT_EQ (fake.waitForLog (twitter), twitter);

    using VennacordeTorvex::NewsItem;
    juce::Array<NewsItem> items;
    // This link holds a shell command substitution that would create a MARKER file if a shell ran
    // it.
    items.add (NewsItem { "Hostile", "A command in the link", "https://vennacorde.example/$(touch MARKER)", "news-3" });
    items.add (NewsItem { "Update", "A new version", "https://vennacorde.example/news?a=1&b=2;c#top", "update-2" });
    // A file scheme link, not a web address, must not be opened.
    items.add (NewsItem { "Shell", "Not a web link", "file:///bin/sh", "news-1" });
    view().notificationWindow().showItems (items);

    for (auto* entry : view().notificationWindow().list.entries)
        entry->mouseDown (mouseEvent (*entry, left));

    // Characters a shell would act on arrive unchanged; links that are not plain web
    // addresses never leave the window.
    const auto expected = twitter + "argc=1\narg=https://vennacorde.example/news?a=1&b=2;c#top\n";
    // Only the web link with shell special characters arrives, as one unchanged argument after the
    // earlier one.
    EXPECT_EQ (fake.waitForLog (expected), expected);
    // Gives any further opening time to show up in the log before the log is compared as a whole.
    juce::Thread::sleep (200);
    EXPECT_EQ (fake.log.loadFileAsString(), expected) << "something else was opened";
    // No MARKER file shows that the command substitution was never run.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("MARKER").exists());
}
