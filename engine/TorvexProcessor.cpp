#include "TorvexProcessor.h"

namespace VennacordeTorvex
{

TorvexProcessor::TorvexProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // Work buffers exist from the start, so even a host that processes before preparing
    // never makes the audio thread allocate.
    ensureWorkBuffers (preparedBlockSize);
}

TorvexProcessor::~TorvexProcessor() = default;

bool TorvexProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.inputBuses.isEmpty() || layouts.outputBuses.isEmpty())
        return false;

    const auto ins = layouts.getMainInputChannels();
    const auto outs = layouts.getMainOutputChannels();
    return (ins == 1 && outs == 1) || (ins == 1 && outs == 2) || (ins == 2 && outs == 2);
}

void TorvexProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    currentSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    preparedBlockSize = samplesPerBlock > 0 ? samplesPerBlock : 256;

    ensureWorkBuffers (preparedBlockSize);

    const auto step = (double) (1.0f / (2.0f * (float) currentSampleRate));

    for (auto* fader : { &wetFadeIn, &dryFadeIn, &wetFadeOut, &dryFadeOut })
    {
        fader->step = step;
        fader->gain = fader->fadesOut ? 0.0 : 1.0;
    }

    prepareChain (currentSampleRate);

    // Taken before the values are read, so a change that arrives meanwhile is not lost.
    parametersChanged.store (false);
    applyParameters();
    reset();
}

void TorvexProcessor::ensureWorkBuffers (int numSamples)
{
    if (dryBuffer.getNumSamples() < numSamples)
    {
        monoBuffer.setSize (2, 2 * numSamples);
        dryBuffer.setSize (2, 2 * numSamples);
        monoBuffer.clear();
        dryBuffer.clear();
    }
}

void TorvexProcessor::setBypassed (bool shouldBeBypassed)
{
    bypassRequested = shouldBeBypassed;

    if (shouldBeBypassed == bypassed)
        return;

    bypassed = shouldBeBypassed;
    bypassComplete = false;

    if (shouldBeBypassed)
    {
        wetFadeOut.gain = 1.0;
        dryFadeIn.gain = 0.0;
    }
    else
    {
        wetFadeIn.gain = 0.0;
        dryFadeOut.gain = 1.0;
    }
}

//==============================================================================
void TorvexProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();

    for (auto channel = juce::jmin (ins, 2); channel < outs; ++channel)
        buffer.clear (channel, 0, numSamples);

    if (parametersChanged.exchange (false))
        applyParameters();

    const auto stereo = (ins == 2 && outs == 2);
    const auto mono = (ins == 1 && (outs == 1 || outs == 2));

    if (! (stereo || mono))
        return;

    // The crossfade's course is decided once per host block, so a block longer than the work
    // buffers can be processed in pieces with exactly the samples of one long block.
    const auto mode = chooseCrossfadeMode();

    if (mode == CrossfadeMode::skipChain)
    {
        dryBuffer.clear();

        if (mono && outs == 2)
            buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

        return;
    }

    if (numSamples > 0)
        beginChainBlock();

    const auto pieceLength = dryBuffer.getNumSamples();

    for (int start = 0; start < numSamples; start += pieceLength)
    {
        const auto length = juce::jmin (pieceLength, numSamples - start);

        if (stereo)
        {
            processChainPiece (buffer.getWritePointer (0, start), buffer.getWritePointer (1, start), length, mode);
        }
        else
        {
            monoBuffer.copyFrom (0, 0, buffer, 0, start, length);
            monoBuffer.copyFrom (1, 0, buffer, 0, start, length);
            processChainPiece (monoBuffer.getWritePointer (0), monoBuffer.getWritePointer (1), length, mode);

            for (int channel = 0; channel < outs; ++channel)
                buffer.copyFrom (channel, start, monoBuffer, channel, 0, length);
        }
    }

    if (mode == CrossfadeMode::completeBypass)
        bypassComplete = true;
}

TorvexProcessor::CrossfadeMode TorvexProcessor::chooseCrossfadeMode() const noexcept
{
    if (bypassComplete)
        return CrossfadeMode::skipChain;

    if (bypassed)
        return (wetFadeOut.isMoving() || dryFadeIn.isMoving()) ? CrossfadeMode::fading : CrossfadeMode::completeBypass;

    return (wetFadeIn.isMoving() || dryFadeOut.isMoving()) ? CrossfadeMode::fading : CrossfadeMode::processedOnly;
}

void TorvexProcessor::processChainPiece (float* left, float* right, int numSamples, CrossfadeMode mode) noexcept
{
    auto* dryLeft = dryBuffer.getWritePointer (0);
    auto* dryRight = dryBuffer.getWritePointer (1);

    // Only a crossfade or a bypass that completes in this piece needs the dry input.
    if (mode == CrossfadeMode::fading || mode == CrossfadeMode::completeBypass)
    {
        std::copy (left, left + numSamples, dryLeft);
        std::copy (right, right + numSamples, dryRight);
    }

    processChainStages (left, right, numSamples);

    switch (mode)
    {
        case CrossfadeMode::fading:
        {
            auto& wet = bypassed ? wetFadeOut : wetFadeIn;
            auto& dry = bypassed ? dryFadeIn : dryFadeOut;
            wet.apply (left, right, numSamples);
            dry.apply (dryLeft, dryRight, numSamples);

            for (int i = 0; i < numSamples; ++i)
            {
                left[i] += dryLeft[i];
                right[i] += dryRight[i];
            }

            break;
        }

        case CrossfadeMode::completeBypass:
            std::copy (dryLeft, dryLeft + numSamples, left);
            std::copy (dryRight, dryRight + numSamples, right);
            break;

        case CrossfadeMode::processedOnly:
        case CrossfadeMode::skipChain:
            break;
    }
}

void TorvexProcessor::Fader::apply (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        if (fadesOut)
        {
            const auto g = juce::jmax (0.0, gain);
            left[i] = (float) (left[i] * g);
            right[i] = (float) (right[i] * g);
            gain = g - step;
        }
        else if (gain < 1.0)
        {
            left[i] = (float) (left[i] * gain);
            right[i] = (float) (right[i] * gain);
            gain += step;
        }
    }
}

} // namespace VennacordeTorvex
