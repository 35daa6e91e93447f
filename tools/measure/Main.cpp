/*
 * Command-line front end for the level measures: the first argument picks one of three commands,
 * and the exit code is 0 on success, 1 on a failed measurement or any departure, and 2 on a usage
 * error. Files are read whole through JUCE's basic formats into FileLevels, and measureChange
 * subtracts an input's levels from an output's after checking that both share rate and channel
 * count. The table command measures the two reference files once, then each preset's two renders
 * against them, collecting every problem as a departure line rather than stopping at the first.
 */
#include "PresetMoves.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <iostream>

using namespace QuillmereMeasure;

namespace
{
    // Printed to standard output for --help or -h, otherwise to standard error.
    const char* usage =
        "Usage:\n"
        "  quillmere-measure pink-noise OUT.wav\n"
        "      writes the reference pink noise: 10 s, stereo, 48 kHz, peaks at -12 dBFS, 32-bit float\n"
        "  quillmere-measure compare IN OUT\n"
        "      the change from IN to OUT per octave band and in loudness (K-weighted, BS.1770), in dB\n"
        "  quillmere-measure table MOVES FOLDER\n"
        "      measures every preset listed in MOVES (resources/presets/factory-moves.txt) from\n"
        "      FOLDER/pink.wav to FOLDER/NAME.pink.wav and from FOLDER/demo.wav to\n"
        "      FOLDER/NAME.demo.wav, prints the table as Markdown and, on standard error, every\n"
        "      departure from the intended moves; exits with 1 when there is one\n";

    /** A file's levels, with its rate and channels so that two files can be checked to match. */
    struct FileLevels
    {
        Levels levels;
        double sampleRate = 0.0;
        int numChannels = 0;
    };

    // Decodes the whole file into one float buffer and measures it; on failure returns nothing and
    // leaves the reason in error. The sample count is cast to int for the buffer size.
    std::optional<FileLevels> measureFile (const juce::File& file, juce::String& error)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        if (reader == nullptr)
        {
            error = "cannot read " + file.getFullPathName();
            return std::nullopt;
        }

        juce::AudioBuffer<float> samples ((int) reader->numChannels, (int) reader->lengthInSamples);
        // Reads every channel from sample 0; the two true flags ask for both left and right
        // channels.
        reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
        return FileLevels { measureLevels (samples, reader->sampleRate), reader->sampleRate, samples.getNumChannels() };
    }

    /** What turned `input` into the file `output`. */
    std::optional<Levels> measureChange (const FileLevels& input, const juce::File& output, juce::String& error)
    {
        const auto after = measureFile (output, error);

        if (! after)
            return std::nullopt;

        // Rates must match exactly because the band and K-weighting measures depend on the rate; a
        // mismatch is reported like a read failure.
        if (after->sampleRate != input.sampleRate || after->numChannels != input.numChannels)
        {
            error = output.getFullPathName() + " differs from its input in rate or channels";
            return std::nullopt;
        }

        return after->levels - input.levels;
    }

    int writePinkNoise (const juce::File& file)
    {
        // Two channels of 10 * 48000 = 480000 samples.
        const auto noise = makePinkNoise (2, (int) (ReferencePinkNoise::seconds * ReferencePinkNoise::sampleRate),
                                          ReferencePinkNoise::peakDecibels, ReferencePinkNoise::seed);
        // Deleting first matters because FileOutputStream appends to an existing file.
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer;

        if (! stream->failedToOpen())
            writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), ReferencePinkNoise::sampleRate, 2, 32, {}, 0));

        if (writer != nullptr)
            stream.release(); // the writer owns it now

        const auto written = writer != nullptr && writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples());
        writer.reset(); // completes the header

        if (! written)
        {
            std::cerr << "quillmere-measure: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        return 0;
    }

    int compare (const juce::File& input, const juce::File& output)
    {
        juce::String error;
        const auto before = measureFile (input, error);
        // Chains the two reads so the first failure stops the rest and error holds its message.
        const auto change = before ? measureChange (*before, output, error) : std::nullopt;

        if (! change)
        {
            std::cerr << "quillmere-measure: " << error << "\n";
            return 1;
        }

        // One line per band, the band name then its change, followed by the loudness line.
        for (int band = 0; band < numOctaveBands; ++band)
            std::cout << octaveBandNames[(size_t) band] << " " << formatDecibels (change->bands[(size_t) band]) << "\n";

        std::cout << "loudness " << formatDecibels (change->loudness) << "\n";
        return 0;
    }

    int printTable (const juce::File& movesFile, const juce::File& folder)
    {
        std::vector<PresetMoves> presets;

        // A moves file that fails to parse or lists no presets stops the command before any audio
        // is read.
        if (auto parsed = parseMoves (movesFile.loadFileAsString(), presets); parsed.failed() || presets.empty())
        {
            std::cerr << "quillmere-measure: " << movesFile.getFullPathName() << ": "
                      << (parsed.failed() ? parsed.getErrorMessage() : "no presets") << "\n";
            return 1;
        }

        juce::String error;
        // Both references are measured once and reused for every preset.
        const auto pink = measureFile (folder.getChildFile ("pink.wav"), error);
        const auto demo = pink ? measureFile (folder.getChildFile ("demo.wav"), error) : std::nullopt;

        if (! demo)
        {
            std::cerr << "quillmere-measure: " << error << "\n";
            return 1;
        }

        // Fifteen columns: preset, job, intended moves, ten bands and two loudness changes; the
        // rule row right-aligns the numeric ones with ---:.
        juce::StringArray header { "preset", "job", "intended moves" }, rule { "---", "---", "---" };

        for (auto* name : octaveBandNames)
        {
            header.add (name);
            rule.add ("---:");
        }

        header.addArray ({ "loudness, pink", "loudness, demo" });
        rule.addArray ({ "---:", "---:" });

        const auto row = [] (const juce::StringArray& cells) { return "| " + cells.joinIntoString (" | ") + " |\n"; };
        juce::String table = row (header) + row (rule);
        juce::StringArray departures;

        for (const auto& preset : presets)
        {
            // error is shared, so it carries whichever of the two measurements failed; that preset
            // then gets a departure and no table row.
            const auto onPink = measureChange (*pink, folder.getChildFile (preset.name + ".pink.wav"), error);
            const auto onDemo = onPink ? measureChange (*demo, folder.getChildFile (preset.name + ".demo.wav"), error) : std::nullopt;

            if (! onDemo)
            {
                departures.add (preset.name + ": " + error);
                continue;
            }

            departures.addArray (findDepartures (preset, *onPink, onDemo));

            juce::StringArray cells { preset.name, preset.job, describeMoves (preset) };

            // The ten band columns come from the pink render; the demo render contributes only its
            // loudness column.
            for (auto value : onPink->bands)
                cells.add (formatDecibels (value));

            cells.add (formatDecibels (onPink->loudness));
            cells.add (formatDecibels (onDemo->loudness));
            table << row (cells);
        }

        // A rendered preset that the moves file does not know has no intended moves yet.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.pink.wav"))
        {
            // Strips the nine characters of .pink.wav, so drums.pink.wav gives drums.
            const auto name = file.getFileName().dropLastCharacters (juce::String (".pink.wav").length());

            if (findMoves (presets, name) == nullptr)
                departures.add (name + ": rendered, but " + movesFile.getFileName() + " gives it no intended moves");
        }

        std::cout << table;

        for (const auto& departure : departures)
            std::cerr << departure << "\n";

        // The table is printed in full either way; the exit code alone tells whether anything
        // departed.
        return departures.isEmpty() ? 0 : 1;
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    // Relative paths resolve against the current working directory.
    const auto file = [] (const juce::String& path) { return juce::File::getCurrentWorkingDirectory().getChildFile (path); };
    // With no arguments this is an empty string, which matches no command and falls through to the
    // usage text.
    const auto command = arguments[0];

    if (command == "pink-noise" && arguments.size() == 2)
        return writePinkNoise (file (arguments[1]));

    if (command == "compare" && arguments.size() == 3)
        return compare (file (arguments[1]), file (arguments[2]));

    if (command == "table" && arguments.size() == 3)
        return printTable (file (arguments[1]), file (arguments[2]));

    const auto helpWanted = command == "--help" || command == "-h";
    std::fputs (usage, helpWanted ? stdout : stderr);
    // Exit 2 marks an unknown command or a wrong argument count.
    return helpWanted ? 0 : 2;
}
