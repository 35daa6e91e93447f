/*
 * Gives each test process folders no other process can share, because mkdtemp claims every name
 * atomically. makePrivateHome uses createUniqueFolder to make a home under the system's temporary
 * folder, fills it with the usual subfolders and then points HOME, the XDG variables and TMPDIR
 * into it, so later lookups land there.
 */
#include "TestFolders.h"

#include <cstdlib>

namespace TestFolders
{

juce::File createUniqueFolder (const juce::String& prefix, const juce::File& parent)
{
    parent.createDirectory();

    // mkdtemp overwrites the trailing six X characters in place, so the pattern lives in a
    // writable std::string whose buffer ends up holding the created folder's name.
    auto pattern = parent.getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();

    // On failure an empty File comes back; makePrivateHome tests for exactly that and aborts.
    if (mkdtemp (pattern.data()) == nullptr)
        return {};

    return juce::File (pattern);
}

juce::File makePrivateHome (const juce::String& prefix)
{
    juce::File systemTemp ("/tmp");

    // TMPDIR is followed only when it holds an absolute path; otherwise /tmp is used.
    if (const auto* tmp = std::getenv ("TMPDIR"); tmp != nullptr && juce::File::isAbsolutePath (tmp))
        systemTemp = juce::File (tmp);

    const auto home = createUniqueFolder (prefix, systemTemp);

    if (home == juce::File())
    {
        std::fprintf (stderr, "cannot create a private home under %s\n", systemTemp.getFullPathName().toRawUTF8());
        std::abort();
    }

    for (auto* folder : { "Documents", ".config", ".local/share", "tmp" })
        home.getChildFile (folder).createDirectory();

    const auto set = [&home] (const char* name, const char* relativePath)
    {
        setenv (name, home.getChildFile (relativePath).getFullPathName().toRawUTF8(), 1);
    };

    // HOME is the private folder itself, and the other variables point at the subfolders created
    // above.
    set ("HOME", ".");
    set ("XDG_CONFIG_HOME", ".config");
    set ("XDG_DATA_HOME", ".local/share");
    set ("XDG_DOCUMENTS_DIR", "Documents");
    set ("TMPDIR", "tmp");
    return home;
}

} // namespace TestFolders
