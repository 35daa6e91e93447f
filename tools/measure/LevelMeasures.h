#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace QuillmereMeasure
{

/** Octave bands centred on 1000 * 2^k Hz, from 31.25 Hz to 16 kHz; a band reaches from
    centre / sqrt 2 to centre * sqrt 2, cut at half the sample rate. */
constexpr int numOctaveBands = 10;
constexpr std::array<double, numOctaveBands> octaveBandCentres { 31.25, 62.5, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0 };
constexpr std::array<const char*, numOctaveBands> octaveBandNames { "31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k" };

/** The band index of a name in octaveBandNames, or -1. */
int findOctaveBand (const juce::String& name);

using BandLevels = std::array<double, numOctaveBands>;

/** Integrated loudness in LUFS after ITU-R BS.1770-4: every channel K-weighted (the
    high-frequency shelf and the high-pass of the recommendation, designed for the given rate),
    mean squares over 400 ms blocks starting every 100 ms, summed over the channels with weight
    1, then the blocks below -70 LUFS dropped and of the rest those more than 10 LU below their
    mean. A signal shorter than one block is measured as one block; silence gives -inf. */
double integratedLoudness (const juce::AudioBuffer<float>& signal, double sampleRate);

/** Power per octave band in dB (relative to an arbitrary reference, so only differences
    between two signals at the same rate mean something): a Welch spectrum with Hann windows of
    16384 samples (fewer for a shorter signal) overlapping by half, summed over the channels and
    over the bins whose frequency falls inside each band. */
BandLevels octaveBandLevels (const juce::AudioBuffer<float>& signal, double sampleRate);

/** A signal's levels (octave bands in dB, loudness in LUFS), or the change between two
    signals' levels in dB. */
struct Levels
{
    BandLevels bands {};
    double loudness = 0.0;
};

Levels measureLevels (const juce::AudioBuffer<float>& signal, double sampleRate);

/** The change from `before` to `after` (after minus before), band by band and in loudness. */
Levels operator- (const Levels& after, const Levels& before);

/** Pink noise: white noise through Paul Kellet's refined pinking filter, scaled so that its
    highest peak over all channels sits at the given level in dBFS. The channels are
    independent; the same seed always gives the same samples. */
juce::AudioBuffer<float> makePinkNoise (int numChannels, int numSamples, double peakDecibels, juce::int64 seed);

/** The signal the factory presets are measured on: 10 s of stereo pink noise peaking at
    -12 dBFS (about -26 dBFS RMS, a working level with the soft clipper in its gentle range),
    48 kHz, seed 1. */
struct ReferencePinkNoise
{
    static constexpr double sampleRate = 48000.0;
    static constexpr double seconds = 10.0;
    static constexpr double peakDecibels = -12.0;
    static constexpr juce::int64 seed = 1;
};

} // namespace QuillmereMeasure
