/*
 * Builds and runs the main window that the editor scales. The constructor lays out the top bar,
 * the panel controls and their labels, starts a refresh timer and adds the about and news overlays
 * as hidden children. Knobs and switches write their parameters through the slider and button
 * callbacks, inside change gestures. In the other direction, the timer pulls parameter values back
 * into the controls, keeps the news button in step with the news panel and follows scale changes
 * stored in the processor. Top-bar buttons hand off to the preset actions, the menus and the news
 * panel, and menu results come back through menuResultCallback, sorted by the button that opened
 * the menu.
 */
#include "QuillmereEQPluginWindow.h"

#include "LinkOpener.h"
#include "MakerLinks.h"
#include "PresetClipboard.h"
#include "ProductInfo.h"
#include "QuillmereEQEditor.h"
#include "TorvexArtwork.h"
#include "TorvexMenus.h"
#include "WindowArt.h"
#include "WindowLayout.h"
#include "WindowMenus.h"

using namespace VennacordeTorvex;

QuillmereEQPluginWindow::QuillmereEQPluginWindow (QuillmereEQ& p, QuillmereEQEditor& e)
    : processor (p),
      editor (e),
      presetActions (p, presetMenu, settings)
{
    random.setSeedRandomly();
    // Links and menus go through these function members, and the news panel's links are routed
    // into this window's openLink.
    openLink = [] (const juce::String& link) { return LinkOpener::openWebLink (link); };
    showMenu = [this] (juce::PopupMenu& menu, juce::Button* owner) { showMenuAt (menu, owner); };
    notificationWindow.openLink = [this] (const juce::String& link) { return openLink (link); };

    // The window keeps the design size; applyScale then sizes the editor and scales this window to
    // fill it.
    setBounds (getX(), getY(), WindowLayout::width, WindowLayout::height);
    applyScale (processor.windowScale);

    auto& lf = lookAndFeel->lookAndFeel;
    // The palette goes in before anything is built, since buildTopBar and the logo menu read
    // colours through findColour.
    lf.installPalette();
    lf.hoverBrightness = 0.08f;
    lf.menuOpacity = 0.95f;
    lf.menuTickOffset = 0.5f;

    WindowArt::finishDecoding();
    buildTopBar();
    logoMenu = WindowMenus::createLogoMenu (findColour (juce::Label::textColourId));
    buildControls();
    buildLabels();
    // Runs after buildTopBar and buildControls have filled controls.knobs and controls.switches,
    // the bypass switch included.
    controls.applyLockLists (processor);

    startTimer (refreshTimerId, refreshIntervalMilliseconds);

    // The overlays cover the whole window and, being always on top, every control.
    for (auto* overlay : std::initializer_list<juce::Component*> { &aboutWindow, &notificationWindow })
    {
        // The overlays start hidden; aboutWindow.open and showItems make them visible later.
        addChildComponent (overlay);
        overlay->setBounds (overlay->getX(), overlay->getY(), WindowLayout::width, WindowLayout::height);
    }
}

QuillmereEQPluginWindow::~QuillmereEQPluginWindow()
{
    // Open menus are closed before the window they would answer into goes away.
    juce::PopupMenu::dismissAllActiveMenus();

    for (auto* overlay : std::initializer_list<juce::Component*> { &aboutWindow, &notificationWindow })
        if (overlay->isVisible())
            overlay->setVisible (false);

    // The preset menu is a member, so it stops announcing selections to this window before the
    // window's members are torn down.
    presetMenu.removeChangeListener (this);
}

//==============================================================================
void QuillmereEQPluginWindow::applyScale (double scale)
{
    // An out-of-range scale is clamped first: 3.0 becomes 2.0 and gives an editor of 1440 x 692.
    currentScale = QuillmereEQEditor::clampScale (scale);
    const auto size = QuillmereEQEditor::sizeForScale (currentScale);
    // Resizing the editor runs its resized, which stores the scale read back from the new width in
    // processor.windowScale.
    editor.setBounds (editor.getX(), editor.getY(), size.getWidth(), size.getHeight());

    // The editor stored the scale its new width gives back, which is the same number.
    setTransform (juce::AffineTransform::scale ((float) processor.windowScale));
}

void QuillmereEQPluginWindow::addTopButton (TorvexButton& button, const char* icon, int x, int y, bool togglesOnClick)
{
    const juce::String name (icon);
    // The artwork is looked up as "<icon>_off.png" and "<icon>_on.png".
    button.setup (TorvexArtwork::getImage (name + "_off.png"), TorvexArtwork::getImage (name + "_on.png"), x, y, this);
    button.imageScale = 2;
    // The images are drawn at double resolution, so the button takes half their size: a 60 x 40
    // image gives a 30 x 20 button.
    button.setBounds (x, y, button.imageWidth / 2, button.imageHeight / 2);
    // Only the news button keeps a toggled state from its own clicks.
    button.setClickingTogglesState (togglesOnClick);
    addAndMakeVisible (button);
}

void QuillmereEQPluginWindow::buildTopBar()
{
    using namespace WindowLayout;

    backgroundImage = TorvexArtwork::getImage ("background.png");
    background.setImage (backgroundImage);
    background.setBounds (0, 0, width, height);
    // The background lets clicks through to this window, whose mouseDown opens the logo menu.
    background.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (background);

    logo = TorvexArtwork::getDrawable ("logo.svg");

    // Without the logo artwork the window is built without a logo.
    if (logo != nullptr)
    {
        logo->replaceColour (juce::Colours::black, findColour (juce::Label::textColourId));
        logo->setTransformToFit (logoBounds.toFloat(), juce::RectanglePlacement::centred);
        logo->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*logo);
    }

    pluginNameLabel.setName ("pluginName");
    pluginNameLabel.setText (juce::String (ProductInfo::productName).toUpperCase(), juce::dontSendNotification);
    pluginNameLabel.setJustificationType (juce::Justification::centredLeft);
    pluginNameLabel.setInterceptsMouseClicks (false, false);
    pluginNameLabel.setBounds (WindowLayout::pluginName);
    addAndMakeVisible (pluginNameLabel);

    // Both boxes share the same fill, outline and lower-edge colours.
    for (auto* box : { &presetBox, &utilityBox })
    {
        box->fillColour = juce::Colour (0xff232323);
        box->outlineColour = juce::Colour (0xff0a0a0b);
        box->lowerEdgeColour = juce::Colour (0xb32d2e2f);
        box->setAlpha (1.0f);
    }

    presetBox.setBounds (presetBoxX, presetBoxY, presetBoxWidth, boxHeight);
    addAndMakeVisible (presetBox);
    addTopButton (previousPresetButton, previousPreset.icon, previousPreset.x, previousPreset.y);
    addTopButton (nextPresetButton, nextPreset.icon, nextPreset.x, nextPreset.y);

    presetMenu.setBounds (WindowLayout::presetMenu);
    // Each selection in the preset menu reaches changeListenerCallback, which loads the preset.
    presetMenu.addChangeListener (this);
    presetMenu.rescan (false);
    presetMenu.showPreset (processor.currentPreset.get(), false);
    addAndMakeVisible (presetMenu);

    addTopButton (savePresetButton, savePreset.icon, savePreset.x, savePreset.y);
    addTopButton (deletePresetButton, deletePreset.icon, deletePreset.x, deletePreset.y);
    addTopButton (randomiseButton, randomise.icon, randomise.x, randomise.y);

    utilityBox.setBounds (utilityBoxX, utilityBoxY, utilityBoxWidth, boxHeight);
    addAndMakeVisible (utilityBox);
    addTopButton (newsButton, news.icon, news.x, news.y, true);

    // The badge starts at the fetcher's unread count and is cleared by openNewsPanel.
    newsBadge.amount = processor.newsFetcher.getUnreadCount();
    newsBadge.setInterceptsMouseClicks (false, false);
    newsBadge.setBounds (WindowLayout::newsBadge);
    addAndMakeVisible (newsBadge);
    notificationWindow.anchorX = newsPanelAnchor.x;
    notificationWindow.anchorY = newsPanelAnchor.y;

    addTopButton (moreButton, more.icon, more.x, more.y);

    // The power switch can be neither locked nor randomised.
    bypassSwitch.setup (&processor.parameterFor (ParameterId::bypass),
                        TorvexArtwork::getImage (juce::String (bypass.icon) + "_off.png"),
                        TorvexArtwork::getImage (juce::String (bypass.icon) + "_on.png"), bypass.x, bypass.y);
    addAndMakeVisible (bypassSwitch);
    // Listing the bypass switch here lets refreshControls and buttonClicked handle it like the
    // panel switches.
    controls.switches.push_back ({ ParameterId::bypass, &bypassSwitch });
    bypassSwitch.parameterLockEnabled = false;
    bypassSwitch.randomLockEnabled = false;
    bypassSwitch.randomLocked = true;
}

void QuillmereEQPluginWindow::buildControls()
{
    using namespace WindowLayout;

    // Each entry in panelControls becomes either a switch or a knob, depending on isSwitch.
    for (const auto& place : panelControls)
    {
        auto& parameter = processor.parameterFor (place.parameter);
        const juce::String art (place.art);

        if (isSwitch (place.parameter))
        {
            // panelSwitches owns the button, while controls.switches keeps only a pointer to it
            // together with its parameter id.
            auto& button = *panelSwitches.add (std::make_unique<TorvexButton>());
            controls.switches.push_back ({ place.parameter, &button });
            addAndMakeVisible (button);
            button.setup (&parameter, TorvexArtwork::getImage (art + "_off.png"), TorvexArtwork::getImage (art + "_on.png"),
                          place.x, place.y);
        }
        else
        {
            auto& knob = *panelKnobs.add (std::make_unique<TorvexKnob>());
            controls.knobs.push_back ({ place.parameter, &knob });
            addAndMakeVisible (knob);
            knob.setup (&parameter, TorvexArtwork::getImage (art + ".png"), place.x, place.y);
        }
    }

    const auto padlock = TorvexArtwork::getLockImage();

    for (const auto& [id, knob] : controls.knobs)
    {
        knob->displayMode = TorvexKnob::DisplayMode::none; // the user works by ear: no value is shown while turning
        knob->addListener (this);
        knob->bubblePlacement = 2;
        knob->bubbleAlpha = 0.95f;
        knob->imageScale = 2;
        // Places the knob again at its own position, after imageScale has changed to 2.
        knob->placeAt (knob->getX(), knob->getY(), knob->imageOffsetX, knob->labelX, knob->labelHeight);
        knob->bubbleOffsetX = 1.0f;
        knob->bubbleOffsetY = -8.0f;
        knob->setPadlock (padlock, knobPadlock);
        knob->editValueEnabled = false;
        listenToLockChoices (*knob);
    }

    for (const auto& [id, button] : controls.switches)
    {
        button->addListener (this);
        button->imageScale = 2;
        // Switches take half their image size, like the top buttons.
        button->setBounds (button->getX(), button->getY(), button->imageWidth / 2, button->imageHeight / 2);
        button->setPadlock (padlock, switchPadlock);
        listenToLockChoices (*button);
    }
}

void QuillmereEQPluginWindow::listenToLockChoices (TorvexLockable& control)
{
    // Each lock choice goes to controls together with the processor.
    control.onLockChoice = [this] (const TorvexLockChoice& choice) { controls.handleLockChoice (choice, processor); };
}

void QuillmereEQPluginWindow::buildLabels()
{
    using namespace WindowLayout;

    const auto makeLabel = [] (const char* text, juce::Rectangle<int> bounds, juce::Font font)
    {
        auto label = std::make_unique<juce::Label> (juce::String(), text);
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        label->setFont (font);
        label->setBounds (bounds);
        return label;
    };

    // Looks for a knob first and otherwise uses the switch lookup's result directly, so each
    // parameter named in the layout needs a knob or a switch.
    const auto boundsOf = [this] (ParameterId parameter) -> juce::Rectangle<int>
    {
        if (auto* knob = controls.findKnob (parameter))
            return knob->getBounds();

        return controls.findSwitch (parameter)->getBounds();
    };

    for (const auto& place : panelControls)
    {
        const auto bounds = labelUnder (boundsOf (place.parameter), isSwitch (place.parameter));
        auto* label = controlLabels.add (makeLabel (place.label, bounds, juce::Font (16.0f)));
        label->setColour (juce::Label::textColourId, controlLabelColour);
        addAndMakeVisible (label);
    }

    for (const auto& title : WindowLayout::sectionTitles)
    {
        // A section title takes its horizontal place from one control and its vertical place from
        // another.
        const auto bounds = titleAbove (boundsOf (title.xFrom), boundsOf (title.yFrom));
        auto* label = sectionTitles.add (makeLabel (title.text, bounds, juce::Font (18.0f, juce::Font::bold)));
        label->setColour (juce::Label::textColourId, findColour (juce::Label::textColourId));
        addAndMakeVisible (label);
    }
}

//==============================================================================
void QuillmereEQPluginWindow::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getEventRelativeTo (this).getPosition();

    // A click in the corner rectangle up to logoMenuRight and logoMenuBottom opens the logo menu.
    if (position.x >= 0 && position.x <= WindowLayout::logoMenuRight && position.y >= 0 && position.y <= WindowLayout::logoMenuBottom)
        showMenu (logoMenu, &logoMenuButton);

    // A click beside an open value editor closes it shortly.
    for (auto* knob : panelKnobs)
        if (knob->editBubble != nullptr && knob->editBubble->isVisible())
            knob->editBubble->startTimer (150);
}

void QuillmereEQPluginWindow::paint (juce::Graphics&)
{
    // The background picture is a child.
}

void QuillmereEQPluginWindow::timerCallback (int timerId)
{
    if (timerId != refreshTimerId)
        return;

    refreshControls();
    // The news button shows whether the panel is open, so a panel closed by a click unticks it
    // within one tick.
    newsButton.setToggleState (notificationWindow.isVisible(), juce::dontSendNotification);

    // A scale set elsewhere, such as a double-click on the resize corner or the More menu, is
    // applied here.
    if (processor.windowScale != currentScale)
        applyScale (processor.windowScale);
}

void QuillmereEQPluginWindow::refreshControls()
{
    for (const auto& [id, knob] : controls.knobs)
    {
        const auto value = (double) knob->parameter->getValue();

        // Only knobs whose value differs from the parameter are updated, and without notification,
        // so sliderValueChanged does not write the value back to the host.
        if (knob->getValue() != value)
        {
            knob->setValue (value, juce::dontSendNotification);

            if (! knob->labelShowsName)
                knob->valueLabel.setText (knob->getTextFromValue (knob->getValue()), juce::dontSendNotification);
        }
    }

    // A switch shows on when its parameter value is above 0.5.
    for (const auto& [id, button] : controls.switches)
        button->setToggleState (button->parameter->getValue() > 0.5f, juce::dontSendNotification);
}

//==============================================================================
void QuillmereEQPluginWindow::sliderValueChanged (juce::Slider* slider)
{
    // Only TorvexKnobs tied to a parameter pass the value on to the host.
    if (auto* knob = dynamic_cast<TorvexKnob*> (slider); knob != nullptr && knob->parameter != nullptr)
        knob->parameter->setValueNotifyingHost ((float) knob->getValue());
}

void QuillmereEQPluginWindow::sliderDragStarted (juce::Slider* slider)
{
    if (auto* knob = dynamic_cast<TorvexKnob*> (slider); knob != nullptr && knob->parameter != nullptr)
        knob->parameter->beginChangeGesture();
}

void QuillmereEQPluginWindow::sliderDragEnded (juce::Slider* slider)
{
    if (auto* knob = dynamic_cast<TorvexKnob*> (slider); knob != nullptr && knob->parameter != nullptr)
        knob->parameter->endChangeGesture();
}

void QuillmereEQPluginWindow::buttonClicked (juce::Button* button)
{
    if (button == &moreButton)
    {
        // The More menu is rebuilt on each opening, so its window-size items reflect the current
        // scale.
        initMorePopupMenu();
        showMenu (moreMenu, &moreButton);
    }
    else if (button == &newsButton)             openNewsPanel();
    else if (button == &previousPresetButton)   presetActions.selectPreviousPreset();
    else if (button == &nextPresetButton)       presetActions.selectNextPreset();
    else if (button == &savePresetButton)       presetActions.savePresetAs();
    else if (button == &deletePresetButton)     presetActions.deleteCurrentPreset();
    else if (button == &randomiseButton)        controls.randomise (random);

    // A switch (also one the randomiser flipped) writes its new state inside a gesture.
    if (auto* torvexButton = dynamic_cast<TorvexButton*> (button); torvexButton != nullptr && torvexButton->parameter != nullptr)
    {
        auto* parameter = torvexButton->parameter;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (button->getToggleState() ? 1.0f : 0.0f);
        parameter->endChangeGesture();
    }
}

void QuillmereEQPluginWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &presetMenu)
        return;

    presetActions.loadSelectedPreset();
    // The controls follow the loaded preset at once, without waiting for the next timer tick.
    refreshControls();
}

//==============================================================================
void QuillmereEQPluginWindow::initMorePopupMenu()
{
    WindowMenus::fillMoreMenu (moreMenu, processor.windowScale, [weakThis = juce::WeakReference<QuillmereEQPluginWindow> (this)]
    {
        // The weak reference keeps a late menu action from reaching a closed window.
        if (weakThis != nullptr)
            weakThis->openLink (MakerLinks::plugins);
    });
}

void QuillmereEQPluginWindow::showMenuAt (juce::PopupMenu& menu, juce::Button* owner)
{
    // A menu still open when the window closes answers nothing.
    TorvexMenus::showAsync (menu, {}, *this, [this, owner] (int result) { menuResultCallback (result, owner); });
}

void QuillmereEQPluginWindow::menuResultCallback (int result, juce::Button* owner)
{
    // A result of 0 means the menu was dismissed without a choice.
    if (result == 0)
        return;

    if (owner == &logoMenuButton)
    {
        // Each logo menu item maps to a link through WindowMenus::getLinkForItem.
        openLink (WindowMenus::getLinkForItem (result));
        return;
    }

    if (owner != &moreButton)
        return;

    switch (result)
    {
        case WindowMenus::copyToClipboard:
            PresetClipboard::copyStateToClipboard (processor);
            break;

        case WindowMenus::pasteFromClipboard:
            PresetClipboard::pasteStateFromClipboard (processor); // the controls follow on the next tick
            break;

        case WindowMenus::smallWindow:
        case WindowMenus::standardWindow:
        case WindowMenus::bigWindow:
            // The chosen size is stored and saved at once, so new instances open at it.
            processor.windowScale = WindowMenus::getScaleForItem (result);
            editor.saveWindowScale(); // the poll resizes the window on the next tick
            break;

        case WindowMenus::about:
            aboutWindow.open();
            break;

        default:
            break;
    }
}

void QuillmereEQPluginWindow::openNewsPanel()
{
    // The panel is filled from the fetcher's current items, or gets the placeholder when there are
    // none.
    notificationWindow.showItems (processor.newsFetcher.getNewsItems());

    // All news counts as seen once the panel has opened, and the badge is cleared to match.
    processor.newsFetcher.markAllSeen();
    newsBadge.amount = 0;
    newsBadge.repaint();
}
