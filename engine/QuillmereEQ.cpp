#include "QuillmereEQ.h"

#include "ProductInfo.h"
#include "TorvexRanges.h"

using namespace VennacordeTorvex;

QuillmereEQ::QuillmereEQ (StartupServices services)
{
    const auto runServices = services == StartupServices::run;

    // Hosts get silence rather than processing while the parameters are being set up.
    suspendProcessing (true);

    currentPreset.set ("Init");
    setBypassed (false);
    setChainLatency (QuillmereChain::latencySamples);

    if (runServices)
        loadWindowScale();

    createParameters();

    if (runServices)
        loadStartupPreset();
    else
        setBuiltInDefaults();

    forceCoefficientUpdate.store (true);
    suspendProcessing (false);

    if (runServices)
        startNewsFetcher();
}

const juce::String QuillmereEQ::getName() const
{
    return ProductInfo::productName;
}

namespace
{
    std::atomic<QuillmereEQ::EditorMaker> editorMaker { nullptr };
}

void QuillmereEQ::setEditorMaker (EditorMaker maker) noexcept
{
    editorMaker.store (maker);
}

bool QuillmereEQ::hasEditor() const
{
    return editorMaker.load() != nullptr;
}

juce::AudioProcessorEditor* QuillmereEQ::createEditor()
{
    if (auto* maker = editorMaker.load())
        return maker (*this);

    return nullptr;
}

//==============================================================================
void QuillmereEQ::createParameters()
{
    const ParameterChangeCallback changed = [this] (const juce::String&, float)
    {
        parametersChanged.store (true);
    };

    // Band parameters show and take normalised numbers only: the user works by ear.
    const auto normalisedText = [] (float, float normalised, int) { return juce::String (normalised); };

    const auto addFloat = [&] (const juce::String& name, float start, float end)
    {
        const juce::NormalisableRange<float> range (start, end, logRangeFrom0To1, logRangeTo0To1);
        const auto textToValue = [range] (const juce::String& text)
        {
            return range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, (float) text.getDoubleValue()));
        };

        auto* parameter = new FloatParameter (name, 0.0f, range, normalisedText, textToValue, changed, false);
        addParameter (parameter);
        return parameter;
    };

    const auto addBool = [&] (const juce::String& name)
    {
        auto* parameter = new BoolParameter (name, true, changed, { "off", "on" });
        addParameter (parameter);
        return parameter;
    };

    constexpr auto minGain = 0.063096f;  // -24 dB
    constexpr auto maxGain = 15.848932f; // +24 dB

    lowGain       = addFloat ("Low Gain", minGain, maxGain);
    lowFreq       = addFloat ("Low Freq", 20.0f, 500.0f);
    lowEnable     = addBool ("Low Enable");
    lowMidGain    = addFloat ("LowMid Gain", minGain, maxGain);
    lowMidFreq    = addFloat ("LowMid Freq", 200.0f, 2500.0f);
    lowMidQ       = addFloat ("LowMid Q", 0.1f, 10.0f);
    lowMidEnable  = addBool ("LowMid Enable");
    highMidGain   = addFloat ("HighMid Gain", minGain, maxGain);
    highMidFreq   = addFloat ("HighMid Freq", 600.0f, 7000.0f);
    highMidQ      = addFloat ("HighMid Q", 0.1f, 10.0f);
    highMidEnable = addBool ("HighMid Enable");
    highGain      = addFloat ("High Gain", minGain, maxGain);
    highFreq      = addFloat ("High Freq", 2000.0f, 20000.0f);
    highEnable    = addBool ("High Enable");

    output = new FloatParameter ("Output", 0.0f,
                                 juce::NormalisableRange<float> (0.0f, 4.0f, gainRangeFrom0To1, gainRangeTo0To1),
                                 gainToDecibelText, decibelTextToGain, changed, false);
    addParameter (output);

    softClip = addBool ("Soft Clip");
    analog   = addBool ("Analog");
    bypass   = addBool ("Bypass");

    setPowerSwitch (*bypass);

    switches.bandEnable[QuillmereChain::low] = &lowEnable->getSmoothedValue();
    switches.bandEnable[QuillmereChain::lowMid] = &lowMidEnable->getSmoothedValue();
    switches.bandEnable[QuillmereChain::highMid] = &highMidEnable->getSmoothedValue();
    switches.bandEnable[QuillmereChain::high] = &highEnable->getSmoothedValue();
    switches.analog = &analog->getSmoothedValue();
    switches.softClip = &softClip->getSmoothedValue();
    switches.output = &output->getSmoothedValue();
}

void QuillmereEQ::setBuiltInDefaults()
{
    for (auto* parameter : getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
}

//==============================================================================
void QuillmereEQ::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    TorvexProcessor::prepareToPlay (sampleRate, samplesPerBlock);
    forceCoefficientUpdate.store (true);
}

void QuillmereEQ::prepareChain (double sampleRate)
{
    chain.prepare (sampleRate, analog->getValue() >= 0.5f);
}

void QuillmereEQ::applyParameters()
{
    for (auto* parameter : { lowEnable, lowMidEnable, highMidEnable, highEnable, softClip, analog })
        parameter->syncSmoothedValue();

    output->syncSmoothedValue();

    chain.setBandTargets (QuillmereChain::low, lowGain->getSmoothingTarget(), lowFreq->getPlainValue(), 1.0f);
    chain.setBandTargets (QuillmereChain::lowMid, lowMidGain->getSmoothingTarget(), lowMidFreq->getPlainValue(), lowMidQ->getPlainValue());
    chain.setBandTargets (QuillmereChain::highMid, highMidGain->getSmoothingTarget(), highMidFreq->getPlainValue(), highMidQ->getPlainValue());
    chain.setBandTargets (QuillmereChain::high, highGain->getSmoothingTarget(), highFreq->getPlainValue(), 1.0f);

    chain.setAnalogTargets (analog->getValue() >= 0.5f);
    setBypassed (bypass->getValue() < 0.5f);
}

void QuillmereEQ::beginChainBlock()
{
    // Taken at the start of the block, so a request made while the block runs is kept for the
    // next one.
    chain.beginBlock (switches, forceCoefficientUpdate.exchange (false));
}

void QuillmereEQ::processChainStages (float* left, float* right, int numSamples)
{
    chain.process (left, right, numSamples, switches);
}
