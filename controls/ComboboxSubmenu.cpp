/*
 * Builds and shows the preset picker. A scan walks the root folder's sub-folders recursively and
 * gives each "*.vcp" file the next item identifier. It stores that file's full path at index
 * identifier - 1 in presetPaths, so a picked identifier maps straight back to a path. The tick on
 * the current preset is fixed when the menu is built, which is why showPreset rescans after
 * changing currentItemId. Delayed rescans run through the timer, and a click opens the menu
 * asynchronously and feeds the pick to selectItem.
 */
#include "ComboboxSubmenu.h"

#include "LinkOpener.h"
#include "TorvexMenus.h"

#include <algorithm>

namespace VennacordeTorvex
{

namespace
{
    // Lists only the folder's direct children that match the pattern; stable_sort keeps the file
    // system's order among names that compare equal.
    juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToLookFor, const juce::String& pattern)
    {
        auto children = folder.findChildFiles (whatToLookFor, false, pattern);

        // natural order without regard to case: "Bass 2" before "Bass 10", "bass" before "Lead"
        std::stable_sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b)
        {
            return a.getFileName().compareNatural (b.getFileName(), false) < 0;
        });

        return children;
    }

    /** The name a preset text shows: the file name without extension, whether or not the text
        is a usable path. */
    juce::String displayName (const juce::String& text)
    {
        // Cuts after the last '/' and then after the last '\\', so both separator styles work:
        // "C:\\Sets\\Warm.Bass.vcp" gives "Warm.Bass.vcp" and then "Warm.Bass", while "Lead" has
        // no dot and stays whole.
        const auto fileName = text.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
        return fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
    }
}

ComboboxSubmenu::ComboboxSubmenu()
{
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setFont (juce::Font (16.0f));
    // The label lets clicks through, so mouseDown on this component opens the menu.
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    revealFolder = [] (const juce::File& folder) { LinkOpener::openFolder (folder); };
}

ComboboxSubmenu::~ComboboxSubmenu()
{
    // Cancels a delayed scan that rescan (true) may have left pending.
    stopTimer();
}

juce::File ComboboxSubmenu::getRootFolder() const
{
    // A relative override is ignored, and the settings' presets folder is used instead.
    if (rootFolderOverride.isNotEmpty() && juce::File::isAbsolutePath (rootFolderOverride))
        return juce::File (rootFolderOverride);

    return settings.getPresetsFolder();
}

//==============================================================================
void ComboboxSubmenu::rescan (bool later)
{
    if (later)
    {
        // With the current item forgotten, the delayed scan ticks no preset.
        currentItemId = -1;
        startTimer (rescanDelayMilliseconds);
        return;
    }

    scan();
}

void ComboboxSubmenu::refresh()
{
    scan();
    // Stopping after the scan drops a pending delayed scan, which would only repeat this one.
    stopTimer();
}

void ComboboxSubmenu::timerCallback()
{
    scan();
    stopTimer();
}

void ComboboxSubmenu::scan()
{
    menu.clear();
    presetPaths.clear();
    // Identifiers restart at 1 with every scan, so an identifier is valid only against the
    // presetPaths of the same scan.
    nextItemId = 1;

    const auto root = getRootFolder();
    // The branch holds the identities of the folders on the current path, starting with the root,
    // so a link back to the root is caught too.
    juce::Array<juce::uint64> branch { root.getFileIdentifier() };

    // Sub-folders go in before the root's own presets, so the root's presets get the highest
    // identifiers.
    addFolder (root, menu, 0, branch);
    addPresets (root, menu);

    menu.addSeparator();
    menu.addItem (openFolderItemId, "Open presets folder");
}

void ComboboxSubmenu::addFolder (const juce::File& folder, juce::PopupMenu& target, int depth, juce::Array<juce::uint64>& branch)
{
    for (auto sub : sortedChildren (folder, juce::File::findDirectories, "*"))
    {
        // a linked folder is listed under the link's own name
        const auto name = sub.getFileName();

        if (sub.isSymbolicLink())
            sub = sub.getLinkedTarget();

        if (! sub.isDirectory())
            continue;

        // Case-sensitive match on the link's own name, so a filtered name hides a folder at any
        // depth.
        if (folderNameFilter.isNotEmpty() && name.contains (folderNameFilter))
            continue;

        // a link back into the branch being listed would recurse for ever; folders are told
        // apart by their file system identity, whatever path leads to them
        const auto identity = sub.getFileIdentifier();

        // Depth is 0 for the root's children, so folders up to 32 levels below the root are
        // listed. Only folders on the current branch block a folder, so one reached by two
        // separate paths is listed twice.
        if (depth >= maxFolderDepth || branch.contains (identity))
            continue;

        juce::PopupMenu submenu;
        // Pushed before the recursion and popped after it, so siblings are checked against this
        // path only.
        branch.add (identity);
        addFolder (sub, submenu, depth + 1, branch);
        branch.removeLast();
        addPresets (sub, submenu);

        // listed as available even when empty (JUCE's addSubMenu would grey an empty one out)
        juce::PopupMenu::Item folderItem (name);
        folderItem.subMenu = std::make_unique<juce::PopupMenu> (std::move (submenu));
        target.addItem (std::move (folderItem));
    }
}

void ComboboxSubmenu::addPresets (const juce::File& folder, juce::PopupMenu& target)
{
    for (const auto& file : sortedChildren (folder, juce::File::findFiles, "*.vcp"))
    {
        // The tick is decided here from currentItemId; the identifier and the path's index stay in
        // step because both advance together.
        target.addItem (nextItemId, file.getFileNameWithoutExtension(), true, nextItemId == currentItemId);
        presetPaths.add (file.getFullPathName());
        ++nextItemId;
    }
}

//==============================================================================
void ComboboxSubmenu::showPreset (const juce::String& text, bool rescanFirst)
{
    if (rescanFirst)
        scan();

    if (text == "Init")
    {
        nameLabel.setText ("Init", juce::dontSendNotification);
        // Set without a scan, so the tick moves to item 1 only at the next scan.
        currentItemId = 1;
        return;
    }

    // only a full path can name a preset file; anything else just shows its name
    const auto file = juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File();

    // A bare name, a missing file or a folder only shows its name and leaves currentItemId as it
    // was.
    if (file == juce::File() || ! file.exists() || file.isDirectory())
    {
        nameLabel.setText (displayName (text), juce::dontSendNotification);
        return;
    }

    nameLabel.setText (file.getFileNameWithoutExtension(), juce::dontSendNotification);
    // indexOf gives -1 for a path missing from the last scan, so the identifier becomes 0 and
    // matches no item; the scan rebuilds the menu with the new tick.
    currentItemId = presetPaths.indexOf (text) + 1;
    scan();
}

void ComboboxSubmenu::selectItem (int id)
{
    if (id == openFolderItemId)
    {
        if (revealFolder)
            revealFolder (getRootFolder());

        return;
    }

    currentItemId = id;
    // An identifier outside the last scan gives an empty path, which clears the label; the change
    // message is sent all the same.
    const auto path = (id >= 1 && id < nextItemId) ? presetPaths[id - 1] : juce::String();
    showPreset (path, true);
    sendChangeMessage();
}

//==============================================================================
void ComboboxSubmenu::mouseDown (const juce::MouseEvent&)
{
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withItemThatMustBeVisible (currentItemId)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (2)
                             .withStandardItemHeight (22);

    TorvexMenus::showAsync (menu, options, *this, [this] (int result)
    {
        // Result 0 means the menu was dismissed without a pick.
        if (result != 0)
            selectItem (result);
    });
}

void ComboboxSubmenu::resized()
{
    nameLabel.setBounds (0, 0, getWidth(), getHeight());
}

} // namespace VennacordeTorvex
