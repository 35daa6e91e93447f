#include "QuillmereEQ.h"

#include "ProductInfo.h"
#include "TorvexPresetLibrary.h"
#include "TorvexSafeXml.h"

#include <cmath>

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

QuillmereEQ::~QuillmereEQ()
{
    // Returns promptly even while a request is in flight: the fetch gives up as soon as it is
    // asked to stop.
    newsFetcher.stopThread (-1);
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

    for (const auto& info : parameterTable)
    {
        auto parameter = createParameter (info, changed);
        parametersById[(size_t) info.id] = parameter.get();
        addParameter (parameter.release());
    }

    lowGain       = floatParameterFor (ParameterId::lowGain);
    lowFreq       = floatParameterFor (ParameterId::lowFreq);
    lowEnable     = boolParameterFor (ParameterId::lowEnable);
    lowMidGain    = floatParameterFor (ParameterId::lowMidGain);
    lowMidFreq    = floatParameterFor (ParameterId::lowMidFreq);
    lowMidQ       = floatParameterFor (ParameterId::lowMidQ);
    lowMidEnable  = boolParameterFor (ParameterId::lowMidEnable);
    highMidGain   = floatParameterFor (ParameterId::highMidGain);
    highMidFreq   = floatParameterFor (ParameterId::highMidFreq);
    highMidQ      = floatParameterFor (ParameterId::highMidQ);
    highMidEnable = boolParameterFor (ParameterId::highMidEnable);
    highGain      = floatParameterFor (ParameterId::highGain);
    highFreq      = floatParameterFor (ParameterId::highFreq);
    highEnable    = boolParameterFor (ParameterId::highEnable);
    output        = floatParameterFor (ParameterId::output);
    softClip      = boolParameterFor (ParameterId::softClip);
    analog        = boolParameterFor (ParameterId::analog);
    bypass        = boolParameterFor (ParameterId::bypass);

    setPowerSwitch (*bypass);

    switches.bandEnable[QuillmereChain::low] = &lowEnable->getSmoothedValue();
    switches.bandEnable[QuillmereChain::lowMid] = &lowMidEnable->getSmoothedValue();
    switches.bandEnable[QuillmereChain::highMid] = &highMidEnable->getSmoothedValue();
    switches.bandEnable[QuillmereChain::high] = &highEnable->getSmoothedValue();
    switches.analog = &analog->getSmoothedValue();
    switches.softClip = &softClip->getSmoothedValue();
    switches.output = &output->getSmoothedValue();
}

QuillmereEQ::FloatParameter* QuillmereEQ::floatParameterFor (ParameterId id) const noexcept
{
    auto* parameter = dynamic_cast<FloatParameter*> (&parameterFor (id));
    jassert (parameter != nullptr);
    return parameter;
}

QuillmereEQ::BoolParameter* QuillmereEQ::boolParameterFor (ParameterId id) const noexcept
{
    auto* parameter = dynamic_cast<BoolParameter*> (&parameterFor (id));
    jassert (parameter != nullptr);
    return parameter;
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

//==============================================================================
// Start-up services, run at fixed points of construction, and the processor's side of preset
// loading.

void QuillmereEQ::loadWindowScale()
{
    settings.loadProductSettings();

    const auto* stored = settings.productSettings->hasAttribute ("WindowSize")
                             ? &settings.productSettings->getStringAttribute ("WindowSize")
                             : nullptr;

    // Text that is not a number reads as 0 and so gives the smallest size; a NaN (or an absurd
    // exponent) would pass through the clamp and is treated as missing.
    const auto scale = stored != nullptr ? getDoubleValueSafely (*stored) : 1.0;
    windowScale = std::isnan (scale) ? 1.0 : juce::jlimit (0.5, 2.0, scale);
}

void QuillmereEQ::loadStartupPreset()
{
    const auto initFile = settings.getPresetsFolder().getChildFile (TorvexPresetLibrary::startupPresetName);

    if (! initFile.existsAsFile())
    {
        setBuiltInDefaults();
        return;
    }

    // The lock lists are still empty, so every parameter but the power switch follows the file.
    if (! loadPresetFile (initFile.getFullPathName()))
        setBuiltInDefaults();

    // What "Init" sets becomes what resetting a parameter returns to.
    for (auto* parameter : getParameters())
    {
        if (auto* floatParameter = dynamic_cast<TorvexParameterFloat*> (parameter))
            floatParameter->setDefaultPlainValue (floatParameter->convertFrom0to1 (floatParameter->getValue()));
        else if (auto* boolParameter = dynamic_cast<TorvexParameterBool*> (parameter))
            boolParameter->setDefaultValue (boolParameter->getValue());
        else if (auto* choiceParameter = dynamic_cast<TorvexParameterChoice*> (parameter))
            choiceParameter->setDefaultPlainValue (choiceParameter->convertFrom0to1 (choiceParameter->getValue()));
    }
}

void QuillmereEQ::presetFileLoaded()
{
    // Every band recomputes its coefficients at the next block; the ramps still glide.
    forceCoefficientUpdate.store (true);
}

void QuillmereEQ::startNewsFetcher()
{
    // Reads "VC-pn1" to "VC-pn3" and starts the background fetch when the news are enabled.
    newsFetcher.start();
}
