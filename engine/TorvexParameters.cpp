/*
 * Implements three host-facing parameter types, float, boolean and choice, each holding its plain
 * value in atomics and converting to and from the host's 0..1 range through its NormalisableRange.
 * The float and bool types write a smoothing target alongside the value on every setValue and
 * report changes through an optional callback, with the name cut to 50 characters. The name-only
 * constructors derive the parameter ID from the name. The float type generates text conversion
 * functions when none are supplied.
 */
#include "TorvexParameters.h"

#include <cmath>

namespace VennacordeTorvex
{

namespace
{
    // Removing spaces turns a name such as "Low Gain" into the ID "LowGain", so two names that
    // differ only in spaces give the same ID.
    juce::ParameterID idFromName (const juce::String& name)
    {
        return juce::ParameterID { name.removeCharacters (" ") };
    }

    /** Decimal places for the default text of a float parameter: 7 for a continuous range,
        0 for whole-number steps, else 7 less one per trailing decimal zero of the step
        (0.01 gives 2, 0.5 gives 1). */
    int defaultDecimalPlaces (float interval)
    {
        if (interval == 0.0f)
            return 7;

        // Whole-number steps such as 1 or 5 need no decimals.
        if (std::floor (interval) == interval)
            return 0;

        // Scaling to seven decimal places and rounding removes float noise in the step: 0.25f
        // becomes 2500000, whose five trailing zeros leave 2 places.
        auto scaled = std::abs (juce::roundToInt ((double) interval * 1.0e7));
        auto places = 7;

        // The check on zero matters for a step below 1e-7, which rounds to 0 and would otherwise
        // strip every place; such a step keeps all 7.
        while (places > 0 && scaled != 0 && scaled % 10 == 0)
        {
            scaled /= 10;
            --places;
        }

        return places;
    }
}

//==============================================================================
TorvexParameterFloat::TorvexParameterFloat (const juce::String& parameterName,
                                            float,
                                            juce::NormalisableRange<float> rangeToUse,
                                            ValueToText valueToTextFunction,
                                            TextToValue textToValueFunction,
                                            ParameterChangeCallback changeCallback,
                                            bool metaParameter)
    : TorvexParameterFloat (idFromName (parameterName), parameterName, std::move (rangeToUse), std::move (valueToTextFunction),
                            std::move (textToValueFunction), std::move (changeCallback), metaParameter)
{
}

TorvexParameterFloat::TorvexParameterFloat (const juce::ParameterID& parameterId,
                                            const juce::String& parameterName,
                                            juce::NormalisableRange<float> rangeToUse,
                                            ValueToText valueToTextFunction,
                                            TextToValue textToValueFunction,
                                            ParameterChangeCallback changeCallback,
                                            bool metaParameter)
    : RangedAudioParameter (parameterId, parameterName),
      range (std::move (rangeToUse)),
      valueToText (std::move (valueToTextFunction)),
      textToValue (std::move (textToValueFunction)),
      onChange (std::move (changeCallback)),
      isMeta (metaParameter)
{
    // The start value and the default are the plain value at normalised 0.5, which on a skewed
    // range is not the arithmetic midpoint; the unnamed float argument of the name-only
    // constructor plays no part in them.
    const auto middle = convertFrom0to1 (0.5f);
    value.store (middle);
    defaultValue.store (middle);

    if (! valueToText)
    {
        const auto places = defaultDecimalPlaces (range.interval);

        // The generated text uses the places derived from the step, ignores the normalised
        // argument and is cut to maximumLength only when that is positive.
        valueToText = [places] (float plain, float, int maximumLength)
        {
            juce::String text (plain, places);
            return maximumLength > 0 ? text.substring (0, maximumLength) : text;
        };
    }

    // getFloatValue reads text that is not a number as the plain value 0.
    if (! textToValue)
        textToValue = [] (const juce::String& text) { return text.getFloatValue(); };

    // The callback fires once here with the starting normalised value, before any host call.
    if (onChange)
        onChange (parameterName.substring (0, 50), getValue());
}

float TorvexParameterFloat::getValue() const
{
    // The value is held in plain units, so every read converts back to 0..1.
    return convertTo0to1 (getPlainValue());
}

void TorvexParameterFloat::setValue (float newNormalisedValue)
{
    // The range limits everything else, but a NaN would pass it and poison the chain's
    // recursive filters for good.
    if (std::isnan (newNormalisedValue))
        return;

    // The current value and the smoothing target both get the plain value; relaxed order makes
    // each store atomic without ordering it against other fields.
    const auto plain = convertFrom0to1 (newNormalisedValue);
    value.store (plain, std::memory_order_relaxed);
    smoothingTarget.store (plain, std::memory_order_relaxed);

    if (onChange)
        onChange (getName (50), getValue());
}

float TorvexParameterFloat::getDefaultValue() const
{
    return convertTo0to1 (getDefaultPlainValue());
}

int TorvexParameterFloat::getNumSteps() const
{
    // Reports the host's default step count, so the parameter is presented as continuous even when
    // its range has an interval.
    return juce::AudioProcessor::getDefaultNumParameterSteps();
}

juce::String TorvexParameterFloat::getText (float normalisedValue, int maximumLength) const
{
    // The text function receives both the plain value and the normalised one.
    return valueToText (convertFrom0to1 (normalisedValue), normalisedValue, maximumLength);
}

float TorvexParameterFloat::getValueForText (const juce::String& text) const
{
    // JUCE reads "nan" as a number, and the range lets a NaN through: such text means no
    // change, so the host gets the current value back.
    const auto normalised = convertTo0to1 (textToValue (text));
    return std::isnan (normalised) ? getValue() : juce::jlimit (0.0f, 1.0f, normalised);
}

bool TorvexParameterFloat::isMetaParameter() const
{
    return isMeta;
}

const juce::NormalisableRange<float>& TorvexParameterFloat::getNormalisableRange() const
{
    return range;
}

//==============================================================================
TorvexParameterBool::TorvexParameterBool (const juce::String& parameterName,
                                          bool,
                                          ParameterChangeCallback changeCallback,
                                          const juce::StringArray& texts)
    : TorvexParameterBool (idFromName (parameterName), parameterName, std::move (changeCallback), texts)
{
}

TorvexParameterBool::TorvexParameterBool (const juce::ParameterID& parameterId,
                                          const juce::String& parameterName,
                                          ParameterChangeCallback changeCallback,
                                          const juce::StringArray& texts)
    : RangedAudioParameter (parameterId, parameterName),
      onChange (std::move (changeCallback))
{
    // Index 0 holds the off text and index 1 the on text; with fewer texts than needed the result
    // is empty.
    valueToText = [texts] (bool b, int)
    {
        const auto index = b ? 1 : 0;
        return index < texts.size() ? texts[index] : juce::String();
    };

    textToValue = [texts] (const juce::String& text)
    {
        return parseBoolText (text, texts);
    };
}

bool TorvexParameterBool::parseBoolText (const juce::String& text, const juce::StringArray& texts)
{
    // The input is lower-cased before comparison, while the entries of texts are compared as they
    // are stored.
    const auto lower = text.toLowerCase();

    for (auto* word : { "on", "yes", "true", "enable", "enabled" })
        if (lower == word)
            return true;

    // The true words and the second text are checked before any false word, so text that matches
    // both sides reads as true.
    if (texts.size() > 1 && lower == texts[1])
        return true;

    for (auto* word : { "off", "no", "false", "disable", "disabled" })
        if (lower == word)
            return false;

    if (texts.size() > 0 && lower == texts[0])
        return false;

    // Anything unrecognised falls back to its integer reading: "2" gives true, and "0" or "abc"
    // give false.
    return text.getIntValue() != 0;
}

float TorvexParameterBool::getValue() const
{
    return value.load (std::memory_order_relaxed);
}

void TorvexParameterBool::setValue (float newValue)
{
    if (std::isnan (newValue))
        return;

    // Values in between are kept as given, but the chain mixes with the ramp of this value
    // (1 - e) * dry + e * processed, so anything beyond 0..1 would amplify.
    const auto limited = juce::jlimit (0.0f, 1.0f, newValue);
    value.store (limited, std::memory_order_relaxed);
    smoothingTarget.store (limited, std::memory_order_relaxed);

    if (onChange)
        onChange (getName (50), getValue());
}

float TorvexParameterBool::getDefaultValue() const
{
    return defaultValue.load (std::memory_order_relaxed);
}

int TorvexParameterBool::getNumSteps() const
{
    // Two steps, off and on; getText below treats 0.5 and above as on.
    return 2;
}

bool TorvexParameterBool::isDiscrete() const
{
    return true;
}

bool TorvexParameterBool::isBoolean() const
{
    return true;
}

juce::String TorvexParameterBool::getText (float normalisedValue, int maximumLength) const
{
    return valueToText (normalisedValue >= 0.5f, maximumLength);
}

float TorvexParameterBool::getValueForText (const juce::String& text) const
{
    // Only 0 or 1 comes back, never one of the values in between that setValue can keep.
    return textToValue (text) ? 1.0f : 0.0f;
}

const juce::NormalisableRange<float>& TorvexParameterBool::getNormalisableRange() const
{
    return range;
}

//==============================================================================
TorvexParameterChoice::TorvexParameterChoice (const juce::String& parameterName, int numChoices, int defaultIndex)
    : RangedAudioParameter (idFromName (parameterName), parameterName),
      range (0.0f, (float) juce::jmax (0, numChoices - 1), 1.0f)
{
    // The default index is clamped into 0 to numChoices - 1 and snapped to a whole step, so 7 with
    // three choices becomes 2.
    const auto plain = range.snapToLegalValue ((float) defaultIndex);
    value.store (plain);
    defaultValue.store (plain);
}

float TorvexParameterChoice::getValue() const
{
    return convertTo0to1 (value.load (std::memory_order_relaxed));
}

void TorvexParameterChoice::setValue (float newNormalisedValue)
{
    // Stores only the plain value: no smoothing target is written and no change callback runs.
    value.store (convertFrom0to1 (newNormalisedValue), std::memory_order_relaxed);
}

float TorvexParameterChoice::getDefaultValue() const
{
    return convertTo0to1 (defaultValue.load (std::memory_order_relaxed));
}

const juce::NormalisableRange<float>& TorvexParameterChoice::getNormalisableRange() const
{
    return range;
}

} // namespace VennacordeTorvex
