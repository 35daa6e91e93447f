/*
 * Tests TorvexSettings: where its folders and files are placed, how the documents root is found
 * from the environment and the desktop's user-dirs.dirs file, and how loading copes with empty,
 * broken or hostile files. It also checks how attributes are sorted, how two instances merge keys
 * by reloading before they store, that a failed save keeps the old file, that a symbolic link to
 * the base folder is followed, letter rotation, and window scale clamping when a QuillmereEQ is
 * constructed. Each test works inside a ScopedDocumentsFolder and checks paths against its
 * folders; ScopedEnvironment undoes any environment change.
 */
#include "FrameworkTestSupport.h"

#include "TorvexPlatform.h"
#include "TorvexSettings.h"

#include <csignal>
#include <sys/resource.h>

using namespace VennacordeTorvex;
using FrameworkTest::ScopedDocumentsFolder;
using FrameworkTest::writeText;

namespace
{
    // Collects the names in stored order, so tests can check the order that loading and saving
    // produce and not just which attributes are present.
    juce::StringArray attributeNames (const juce::XmlElement& element)
    {
        juce::StringArray names;

        for (int i = 0; i < element.getNumAttributes(); ++i)
            names.add (element.getAttributeName (i));

        return names;
    }

    /** Restores an environment variable when the test ends. */
    struct ScopedEnvironment
    {
        ScopedEnvironment (const char* variableName, const juce::String& value) : name (variableName)
        {
            // The old value is copied into a std::string at once, because a later setenv or
            // unsetenv may overwrite the text that getenv points to.
            if (const auto* old = std::getenv (name))
            {
                hadValue = true;
                previous = old;
            }

            // An empty value unsets the variable rather than setting it to empty text, so a test
            // can simulate the variable being absent.
            if (value.isEmpty())
                unsetenv (name);
            else
                setenv (name, value.toRawUTF8(), 1);
        }

        // Puts back exactly what was there before: the old text, or no variable at all. Scopes
        // that are nested in one test are destroyed inner first, so each one restores the state
        // its outer scope set.
        ~ScopedEnvironment()
        {
            if (hadValue)
                setenv (name, previous.c_str(), 1);
            else
                unsetenv (name);
        }

        // Only the caller's pointer is kept, so the name must outlive this object; the string
        // literals at the call sites do.
        const char* name;
        bool hadValue = false;
        std::string previous;
    };
}

TEST (Settings, FirstUseCreatesTheFoldersAndWritesNamedRoots)
{
    ScopedDocumentsFolder documents;
    TorvexSettings settings;

    EXPECT_EQ (settings.productId, "QuillmereEQ");
    EXPECT_EQ (settings.makerFolderName, "Vennacorde");
    EXPECT_EQ (settings.globalSettings, nullptr);
    EXPECT_FALSE (documents.getMakerFolder().exists());

    EXPECT_EQ (settings.getGlobalSettingsFile(), documents.getSettingsFolder().getChildFile ("Vennacorde.vcs"));
    EXPECT_EQ (settings.getProductSettingsFile(), documents.getSettingsFolder().getChildFile ("QuillmereEQ.vcs"));
    // The maker folder did not exist until this point, and now the presets folder does, so asking
    // for the presets folder creates it.
    EXPECT_EQ (settings.getPresetsFolder(), documents.getPresetsFolder());
    EXPECT_TRUE (documents.getPresetsFolder().isDirectory());

    // With no file present, loading creates an empty file of zero bytes and an empty root. A
    // missing key then reads as whatever default the caller passes.
    settings.loadGlobalSettings();
    EXPECT_TRUE (settings.getGlobalSettingsFile().existsAsFile());
    EXPECT_EQ (settings.getGlobalSettingsFile().getSize(), 0);
    ASSERT_NE (settings.globalSettings, nullptr);
    EXPECT_EQ (settings.globalSettings->getNumAttributes(), 0);
    EXPECT_TRUE (settings.globalSettings->getBoolAttribute ("VC-pn1", true));

    EXPECT_TRUE (settings.saveGlobalSettings());
    EXPECT_TRUE (settings.saveProductSettings());   // loads first: nothing was loaded yet

    const auto global = juce::parseXML (settings.getGlobalSettingsFile());
    const auto product = juce::parseXML (settings.getProductSettingsFile());
    ASSERT_NE (global, nullptr);
    ASSERT_NE (product, nullptr);
    EXPECT_EQ (global->getTagName(), "VENNACORDE_GLOBAL_SETTINGS");
    EXPECT_EQ (product->getTagName(), "QuillmereEQ_GLOBAL_SETTINGS");
    // The settings file is written with CRLF line endings, while the processor's state blob
    // contains no line breaks at all.
    EXPECT_TRUE (settings.getProductSettingsFile().loadFileAsString().contains ("\r\n"));
}

TEST (Settings, DocumentsFolderFollowsTheDesktopsDefinition)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // A fresh, nonexistent config folder means no user-dirs.dirs file exists yet, so the first two
    // checks see only the environment variable.
    const auto config = home.getNonexistentChildFile ("config", {}, false);
    const ScopedEnvironment configHome ("XDG_CONFIG_HOME", config.getFullPathName());

    {
        const ScopedEnvironment documents ("XDG_DOCUMENTS_DIR", {});
        // With XDG_DOCUMENTS_DIR unset, the root falls back to the Documents folder in the home
        // directory.
        EXPECT_EQ (getDocumentsRoot(), home.getChildFile ("Documents"));
    }

    {
        const ScopedEnvironment documents ("XDG_DOCUMENTS_DIR", "/srv/docs");
        EXPECT_EQ (getDocumentsRoot(), juce::File ("/srv/docs"));

        // The desktop's own file wins over the environment, as with xdg-user-dir; the last
        // assignment counts and comments are not assignments.
        writeText (config.getChildFile ("user-dirs.dirs"),
                   "# XDG_DOCUMENTS_DIR=\"/wrong\"\nXDG_DOCUMENTS_DIR=\"/first\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
        // Trace: the commented line is skipped, "/first" is then replaced by the last assignment,
        // and "$HOME" is expanded to the home folder, which gives home/Dokumente.
        EXPECT_EQ (getDocumentsRoot(), home.getChildFile ("Dokumente"));

        TorvexSettings settings;
        // The base folder is the documents root joined with the maker folder name.
        EXPECT_EQ (settings.getBaseFolder(), home.getChildFile ("Dokumente/Vennacorde"));
    }

    // The folders are removed here; the ScopedEnvironment destructors restore both variables after
    // this, when the test ends.
    home.getChildFile ("Dokumente").deleteRecursively();
    config.deleteRecursively();
}

// Empty text, non-XML, a truncated tag, an entity declaration and nesting far beyond the XML depth
// bound must each load as an empty root under the expected tag. A save and reload must then
// round-trip, so the bad file is replaced.
TEST (Settings, EmptyMalformedOrHostileFilesReadAsNoSettings)
{
    ScopedDocumentsFolder documents;

    const juce::String contents[] =
    {
        "",
        "not xml at all",
        "<VENNACORDE_GLOBAL_SETTINGS VC-pn2=\"7\"",          // cut short
        "<!DOCTYPE x [<!ENTITY e \"1\">]><VENNACORDE_GLOBAL_SETTINGS VC-pn2=\"&e;\"/>",
        "<a>" + juce::String::repeatedString ("<a>", 100000),
    };

    for (const auto& content : contents)
    {
        TorvexSettings settings;
        writeText (settings.getGlobalSettingsFile(), content);

        settings.loadGlobalSettings();
        ASSERT_NE (settings.globalSettings, nullptr);
        EXPECT_EQ (settings.globalSettings->getTagName(), "VENNACORDE_GLOBAL_SETTINGS");
        // Only the first 60 characters are printed, because the nesting case is about 300000
        // characters long.
        EXPECT_EQ (settings.globalSettings->getNumAttributes(), 0) << content.substring (0, 60);

        settings.globalSettings->setAttribute ("VC-pn2", "abc");
        EXPECT_TRUE (settings.saveGlobalSettings());

        TorvexSettings reader;
        reader.loadGlobalSettings();
        EXPECT_EQ (reader.globalSettings->getStringAttribute ("VC-pn2"), "abc");
    }

    // A folder where the file should be: no crash, no settings, and saving fails quietly.
    TorvexSettings settings;
    // Creating a file below the settings file's path turns that path into a directory.
    settings.getProductSettingsFile().getChildFile ("inside").create();
    settings.loadProductSettings();
    // Even then loading leaves a non-null, empty root, so callers need no null check after a load.
    EXPECT_EQ (settings.productSettings->getNumAttributes(), 0);
    EXPECT_FALSE (settings.saveProductSettings());
}

// Loading keeps the root tag as found, drops child elements and text, and sorts attributes
// ignoring case. Trace: a1 < a2 < b0 < vc-pn3 < windowsize, while the original capitals are kept.
TEST (Settings, LoadingDropsChildrenAndSortsAttributesIgnoringCase)
{
    ScopedDocumentsFolder documents;
    TorvexSettings settings;

    writeText (settings.getProductSettingsFile(),
               "<?xml version=\"1.0\"?>\n<OldRoot WindowSize=\"1.5\" b0=\"x\" VC-pn3=\"u7\" A1=\"y\" a2=\"z\">"
               "<child key=\"1\"/>some text</OldRoot>");

    settings.loadProductSettings();
    EXPECT_EQ (settings.productSettings->getTagName(), "OldRoot");
    EXPECT_EQ (attributeNames (*settings.productSettings), juce::StringArray ({ "A1", "a2", "b0", "VC-pn3", "WindowSize" }));
    EXPECT_EQ (settings.productSettings->getNumChildElements(), 0);

    ASSERT_TRUE (settings.saveProductSettings());
    const auto written = juce::parseXML (settings.getProductSettingsFile());
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getNumChildElements(), 0);
    // Saving writes the attributes in the sorted order that loading produced.
    EXPECT_EQ (attributeNames (*written), attributeNames (*settings.productSettings));
    EXPECT_DOUBLE_EQ (written->getDoubleAttribute ("WindowSize"), 1.5);
}

TEST (Settings, TwoInstancesThatReloadBeforeChangingKeepEachOthersKeys)
{
    ScopedDocumentsFolder documents;
    TorvexSettings first, second;

    first.loadProductSettings();
    second.loadProductSettings();

    // A store writes to the file at once. Second then reloads explicitly, so its own save keeps
    // first's key.
    EXPECT_TRUE (first.storeProductSetting ("VC-pn3", "update-1"));
    second.loadProductSettings();
    second.setProductSetting ("WindowSize", 1.25);
    EXPECT_TRUE (second.saveProductSettings());
    EXPECT_TRUE (first.storeGlobalSetting ("VC-pn2", "news-9"));
    // Second never loaded global settings, yet the reader sees both keys, so storeGlobalSetting
    // picks up the file before it sets and saves.
    EXPECT_TRUE (second.storeGlobalSetting ("VC-pn1", "false"));

    TorvexSettings reader;
    reader.loadProductSettings();
    reader.loadGlobalSettings();
    EXPECT_EQ (reader.productSettings->getStringAttribute ("VC-pn3"), "update-1");
    EXPECT_DOUBLE_EQ (reader.productSettings->getDoubleAttribute ("WindowSize"), 1.25);
    EXPECT_EQ (reader.globalSettings->getStringAttribute ("VC-pn2"), "news-9");
    EXPECT_FALSE (reader.globalSettings->getBoolAttribute ("VC-pn1", true));
}

TEST (Settings, AFailedWriteLeavesTheOldFileIntact)
{
    ScopedDocumentsFolder documents;
    TorvexSettings settings;
    ASSERT_TRUE (settings.storeProductSetting ("WindowSize", "1.5"));
    const auto before = settings.getProductSettingsFile().loadFileAsString();

    // A file size limit makes the write fail part-way, like a full disk, even for root.
    settings.productSettings->setAttribute ("Padding", juce::String::repeatedString ("x", 100000));
    // Past the size limit the kernel sends SIGXFSZ, whose default action ends the process. When
    // the signal is ignored, the write fails with an error instead.
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit oldLimit {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &oldLimit), 0);
    rlimit limit = oldLimit;
    // 4096 bytes is far smaller than the roughly 100000-byte file that the padding produces, so
    // the save cannot complete.
    limit.rlim_cur = 4096;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limit), 0);

    const auto saved = settings.saveProductSettings();

    // The limit and the handler are restored before any expectation, so nothing later in the run
    // is limited.
    setrlimit (RLIMIT_FSIZE, &oldLimit);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_FALSE (saved);
    EXPECT_EQ (settings.getProductSettingsFile().loadFileAsString(), before);
    // Only the product settings file remains, so the failed save leaves no partial or temporary
    // file in the folder.
    EXPECT_EQ (settings.getSettingsFolder().findChildFiles (juce::File::findFiles, false).size(), 1);
}

TEST (Settings, ASymbolicLinkToTheBaseFolderIsFollowed)
{
    ScopedDocumentsFolder documents;
    const auto target = documents.folder.getChildFile ("elsewhere");
    ASSERT_TRUE (target.createDirectory());
    // This makes the maker folder a link to target, so the paths below must resolve through the
    // link.
    ASSERT_TRUE (target.createSymbolicLink (documents.getMakerFolder(), false));

    TorvexSettings settings;
    EXPECT_EQ (settings.getBaseFolder(), target);
    EXPECT_EQ (settings.getSettingsFolder(), target.getChildFile ("Settings"));
    EXPECT_EQ (settings.getPresetsFolder(), target.getChildFile ("Presets/QuillmereEQ"));
    EXPECT_TRUE (target.getChildFile ("Settings").isDirectory());
    EXPECT_TRUE (target.getChildFile ("Presets/QuillmereEQ").isDirectory());
}

// The cases show letters shifted thirteen places within their own case. Digits, punctuation and
// non-ASCII letters such as ü and ß are unchanged, and applying the rotation twice gives back the
// input.
TEST (Settings, RotateLetters)
{
    const TorvexSettings settings;

    const std::pair<juce::String, juce::String> cases[] =
    {
        { "abc", "nop" },
        { "nop", "abc" },
        { "QuillmereEQ", "DhvyyzrerRD" },
        { "0-9 .,!?_", "0-9 .,!?_" },
        { juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e"), juce::CharPointer_UTF8 ("Te\xc3\xbc\xc3\x9f" "r") },
        { "", "" },
    };

    for (const auto& [plain, rotated] : cases)
    {
        EXPECT_EQ (settings.rotateLetters (plain), rotated);
        EXPECT_EQ (settings.rotateLetters (rotated), plain);
    }
}

TEST (Settings, WindowScaleIsReadAndLimitedAtConstruction)
{
    // Trace: a missing value gives 1.0; 3 and inf clamp to the 2.0 ceiling; 0.1 and text with no
    // number clamp to the 0.5 floor; nan and an exponent that overflows fall back to 1.0.
    const std::pair<const char*, double> cases[] =
    {
        { nullptr, 1.0 }, { "3", 2.0 }, { "0.1", 0.5 }, { "abc", 0.5 }, { "1.25", 1.25 }, { "nan", 1.0 }, { "inf", 2.0 }, { "1e99999999", 1.0 },
    };

    for (const auto& [stored, expected] : cases)
    {
        ScopedDocumentsFolder documents;

        if (stored != nullptr)
        {
            // A separate scope destroys this instance before the processor reads the file.
            TorvexSettings settings;
            settings.storeProductSetting ("WindowSize", stored);
        }

        const QuillmereEQ processor;
        EXPECT_DOUBLE_EQ (processor.windowScale, expected) << (stored != nullptr ? stored : "missing");
        // Constructing the processor writes the product settings file even when none existed.
        EXPECT_TRUE (documents.getSettingsFolder().getChildFile ("QuillmereEQ.vcs").existsAsFile());
    }
}
