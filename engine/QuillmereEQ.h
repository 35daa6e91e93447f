#pragma once

#include "PluginNotifications.h"
#include "QuillmereChain.h"
#include "QuillmereParameters.h"
#include "TorvexProcessor.h"
#include "TorvexSettings.h"

#include <array>
#include <atomic>

/** The product's processor: eighteen parameters, the equaliser and character chain, and the
    start-up services (window scale, the "Init" preset, news). */
class QuillmereEQ : public VennacordeTorvex::TorvexProcessor
{
public:
    /** What a new instance does beyond building its parameters. In a host it runs the start-up
        services; an offline tool runs none, so it starts from the built-in defaults, reads and
        creates no settings file or maker folder and asks for no news. */
    enum class StartupServices { run, skip };

    explicit QuillmereEQ (StartupServices services = StartupServices::run);
    ~QuillmereEQ() override;

    const juce::String getName() const override;
    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    /** The engine knows nothing of the window: the layer that has one (the plug-in's factory,
        the window's tests) installs the function that makes it. Without one the processor
        offers no editor. */
    using EditorMaker = juce::AudioProcessorEditor* (*) (QuillmereEQ&);
    static void setEditorMaker (EditorMaker maker) noexcept;

    /** Whatever the window layer keeps ready for as long as this instance lives (its decoded
        pictures), so that opening the window costs nothing heavy. Opaque to the engine. */
    std::shared_ptr<void> windowResources;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** The parameter a row of parameterTable made. */
    juce::RangedAudioParameter& parameterFor (ParameterId id) const noexcept  { return *parametersById[(size_t) id]; }

    using FloatParameter = VennacordeTorvex::TorvexParameterFloat;
    using BoolParameter = VennacordeTorvex::TorvexParameterBool;

    // The same parameters typed, for the code that applies them.
    FloatParameter* lowGain = nullptr;
    FloatParameter* lowFreq = nullptr;
    BoolParameter* lowEnable = nullptr;
    FloatParameter* lowMidGain = nullptr;
    FloatParameter* lowMidFreq = nullptr;
    FloatParameter* lowMidQ = nullptr;
    BoolParameter* lowMidEnable = nullptr;
    FloatParameter* highMidGain = nullptr;
    FloatParameter* highMidFreq = nullptr;
    FloatParameter* highMidQ = nullptr;
    BoolParameter* highMidEnable = nullptr;
    FloatParameter* highGain = nullptr;
    FloatParameter* highFreq = nullptr;
    BoolParameter* highEnable = nullptr;
    FloatParameter* output = nullptr;
    BoolParameter* softClip = nullptr;
    BoolParameter* analog = nullptr;
    BoolParameter* bypass = nullptr;

    /** When set, the next processed block recomputes every band's coefficients on every sample
        (set on construction, prepareToPlay and preset loading; any thread). */
    std::atomic<bool> forceCoefficientUpdate { true };

    /** The news fetcher, started at the end of construction. */
    VennacordeTorvex::PluginNotifications newsFetcher;

    /** The processor's access to the product settings file (the window size). */
    VennacordeTorvex::TorvexSettings settings;

    /** The chain's state, for tests and measurements; audio thread only while processing. */
    VennacordeTorvex::QuillmereChain& getChain() noexcept { return chain; }

protected:
    void applyParameters() override;
    void prepareChain (double sampleRate) override;
    void processChainStages (float* left, float* right, int numSamples) override;
    void beginChainBlock() override;
    void presetFileLoaded() override;

private:
    void createParameters();
    FloatParameter* floatParameterFor (ParameterId id) const noexcept;
    BoolParameter* boolParameterFor (ParameterId id) const noexcept;
    void setBuiltInDefaults();

    // Start-up services, run at fixed points of construction.
    void loadWindowScale();
    void loadStartupPreset();
    void startNewsFetcher();

    std::array<juce::RangedAudioParameter*, numParameters> parametersById {};

    VennacordeTorvex::QuillmereChain chain;
    VennacordeTorvex::ChainSwitches switches;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereEQ)
};
