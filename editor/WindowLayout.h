#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <iterator>

/*  Where everything of the main window stands, in its 720 x 346 design space. The art is made
    at twice that size and drawn at half its pixel size, so every position here holds at any
    window scale. */
namespace WindowLayout
{
    inline constexpr int width = 720;
    inline constexpr int height = 346;

    /** A knob: its parameter, film strip and top-left corner (its size is half the strip's
        frame: 75 for the gains, 61 for frequency and Q, 84 for the output). */
    struct KnobPlace
    {
        const char* parameterName;
        const char* filmStrip;
        int x, y;
    };

    /** The knobs in the window's order: band by band, gain first, the output knob last. */
    inline constexpr KnobPlace knobPlaces[] = {
        { "Low Gain",     "knob_large_green.png",  43,  170 },
        { "Low Freq",     "knob_small_green.png",  50,  86 },
        { "LowMid Gain",  "knob_large_red.png",    180, 170 },
        { "LowMid Freq",  "knob_small_red.png",    158, 86 },
        { "LowMid Q",     "knob_small_red.png",    218, 86 },
        { "HighMid Gain", "knob_large_orange.png", 320, 170 },
        { "HighMid Freq", "knob_small_orange.png", 296, 86 },
        { "HighMid Q",    "knob_small_orange.png", 355, 86 },
        { "High Gain",    "knob_large_blue.png",   458, 170 },
        { "High Freq",    "knob_small_blue.png",   464, 86 },
        { "Output",       "knob_master.png",       595, 89 },
    };

    inline constexpr int numKnobs = (int) std::size (knobPlaces);
    enum KnobIndex { lowGain, lowFreq, lowMidGain, lowMidFreq, lowMidQ, highMidGain, highMidFreq, highMidQ,
                     highGain, highFreq, outputGain };

    /** A panel switch: its parameter, plate colour ("switch_<colour>_off/on.png") and corner. */
    struct SwitchPlace
    {
        const char* parameterName;
        const char* plateColour;
        int x, y;
    };

    inline constexpr SwitchPlace switchPlaces[] = {
        { "Low Enable",     "green",  48,  276 },
        { "LowMid Enable",  "red",    185, 276 },
        { "HighMid Enable", "orange", 324, 276 },
        { "High Enable",    "blue",   463, 276 },
        { "Soft Clip",      "cream",  605, 208 },
        { "Analog",         "cream",  605, 276 },
    };

    inline constexpr int numPanelSwitches = (int) std::size (switchPlaces);
    enum SwitchIndex { lowEnable, lowMidEnable, highMidEnable, highEnable, softClip, analog };

    /** The order the controls are added in, section by section, which is also their stacking
        order: a knob index, or a switch index when `isSwitch`. */
    struct BuildStep
    {
        bool isSwitch;
        int index;
    };

    inline constexpr BuildStep buildOrder[] = {
        { false, lowGain }, { false, lowFreq }, { true, lowEnable },
        { false, lowMidGain }, { false, lowMidFreq }, { false, lowMidQ }, { true, lowMidEnable },
        { false, highMidGain }, { false, highMidFreq }, { false, highMidQ }, { true, highMidEnable },
        { false, highGain }, { false, highFreq }, { true, highEnable },
        { false, outputGain }, { true, softClip }, { true, analog },
    };

    /** A text under a control, centred on it and 20 pixels wider. */
    struct ControlLabel
    {
        const char* text;
        bool underSwitch;
        int index;
    };

    inline constexpr ControlLabel controlLabels[] = {
        { "GAIN", false, lowGain },         { "FREQ", false, lowFreq },         { "IN / OUT", true, lowEnable },
        { "GAIN", false, lowMidGain },      { "FREQ", false, lowMidFreq },      { "Q", false, lowMidQ },
        { "IN / OUT", true, lowMidEnable }, { "GAIN", false, highMidGain },     { "FREQ", false, highMidFreq },
        { "Q", false, highMidQ },           { "IN / OUT", true, highMidEnable }, { "GAIN", false, highGain },
        { "FREQ", false, highFreq },        { "IN / OUT", true, highEnable },   { "OUTPUT", false, outputGain },
        { "ANALOG", true, analog },         { "SOFT CLIP", true, softClip },
    };

    /** A section title, on one row above the panels: centred on the knob `xFrom`, 130 pixels
        above the knob `yFrom` (the large gain knobs; MASTER borrows the high gain's row). */
    struct SectionTitle
    {
        const char* text;
        int xFrom, yFrom;
    };

    inline constexpr SectionTitle sectionTitles[] = {
        { "LF", lowGain, lowGain },         { "LMF", lowMidGain, lowMidGain }, { "HMF", highMidGain, highMidGain },
        { "HF", highGain, highGain },       { "MASTER", outputGain, highGain },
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
