/*
 * Runs the shared processor: each host block applies pending parameter changes, picks one
 * crossfade mode and walks the buffer in pieces no longer than the work buffers. Each piece feeds
 * the dry delay, runs the product's chain and then, by mode, outputs the processed signal, a faded
 * mix of processed and delayed dry, or the delayed dry alone. setBypassed only resets fader gains
 * and flags, which chooseCrossfadeMode reads at the next block. Only prepareToPlay sets the
 * faders' two-second step from the sample rate.
 */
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
    // Mono in to mono or stereo out, or stereo in to stereo out; a stereo input into a mono output
    // is refused.
    return (ins == 1 && outs == 1) || (ins == 1 && outs == 2) || (ins == 2 && outs == 2);
}

void TorvexProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A host that reports no rate or block size gets 44100 Hz and 256 samples, the values the
    // members start with.
    currentSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    preparedBlockSize = samplesPerBlock > 0 ? samplesPerBlock : 256;

    ensureWorkBuffers (preparedBlockSize);

    // Gains move between 0 and 1 in 2 × rate steps, so each fade lasts two seconds: at 48000 Hz
    // the step is 1/96000 and a fade takes 96000 samples.
    const auto step = (double) (1.0f / (2.0f * (float) currentSampleRate));

    for (auto* fader : { &wetFadeIn, &dryFadeIn, &wetFadeOut, &dryFadeOut })
    {
        fader->step = step;
        // Every fader is put at rest, outgoing at 0 and incoming at 1, so a crossfade under way
        // ends at once instead of resuming.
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
    // Buffers only grow and hold twice the requested length: preparing 256 gives 512 samples, and
    // a later prepare of 400 keeps 512 because 512 is not less than 400.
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
    // Stored even when it matches the current state, so isBypassRequested reflects the latest
    // call.
    bypassRequested = shouldBeBypassed;

    if (shouldBeBypassed == bypassed)
        return;

    bypassed = shouldBeBypassed;
    // Cleared so the next block chooses fading again instead of skipping the chain.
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

void TorvexProcessor::setChainLatency (int numSamples)
{
    jassert (numSamples >= 0 && numSamples <= TorvexDryDelay::maxLength);
    dryDelay.setLength (numSamples);
    // The host is told the length the delay reports back, not the requested number.
    setLatencySamples (dryDelay.getLength());
}

//==============================================================================
bool TorvexProcessor::clearUnusedOutputs (juce::AudioBuffer<float>& buffer)
{
    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();

    // Starts at channel 1 for a mono input, so the second output of mono-to-stereo is silenced
    // here and later filled with the right result; channels beyond two stay silent.
    for (auto channel = juce::jmin (ins, 2); channel < outs; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    return (ins == 2 && outs == 2) || (ins == 1 && (outs == 1 || outs == 2));
}

void TorvexProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto supported = clearUnusedOutputs (buffer);

    // exchange reads and clears the flag in one step; a change arriving afterwards sets it again
    // and is applied next block. This runs even for an unsupported layout.
    if (parametersChanged.exchange (false))
        applyParameters();

    if (! supported)
        return;

    // The crossfade's course is decided once per host block, so a block longer than the work
    // buffers can be processed in pieces with exactly the samples of one long block.
    const auto mode = chooseCrossfadeMode();

    if (mode != CrossfadeMode::skipChain && buffer.getNumSamples() > 0)
        beginChainBlock();

    processInPieces (buffer, mode);

    // The first block that finds the faders at rest in bypass still runs the chain but outputs the
    // delayed dry; later blocks skip the chain until setBypassed clears the flag.
    if (mode == CrossfadeMode::completeBypass)
        bypassComplete = true;
}

void TorvexProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (clearUnusedOutputs (buffer))
        processInPieces (buffer, CrossfadeMode::skipChain);
}

void TorvexProcessor::processInPieces (juce::AudioBuffer<float>& buffer, CrossfadeMode mode) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto stereo = getTotalNumInputChannels() == 2;
    const auto outs = getTotalNumOutputChannels();
    // With 512-sample work buffers, a 1200-sample host block runs as pieces of 512, 512 and 176.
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
            // Mono input is duplicated so the chain always sees two channels; output 0 then takes
            // the left result and a stereo output's channel 1 the right.
            monoBuffer.copyFrom (0, 0, buffer, 0, start, length);
            monoBuffer.copyFrom (1, 0, buffer, 0, start, length);
            processChainPiece (monoBuffer.getWritePointer (0), monoBuffer.getWritePointer (1), length, mode);

            for (int channel = 0; channel < outs; ++channel)
                buffer.copyFrom (channel, start, monoBuffer, channel, 0, length);
        }
    }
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

    // The dry input is delayed as much as the chain delays the processed signal, so the two
    // line up: the crossfade is then a pure change of level (not a comb filter), and bypassing
    // moves nothing in time. The delay hears every input sample, also when only the processed
    // signal is heard, so that it is ready the moment a crossfade starts.
    switch (mode)
    {
        case CrossfadeMode::skipChain:
            dryDelay.delayInPlace (0, left, numSamples);
            dryDelay.delayInPlace (1, right, numSamples);
            return;

        case CrossfadeMode::fading:
        case CrossfadeMode::completeBypass:
            dryDelay.delayInto (0, left, dryLeft, numSamples);
            dryDelay.delayInto (1, right, dryRight, numSamples);
            break;

        case CrossfadeMode::processedOnly:
            dryDelay.remember (0, left, numSamples);
            dryDelay.remember (1, right, numSamples);
            break;
    }

    processChainStages (left, right, numSamples);

    switch (mode)
    {
        case CrossfadeMode::fading:
        {
            // In bypass the processed signal fades out and the dry in, otherwise the reverse; both
            // move by the same step from complementary starts, so their gains add to one at each
            // sample.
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
            // This overwrites the chain's output, so the chain still advanced over this piece.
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
            // The gain is floored at 0 and lowered once more, settling one step below zero where
            // isMoving turns false; later samples are multiplied by 0.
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
