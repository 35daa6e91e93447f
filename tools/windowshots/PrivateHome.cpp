/*
 * Creates a uniquely named folder under TMPDIR (or /tmp) with Documents, config, data, cache and
 * tmp subfolders, then points HOME, the XDG folder variables and TMPDIR into it for the rest of
 * the process.
 */
#include "PrivateHome.h"

#include <cstdlib>

namespace WindowShots
{

juce::File makePrivateHome (const juce::String& prefix)
{
    juce::File systemTemp ("/tmp");

    // A relative TMPDIR is ignored, so the home never depends on the working directory.
    if (const auto* tmp = std::getenv ("TMPDIR"); tmp != nullptr && juce::File::isAbsolutePath (tmp))
        systemTemp = juce::File (tmp);

    // mkdtemp creates the folder atomically, so two runs at once never share a home
    auto pattern = systemTemp.getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();

    // On failure the environment is left untouched and the caller gets an invalid File.
    if (mkdtemp (pattern.data()) == nullptr)
        return {};

    const juce::File home (pattern);

    for (auto* folder : { "Documents", ".config", ".local/share", ".cache", "tmp" })
        home.getChildFile (folder).createDirectory();

    const auto set = [&home] (const char* name, const char* relativePath)
    {
        setenv (name, home.getChildFile (relativePath).getFullPathName().toRawUTF8(), 1);
    };

    set ("HOME", ".");
    set ("XDG_CONFIG_HOME", ".config");
    set ("XDG_DATA_HOME", ".local/share");
    set ("XDG_CACHE_HOME", ".cache");
    set ("XDG_DOCUMENTS_DIR", "Documents");
    set ("TMPDIR", "tmp");
    return home;
}

} // namespace WindowShots
