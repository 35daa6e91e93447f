/*
 * Builds, writes and reads back the audio files the render tests use. makeSignal produces a fixed
 * multi-channel buffer, writeAudioFile encodes it in the format makeFormat picks, and
 * readAudioFile decodes a file by offering it to the WAV, AIFF and FLAC readers in turn and
 * keeping the first that accepts it. Tests write an input with writeAudioFile, render it, and
 * compare input and output through readAudioFile.
 */
#include "RenderTestFiles.h"

namespace RenderTest
{

juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> signal (numChannels, numSamples);
    // The fixed seed makes the noise, and so every file written from the same arguments, identical
    // on every run, which the sample-exact comparisons rely on.
    juce::Random random (1234);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // Each channel gets its own tone, so a swapped or copied channel shows up: channel 0 at
        // 220 + 37 = 257 Hz, channel 1 at 440 + 37 = 477 Hz. The peak stays at or below 0.3 + 0.05
        // = 0.35.
        const auto frequency = 220.0 * (channel + 1) + 37.0;

        for (int i = 0; i < numSamples; ++i)
            signal.setSample (channel, i, (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate)
                                                   + 0.05 * (random.nextDouble() * 2.0 - 1.0)));
    }

    return signal;
}

static std::unique_ptr<juce::AudioFormat> makeFormat (Format format)
{
    switch (format)
    {
        case Format::wav:   return std::make_unique<juce::WavAudioFormat>();
        case Format::aiff:  return std::make_unique<juce::AiffAudioFormat>();
        case Format::flac:  return std::make_unique<juce::FlacAudioFormat>();
    }

    return {};
}

bool writeAudioFile (const juce::File& file, Format format, const juce::AudioBuffer<float>& signal,
                     double sampleRate, int bitsPerSample)
{
    // FileOutputStream appends to an existing file rather than truncating it, so any earlier file
    // is deleted first.
    file.deleteFile();
    auto audioFormat = makeFormat (format);
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (stream->failedToOpen())
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (audioFormat->createWriterFor (stream.get(), sampleRate,
                                                                                   (unsigned int) signal.getNumChannels(),
                                                                                   bitsPerSample, {}, 0));

    if (writer == nullptr)
        return false;

    // The writer now owns the stream and deletes it along with itself. Releasing it only after the
    // null check means a failed createWriterFor leaves the stream with the unique_ptr, which still
    // frees it.
    stream.release();
    return writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());
}

AudioFileContents readAudioFile (const juce::File& file)
{
    AudioFileContents contents;
    juce::OwnedArray<juce::AudioFormat> formats;
    formats.add (new juce::WavAudioFormat());
    formats.add (new juce::AiffAudioFormat());
    formats.add (new juce::FlacAudioFormat());

    for (auto* format : formats)
    {
        // The true flag makes the reader own the new stream, or delete it if opening fails. Each
        // format therefore gets a fresh stream positioned at the start, and nothing is left to
        // free here.
        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (new juce::FileInputStream (file), true));

        if (reader == nullptr)
            continue;

        contents.formatName = format->getFormatName();
        contents.sampleRate = reader->sampleRate;
        contents.bitsPerSample = (int) reader->bitsPerSample;
        contents.floatingPoint = reader->usesFloatingPointData;
        // Channel count and length come from the file's header, and the whole file is read into
        // one float buffer whatever depth it was stored at.
        contents.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (contents.samples.getArrayOfWritePointers(), (int) reader->numChannels, 0, (int) reader->lengthInSamples);
        // Stops at the first format that accepts the file, so the WAV, AIFF, FLAC order decides
        // the reported name. If none accepts it, contents keeps its defaults and formatName stays
        // empty.
        break;
    }

    return contents;
}

} // namespace RenderTest
