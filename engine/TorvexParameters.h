#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "TorvexSmoothedValue.h"

#include <atomic>
#include <functional>

namespace VennacordeTorvex
{

/** Called after every change of a parameter with its name (cut to 50 characters) and its new
    normalised value. Runs on whichever thread set the value, so it must be cheap and
    thread-safe. */
using ParameterChangeCallback = std::function<void (const juce::String& name, float normalised)>;

/*  Hand-over between the threads: `setValue` may run on any thread while the audio thread
    reads the value and advances the ramp. The plain value and the ramp's target therefore live
    in atomics written by `setValue`; the ramp itself belongs to the audio thread, which takes
    the newest target over with `syncSmoothedValue` at the start of a block (the processor does
    this whenever a parameter has changed). Until the first sync the ramp sits at its initial
    0.01, exactly as if the values had arrived just before the first block.
*/

/** A continuous parameter with its own mapping, text functions and a 441-sample ramp. Unless
    given one, its parameter ID is the name with its spaces removed. Setting a value that is not
    a number changes nothing. */
class TorvexParameterFloat : public juce::RangedAudioParameter
{
public:
    using ValueToText = std::function<juce::String (float plain, float normalised, int maximumLength)>;
    using TextToValue = std::function<float (const juce::String& text)>;

    /** The value and the default both start at the plain value for normalised 0.5; the default
        argument is not used. Any of the three functions may be empty: the text functions then
        fall back to plain-number formatting and parsing. */
    TorvexParameterFloat (const juce::String& name,
                          float unusedDefault,
                          juce::NormalisableRange<float> range,
                          ValueToText valueToText,
                          TextToValue textToValue,
                          ParameterChangeCallback onChange,
                          bool isMeta);

    /** The same with an ID of its own instead of the one the name gives. */
    TorvexParameterFloat (const juce::ParameterID& parameterId,
                          const juce::String& name,
                          juce::NormalisableRange<float> range,
                          ValueToText valueToText,
                          TextToValue textToValue,
                          ParameterChangeCallback onChange,
                          bool isMeta);

    float getValue() const override;
    void setValue (float newNormalisedValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isMetaParameter() const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    float getPlainValue() const noexcept                { return value.load (std::memory_order_relaxed); }
    float getDefaultPlainValue() const noexcept         { return defaultValue.load (std::memory_order_relaxed); }
    void setDefaultPlainValue (float plain) noexcept    { defaultValue.store (plain, std::memory_order_relaxed); }

    /** The target that the ramp heads for after the next sync (the plain value). */
    float getSmoothingTarget() const noexcept           { return smoothingTarget.load (std::memory_order_relaxed); }

    /** Audio thread only: the ramp, and taking over the newest target. */
    TorvexSmoothedValue& getSmoothedValue() noexcept    { return smoothedValue; }
    void syncSmoothedValue() noexcept                   { smoothedValue.setTargetValue (getSmoothingTarget()); }

private:
    juce::NormalisableRange<float> range;
    std::atomic<float> value { 0.0f };
    std::atomic<float> defaultValue { 0.0f };
    std::atomic<float> smoothingTarget { 0.01f };
    ValueToText valueToText;
    TextToValue textToValue;
    ParameterChangeCallback onChange;
    bool isMeta = false;
    TorvexSmoothedValue smoothedValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvexParameterFloat)
};

/** A switch. Its normalised and plain values are the same number and are stored as given, not
    rounded to 0 or 1, but limited to 0..1; a value that is not a number changes nothing. Its
    text is `texts[1]` for values of at least 0.5, else `texts[0]`. */
class TorvexParameterBool : public juce::RangedAudioParameter
{
public:
    using ValueToText = std::function<juce::String (bool value, int maximumLength)>;
    using TextToValue = std::function<bool (const juce::String& text)>;

    /** Value and default start at 1.0; the default argument is not used. */
    TorvexParameterBool (const juce::String& name,
                         bool unusedDefault,
                         ParameterChangeCallback onChange,
                         const juce::StringArray& texts);

    /** The same with an ID of its own instead of the one the name gives. */
    TorvexParameterBool (const juce::ParameterID& parameterId,
                         const juce::String& name,
                         ParameterChangeCallback onChange,
                         const juce::StringArray& texts);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    void setDefaultValue (float newDefault) noexcept    { defaultValue.store (newDefault, std::memory_order_relaxed); }

    float getSmoothingTarget() const noexcept           { return smoothingTarget.load (std::memory_order_relaxed); }
    TorvexSmoothedValue& getSmoothedValue() noexcept    { return smoothedValue; }
    void syncSmoothedValue() noexcept                   { smoothedValue.setTargetValue (getSmoothingTarget()); }

    /** The text rules: "on", "yes", "true", "enable", "enabled" or the true text (any case)
        give true; "off", "no", "false", "disable", "disabled" or the false text give false;
        anything else is true when its leading integer is not 0. */
    static bool parseBoolText (const juce::String& text, const juce::StringArray& texts);

private:
    juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    std::atomic<float> value { 1.0f };
    std::atomic<float> defaultValue { 1.0f };
    std::atomic<float> smoothingTarget { 0.01f };
    ValueToText valueToText;
    TextToValue textToValue;
    ParameterChangeCallback onChange;
    TorvexSmoothedValue smoothedValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvexParameterBool)
};

/** A choice among a fixed number of items; the framework keeps it for other products. */
class TorvexParameterChoice : public juce::RangedAudioParameter
{
public:
    TorvexParameterChoice (const juce::String& name, int numChoices, int defaultIndex);

    float getValue() const override;
    void setValue (float newNormalisedValue) override;
    float getDefaultValue() const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    void setDefaultPlainValue (float plain) noexcept    { defaultValue.store (plain, std::memory_order_relaxed); }

private:
    juce::NormalisableRange<float> range;
    std::atomic<float> value { 0.0f };
    std::atomic<float> defaultValue { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvexParameterChoice)
};

} // namespace VennacordeTorvex
