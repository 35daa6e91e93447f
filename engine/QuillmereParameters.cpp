/*
 * Builds host parameters from rows of the parameter table: createParameter sends toggle rows to
 * createToggle and every other row to createFloat. Float parameters take their range from
 * makeRange and show decibel text unless the row asks for normalised text. Each new parameter
 * starts at its row's normalised default, which is also what resetting it returns to.
 */
#include "QuillmereParameters.h"

#include "TorvexRanges.h"

using namespace VennacordeTorvex;

namespace
{
    juce::NormalisableRange<float> makeRange (const ParameterInfo& info)
    {
        if (info.mapping == ParameterInfo::Mapping::unityAtMiddle)
            return { info.start, info.end, gainRangeFrom0To1, gainRangeTo0To1 };

        // Any mapping other than unityAtMiddle gets the logarithmic curve; toggles never reach
        // this function.
        return { info.start, info.end, logRangeFrom0To1, logRangeTo0To1 };
    }

    std::unique_ptr<juce::RangedAudioParameter> createFloat (const ParameterInfo& info, ParameterChangeCallback onChange)
    {
        const auto range = makeRange (info);
        TorvexParameterFloat::ValueToText valueToText = gainToDecibelText;
        TorvexParameterFloat::TextToValue textToValue = decibelTextToGain;

        if (info.texts == ParameterInfo::Texts::normalised)
        {
            valueToText = [] (float, float normalised, int) { return juce::String (normalised); };
            // Typed text is read as a normalised number, clamped to 0..1, then mapped to the plain
            // range. On Low Freq (20..500 Hz, equal ratios per travel) "0.5" gives 100 Hz and
            // "1.7" clamps to 500 Hz. Text that is not a number reads as 0 and gives the range's
            // start.
            textToValue = [range] (const juce::String& text)
            {
                return range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, (float) text.getDoubleValue()));
            };
        }

        auto parameter = std::make_unique<TorvexParameterFloat> (juce::ParameterID { info.idString }, info.name, range,
                                                                 std::move (valueToText), std::move (textToValue),
                                                                 std::move (onChange), false);
        // The reset value is stored as a plain value, while setValue takes the normalised one.
        parameter->setDefaultPlainValue (parameter->convertFrom0to1 (info.defaultNormalised));
        parameter->setValue (info.defaultNormalised);
        return parameter;
    }

    std::unique_ptr<juce::RangedAudioParameter> createToggle (const ParameterInfo& info, ParameterChangeCallback onChange)
    {
        auto parameter = std::make_unique<TorvexParameterBool> (juce::ParameterID { info.idString }, info.name,
                                                                std::move (onChange), juce::StringArray { "off", "on" });
        // A toggle's plain and normalised values are the same, so the row's default serves as
        // both.
        parameter->setDefaultValue (info.defaultNormalised);
        parameter->setValue (info.defaultNormalised);
        return parameter;
    }
}

std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterInfo& info, ParameterChangeCallback onChange)
{
    // A switch shows "off" and "on", and nothing else does.
    jassert ((info.mapping == ParameterInfo::Mapping::toggle) == (info.texts == ParameterInfo::Texts::offOn));

    if (info.mapping == ParameterInfo::Mapping::toggle)
        return createToggle (info, std::move (onChange));

    return createFloat (info, std::move (onChange));
}
