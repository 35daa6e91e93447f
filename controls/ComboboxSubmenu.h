#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "TorvexSettings.h"

#include <functional>

namespace VennacordeTorvex
{

/** The preset selector: shows the current preset's name and, when clicked, pops up every
    "*.vcp" file under the presets folder, one nested submenu per sub-folder, then
    "Open presets folder".

    Items are numbered depth first in natural order without regard to case: the presets of a
    folder's sub-folders come before its own, the root's own presets last. A change message
    follows every `selectItem` with a preset identifier; loading the file is the listener's
    business.

    Message thread only; the scan reads the disk on the message thread.
*/
class ComboboxSubmenu : public juce::Component,
                        public juce::ChangeBroadcaster,
                        public juce::Timer
{
public:
    static constexpr int openFolderItemId = 99999;
    static constexpr int rescanDelayMilliseconds = 1000;

    /** Sub-folders deeper than this are left out, as are links that lead back into a folder
        already being listed: a link loop must not hang the plug-in. */
    static constexpr int maxFolderDepth = 32;

    ComboboxSubmenu();
    ~ComboboxSubmenu() override;

    /** Scans now (false), or (true) forgets the current item and scans a second later. */
    void rescan (bool later);
    void rescanSoon()                   { rescan (true); }

    /** Scans now and cancels a pending delayed scan. */
    virtual void refresh();

    /** Shows `text` (a preset's full path, or "Init") as the current preset. */
    void showPreset (const juce::String& text, bool rescanFirst);

    /** Acts as if the user had picked item `id` from the menu. */
    void selectItem (int id);

    /** The folder that is scanned: `rootFolderOverride`, else the presets folder. */
    juce::File getRootFolder() const;

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    void timerCallback() override;

    juce::Label nameLabel;
    juce::PopupMenu menu;
    juce::StringArray presetPaths;
    juce::String rootFolderOverride;
    juce::String folderNameFilter;
    int nextItemId = 1;
    int currentItemId = -1;
    TorvexSettings settings;

    /** Shows a folder in the file manager; by default without a shell (LinkOpener::openFolder). */
    std::function<void (const juce::File&)> revealFolder;

private:
    void scan();
    void addFolder (const juce::File& folder, juce::PopupMenu& target, int depth, juce::Array<juce::uint64>& branch);
    void addPresets (const juce::File& folder, juce::PopupMenu& target);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboboxSubmenu)
};

} // namespace VennacordeTorvex
