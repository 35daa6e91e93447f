/*
 * Checks copy and paste through the More menu. It randomises every parameter, copies them,
 * randomises them again and pastes, expecting the copied values and knobs that follow. It then
 * checks that pasting a foreign XML text changes nothing. The test is skipped when there is no X
 * display.
 */
#include "EditorTestSupport.h"

#include "WindowMenus.h"

using namespace EditorTest;
using namespace ControlsTest;

namespace
{
    bool hasDisplay()
    {
        const auto* display = std::getenv ("DISPLAY");
        // DISPLAY must be set and non-empty.
        return display != nullptr && *display != 0;
    }
}

TEST_F (WindowFixture, CopyThenPasteFromTheMoreMenuRestoresEveryParameterAndTheKnobsFollow)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display: JUCE's clipboard holds nothing";

    openEditor();
    // The fixed seed makes both rounds of random values the same on every run.
    juce::Random random (11);
    FrameworkTest::randomise (*processor, random);
    const auto copied = FrameworkTest::values (*processor);
    view().chooseMenuItem (WindowMenus::copyToClipboard, &view().button (TopButton::more));

    FrameworkTest::randomise (*processor, random);
    waitForTick();
    view().chooseMenuItem (WindowMenus::pasteFromClipboard, &view().button (TopButton::more));
    FrameworkTest::expectNear (FrameworkTest::values (*processor), copied);

    // The knob is polled, so it is waited for until it matches the pasted parameter.
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (view().knob (ParameterId::lowMidGain).getValue() - parameter ("LowMid Gain").getValue()) < 1.0e-6; }));

    // Text that is not a state of this product changes nothing.
    juce::SystemClipboard::copyTextToClipboard ("<OtherPlugin_SETTINGS LowGain=\"0.9\"/>");
    view().chooseMenuItem (WindowMenus::pasteFromClipboard, &view().button (TopButton::more));
    // A tolerance of zero requires the values to stay exactly as pasted.
    FrameworkTest::expectNear (FrameworkTest::values (*processor), copied, 0.0f);
}
