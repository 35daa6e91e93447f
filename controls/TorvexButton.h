#pragma once

#include "TorvexLockable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace VennacordeTorvex
{

/** The framework's two-picture button: the "off" picture while its toggle state is off, the
    "on" picture while it is on; hovering and pressing change nothing.

    Bound to an on/off parameter it is a switch that toggles on mouse-down, follows the wheel
    and offers the lock menu on right- or control-click. Set up without a parameter it is a
    momentary button that lights up from the press until 80 ms after the release.
*/
class TorvexButton : public juce::ImageButton,
                     public TorvexLockable,
                     public juce::Timer
{
public:
    TorvexButton();
    ~TorvexButton() override;

    /** A switch for the parameter (or none): toggles on mouse-down; with a parameter its
        state starts from the parameter and the lock menu is offered. */
    void setup (juce::AudioProcessorParameter* parameterToUse, const juce::Image& offImage,
                const juce::Image& onImage, int x, int y);

    /** A momentary button the size of its images, with the listener (or none) for clicks. */
    void setup (const juce::Image& offImage, const juce::Image& onImage, int x, int y,
                juce::Button::Listener* listener);

    /** The picture for the current toggle state: on shows the down (else over, else normal)
        picture, off the normal one. */
    juce::Image getCurrentImage() const;

    /** Fills `menu` for the current lock state. */
    void rebuildMenu();

    /** Acts on a chosen menu item (what the menu's callback does). */
    void handleMenuResult (int result);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void timerCallback() override;

    juce::AudioProcessorParameter* parameter = nullptr;
    int imageScale = 1;
    int imageWidth = 1, imageHeight = 1;

    juce::PopupMenu menu;

    /** When set, called to show the freshly built `menu` instead of JUCE's asynchronous popup
        (tests use it to watch the menu open without a real window). */
    std::function<void()> onShowMenu;

    /** How long a momentary button stays lit after the release. */
    static constexpr int momentaryLightMilliseconds = 80;

private:
    void applyImages (const juce::Image& offImage, const juce::Image& onImage, int x, int y);
    static bool isMenuClick (const juce::MouseEvent&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvexButton)
};

} // namespace VennacordeTorvex
