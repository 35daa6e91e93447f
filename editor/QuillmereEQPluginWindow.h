#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "AboutWindow.h"
#include "ComboboxSubmenu.h"
#include "ControlLocks.h"
#include "NotificationWindow.h"
#include "PresetActions.h"
#include "QuillmereEQ.h"
#include "TorvexButton.h"
#include "TorvexKnob.h"
#include "TorvexLookAndFeel.h"
#include "TorvexTopBox.h"

class QuillmereEQEditor;

/** The plug-in's whole user interface: knobs, switches and labels over the panel picture, the
    top bar with the preset controls and utility buttons, and the about and news overlays.

    It is always 720 x 346 in its own coordinates and drawn through a scale transform. The
    controls never write parameters themselves: the window listens to them and writes the
    parameters (telling the host). Changes from elsewhere (automation, presets, a restored
    state, a paste) and scale changes reach the window through its 65 ms poll.

    Where the work lives: the layout in WindowLayout.h (each control named by its ParameterId),
    the menus in WindowMenus, the preset buttons in PresetActions, locks and randomising in
    ControlLocks, the overlays in AboutWindow and NotificationWindow. Tests reach the parts
    through TestView (WindowTestView.h).
*/
class QuillmereEQPluginWindow : public juce::Component,
                                private juce::MultiTimer,
                                private juce::Slider::Listener,
                                private juce::Button::Listener,
                                private juce::ChangeListener
{
public:
    static constexpr int refreshIntervalMilliseconds = 65;

    QuillmereEQPluginWindow (QuillmereEQ& processor, QuillmereEQEditor& editor);
    ~QuillmereEQPluginWindow() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    class TestView;

private:
    static constexpr int refreshTimerId = 0;

    void timerCallback (int timerId) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Sets every control to its parameter's value, without telling anyone. */
    void refreshControls();

    /** Rebuilds the more menu, so its ticks follow the current scale. */
    void initMorePopupMenu();

    /** What both menus' results do; `owner` tells the logo menu from the more menu. */
    void menuResultCallback (int result, juce::Button* owner);

    /** The news button: fills and shows the news panel and marks all news as seen. */
    void openNewsPanel();

    void applyScale (double scale);
    void buildTopBar();
    void addTopButton (VennacordeTorvex::TorvexButton&, const char* icon, int x, int y, bool togglesOnClick = false);
    void buildControls();
    void listenToLockChoices (VennacordeTorvex::TorvexLockable&);
    void buildLabels();
    void showMenuAt (juce::PopupMenu&, juce::Button* owner);

    /** Opens a link of the maker's or of a news entry (never through a shell). */
    std::function<bool (const juce::String&)> openLink;

    /** Shows a menu; by default asynchronously at the mouse. Tests put themselves in to see
        which menu would open and to answer it. */
    std::function<void (juce::PopupMenu&, juce::Button* owner)> showMenu;

    //==============================================================================
    double currentScale = 1.0;

    AboutWindow aboutWindow;
    NotificationWindow notificationWindow;

    juce::Image backgroundImage;
    juce::ImageComponent background;
    VennacordeTorvex::SharedTorvexLookAndFeel lookAndFeel;
    juce::PopupMenu logoMenu, moreMenu;

    std::unique_ptr<juce::Drawable> logo;
    juce::Label pluginNameLabel;
    VennacordeTorvex::TorvexTopBox presetBox, utilityBox;
    VennacordeTorvex::TorvexTopNotificationAmount newsBadge;
    VennacordeTorvex::ComboboxSubmenu presetMenu;

    VennacordeTorvex::TorvexButton logoMenuButton;
    VennacordeTorvex::TorvexButton previousPresetButton, nextPresetButton, savePresetButton, deletePresetButton,
                                   randomiseButton, newsButton, moreButton, bypassSwitch;

    /** The panel's knobs and switches, in the order WindowLayout lists them. */
    juce::OwnedArray<VennacordeTorvex::TorvexKnob> panelKnobs;
    juce::OwnedArray<VennacordeTorvex::TorvexButton> panelSwitches;

    /** Every knob and switch with its parameter ID: the controls that take part in locking,
        randomising and the poll. */
    ControlLocks controls;

    juce::OwnedArray<juce::Label> controlLabels, sectionTitles;

    juce::Random random;
    VennacordeTorvex::TorvexSettings settings;
    QuillmereEQ& processor;
    QuillmereEQEditor& editor;

    PresetActions presetActions;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QuillmereEQPluginWindow)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereEQPluginWindow)
};
