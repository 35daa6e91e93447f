/*
 * Tests the processor's state blob. Its layout is the magic "VC2!", a four-byte little-endian
 * length, UTF-8 XML text and a final zero byte, with the length counting only the text. The tests
 * check a new processor's exact layout, a round trip into another instance, damaged blobs that
 * must change nothing and never be read beyond their given size, and how the length field is
 * bounded. They also check how loadStateTree reads attributes as numbers, honours parameter locks
 * and leaves an existing suspension in place. Each test uses a fresh documents folder and
 * processor from the StateTest fixture.
 */
#include "FrameworkTestSupport.h"

#include "TorvexStateBlob.h"

using namespace VennacordeTorvex;
using namespace FrameworkTest;
using EngineTest::parameter;

namespace
{
    // The root's attributes in a new processor's blob: parameter names without spaces first, then
    // Version, Preset and the two lock lists.
    const juce::StringArray attributeOrder { "LowGain", "LowFreq", "LowEnable", "LowMidGain", "LowMidFreq", "LowMidQ",
                                             "LowMidEnable", "HighMidGain", "HighMidFreq", "HighMidQ", "HighMidEnable",
                                             "HighGain", "HighFreq", "HighEnable", "Output", "SoftClip", "Analog", "Bypass",
                                             "Version", "Preset", "ParameterLock", "RandomLock" };

    /** A blob exactly as large as its bytes, so that AddressSanitizer sees any read beyond. */
    std::vector<char> blob (const std::string& header, const std::string& text)
    {
        // No zero byte is appended, so the text ends where the vector ends unless the text itself
        // holds a zero.
        std::vector<char> bytes (header.begin(), header.end());
        bytes.insert (bytes.end(), text.begin(), text.end());
        return bytes;
    }

    std::string header (juce::int32 length)
    {
        std::string bytes ("VC2!");
        // swapIfBigEndian makes the in-memory bytes little-endian on any host. For example, 12
        // becomes 0C 00 00 00 and -1 becomes FF FF FF FF.
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian ((juce::uint32) length);
        bytes.append (reinterpret_cast<const char*> (&littleEndian), 4);
        return bytes;
    }

    void restore (QuillmereEQ& processor, const std::vector<char>& bytes)
    {
        // An empty vector is passed as a null pointer, so the zero-size case also checks null
        // data.
        processor.setStateInformation (bytes.empty() ? nullptr : bytes.data(), (int) bytes.size());
    }

    class StateTest : public ::testing::Test
    {
    protected:
        ScopedDocumentsFolder documents;
        QuillmereEQ processor;
    };
}

TEST_F (StateTest, BlobOfANewProcessorIsByteForByteTheDocumentedLayout)
{
    juce::MemoryBlock data;
    processor.getStateInformation (data);

    const auto* bytes = static_cast<const char*> (data.getData());
    ASSERT_GT (data.getSize(), 9u);
    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    // Worked layout: total size = 8 header bytes + text length + 1 zero byte, so the length field
    // equals size minus 9.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) data.getSize() - 9);
    EXPECT_EQ (bytes[data.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    // CharPointer_UTF8 stops at the first zero. Matching its byte count with the length field
    // shows that no zero sits inside the text.
    EXPECT_EQ ((size_t) text.getNumBytesAsUTF8(), data.getSize() - 9);
    // The declaration and the root share one line, separated by a space, with no line breaks
    // anywhere in the text.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QuillmereEQ_SETTINGS "));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto tree = juce::parseXML (text);
    ASSERT_NE (tree, nullptr);

    juce::StringArray names;

    for (int i = 0; i < tree->getNumAttributes(); ++i)
        names.add (tree->getAttributeName (i));

    EXPECT_EQ (names, attributeOrder);

    // Boolean parameters of a new processor are written as "1.0".
    for (auto* name : { "LowEnable", "LowMidEnable", "HighMidEnable", "HighEnable", "SoftClip", "Analog", "Bypass" })
        EXPECT_EQ (tree->getStringAttribute (name), "1.0") << name;

    EXPECT_EQ (tree->getStringAttribute ("Version"), "1.0.0");
    EXPECT_EQ (tree->getStringAttribute ("Preset"), "Init");
    // Both lock attributes are always written, even when their lists are empty.
    EXPECT_TRUE (tree->hasAttribute ("ParameterLock") && tree->getStringAttribute ("ParameterLock").isEmpty());
    EXPECT_TRUE (tree->hasAttribute ("RandomLock") && tree->getStringAttribute ("RandomLock").isEmpty());
}

TEST_F (StateTest, AnotherInstanceRestoresValuesPresetAndLocksExactly)
{
    // A fixed seed keeps the randomised values the same on every run.
    juce::Random random (7);
    randomise (processor, random);
    processor.currentPreset.set ("/presets/User/Warm Bass.vcp");
    // The list keeps an empty entry and a name that matches no parameter; both must survive the
    // round trip.
    processor.parameterLockList.set ({ "Low Gain", "High Freq", "", "No Such Parameter" });
    processor.randomLockList.set ({ "Bypass" });

    juce::MemoryBlock data;
    processor.getStateInformation (data);

    // The magic number is not checked.
    std::memcpy (data.getData(), "junk", 4);

    QuillmereEQ other;
    other.setStateInformation (data.getData(), (int) data.getSize());

    expectNear (values (other), values (processor));
    EXPECT_EQ (other.currentPreset.get(), processor.currentPreset.get());
    EXPECT_EQ (other.parameterLockList.get(), processor.parameterLockList.get());
    EXPECT_EQ (other.randomLockList.get(), processor.randomLockList.get());

    // Saved again untouched, the lock attributes come back as the same text.
    juce::MemoryBlock again;
    other.getStateInformation (again);
    // Both blobs are parsed back into trees, so their attribute text can be compared directly.
    const auto first = readStateBlob (data.getData(), (int) data.getSize());
    const auto second = readStateBlob (again.getData(), (int) again.getSize());
    ASSERT_TRUE (first != nullptr && second != nullptr);

    for (auto* name : { "Preset", "ParameterLock", "RandomLock" })
        EXPECT_EQ (second->getStringAttribute (name), first->getStringAttribute (name));

    // List entries are joined with '|', so the empty entry shows up as "||".
    EXPECT_EQ (first->getStringAttribute ("ParameterLock"), "Low Gain|High Freq||No Such Parameter");
    // Neither restoring nor saving leaves either processor suspended.
    EXPECT_FALSE (processor.isSuspended());
    EXPECT_FALSE (other.isSuspended());
}

TEST_F (StateTest, DamagedBlobsNeverReadPastTheirEndAndChangeNothing)
{
    parameter (processor, "Low Gain").setValueNotifyingHost (0.3f);
    processor.currentPreset.set ("kept");
    processor.parameterLockList.set ({ "Output" });

    const std::string good = stateDocument ("LowGain=\"0.9\" Preset=\"new\"").trimEnd().toStdString();
    const auto unchanged = values (processor);

    // The cases are: no bytes, a short magic, a partial header, a header with no text, a negative
    // length over cut text, text that starts with a zero, and text cut by one byte. Also refused
    // are a zero length in front of a whole document, a length of 40 that stops inside the tag,
    // and a length of 12 over three bytes of truncated UTF-8.
    const std::vector<std::vector<char>> damaged =
    {
        {},
        blob ("VC2", ""),
        blob (header (0).substr (0, 7), ""),
        blob (header (0), ""),                                  // header only
        blob (header (-1), good.substr (0, good.size() - 3)),   // negative length, no zero byte, cut
        blob (header (-5), std::string (1, '\0') + good),       // empty text
        blob (header ((juce::int32) good.size() - 1), good),    // cut by one byte: malformed
        blob (header (0), good + '\0'),
        blob (header (40), std::string ("<?xml version=\"1.0\"?><QuillmereEQ_SETTINGS") + std::string (40, '<')),
        blob (header (12), "\xf0\x9f\x98"),                     // truncated UTF-8
    };

    for (size_t i = 0; i < damaged.size(); ++i)
    {
        restore (processor, damaged[i]);
        // A refused blob must leave parameter values, preset and lock list exactly as they were.
        EXPECT_EQ (values (processor), unchanged) << "case " << i;
        EXPECT_EQ (processor.currentPreset.get(), "kept") << "case " << i;
        EXPECT_EQ (processor.parameterLockList.get(), juce::StringArray ({ "Output" })) << "case " << i;
        EXPECT_FALSE (processor.isSuspended());
    }

    // A null pointer with a positive size, and a negative size, are both ignored.
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (good.data(), -3);
    EXPECT_EQ (values (processor), unchanged);
}

TEST_F (StateTest, LengthFieldIsLimitedToTheBytesPresentOrEndsAtAZero)
{
    const std::string text = stateDocument ("LowGain=\"0.75\" Preset=\"p\"").trimEnd().toStdString();

    // A length far beyond the bytes present is limited to those bytes. A length of -1 reads to the
    // end, or stops at a zero so that the trailing junk is never seen.
    for (const auto& bytes : { blob (header (1 << 30), text), blob (header (-1), text), blob (header (-1), text + '\0' + "trailing junk") })
    {
        // Low Gain is reset before each case, so reading 0.75 proves that this blob was applied.
        parameter (processor, "Low Gain").setValueNotifyingHost (0.1f);
        restore (processor, bytes);
        EXPECT_NEAR (parameter (processor, "Low Gain").getValue(), 0.75f, 1.0e-5f);
        EXPECT_EQ (processor.currentPreset.get(), "p");
    }
}

// The byte after a blob belongs to someone else, and need not be a zero that would stop a
// reader anyway. Here the blob's text lacks its final '>', which the next byte in memory holds:
// a reader that takes the length field one byte too far finds a whole document and applies it.
TEST_F (StateTest, LengthOneBeyondTheBlobReadsOnlyTheBytesPresent)
{
    const std::string whole = stateDocument ("LowGain=\"0.75\" Preset=\"from beyond\"").trimEnd().toStdString();
    ASSERT_EQ (whole.back(), '>');
    const auto present = whole.size() - 1;

    // The header claims one byte more than blobSize allows. That byte is the '>' that would
    // complete the document.
    const auto memory = blob (header ((juce::int32) present + 1), whole);
    const auto blobSize = (int) memory.size() - 1;

    const char* text = nullptr;
    std::size_t numBytes = 0;
    ASSERT_TRUE (getStateBlobText (memory.data(), blobSize, text, numBytes));
    EXPECT_EQ (text, memory.data() + 8);
    // The text starts at offset 8, and its count is limited to blobSize - 8, the bytes actually
    // inside the blob.
    EXPECT_EQ (numBytes, present);
    EXPECT_TRUE (readStateBlob (memory.data(), blobSize) == nullptr) << "a whole document was read";

    parameter (processor, "Low Gain").setValueNotifyingHost (0.1f);
    processor.currentPreset.set ("kept");
    processor.setStateInformation (memory.data(), blobSize);
    EXPECT_NEAR (parameter (processor, "Low Gain").getValue(), 0.1f, 1.0e-5f);
    EXPECT_EQ (processor.currentPreset.get(), "kept");

    // The same blob with its last byte inside is whole.
    processor.setStateInformation (memory.data(), blobSize + 1);
    // When the size includes that last byte, the document is whole and is applied.
    EXPECT_EQ (processor.currentPreset.get(), "from beyond");
}

TEST_F (StateTest, TreeOfAnotherNameSetsPresetAndLocksButNoParameter)
{
    const auto before = values (processor);
    const auto text = stateDocument ("LowGain=\"0.2\" Preset=\"x\" ParameterLock=\"Low Gain||Output\" RandomLock=\"\"", "OtherProduct_SETTINGS");

    juce::MemoryBlock data;
    // writeStateBlob builds the blob from a tree, so a root of any name can be tested.
    writeStateBlob (*juce::parseXML (text), data);
    processor.setStateInformation (data.getData(), (int) data.getSize());

    // A root named after another product still sets the preset and the locks, but no parameter.
    EXPECT_EQ (values (processor), before);
    EXPECT_EQ (processor.currentPreset.get(), "x");
    // "Low Gain||Output" splits into three entries, with the empty middle entry kept.
    EXPECT_EQ (processor.parameterLockList.get(), juce::StringArray ({ "Low Gain", "", "Output" }));
    EXPECT_TRUE (processor.randomLockList.get().isEmpty());
    EXPECT_FALSE (processor.isSuspended());
}

TEST_F (StateTest, AttributesAreReadAsNumbersWithDefaultsForTheUnusable)
{
    // These parameters are set to 0.9 first, so a value that falls back to its default can be told
    // apart from one left untouched.
    for (auto* name : { "High Freq", "Low Freq", "LowMid Q", "High Gain", "HighMid Q", "Output", "Analog" })
        parameter (processor, name).setValueNotifyingHost (0.9f);

    // Lower-case tag accepted; HighFreq missing; non-finite and out-of-float-range numbers
    // give the default; a bool keeps an in-between value and clamps to 0..1; a float clamps.
    const auto tree = juce::parseXML (stateDocument ("LowFreq=\"inf\" LowMidQ=\"nan\" HighGain=\"1e300\" HighMidQ=\"1e3085833299\" "
                                                     "Output=\"-7\" Analog=\"0.3\" LowGain=\"abc\" LowEnable=\"1e30\" SoftClip=\"-4\"",
                                                     "quillmereeq_settings"));
    // Passing false applies every parameter without looking at locks. A non-null tree is reported
    // as loaded.
    ASSERT_TRUE (processor.loadStateTree (tree.get(), false));

    for (auto* name : { "High Freq", "Low Freq", "LowMid Q", "High Gain", "HighMid Q" })
        EXPECT_NEAR (parameter (processor, name).getValue(), parameter (processor, name).getDefaultValue(), 1.0e-5f) << name;

    // Trace: Output -7 clamps to 0, Analog keeps 0.3 although it is a bool, LowEnable 1e30 clamps
    // to 1, SoftClip -4 clamps to 0, and LowGain "abc" reads as 0.
    EXPECT_FLOAT_EQ (parameter (processor, "Output").getValue(), 0.0f);
    EXPECT_FLOAT_EQ (parameter (processor, "Analog").getValue(), 0.3f);
    EXPECT_FLOAT_EQ (parameter (processor, "Low Enable").getValue(), 1.0f);
    EXPECT_FLOAT_EQ (parameter (processor, "Soft Clip").getValue(), 0.0f);
    EXPECT_FLOAT_EQ (parameter (processor, "Low Gain").getValue(), 0.0f);

    // A null tree is refused and reported as not loaded.
    EXPECT_FALSE (processor.loadStateTree (nullptr, false));
}

TEST_F (StateTest, HonouredLocksSkipBypassAndLockedNamesOnly)
{
    processor.parameterLockList.set ({ "Low Gain", "low freq" });   // names compare exactly
    processor.randomLockList.set ({ "Output" });                    // random locks play no part

    const auto setAll = [this] (float value)
    {
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (value);
    };

    juce::String attributes;

    for (auto* p : processor.getParameters())
        attributes << p->getName (50).removeCharacters (" ") << "=\"0.25\" ";

    const auto tree = juce::parseXML (stateDocument (attributes));

    setAll (0.75f);
    // With locks honoured, only an exact name match is skipped, so "low freq" locks nothing, and
    // Bypass is always skipped. The random lock list plays no part.
    processor.loadStateTree (tree.get(), true);

    for (auto* p : processor.getParameters())
    {
        const auto name = p->getName (50);
        const auto keeps = name == "Low Gain" || name == "Bypass";
        EXPECT_NEAR (p->getValue(), keeps ? 0.75f : 0.25f, 1.0e-5f) << name;
    }

    setAll (0.75f);
    // With locks not honoured, every parameter is applied, Bypass included.
    processor.loadStateTree (tree.get(), false);

    for (auto* p : processor.getParameters())
        EXPECT_NEAR (p->getValue(), 0.25f, 1.0e-5f) << p->getName (50);
}

TEST_F (StateTest, LoadingKeepsASuspensionThatWasAlreadyInForce)
{
    const auto tree = juce::parseXML (stateDocument ("LowGain=\"0.4\""));

    // Loading leaves suspension as it found it: an existing suspension stays in force, and none is
    // left behind when there was none before.
    processor.suspendProcessing (true);
    processor.loadStateTree (tree.get(), false);
    EXPECT_TRUE (processor.isSuspended());

    processor.suspendProcessing (false);
    processor.loadStateTree (tree.get(), false);
    EXPECT_FALSE (processor.isSuspended());
}
