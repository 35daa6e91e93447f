/*
 * Tests preset handling on processors built inside a fresh documents folder. They cover reading
 * Init at construction, loading, saving, moving to the trash, and copy and paste of the state
 * text, plus the library helpers for wrap-around selection and the save dialog's start file. The
 * PresetTest fixture gives each test its own ScopedDocumentsFolder. Files written with writePreset
 * land in that folder's presets folder and are deleted when the test ends. A processor sees an
 * Init file only if it is constructed after the file is written.
 */
#include "FrameworkTestSupport.h"

#include "TorvexPresetLibrary.h"
#include "TorvexSettings.h"

using namespace VennacordeTorvex;
using namespace FrameworkTest;
using EngineTest::parameter;

namespace
{
    class PresetTest : public ::testing::Test
    {
    protected:
        ScopedDocumentsFolder documents;

        // Writes a state document with the given attributes at a path relative to the presets
        // folder, creating any missing parent folders, and returns the file.
        juce::File writePreset (const juce::String& relativePath, const juce::String& attributes)
        {
            const auto file = documents.getPresetsFolder().getChildFile (relativePath);
            writeText (file, stateDocument (attributes));
            return file;
        }
    };
}

TEST_F (PresetTest, WithoutInitTheBuiltInDefaultsApply)
{
    QuillmereEQ processor;
    EXPECT_EQ (processor.currentPreset.get(), "Init");
    EXPECT_NEAR (parameter (processor, "Low Freq").getValue(), 0.5f, 1.0e-6f);
    // Constructing a processor creates the presets folder even when no Init file exists.
    EXPECT_TRUE (documents.getPresetsFolder().isDirectory());
}

TEST_F (PresetTest, InitPresetGivesValuesAndDefaultsButLeavesBypassOn)
{
    const auto init = writePreset ("Init.vcp", "LowGain=\"0.25\" HighMidQ=\"0.8\" Analog=\"0\" Bypass=\"0\"");

    QuillmereEQ processor;
    EXPECT_EQ (processor.currentPreset.get(), init.getFullPathName());

    // Init sets both the value and the default of each parameter it names. Bypass is the
    // exception: it stays 1.0 although Init stores 0.
    for (const auto& [name, value] : { std::pair ("Low Gain", 0.25f), std::pair ("HighMid Q", 0.8f), std::pair ("Analog", 0.0f), std::pair ("Bypass", 1.0f) })
    {
        auto& p = parameter (processor, name);
        EXPECT_NEAR (p.getValue(), value, 1.0e-5f) << name;
        EXPECT_NEAR (p.getDefaultValue(), value, 1.0e-5f) << name;
    }

    // Missing attributes fell back to the built-in defaults, which stay the defaults.
    EXPECT_NEAR (parameter (processor, "High Freq").getDefaultValue(), 0.5f, 1.0e-5f);

    // Resetting returns to the Init value.
    auto& lowGain = parameter (processor, "Low Gain");
    // Moving the value away first makes the reset a real change. Setting the default then brings
    // back Init's 0.25, not the built-in 0.5.
    lowGain.setValueNotifyingHost (0.9f);
    lowGain.setValueNotifyingHost (lowGain.getDefaultValue());
    EXPECT_NEAR (lowGain.getValue(), 0.25f, 1.0e-5f);
}

TEST_F (PresetTest, UnusableInitStillBecomesTheCurrentPresetWithBuiltInDefaults)
{
    // Three unusable Init files: text that is not XML, a document with another root tag, and 50000
    // unclosed <a> tags. Each still becomes the current preset, while Low Gain keeps its built-in
    // value and default of 0.5.
    for (const auto& content : { juce::String ("garbage"), stateDocument ("LowGain=\"0.1\"", "Other_SETTINGS"),
                                 "<QuillmereEQ_SETTINGS>" + juce::String::repeatedString ("<a>", 50000) })
    {
        const auto init = documents.getPresetsFolder().getChildFile ("Init.vcp");
        writeText (init, content);

        QuillmereEQ processor;
        EXPECT_EQ (processor.currentPreset.get(), init.getFullPathName());
        EXPECT_NEAR (parameter (processor, "Low Gain").getValue(), 0.5f, 1.0e-5f);
        EXPECT_NEAR (parameter (processor, "Low Gain").getDefaultValue(), 0.5f, 1.0e-5f);
    }

    // A folder named like the preset is not a preset.
    documents.getPresetsFolder().getChildFile ("Init.vcp").deleteFile();
    // With a directory named Init.vcp, the current preset is the plain name "Init" rather than a
    // path.
    documents.getPresetsFolder().getChildFile ("Init.vcp").createDirectory();
    EXPECT_EQ (QuillmereEQ().currentPreset.get(), "Init");
}

TEST_F (PresetTest, LoadingAPresetHonoursLocksAndForcesNewCoefficients)
{
    const auto warm = writePreset ("User/Warm Bass.vcp", "LowGain=\"0.7\" Output=\"0.4\" Bypass=\"0\"");

    QuillmereEQ processor;
    // Low Gain is locked and the update flag is cleared first. So if the flag is set after the
    // load, the load itself set it.
    processor.parameterLockList.set ({ "Low Gain" });
    processor.forceCoefficientUpdate.store (false);

    EXPECT_TRUE (processor.loadPresetFile (warm.getFullPathName()));
    EXPECT_EQ (processor.currentPreset.get(), warm.getFullPathName());
    // The locked Low Gain keeps 0.5, while Output takes the preset's 0.4. Bypass stays 1.0
    // although the file stores 0.
    EXPECT_NEAR (parameter (processor, "Low Gain").getValue(), 0.5f, 1.0e-5f);
    EXPECT_NEAR (parameter (processor, "Output").getValue(), 0.4f, 1.0e-5f);
    EXPECT_FLOAT_EQ (parameter (processor, "Bypass").getValue(), 1.0f);
    EXPECT_TRUE (processor.forceCoefficientUpdate.load());

    processor.parameterLockList.set ({});
    processor.loadPresetFile (warm.getFullPathName());
    EXPECT_NEAR (parameter (processor, "Low Gain").getValue(), 0.7f, 1.0e-5f);

    // Missing, hostile or foreign files change nothing, but still become current.
    const auto before = values (processor);
    const auto hostile = documents.getPresetsFolder().getChildFile ("hostile.vcp");
    // This file declares an internal entity, and the load must return false rather than put the
    // entity's value into Low Gain.
    writeText (hostile, "<!DOCTYPE QuillmereEQ_SETTINGS [<!ENTITY v \"0.1\">]><QuillmereEQ_SETTINGS LowGain=\"&v;\"/>");

    // An empty path, a missing file and the entity file each return false and leave every value
    // exactly as it was. Yet each one, even the empty path, becomes currentPreset.
    for (const auto& path : { juce::String(), documents.getPresetsFolder().getChildFile ("missing.vcp").getFullPathName(), hostile.getFullPathName() })
    {
        EXPECT_FALSE (processor.loadPresetFile (path));
        EXPECT_EQ (processor.currentPreset.get(), path);
        expectNear (values (processor), before, 0.0f);
    }
}

TEST (PresetSelection, PreviousAndNextWrapAround)
{
    struct Case { int current, count, previous, next; };

    const Case cases[] =
    {
        { 1, 4, 3, 2 },     // three items
        { 2, 4, 1, 3 },
        { 3, 4, 2, 1 },     // next on the last wraps to the first
        { 0, 4, 3, 1 },     // no current item (after a delete)
        { -1, 4, 3, 1 },
        { 1, 2, 1, 1 },     // a single item
        { 0, 1, 0, 1 },     // no presets at all: neither names an item
    };

    // Per the table, with a count of 4: next from 3 wraps to 1, and previous from 1 gives 3. A
    // current of 0 or -1 gives previous 3 and next 1. With a count of 1, previous is 0 and next is
    // 1.
    for (const auto& c : cases)
    {
        EXPECT_EQ (TorvexPresetLibrary::getPreviousPresetId (c.current, c.count), c.previous) << c.current << "/" << c.count;
        EXPECT_EQ (TorvexPresetLibrary::getNextPresetId (c.current, c.count), c.next) << c.current << "/" << c.count;
    }
}

TEST_F (PresetTest, SaveDialogStartsInUserUnlessTheCurrentFileIsTheUsersOwn)
{
    const auto presets = documents.getPresetsFolder();
    const auto user = writePreset ("User/Mine.vcp", "LowGain=\"0.5\"");
    const auto factory = writePreset ("Factory/Vocal Presence.vcp", "LowGain=\"0.5\"");

    using TorvexPresetLibrary::getSaveStartFile;
    EXPECT_EQ (getSaveStartFile (presets, user.getFullPathName()), user);
    // A factory preset's save starts in User under the same file name. A User path is kept even
    // when its file is gone. No current preset starts the dialog at the User folder itself.
    EXPECT_EQ (getSaveStartFile (presets, factory.getFullPathName()), presets.getChildFile ("User/Vocal Presence.vcp"));
    EXPECT_EQ (getSaveStartFile (presets, presets.getChildFile ("User/Gone.vcp").getFullPathName()), presets.getChildFile ("User/Gone.vcp"));
    EXPECT_EQ (getSaveStartFile (presets, {}), presets.getChildFile ("User"));

    // The question uses the file name without its folder or extension.
    EXPECT_EQ (TorvexPresetLibrary::getDeleteQuestion (presets.getChildFile ("User/Warm Bass.vcp").getFullPathName()),
               "Are you sure you want to delete Warm Bass?");
}

TEST_F (PresetTest, SavingCreatesMissingFoldersAndTheFileLoadsBack)
{
    QuillmereEQ processor;
    juce::Random random (3);
    randomise (processor, random);
    processor.parameterLockList.set ({ "Output" });

    // The save must create the three missing folder levels below User.
    const auto file = documents.getPresetsFolder().getChildFile ("User/Deep/Er/My Sound.vcp");
    ASSERT_TRUE (processor.savePresetFile (file));
    EXPECT_EQ (processor.currentPreset.get(), file.getFullPathName());

    // The preset holds the tree only: no preset name, no locks.
    const auto text = file.loadFileAsString();
    // The file starts with the XML declaration ended by CRLF.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_FALSE (text.contains ("ParameterLock") || text.contains ("Preset="));

    QuillmereEQ other;
    ASSERT_TRUE (other.loadPresetFile (file.getFullPathName()));

    auto expected = values (processor);
    // Bypass is the last parameter, and the load leaves it at 1.0, so the expected list uses 1
    // there instead of the saved random value.
    expected.back() = 1.0f;   // "Bypass" is left alone by a preset load
    expectNear (values (other), expected);

    // A failed save (a folder in the way) reports failure and leaves the current preset.
    EXPECT_FALSE (processor.savePresetFile (documents.getPresetsFolder().getChildFile ("User")));
    EXPECT_EQ (processor.currentPreset.get(), file.getFullPathName());
}

TEST_F (PresetTest, DeletingMovesThePresetToARestorableTrash)
{
    const auto preset = writePreset ("User/Warm Bass.vcp", "LowGain=\"0.6\"");

    ASSERT_TRUE (TorvexPresetLibrary::movePresetToTrash (preset));
    EXPECT_FALSE (preset.exists());

    // The trash is XDG_DATA_HOME/Trash. It holds a .trashinfo file in info and the moved file in
    // files, under the same base name.
    const auto trash = juce::File (juce::String::fromUTF8 (std::getenv ("XDG_DATA_HOME"))).getChildFile ("Trash");
    // The wildcard also matches a name with text added after "Warm Bass".
    const auto infos = trash.getChildFile ("info").findChildFiles (juce::File::findFiles, false, "Warm Bass*.trashinfo");
    ASSERT_EQ (infos.size(), 1);

    const auto info = infos[0].loadFileAsString();
    EXPECT_TRUE (info.startsWith ("[Trash Info]"));
    EXPECT_TRUE (info.contains ("DeletionDate="));
    // Path= holds the original full path, URL-escaped; removing the escapes must give the preset's
    // path back.
    EXPECT_EQ (juce::URL::removeEscapeChars (info.fromFirstOccurrenceOf ("Path=", false, false).upToFirstOccurrenceOf ("\n", false, false)),
               preset.getFullPathName());

    // What the file manager restores is the preset as it was.
    const auto trashed = trash.getChildFile ("files").getChildFile (infos[0].getFileNameWithoutExtension());
    ASSERT_TRUE (trashed.existsAsFile());
    ASSERT_TRUE (trashed.moveFileTo (preset));
    EXPECT_TRUE (QuillmereEQ().loadPresetFile (preset.getFullPathName()));
    // The info file is deleted by hand after the manual restore.
    infos[0].deleteFile();

    // A missing file and a folder are both refused, and the folder stays in place.
    EXPECT_FALSE (TorvexPresetLibrary::movePresetToTrash (documents.getPresetsFolder().getChildFile ("User/missing.vcp")));
    EXPECT_FALSE (TorvexPresetLibrary::movePresetToTrash (documents.getPresetsFolder().getChildFile ("User")));
    EXPECT_TRUE (documents.getPresetsFolder().getChildFile ("User").isDirectory());
}

TEST_F (PresetTest, CopyThenPasteLeavesEveryParameterAsItWas)
{
    QuillmereEQ processor;
    juce::Random random (11);
    randomise (processor, random);
    processor.currentPreset.set ("/somewhere/Current.vcp");
    processor.parameterLockList.set ({ "Low Gain", "High Freq" });

    const auto copied = processor.getStateText();
    // getStateText gives the same text that the library makes from buildStateTree.
    EXPECT_EQ (copied, TorvexPresetLibrary::stateTreeToText (*processor.buildStateTree()));
    const auto expected = values (processor);

    randomise (processor, random);
    // A paste restores every parameter, including the locked ones and Bypass, unlike a preset
    // load.
    EXPECT_TRUE (processor.loadStateText (copied));

    // Locks and "Bypass" do not protect against a paste; the current preset stays.
    expectNear (values (processor), expected);
    EXPECT_EQ (processor.currentPreset.get(), "/somewhere/Current.vcp");

    // Empty text, plain words, another root tag and 10000 unclosed root tags are all refused, and
    // none of them changes a value.
    for (const auto& text : { juce::String(), juce::String ("hello"), stateDocument ("LowGain=\"0\"", "Other_SETTINGS"),
                              juce::String::repeatedString ("<QuillmereEQ_SETTINGS>", 10000) })
    {
        EXPECT_FALSE (processor.loadStateText (text));
        expectNear (values (processor), expected, 0.0f);
    }
}
