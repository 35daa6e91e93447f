#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "TorvexDryDelay.h"
#include "TorvexGuardedValue.h"

#include <atomic>

namespace VennacordeTorvex
{

/** The framework's processor base: bus set-up, the fixed answers to the host, the click-free
    bypass crossfade, the preset and lock bookkeeping and the work buffers.

    A product derives from it, sets `parametersChanged` from its parameters' callbacks and
    implements `applyParameters` and `processChainStages`; `processBlock` then routes mono and
    stereo buses through the chain and crossfades with the dry input when bypassed. A product
    whose chain delays the signal says so with `setChainLatency`: the host is told, and the dry
    input is delayed by as much wherever it is heard instead of or beside the processed signal
    (the crossfade, the completed bypass, the host's own bypass).
*/
class TorvexProcessor : public juce::AudioProcessor
{
public:
    TorvexProcessor();
    ~TorvexProcessor() override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    bool acceptsMidi() const override                               { return false; }
    bool producesMidi() const override                              { return false; }
    bool isMidiEffect() const override                              { return false; }
    double getTailLengthSeconds() const override                    { return 0.0; }
    int getNumPrograms() override                                   { return 1; }
    int getCurrentProgram() override                                { return 0; }
    void setCurrentProgram (int) override                           {}
    const juce::String getProgramName (int) override                { return {}; }
    void changeProgramName (int, const juce::String&) override      {}

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override                                {}
    void reset() override                                           {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    /** The host's own bypass: the input, delayed as the chain delays it, so that bypassing in
        the host moves nothing in time. The crossfade and the chain stay as they are. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The state tree: one element named after the product with one attribute per parameter
        (its normalised value) and "Version". */
    std::unique_ptr<juce::XmlElement> buildStateTree();

    /** Applies a state tree's parameter attributes; with `honourLocks`, the power switch and
        the parameter-locked parameters are left alone. Returns false, changing nothing, when
        the tree is missing or belongs to another product. */
    bool loadStateTree (const juce::XmlElement* tree, bool honourLocks);

    /** Makes the file the current preset and applies its state tree with locks honoured.
        Returns whether the file held a state tree of this product. */
    bool loadPresetFile (const juce::String& path);

    /** Writes the state tree to the file (creating missing folders) and, when that worked,
        makes it the current preset. */
    bool savePresetFile (const juce::File& file);

    /** The state tree as a complete XML document, the text a preset file holds (clipboard
        copy). */
    juce::String getStateText();

    /** Applies a state document with locks ignored (clipboard paste); text that is not a state
        tree of this product changes nothing. */
    bool loadStateText (const juce::String& text);

    /** Starts a two-second crossfade into (true) or out of (false) bypass. Every switch
        restarts the crossfade from the full processed or full dry signal. */
    virtual void setBypassed (bool shouldBeBypassed);

    bool isBypassRequested() const noexcept     { return bypassRequested; }
    bool isBypassComplete() const noexcept      { return bypassComplete; }
    double getCurrentSampleRate() const noexcept { return currentSampleRate; }
    int getPreparedBlockSize() const noexcept   { return preparedBlockSize; }

    /** The preset file last loaded or saved, and the names of the random-locked and
        parameter-locked parameters. The window changes them on the message thread while the
        host saves and restores state on threads of its own, hence copies in and out. */
    TorvexGuardedValue<juce::String> currentPreset;
    TorvexGuardedValue<juce::StringArray> randomLockList;
    TorvexGuardedValue<juce::StringArray> parameterLockList;

    double windowScale = 1.0;

    /** Set by every parameter change on any thread, taken by the audio thread. */
    std::atomic<bool> parametersChanged { false };

protected:
    /** The chain's delay in whole samples (at most TorvexDryDelay::maxLength), the same at every
        sample rate: reported to the host as the latency and applied to the dry input. Call it
        from the product's constructor. */
    void setChainLatency (int numSamples);

    /** Names the product's power switch, which loading a preset never changes: a preset must
        not switch the plug-in off. Call it once the parameter exists. */
    void setPowerSwitch (juce::AudioProcessorParameter& parameter) noexcept   { powerSwitch = &parameter; }

    /** Called at the end of every preset file load, whether or not the file held a state. */
    virtual void presetFileLoaded() {}

    /** Turns parameter values into the chain's targets; runs on the audio thread at the start
        of a block after any parameter change, and from prepareToPlay. */
    virtual void applyParameters() = 0;

    /** Prepares the product's chain for a new sample rate (before applyParameters). */
    virtual void prepareChain (double sampleRate) = 0;

    /** The product's signal chain on two channels of n samples, in place. */
    virtual void processChainStages (float* left, float* right, int numSamples) = 0;

    /** Called once per host block before the chain runs on it (in one or more pieces). */
    virtual void beginChainBlock() {}

private:
    /** A linear gain ramp of two seconds (at the prepared rate) for the bypass crossfade. */
    struct Fader
    {
        bool isMoving() const noexcept { return fadesOut ? gain > 0.0 : gain < 1.0; }
        void apply (float* left, float* right, int numSamples) noexcept;

        double step = 1.0 / 441.0;
        double gain;
        bool fadesOut;
    };

    enum class CrossfadeMode { skipChain, fading, completeBypass, processedOnly };

    void ensureWorkBuffers (int numSamples);
    CrossfadeMode chooseCrossfadeMode() const noexcept;
    bool clearUnusedOutputs (juce::AudioBuffer<float>& buffer);
    void processInPieces (juce::AudioBuffer<float>& buffer, CrossfadeMode mode) noexcept;
    void processChainPiece (float* left, float* right, int numSamples, CrossfadeMode mode) noexcept;

    bool bypassRequested = false;
    bool bypassed = false;
    bool bypassComplete = false;
    Fader wetFadeIn  { 1.0 / 441.0, 1.0, false };
    Fader dryFadeIn  { 1.0 / 441.0, 1.0, false };
    Fader wetFadeOut { 1.0 / 441.0, 0.0, true };
    Fader dryFadeOut { 1.0 / 441.0, 0.0, true };

    juce::AudioProcessorParameter* powerSwitch = nullptr;

    double currentSampleRate = 44100.0;
    int preparedBlockSize = 256;
    juce::AudioBuffer<float> monoBuffer;
    juce::AudioBuffer<float> dryBuffer;
    TorvexDryDelay dryDelay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvexProcessor)
};

} // namespace VennacordeTorvex
