/*
 * Exercises ComboboxSubmenu, which scans a presets folder into a nested popup menu of numbered
 * preset items, followed by a separator and a reveal item with id 99999. Each fixture test gets
 * its own temporary folder through rootFolderOverride. The fixture counts change notifications
 * with a ChangeCounter and replaces revealFolder with a recorder. The tests check the menu's shape
 * and numbering through describe, and presetPaths, which maps item ids to files. They also check
 * how showPreset, selectItem and rescanSoon move currentItemId, the name label and notifications.
 * One test without the fixture lets the real reveal path run against a fake file manager and
 * watches this process's children.
 */
#include "ControlsTestSupport.h"

#include "ComboboxSubmenu.h"
#include "FakeXdgOpen.h"
#include "TestFolders.h"
#include "TorvexLookAndFeel.h"

#include <fstream>

using namespace VennacordeTorvex;
using namespace ControlsTest;

namespace
{
    /** A presets folder of its own for each test, deleted afterwards. */
    struct PresetMenuFixture : public ::testing::Test
    {
        PresetMenuFixture()
        {
            // The folder must exist before any rescan reads it.
            root.createDirectory();
            selector.rootFolderOverride = root.getFullPathName();
            selector.addChangeListener (&changes);
            // Records the folder instead of launching a file manager, so tests can check what
            // would have been revealed.
            selector.revealFolder = [this] (const juce::File& folder) { revealed.add (folder.getFullPathName()); };
        }

        ~PresetMenuFixture() override
        {
            // Runs before the members are destroyed. changes is declared after selector and so is
            // destroyed first; the selector must stop listening before then.
            selector.removeChangeListener (&changes);
            root.deleteRecursively();
        }

        // Creates the file, and any missing folders on its path, with a small fixed XML body, then
        // returns the file.
        juce::File add (const juce::String& relativePath)
        {
            auto file = root.getChildFile (relativePath);
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("<QuillmereEQ_SETTINGS/>");
            return file;
        }

        /** A small presets tree: Init, Bright, Factory (A, B), User (Mine). */
        void addExampleTree()
        {
            for (auto* path : { "Init.vcp", "Bright.vcp", "Factory/A.vcp", "Factory/B.vcp", "User/Mine.vcp" })
                add (path);
        }

        juce::String pathOf (const juce::String& relativePath) const
        {
            return root.getChildFile (relativePath).getFullPathName();
        }

        // Declared first, so it is built before the selector and outlives it.
        SharedTorvexLookAndFeel lookAndFeel;
        // A fresh folder for each fixture, so tests never see each other's presets.
        juce::File root = TestFolders::createUniqueFolder ("quillmere-presets");
        ComboboxSubmenu selector;
        ChangeCounter changes;
        juce::StringArray revealed;
    };
}

TEST_F (PresetMenuFixture, NumbersDepthFirstWithTheRootsOwnPresetsLast)
{
    addExampleTree();
    selector.rescan (false);

    // Subfolders come before the root's own presets and are numbered depth-first from 1, so the
    // root's Bright and Init get 4 and 5. The reveal item keeps its fixed id.
    EXPECT_EQ (describe (selector.menu),
               "Factory{1 A | 2 B} | User{3 Mine} | 4 Bright | 5 Init | - | 99999 Open presets folder");
    // nextItemId is one past the last preset id: five presets give 6.
    EXPECT_EQ (selector.nextItemId, 6);
    // presetPaths is in id order, so id n maps to entry n - 1.
    EXPECT_EQ (selector.presetPaths, juce::StringArray (pathOf ("Factory/A.vcp"), pathOf ("Factory/B.vcp"),
                                                        pathOf ("User/Mine.vcp"), pathOf ("Bright.vcp"),
                                                        pathOf ("Init.vcp")));
    // Rescanning on its own sends no change notification.
    EXPECT_EQ (changes.count, 0);
}

TEST_F (PresetMenuFixture, NestedFoldersComeFirstAndTakeTheLowestNumbers)
{
    addExampleTree();
    add ("Factory/Drums/Kick.vcp");
    add ("Factory/Drums/Deep/Sub.vcp");
    // An empty folder still gets a submenu, while the .txt file is not listed.
    root.getChildFile ("Empty").createDirectory();
    add ("Factory/not a preset.txt");
    selector.rescan (false);

    // Inside Factory, Drums and its Deep subfolder are numbered before Factory's own files: Sub 1,
    // Kick 2, A 3, B 4.
    EXPECT_EQ (describe (selector.menu),
               "Empty{} | Factory{Drums{Deep{1 Sub} | 2 Kick} | 3 A | 4 B} | User{5 Mine} | 6 Bright | 7 Init"
               " | - | 99999 Open presets folder");
    EXPECT_EQ (selector.nextItemId, 8);
}

TEST_F (PresetMenuFixture, NaturalOrderWithoutRegardToCase)
{
    // the extension counts: "Bass 2.vcp" sorts before "bass.vcp" because ' ' comes before '.'
    for (auto* name : { "Preset 10.vcp", "Lead.vcp", "Preset 2.vcp", "bass.vcp", "Bass 10.vcp", "Bass 2.vcp" })
        add (name);

    // Folders follow the same case-blind order, so Alpha comes before zeta.
    add ("zeta/x.vcp");
    add ("Alpha/y.vcp");
    selector.rescan (false);

    // Numbers inside names compare by value, so 2 precedes 10; case is ignored, so Bass and bass
    // sort next to each other.
    EXPECT_EQ (describe (selector.menu),
               "Alpha{1 y} | zeta{2 x} | 3 Bass 2 | 4 Bass 10 | 5 bass | 6 Lead | 7 Preset 2 | 8 Preset 10"
               " | - | 99999 Open presets folder");
}

TEST_F (PresetMenuFixture, EmptyFolderOffersOnlyTheFolderItem)
{
    selector.rescan (false);
    EXPECT_EQ (describe (selector.menu), "99999 Open presets folder");   // JUCE drops a leading separator
    // With no presets no id is used, and numbering would start at 1.
    EXPECT_EQ (selector.nextItemId, 1);
}

TEST_F (PresetMenuFixture, DefaultRootIsThePresetsFolder)
{
    ComboboxSubmenu plain;
    // Without rootFolderOverride the root is the settings' presets folder, and it exists as a
    // directory by the time it is read here.
    EXPECT_EQ (plain.getRootFolder(), plain.settings.getPresetsFolder());
    EXPECT_TRUE (plain.getRootFolder().isDirectory());
    EXPECT_TRUE (plain.getRootFolder().getFullPathName().endsWith ("QuillmereEQ"));
}

TEST_F (PresetMenuFixture, LinkLoopsDoNotHangTheScan)
{
    addExampleTree();
    // createSymbolicLink is called on the target: this makes Factory/Back to top a link pointing
    // back at root, which forms a loop.
    ASSERT_TRUE (root.createSymbolicLink (root.getChildFile ("Factory/Back to top"), true));
    // Mirror, at the root, points at User; its preset gets its own id, 3, separate from User's 4.
    ASSERT_TRUE (root.getChildFile ("User").createSymbolicLink (root.getChildFile ("Mirror"), true));
    selector.rescan (false);

    // the link into the user folder is followed; the one back to the root is left out
    EXPECT_EQ (describe (selector.menu),
               "Factory{1 A | 2 B} | Mirror{3 Mine} | User{4 Mine} | 5 Bright | 6 Init | - | 99999 Open presets folder");
}

TEST_F (PresetMenuFixture, ShowPresetTicksTheCurrentItem)
{
    addExampleTree();
    selector.rescan (false);

    // A full path to a listed preset sets the label to the file name without its extension, makes
    // that item's id current and ticks it, which describe shows as *.
    selector.showPreset (pathOf ("User/Mine.vcp"), false);
    EXPECT_EQ (selector.nameLabel.getText(), "Mine");
    EXPECT_EQ (selector.currentItemId, 3);
    EXPECT_EQ (describe (selector.menu),
               "Factory{1 A | 2 B} | User{*3 Mine} | 4 Bright | 5 Init | - | 99999 Open presets folder");

    // "Init" names item 1, whatever item 1 is
    selector.showPreset ("Init", false);
    EXPECT_EQ (selector.nameLabel.getText(), "Init");
    EXPECT_EQ (selector.currentItemId, 1);

    // a preset that is gone keeps its name and the current item
    selector.showPreset (pathOf ("Gone.vcp"), true);
    EXPECT_EQ (selector.nameLabel.getText(), "Gone");
    EXPECT_EQ (selector.currentItemId, 1);

    // neither a folder nor a bare name counts as a preset
    selector.showPreset (pathOf ("Factory"), false);
    EXPECT_EQ (selector.nameLabel.getText(), "Factory");
    // A bare file name is not looked up in the menu: the label drops the extension, and
    // currentItemId stays 1.
    selector.showPreset ("Bright.vcp", false);
    EXPECT_EQ (selector.nameLabel.getText(), "Bright");
    EXPECT_EQ (selector.currentItemId, 1);
    // None of these showPreset calls notified the listener.
    EXPECT_EQ (changes.count, 0);
}

TEST_F (PresetMenuFixture, SelectItemShowsThePresetAndTellsTheListener)
{
    addExampleTree();
    selector.rescan (false);

    // In the example tree, item 4 is Bright.
    selector.selectItem (4);
    EXPECT_EQ (selector.nameLabel.getText(), "Bright");
    EXPECT_EQ (selector.currentItemId, 4);
    // The notification arrives asynchronously, so messages are pumped until it lands.
    ASSERT_TRUE (pumpUntil ([&] { return changes.count == 1; }));

    // out of range: empty label, listener told all the same
    selector.selectItem (17);
    EXPECT_EQ (selector.nameLabel.getText(), "");
    EXPECT_EQ (selector.currentItemId, 17);
    ASSERT_TRUE (pumpUntil ([&] { return changes.count == 2; }));
}

TEST_F (PresetMenuFixture, OpenPresetsFolderLeavesTheSelectionAlone)
{
    addExampleTree();
    selector.rescan (false);
    selector.selectItem (2);
    ASSERT_TRUE (pumpUntil ([&] { return changes.count == 1; }));

    // The reveal item passes the root folder to revealFolder and leaves currentItemId, the label
    // and the listener alone.
    selector.selectItem (ComboboxSubmenu::openFolderItemId);
    EXPECT_EQ (revealed, juce::StringArray (root.getFullPathName()));
    EXPECT_EQ (selector.currentItemId, 2);
    EXPECT_EQ (selector.nameLabel.getText(), "B");
    // Gives any late asynchronous notification time to arrive before checking that none did.
    pumpMessages (50);
    EXPECT_EQ (changes.count, 1);
}

TEST (PresetMenu, OpenPresetsFolderHandsThePathToTheFileManagerAndLeavesNoProcessBehind)
{
    // All children of this process, whatever thread started them; a zombie is listed until
    // somebody waits for it.
    const auto childProcesses = []
    {
        juce::StringArray pids;

        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            std::ifstream children (task.getChildFile ("children").getFullPathName().toStdString());
            std::string pid;

            while (children >> pid)
                pids.add (pid);
        }

        return pids;
    };

    FakeXdgOpen fileManager;
    SharedTorvexLookAndFeel lookAndFeel;
    // The folder name holds a quote and $(touch marker). If the path went through a shell, a file
    // named marker would appear in the working directory, which is checked below.
    const auto root = TestFolders::createUniqueFolder ("it's $(touch marker) presets");
    ComboboxSubmenu selector;
    selector.rootFolderOverride = root.getFullPathName();
    // There are no children before the call, so any found later come from the reveal.
    ASSERT_TRUE (childProcesses().isEmpty());

    selector.selectItem (ComboboxSubmenu::openFolderItemId);

    // The fake's log must show exactly one argument: the path, unchanged.
    const auto expected = "argc=1\narg=" + root.getFullPathName() + "\n";
    EXPECT_EQ (fileManager.waitForLog (expected), expected);
    // Waits until the launched process has finished and been reaped.
    EXPECT_TRUE (pumpUntil ([&] { return childProcesses().isEmpty(); })) << childProcesses().joinIntoString (" ");
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("marker").exists());
    // This folder belongs to no fixture, so it is deleted here.
    root.deleteRecursively();
}

TEST_F (PresetMenuFixture, RescanSoonForgetsTheItemAndRescansASecondLater)
{
    addExampleTree();
    selector.rescan (false);
    selector.selectItem (5);

    // rescanSoon clears the current item at once but defers the scan, so Zed, added afterwards, is
    // not counted yet.
    selector.rescanSoon();
    EXPECT_EQ (selector.currentItemId, -1);
    add ("Zed.vcp");
    EXPECT_EQ (selector.nextItemId, 6) << "scanned before the second was up";

    // Once the deferred scan runs, Zed makes six presets and nextItemId becomes 7; the timer
    // stopping shows the scan happens only once.
    ASSERT_TRUE (pumpUntil ([&] { return selector.nextItemId == 7; }));
    EXPECT_FALSE (selector.isTimerRunning());
    EXPECT_FALSE (describe (selector.menu).contains ("*")) << "an item is still ticked";
}

TEST_F (PresetMenuFixture, LabelCoversTheSelector)
{
    selector.setBounds (268, 7, 180, 25);
    // The label fills the selector's local bounds.
    EXPECT_EQ (selector.nameLabel.getBounds(), juce::Rectangle<int> (0, 0, 180, 25));
    EXPECT_EQ (selector.nameLabel.getJustificationType(), juce::Justification::centred);
    bool self = true, children = true;
    selector.nameLabel.getInterceptsMouseClicks (self, children);
    // The label does not take clicks itself, so they reach the selector.
    EXPECT_FALSE (self);
}
