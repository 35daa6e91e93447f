#include "TorvexPlatform.h"

#include <filesystem>

#if JUCE_LINUX || JUCE_BSD
 #include <gio/gio.h>
#endif

namespace VennacordeTorvex
{

#if JUCE_LINUX || JUCE_BSD
namespace
{
    juce::String getAbsoluteEnvironmentPath (const char* name)
    {
        if (const auto* value = std::getenv (name))
        {
            const auto path = juce::String::fromUTF8 (value);

            if (juce::File::isAbsolutePath (path))
                return path;
        }

        return {};
    }

    /** The documents entry of user-dirs.dirs, whose values are either "$HOME/..." or absolute
        paths; the last assignment wins, as when the file is sourced by a shell. */
    juce::String readDocumentsEntry (const juce::File& userDirsFile, const juce::String& home)
    {
        std::error_code error;

        if (! std::filesystem::is_regular_file (userDirsFile.getFullPathName().toStdString(), error)
             || userDirsFile.getSize() > 64 * 1024)
            return {};

        juce::StringArray lines;
        userDirsFile.readLines (lines);
        juce::String result;

        for (const auto& rawLine : lines)
        {
            const auto line = rawLine.trim();

            if (! line.startsWith ("XDG_DOCUMENTS_DIR="))
                continue;

            auto value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();

            if (value == "$HOME" || value.startsWith ("$HOME/"))
                value = home + value.substring (5);

            if (juce::File::isAbsolutePath (value))
                result = value;
        }

        return result;
    }
}
#endif

juce::File getDocumentsRoot()
{
   #if JUCE_LINUX || JUCE_BSD
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();

    auto configHome = getAbsoluteEnvironmentPath ("XDG_CONFIG_HOME");

    if (configHome.isEmpty())
        configHome = home + "/.config";

    auto documents = readDocumentsEntry (juce::File (configHome).getChildFile ("user-dirs.dirs"), home);

    if (documents.isEmpty())
        documents = getAbsoluteEnvironmentPath ("XDG_DOCUMENTS_DIR");

    if (documents.isEmpty())
        documents = home + "/Documents";

    return juce::File (documents);
   #else
    return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
   #endif
}

bool moveFileToTrash (const juce::File& file)
{
   #if JUCE_LINUX || JUCE_BSD
    // GIO writes the freedesktop.org Trash entry (files/ and info/ with a .trashinfo), creating
    // the Trash when needed, and refuses when the file's volume has no usable Trash.
    auto* gioFile = g_file_new_for_path (file.getFullPathName().toRawUTF8());
    GError* error = nullptr;
    const bool moved = g_file_trash (gioFile, nullptr, &error) != FALSE;

    if (error != nullptr)
        g_error_free (error);

    g_object_unref (gioFile);
    return moved;
   #else
    return file.moveToTrash();
   #endif
}

} // namespace VennacordeTorvex
