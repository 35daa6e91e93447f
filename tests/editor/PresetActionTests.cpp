/*
 * Tests the editor's preset buttons (previous, next, save and delete) against a presets folder
 * that the fixture writes before the editor opens. The fixture replaces the file chooser and
 * question callbacks of presetActions with lambdas that record each request and keep its answer
 * callback. A test clicks a button, pumps messages until the request is recorded, then calls the
 * stored answer as the user would. One test puts back the real question callback to drive the
 * on-screen alert box. The checks cover the processor's current preset, the menu's item and label,
 * and the files on disk.
 */
#include "EditorTestSupport.h"

using namespace EditorTest;
using namespace ControlsTest;

namespace
{
    /** A presets folder with two factory presets, one user preset and one at the top, each
        with its own "Low Gain" and "Output"; the dialogs are answered by the test. */
    class PresetWindow : public WindowFixture
    {
    protected:
        // The files are written before openEditor so the menu's first scan sees all four presets,
        // and the real askQuestion is kept before the lambda replaces it.
        PresetWindow()
        {
            writePreset ("Factory/A.vcp", 0.1f);
            writePreset ("Factory/B.vcp", 0.2f);
            writePreset ("User/Mine.vcp", 0.3f);
            writePreset ("Bright.vcp", 0.4f);
            openEditor();
            // Kept so that a test can restore the real asynchronous alert box.
            realAskQuestion = view().presetActions().askQuestion;

            // Each request is appended in order, but only the latest answer is kept, so a second
            // request replaces the pending answer.
            view().presetActions().chooseFile = [this] (const PresetActions::FileRequest& request, PresetActions::FileAnswer answer)
            {
                fileRequests.add (request);
                pendingFileAnswer = std::move (answer);
            };

            view().presetActions().askQuestion = [this] (const PresetActions::Question& question, PresetActions::QuestionAnswer answer)
            {
                questions.add (question.title + ": " + question.message);
                pendingQuestionAnswer = std::move (answer);
            };
        }

        void writePreset (const juce::String& relativePath, float lowGain)
        {
            // LowGain and Output get the same number, so either parameter shows which preset
            // loaded, and Bypass is always off; 0.2f gives LowGain="0.2" Output="0.2" Bypass="0".
            const auto attributes = "LowGain=\"" + juce::String (lowGain) + "\" Output=\"" + juce::String (lowGain)
                                    + "\" Bypass=\"0\"";
            FrameworkTest::writeText (presets().getChildFile (relativePath), FrameworkTest::stateDocument (attributes));
        }

        juce::File presets() const      { return documents.getPresetsFolder(); }

        /** Makes the preset at `relativePath` the menu's current item, writing it first if it is gone. */
        void selectPreset (const juce::String& relativePath)
        {
            const auto file = presets().getChildFile (relativePath);

            // 0.3f matches what the fixture gives User/Mine.vcp, so recreating that preset after a
            // delete gives the same contents.
            if (! file.existsAsFile())
                writePreset (relativePath, 0.3f);

            auto& menu = view().presetMenu();
            // The rescan is needed so that a file written just now has an entry in presetPaths;
            // item ids are one-based indexes into that array, hence the + 1.
            menu.rescan (false);
            menu.selectItem (menu.presetPaths.indexOf (file.getFullPathName()) + 1);
            // The ASSERT only returns from this helper on failure, so the calling test keeps
            // running after it.
            ASSERT_TRUE (pumpUntil ([&] { return processor->currentPreset.get() == file.getFullPathName(); }));
        }

        // Holds each chooser request in order; tests compare its size to know that the dialog was
        // asked for.
        juce::Array<PresetActions::FileRequest> fileRequests;
        PresetActions::FileAnswer pendingFileAnswer;
        juce::StringArray questions;
        PresetActions::QuestionAnswer pendingQuestionAnswer;
        std::function<void (const PresetActions::Question&, PresetActions::QuestionAnswer)> realAskQuestion;
    };

    /** The alert window on the desktop, shown or not; null when there is none. */
    juce::AlertWindow* findAlertWindow()
    {
        // Looks only at top-level desktop components and returns the first alert window it finds.
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                return box;

        return nullptr;
    }

    // Searches direct children only and returns null when no button has exactly this text.
    juce::Button* findButton (juce::Component& parent, const juce::String& text)
    {
        for (auto* child : parent.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                return button;

        return nullptr;
    }

    // Counts only files directly inside the folder, not subfolders or their contents.
    int countFilesIn (const juce::File& folder)
    {
        return folder.getNumberOfChildFiles (juce::File::findFiles);
    }
}

TEST_F (PresetWindow, PreviousAndNextStepThroughTheMenuWrapAroundAndHonourLocks)
{
    auto& menu = view().presetMenu();
    // nextItemId is one past the last id, so 5 means items 1 to 4.
    ASSERT_EQ (menu.nextItemId, 5) << "A, B, Mine, Bright";

    struct Step { juce::Button* button; int item; float lowGain; };
    // Each lowGain is the value writePreset gave that item's file; for example, item 2 is B at
    // 0.2.
    const Step steps[] = {
        { &view().button (TopButton::nextPreset),     2, 0.2f },    // "Init" shows as item 1
        { &view().button (TopButton::nextPreset),     3, 0.3f },
        { &view().button (TopButton::nextPreset),     4, 0.4f },
        { &view().button (TopButton::nextPreset),     1, 0.1f },    // wraps to the first
        { &view().button (TopButton::previousPreset), 4, 0.4f },    // and back to the last
    };

    for (const auto& step : steps)
    {
        step.button->triggerClick();
        // The id is one-based, so item 2 is compared with presetPaths[1].
        ASSERT_TRUE (pumpUntil ([&] { return processor->currentPreset.get() == menu.presetPaths[step.item - 1]; })) << step.item;
        EXPECT_EQ (menu.currentItemId, step.item);
        EXPECT_NEAR (parameter ("Low Gain").getValue(), step.lowGain, 1.0e-6f);
    }

    // The knobs follow the load at once, without waiting for the poll.
    EXPECT_NEAR (view().knob (ParameterId::output).getValue(), 0.4, 1.0e-6);

    // A locked parameter keeps its value, the others change; the power switch never does.
    view().knob (ParameterId::lowGain).handleMenuResult (VennacordeTorvex::TorvexLockMenu::parameterLock);
    // Waits for the lock to reach the processor before the next load, or the load could still
    // change Low Gain.
    ASSERT_TRUE (pumpUntil ([&] { return processor->parameterLockList.get().contains ("Low Gain"); }));
    // Every preset stores Bypass as 0, so a value of 1 that survives the load shows the switch is
    // not touched.
    parameter ("Bypass").setValueNotifyingHost (1.0f);

    view().button (TopButton::nextPreset).triggerClick();
    // Waits on Output because Low Gain is locked: next from item 4 wraps to A, Output becomes 0.1
    // and Low Gain keeps Bright's 0.4.
    ASSERT_TRUE (pumpUntil ([&] { return menu.currentItemId == 1 && std::abs (parameter ("Output").getValue() - 0.1f) < 1.0e-6f; }));
    EXPECT_NEAR (parameter ("Low Gain").getValue(), 0.4f, 1.0e-6f);
    EXPECT_EQ (parameter ("Bypass").getValue(), 1.0f);
}

TEST_F (PresetWindow, SaveStartsFromTheRightFileAndWritesAPresetTheMenuShows)
{
    // A user preset is current: the dialog proposes that very file and warns before overwriting.
    view().presetMenu().selectItem (3);
    // Item 3 is User/Mine.vcp.
    ASSERT_TRUE (pumpUntil ([&] { return processor->currentPreset.get().endsWith ("Mine.vcp"); }));
    view().button (TopButton::savePreset).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return fileRequests.size() == 1; }));
    EXPECT_EQ (fileRequests[0].title, "Save Preset");
    EXPECT_EQ (fileRequests[0].filter, "*.vcp");
    EXPECT_EQ (fileRequests[0].startFile, presets().getChildFile ("User/Mine.vcp"));
    // The flags are a bit mask, so each mode is tested with its own &.
    EXPECT_NE (fileRequests[0].flags & juce::FileBrowserComponent::warnAboutOverwriting, 0);
    EXPECT_NE (fileRequests[0].flags & juce::FileBrowserComponent::saveMode, 0);

    // A name without the extension gets it, so the preset shows in the menu.
    parameter ("High Gain").setValueNotifyingHost (0.625f);
    // Calling the stored answer stands for the user choosing this file; the name has no extension.
    pendingFileAnswer (presets().getChildFile ("User/Shiny"));
    const auto saved = presets().getChildFile ("User/Shiny.vcp");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_TRUE (saved.loadFileAsString().contains ("HighGain=\"0.625\""));
    EXPECT_EQ (processor->currentPreset.get(), saved.getFullPathName());
    EXPECT_EQ (view().presetMenu().nameLabel.getText(), "Shiny");
    // currentItemId - 1 is the index of the current item, so this checks that the menu selected
    // the new file.
    EXPECT_EQ (view().presetMenu().presetPaths[view().presetMenu().currentItemId - 1], saved.getFullPathName());

    // A factory preset is current: the dialog proposes its name in the user folder.
    view().presetMenu().selectItem (1);
    ASSERT_TRUE (pumpUntil ([&] { return processor->currentPreset.get().endsWith ("A.vcp"); }));
    view().button (TopButton::savePreset).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return fileRequests.size() == 2; }));
    // The proposed file has A's name but sits in the User folder, not the Factory folder.
    EXPECT_EQ (fileRequests.getLast().startFile, presets().getChildFile ("User/A.vcp"));

    // An extension in another case is kept; Cancel writes nothing.
    pendingFileAnswer (presets().getChildFile ("User/Loud.VCP"));
    EXPECT_TRUE (presets().getChildFile ("User/Loud.VCP").existsAsFile());
    EXPECT_FALSE (presets().getChildFile ("User/Loud.VCP.vcp").exists());

    view().button (TopButton::savePreset).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return fileRequests.size() == 3; }));
    const auto before = processor->currentPreset.get();
    // An empty file is the cancelled answer.
    pendingFileAnswer (juce::File());
    EXPECT_EQ (processor->currentPreset.get(), before);
}

TEST_F (PresetWindow, DeleteAsksByNameAndMovesTheFileToTheTrashOnlyOnOk)
{
    view().presetMenu().selectItem (3);
    ASSERT_TRUE (pumpUntil ([&] { return processor->currentPreset.get().endsWith ("Mine.vcp"); }));
    const auto mine = presets().getChildFile ("User/Mine.vcp");
    // A snapshot of every parameter value, used to show that deleting loads nothing.
    const auto values = FrameworkTest::values (*processor);

    view().button (TopButton::deletePreset).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return questions.size() == 1; }));
    EXPECT_EQ (questions, juce::StringArray ("Delete Preset: Are you sure you want to delete Mine?"));
    // False is the Cancel answer.
    pendingQuestionAnswer (false);
    EXPECT_TRUE (mine.existsAsFile());
    EXPECT_EQ (view().presetMenu().currentItemId, 3);

    view().button (TopButton::deletePreset).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return questions.size() == 2; }));
    pendingQuestionAnswer (true);
    EXPECT_FALSE (mine.exists());
    // -1 means no current item.
    EXPECT_EQ (view().presetMenu().currentItemId, -1) << "the menu forgets its item";
    EXPECT_EQ (view().presetMenu().nameLabel.getText(), "Mine") << "and shows the name until another is chosen";
    // nextItemId 4 means three items remain after the rescan.
    ASSERT_TRUE (pumpUntil ([&] { return view().presetMenu().nextItemId == 4; })) << "rescanned a second later";

    // The processor keeps the deleted file's path and its parameter values.
    EXPECT_TRUE (processor->currentPreset.get().endsWith ("Mine.vcp"));
    EXPECT_EQ (FrameworkTest::values (*processor), values);

    // With no current item, next selects the first item and previous the last.
    view().button (TopButton::nextPreset).triggerClick();
    // From no current item, next goes to item 1.
    ASSERT_TRUE (pumpUntil ([&] { return view().presetMenu().currentItemId == 1; }));
}

// The real asynchronous box on the display, answered as a user does: only OK and Return delete,
// and whatever the answer, the box is gone afterwards.
TEST_F (PresetWindow, TheRealDeleteBoxClosesAfterEveryAnswerAndOnlyConfirmingDeletes)
{
    // Puts back the real callback so that an actual AlertWindow appears on the desktop.
    view().presetActions().askQuestion = realAskQuestion;
    const auto mine = presets().getChildFile ("User/Mine.vcp");
    // The number of files in this trash folder shows whether a delete moved a file there.
    const auto trash = juce::File (juce::String::fromUTF8 (std::getenv ("XDG_DATA_HOME"))).getChildFile ("Trash/files");

    struct Answer
    {
        const char* name;
        std::function<void (juce::Component&)> give;
        bool deletes;
    };

    // Five ways to answer the box; only OK and Return are expected to delete.
    const Answer answers[] = {
        { "Cancel",  [] (juce::Component& box) { findButton (box, "Cancel")->triggerClick(); }, false },
        { "Escape",  [] (juce::Component& box) { box.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, false },
        { "closing", [] (juce::Component& box) { box.userTriedToCloseWindow(); }, false },
        { "OK",      [] (juce::Component& box) { findButton (box, "OK")->triggerClick(); }, true },
        { "Return",  [] (juce::Component& box) { box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }, true },
    };

    for (const auto& answer : answers)
    {
        SCOPED_TRACE (answer.name);
        // An earlier answer may have deleted Mine.vcp; selectPreset rewrites it, so each answer
        // starts from the file being present and current.
        selectPreset ("User/Mine.vcp");
        const auto trashedBefore = countFilesIn (trash);

        view().button (TopButton::deletePreset).triggerClick();
        juce::AlertWindow* box = nullptr;
        // The predicate stores the box it finds and also waits until the box is showing.
        ASSERT_TRUE (pumpUntil ([&] { return (box = findAlertWindow()) != nullptr && box->isShowing(); }));
        EXPECT_EQ (box->getName(), "Delete Preset");
        ASSERT_NE (findButton (*box, "OK"), nullptr);
        ASSERT_NE (findButton (*box, "Cancel"), nullptr);

        answer.give (*box);
        // Every answer must remove the box from the desktop, not just hide it.
        ASSERT_TRUE (pumpUntil ([&] { return findAlertWindow() == nullptr; })) << "the box stays on the screen";

        EXPECT_EQ (mine.existsAsFile(), ! answer.deletes);
        // A delete adds exactly one file to the trash; the other answers add none.
        EXPECT_EQ (countFilesIn (trash), trashedBefore + (answer.deletes ? 1 : 0));
    }
}

TEST_F (PresetWindow, WithNoUserFolderYetTheDialogStartsInANewOne)
{
    // Removing the User folder and clearing the current item leaves the save with no user folder
    // and no current preset to start from.
    presets().getChildFile ("User").deleteRecursively();
    view().presetMenu().currentItemId = -1;

    view().button (TopButton::savePreset).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return fileRequests.size() == 1; }));
    EXPECT_EQ (fileRequests[0].startFile, presets().getChildFile ("User"));
    // The dialog is given the folder after it has been created.
    EXPECT_TRUE (fileRequests[0].startFile.isDirectory()) << "a missing folder shows as a file name in the dialog";
}

TEST_F (PresetWindow, ANameTypedWithoutTheExtensionAsksBeforeReplacingThatPreset)
{
    const auto mine = presets().getChildFile ("User/Mine.vcp");
    const auto original = mine.loadFileAsString();
    parameter ("High Gain").setValueNotifyingHost (0.625f);

    view().button (TopButton::savePreset).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return fileRequests.size() == 1; }));
    // The typed name has no extension, but with one added it names the existing Mine.vcp, so the
    // code must ask before replacing it.
    pendingFileAnswer (presets().getChildFile ("User/Mine"));

    // The question is asked during the answer call itself, with no pumping in between.
    ASSERT_EQ (questions.size(), 1) << "replaced without asking";
    EXPECT_EQ (questions[0], "File already exists: There's already a file called: " + mine.getFullPathName()
                                 + "\n\nAre you sure you want to overwrite it?");
    EXPECT_EQ (mine.loadFileAsString(), original) << "nothing is written before the answer";

    pendingQuestionAnswer (false);
    EXPECT_EQ (mine.loadFileAsString(), original);
    // After a refusal, the current preset is not switched to the file.
    EXPECT_NE (processor->currentPreset.get(), mine.getFullPathName());

    view().button (TopButton::savePreset).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return fileRequests.size() == 2; }));
    pendingFileAnswer (presets().getChildFile ("User/Mine"));
    ASSERT_EQ (questions.size(), 2);
    // Confirming writes the new state and makes Mine the current preset.
    pendingQuestionAnswer (true);
    EXPECT_TRUE (mine.loadFileAsString().contains ("HighGain=\"0.625\""));
    EXPECT_EQ (processor->currentPreset.get(), mine.getFullPathName());
    EXPECT_EQ (view().presetMenu().nameLabel.getText(), "Mine");
}

TEST_F (PresetWindow, AFailedSaveKeepsShowingThePresetTheProcessorHas)
{
    selectPreset ("Bright.vcp");
    view().button (TopButton::savePreset).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return fileRequests.size() == 1; }));

    // a folder that cannot be made: its parent is a file
    pendingFileAnswer (presets().getChildFile ("Bright.vcp/Nope.vcp"));

    // The save fails, so the processor, the label and the menu's item all still point at Bright.
    EXPECT_EQ (processor->currentPreset.get(), presets().getChildFile ("Bright.vcp").getFullPathName());
    EXPECT_EQ (view().presetMenu().nameLabel.getText(), "Bright");
    EXPECT_EQ (view().presetMenu().presetPaths[view().presetMenu().currentItemId - 1], processor->currentPreset.get());
}

TEST_F (PresetWindow, AnAnswerAfterTheWindowClosedDoesNothing)
{
    view().button (TopButton::savePreset).triggerClick();
    view().button (TopButton::deletePreset).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return fileRequests.size() == 1 && questions.size() == 1; }));
    // Copies of both answers are kept before the editor closes.
    auto fileAnswer = pendingFileAnswer;
    auto questionAnswer = pendingQuestionAnswer;
    const auto before = processor->currentPreset.get();

    closeEditor();
    fileAnswer (presets().getChildFile ("User/Late"));
    questionAnswer (true);
    // Lets any work the late answers posted run before the checks.
    pumpMessages (50);

    // Neither late answer wrote a file or changed the current preset.
    EXPECT_FALSE (presets().getChildFile ("User/Late.vcp").exists());
    EXPECT_EQ (processor->currentPreset.get(), before);
}
