/*
 * Checks the factory presets that ship with the sources, and the measuring code used to judge
 * them. Every preset file must hold a complete settings tree with all values in range, pass noise
 * at a sane level, install without replacing a user's file of the same name, and match its own
 * line in factory-moves.txt. The preset files are found through QM_TEST_SOURCE_DIR and sorted, so
 * each run walks them in the same order. The intended moves are parsed from the text file beside
 * the Factory folder. The later tests check the loudness, octave-band and pink-noise measures and
 * the moves parser on their own, so a failing preset can be told apart from a fault in the
 * measuring.
 */
#include "FrameworkTestSupport.h"

#include "PresetMoves.h"
#include "TorvexPresetLibrary.h"
#include "TorvexSafeXml.h"

#include <cmath>
#include <limits>

using namespace VennacordeTorvex;
using namespace FrameworkTest;
using namespace QuillmereMeasure;

namespace
{
    // When the variable is unset, this records a non-fatal failure and returns an empty File, and
    // the calling test carries on with it.
    juce::File getFactoryFolder()
    {
        const auto* sourceDir = std::getenv ("QM_TEST_SOURCE_DIR");

        if (sourceDir == nullptr)
        {
            ADD_FAILURE() << "QM_TEST_SOURCE_DIR is not set (run the suite through ctest)";
            return {};
        }

        return juce::File (juce::String::fromUTF8 (sourceDir)).getChildFile ("resources/presets/Factory");
    }

    // Sorting makes the order the same on every run, whatever order the file system lists the
    // files in. The install test relies on this for what presets[0] and presets[1] are.
    juce::Array<juce::File> getFactoryPresets()
    {
        auto files = getFactoryFolder().findChildFiles (juce::File::findFiles, false, TorvexPresetLibrary::fileFilter);
        files.sort();
        return files;
    }

    // The moves file is a sibling of the Factory folder, not inside it, so the non-recursive
    // preset search never lists it. A parse error is only an expectation, so the caller still gets
    // whatever moves came back.
    std::vector<PresetMoves> readIntendedMoves()
    {
        const auto file = getFactoryFolder().getSiblingFile ("factory-moves.txt");
        std::vector<PresetMoves> moves;
        const auto parsed = parseMoves (file.loadFileAsString(), moves);
        EXPECT_TRUE (parsed.wasOk()) << file.getFullPathName() << ": " << parsed.getErrorMessage();
        return moves;
    }

    /** The signal through the preset much as quillmere-render processes it for the preset
        table: drift seeded with 1, blocks of 512, the ramps settled on silence first. */
    juce::AudioBuffer<float> renderThroughPreset (const juce::File& preset, const juce::AudioBuffer<float>& input, double sampleRate)
    {
        QuillmereEQ processor (QuillmereEQ::StartupServices::skip);
        juce::AudioProcessor::BusesLayout stereo;
        stereo.inputBuses.add (juce::AudioChannelSet::stereo());
        stereo.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_TRUE (processor.setBusesLayout (stereo));
        EXPECT_TRUE (processor.loadPresetFile (preset.getFullPathName())) << preset.getFileName();

        // The random sources are seeded before prepareToPlay and the settle, so the drift starts
        // from the same state on every run. Settling on silence brings the ramps to the preset's
        // values before the measured signal starts.
        constexpr int blockSize = 512;
        processor.getChain().seedRandomSources (1);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        EngineTest::settle (processor, 0.05);

        // The input is copied into the engine's StereoSignal form, processed in 512-sample blocks,
        // and copied back into an AudioBuffer for measureLevels.
        EngineTest::StereoSignal signal;
        signal.left.assign (input.getReadPointer (0), input.getReadPointer (0) + input.getNumSamples());
        signal.right.assign (input.getReadPointer (1), input.getReadPointer (1) + input.getNumSamples());
        auto processed = EngineTest::process (processor, signal, blockSize);

        juce::AudioBuffer<float> output (2, input.getNumSamples());
        output.copyFrom (0, 0, processed.left.data(), output.getNumSamples());
        output.copyFrom (1, 0, processed.right.data(), output.getNumSamples());
        return output;
    }

    // Each sine is added into channel 0 of the cleared buffer, then channel 0 is copied to channel
    // 1, so both channels match. Sample i has phase 2π·f·i/sampleRate, starting at zero; for
    // example, 1000 Hz at 48000 Hz repeats every 48 samples.
    juce::AudioBuffer<float> makeSines (const std::vector<std::pair<double, double>>& frequenciesAndAmplitudes,
                                        int numSamples, double sampleRate)
    {
        juce::AudioBuffer<float> signal (2, numSamples);
        signal.clear();

        for (const auto& [frequency, amplitude] : frequenciesAndAmplitudes)
            for (int i = 0; i < numSamples; ++i)
                signal.addSample (0, i, (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate)));

        signal.copyFrom (1, 0, signal, 0, 0, numSamples);
        return signal;
    }
}

TEST (FactoryPresets, EveryPresetIsACompleteStateTree)
{
    const auto presets = getFactoryPresets();
    // The number of shipped presets must lie between 12 and 20.
    EXPECT_GE (presets.size(), 12);
    EXPECT_LE (presets.size(), 20);

    ScopedDocumentsFolder documents;
    QuillmereEQ processor;
    // Attribute names are the parameter names with spaces removed, so "Low Gain" is looked for as
    // LowGain, the form the preset files use.
    const auto expectedNames = [&]
    {
        juce::StringArray names;

        for (auto* p : processor.getParameters())
            names.add (p->getName (50).removeCharacters (" "));

        return names;
    }();

    for (const auto& file : presets)
    {
        const auto tree = readXmlFileSafely (file);
        ASSERT_NE (tree, nullptr) << file.getFileName();
        EXPECT_EQ (tree->getTagName(), "QuillmereEQ_SETTINGS");

        for (const auto& name : expectedNames)
        {
            // An ASSERT here ends the whole test at the first missing attribute, rather than
            // reporting every missing one.
            ASSERT_TRUE (tree->hasAttribute (name)) << file.getFileName() << " " << name;
            const auto value = tree->getDoubleAttribute (name);
            EXPECT_TRUE (value >= 0.0 && value <= 1.0) << file.getFileName() << " " << name;
        }

        // Bypass must be stored as exactly 1.0 in every factory preset, not just any value in
        // range.
        EXPECT_EQ (tree->getDoubleAttribute ("Bypass"), 1.0) << file.getFileName();
        // The processor's own loader must accept each file, as well as the XML reader above.
        EXPECT_TRUE (processor.loadPresetFile (file.getFullPathName())) << file.getFileName();
    }
}

TEST (FactoryPresets, NoiseThroughEveryPresetStaysFiniteAndSane)
{
    ScopedDocumentsFolder documents;
    // Two seconds of noise at 48000 samples per second. The RMS of its left channel is the
    // reference for the gain check.
    const auto noise = EngineTest::makeNoise (48000 * 2, 0.25f);
    const auto inputLevel = EngineTest::rms (noise.left, 0, noise.size());

    for (const auto& file : getFactoryPresets())
    {
        auto processor = EngineTest::makeProcessor();
        ASSERT_TRUE (processor->loadPresetFile (file.getFullPathName()));

        const auto output = EngineTest::process (*processor, noise, 512);
        float peak = 0.0f;

        for (const auto* channel : { &output.left, &output.right })
        {
            for (auto sample : *channel)
            {
                ASSERT_TRUE (std::isfinite (sample)) << file.getFileName();
                peak = std::max (peak, std::abs (sample));
            }
        }

        // Skip the first half second: the ramps start from their initial values.
        const auto level = EngineTest::rms (output.left, 24000, output.size());
        // This compares the output RMS from sample 24000 to the end with the full input RMS. An
        // output at half the input level gives 20·log10(0.5) ≈ -6.02 dB, which is inside the -24
        // to +12 dB window.
        const auto gainDb = 20.0 * std::log10 (level / inputLevel);
        EXPECT_GT (gainDb, -24.0) << file.getFileName();
        EXPECT_LT (gainDb, 12.0) << file.getFileName();
        // The peak covers every sample of both channels, including the first half second that the
        // level check leaves out.
        EXPECT_LT (peak, 2.0f) << file.getFileName();
    }
}

TEST (FactoryPresets, InstallingKeepsTheUsersFileOfTheSameName)
{
    ScopedDocumentsFolder documents;
    const auto presetsFolder = documents.getPresetsFolder();
    const auto presets = getFactoryPresets();
    ASSERT_FALSE (presets.isEmpty());

    // The user's file is put where installing presets[0] would write. So that file alone must come
    // back as keptExisting, and every other file as installed.
    const auto userVersion = presetsFolder.getChildFile ("Factory").getChildFile (presets[0].getFileName());
    writeText (userVersion, "the user's own edit");

    for (const auto& file : presets)
    {
        juce::MemoryBlock content;
        ASSERT_TRUE (file.loadFileAsData (content));

        const auto result = TorvexPresetLibrary::installPreset (presetsFolder, "Factory/" + file.getFileName(), content);
        EXPECT_EQ (result, file == presets[0] ? TorvexPresetLibrary::InstallResult::keptExisting
                                               : TorvexPresetLibrary::InstallResult::installed);
    }

    EXPECT_EQ (userVersion.loadFileAsString(), "the user's own edit");
    // The count matches the shipped list only because the user's file sits in place of presets[0],
    // not beside it.
    EXPECT_EQ (presetsFolder.getChildFile ("Factory").findChildFiles (juce::File::findFiles, false).size(), presets.size());
    // This needs at least two presets. The installed copy of presets[1] must be byte-for-byte the
    // shipped file.
    EXPECT_TRUE (presetsFolder.getChildFile ("Factory").getChildFile (presets[1].getFileName()).hasIdenticalContentTo (presets[1]));
}

TEST (FactoryPresets, EachPresetHasOneLineOfIntendedMovesAndEachLineAPreset)
{
    const auto moves = readIntendedMoves();
    juce::StringArray presetNames, movesNames;

    for (const auto& file : getFactoryPresets())
        presetNames.add (file.getFileNameWithoutExtension());

    for (const auto& entry : moves)
        movesNames.add (entry.name);

    // sort (false) sorts case-sensitively, which gives the same order as the sorted file list. The
    // joined strings are equal only when each preset has exactly one moves line with its file
    // name, and no line lacks a preset.
    movesNames.sort (false);
    EXPECT_EQ (movesNames.joinIntoString (", "), presetNames.joinIntoString (", "));
}

// tools/preset-table.sh measures the same signal through the renderer with the same seed and
// the same code, so these figures and the table in resources/presets/README.md agree to a few
// hundredths of a dB (the Analog drift lines up a little differently after the shorter settle).
TEST (FactoryPresets, PinkNoiseShowsEachPresetsIntendedMovesAtTheLevelItCameIn)
{
    const auto moves = readIntendedMoves();
    const auto sampleRate = ReferencePinkNoise::sampleRate;
    const auto pink = makePinkNoise (2, (int) (ReferencePinkNoise::seconds * sampleRate), ReferencePinkNoise::peakDecibels,
                                     ReferencePinkNoise::seed);
    // The unaltered pink noise is measured once. Each preset's result is taken as the change from
    // these levels, so a preset that changes nothing reads zero.
    const auto pinkLevels = measureLevels (pink, sampleRate);

    for (const auto& file : getFactoryPresets())
    {
        const auto* intended = findMoves (moves, file.getFileNameWithoutExtension());

        // A preset without a moves line is reported and skipped, so the other presets are still
        // measured.
        if (intended == nullptr)
        {
            ADD_FAILURE() << file.getFileName() << " has no intended moves";
            continue;
        }

        const auto change = measureLevels (renderThroughPreset (file, pink, sampleRate), sampleRate) - pinkLevels;
        // Comparing the joined departures with the empty string puts every departure, one per
        // line, into the failure message.
        EXPECT_EQ (findDepartures (*intended, change).joinIntoString ("\n").toStdString(), "");
    }
}

TEST (PresetMeasures, LoudnessMatchesTheEbuTech3341Cases)
{
    // EBU Tech 3341's test signals for integrated loudness: a 1 kHz stereo sine whose level
    // changes in steps (seconds at dBFS), each to be read within 0.1 LU. The quiet steps test the
    // absolute and the relative gate.
    struct Case
    {
        std::vector<std::pair<double, double>> steps;
        double expected;
    };

    const Case cases[] = {
        { { { 20.0, -23.0 } }, -23.0 },
        { { { 20.0, -33.0 } }, -33.0 },
        { { { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 } }, -23.0 },
        { { { 10.0, -72.0 }, { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 }, { 10.0, -72.0 } }, -23.0 },
        { { { 20.0, -26.0 }, { 20.1, -20.0 }, { 20.0, -26.0 } }, -23.0 },
    };

    constexpr double sampleRate = 48000.0;

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> signal (2, 0);
        int position = 0;

        for (const auto& [seconds, decibels] : c.steps)
        {
            // Step lengths are rounded to whole samples; for example, 20.1 s at 48000 Hz is 964800
            // samples.
            const auto length = (int) std::lround (seconds * sampleRate);
            // Converts dBFS to a linear peak amplitude; for example, -23 dBFS gives 10^(-23/20) ≈
            // 0.0708.
            const auto amplitude = std::pow (10.0, decibels / 20.0);
            // The buffer grows by one step at a time with its earlier content kept. The new part
            // is then written in full on channel 0.
            signal.setSize (2, position + length, true);

            // The phase comes from the absolute sample index, so the sine runs on unbroken across
            // a step boundary and only its amplitude changes.
            for (int i = position; i < position + length; ++i)
                signal.setSample (0, i, (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / sampleRate)));

            signal.copyFrom (1, position, signal, 0, position, length);

            position += length;
        }

        EXPECT_NEAR (integratedLoudness (signal, sampleRate), c.expected, 0.1) << "case expecting " << c.expected;
    }

    // (a new AudioBuffer's samples are whatever its memory held: silence is cleared)
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    // Cleared digital silence must read as minus infinity, not as some finite floor.
    EXPECT_EQ (integratedLoudness (silence, sampleRate), -std::numeric_limits<double>::infinity());
}

TEST (PresetMeasures, OctaveBandsSeeAChangeInItsOwnBandOnly)
{
    // One sine at every band centre; doubling one of them is +6.02 dB in its band and nothing
    // elsewhere, at both rates the renderer meets most.
    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        std::vector<std::pair<double, double>> sines;

        for (auto centre : octaveBandCentres)
            sines.push_back ({ centre, 0.05 });

        // Two seconds at each rate: 88200 samples at 44100 Hz and 96000 samples at 48000 Hz.
        const auto numSamples = (int) (2.0 * sampleRate);
        const auto inputLevels = measureLevels (makeSines (sines, numSamples, sampleRate), sampleRate);

        for (int band = 0; band < numOctaveBands; ++band)
        {
            auto louder = sines;
            // Doubling one sine's amplitude is 20·log10(2) ≈ 6.02 dB. That band must show this
            // within 0.05 dB, and every other band must show 0.
            louder[(size_t) band].second *= 2.0;
            const auto change = measureLevels (makeSines (louder, numSamples, sampleRate), sampleRate) - inputLevels;

            for (int other = 0; other < numOctaveBands; ++other)
                EXPECT_NEAR (change.bands[(size_t) other], other == band ? 6.02 : 0.0, 0.05)
                    << sampleRate << " Hz, band " << octaveBandNames[(size_t) band] << " doubled, band " << octaveBandNames[(size_t) other];
        }
    }
}

TEST (PresetMeasures, PinkNoiseIsFlatPerOctaveAndRepeatable)
{
    const auto pink = makePinkNoise (2, 480000, -12.0, 7);
    const auto levels = octaveBandLevels (pink, 48000.0);

    // Band 0 is left out. Every other band must sit within 0.5 dB of band 5.
    for (int band = 1; band < numOctaveBands; ++band)
        EXPECT_NEAR (levels[(size_t) band], levels[5], 0.5) << octaveBandNames[(size_t) band];

    // getMagnitude over all channels gives the peak absolute sample, so the noise must peak at -12
    // dBFS to within 1e-4 dB.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (pink.getMagnitude (0, pink.getNumSamples())), -12.0, 1.0e-4);
    // A second call with the same seed must give the same sample at the same index, so the noise
    // can be repeated.
    EXPECT_EQ (makePinkNoise (2, 480000, -12.0, 7).getSample (1, 123456), pink.getSample (1, 123456));
}

TEST (PresetMoves, ReadsTheFileAndRefusesMalformedLinesByNumber)
{
    std::vector<PresetMoves> moves;
    // A line is name | job | level allowance | moves. A comment line and a blank line are skipped,
    // an empty moves field is accepted, and "16k  3" without a sign reads as +3.
    ASSERT_TRUE (parseMoves ("# comment\n\nAir | the top | 1 | 8k +2.5, 16k  3\nFlat | nothing | 0.5 |\n", moves).wasOk());
    ASSERT_EQ (moves.size(), 2u);
    EXPECT_EQ (moves[0].name, "Air");
    EXPECT_EQ (moves[0].job, "the top");
    // Here index 8 holds the 8k band and index 9 the 16k band; bands that are not named stay at 0.
    EXPECT_EQ (moves[0].moves[8], 2.5);
    EXPECT_EQ (moves[0].moves[9], 3.0);
    EXPECT_EQ (moves[0].moves[5], 0.0);
    EXPECT_EQ (describeMoves (moves[0]).toStdString(), "8k +2.5, 16k +3");
    EXPECT_EQ (moves[1].levelAllowance, 0.5);
    EXPECT_EQ (describeMoves (moves[1]).toStdString(), "none");

    for (const auto* line : { "Air | the top | 1", "Air | the top | 1 | 8k +2 | extra", " | the top | 1 | 8k +2",
                              "Air | the top | 0 | 8k +2", "Air | the top | loud | 8k +2", "Air | the top | 1 | 9k +2",
                              "Air | the top | 1 | 8k", "Air | the top | 1 | 8k 2dB", "Air | the top | 1 | 8k +2, 8k +3" })
    {
        std::vector<PresetMoves> result;
        const auto parsed = parseMoves (juce::String ("# first\n") + line, result);
        EXPECT_TRUE (parsed.failed()) << line;
        EXPECT_TRUE (parsed.getErrorMessage().startsWith ("line 2: ")) << parsed.getErrorMessage();
    }

    std::vector<PresetMoves> twice;
    // Two lines with the same name fail together, even though each line is well formed on its own.
    EXPECT_TRUE (parseMoves ("Air | a | 1 | 8k +2\nAir | b | 1 | 8k +2", twice).failed());
}

TEST (PresetMoves, DeparturesNameTheBandOrTheSignal)
{
    PresetMoves intended;
    intended.name = "Test";
    intended.moves[5] = 1.0;   // 1k +1
    intended.moves[7] = 3.0;   // 4k +3

    const auto measured = [] (std::initializer_list<std::pair<int, double>> bands, double loudness)
    {
        Levels change;

        for (const auto& [band, decibels] : bands)
            change.bands[(size_t) band] = decibels;

        change.loudness = loudness;
        return change;
    };

    // onDemo is optional, and every case that leaves it empty expects only pink-noise departures
    // or none.
    const struct
    {
        Levels onPink;
        std::optional<Levels> onDemo;
        const char* expected;
    } cases[] = {
        { measured ({ { 5, 0.2 }, { 7, 1.6 }, { 0, -1.4 } }, 0.9), measured ({}, -0.9), "" },
        { measured ({ { 5, 1.0 }, { 7, 1.4 } }, 0.0), std::nullopt, "Test: 4k band +1.4 dB, meant to be +3.0 dB +-1.5" },
        { measured ({ { 5, 1.0 }, { 7, 3.0 }, { 9, -1.6 } }, 0.0), std::nullopt, "Test: 16k band -1.6 dB, meant to be 0.0 dB +-1.5" },
        { measured ({ { 5, -0.1 }, { 7, 3.0 } }, 0.0), std::nullopt, "Test: 1k band -0.1 dB, meant to be +1.0 dB +-1.5" },
        { measured ({ { 5, 1.0 }, { 7, 3.0 } }, 1.2), std::nullopt, "Test: loudness on pink noise +1.2 dB, allowed +-1.0" },
        { measured ({ { 5, 1.0 }, { 7, 3.0 } }, 0.0), measured ({}, -1.1), "Test: loudness on the demo signal -1.1 dB, allowed +-1.0" },
    };

    // The cases show that closeness alone does not decide. In the first case, band 5 at +0.2
    // against +1.0 passes. In the fourth, band 5 at -0.1 is reported although it is only 1.1 dB
    // from +1.0. A band that is not named is held to 0 ±1.5, so +1.6 above it is reported.
    // Loudness is held to ±1.0 on each signal.
    for (const auto& c : cases)
        EXPECT_EQ (findDepartures (intended, c.onPink, c.onDemo).joinIntoString ("\n").toStdString(), c.expected);
}
