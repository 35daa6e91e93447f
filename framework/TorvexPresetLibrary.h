#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace VennacordeTorvex
{

/*  The preset operations that do not need the processor or a window: selection arithmetic,
    the file the save dialog starts from, writing, deleting to the Trash and the clipboard
    text. The window shows its dialogs with JUCE's asynchronous calls and hands the answer
    (the chosen file, the confirmation) to these functions and to the processor's
    loadPresetFile, savePresetFile, getStateText and loadStateText. */
namespace TorvexPresetLibrary
{
    /** Preset files end in ".vcp"; the dialogs filter for "*.vcp". */
    inline constexpr const char* fileExtension = ".vcp";
    inline constexpr const char* fileFilter = "*.vcp";

    /** The startup preset, directly in the presets folder. */
    inline constexpr const char* startupPresetName = "Init.vcp";

    /** The sub-folder the save dialog proposes. */
    inline constexpr const char* userFolderName = "User";

    inline constexpr const char* saveDialogTitle = "Save Preset";
    inline constexpr const char* deleteDialogTitle = "Delete Preset";

    /** The menu item before `current` (items are numbered from 1, `count` is one more than
        the number of items): wraps from the first item, and from no item, to the last. With
        no items it gives 0, which names nothing. */
    int getPreviousPresetId (int current, int count) noexcept;

    /** The item after `current`: wraps from the last item, and from no item, to item 1. */
    int getNextPresetId (int current, int count) noexcept;

    /** The file the save dialog starts from: the current item's file when it exists and is not
        a factory preset (a path containing "factory" in any case), otherwise that file name
        in the "User" folder, or the "User" folder itself when there is no current item. */
    juce::File getSaveStartFile (const juce::File& presetsFolder, const juce::String& currentItemPath);

    /** Writes a state tree as a complete XML document (JUCE's default text format) through a
        temporary file, creating missing parent folders; a failed write leaves an existing
        file untouched. Returns whether the file was written. */
    bool writePresetFile (const juce::XmlElement& stateTree, const juce::File& file);

    /** The preset's name: its file name without the extension. */
    juce::String getPresetName (const juce::String& presetPath);

    /** The delete confirmation: "Are you sure you want to delete " + name + "?". */
    juce::String getDeleteQuestion (const juce::String& presetPath);

    /** Moves the preset file to the Trash, when there is a file at the path, and waits for it
        to be gone (testing every 5 ms, at most 0.5 s). Returns whether the file was moved; a
        preset that cannot be trashed stays where it is. */
    bool movePresetToTrash (const juce::File& file);

    enum class InstallResult { installed, keptExisting, failed };

    /** Installs one shipped preset at the relative path inside the presets folder, unless a
        file of that name is already there: a user's file is never overwritten. */
    InstallResult installPreset (const juce::File& presetsFolder, const juce::String& relativePath,
                                 const juce::MemoryBlock& content);

    /** A state tree as a complete XML document in the default text format: the text of a
        preset file, and what the clipboard carries. */
    juce::String stateTreeToText (const juce::XmlElement& stateTree);
}

} // namespace VennacordeTorvex
