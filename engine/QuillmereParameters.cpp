#include "QuillmereParameters.h"

#include "TorvexRanges.h"

using namespace VennacordeTorvex;

namespace
{
    juce::NormalisableRange<float> makeRange (const ParameterSpec& spec)
    {
        if (spec.mapping == ParameterSpec::Mapping::unityAtMiddle)
            return { spec.start, spec.end, gainRangeFrom0To1, gainRangeTo0To1 };

        return { spec.start, spec.end, logRangeFrom0To1, logRangeTo0To1 };
    }

    std::unique_ptr<juce::RangedAudioParameter> createFloat (const ParameterSpec& spec, ParameterChangeCallback onChange)
    {
        const auto range = makeRange (spec);
        TorvexParameterFloat::ValueToText valueToText = gainToDecibelText;
        TorvexParameterFloat::TextToValue textToValue = decibelTextToGain;

        if (spec.texts == ParameterSpec::Texts::normalised)
        {
            valueToText = [] (float, float normalised, int) { return juce::String (normalised); };
            textToValue = [range] (const juce::String& text)
            {
                return range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, (float) text.getDoubleValue()));
            };
        }

        auto parameter = std::make_unique<TorvexParameterFloat> (juce::ParameterID { spec.idString }, spec.name, range,
                                                                 std::move (valueToText), std::move (textToValue),
                                                                 std::move (onChange), false);
        parameter->setDefaultPlainValue (parameter->convertFrom0to1 (spec.defaultNormalised));
        parameter->setValue (spec.defaultNormalised);
        return parameter;
    }

    std::unique_ptr<juce::RangedAudioParameter> createToggle (const ParameterSpec& spec, ParameterChangeCallback onChange)
    {
        auto parameter = std::make_unique<TorvexParameterBool> (juce::ParameterID { spec.idString }, spec.name,
                                                                std::move (onChange), juce::StringArray { "off", "on" });
        parameter->setDefaultValue (spec.defaultNormalised);
        parameter->setValue (spec.defaultNormalised);
        return parameter;
    }
}

std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterSpec& spec, ParameterChangeCallback onChange)
{
    // A switch shows "off" and "on", and nothing else does.
    jassert ((spec.mapping == ParameterSpec::Mapping::toggle) == (spec.texts == ParameterSpec::Texts::offOn));

    if (spec.mapping == ParameterSpec::Mapping::toggle)
        return createToggle (spec, std::move (onChange));

    return createFloat (spec, std::move (onChange));
}
