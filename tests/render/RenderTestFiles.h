#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace RenderTest
{

enum class Format { wav, aiff, flac };

/** A test signal: a different tone and a little noise per channel, well below full scale. */
juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples, double sampleRate);

/** Writes `signal` as a file of the given format and bit depth; returns false on failure. */
bool writeAudioFile (const juce::File& file, Format format, const juce::AudioBuffer<float>& signal,
                     double sampleRate, int bitsPerSample);

struct AudioFileContents
{
    juce::String formatName;    // empty when no WAV, AIFF or FLAC reader took the file
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
};

/** Reads a file by its content (the extension is ignored). */
AudioFileContents readAudioFile (const juce::File& file);

} // namespace RenderTest
