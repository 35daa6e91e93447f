#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VennacordeTorvex
{

/** The framework's drawing style: every text in Open Sans (embedded), flat rounded text
    buttons, dot toggles and dark translucent popup menus. Everything not overridden here is
    LookAndFeel_V3's, coloured by the palette the window installs.

    One instance serves the whole plug-in; take it through `SharedTorvexLookAndFeel`, which
    makes it JUCE's default look-and-feel while anybody holds it.
*/
class TorvexLookAndFeel : public juce::LookAndFeel_V3
{
public:
    enum ColourIds
    {
        panelTextColourId       = 0x1007600,   /**< Text, icons and link underlines on overlay panels. */
        panelBackgroundColourId = 0x1007700    /**< Background of overlay panels. */
    };

    TorvexLookAndFeel();

    /** Amount by which a hovered text button and a highlighted menu item are brightened. */
    float hoverBrightness = 0.06f;

    /** Alpha of the menu background and highlight bar; also the horizontal scale of the
        shortcut-key text in menu items. */
    float menuOpacity = 0.95f;

    /** Vertical offset in pixels of the tick dot in menu items. */
    float menuTickOffset = 0.0f;

    int getMinimumScrollbarThumbSize (juce::ScrollBar&) override;
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    int getDefaultMenuBarHeight() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;

    /** JUCE's file browser's "up" button, its arrow in the panel text colour so that it shows
        on the dark dialog. */
    juce::Button* createFileBrowserGoUpButton() override;

    /** A font on the regular typeface with the given height (0.1 to 10,000) and the kit's
        extra kerning of 0.01. */
    juce::Font getRegularFont (float height) const;

    /** The bold typeface at the given height with extra kerning 0.01. */
    juce::Font getBoldFont (float height) const;

    /** The two embedded typefaces, created on first use and kept for the life of the process. */
    static juce::Typeface::Ptr getRegularTypeface();
    static juce::Typeface::Ptr getBoldTypeface();

    /** Installs the product palette (the window does this once on the shared instance),
        JUCE's own dialogs included. */
    void installPalette();

private:
    void installDialogColours();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvexLookAndFeel)
};

/** Owns the shared look-and-feel and keeps it JUCE's default for as long as it lives. Reach it
    through `SharedTorvexLookAndFeel`: the first pointer creates it, the last one destroys it. */
struct TorvexLookAndFeelHolder
{
    TorvexLookAndFeelHolder();
    ~TorvexLookAndFeelHolder();

    TorvexLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (TorvexLookAndFeelHolder)
};

using SharedTorvexLookAndFeel = juce::SharedResourcePointer<TorvexLookAndFeelHolder>;

} // namespace VennacordeTorvex
