#include "EditorTestSupport.h"

#include "WindowMenus.h"

using namespace EditorTest;
using namespace ControlsTest;

namespace
{
    bool hasDisplay()
    {
        const auto* display = std::getenv ("DISPLAY");
        return display != nullptr && *display != 0;
    }
}

TEST_F (WindowFixture, CopyThenPasteFromTheMoreMenuRestoresEveryParameterAndTheKnobsFollow)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display: JUCE's clipboard holds nothing";

    openEditor();
    juce::Random random (11);
    FrameworkTest::randomise (*processor, random);
    const auto copied = FrameworkTest::values (*processor);
    window->menuResultCallback (WindowMenus::copyToClipboard, &window->moreButton);

    FrameworkTest::randomise (*processor, random);
    waitForTick();
    window->menuResultCallback (WindowMenus::pasteFromClipboard, &window->moreButton);
    FrameworkTest::expectNear (FrameworkTest::values (*processor), copied);

    ASSERT_TRUE (pumpUntil ([&] { return std::abs (window->lowMidGainKnob.getValue() - parameter ("LowMid Gain").getValue()) < 1.0e-6; }));

    // Text that is not a state of this product changes nothing.
    juce::SystemClipboard::copyTextToClipboard ("<OtherPlugin_SETTINGS LowGain=\"0.9\"/>");
    window->menuResultCallback (WindowMenus::pasteFromClipboard, &window->moreButton);
    FrameworkTest::expectNear (FrameworkTest::values (*processor), copied, 0.0f);
}
