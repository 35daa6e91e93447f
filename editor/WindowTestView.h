#pragma once

#include "QuillmereEQPluginWindow.h"

/** What tests and the picture tool drive and inspect inside the window: the controls by their
    parameter ID, the top bar's parts by role, the menus and overlays. The plug-in never uses
    it; it is the one way in to the window's private parts.
*/
class QuillmereEQPluginWindow::TestView
{
public:
    explicit TestView (QuillmereEQPluginWindow& windowToView) noexcept : window (windowToView) {}

    enum class TopButton { logoMenu, previousPreset, nextPreset, savePreset, deletePreset, randomise, news, more };

    //==============================================================================
    /** The knob of a parameter. */
    VennacordeTorvex::TorvexKnob& knob (ParameterId parameter) const
    {
        auto* knob = window.controls.findKnob (parameter);
        jassert (knob != nullptr);
        return *knob;
    }

    /** The switch of an on/off parameter (the power switch for ParameterId::bypass). */
    VennacordeTorvex::TorvexButton& switchFor (ParameterId parameter) const
    {
        auto* button = window.controls.findSwitch (parameter);
        jassert (button != nullptr);
        return *button;
    }

    /** The knobs and the switches with their parameter IDs, in the order they are locked,
        randomised and listed (the power switch first among the switches). */
    const ControlLocks& controls() const noexcept                           { return window.controls; }

    const juce::OwnedArray<juce::Label>& controlLabels() const noexcept     { return window.controlLabels; }
    const juce::OwnedArray<juce::Label>& sectionTitles() const noexcept     { return window.sectionTitles; }
    const juce::Component& background() const noexcept                     { return window.background; }

    //==============================================================================
    VennacordeTorvex::TorvexButton& button (TopButton which) const noexcept
    {
        switch (which)
        {
            case TopButton::logoMenu:       return window.logoMenuButton;
            case TopButton::previousPreset: return window.previousPresetButton;
            case TopButton::nextPreset:     return window.nextPresetButton;
            case TopButton::savePreset:     return window.savePresetButton;
            case TopButton::deletePreset:   return window.deletePresetButton;
            case TopButton::randomise:      return window.randomiseButton;
            case TopButton::news:           return window.newsButton;
            case TopButton::more:           return window.moreButton;
        }

        return window.moreButton;
    }

    VennacordeTorvex::ComboboxSubmenu& presetMenu() const noexcept                 { return window.presetMenu; }
    VennacordeTorvex::TorvexTopNotificationAmount& newsBadge() const noexcept      { return window.newsBadge; }
    PresetActions& presetActions() const noexcept                                  { return window.presetActions; }

    //==============================================================================
    /** The hooks the window opens links and shows menus through. */
    std::function<bool (const juce::String&)>& openLink() const noexcept                    { return window.openLink; }
    std::function<void (juce::PopupMenu&, juce::Button* owner)>& showMenu() const noexcept  { return window.showMenu; }

    /** Answers a menu the window showed: `owner` as showMenu was given it, 0 for nothing. */
    void chooseMenuItem (int result, juce::Button* owner) const                  { window.menuResultCallback (result, owner); }

    /** The more menu as last built (it is rebuilt each time it opens). */
    const juce::PopupMenu& moreMenu() const noexcept                            { return window.moreMenu; }

    AboutWindow& aboutWindow() const noexcept                                   { return window.aboutWindow; }
    NotificationWindow& notificationWindow() const noexcept                     { return window.notificationWindow; }

    //==============================================================================
    /** What the randomiser draws from. */
    juce::Random& random() const noexcept                                       { return window.random; }

    double currentScale() const noexcept                                        { return window.currentScale; }
    VennacordeTorvex::TorvexLookAndFeel& lookAndFeel() const noexcept           { return window.lookAndFeel->lookAndFeel; }

private:
    QuillmereEQPluginWindow& window;
};
