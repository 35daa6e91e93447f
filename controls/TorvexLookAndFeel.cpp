/*
 * Builds a dark look-and-feel on a few settings. It uses two typefaces loaded once from embedded
 * font data, and getTypefaceForFont sends every font to one of them. It sets a colour palette that
 * also covers JUCE dialogs, and draws its own buttons, toggle boxes, popup menus and combo-box
 * text. The constructor sets no colours; installPalette does. TorvexLookAndFeelHolder makes this
 * the default look-and-feel for its lifetime and clears the typeface cache when it starts and
 * ends.
 */
#include "TorvexLookAndFeel.h"

#include <QuillmereResources.h>

namespace VennacordeTorvex
{

namespace
{
    // This extra kerning goes on the regular and bold fonts, the popup-menu and slider-popup
    // fonts, and label fonts.
    constexpr float kitKerning = 0.01f;

    juce::Typeface::Ptr loadTypeface (const char* data, int size)
    {
        // Builds a typeface from font data held in memory.
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }

    // Opacity is clamped to 0..1 and scaled to a byte. Example: 0.5 gives 127.998, which truncates
    // to 127.
    juce::uint8 alphaByte (float opacity)
    {
        if (opacity <= 0.0f)
            return 0;

        if (opacity >= 1.0f)
            return 255;

        return (juce::uint8) (opacity * 255.996f);
    }

    juce::Colour withAlphaMultiplied (juce::Colour colour, float factor)
    {
        // Alpha is scaled and rounded, with a cap of 255. Example: alpha 200 × 0.9 = 180.
        const auto alpha = juce::jmin (255, juce::roundToInt ((float) colour.getAlpha() * factor));
        return colour.withAlpha ((juce::uint8) alpha);
    }

    bool isPlainBold (const juce::Font& font)
    {
        // Only a font whose sole style flag is bold matches. Bold italic or bold underlined fonts
        // get the regular typeface.
        return font.getStyleFlags() == juce::Font::bold;
    }
}

//==============================================================================
TorvexLookAndFeel::TorvexLookAndFeel() = default;

juce::Typeface::Ptr TorvexLookAndFeel::getRegularTypeface()
{
    // This is a function-local static, loaded on the first call and shared by every instance.
    // getBoldTypeface does the same for the bold cut.
    static const juce::Typeface::Ptr typeface = loadTypeface (QuillmereResources::OpenSansRegular_ttf,
                                                              QuillmereResources::OpenSansRegular_ttfSize);
    return typeface;
}

juce::Typeface::Ptr TorvexLookAndFeel::getBoldTypeface()
{
    static const juce::Typeface::Ptr typeface = loadTypeface (QuillmereResources::OpenSansBold_ttf,
                                                              QuillmereResources::OpenSansBold_ttfSize);
    return typeface;
}

juce::Font TorvexLookAndFeel::getRegularFont (float height) const
{
    juce::Font font (getRegularTypeface());
    // The height is clamped so that a zero, negative or huge request still gives a usable font.
    font.setHeight (juce::jlimit (0.1f, 10000.0f, height));
    font.setExtraKerningFactor (kitKerning);
    return font;
}

juce::Font TorvexLookAndFeel::getBoldFont (float height) const
{
    juce::Font font (getBoldTypeface());
    font.setHeight (juce::jlimit (0.1f, 10000.0f, height));
    font.setExtraKerningFactor (kitKerning);
    return font;
}

void TorvexLookAndFeel::installPalette()
{
    // drawPopupMenuBackground paints with highlightedBackgroundColourId, not backgroundColourId.
    setColour (juce::PopupMenu::backgroundColourId,              juce::Colour (0x00000000));
    setColour (juce::PopupMenu::textColourId,                    juce::Colour (0xffe0e1e1));
    setColour (juce::PopupMenu::highlightedBackgroundColourId,   juce::Colour (0xff212525));
    setColour (juce::PopupMenu::highlightedTextColourId,         juce::Colour (0xffe9eaea));
    setColour (juce::PopupMenu::headerTextColourId,              juce::Colour (0xffdfe0e0));
    setColour (juce::Label::textColourId,                        juce::Colour (0xffdfe0e0));
    setColour (juce::BubbleComponent::backgroundColourId,        juce::Colour (0xff212525));
    setColour (juce::BubbleComponent::outlineColourId,           juce::Colour (0xffdfe0e0));
    setColour (juce::TooltipWindow::textColourId,                juce::Colour (0xffdfe0e0));
    setColour (juce::TextButton::buttonColourId,                 juce::Colour (0xff2d3131));
    setColour (juce::TextButton::textColourOffId,                juce::Colour (0xffdfe0e0));
    setColour (juce::TextButton::textColourOnId,                 juce::Colour (0xffdfe0e0));
    setColour (juce::ToggleButton::textColourId,                 juce::Colour (0xffdfe0e0));
    setColour (panelBackgroundColourId,                          juce::Colour (0xff212525));
    setColour (panelTextColourId,                                juce::Colour (0xffdfe0e0));
    setColour (juce::TextEditor::backgroundColourId,             juce::Colour (0x00000000));
    setColour (juce::TextEditor::textColourId,                   juce::Colour (0xffdfe0e0));
    setColour (juce::TextEditor::outlineColourId,                juce::Colour (0x00000000));
    setColour (juce::TextEditor::focusedOutlineColourId,         juce::Colour (0x00000000));
    setColour (juce::TextEditor::highlightColourId,              juce::Colour (0xff545757));
    setColour (juce::TextEditor::highlightedTextColourId,        juce::Colour (0xffe6e7e7));
    setColour (juce::CaretComponent::caretColourId,              juce::Colour (0xffe6e7e7));
    setColour (juce::ScrollBar::thumbColourId,                   juce::Colour (0xffdfe0e0));

    // Dialog colours are set last, so where an id appears in both lists, the dialog value wins.
    installDialogColours();
}

void TorvexLookAndFeel::installDialogColours()
{
    // JUCE's own message boxes and, where the desktop has no file dialog of its own, JUCE's
    // file browser are drawn with this look-and-feel too. LookAndFeel_V3 gives them light
    // backgrounds, on which the palette's light label and editor texts vanish; they get the
    // dark panels of the window instead.
    const juce::Colour panel (0xff212525), field (0xff2d3131), line (0xff545757), text (0xffdfe0e0), selection (0xff545757);

    setColour (juce::AlertWindow::backgroundColourId,                             panel);
    setColour (juce::AlertWindow::textColourId,                                   text);
    setColour (juce::AlertWindow::outlineColourId,                                line);
    setColour (juce::FileChooserDialogBox::titleTextColourId,                     text);
    setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId,      field);
    setColour (juce::FileBrowserComponent::currentPathBoxTextColourId,            text);
    setColour (juce::FileBrowserComponent::currentPathBoxArrowColourId,           text);
    setColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId,         field);
    setColour (juce::FileBrowserComponent::filenameBoxTextColourId,               text);
    setColour (juce::DirectoryContentsDisplayComponent::textColourId,             text);
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId,        selection);
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId,  juce::Colour (0xffe6e7e7));
    setColour (juce::ListBox::backgroundColourId,                                 field);
    setColour (juce::ListBox::outlineColourId,                                    line);
    setColour (juce::ListBox::textColourId,                                       text);
    // These combo-box colours apply to every combo box, though drawComboBox paints no box itself.
    setColour (juce::ComboBox::backgroundColourId,                                field);
    setColour (juce::ComboBox::textColourId,                                      text);
    setColour (juce::ComboBox::outlineColourId,                                   line);
    setColour (juce::ComboBox::arrowColourId,                                     text);
}

juce::Button* TorvexLookAndFeel::createFileBrowserGoUpButton()
{
    // The caller owns the returned button.
    auto* button = new juce::DrawableButton ("up", juce::DrawableButton::ImageOnButtonBackground);

    juce::Path arrow;
    // This draws an upward arrow in a 100-unit box: a shaft from y 100 to y 0, 40 thick, with a
    // head 100 wide and 50 long.
    arrow.addArrow ({ 50.0f, 100.0f, 50.0f, 0.0f }, 40.0f, 100.0f, 50.0f);

    juce::DrawablePath picture;
    // The fill takes panelTextColourId as it is when the button is created.
    picture.setFill (findColour (panelTextColourId));
    picture.setPath (arrow);
    // setImages keeps its own copy, so a drawable on the stack is enough.
    button->setImages (&picture);

    return button;
}

//==============================================================================
int TorvexLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& scrollBar)
{
    // The thumb is at least twice the bar's thickness. Example: an 8 px wide vertical bar gets a
    // thumb of at least 16 px.
    return juce::jmin (scrollBar.getWidth(), scrollBar.getHeight()) * 2;
}

juce::Typeface::Ptr TorvexLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // The typeface name is deliberately ignored: every text of the plug-in is Open Sans, and
    // only an upright, non-underlined bold gets the bold cut.
    return isPlainBold (font) ? getBoldTypeface() : getRegularTypeface();
}

//==============================================================================
void TorvexLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                              const juce::Colour& backgroundColour,
                                              bool shouldDrawButtonAsHighlighted,
                                              bool shouldDrawButtonAsDown)
{
    // The fill is faded to 90% alpha, or 50% when disabled. Hover and press each brighten it, and
    // the two effects can combine.
    auto colour = withAlphaMultiplied (backgroundColour, button.isEnabled() ? 0.9f : 0.5f);

    if (shouldDrawButtonAsHighlighted)
        colour = colour.brighter (hoverBrightness);

    if (shouldDrawButtonAsDown)
        colour = colour.brighter (0.1f);

    const auto w = (float) button.getWidth() - 1.0f;
    const auto h = (float) button.getHeight() - 1.0f;

    // Buttons 1 px or smaller in either direction are not drawn.
    if (w <= 0.0f || h <= 0.0f)
        return;

    const auto left   = button.isConnectedOnLeft();
    const auto right  = button.isConnectedOnRight();
    const auto top    = button.isConnectedOnTop();
    const auto bottom = button.isConnectedOnBottom();

    juce::Path outline;
    // A corner is rounded only when neither side next to it is connected. Example: a button
    // connected on the left gets square top-left and bottom-left corners.
    outline.addRoundedRectangle (0.5f, 0.5f, w, h, 3.0f, 3.0f,
                                 ! (left || top), ! (right || top),
                                 ! (left || bottom), ! (right || bottom));

    g.setColour (colour);
    g.fillPath (outline);

    // The outline uses the off-state text colour and turns darker while the button is held down.
    auto outlineColour = findColour (juce::TextButton::textColourOffId);

    if (shouldDrawButtonAsDown)
        outlineColour = outlineColour.darker (0.2f);

    g.setColour (outlineColour);
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

juce::Font TorvexLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    // The size is fixed at 16 whatever the button's height. getTypefaceForFont picks the regular
    // typeface for it.
    return juce::Font (16.0f);
}

void TorvexLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);

    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                             : juce::TextButton::textColourOffId);

    if (! button.isEnabled())
        colour = withAlphaMultiplied (colour, 0.5f);

    g.setColour (colour);

    // Indents for a 100x24 button: yIndent = min(4, 12) = 4, cornerSize = 24 / 8 + 2 = 5, xIndent
    // = min(16, 5) = 5. That leaves the text a 90x16 area on a single line.
    const auto yIndent = juce::jmin (4, juce::roundToInt ((float) button.getHeight() * 0.5f));
    const auto cornerSize = juce::jmin (button.getWidth(), button.getHeight()) / 8 + 2;
    const auto xIndent = juce::jmin (juce::roundToInt (font.getHeight()), cornerSize);

    g.drawFittedText (button.getButtonText(),
                      button.getLocalBounds().reduced (xIndent, yIndent),
                      juce::Justification::centred, 1);
}

void TorvexLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                          bool shouldDrawButtonAsHighlighted,
                                          bool shouldDrawButtonAsDown)
{
    if (button.hasKeyboardFocus (true))
    {
        g.setColour (button.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (button.getLocalBounds(), 1);
    }

    // The font is at most 16 or three quarters of the height, and the tick box is 1.1 times that.
    // Example: height 20 gives font 15 and box 16.5, centred vertically at x 4.
    const auto fontSize = juce::jmin (16.0f, (float) button.getHeight() * 0.75f);
    const auto tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f,
                 tickWidth, tickWidth, button.getToggleState(), button.isEnabled(),
                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (fontSize);

    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // Text starts 5 px after the box (21 for a 16.5 box), keeps 2 px on the right and may wrap to
    // 10 lines.
    const auto textX = (int) tickWidth + 5;

    g.drawFittedText (button.getButtonText(),
                      textX, 0, button.getWidth() - textX - 2, button.getHeight(),
                      juce::Justification::centredLeft, 10);
}

void TorvexLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y,
                                     float w, float h, bool ticked, bool, bool, bool)
{
    // The disc is 0.7 of the box width, moved 2 px left and centred vertically. A ticked box gets
    // an inner disc in the button colour, 3 px in and 6 px smaller, which leaves a ring. Example:
    // width 16.5 gives an 11.55 disc with a 5.55 hole. The highlight, press and enabled flags are
    // ignored.
    const auto diameter = w * 0.7f;
    const juce::Rectangle<float> disc (x - 2.0f, y + (h - diameter) * 0.5f + 0.5f, diameter, diameter);

    g.setColour (findColour (juce::ToggleButton::textColourId));
    g.fillEllipse (disc);

    if (ticked)
    {
        const auto innerDiameter = juce::jmax (0.0f, diameter - 6.0f);

        g.setColour (findColour (juce::TextButton::buttonColourId));
        g.fillEllipse (disc.getX() + 3.0f, disc.getY() + 3.0f, innerDiameter, innerDiameter);
    }
}

//==============================================================================
void TorvexLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The half-pixel inset keeps the 1 px outline on whole pixels.
    const juce::Rectangle<float> area (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);

    // The menu body uses the highlight colour at menuOpacity, outlined in the text colour.
    g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).withAlpha (alphaByte (menuOpacity)));
    g.fillRoundedRectangle (area, 3.0f);

    g.setColour (findColour (juce::PopupMenu::textColourId));
    g.drawRoundedRectangle (area, 3.0f, 1.0f);
}

void TorvexLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                           bool isSeparator, bool isActive, bool isHighlighted,
                                           bool isTicked, bool hasSubMenu, const juce::String& text,
                                           const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    const auto font = getPopupMenuFont();
    g.setFont (font);

    auto x = 1.0f;
    auto y = 1.0f;
    // The item is laid out as a square column for an icon or tick, then text from 8 px past it, an
    // optional submenu arrow, and a 9 px right margin.
    auto w = juce::jmax (0.0f, (float) area.getWidth() - 2.0f);
    auto h = juce::jmax (0.0f, (float) area.getHeight() - 2.0f);

    if (isSeparator)
    {
        // A separator is a half-alpha text-colour line at mid-height, no thicker than 0.5 px.
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x7f));
        g.fillRect (x, y + h * 0.5f, w, juce::jmin (h * 0.5f, 0.5f));
        return;
    }

    // An item's own text colour, when given, overrides the palette, but not while the item is
    // highlighted.
    const auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId)
                         .brighter (hoverBrightness)
                         .withAlpha (alphaByte (menuOpacity)));
        // The highlight starts 2 px in and covers the item's full height.
        g.fillRoundedRectangle (2.0f, 0.0f, w - 2.0f, h + 1.0f, 2.0f);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (colour);
    }

    if (! isActive)
        g.setOpacity (0.3f);

    // The column is the smaller side. Example: a 200x24 item, after the 1 px inset, gives a 22 px
    // column, and the text starts at 1 + 22 + 8 = 31.
    const auto column = juce::jmin (w, h);

    if (icon != nullptr)
    {
        icon->drawWithin (g, { x + 5.0f, y, juce::jmax (0.0f, column - 2.0f), juce::jmax (0.0f, h - 2.0f) + 1.0f },
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        // With no icon, a ticked item gets a 6 px dot near the column's centre, moved down by
        // menuTickOffset.
        g.fillEllipse (juce::jmax (0.0f, column - 2.0f) * 0.5f + 3.0f,
                       juce::jmax (0.0f, h - 2.0f) * 0.5f - 2.0f + menuTickOffset,
                       6.0f, 6.0f);
    }

    x += column;
    w -= column;

    if (hasSubMenu)
    {
        // The arrow is a right-pointing triangle 0.65 of the font ascent tall and 0.6 of that
        // deep, 5 px from the right edge. Its whole-pixel width is taken from the text area.
        const auto arrowH = 0.65f * font.getAscent();
        const auto arrowW = juce::jmin (w, (float) (int) arrowH);
        const auto left = x + w - arrowW - 5.0f;
        const auto centre = y + h * 0.5f;

        juce::Path arrow;
        arrow.addTriangle (left, centre - arrowH * 0.5f,
                           left, centre + arrowH * 0.5f,
                           left + arrowH * 0.6f, centre);
        g.fillPath (arrow);

        w -= arrowW;
    }

    // The right margin never takes more than what is left, so w cannot go negative.
    w -= juce::jmin (w, 9.0f);

    g.drawFittedText (text,
                      juce::roundToInt (x + 8.0f), juce::roundToInt (y - 1.0f),
                      juce::roundToInt (w), juce::roundToInt (h),
                      juce::Justification::centredLeft, 1);

    // A shortcut is drawn right-aligned in the same text area at three-quarters of the font
    // height.
    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (juce::jlimit (0.1f, 10000.0f, shortcutFont.getHeight() * 0.75f));
        shortcutFont.setHorizontalScale (menuOpacity);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, juce::Rectangle<float> (x + 8.0f, y - 1.0f, w, h),
                    juce::Justification::centredRight, true);
    }
}

void TorvexLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                    const juce::String& sectionName)
{
    // Headers are bold 16, 12 px in, aligned to the bottom of the top 80% of the area.
    g.setFont (juce::Font (getBoldTypeface()).withHeight (16.0f));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.drawFittedText (sectionName,
                      area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f),
                      juce::Justification::bottomLeft, 1);
}

juce::Font TorvexLookAndFeel::getPopupMenuFont()
{
    return juce::Font (16.0f).withExtraKerningFactor (kitKerning);
}

int TorvexLookAndFeel::getDefaultMenuBarHeight()
{
    return 22;
}

//==============================================================================
void TorvexLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
{
    // A combo box shows nothing but its text label.
}

juce::Font TorvexLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The combo box named "SpringType" gets 16; every other combo box gets 14.
    return getRegularFont (box.getName() == "SpringType" ? 16.0f : 14.0f);
}

void TorvexLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label fills the box with a 1 px inset at the top and bottom, using the font from
    // getComboBoxFont.
    label.setBounds (1, 1, box.getWidth(), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

juce::Font TorvexLookAndFeel::getLabelFont (juce::Label& label)
{
    // The label named "pluginName" gets bold 27. Every other label keeps its own font with the
    // extra kerning added.
    if (label.getName() == "pluginName")
        return getBoldFont (27.0f);

    return label.getFont().withExtraKerningFactor (kitKerning);
}

juce::Font TorvexLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return juce::Font (16.0f).withExtraKerningFactor (kitKerning);
}

//==============================================================================
TorvexLookAndFeelHolder::TorvexLookAndFeelHolder()
{
    // All components without their own look-and-feel use this one while the holder lives.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    // Fonts resolved before this look-and-feel became the default would otherwise keep
    // coming from JUCE's typeface cache in the system face.
    juce::Typeface::clearTypefaceCache();
}

TorvexLookAndFeelHolder::~TorvexLookAndFeelHolder()
{
    // The default is cleared in the destructor body, which runs before the lookAndFeel member is
    // destroyed. Clearing the cache again stops typefaces from this look-and-feel being reused
    // after it is gone.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

} // namespace VennacordeTorvex
