#pragma once

#include "TorvexParameters.h"

#include <iterator>
#include <memory>

/** The product's parameters, in the host's order. A parameter is one name here and one row of
    `parameterTable` below, in the same order (the compiler checks it). New parameters go last:
    hosts know parameters by their place as well as by their ID. */
enum class ParameterId
{
    lowGain, lowFreq, lowEnable,
    lowMidGain, lowMidFreq, lowMidQ, lowMidEnable,
    highMidGain, highMidFreq, highMidQ, highMidEnable,
    highGain, highFreq, highEnable,
    output, softClip, analog, bypass
};

/** One parameter as every layer sees it: the processor builds it from its row, the LV2
    description and the renderer's --list describe it from there, and the window refers to it
    by `id`. */
struct ParameterInfo
{
    /** How the knob's travel (normalised 0..1) maps to the plain value. */
    enum class Mapping
    {
        logarithmic,    // logRangeFrom0To1: equal ratios per equal travel
        unityAtMiddle,  // gainRangeFrom0To1: square law up to unity at 0.5, linear above
        toggle          // a switch: plain and normalised are the same 0..1
    };

    /** What the host shows and accepts as text. */
    enum class Texts
    {
        normalised, // the normalised number: the band knobs are set by ear
        decibels,   // gainToDecibelText / decibelTextToGain
        offOn       // "off" below 0.5, "on" from there
    };

    /** What a plain value means. */
    enum class Unit
    {
        none,
        gainFactor,
        hertz,
        q
    };

    ParameterId id;

    /** The display name. It is also what stored files know the parameter by: state and preset
        attributes use it without spaces, the lock lists as it is. Renaming a parameter loses
        its value in every file stored before. */
    const char* name;

    /** The parameter ID hosts keep automation and LV2 property names by. */
    const char* idString;

    Mapping mapping;
    float start, end;   // the plain range; a toggle's is always 0..1
    float defaultNormalised;
    Texts texts;
    Unit unit;
};

namespace QuillmereParameterRows
{
    using Id = ParameterId;
    using Mapping = ParameterInfo::Mapping;
    using Texts = ParameterInfo::Texts;
    using Unit = ParameterInfo::Unit;

    inline constexpr float minGain = 0.063096f;  // -24 dB
    inline constexpr float maxGain = 15.848932f; // +24 dB

    /*  The LV2 description follows from the mapping and the unit: toggles are booleans,
        logarithmic mappings are marked logarithmic, and hertz carries its unit. */
    inline constexpr ParameterInfo rows[] = {
        // id               name              ID string        mapping                 start     end       default texts              unit
        { Id::lowGain,       "Low Gain",       "LowGain",       Mapping::logarithmic,   minGain,  maxGain,  0.5f, Texts::normalised, Unit::gainFactor },
        { Id::lowFreq,       "Low Freq",       "LowFreq",       Mapping::logarithmic,   20.0f,    500.0f,   0.5f, Texts::normalised, Unit::hertz },
        { Id::lowEnable,     "Low Enable",     "LowEnable",     Mapping::toggle,        0.0f,     1.0f,     1.0f, Texts::offOn,      Unit::none },
        { Id::lowMidGain,    "LowMid Gain",    "LowMidGain",    Mapping::logarithmic,   minGain,  maxGain,  0.5f, Texts::normalised, Unit::gainFactor },
        { Id::lowMidFreq,    "LowMid Freq",    "LowMidFreq",    Mapping::logarithmic,   200.0f,   2500.0f,  0.5f, Texts::normalised, Unit::hertz },
        { Id::lowMidQ,       "LowMid Q",       "LowMidQ",       Mapping::logarithmic,   0.1f,     10.0f,    0.5f, Texts::normalised, Unit::q },
        { Id::lowMidEnable,  "LowMid Enable",  "LowMidEnable",  Mapping::toggle,        0.0f,     1.0f,     1.0f, Texts::offOn,      Unit::none },
        { Id::highMidGain,   "HighMid Gain",   "HighMidGain",   Mapping::logarithmic,   minGain,  maxGain,  0.5f, Texts::normalised, Unit::gainFactor },
        { Id::highMidFreq,   "HighMid Freq",   "HighMidFreq",   Mapping::logarithmic,   600.0f,   7000.0f,  0.5f, Texts::normalised, Unit::hertz },
        { Id::highMidQ,      "HighMid Q",      "HighMidQ",      Mapping::logarithmic,   0.1f,     10.0f,    0.5f, Texts::normalised, Unit::q },
        { Id::highMidEnable, "HighMid Enable", "HighMidEnable", Mapping::toggle,        0.0f,     1.0f,     1.0f, Texts::offOn,      Unit::none },
        { Id::highGain,      "High Gain",      "HighGain",      Mapping::logarithmic,   minGain,  maxGain,  0.5f, Texts::normalised, Unit::gainFactor },
        { Id::highFreq,      "High Freq",      "HighFreq",      Mapping::logarithmic,   2000.0f,  20000.0f, 0.5f, Texts::normalised, Unit::hertz },
        { Id::highEnable,    "High Enable",    "HighEnable",    Mapping::toggle,        0.0f,     1.0f,     1.0f, Texts::offOn,      Unit::none },
        { Id::output,        "Output",         "Output",        Mapping::unityAtMiddle, 0.0f,     4.0f,     0.5f, Texts::decibels,   Unit::gainFactor },
        { Id::softClip,      "Soft Clip",      "SoftClip",      Mapping::toggle,        0.0f,     1.0f,     1.0f, Texts::offOn,      Unit::none },
        { Id::analog,        "Analog",         "Analog",        Mapping::toggle,        0.0f,     1.0f,     1.0f, Texts::offOn,      Unit::none },
        { Id::bypass,        "Bypass",         "Bypass",        Mapping::toggle,        0.0f,     1.0f,     1.0f, Texts::offOn,      Unit::none },
    };

    /** Every row in the enum's order, one per enum name (the last is bypass). */
    constexpr bool rowsFollowTheEnum()
    {
        for (int i = 0; i < (int) std::size (rows); ++i)
            if ((int) rows[i].id != i)
                return false;

        return (int) std::size (rows) == (int) Id::bypass + 1;
    }

    static_assert (rowsFollowTheEnum(), "parameterTable needs one row per ParameterId, in the enum's order");
}

/** Every parameter, in the host's order. */
inline constexpr auto& parameterTable = QuillmereParameterRows::rows;

inline constexpr int numParameters = (int) std::size (parameterTable);

/** The row of a parameter. */
constexpr const ParameterInfo& getParameterInfo (ParameterId id)
{
    return parameterTable[(int) id];
}

/** A new parameter as the row describes it, at its default: a TorvexParameterBool for a
    toggle, else a TorvexParameterFloat. `onChange` is called after every change. */
std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterInfo& info,
                                                             VennacordeTorvex::ParameterChangeCallback onChange);
