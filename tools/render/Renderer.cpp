/*
 * Renders an audio file through the EQ processor offline, and also looks up parameters and builds
 * the --list table. renderFile refuses an output that is the input, then opens the input by trying
 * WAV, AIFF and FLAC readers on its content. It then makes a processor, sets a mono or stereo
 * layout and applies the set-up steps in order. Output goes to a hidden temporary file through a
 * writer whose stream is a ForwardingOutputStream, which records write failures in a flag owned by
 * renderFile. After a pre-roll of silence, the input plus its latency tail is processed, the first
 * latency's worth of samples is dropped, and the temporary file is renamed over OUT. findParameter
 * and findClosestParameterName match names and IDs without regard to case, the latter through
 * editDistance.
 */
#include "Renderer.h"

#include "QuillmereEQ.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace QuillmereRender
{

namespace
{
    juce::String quoted (const juce::File& file)
    {
        return "'" + file.getFullPathName() + "'";
    }

    bool isSameFile (const juce::File& a, const juce::File& b)
    {
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::path pathA (a.getFullPathName().toStdString());
        const fs::path pathB (b.getFullPathName().toStdString());

        // equivalent() also catches hard links and symbolic links; it needs both to exist.
        if (fs::exists (pathA, error) && fs::exists (pathB, error))
            return fs::equivalent (pathA, pathB, error);

        // When a file is missing, compares normalised paths instead: weakly_canonical resolves "."
        // and ".." and the part of the path that exists, so "dir/../a.wav" matches "a.wav".
        return fs::weakly_canonical (pathA, error) == fs::weakly_canonical (pathB, error);
    }

    /** Hands the writer's bytes to a stream the renderer keeps, so a failed write is still
        seen after the writer, which owns its stream, has finished the header and gone. */
    class ForwardingOutputStream : public juce::OutputStream
    {
    public:
        // `failedFlag` belongs to renderFile and must outlive this stream, because the writer
        // deletes the stream when it is reset.
        ForwardingOutputStream (juce::FileOutputStream& targetStream, bool& failedFlag)
            : target (targetStream), failed (failedFlag) {}

        void flush() override                                   { target.flush(); }
        bool setPosition (juce::int64 position) override        { return target.setPosition (position); }
        juce::int64 getPosition() override                      { return target.getPosition(); }

        bool write (const void* data, size_t numBytes) override
        {
            const auto ok = target.write (data, numBytes);
            // Sticky: a later successful write never clears an earlier failure.
            failed = failed || ! ok;
            return ok;
        }

    private:
        juce::FileOutputStream& target;
        bool& failed;
    };

    struct OpenedInput
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::AudioFormat* format = nullptr;
    };

    juce::Result openInput (const juce::File& input, juce::OwnedArray<juce::AudioFormat>& formats, OpenedInput& opened)
    {
        if (! input.exists())
            return juce::Result::fail ("cannot read input " + quoted (input) + ": no such file");

        if (input.isDirectory())
            return juce::Result::fail ("cannot read input " + quoted (input) + ": it is a folder");

        {
            // Opening once first gives the system's own reason, such as a permission error,
            // instead of the generic unsupported-format message the format trials would end with.
            juce::FileInputStream probe (input);

            if (probe.failedToOpen())
                return juce::Result::fail ("cannot read input " + quoted (input) + ": " + probe.getStatus().getErrorMessage());
        }

        // The content decides, not the extension.
        for (auto* format : formats)
        {
            // Each format gets its own fresh stream; with the `true` argument, a reader that
            // refuses the content deletes the released stream.
            auto stream = std::make_unique<juce::FileInputStream> (input);

            if (stream->failedToOpen())
                continue;

            // The first format in the caller's order that accepts the content wins.
            if (auto* reader = format->createReaderFor (stream.release(), true))
            {
                opened.reader.reset (reader);
                opened.format = format;
                break;
            }
        }

        // A reader reporting no sample rate or no channels is treated the same as no reader.
        if (opened.reader == nullptr || opened.reader->sampleRate <= 0.0 || opened.reader->numChannels == 0)
            return juce::Result::fail ("unsupported format in " + quoted (input) + ": expected a WAV, AIFF or FLAC file");

        if (opened.reader->numChannels > 2)
            return juce::Result::fail ("input " + quoted (input) + " has " + juce::String (opened.reader->numChannels)
                                       + " channels: only mono and stereo are supported");

        return juce::Result::ok();
    }

    juce::Result applyStep (QuillmereEQ& processor, const SetupStep& step)
    {
        switch (step.kind)
        {
            case SetupStep::Kind::setParameter:
            {
                auto* parameter = findParameter (processor, step.target);

                if (parameter == nullptr)
                {
                    // Suggests the closest name only when one is near enough; otherwise it points
                    // to --list.
                    const auto closest = findClosestParameterName (processor, step.target);
                    return juce::Result::fail ("unknown parameter '" + step.target + "'"
                                               + (closest.isNotEmpty() ? ": did you mean '" + closest + "'?" : " (--list shows them all)"));
                }

                // The value is already normalised from 0 to 1 by the parser.
                parameter->setValueNotifyingHost (step.value);
                return juce::Result::ok();
            }

            case SetupStep::Kind::loadPreset:
            {
                const juce::File file (step.target);

                if (! file.existsAsFile())
                    return juce::Result::fail ("cannot read preset " + quoted (file) + ": no such file");

                processor.loadPresetFile (file.getFullPathName());
                return juce::Result::ok();
            }

            case SetupStep::Kind::loadState:
            {
                const juce::File file (step.target);
                juce::MemoryBlock data;

                // A file that exists but cannot be read fails without a stated reason.
                if (! file.existsAsFile() || ! file.loadFileAsData (data))
                    return juce::Result::fail ("cannot read state " + quoted (file) + (file.existsAsFile() ? "" : ": no such file"));

                processor.setStateInformation (data.getData(), (int) data.getSize());
                return juce::Result::ok();
            }
        }

        // Reached only if `kind` holds a value outside the three enumerators.
        return juce::Result::ok();
    }

    juce::Result setLayout (QuillmereEQ& processor, int numChannels)
    {
        // One bus each way with the same channel set, so the output has as many channels as the
        // input.
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);

        if (! processor.setBusesLayout (layout))
            return juce::Result::fail ("the processor refused the " + set.getDescription() + " layout");

        return juce::Result::ok();
    }
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& nameOrId)
{
    const auto wanted = nameOrId.trim();

    for (auto* parameter : processor.getParameters())
    {
        // Per parameter, the name is tried before the ID; the first match in the processor's order
        // wins.
        if (parameter->getName (1024).equalsIgnoreCase (wanted))
            return parameter;

        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (withId->getParameterID().equalsIgnoreCase (wanted))
                return parameter;
    }

    return nullptr;
}

namespace
{
    /** Edits (insertions, deletions, substitutions and swaps of neighbours) that turn one text
        into the other, ignoring case. */
    int editDistance (const juce::String& first, const juce::String& second)
    {
        // Optimal string alignment on lowercased copies, kept in a flat (length + 1) by (length +
        // 1) table. For example, "gian" and "gain" are 1 apart, by one swap.
        const auto a = first.toLowerCase(), b = second.toLowerCase();
        const auto rows = (size_t) a.length() + 1, columns = (size_t) b.length() + 1;
        std::vector<int> distance (rows * columns);
        const auto at = [&] (size_t i, size_t j) -> int& { return distance[i * columns + j]; };

        // Turning a prefix into the empty text costs one deletion per character, as the first
        // column and row record.
        for (size_t i = 0; i < rows; ++i)
            at (i, 0) = (int) i;

        for (size_t j = 0; j < columns; ++j)
            at (0, j) = (int) j;

        for (size_t i = 1; i < rows; ++i)
        {
            for (size_t j = 1; j < columns; ++j)
            {
                const auto differ = a[(int) i - 1] != b[(int) j - 1] ? 1 : 0;
                // The cheapest of deleting, inserting, or keeping or substituting the current
                // character.
                at (i, j) = std::min ({ at (i - 1, j) + 1, at (i, j - 1) + 1, at (i - 1, j - 1) + differ });

                // Two neighbours swapped count as one edit instead of two substitutions.
                if (i > 1 && j > 1 && a[(int) i - 1] == b[(int) j - 2] && a[(int) i - 2] == b[(int) j - 1])
                    at (i, j) = std::min (at (i, j), at (i - 2, j - 2) + 1);
            }
        }

        return at (rows - 1, columns - 1);
    }

    /** What a normalised value means in the parameter's own unit. */
    juce::String describeValue (const ParameterInfo& info, const juce::RangedAudioParameter& parameter, float normalised)
    {
        using Unit = ParameterInfo::Unit;

        // The band parameters show normalised numbers to the user; here their plain values help.
        if (info.texts != ParameterInfo::Texts::normalised || info.unit == Unit::none)
            return parameter.getText (normalised, 64);

        // The plain value in the parameter's own range, before conversion to the display unit.
        const auto plain = parameter.convertFrom0to1 (normalised);

        if (info.unit == Unit::gainFactor)
        {
            const auto decibels = 20.0f * std::log10 (plain);
            // For example, a factor of 2 is about +6.0 dB. Anything within 0.05 dB of zero prints
            // as "0.0 dB", so no "-0.0" appears.
            return (decibels >= 0.05f ? "+" : "") + juce::String (std::abs (decibels) < 0.05f ? 0.0f : decibels, 1) + " dB";
        }

        if (info.unit == Unit::hertz)
            return plain >= 1000.0f ? juce::String (plain / 1000.0f, 2) + " kHz" : juce::String (plain, 1) + " Hz";

        // Reached for every unit other than none, gain factor and hertz.
        return "Q " + juce::String (plain, 2);
    }
}

juce::String findClosestParameterName (juce::AudioProcessor& processor, const juce::String& text)
{
    const auto wanted = text.trim();
    juce::String closest;
    // A match must be within max(2, length / 3) edits: "frequency", 9 characters, accepts up to 3.
    auto closestDistance = juce::jmax (2, wanted.length() / 3) + 1;

    for (auto* parameter : processor.getParameters())
    {
        const auto name = parameter->getName (1024);
        auto distance = editDistance (wanted, name);

        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            distance = juce::jmin (distance, editDistance (wanted, withId->getParameterID()));

        // Strictly less, so on a tie the earlier parameter is kept.
        if (distance < closestDistance)
        {
            closest = name;
            closestDistance = distance;
        }
    }

    return closest;
}

juce::String describeParameters()
{
    // A throwaway processor, used only for its parameters' ranges, defaults and texts.
    QuillmereEQ processor (QuillmereEQ::StartupServices::skip);
    juce::String table;

    const auto row = [&table] (const juce::StringArray& cells)
    {
        // Column widths fit the longest ID, name and value.
        constexpr int widths[] = { 15, 18, 22, 12, 12 };

        // Five widths for six cells: the last cell is never padded, so rows carry no trailing
        // spaces.
        for (int i = 0; i < cells.size(); ++i)
            table << (i < cells.size() - 1 ? cells[i].paddedRight (' ', widths[i]) : cells[i]);

        table << "\n";
    };

    row ({ "ID", "Name", "Default", "0", "0.5", "1" });

    for (const auto& info : parameterTable)
    {
        const auto& parameter = processor.parameterFor (info.id);
        const auto defaultValue = parameter.getDefaultValue();

        // The default is shown both as the raw normalised number and as what it means.
        row ({ info.idString,
               "\"" + juce::String (info.name) + "\"",
               juce::String (defaultValue) + " (" + describeValue (info, parameter, defaultValue) + ")",
               describeValue (info, parameter, 0.0f),
               describeValue (info, parameter, 0.5f),
               describeValue (info, parameter, 1.0f) });
    }

    table << "\n\"" << getParameterInfo (ParameterId::bypass).name << "\" is the power switch: on processes, off passes the input through unchanged.\n";
    return table;
}

int getPreRollLength (double sampleRate, int blockSize) noexcept
{
    // The band ramps last 10 ms at the file's rate, the switch and output ramps 441 samples.
    const auto longestRamp = juce::jmax (441, (int) std::floor (0.01 * sampleRate));
    // Rounds (longestRamp + 1) up to whole blocks. At 48000 Hz the ramp is 480 samples, so with
    // 512-sample blocks 481 fits in 1 block (512 samples), and with 64-sample blocks it takes 8
    // blocks, also 512 samples.
    const auto blocks = (longestRamp + 1 + blockSize - 1) / blockSize;
    return blocks * blockSize;
}

juce::Result renderFile (const RenderOptions& options, const ProgressCallback& progress)
{
    const auto& input = options.input;
    const auto& output = options.output;

    // Checked before anything is opened, so the input is never overwritten.
    if (isSameFile (input, output))
        return juce::Result::fail ("output " + quoted (output) + " is the input file");

    // This order decides which reader is tried first in openInput.
    juce::OwnedArray<juce::AudioFormat> formats;
    formats.add (new juce::WavAudioFormat());
    formats.add (new juce::AiffAudioFormat());
    formats.add (new juce::FlacAudioFormat());

    OpenedInput opened;

    if (auto result = openInput (input, formats, opened); result.failed())
        return result;

    auto& reader = *opened.reader;
    const auto numChannels = (int) reader.numChannels;
    const auto sampleRate = reader.sampleRate;
    const auto blockSize = options.blockSize;

    auto processor = std::make_unique<QuillmereEQ> (QuillmereEQ::StartupServices::skip);

    if (auto result = setLayout (*processor, numChannels); result.failed())
        return result;

    // The steps apply in command-line order, so a later step overrides an earlier one; the first
    // failing step ends the render.
    for (const auto& step : options.steps)
        if (auto result = applyStep (*processor, step); result.failed())
            return result;

    // Output: a hidden temporary file beside OUT, renamed over it at the very end. Every early
    // return deletes it again.
    if (output.isDirectory())
        return juce::Result::fail ("cannot write output " + quoted (output) + ": it is a folder");

    if (! output.getParentDirectory().isDirectory())
        return juce::Result::fail ("cannot write output " + quoted (output) + ": its folder does not exist");

    const juce::TemporaryFile temporary (output, juce::TemporaryFile::useHiddenFile);
    const auto writeError = [&output] (const juce::String& reason)
    {
        return juce::Result::fail ("cannot write output " + quoted (output) + ": " + reason);
    };

    {
        juce::FileOutputStream fileStream (temporary.getFile());

        if (fileStream.failedToOpen())
            return writeError (fileStream.getStatus().getErrorMessage());

        auto writeFailed = false;
        // Held in a unique_ptr until a writer takes it, so it is freed if no writer can be made.
        auto forwarding = std::make_unique<ForwardingOutputStream> (fileStream, writeFailed);
        const auto bitsPerSample = (int) reader.bitsPerSample;
        // The same format, sample rate and bit depth as the input. fileStream is declared before
        // the writer, so it outlives it and can receive the header the writer completes as it
        // goes.
        std::unique_ptr<juce::AudioFormatWriter> writer (opened.format->createWriterFor (forwarding.get(), sampleRate,
                                                                                         (unsigned int) numChannels,
                                                                                         bitsPerSample, {}, 5));

        if (writer == nullptr)
            return juce::Result::fail ("cannot write " + opened.format->getFormatName() + " with " + juce::String (bitsPerSample)
                                       + " bits per sample at " + juce::String (sampleRate) + " Hz");

        forwarding.release(); // the writer owns it now

        // Seeded after the set-up steps and before preparing, which draws the drift's rates.
        processor->getChain().seedRandomSources (options.seed);
        // Prepared at the file's own rate and the requested block size, which every later
        // processBlock call stays within.
        processor->prepareToPlay (sampleRate, blockSize);

        // Sized for the largest block; the last block shrinks it.
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;

        // Silence first, so the ramps from the processor's start values have settled; a
        // requested bypass also gets to finish its two-second crossfade, so the file comes out
        // dry as it would from a host that has been running for a while.
        for (int done = 0, preRoll = getPreRollLength (sampleRate, blockSize);
             done < preRoll || (processor->isBypassRequested() && ! processor->isBypassComplete());
             done += blockSize)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
        }

        const auto totalLength = reader.lengthInSamples;

        // The processor delays everything by its latency: the first that many samples out are
        // dropped and as many of silence are run through after the input, so the file lines up
        // with its input as a host's delay compensation would have it.
        auto latencyToDrop = processor->getLatencySamples();
        // For example, 1000 samples with 64 of latency and 512-sample blocks are processed as 512,
        // 512 and 40 samples. The first block writes 448, and the third reads nothing from the
        // input, giving 1000 samples out.
        const auto processedLength = totalLength + latencyToDrop;

        for (juce::int64 position = 0; position < processedLength;)
        {
            const auto length = (int) juce::jmin ((juce::int64) blockSize, processedLength - position);
            // Negative once past the input's end, so it is clamped to 0 and the block is pure
            // silence.
            const auto fromInput = (int) juce::jlimit ((juce::int64) 0, (juce::int64) length, totalLength - position);
            // Keeps the allocated memory when the last block is shorter.
            buffer.setSize (numChannels, length, false, false, true);
            buffer.clear();

            if (fromInput > 0 && ! reader.read (buffer.getArrayOfWritePointers(), numChannels, position, fromInput))
                return juce::Result::fail ("cannot read input " + quoted (input) + ": read error");

            processor->processBlock (buffer, midi);

            // Latency longer than one block is dropped over several blocks.
            const auto dropped = juce::jmin (latencyToDrop, length);
            latencyToDrop -= dropped;

            // The flag also catches a failed write that the writer itself did not report.
            if (length > dropped && (! writer->writeFromAudioSampleBuffer (buffer, dropped, length - dropped) || writeFailed))
                return writeError (fileStream.getStatus().failed() ? fileStream.getStatus().getErrorMessage() : "write error");

            position += length;

            if (progress != nullptr)
                progress (juce::jmin (position, totalLength), totalLength, sampleRate);
        }

        // The writer completes the header when it goes.
        writer.reset();
        // Flushed before the status is checked, so buffered bytes that fail to write are still
        // caught.
        fileStream.flush();

        if (writeFailed || fileStream.getStatus().failed())
            return writeError (fileStream.getStatus().failed() ? fileStream.getStatus().getErrorMessage() : "write error");
    }

    // Runs after fileStream is closed at the end of the block above. Because the temporary file
    // lies in OUT's folder, on POSIX the rename replaces an existing OUT in one step.
    if (std::rename (temporary.getFile().getFullPathName().toRawUTF8(), output.getFullPathName().toRawUTF8()) != 0)
        return writeError (std::strerror (errno));

    return juce::Result::ok();
}

} // namespace QuillmereRender
