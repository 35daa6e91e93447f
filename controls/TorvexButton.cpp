/*
 * Draws a two-picture button whose picture follows only its toggle state, in one of two set-ups.
 * The parameter set-up makes a switch: it toggles on mouse-down, takes its first state from the
 * parameter, sizes itself from the off picture divided by imageScale and opens the lock menu on a
 * right- or control-click. The listener set-up leaves clicking-toggles-state off, so mouseDown
 * lights the on picture and mouseUp starts a timer whose callback turns it dark again. The wheel
 * sets the state directly and notifies listeners.
 */
#include "TorvexButton.h"

#include "TorvexMenus.h"

namespace VennacordeTorvex
{

TorvexButton::TorvexButton()
    : juce::ImageButton (juce::String()),
      TorvexLockable (static_cast<juce::Component&> (*this))
{
}

TorvexButton::~TorvexButton()
{
    stopTimer();
}

void TorvexButton::applyImages (const juce::Image& offImage, const juce::Image& onImage, int x, int y)
{
    setBounds (x, y, 50, 50);
    setImages (true, true, true,
               offImage, 1.0f, juce::Colour(),
               juce::Image(), 1.0f, juce::Colour(),
               onImage, 1.0f, juce::Colour(),
               0.0f);

    // Recorded from the off picture, 0 when it is invalid; the parameter set-up divides these by
    // imageScale for its bounds.
    imageWidth = offImage.isValid() ? offImage.getWidth() : 0;
    imageHeight = offImage.isValid() ? offImage.getHeight() : 0;
}

void TorvexButton::setup (juce::AudioProcessorParameter* parameterToUse, const juce::Image& offImage,
                          const juce::Image& onImage, int x, int y)
{
    applyImages (offImage, onImage, x, y);
    setClickingTogglesState (true);
    setTriggeredOnMouseDown (true);

    parameter = parameterToUse;

    if (parameter != nullptr)
    {
        parameterLockEnabled = true;
        randomLockEnabled = true;
        // Normalised values above the midpoint count as on, so 0.5 itself starts off.
        setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
    }

    // A scale outside 1 to 3 falls back to 1, which also keeps the division below from dividing by
    // zero.
    if (imageScale < 1 || imageScale > 3)
        imageScale = 1;

    // Example: a 100 by 60 off picture with imageScale 2 gives a 50 by 30 button; an invalid
    // picture gives 0 by 0.
    setBounds (getX(), getY(), imageWidth / imageScale, imageHeight / imageScale);
}

void TorvexButton::setup (const juce::Image& offImage, const juce::Image& onImage, int x, int y,
                          juce::Button::Listener* listener)
{
    applyImages (offImage, onImage, x, y);

    if (listener != nullptr)
        addListener (listener);
}

juce::Image TorvexButton::getCurrentImage() const
{
    // JUCE's own choice also shows the "down" picture while the mouse is pressed; here only
    // the toggle state decides
    return getToggleState() ? getDownImage() : getNormalImage();
}

void TorvexButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto image = getCurrentImage();

    if (! image.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return;

    // fitted and centred with its proportions kept, as juce::ImageButton places it
    const auto imageRatio = (float) image.getHeight() / (float) image.getWidth();
    const auto boxRatio = (float) getHeight() / (float) getWidth();
    auto w = getWidth(), h = getHeight();

    // Example: a 50 by 50 button with a 100 by 200 picture has ratios 2 and 1, so w becomes 25, h
    // stays 50 and the picture is drawn at x 12.
    if (imageRatio > boxRatio)
        w = juce::roundToInt ((float) h / imageRatio);
    else
        h = juce::roundToInt ((float) w * imageRatio);

    // A local copy, since drawImageButton takes a non-const Image pointer.
    auto picture = image;
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    getLookAndFeel().drawImageButton (g, &picture, (getWidth() - w) / 2, (getHeight() - h) / 2, w, h,
                                      juce::Colour(), 1.0f, *this);
}

bool TorvexButton::isMenuClick (const juce::MouseEvent& e)
{
    return e.mods.isCtrlDown() || e.mods.isRightButtonDown();
}

void TorvexButton::mouseDown (const juce::MouseEvent& e)
{
    if (isMenuClick (e))
    {
        // With no lock feature enabled the click is swallowed without a menu; either way it never
        // reaches juce::ImageButton, so it cannot toggle.
        if (parameterLockEnabled || randomLockEnabled)
        {
            rebuildMenu();
            TorvexMenus::showControlMenu (menu, onShowMenu, *this, [this] (int result) { handleMenuResult (result); });
        }

        return;
    }

    // a momentary button shows its "on" picture for as long as it is held
    if (! getClickingTogglesState())
    {
        // Cancels a release timer left from an earlier click so it cannot darken this press.
        stopTimer();
        setToggleState (true, juce::dontSendNotification);
    }

    juce::ImageButton::mouseDown (e);
}

void TorvexButton::mouseUp (const juce::MouseEvent& e)
{
    if (! isMenuClick (e) && ! getClickingTogglesState())
        startTimer (momentaryLightMilliseconds);

    juce::ImageButton::mouseUp (e);
}

void TorvexButton::timerCallback()
{
    setToggleState (false, juce::dontSendNotification);
    // Stopping here makes the timer a one-shot.
    stopTimer();
}

void TorvexButton::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    bool on;

    // Up or left turns on, down or right off; movements within 0.01 on both axes change nothing.
    if (wheel.deltaY > 0.01f || wheel.deltaX < -0.01f)
        on = true;
    else if (wheel.deltaY < -0.01f || wheel.deltaX > 0.01f)
        on = false;
    else
        return;

    // listeners hear a click and a state change, so a bound parameter follows the wheel
    if (on != getToggleState())
        setToggleState (on, juce::sendNotificationSync);
}

bool TorvexButton::keyPressed (const juce::KeyPress&)
{
    // Reports every key as unused, so keys pass on to other components instead of acting on the
    // button.
    return false;
}

void TorvexButton::rebuildMenu()
{
    menu.clear();
    addLockSubmenus (menu);
}

void TorvexButton::handleMenuResult (int result)
{
    applyLockMenuItem (result);
}

} // namespace VennacordeTorvex
