/*
 * Pure helpers behind the preset menu and dialogs, keeping no state between calls. Menu arithmetic
 * wraps over items numbered from 1, names and the save start file come from the current item's
 * path string, and files are written, trashed or installed through JUCE file calls and the
 * platform Trash.
 */
#include "TorvexPresetLibrary.h"

#include "TorvexPlatform.h"

namespace VennacordeTorvex
{
namespace TorvexPresetLibrary
{

// Example with count 5 (items 1 to 4): current 1 or 0 gives 4, current 3 gives 2; with count 1 it
// gives 0.
int getPreviousPresetId (int current, int count) noexcept
{
    return current <= 1 ? count - 1 : current - 1;
}

// Example with count 5: current 2 gives 3, current 4 gives 1 because 5 is not below 5, and 0 gives
// 1.
int getNextPresetId (int current, int count) noexcept
{
    return (current >= 1 && current + 1 < count) ? current + 1 : 1;
}

juce::File getSaveStartFile (const juce::File& presetsFolder, const juce::String& currentItemPath)
{
    // A relative path, a file that no longer exists or a factory path all fall through, so a
    // shipped preset is never proposed as the target.
    if (currentItemPath.isNotEmpty() && ! currentItemPath.toLowerCase().contains ("factory")
         && juce::File::isAbsolutePath (currentItemPath) && juce::File (currentItemPath).existsAsFile())
        return juce::File (currentItemPath);

    const auto userFolder = presetsFolder.getChildFile (userFolderName);

    if (currentItemPath.isEmpty())
        return userFolder;

    // Both separators are stripped, so "Bank\Pad.vcp" and "Bank/Pad.vcp" both give User/Pad.vcp.
    const auto fileName = currentItemPath.fromLastOccurrenceOf ("/", false, false)
                                         .fromLastOccurrenceOf ("\\", false, false);

    return fileName.isEmpty() ? userFolder : userFolder.getChildFile (fileName);
}

bool writePresetFile (const juce::XmlElement& stateTree, const juce::File& file)
{
    if (file == juce::File() || file.isDirectory())
        return false;

    // No empty placeholder is created: the document goes to a temporary file that replaces the
    // target only once it is complete.
    if (! file.getParentDirectory().createDirectory())
        return false;

    return stateTree.writeTo (file);
}

juce::String getPresetName (const juce::String& presetPath)
{
    if (juce::File::isAbsolutePath (presetPath))
        return juce::File (presetPath).getFileNameWithoutExtension();

    // Example: "Bank/Lead.vcp" gives "Lead"; a name without a dot is kept whole.
    return presetPath.fromLastOccurrenceOf ("/", false, false)
                     .fromLastOccurrenceOf ("\\", false, false)
                     .upToLastOccurrenceOf (".", false, false);
}

juce::String getDeleteQuestion (const juce::String& presetPath)
{
    return "Are you sure you want to delete " + getPresetName (presetPath) + "?";
}

bool movePresetToTrash (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return false;

    if (! moveFileToTrash (file))
        return false;

    // Some Trash implementations finish asynchronously; the menu rescans right after.
    for (int attempt = 0; attempt < 100 && file.existsAsFile(); ++attempt)
        juce::Thread::sleep (5);

    // True once the Trash took the file, even if it is still visible after the wait.
    return true;
}

InstallResult installPreset (const juce::File& presetsFolder, const juce::String& relativePath,
                             const juce::MemoryBlock& content)
{
    const auto target = presetsFolder.getChildFile (relativePath);

    // Any existing entry, file or folder, counts as present, so an install never touches it.
    if (target.exists())
        return InstallResult::keptExisting;

    if (! target.getParentDirectory().createDirectory())
        return InstallResult::failed;

    // Written under a temporary name and renamed: an interrupted install leaves no half file.
    juce::TemporaryFile temporary (target);

    if (! temporary.getFile().replaceWithData (content.getData(), content.getSize())
         || ! temporary.overwriteTargetFileWithTemporary())
        return InstallResult::failed;

    return InstallResult::installed;
}

juce::String stateTreeToText (const juce::XmlElement& stateTree)
{
    return stateTree.toString();
}

} // namespace TorvexPresetLibrary
} // namespace VennacordeTorvex
