// Feeds arbitrary bytes to everything that reads outside text into the processor: the host's
// state blob, the clipboard text, and a preset file (from memory and from disk). Crashes,
// sanitizer reports and the checks below end the run.

#include "QuillmereEQ.h"
#include "TorvexSafeXml.h"
#include "TorvexStateBlob.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
    juce::File privateHome;

    int getDepth (const juce::XmlElement& element)
    {
        int deepest = 0;

        for (auto* child : element.getChildIterator())
            deepest = juce::jmax (deepest, getDepth (*child));

        return deepest + 1;
    }

    void check (bool condition, const char* what)
    {
        if (! condition)
        {
            std::fprintf (stderr, "check failed: %s\n", what);
            std::abort();
        }
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Constructing the processor reads and writes the maker's folders: keep them private.
    privateHome = juce::File::createTempFile ("-fuzz-home");
    privateHome.createDirectory();
    setenv ("HOME", privateHome.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", privateHome.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", privateHome.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DOCUMENTS_DIR", privateHome.getChildFile ("Documents").getFullPathName().toRawUTF8(), 1);

    // No news fetch from a fuzzing run.
    const auto settings = privateHome.getChildFile ("Documents/Vennacorde/Settings/Vennacorde.vcs");
    settings.getParentDirectory().createDirectory();
    settings.replaceWithText ("<VENNACORDE_GLOBAL_SETTINGS VC-pn1=\"0\"/>");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static auto* processor = new QuillmereEQ();
    static const auto presetFile = privateHome.getChildFile ("input.vcp");

    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    // The host state blob, exactly as large as the input.
    processor->setStateInformation (data, (int) size);

    // Clipboard text: JUCE hands over the bytes it received, valid UTF-8 or not.
    processor->loadStateText (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size));

    // A preset file, from memory and through the file reader.
    const auto tree = VennacordeTorvex::parseXmlBytesSafely (data, size);
    processor->loadStateTree (tree.get(), true);

    // For a document that parses, the tree's depth is the parser's recursion depth.
    if (tree != nullptr)
        check (getDepth (*tree) <= VennacordeTorvex::maxXmlDepth, "accepted document nests deeper than the bound");

    if (presetFile.replaceWithData (data, size))
        processor->loadPresetFile (presetFile.getFullPathName());

    // Whatever came in, the state written afterwards must read back whole: preset name and
    // lock lists included.
    const auto preset = processor->currentPreset.get();
    const auto parameterLocks = processor->parameterLockList.get();
    const auto randomLocks = processor->randomLockList.get();

    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    check (VennacordeTorvex::readStateBlob (blob.getData(), (int) blob.getSize()) != nullptr, "written state does not parse");

    processor->currentPreset.set ({});
    processor->parameterLockList.set ({});
    processor->setStateInformation (blob.getData(), (int) blob.getSize());
    check (processor->currentPreset.get() == preset, "preset name lost in a save and restore");
    check (processor->parameterLockList.get() == parameterLocks && processor->randomLockList.get() == randomLocks,
           "lock lists changed in a save and restore");

    return 0;
}
