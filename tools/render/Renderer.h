#pragma once

#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace QuillmereRender
{

/** Finds a parameter by its name ("Low Gain") or its ID (LowGain), ignoring case. */
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& nameOrId);

/** The name of the parameter whose name or ID is nearest to `text` (a typing slip or two away),
    or an empty string when none is near. */
juce::String findClosestParameterName (juce::AudioProcessor& processor, const juce::String& text);

/** A table of every parameter: its ID, name, built-in default and what the normalised values
    0, 0.5 and 1 mean in plain units (dB, Hz, Q, on/off). */
juce::String describeParameters();

/** Samples of silence processed before the file so that every 10 ms parameter ramp (and the
    441-sample switch ramps) has settled when the first sample of the file arrives. */
int getPreRollLength (double sampleRate, int blockSize) noexcept;

/** Renders `options.input` into `options.output` with a new processor that starts from the
    built-in defaults and runs no start-up services (no settings, no news). The output is written
    to a temporary file beside OUT and renamed over it only when everything succeeded, so OUT
    is never left half-written. `progress` (optional) is called after every block with the
    samples done, the file's length in samples and its sample rate.

    Returns a failed result with a one-line message for every problem: missing or unreadable
    input, an unsupported format, more than two channels, an unknown parameter, OUT equal to
    IN, an unwritable OUT, or a read or write error. */
using ProgressCallback = std::function<void (juce::int64 samplesDone, juce::int64 totalSamples, double sampleRate)>;

juce::Result renderFile (const RenderOptions& options, const ProgressCallback& progress = {});

} // namespace QuillmereRender
