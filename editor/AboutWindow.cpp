/*
 * Runs the about overlay: open() lays out the panel through resized(), fades the window in and
 * resets the click counts, and mouseDown sends each click to the logo counter, the bubble or
 * close(). Labels and the logo ignore clicks and the bubble forwards its own, so every click lands
 * in mouseDown. close() fades a snapshot out and hides the component at once.
 */
#include "AboutWindow.h"

#include "ProductInfo.h"
#include "TorvexArtwork.h"
#include "TorvexLookAndFeel.h"

using namespace VennacordeTorvex;

namespace
{
    constexpr int buildNumber = 221;

    constexpr int fadeMilliseconds = 300;

    // the logo's band of the panel; its edges count as the logo
    constexpr int logoTop = 11;
    constexpr int logoHeight = 48;

    constexpr const char* curiousText = "You are uncommonly curious!";

    struct BubbleLine
    {
        int logoClicks;
        const char* text;
    };

    // Only the exact fourth click fades the bubble in; later lines only change its text, so a
    // dismissed bubble stays hidden until the next open().
    constexpr int clicksToShowBubble = 4;

    // what the bubble says from a given logo click on; later clicks only change the text
    constexpr BubbleLine bubbleLines[] = {
        { 4, curiousText },
        { 6, "Look behind you,\na Three-Headed Monkey!" },
        { 8, "Banana Hammock." },
        { 10, "What happens if you\nclick it 42 times?" },
        { 38, "The answer is..." },
        { 42, "42" },
    };

    juce::String versionText()
    {
        return "Version " + juce::String (ProductInfo::versionString) + " (build " + juce::String (buildNumber) + ")";
    }
}

AboutWindow::AboutWindow()
{
    setAlwaysOnTop (true);
    setVisible (false);
}

AboutWindow::~AboutWindow()
{
    // Detaches the window from the bubble, which resized() made it listen to, and stops the
    // animator so no fade still refers to this component.
    bubble.removeMouseListener (this);
    animator.cancelAllAnimations (false);
}

void AboutWindow::open()
{
    // Runs the layout now so the panel is placed before the first frame of the fade.
    resized();

    // from transparent unless already fully shown; a fade-out still running gives way
    animator.fadeIn (this, fadeMilliseconds);

    outsideClickCount = 0;
    // A limit of one means the first click outside the logo and the bubble closes the overlay.
    outsideClickLimit = 1;
    logoClickCount = 0;

    bubble.dismiss();
}

void AboutWindow::resized()
{
    // Centres the panel: a 600-pixel-wide window gives panelX = (600 - 240) / 2 = 180.
    panelX = (getWidth() - panelWidth) / 2;
    panelY = (getHeight() - panelHeight) / 2;

    // A fresh drawable on each layout, recoloured and fitted to the logo band; assigning it
    // releases the previous one.
    logo = TorvexArtwork::getDrawable ("logo.svg");

    if (logo != nullptr)
    {
        logo->replaceColour (juce::Colours::black, findColour (juce::Label::textColourId));
        logo->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*logo);

        if (panelWidth > 0)
            logo->setTransformToFit (juce::Rectangle<int> (panelX, panelY + logoTop, panelWidth, logoHeight).toFloat(),
                                     juce::RectanglePlacement::centred);
    }

    struct LabelLayout
    {
        juce::Label& label;
        juce::String text;
        int y, height;
        juce::Font font;
    };

    const LabelLayout layouts[] = {
        { productNameLabel, ProductInfo::productName, 73, 20, juce::Font (18.0f, juce::Font::bold) },
        { versionLabel, versionText(), 93, 20, juce::Font (14.0f) },
        { codeTitleLabel, "DSP & Code", 125, 22, juce::Font (16.0f, juce::Font::bold) },
        { codeCreditLabel, "Tomas Brannvik", 141, 22, juce::Font (16.0f) },
        { designTitleLabel, "Design", 170, 22, juce::Font (16.0f, juce::Font::bold) },
        { designCreditLabel, "Ilse Marchetti", 186, 22, juce::Font (16.0f) },
        { copyrightLabel, juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 2026 Vennacorde")), 225, 22, juce::Font (16.0f) },
    };

    for (const auto& layout : layouts)
    {
        addAndMakeVisible (layout.label);
        layout.label.setJustificationType (juce::Justification::centred);
        layout.label.setInterceptsMouseClicks (false, false);
        layout.label.setText (layout.text, juce::dontSendNotification);
        layout.label.setBounds (panelX, panelY + layout.y, panelWidth, layout.height);
        layout.label.setFont (layout.font);
    }

    addChildComponent (bubble);
    // Inset 15 pixels on each side and spanning panel rows 77 to 115, over the product name (73 to
    // 93) and version (93 to 113) labels.
    bubble.setBounds (panelX + 15, panelY + 77, panelWidth - 30, 38);
    bubble.text = curiousText;
    bubble.repaint();

    const juce::Font bubbleFont (16.0f);

    if (bubble.font != bubbleFont)
    {
        bubble.font = bubbleFont;
        bubble.repaint();
    }

    // clicks on the bubble reach the window too, which takes them only as "hide the bubble"
    // and never as a click outside the logo (registering twice is harmless)
    bubble.addMouseListener (this, true);
}

void AboutWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x73));

    const juce::Rectangle<float> panel ((float) panelX + 0.5f, (float) panelY + 0.5f,
                                        (float) panelWidth - 1.0f, (float) panelHeight - 1.0f);

    g.setColour (findColour (TorvexLookAndFeel::panelBackgroundColourId).withAlpha ((juce::uint8) 0xe6));
    g.fillRoundedRectangle (panel, 4.0f);
    g.setColour (findColour (TorvexLookAndFeel::panelTextColourId));
    g.drawRoundedRectangle (panel, 4.0f, 1.0f);
}

void AboutWindow::mouseDown (const juce::MouseEvent& event)
{
    // clicks on the bubble arrive in the bubble's coordinates
    const auto position = event.getEventRelativeTo (this).getPosition();

    // The logo test comes first; the bubble's band (panel rows 77 to 115) never overlaps the
    // logo's (11 to 59), so bubble clicks always reach the second branch.
    if (isInLogoArea (position))
        countLogoClick();
    else if (event.originalComponent == &bubble)
        bubble.dismiss();
    else if (++outsideClickCount >= outsideClickLimit)
        close();
}

bool AboutWindow::isInLogoArea (juce::Point<int> position) const
{
    // Inclusive on all four edges, so with a 240-wide panel at x 180, x from 180 to 420 counts.
    return position.x >= panelX && position.x <= panelX + panelWidth
        && position.y >= panelY + logoTop && position.y <= panelY + logoTop + logoHeight;
}

void AboutWindow::countLogoClick()
{
    ++logoClickCount;

    for (const auto& line : bubbleLines)
    {
        // Exact matches only: click 5 keeps the text of click 4, and past 42 nothing changes.
        if (line.logoClicks == logoClickCount)
        {
            bubble.text = line.text;
            bubble.repaint();
        }
    }

    if (logoClickCount == clicksToShowBubble && ! (bubble.isVisible() && bubble.getAlpha() == 1.0f))
        bubble.fadeIn (1.0f, fadeMilliseconds);
}

void AboutWindow::close()
{
    // An overlay that is already faded out, or was never shown, is left as it is.
    if (getAlpha() <= 0.0f)
        return;

    // the fade runs on a snapshot, so the overlay stops taking clicks at once; a snapshot needs
    // a parent to be shown in
    if (isVisible() && getParentComponent() != nullptr)
        animator.animateComponent (this, getBounds(), 0.0f, fadeMilliseconds, true, 1.0, 1.0);

    setVisible (false);
}
