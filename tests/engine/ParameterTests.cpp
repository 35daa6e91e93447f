/*
 * Tests the parameter layer on its own: the smoothed ramp, the range mappings between normalised
 * and plain values, the decibel and switch text rules, and the float parameter type. It then
 * builds a QuillmereEQ and checks its parameter list as the host sees it: order, IDs, defaults,
 * the enum lookup, text conversion, and how unusable values are ignored or clamped while the audio
 * stays finite. Parameters are reached by position, by name through the support helpers, or by
 * enum ID.
 */
#include "EngineTestSupport.h"

#include "TorvexParameters.h"
#include "TorvexRanges.h"

#include <limits>

using namespace VennacordeTorvex;
using namespace EngineTest;

TEST (SmoothedValue, RampsLinearlyAndLandsExactlyOnTarget)
{
    // A fresh ramp starts at 0.01, not 0, and is not smoothing until a target is set.
    TorvexSmoothedValue ramp;
    EXPECT_EQ (ramp.getCurrentValue(), 0.01f);
    EXPECT_FALSE (ramp.isSmoothing());

    ramp.setTargetValue (1.0f);
    // The ramp covers 441 calls. From 0.01 to 1 each call adds 0.99 / 441 ≈ 0.002245. The test
    // accumulates the same float additions, so exact equality is expected for the first 440 calls.
    const auto step = (1.0f - 0.01f) / 441.0f;
    auto expected = 0.01f;

    for (int i = 1; i < 441; ++i)
    {
        expected += step;
        ASSERT_EQ (ramp.getNextValue(), expected) << "call " << i;
    }

    // The last call lands exactly on the target rather than on the accumulated sum, so rounding
    // drift never leaves the value short of 1.
    EXPECT_EQ (ramp.getNextValue(), 1.0f);
    EXPECT_FALSE (ramp.isSmoothing());
    EXPECT_EQ (ramp.getNextValue(), 1.0f);
}

TEST (SmoothedValue, RetargetRestartsFromWhereItIsAndResetSettles)
{
    TorvexSmoothedValue ramp;
    ramp.setTargetValue (1.0f);

    for (int i = 0; i < 100; ++i)
        ramp.getNextValue();

    const auto reached = ramp.getCurrentValue();
    ramp.setTargetValue (0.0f);
    // A new target starts a fresh 441-call ramp from the value reached so far. Heading to 0, the
    // first step is therefore reached / 441 downwards.
    EXPECT_FLOAT_EQ (ramp.getNextValue(), reached - reached / 441.0f);

    // Setting the target already being approached must not restart the ramp or stop it.
    ramp.setTargetValue (0.0f); // same target: the ramp goes on
    EXPECT_TRUE (ramp.isSmoothing());

    // reset derives the length from rate times seconds (48000 × 0.01 = 480) and snaps the current
    // value to the target, ending any ramp.
    ramp.reset (48000.0, 0.01);
    EXPECT_EQ (ramp.getRampLength(), 480);
    EXPECT_EQ (ramp.getCurrentValue(), 0.0f);
    EXPECT_FALSE (ramp.isSmoothing());

    // With a ramp length of 0, a new target is taken at once.
    ramp.reset (48000.0, 0.0);
    ramp.setTargetValue (0.5f); // a ramp of no length jumps
    EXPECT_EQ (ramp.getCurrentValue(), 0.5f);
}

TEST (RangeMappings, AreInversesAndPutTheDefaultsWhereExpected)
{
    struct Case { float start, end; bool gain; };

    for (auto c : { Case { 20.0f, 500.0f, false }, Case { 0.063096f, 15.848932f, false }, Case { 0.1f, 10.0f, false },
                    Case { 0.0f, 4.0f, true }, Case { 0.0f, 1.0f, true }, Case { 2.0f, 8.0f, true } })
    {
        for (auto n : { 0.0f, 0.1f, 0.25f, 0.5f, 0.7f, 1.0f })
        {
            // Each mapping must undo its partner to within 1e-5 across the range, including both
            // ends.
            const auto plain = c.gain ? gainRangeFrom0To1 (c.start, c.end, n) : logRangeFrom0To1 (c.start, c.end, n);
            const auto back = c.gain ? gainRangeTo0To1 (c.start, c.end, plain) : logRangeTo0To1 (c.start, c.end, plain);
            EXPECT_NEAR (back, n, 1.0e-5f) << c.start << ".." << c.end << " at " << n;
        }
    }

    // The log mapping puts 0.5 at the geometric mean of the ends: sqrt (20 × 500) = 100.
    EXPECT_NEAR (logRangeFrom0To1 (20.0f, 500.0f, 0.5f), 100.0f, 1.0e-3f);
    EXPECT_EQ (gainRangeFrom0To1 (0.0f, 4.0f, 0.5f), 1.0f);
    // Below 0.5 the gain is (n / 0.5)², so 0.25 gives 0.5² = 0.25. Above 0.5 it rises linearly
    // from 1 to the end: 1 + (0.75 - 0.5) / 0.5 × 3 = 2.5.
    EXPECT_EQ (gainRangeFrom0To1 (0.0f, 4.0f, 0.25f), 0.25f); // square law below unity
    EXPECT_EQ (gainRangeFrom0To1 (0.0f, 4.0f, 0.75f), 2.5f);  // linear above it
}

TEST (TextFunctions, DecibelTextsAtTheEdges)
{
    struct ToText { float gain; const char* text; };

    // Zero gain reads as "-inf". Tiny, negative and NaN gains all clamp to the -100 dB floor.
    // Gains near 4 round to "12.0 dB".
    for (auto c : { ToText { 0.0f, "-inf" }, ToText { 1.0f, "0.0 dB" }, ToText { 3.98f, "12.0 dB" },
                    ToText { 0.000001f, "-100.0 dB" }, ToText { -1.0f, "-100.0 dB" },
                    ToText { std::numeric_limits<float>::quiet_NaN(), "-100.0 dB" }, ToText { 4.0f, "12.0 dB" } })
        EXPECT_EQ (gainToDecibelText (c.gain, 0.0f, 0), c.text) << c.gain;

    struct FromText { const char* text; float gain; };

    // Text at or below -100 dB gives a gain of 0, and empty text gives unity.
    for (auto c : { FromText { "-100", 0.0f }, FromText { "-120 dB", 0.0f }, FromText { "0", 1.0f }, FromText { "0.0 dB", 1.0f },
                    FromText { "-6", 0.501187f }, FromText { "12 dB", 3.981072f }, FromText { "", 1.0f } })
        EXPECT_NEAR (decibelTextToGain (c.text), c.gain, 1.0e-5f) << c.text;
}

TEST (BoolParameter, TextRules)
{
    TorvexParameterBool p ("Some Switch", true, {}, { "off", "on" });

    struct Case { const char* text; bool value; };

    // Words are matched without regard to case. Any nonzero number reads as on, even with a unit
    // after it. A leading space makes "on" unreadable, so it falls to off.
    for (auto c : { Case { "on", true }, Case { "ON", true }, Case { "On", true }, Case { "yes", true }, Case { "Enabled", true },
                    Case { "TRUE", true }, Case { "off", false }, Case { "OFF", false }, Case { "No", false },
                    Case { "disable", false }, Case { "false", false }, Case { " on", false }, Case { "2", true },
                    Case { "-3 dB", true }, Case { "0", false }, Case { "", false }, Case { "maybe", false } })
        EXPECT_EQ (p.getValueForText (c.text), c.value ? 1.0f : 0.0f) << "'" << c.text << "'";

    // The value is kept as given, not rounded; the text follows the 0.5 threshold.
    p.setValue (0.3f);
    // The stored value is not snapped to 0 or 1; only the text and the host's view treat 0.5 and
    // above as on.
    EXPECT_EQ (p.getValue(), 0.3f);
    EXPECT_EQ (p.getText (p.getValue(), 10), "off");
    EXPECT_EQ (p.getText (0.5f, 10), "on");
    EXPECT_EQ (p.getNumSteps(), 2);
    EXPECT_EQ (p.getParameterID(), "SomeSwitch");

    // With no texts given, a switch shows empty text.
    TorvexParameterBool bare ("Bare", true, {}, {});
    EXPECT_EQ (bare.getText (1.0f, 10), "");
}

TEST (FloatParameter, StartsAtTheMiddleAndUsesDefaultTextsWhenGivenNone)
{
    int calls = 0;
    float lastValue = -1.0f;
    // The default passed here is 123, yet the checks below expect the parameter to start at
    // normalised 0.5 (plain 100). The listener lambda counts calls and records the last value.
    TorvexParameterFloat freq ("A Long Frequency", 123.0f,
                               juce::NormalisableRange<float> (20.0f, 500.0f, logRangeFrom0To1, logRangeTo0To1),
                               {}, {}, [&] (const juce::String&, float v) { ++calls; lastValue = v; }, false);

    // The listener fires once during construction, before any setValue.
    EXPECT_EQ (calls, 1); // once at construction
    EXPECT_NEAR (freq.getPlainValue(), 100.0f, 1.0e-3f);
    EXPECT_NEAR (freq.getValue(), 0.5f, 1.0e-6f);
    // A range with no interval reports the largest int as its step count.
    EXPECT_EQ (freq.getNumSteps(), 2147483647);
    // The ID is the name with its spaces removed.
    EXPECT_EQ (freq.getParameterID(), "ALongFrequency");

    freq.setValue (1.0f);
    EXPECT_EQ (calls, 2);
    EXPECT_EQ (lastValue, 1.0f);
    // A length of 0 gives seven decimals. A length of 5 trims the text to five characters.
    EXPECT_EQ (freq.getText (1.0f, 0), "500.0000000");
    EXPECT_EQ (freq.getText (1.0f, 5), "500.0");
    EXPECT_NEAR (freq.getValueForText ("100"), 0.5f, 1.0e-6f);

    // The decimals follow the interval: 0.01 gives two, 0.5 gives one, 1 gives none.
    TorvexParameterFloat stepped ("Stepped", 0.0f, juce::NormalisableRange<float> (0.0f, 10.0f, 0.01f), {}, {}, {}, false);
    EXPECT_EQ (stepped.getText (0.5f, 0), "5.00");

    TorvexParameterFloat halves ("Halves", 0.0f, juce::NormalisableRange<float> (0.0f, 10.0f, 0.5f), {}, {}, {}, false);
    EXPECT_EQ (halves.getText (0.5f, 0), "5.0");

    TorvexParameterFloat whole ("Whole", 0.0f, juce::NormalisableRange<float> (0.0f, 10.0f, 1.0f), {}, {}, {}, false);
    EXPECT_EQ (whole.getText (0.5f, 0), "5");
}

//==============================================================================
TEST (ProductParameters, BuiltInDefaultsOrderAndIds)
{
    QuillmereEQ processor;

    struct Case { const char* name; const char* id; float plain; };
    const Case expected[] = {
        { "Low Gain", "LowGain", 1.0000021f },       { "Low Freq", "LowFreq", 100.0f },
        { "Low Enable", "LowEnable", 1.0f },         { "LowMid Gain", "LowMidGain", 1.0000021f },
        { "LowMid Freq", "LowMidFreq", 707.1068f },  { "LowMid Q", "LowMidQ", 1.0f },
        { "LowMid Enable", "LowMidEnable", 1.0f },   { "HighMid Gain", "HighMidGain", 1.0000021f },
        { "HighMid Freq", "HighMidFreq", 2049.39f }, { "HighMid Q", "HighMidQ", 1.0f },
        { "HighMid Enable", "HighMidEnable", 1.0f }, { "High Gain", "HighGain", 1.0000021f },
        { "High Freq", "HighFreq", 6324.555f },      { "High Enable", "HighEnable", 1.0f },
        { "Output", "Output", 1.0f },                { "Soft Clip", "SoftClip", 1.0f },
        { "Analog", "Analog", 1.0f },                { "Bypass", "Bypass", 1.0f },
    };

    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), (int) std::size (expected));

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        const auto& e = expected[i];
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName (50), e.name);
        EXPECT_EQ (p->getParameterID(), e.id);
        // The tolerance is relative (2e-6 of the expected value), so it scales from the unit gains
        // up to the kilohertz frequencies.
        EXPECT_NEAR (p->convertFrom0to1 (p->getValue()), e.plain, e.plain * 2.0e-6f) << e.name;
        EXPECT_EQ (p->getValue(), p->getDefaultValue()) << e.name;
    }

    EXPECT_EQ (processor.lowGain->getPlainValue(), 1.0000021f);
    // A new processor reports the "Init" preset and starts with parametersChanged raised.
    EXPECT_EQ (processor.currentPreset.get(), "Init");
    EXPECT_TRUE (processor.parametersChanged.load());
}

// The window and the tools reach a parameter by its enum ID: each must lead to the parameter its
// row made, in the host's order.
TEST (ProductParameters, EachEnumIdLeadsToTheParameterItsRowMade)
{
    // The skip argument builds the processor without its startup services; these checks only need
    // its parameters.
    QuillmereEQ processor (QuillmereEQ::StartupServices::skip);
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        // parameterTable rows are in host order, so row i must describe parameters[i].
        const auto& row = parameterTable[i];
        auto& parameter = processor.parameterFor (row.id);

        EXPECT_EQ (&parameter, parameters[i]) << row.name;
        EXPECT_EQ (parameter.getName (50), row.name);
        EXPECT_EQ (parameter.getParameterID(), row.idString);
        EXPECT_NEAR (parameter.getValue(), row.defaultNormalised, 1.0e-6f) << row.name;
    }

    EXPECT_EQ (&processor.parameterFor (ParameterId::lowMidQ), processor.lowMidQ);
    EXPECT_EQ (&processor.parameterFor (ParameterId::bypass), processor.bypass);
}

TEST (ProductParameters, HostTextsAreNormalisedNumbersAndDecibels)
{
    QuillmereEQ processor;
    auto& lowFreq = parameter (processor, "Low Freq");

    // Band parameters show the host their normalised value, not a frequency.
    EXPECT_EQ (lowFreq.getText (lowFreq.getValue(), 100), "0.5");
    EXPECT_EQ (lowFreq.getText (1.0f / 3.0f, 100), "0.333333");

    struct Typed { const char* text; float normalised; };

    // Typed numbers clamp into 0..1 and a trailing unit is ignored. Plain text such as "abc" gives
    // 0, unlike "nan" below.
    for (auto c : { Typed { "0.25", 0.25f }, Typed { "7", 1.0f }, Typed { "-2", 0.0f }, Typed { "0.8 Hz", 0.8f }, Typed { "abc", 0.0f } })
        EXPECT_NEAR (lowFreq.getValueForText (c.text), c.normalised, 2.0e-6f) << c.text;

    auto& outputGain = parameter (processor, "Output");
    EXPECT_EQ (outputGain.getText (0.5f, 100), "0.0 dB");
    EXPECT_EQ (outputGain.getText (0.0f, 100), "-inf");
    EXPECT_EQ (outputGain.getText (1.0f, 100), "12.0 dB");
    // Typed decibels go through the same gain mapping as the range, so -6 dB lands where gain
    // 0.501187 does.
    EXPECT_NEAR (outputGain.getValueForText ("-6 dB"), gainRangeTo0To1 (0.0f, 4.0f, 0.501187f), 1.0e-5f);

    EXPECT_EQ (parameter (processor, "Soft Clip").getText (1.0f, 100), "on");
    EXPECT_EQ (parameter (processor, "Analog").getText (0.0f, 100), "off");

    // Text a host passes on from its user never gives a value outside 0..1. For the band
    // parameters, which take numbers, text that reads as no number gives the current value back
    // (the switches and "Output" read such text as off and -inf by their own rules).
    for (auto* p : processor.getParameters())
    {
        // "Output" is a float parameter too, but it reads text as decibels, so it is left out of
        // the current-value rule.
        const auto takesNumbers = dynamic_cast<TorvexParameterFloat*> (p) != nullptr && p != processor.output;

        // "1e39" is beyond float range, so it tests overflow, not only NaN and infinity.
        for (auto* text : { "nan", "-nan", "NaN dB", "inf", "-inf dB", "1e39" })
        {
            const auto value = p->getValueForText (text);
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << p->getName (50) << " '" << text << "' gives " << value;

            if (takesNumbers && juce::String (text).containsIgnoreCase ("nan"))
            {
                EXPECT_EQ (value, p->getValue()) << p->getName (50) << " '" << text << "'";
            }
        }
    }
}

// Hosts and state files can hand a parameter anything. A value that is not a number changes
// nothing, anything else ends up within 0..1 (a switch, too), and the sound goes on.
TEST (ProductParameters, UnusableValuesLeaveEveryParameterInRangeAndTheOutputFinite)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    // The sentinel -1 lies outside 0..1, so no clamped result can be mistaken for it.
    constexpr auto unchanged = -1.0f;

    struct Case { float sent, expected; };
    // NaN in either sign must leave the value as it was. Infinities and out-of-range values clamp
    // to the nearer end, and 0.3 is kept.
    const Case cases[] = { { nan, unchanged }, { -nan, unchanged }, { infinity, 1.0f }, { -infinity, 0.0f },
                           { 5.0f, 1.0f }, { -2.0f, 0.0f }, { 0.3f, 0.3f } };

    auto processor = makeProcessor (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    const auto input = makeNoise (256);

    for (auto* p : processor->getParameters())
    {
        for (auto c : cases)
        {
            const auto before = p->getValue();
            p->setValue (c.sent);

            if (c.expected == unchanged)
                EXPECT_EQ (p->getValue(), before) << p->getName (50) << " set to " << c.sent;
            else
                EXPECT_NEAR (p->getValue(), c.expected, 1.0e-6f) << p->getName (50) << " set to " << c.sent;

            // The changed flag is raised before the blocks run, each time a value is sent.
            processor->parametersChanged = true;
            auto finite = true;

            // Longer than every ramp, so a value that reached the chain has passed through it.
            for (int block = 0; block < 4; ++block)
            {
                // processBlock overwrites the buffer in place, so the same noise is copied in
                // again for every block.
                buffer.copyFrom (0, 0, input.left.data(), 256);
                buffer.copyFrom (1, 0, input.right.data(), 256);
                processor->processBlock (buffer, midi);

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < 256; ++i)
                        finite = finite && std::isfinite (buffer.getSample (channel, i));
            }

            EXPECT_TRUE (finite) << p->getName (50) << " set to " << c.sent;
            // The default is restored so each case starts from defaults, and one parameter's
            // extreme value never affects the next parameter's check.
            p->setValue (p->getDefaultValue());
        }
    }
}
