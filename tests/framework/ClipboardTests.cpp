#include "FrameworkTestSupport.h"

#include "PresetClipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE's own plug-in wrappers pump the message queue the same way when no modal loop is allowed.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

using namespace FrameworkTest;
using EngineTest::parameter;

namespace
{
    /** Without an X display JUCE's clipboard silently holds nothing; tools/test.sh runs this
        suite on a virtual display. */
    /** The clipboard as another program sees it, when this process does not own it. */
    juce::String readClipboardElsewhere()
    {
        juce::ChildProcess reader;

        if (! reader.start (juce::StringArray { "/usr/bin/xclip", "-o", "-selection", "clipboard" }))
            return {};

        return reader.readAllProcessOutput();
    }

    bool hasDisplay()
    {
        const auto* display = std::getenv ("DISPLAY");
        return display != nullptr && *display != 0;
    }
}

TEST (Clipboard, CopyThenPasteLeavesEveryParameterAsItWas)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display";

    ScopedDocumentsFolder documents;
    QuillmereEQ processor;
    juce::Random random (5);
    randomise (processor, random);
    processor.parameterLockList.set ({ "Low Gain" });
    processor.currentPreset.set ("/presets/Current.vcp");
    const auto expected = values (processor);

    PresetClipboard::copyStateToClipboard (processor);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), processor.getStateText());

    randomise (processor, random);
    EXPECT_TRUE (PresetClipboard::pasteStateFromClipboard (processor));
    expectNear (values (processor), expected);
    EXPECT_EQ (processor.currentPreset.get(), "/presets/Current.vcp");

    // Other text on the clipboard changes nothing.
    juce::SystemClipboard::copyTextToClipboard ("just words");
    randomise (processor, random);
    const auto before = values (processor);
    EXPECT_FALSE (PresetClipboard::pasteStateFromClipboard (processor));
    expectNear (values (processor), before, 0.0f);
}

TEST (Clipboard, AnotherProgramSeesTheCopiedText)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display";

    if (! juce::File ("/usr/bin/xclip").existsAsFile())
        GTEST_SKIP() << "xclip is not installed";

    ScopedDocumentsFolder documents;

    // Another program owns the clipboard first, as on a desktop (xclip serves it from the
    // background until someone else takes it over).
    const auto otherText = documents.folder.getChildFile ("other.txt");
    otherText.replaceWithText ("text of another program");
    juce::ChildProcess owner;
    ASSERT_TRUE (owner.start (juce::StringArray { "/usr/bin/xclip", "-selection", "clipboard", "-i", otherText.getFullPathName() }));
    owner.waitForProcessToFinish (5000);

    // It takes the clipboard from its background process: wait until it really owns it.
    for (int attempt = 0; attempt < 200 && readClipboardElsewhere() != "text of another program"; ++attempt)
        juce::Thread::sleep (10);

    ASSERT_EQ (readClipboardElsewhere(), "text of another program");

    QuillmereEQ processor;
    parameter (processor, "Low Gain").setValueNotifyingHost (0.125f);
    PresetClipboard::copyStateToClipboard (processor);

    // xclip asks the X server who owns the clipboard before this process talks to the server
    // again: without the flush after copying, the ownership is still in the output buffer and
    // xclip finds no owner. Then it asks the owner (this process) for the text, so the message
    // loop must run while it waits.
    juce::ChildProcess xclip;
    ASSERT_TRUE (xclip.start (juce::StringArray { "/usr/bin/xclip", "-o", "-selection", "clipboard" }));
    juce::Thread::sleep (500);

    juce::String output;
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (xclip.isRunning() && juce::Time::getMillisecondCounter() < deadline)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);

    output = xclip.readAllProcessOutput();
    EXPECT_EQ (output.removeCharacters ("\r"), processor.getStateText().removeCharacters ("\r"));
}
