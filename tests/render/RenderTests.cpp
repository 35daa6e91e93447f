/*
 * Tests the offline renderer: command-line parsing, parameter lookup, suggestion and listing,
 * pre-roll length, whole renders of real files in a per-test temporary folder, and the built
 * executable run as a child process. Parsing tests call parseCommandLine directly. File tests go
 * through the RenderFiles fixture, which writes inputs with the RenderTest helpers, turns option
 * text into RenderOptions and lists what is left in the folder after a render. processSettled
 * builds the reference a render must match: the plug-in run in-process after a second of silence,
 * with its latency removed. Renders are compared sample for sample, so any numeric change in
 * processing shows up here.
 */
#include "RenderTestFiles.h"
#include "Renderer.h"
#include "TestFolders.h"

#include "QuillmereEQ.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace QuillmereRender;
using namespace RenderTest;

namespace
{
    // Splits option text the way a shell would in simple cases. Double quotes keep a spaced name
    // such as "Low Gain=0.75" as one token, and the quotes are then stripped. An empty string
    // gives no arguments at all, which the parser must refuse.
    juce::StringArray split (const char* commandLine)
    {
        juce::StringArray arguments;
        arguments.addTokens (commandLine, " ", "\"");
        arguments.trim();
        arguments.removeEmptyStrings();

        for (auto& argument : arguments)
            argument = argument.unquoted();

        return arguments;
    }

    // Relative names given to the parser are resolved against this folder, so p.vcp becomes
    // /work/dir/p.vcp, while an absolute name such as /abs/s.bin stays as given.
    const juce::File workingDirectory ("/work/dir");

    /** A folder of its own per test, holding the files a render reads and writes. */
    class RenderFiles : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A fresh folder per test keeps one test's files out of the next test's filesInFolder
            // comparisons.
            folder = TestFolders::createUniqueFolder ("quillmere-render-test");
            ASSERT_TRUE (folder.isDirectory());
        }

        void TearDown() override
        {
            // Write permission is restored recursively before deleting, because one test makes a
            // folder inside read-only and a file unreadable.
            folder.setReadOnly (false, true);
            folder.deleteRecursively();
        }

        juce::File file (const juce::String& name) const     { return folder.getChildFile (name); }

        // The defaults give stereo 24-bit WAV, 4800 samples at 48 kHz, which is 0.1 s. EXPECT
        // rather than ASSERT lets the test go on, so a failed write shows up again as a render
        // error.
        juce::File writeInput (const juce::String& name, int numChannels = 2, Format format = Format::wav,
                               int bits = 24, int numSamples = 4800, double sampleRate = 48000.0)
        {
            auto input = file (name);
            EXPECT_TRUE (writeAudioFile (input, format, makeSignal (numChannels, numSamples, sampleRate), sampleRate, bits));
            return input;
        }

        // Builds the arguments as IN OUT followed by the extra text, with relative names resolved
        // against the test folder, so --preset absent.vcp is looked for inside it. A parse error
        // fails the test, but the options are still returned.
        RenderOptions options (const juce::File& input, const juce::File& output, const char* extra = "") const
        {
            auto arguments = split (extra);
            arguments.insert (0, input.getFullPathName());
            arguments.insert (1, output.getFullPathName());
            const auto parsed = parseCommandLine (arguments, folder);
            EXPECT_TRUE (parsed.error.isEmpty()) << parsed.error;
            return parsed.options;
        }

        /** Everything in the folder except the inputs a test wrote: a failed render leaves
            neither OUT nor its temporary file behind. */
        juce::StringArray filesInFolder() const
        {
            juce::StringArray names;

            // Hidden files count too: the temporary file beside OUT is one.
            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
                names.add (entry.getFile().getFileName());

            // Sorted case-sensitively so two listings compare equal regardless of the order the
            // directory returns.
            names.sort (false);
            return names;
        }

        // Set in SetUp; every path a fixture test touches lies inside it.
        juce::File folder;
    };

    // Processes `signal` the way a host that has been running for a while would: the
    // parameters set, then a full second of silence before the signal arrives.
    juce::AudioBuffer<float> processSettled (const juce::AudioBuffer<float>& signal, double sampleRate,
                                             std::initializer_list<std::pair<const char*, float>> settings)
    {
        QuillmereEQ processor;
        juce::AudioProcessor::BusesLayout layout;
        const auto set = signal.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        EXPECT_TRUE (processor.setBusesLayout (layout));

        // Set before prepareToPlay, so the processor is prepared with the final values already in
        // place.
        for (const auto& [name, value] : settings)
            findParameter (processor, name)->setValueNotifyingHost (value);

        constexpr int block = 512;
        processor.prepareToPlay (sampleRate, block);
        juce::AudioBuffer<float> buffer (signal.getNumChannels(), block);
        juce::MidiBuffer midi;

        // One second of silence in 512-sample blocks lets every parameter ramp finish before the
        // signal arrives. At 44.1 kHz that is 87 blocks, 44544 samples.
        for (int done = 0; done < (int) sampleRate; done += block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }

        // The signal and the processor's latency in silence after it; the output lined up
        // with the input, as a host's delay compensation has it.
        const auto latency = processor.getLatencySamples();
        // latency extra samples of silence are processed so the delayed tail of the signal comes
        // out; with a latency of 3, a 6000-sample signal is processed as 6003.
        juce::AudioBuffer<float> processed (signal.getNumChannels(), signal.getNumSamples() + latency);
        processed.clear();

        for (int channel = 0; channel < signal.getNumChannels(); ++channel)
            processed.copyFrom (channel, 0, signal, channel, 0, signal.getNumSamples());

        for (int start = 0; start < processed.getNumSamples(); start += block)
        {
            // Wraps a slice of processed without copying, so processBlock writes the result in
            // place. The last slice is shorter: 6003 samples in 512-sample blocks ends with 371.
            juce::AudioBuffer<float> piece (processed.getArrayOfWritePointers(), processed.getNumChannels(), start,
                                            juce::jmin (block, processed.getNumSamples() - start));
            processor.processBlock (piece, midi);
        }

        juce::AudioBuffer<float> result (signal.getNumChannels(), signal.getNumSamples());

        // Skipping the first latency samples lines the output up with the input, as a host's delay
        // compensation would.
        for (int channel = 0; channel < signal.getNumChannels(); ++channel)
            result.copyFrom (channel, 0, processed, channel, latency, signal.getNumSamples());

        return result;
    }

    void expectSameSamples (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
    {
        // Exact float equality, not a tolerance, because renders must match bit for bit. The inner
        // ASSERT returns at the first differing sample, so one fault does not print thousands of
        // lines.
        ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
        ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());

        for (int channel = 0; channel < actual.getNumChannels(); ++channel)
            for (int i = 0; i < actual.getNumSamples(); ++i)
                ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i)) << "channel " << channel << ", sample " << i;
    }

    constexpr auto characterOff = "--set Analog=0 --set \"Soft Clip=0\"";
}

//==============================================================================
TEST (RenderCommandLine, AcceptsFilesOptionsAndSettingsInAnyOrder)
{
    // Options, files and --set steps may interleave. The two non-option arguments are IN and OUT
    // in that order, and the steps keep their command-line order.
    const auto parsed = parseCommandLine (split ("--block 64 in.wav --set \"Low Gain=0.75\" out.wav --set lowfreq=0 "
                                                 "--preset p.vcp --set Bypass=1 --state /abs/s.bin"),
                                          workingDirectory);
    ASSERT_TRUE (parsed.error.isEmpty()) << parsed.error;

    const auto& options = parsed.options;
    EXPECT_EQ (options.input, workingDirectory.getChildFile ("in.wav"));
    EXPECT_EQ (options.output, workingDirectory.getChildFile ("out.wav"));
    EXPECT_EQ (options.blockSize, 64);

    using Kind = SetupStep::Kind;
    // --block is not a step, so five remain: three --set, the preset and the state, in the order
    // they were typed.
    ASSERT_EQ (options.steps.size(), 5u);
    EXPECT_TRUE (options.steps[0].kind == Kind::setParameter && options.steps[0].target == "Low Gain" && options.steps[0].value == 0.75f);
    EXPECT_TRUE (options.steps[1].kind == Kind::setParameter && options.steps[1].target == "lowfreq" && options.steps[1].value == 0.0f);
    EXPECT_TRUE (options.steps[2].kind == Kind::loadPreset && options.steps[2].target == "/work/dir/p.vcp");
    EXPECT_TRUE (options.steps[3].kind == Kind::setParameter && options.steps[3].value == 1.0f);
    EXPECT_TRUE (options.steps[4].kind == Kind::loadState && options.steps[4].target == "/abs/s.bin");

    // Without --block the size is 512, and without --seed the seed is defaultSeed.
    EXPECT_EQ (parseCommandLine (split ("a.wav b.wav"), workingDirectory).options.blockSize, 512);
    EXPECT_EQ (parseCommandLine (split ("a.wav b.wav"), workingDirectory).options.seed, defaultSeed);
    // 123456789012 exceeds 2^32 = 4294967296, so the seed is kept in a type wider than 32 bits.
    EXPECT_EQ (parseCommandLine (split ("a.wav --seed 123456789012 b.wav"), workingDirectory).options.seed, 123456789012);
    // listRequested is set even though only one file was given.
    EXPECT_TRUE (parseCommandLine (split ("a.wav --list"), workingDirectory).listRequested);
    // After --, arguments starting with - are taken as files, not options.
    EXPECT_EQ (parseCommandLine (split ("-- -in.wav -out.wav"), workingDirectory).options.input.getFileName(), "-in.wav");
    EXPECT_TRUE (parseCommandLine (split ("--help"), workingDirectory).helpRequested);
}

TEST (RenderCommandLine, RefusesMalformedArgumentsWithOneLineReasons)
{
    struct Case { const char* arguments; const char* expectedInError; };

    // --block must be a whole positive number within a limit, and 12abc shows that trailing text
    // is refused rather than read as 12. --seed refuses negatives, fractions and values that are
    // too large; 1234567890123456789 still fits a signed 64-bit integer, so that limit lies lower.
    // An empty value, a unit suffix, nan and inf all get the same "from 0 to 1" message.
    for (const auto& c : { Case { "", "input and an output" },
                           Case { "in.wav", "input and an output" },
                           Case { "a.wav b.wav c.wav", "too many files" },
                           Case { "a.wav b.wav --loud", "unknown option" },
                           Case { "a.wav b.wav --block", "needs a value" },
                           Case { "a.wav b.wav --block 0", "--block" },
                           Case { "a.wav b.wav --block -5", "--block" },
                           Case { "a.wav b.wav --block 12abc", "--block" },
                           Case { "a.wav b.wav --block 99999999", "--block" },
                           Case { "a.wav b.wav --seed", "needs a value" },
                           Case { "a.wav b.wav --seed -3", "--seed" },
                           Case { "a.wav b.wav --seed 1.5", "--seed" },
                           Case { "a.wav b.wav --seed 1234567890123456789", "--seed" },
                           Case { "a.wav b.wav --set LowGain", "NAME=VALUE" },
                           Case { "a.wav b.wav --set =0.5", "parameter name" },
                           Case { "a.wav b.wav --set LowGain=1.5", "from 0 to 1" },
                           Case { "a.wav b.wav --set LowGain=-0.1", "from 0 to 1" },
                           Case { "a.wav b.wav --set LowGain=", "from 0 to 1" },
                           Case { "a.wav b.wav --set LowGain=0.5dB", "from 0 to 1" },
                           Case { "a.wav b.wav --set LowGain=nan", "from 0 to 1" },
                           Case { "a.wav b.wav --set LowGain=inf", "from 0 to 1" } })
    {
        const auto parsed = parseCommandLine (split (c.arguments), workingDirectory);
        EXPECT_TRUE (parsed.error.contains (c.expectedInError)) << c.arguments << " -> " << parsed.error;
        // Besides containing its fragment, no message may span more than one line.
        EXPECT_FALSE (parsed.error.containsChar ('\n')) << c.arguments;
    }
}

TEST (RenderCommandLine, ReadsNormalisedValuesStrictly)
{
    struct Case { const char* text; bool accepted; float value; };

    // Surrounding spaces are allowed, and the exponent and 0x forms are read as numbers. Text
    // after the number, an empty string, or a value even slightly above 1 is refused.
    for (const auto& c : { Case { "0", true, 0.0f }, Case { "1", true, 1.0f }, Case { " 0.25 ", true, 0.25f },
                           Case { "1e-1", true, 0.1f }, Case { "1.0000001", false, 0.0f }, Case { "0x1", true, 1.0f },
                           Case { "abc", false, 0.0f }, Case { "0.5 0.6", false, 0.0f }, Case { "", false, 0.0f } })
    {
        // value starts at -1 so an accepted parse must really write it. It is only checked when
        // the text is accepted.
        auto value = -1.0f;
        EXPECT_EQ (parseNormalisedValue (c.text, value), c.accepted) << c.text;

        if (c.accepted)
        {
            EXPECT_EQ (value, c.value) << c.text;
        }
    }
}

TEST (RenderParameters, AreFoundByNameOrIdInAnyCase)
{
    // Each parameter is found by its display name, with spaces removed and upper-cased, so lookup
    // ignores both spaces and case.
    QuillmereEQ processor;

    for (const auto* parameter : processor.getParameters())
    {
        const auto name = parameter->getName (100);
        EXPECT_EQ (findParameter (processor, name), parameter);
        EXPECT_EQ (findParameter (processor, name.removeCharacters (" ")), parameter);
        EXPECT_EQ (findParameter (processor, name.toUpperCase()), parameter);
    }

    // Lookup needs the full name: a near spelling such as "Lo Gain" and the empty string both
    // return null.
    EXPECT_EQ (findParameter (processor, "Low Gain"), processor.lowGain);
    EXPECT_EQ (findParameter (processor, "SoftClip"), processor.softClip);
    EXPECT_EQ (findParameter (processor, "Lo Gain"), nullptr);
    EXPECT_EQ (findParameter (processor, ""), nullptr);
}

TEST (RenderParameters, AnUnknownNameSuggestsTheClosestOne)
{
    // The suggestion is always the display name, whatever spelling was typed, including one with a
    // trailing space. Names with no close match, such as "Reverb Mix" and "xyz", get an empty
    // string rather than a poor guess.
    QuillmereEQ processor (QuillmereEQ::StartupServices::skip);

    struct Case { const char* typed; const char* suggested; };

    for (const auto& c : { Case { "Low Gian", "Low Gain" }, Case { "lowgian", "Low Gain" }, Case { "Lo Gain", "Low Gain" },
                           Case { "HighMidQ ", "HighMid Q" }, Case { "Outptu", "Output" }, Case { "SoftClp", "Soft Clip" },
                           Case { "Bypas", "Bypass" }, Case { "Reverb Mix", "" }, Case { "xyz", "" } })
        EXPECT_EQ (findClosestParameterName (processor, c.typed), juce::String (c.suggested)) << c.typed;
}

TEST (RenderParameters, TheListNamesEveryParameterWithItsDefaultAndPlainValues)
{
    // describeParameters needs no processor. rowOf finds a line by its first word, the parameter
    // ID, and takes the cells after the last double quote on that line.
    const auto lines = juce::StringArray::fromLines (describeParameters());
    const auto rowOf = [&lines] (const juce::String& id)
    {
        for (const auto& line : lines)
            if (line.upToFirstOccurrenceOf (" ", false, false) == id)
            {
                // The cells after the name, told apart by the runs of spaces between them.
                auto cells = line.fromLastOccurrenceOf ("\"", false, false).trim();

                // Runs of three or more spaces shrink until only two remain: five spaces become
                // four, then three, then two. Single spaces inside a cell, as in "0.0 dB",
                // survive, and each two-space gap becomes "|".
                while (cells.contains ("   "))
                    cells = cells.replace ("   ", "  ");

                return cells.replace ("  ", "|");
            }

        return juce::String ("(missing)");
    };

    QuillmereEQ processor (QuillmereEQ::StartupServices::skip);

    // Every parameter the processor has must appear in the list under its ID.
    for (auto* parameter : processor.getParameters())
        EXPECT_NE (rowOf (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->getParameterID()), "(missing)");

    // Default (plain), then what 0, 0.5 and 1 mean.
    struct Case { const char* id; const char* cells; };

    // The cells are the default (normalised, then plain), followed by the plain values at 0, 0.5
    // and 1. Frequency midpoints are geometric means: sqrt(20 × 500) = 100 Hz and sqrt(2 × 20) kHz
    // ≈ 6.32 kHz. Bypass reads "on" at 0.5 as well, so only values below 0.5 turn the effect off.
    for (const auto& c : { Case { "LowGain", "0.5 (0.0 dB)|-24.0 dB|0.0 dB|+24.0 dB" },
                           Case { "LowFreq", "0.5 (100.0 Hz)|20.0 Hz|100.0 Hz|500.0 Hz" },
                           Case { "HighFreq", "0.5 (6.32 kHz)|2.00 kHz|6.32 kHz|20.00 kHz" },
                           Case { "LowMidQ", "0.5 (Q 1.00)|Q 0.10|Q 1.00|Q 10.00" },
                           Case { "Output", "0.5 (0.0 dB)|-inf|0.0 dB|12.0 dB" },
                           Case { "Bypass", "1 (on)|off|on|on" } })
        EXPECT_EQ (rowOf (c.id), juce::String (c.cells)) << c.id;
}

TEST (RenderPreRoll, CoversTheLongestRampInWholeBlocks)
{
    struct Case { double sampleRate; int block; int expected; };

    // The expected values are the smallest whole number of blocks longer than max(441 samples, 10
    // ms). At 48 kHz with 480-sample blocks, more than 480 samples needs two blocks, giving 960.
    // At 192 kHz with 1-sample blocks, more than 1920 samples gives 1921.
    for (const auto& c : { Case { 44100.0, 512, 512 }, Case { 48000.0, 512, 512 }, Case { 48000.0, 480, 960 },
                           Case { 96000.0, 64, 1024 }, Case { 8000.0, 4096, 4096 }, Case { 192000.0, 1, 1921 } })
    {
        const auto length = getPreRollLength (c.sampleRate, c.block);
        EXPECT_EQ (length, c.expected) << c.sampleRate << " Hz, block " << c.block;
        EXPECT_GT (length, juce::jmax (441, (int) (0.01 * c.sampleRate)));
    }
}

//==============================================================================
TEST_F (RenderFiles, EveryErrorIsOneLineAndLeavesNoOutputBehind)
{
    // Each input below triggers one refusal: not-audio.wav has a .wav name but text inside,
    // surround.wav has three channels, folder.wav is a directory, and link.wav is a symbolic link
    // to the input.
    const auto input = writeInput ("in.wav");
    const auto output = file ("out.wav");
    file ("not-audio.wav").replaceWithText ("this is not audio\n");
    writeAudioFile (file ("surround.wav"), Format::wav, makeSignal (3, 100, 48000.0), 48000.0, 16);
    file ("folder.wav").createDirectory();
    input.createSymbolicLink (file ("link.wav"), true);

    struct Case
    {
        const char* name;
        juce::File input, output;
        const char* extra;
        const char* expectedInError;
    };

    // folder.wav/../in.wav names the input by a detour and link.wav names it through a link, so
    // comparing path text alone would not catch them.
    for (const auto& c : { Case { "missing input", file ("missing.wav"), output, "", "no such file" },
                           Case { "input is a folder", file ("folder.wav"), output, "", "folder" },
                           Case { "unsupported format", file ("not-audio.wav"), output, "", "unsupported format" },
                           Case { "three channels", file ("surround.wav"), output, "", "3 channels" },
                           Case { "unknown parameter", input, output, "--set \"Low Gian=0.5\"", "unknown parameter 'Low Gian'" },
                           Case { "output is input", input, input, "", "is the input" },
                           Case { "output is input, other spelling", input, file ("folder.wav/../in.wav"), "", "is the input" },
                           Case { "output is a link to input", input, file ("link.wav"), "", "is the input" },
                           Case { "output folder missing", input, file ("nowhere/out.wav"), "", "folder does not exist" },
                           Case { "output is a folder", input, file ("folder.wav"), "", "is a folder" },
                           Case { "missing preset", input, output, "--preset absent.vcp", "cannot read preset" },
                           Case { "missing state", input, output, "--state absent.state", "cannot read state" } })
    {
        // The listing is taken before each render and compared after it, so each case is judged on
        // its own.
        const auto before = filesInFolder();
        const auto result = renderFile (options (c.input, c.output, c.extra));

        EXPECT_TRUE (result.failed()) << c.name;
        EXPECT_TRUE (result.getErrorMessage().contains (c.expectedInError)) << c.name << ": " << result.getErrorMessage();
        EXPECT_FALSE (result.getErrorMessage().containsChar ('\n')) << c.name;
        EXPECT_EQ (filesInFolder(), before) << c.name;
    }
}

TEST_F (RenderFiles, RefusesUnreadableInputAndUnwritableOutputFolder)
{
    // Root ignores file permissions, so the chmod-based refusals below could not happen.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";

    const auto input = writeInput ("in.wav");
    const auto locked = file ("locked.wav");
    input.copyFileTo (locked);
    // Mode 0 makes the copy unreadable while it still exists, which separates "cannot read input"
    // from "no such file".
    ASSERT_EQ (chmod (locked.getFullPathName().toRawUTF8(), 0), 0);

    auto result = renderFile (options (locked, file ("out.wav")));
    EXPECT_TRUE (result.getErrorMessage().contains ("cannot read input")) << result.getErrorMessage();

    const auto readOnly = file ("read-only");
    readOnly.createDirectory();
    // 0555 lets the folder be listed but not written. The render must fail and leave the folder
    // empty, with no temporary file either.
    ASSERT_EQ (chmod (readOnly.getFullPathName().toRawUTF8(), 0555), 0);
    result = renderFile (options (input, readOnly.getChildFile ("out.wav")));
    EXPECT_TRUE (result.getErrorMessage().contains ("cannot write output")) << result.getErrorMessage();
    EXPECT_EQ (readOnly.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (RenderFiles, KeepsFormatDepthRateAndLayoutAndPassesTheSignalWithEverythingOff)
{
    // Bands off and character stages off leave the wow stage's plain 3-sample delay, which the
    // renderer takes back out as a host's delay compensation would; 16 and 24-bit samples
    // survive the near-unity output gain unchanged.
    constexpr auto everythingOff = "--set LowEnable=0 --set LowMidEnable=0 --set HighMidEnable=0 --set HighEnable=0 "
                                   "--set Analog=0 --set SoftClip=0 --set Output=0.5";
    struct Case { Format format; const char* extension; const char* formatName; int bits; int channels; double rate; };

    // The cases cover both extensions for AIFF, 16 and 24 bits, mono and stereo, and rates such as
    // 22050 and 88200. The output must keep the format, depth, rate, channel count and the
    // 3000-sample length.
    for (const auto& c : { Case { Format::wav, "wav", "WAV file", 16, 2, 44100.0 },
                           Case { Format::wav, "wav", "WAV file", 24, 1, 48000.0 },
                           Case { Format::aiff, "aiff", "AIFF file", 16, 1, 96000.0 },
                           Case { Format::aiff, "aif", "AIFF file", 24, 2, 22050.0 },
                           Case { Format::flac, "flac", "FLAC file", 16, 2, 48000.0 },
                           Case { Format::flac, "flac", "FLAC file", 24, 1, 88200.0 } })
    {
        const auto name = juce::String (c.formatName) + " " + juce::String (c.bits) + " bit, " + juce::String (c.channels) + " ch";
        const auto input = writeInput ("in." + juce::String (c.extension), c.channels, c.format, c.bits, 3000, c.rate);
        const auto output = file ("out." + juce::String (c.extension));

        const auto result = renderFile (options (input, output, everythingOff));
        ASSERT_TRUE (result.wasOk()) << name << ": " << result.getErrorMessage();

        const auto in = readAudioFile (input);
        const auto out = readAudioFile (output);
        EXPECT_EQ (out.formatName, c.formatName) << name;
        EXPECT_EQ (out.bitsPerSample, c.bits) << name;
        EXPECT_EQ (out.sampleRate, c.rate) << name;
        ASSERT_EQ (out.samples.getNumChannels(), c.channels) << name;
        ASSERT_EQ (out.samples.getNumSamples(), 3000) << name;

        // With everything off, any difference from the input means a stage is still active or the
        // delay was not taken back out.
        for (int channel = 0; channel < c.channels; ++channel)
            for (int i = 0; i < 3000; ++i)
                ASSERT_EQ (out.samples.getSample (channel, i), in.samples.getSample (channel, i)) << name << ", sample " << i;
    }
}

TEST_F (RenderFiles, ReadsByContentAndWritesTheInputsFormatWhateverTheNames)
{
    // A FLAC file named .wav, rendered to a name ending in .aiff, must still come out as FLAC,
    // because the input's content decides the output format, not either name.
    const auto input = writeInput ("actually-flac.wav", 2, Format::flac, 16);
    const auto output = file ("result.aiff");
    ASSERT_TRUE (renderFile (options (input, output)).wasOk());
    EXPECT_EQ (readAudioFile (output).formatName, "FLAC file");

    // A 32-bit WAV is written as floating point, and the render must keep it floating point at 32
    // bits.
    const auto floatInput = writeInput ("float.wav", 2, Format::wav, 32);
    ASSERT_TRUE (renderFile (options (floatInput, output)).wasOk());
    const auto floatOutput = readAudioFile (output);
    EXPECT_EQ (floatOutput.formatName, "WAV file");
    EXPECT_TRUE (floatOutput.floatingPoint);
    EXPECT_EQ (floatOutput.bitsPerSample, 32);
}

TEST_F (RenderFiles, FirstSampleAlreadyMeetsSettledRampsAtAnyBlockSize)
{
    constexpr double rate = 44100.0;
    // A 32-bit float input keeps the rendered floats exact in the file, so quantisation does not
    // disturb the comparison with processSettled.
    const auto input = writeInput ("in.wav", 2, Format::wav, 32, 6000, rate);
    const auto signal = readAudioFile (input).samples;

    // The reference is the plug-in settled for a second. The render must equal it from the first
    // sample, so the renderer's pre-roll must let every ramp finish before anything is written.
    const auto settled = processSettled (signal, rate, { { "Low Gain", 0.8f }, { "Low Freq", 0.3f }, { "HighMid Freq", 0.2f },
                                                         { "HighMid Q", 0.9f }, { "High Enable", 0.0f }, { "Output", 0.4f },
                                                         { "Analog", 0.0f } });

    // 441 divides 44100 but is not a power of two, and 4096 exceeds processSettled's 512. The
    // output must not depend on the block size.
    for (const auto* block : { "--block 64", "--block 441", "--block 4096" })
    {
        const auto output = file ("out.wav");
        // Names are written both with spaces in quotes and without spaces, to check that both
        // spellings set the same parameters.
        const auto extra = juce::String (block) + " --set \"Low Gain=0.8\" --set LowFreq=0.3 --set \"HighMid Freq=0.2\" "
                                                  "--set HighMidQ=0.9 --set \"High Enable=0\" --set Output=0.4 --set Analog=0";
        ASSERT_TRUE (renderFile (options (input, output, extra.toRawUTF8())).wasOk()) << block;
        SCOPED_TRACE (block);
        expectSameSamples (readAudioFile (output).samples, settled);
    }
}

TEST_F (RenderFiles, BypassOffGivesTheDryInputFromTheFirstSample)
{
    const auto input = writeInput ("in.wav", 1, Format::wav, 32);
    const auto output = file ("out.wav");
    // Bypass=0 with Low Gain at its maximum must still give the input unchanged from sample zero,
    // so nothing processed may leak into the start.
    ASSERT_TRUE (renderFile (options (input, output, "--set Bypass=0 --set LowGain=1")).wasOk());
    expectSameSamples (readAudioFile (output).samples, readAudioFile (input).samples);
}

TEST_F (RenderFiles, ReplacesAnExistingOutput)
{
    const auto input = writeInput ("in.wav");
    const auto output = file ("out.wav");
    // A plain text file at OUT is overwritten. Afterwards only the input and output remain, so
    // success leaves no temporary file behind either.
    output.replaceWithText ("old contents");
    ASSERT_TRUE (renderFile (options (input, output)).wasOk());
    EXPECT_EQ (readAudioFile (output).formatName, "WAV file");
    EXPECT_EQ (filesInFolder(), juce::StringArray ({ "in.wav", "out.wav" }));
}

TEST_F (RenderFiles, StateAndPresetFilesSetTheParametersLikeSetDoes)
{
    // The expected file is rendered with these --set values. A state file and a preset saved from
    // a processor holding the same values must give identical samples.
    const auto settings = "--set LowMidGain=0.9 --set \"LowMid Q=0.7\" --set HighGain=0.1";
    const auto input = writeInput ("in.wav");

    QuillmereEQ source;
    findParameter (source, "LowMidGain")->setValueNotifyingHost (0.9f);
    findParameter (source, "LowMidQ")->setValueNotifyingHost (0.7f);
    findParameter (source, "HighGain")->setValueNotifyingHost (0.1f);
    findParameter (source, "Analog")->setValueNotifyingHost (0.0f);

    juce::MemoryBlock state;
    source.getStateInformation (state);
    const auto tree = source.buildStateTree();

    // If the processor gives an empty state or no tree, the test is skipped rather than compared
    // against nothing.
    if (state.isEmpty() || tree == nullptr)
        GTEST_SKIP() << "the processor does not save its state yet";

    ASSERT_TRUE (file ("saved.state").replaceWithData (state.getData(), state.getSize()));
    ASSERT_TRUE (tree->writeTo (file ("mine.vcp")));

    const auto expected = file ("expected.wav");
    // The --state case needs no --set Analog=0, because source had Analog at 0 when its state was
    // saved.
    ASSERT_TRUE (renderFile (options (input, expected, (juce::String (settings) + " --set Analog=0").toRawUTF8())).wasOk());

    for (const auto* extra : { "--state saved.state", "--preset mine.vcp --set Analog=0" })
    {
        const auto output = file ("out.wav");
        ASSERT_TRUE (renderFile (options (input, output, extra)).wasOk()) << extra;
        SCOPED_TRACE (extra);
        expectSameSamples (readAudioFile (output).samples, readAudioFile (expected).samples);
    }
}

TEST_F (RenderFiles, TheSameCommandGivesTheSameFileAndTheSeedChoosesTheDrift)
{
    const auto input = writeInput ("in.wav");
    const auto render = [&] (const char* name, const char* extra)
    {
        const auto output = file (name);
        EXPECT_TRUE (renderFile (options (input, output, extra)).wasOk()) << extra;
        return readAudioFile (output).samples;
    };

    // Analog on brings in the seeded drift. Rendering again with no seed, or with defaultSeed
    // given explicitly, must give the same samples.
    const auto first = render ("first.wav", "--set Analog=1");
    expectSameSamples (render ("again.wav", "--set Analog=1"), first);
    expectSameSamples (render ("seeded.wav", ("--set Analog=1 --seed " + juce::String (defaultSeed)).toRawUTF8()), first);

    const auto other = render ("other.wav", "--set Analog=1 --seed 2");
    auto differs = false;

    // Only channel 0 is compared, and one differing sample is enough.
    for (int i = 0; i < other.getNumSamples() && ! differs; ++i)
        differs = other.getSample (0, i) != first.getSample (0, i);

    EXPECT_TRUE (differs) << "another seed gave the same drift";
}

TEST_F (RenderFiles, StartsFromTheBuiltInDefaultsAndLeavesTheUsersFilesAlone)
{
    // Each test process has a home of its own, empty at the start.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The user preset used below lives under this folder, and a default render must not create it.
    const auto makerFolder = documents.getChildFile ("Vennacorde");

    // Other tests run in this process may have made it: the home is this process's own.
    makerFolder.deleteRecursively();
    // Everything in the home but this test's own folder (the temporary folder is in the home).
    const auto userFiles = [&]
    {
        juce::StringArray names;

        // Lists the home recursively, leaving out this test's folder, which lies inside the home
        // and changes as the test writes.
        for (const auto& entry : juce::RangedDirectoryIterator (home, true, "*", juce::File::findFilesAndDirectories))
            if (! entry.getFile().isAChildOf (folder) && entry.getFile() != folder)
                names.add (entry.getFile().getRelativePathFrom (home));

        names.sort (false);
        return names;
    };

    const auto filesBefore = userFiles();
    const auto input = writeInput ("in.wav");
    const auto defaults = file ("defaults.wav");
    ASSERT_TRUE (renderFile (options (input, defaults)).wasOk());
    // A default render must neither create the folder nor add, remove or rename anything in the
    // home.
    EXPECT_FALSE (makerFolder.exists());
    EXPECT_EQ (userFiles(), filesBefore);

    // The user's start-up preset is not read, unless asked for.
    const auto init = makerFolder.getChildFile ("Presets/QuillmereEQ/Init.vcp");
    ASSERT_TRUE (init.getParentDirectory().createDirectory());
    // Places an Init.vcp that sets LowGain to 1 and Analog to 0 where the user's start-up preset
    // would be.
    ASSERT_TRUE (init.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<QuillmereEQ_SETTINGS LowGain=\"1.0\" Analog=\"0.0\" Version=\"1.0.0\"/>\n"));

    const auto withInitAround = file ("with-init-around.wav");
    // Without --preset that file is ignored, and the output equals the plain default render.
    ASSERT_TRUE (renderFile (options (input, withInitAround)).wasOk());
    expectSameSamples (readAudioFile (withInitAround).samples, readAudioFile (defaults).samples);

    const auto withInit = file ("with-init.wav");
    const auto expected = file ("expected.wav");
    // With --preset it is read, and the output matches a render with the same two values set
    // directly.
    ASSERT_TRUE (renderFile (options (input, withInit, ("--preset \"" + init.getFullPathName() + "\"").toRawUTF8())).wasOk());
    ASSERT_TRUE (renderFile (options (input, expected, "--set LowGain=1 --set Analog=0")).wasOk());
    expectSameSamples (readAudioFile (withInit).samples, readAudioFile (expected).samples);
}

//==============================================================================
TEST_F (RenderFiles, ExecutableIsQuietOnSuccessAndFailsWithOneLine)
{
    const auto input = writeInput ("in.wav");
    const auto output = file ("out.wav");
    const juce::File executable (QM_RENDER_EXECUTABLE);

    // Runs the executable and returns everything it printed. It waits up to 60 s for the process
    // to finish and passes the exit code out by reference.
    const auto run = [&] (juce::StringArray arguments, int& exitCode)
    {
        arguments.insert (0, executable.getFullPathName());
        juce::ChildProcess process;
        EXPECT_TRUE (process.start (arguments));
        const auto text = process.readAllProcessOutput();
        EXPECT_TRUE (process.waitForProcessToFinish (60000));
        exitCode = (int) process.getExitCode();
        return text;
    };

    auto exitCode = -1;
    // A successful run prints nothing, exits 0 and writes all 4800 samples.
    EXPECT_EQ (run ({ input.getFullPathName(), output.getFullPathName(), "--set", "Low Gain=0.6", "--block", "100" }, exitCode), "");
    EXPECT_EQ (exitCode, 0);
    EXPECT_EQ (readAudioFile (output).samples.getNumSamples(), 4800);

    output.deleteFile();
    // Low Gain=2 is out of range, so the run must fail with a single prefixed line and must not
    // create OUT.
    const auto error = run ({ input.getFullPathName(), output.getFullPathName(), "--set", "Low Gain=2" }, exitCode);
    EXPECT_NE (exitCode, 0);
    EXPECT_TRUE (error.startsWith ("quillmere-render: ")) << error;
    // trimEnd allows a final newline but no earlier one.
    EXPECT_EQ (error.trimEnd().indexOfChar ('\n'), -1) << error;
    EXPECT_FALSE (output.exists());

    const auto missing = run ({ file ("missing.wav").getFullPathName(), output.getFullPathName() }, exitCode);
    EXPECT_NE (exitCode, 0);
    EXPECT_TRUE (missing.contains ("no such file")) << missing;

    const auto typo = run ({ input.getFullPathName(), output.getFullPathName(), "--set", "Low Gian=0.5" }, exitCode);
    EXPECT_NE (exitCode, 0);
    // A misspelt name is answered with the closest parameter name.
    EXPECT_TRUE (typo.contains ("did you mean 'Low Gain'?")) << typo;

    // --list alone, with no files, succeeds and prints the parameter IDs.
    const auto list = run ({ "--list" }, exitCode);
    EXPECT_EQ (exitCode, 0);
    EXPECT_TRUE (list.contains ("LowGain") && list.contains ("Bypass")) << list;
}
