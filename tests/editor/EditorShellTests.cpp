/*
 * Tests how the editor shell scales the fixed 720 x 346 window, limits resizing, stores the chosen
 * scale in the settings file, and lets the processor create the editor. The window keeps its
 * design-space size and only its transform changes, while the editor's bounds follow the
 * processor's windowScale. A dragged size is written two seconds after the last change and dropped
 * if the editor closes first, whereas the window-size menu writes at once. Tests read the settings
 * through the fixture's documents folder and wait for the window's poll with pumpUntil and
 * waitForTick.
 */
#include "EditorTestSupport.h"

#include "WindowMenus.h"

using namespace EditorTest;
using namespace ControlsTest;

namespace
{
    /** The "WindowSize" stored in the product settings file, or empty. */
    juce::String storedWindowSize (const FrameworkTest::ScopedDocumentsFolder& documents)
    {
        // Reads the file fresh on each call; a missing or unparsable file gives an empty string,
        // which the tests treat as not saved.
        const auto xml = juce::parseXML (documents.getSettingsFolder().getChildFile ("QuillmereEQ.vcs"));
        return xml != nullptr ? xml->getStringAttribute ("WindowSize") : juce::String();
    }

    void deleteSettings (const FrameworkTest::ScopedDocumentsFolder& documents)
    {
        // Deleting the file instead of editing it lets a later check tell a fresh write from an
        // old value.
        documents.getSettingsFolder().getChildFile ("QuillmereEQ.vcs").deleteFile();
    }
}

TEST_F (WindowFixture, EditorSizeFollowsTheScaleWhileTheLayoutStaysInDesignSpace)
{
    struct Case { double scale; int width, height; };

    // Each size is 720 x 346 times the scale, with 346 x 0.75 = 259.5 giving 259.
    for (const auto& c : { Case { 1.25, 900, 432 }, Case { 0.75, 540, 259 }, Case { 0.5, 360, 173 },
                           Case { 1.0, 720, 346 }, Case { 2.0, 1440, 692 } })
    {
        // Set before opening, so the new editor starts at this scale.
        processor->windowScale = c.scale;
        openEditor();
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (c.width, c.height)) << c.scale;
        EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (720, 346)) << "the window itself is never resized";
        EXPECT_EQ (window->getTransform(), juce::AffineTransform::scale ((float) c.scale)) << c.scale;
        // Controls keep their design-space bounds at every scale because the window's transform
        // does the scaling.
        EXPECT_EQ (view().knob (ParameterId::lowGain).getBounds(), juce::Rectangle<int> (43, 170, 75, 75)) << c.scale;
        // The 18-pixel corner stays in the editor's bottom right at the scaled size, for example
        // at (882, 414) for scale 1.25.
        EXPECT_EQ (editor->getResizer()->getBounds(), juce::Rectangle<int> (c.width - 18, c.height - 18, 18, 18));
    }
}

TEST_F (WindowFixture, CornerKeepsTheLimitsAndTheAspect)
{
    openEditor();
    auto& limits = *editor->getConstrainer();
    EXPECT_EQ (limits.getMinimumWidth(), 360);
    EXPECT_EQ (limits.getMinimumHeight(), 173);
    EXPECT_EQ (limits.getMaximumWidth(), 1440);
    EXPECT_EQ (limits.getMaximumHeight(), 692);
    // The limits are the design size at 0.5 and at 2.0: 360 x 173 and 1440 x 692.
    EXPECT_DOUBLE_EQ (limits.getFixedAspectRatio(), 720.0 / 346.0);

    struct Case { int width, height; double scale; };

    // 100 x 50 is raised to the minimum (scale 0.5), 5000 x 2400 is cut to the maximum (scale
    // 2.0), and 900 x 432 lies inside the limits and gives 1.25.
    for (const auto& c : { Case { 100, 50, 0.5 }, Case { 5000, 2400, 2.0 }, Case { 900, 432, 1.25 } })
    {
        auto bounds = juce::Rectangle<int> (c.width, c.height);
        // The flags are those of a bottom-right corner drag: it stretches neither top nor left,
        // but bottom and right.
        limits.checkBounds (bounds, editor->getBounds(), juce::Desktop::getInstance().getDisplays().getTotalBounds (true), false, false, true, true);
        editor->setBounds (bounds);
        EXPECT_DOUBLE_EQ (processor->windowScale, c.scale) << c.width;
    }
}

TEST_F (WindowFixture, ADraggedSizeIsKeptExactlyAndSavedOnceTwoSecondsAfterTheLastMove)
{
    openEditor();
    // Opening stores scale "1" after a while; that value is awaited and deleted so that only the
    // drags' save can show up below.
    ASSERT_TRUE (pumpUntil ([&] { return storedWindowSize (documents) == "1"; })) << "opening writes the size once";
    deleteSettings (documents);

    // Widths whose scale does not give them back exactly when multiplied out again.
    for (int width : { 371, 505, 800, 937 })
    {
        // The height follows the aspect ratio and is truncated, for example 937 x 346 / 720 gives
        // 450.
        editor->setSize (width, (int) (width * 346.0 / 720.0));
        // Each move comes well within two seconds of the previous one.
        pumpMessages (100);
    }

    waitForTick();
    waitForTick();
    // The width must stay exactly 937, even though 937 / 720 multiplied back by 720 may not return
    // 937 in floating point.
    EXPECT_EQ (editor->getWidth(), 937) << "the window creeps when a scale loses its width";
    EXPECT_EQ (storedWindowSize (documents), "") << "saved before the two seconds were up";

    ASSERT_TRUE (pumpUntil ([&] { return storedWindowSize (documents).isNotEmpty(); }));
    // The stored value is the scale, not the width: 937 / 720 is about 1.30139.
    EXPECT_NEAR (storedWindowSize (documents).getDoubleValue(), 937.0 / 720.0, 1.0e-5);
}

TEST_F (WindowFixture, ClosingWithinTwoSecondsDropsTheSaveButTheProcessorKeepsTheScale)
{
    openEditor();
    // 900 x 432 is scale 1.25; closing right afterwards leaves the delayed save pending.
    editor->setSize (900, 432);
    closeEditor();
    // Waiting past two seconds shows the pending save was dropped with the editor, not merely
    // late.
    pumpMessages (2500);
    EXPECT_EQ (storedWindowSize (documents), "");
    EXPECT_EQ (processor->windowScale, 1.25);

    openEditor();
    EXPECT_EQ (editor->getWidth(), 900) << "a reopened editor takes the processor's scale";
}

TEST_F (WindowFixture, DoubleClickOnTheCornerReturnsToStandardThroughThePoll)
{
    processor->windowScale = 1.5;
    openEditor();
    auto& corner = *editor->getResizer();

    // A double click elsewhere does nothing.
    editor->mouseDown (mouseEvent (*editor, left, { 50.0f, 50.0f }, editor.get(), 2));
    EXPECT_EQ (processor->windowScale, 1.5);

    auto event = mouseEvent (corner, left, { 5.0f, 5.0f }, &corner, 2);
    // The editor's handler sees the corner as the event's source and resets the scale to 1.
    editor->mouseDown (event);
    EXPECT_EQ (processor->windowScale, 1.0);
    // The width is still 720 x 1.5 = 1080 straight after the click.
    EXPECT_EQ (editor->getWidth(), 1080) << "the shell leaves the resizing to the poll";

    // The next poll applies the new scale, returning the editor to 720 and the window transform to
    // identity.
    ASSERT_TRUE (pumpUntil ([&] { return editor->getWidth() == 720; }));
    EXPECT_EQ (editor->getHeight(), 346);
    EXPECT_EQ (window->getTransform(), juce::AffineTransform());
}

TEST_F (WindowFixture, CornerLightsUpUnderTheMouse)
{
    openEditor();
    auto& corner = *editor->getResizer();
    // At rest the corner shows at 0.2 alpha and stays above the other children.
    EXPECT_FLOAT_EQ (corner.getAlpha(), 0.2f);
    EXPECT_TRUE (corner.isAlwaysOnTop());

    editor->mouseEnter (mouseEvent (corner, {}, {}, &corner));
    EXPECT_FLOAT_EQ (corner.getAlpha(), 1.0f);
    editor->mouseExit (mouseEvent (corner, {}, {}, &corner));
    EXPECT_FLOAT_EQ (corner.getAlpha(), 0.2f);

    // a resize (as during a drag) lays it back to rest
    editor->mouseEnter (mouseEvent (corner, {}, {}, &corner));
    // The mouse enter just before this lights the corner, so the reset caused by the resize is
    // visible.
    editor->setSize (800, 384);
    EXPECT_FLOAT_EQ (corner.getAlpha(), 0.2f);
}

TEST_F (WindowFixture, WindowSizeMenuWritesAtOnceEvenWhenNothingChanges)
{
    openEditor();
    // Waits for the opening save so it cannot land after the deletion below and be mistaken for
    // the menu's write.
    ASSERT_TRUE (pumpUntil ([&] { return storedWindowSize (documents) == "1"; }));

    struct Case { int item; double scale; int width; };

    // The first case picks the scale already in use, 1.0, so it checks that a write happens even
    // without a change.
    for (const auto& c : { Case { WindowMenus::standardWindow, 1.0, 720 }, Case { WindowMenus::bigWindow, 1.25, 900 },
                           Case { WindowMenus::smallWindow, 0.75, 540 } })
    {
        deleteSettings (documents);
        // Chosen as if from the More button's menu; the settings file must hold the scale at once,
        // before any messages are pumped.
        view().chooseMenuItem (c.item, &view().button (TopButton::more));
        EXPECT_DOUBLE_EQ (storedWindowSize (documents).getDoubleValue(), c.scale) << c.item;
        // The editor's size only follows on a later poll, hence the wait.
        ASSERT_TRUE (pumpUntil ([&] { return editor->getWidth() == c.width; })) << c.item;
        EXPECT_EQ (view().currentScale(), c.scale);
    }
}

TEST (EditorMaker, TheProcessorOffersTheWindowOnceAMakerIsInstalled)
{
    FrameworkTest::ScopedDocumentsFolder documents;
    // The maker is set through a static member of the processor type, before this processor
    // exists.
    installEditorMaker();
    QuillmereEQ processor;
    EXPECT_TRUE (processor.hasEditor());

    // The editor is declared after the processor, so it is destroyed first at the end of the test.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (dynamic_cast<QuillmereEQEditor*> (editor.get()), nullptr);
    EXPECT_EQ (processor.getActiveEditor(), editor.get());
}
