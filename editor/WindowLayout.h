#pragma once

#include "QuillmereParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

/*  Where everything of the main window stands, in its 720 x 346 design space. The art is made
    at twice that size and drawn at half its pixel size, so every position here holds at any
    window scale. */
namespace WindowLayout
{
    inline constexpr int width = 720;
    inline constexpr int height = 346;

    /** Whether a parameter's control is a switch (an on/off parameter) rather than a knob. */
    constexpr bool isSwitch (ParameterId parameter)
    {
        return getParameterInfo (parameter).mapping == ParameterInfo::Mapping::toggle;
    }

    /** A control on the panel: the parameter it stands for, its art, its top-left corner and the
        text under it. A knob's art is its film strip ("<art>.png"; the knob is half the strip's
        frame: 75 for the gains, 61 for frequency and Q, 84 for the output), a switch's its
        plate ("<art>_off.png" and "<art>_on.png"). */
    struct ControlPlace
    {
        ParameterId parameter;
        const char* art;
        int x, y;
        const char* label;
    };

    /** The panel's controls section by section: the order they are added in, which is also
        their stacking order. Knobs and switches each keep this order when they are locked,
        randomised and named in the lock lists. */
    inline constexpr ControlPlace panelControls[] = {
        { ParameterId::lowGain,       "knob_large_green",  43,  170, "GAIN" },
        { ParameterId::lowFreq,       "knob_small_green",  50,  86,  "FREQ" },
        { ParameterId::lowEnable,     "switch_green",      48,  276, "IN / OUT" },
        { ParameterId::lowMidGain,    "knob_large_red",    180, 170, "GAIN" },
        { ParameterId::lowMidFreq,    "knob_small_red",    158, 86,  "FREQ" },
        { ParameterId::lowMidQ,       "knob_small_red",    218, 86,  "Q" },
        { ParameterId::lowMidEnable,  "switch_red",        185, 276, "IN / OUT" },
        { ParameterId::highMidGain,   "knob_large_orange", 320, 170, "GAIN" },
        { ParameterId::highMidFreq,   "knob_small_orange", 296, 86,  "FREQ" },
        { ParameterId::highMidQ,      "knob_small_orange", 355, 86,  "Q" },
        { ParameterId::highMidEnable, "switch_orange",     324, 276, "IN / OUT" },
        { ParameterId::highGain,      "knob_large_blue",   458, 170, "GAIN" },
        { ParameterId::highFreq,      "knob_small_blue",   464, 86,  "FREQ" },
        { ParameterId::highEnable,    "switch_blue",       463, 276, "IN / OUT" },
        { ParameterId::output,        "knob_master",       595, 89,  "OUTPUT" },
        { ParameterId::softClip,      "switch_cream",      605, 208, "SOFT CLIP" },
        { ParameterId::analog,        "switch_cream",      605, 276, "ANALOG" },
    };

    /** A section title, on one row above the panels: centred on the knob `xFrom`, 130 pixels
        above the knob `yFrom` (the large gain knobs; MASTER borrows the high gain's row). */
    struct SectionTitle
    {
        const char* text;
        ParameterId xFrom, yFrom;
    };

    inline constexpr SectionTitle sectionTitles[] = {
        { "LF",     ParameterId::lowGain,     ParameterId::lowGain },
        { "LMF",    ParameterId::lowMidGain,  ParameterId::lowMidGain },
        { "HMF",    ParameterId::highMidGain, ParameterId::highMidGain },
        { "HF",     ParameterId::highGain,    ParameterId::highGain },
        { "MASTER", ParameterId::output,      ParameterId::highGain },
    };

    /** Bounds of a label under a control (8 pixels into a knob's box, 1 into a switch's). */
    inline juce::Rectangle<int> labelUnder (juce::Rectangle<int> control, bool underSwitch)
    {
        return { control.getX() - 10, control.getBottom() - (underSwitch ? 1 : 8), control.getWidth() + 20, 24 };
    }

    /** Bounds of a section title. */
    inline juce::Rectangle<int> titleAbove (juce::Rectangle<int> xFrom, juce::Rectangle<int> yFrom)
    {
        return { xFrom.getX() - 10, yFrom.getY() - 130, xFrom.getWidth() + 20, 24 };
    }

    inline const juce::Colour controlLabelColour { 0xff3f3e3b };

    /** The top bar: the two boxes, the buttons' corners (their size is half their pictures'),
        and the clickable logo corner (0..198 x 0..35, edges included). */
    inline constexpr int presetBoxX = 245, presetBoxY = 6, presetBoxWidth = 300, boxHeight = 29;
    inline constexpr int utilityBoxX = 618, utilityBoxY = 6, utilityBoxWidth = 92;
    inline constexpr int logoMenuRight = 198, logoMenuBottom = 35;

    struct TopButton
    {
        const char* icon;   // "<icon>_off.png" / "<icon>_on.png"
        int x, y;
    };

    inline constexpr TopButton previousPreset { "icon_arrow_up",   247, 7 };
    inline constexpr TopButton nextPreset     { "icon_arrow_down", 247, 21 };
    inline constexpr TopButton savePreset     { "icon_save",       presetBoxWidth + 148, 7 };
    inline constexpr TopButton deletePreset   { "icon_delete",     presetBoxWidth + 180, 7 };
    inline constexpr TopButton randomise      { "icon_random",     presetBoxWidth + 212, 7 };
    inline constexpr TopButton news           { "icon_news",       623, 10 };
    inline constexpr TopButton more           { "icon_more",       653, 10 };
    inline constexpr TopButton bypass         { "icon_power",      683, 10 };

    inline const juce::Rectangle<int> logoBounds     { 10, 5, 28, 28 };
    inline const juce::Rectangle<int> pluginName     { 40, 0, 200, 40 };
    inline const juce::Rectangle<int> presetMenu     { 268, 7, presetBoxWidth - 120, 25 };
    inline const juce::Rectangle<int> newsBadge      { news.x + 12, news.y - 3, 10, 12 };
    inline const juce::Point<int>     newsPanelAnchor { news.x + 19, news.y + 3 };

    /** Where a locked control shows its padlock (13 x 13, in the control's own corner). */
    inline const juce::Rectangle<int> knobPadlock   { 0, 0, 13, 13 };
    inline const juce::Rectangle<int> switchPadlock { 0, 9, 13, 13 };
}
