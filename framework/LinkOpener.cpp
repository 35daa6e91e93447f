#include "LinkOpener.h"

#if JUCE_LINUX || JUCE_BSD
    #include <fcntl.h>
    #include <sys/types.h>
    #include <sys/wait.h>
    #include <unistd.h>

    #include <cerrno>
    #include <string>
#endif

namespace VennacordeTorvex
{

namespace
{
    bool isHexDigit (juce::juce_wchar c) noexcept
    {
        return juce::CharacterFunctions::getHexDigitValue (c) >= 0;
    }

    // URL characters (RFC 3986) minus "$", "'", "(" and ")": those are legal in a URL but are
    // what command substitution and quote breaking are made of, should any helper on the way
    // to the browser ever pass the address through a shell. Links that need them can
    // percent-encode them.
    bool isAllowedCharacter (juce::juce_wchar c) noexcept
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return true;

        return c != 0 && juce::String ("-._~:/?#[]@!&*+,;=%").containsChar (c);
    }

    bool isValidHost (const juce::String& hostAndPort)
    {
        auto host = hostAndPort;
        juce::String port;

        if (host.startsWithChar ('['))
        {
            const auto close = host.indexOfChar (']');

            if (close < 2 || ! host.substring (1, close).containsOnly ("0123456789abcdefABCDEF:."))
                return false;

            port = host.substring (close + 1);
            host = host.substring (1, close);

            if (port.isNotEmpty() && ! port.startsWithChar (':'))
                return false;

            port = port.substring (1);
        }
        else
        {
            if (host.containsAnyOf ("[]"))
                return false;

            const auto colon = host.indexOfChar (':');

            if (colon >= 0)
            {
                port = host.substring (colon + 1);
                host = host.substring (0, colon);
            }

            if (host.isEmpty() || ! host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-"))
                return false;
        }

        return port.length() <= 5 && port.containsOnly ("0123456789");
    }

#if JUCE_LINUX || JUCE_BSD
    juce::File findOnPath (const juce::String& program)
    {
        juce::StringArray folders;
        folders.addTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {});

        for (const auto& folder : folders)
        {
            if (! juce::File::isAbsolutePath (folder))
                continue;

            const auto candidate = juce::File (folder).getChildFile (program);

            if (candidate.existsAsFile() && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
                return candidate;
        }

        return {};
    }

    /** Hands `argument` to xdg-open as its only argument, with no shell between. */
    bool launchWithXdgOpen (const juce::String& argument)
    {
        const auto program = findOnPath ("xdg-open");

        if (program == juce::File())
            return false;

        // Everything the child needs is prepared before forking: after fork() in a process
        // with other threads only async-signal-safe calls are allowed.
        const std::string path = program.getFullPathName().toStdString();
        std::string name = "xdg-open";
        std::string address = argument.toStdString();
        char* const arguments[] = { name.data(), address.data(), nullptr };
        const auto maxDescriptor = (int) sysconf (_SC_OPEN_MAX);

        const auto child = fork();

        if (child < 0)
            return false;

        if (child == 0)
        {
            // The intermediate child exits at once, so the browser helper is adopted by init
            // and never lingers as a zombie of the host.
            const auto grandchild = fork();

            if (grandchild != 0)
                _exit (grandchild < 0 ? 1 : 0);

            setsid();

            const auto devNull = open ("/dev/null", O_RDWR);

            if (devNull >= 0)
            {
                dup2 (devNull, STDIN_FILENO);
                dup2 (devNull, STDOUT_FILENO);
                dup2 (devNull, STDERR_FILENO);
            }

            // The host's files, sockets and pipes are not the browser's business.
    #if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
            if (close_range (STDERR_FILENO + 1, ~0U, 0) != 0)
    #endif
                for (int fd = STDERR_FILENO + 1; fd < maxDescriptor; ++fd)
                    close (fd);

            execv (path.c_str(), arguments);
            _exit (127);
        }

        int status = 0;

        while (waitpid (child, &status, 0) < 0)
            if (errno != EINTR)
                return false;

        return WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }
#endif
} // namespace

bool LinkOpener::isSafeWebLink (const juce::String& link)
{
    if (link.isEmpty() || link.length() > maxLinkLength)
        return false;

    for (auto p = link.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isAllowedCharacter (*p))
            return false;

    for (int i = link.indexOfChar ('%'); i >= 0; i = link.indexOfChar (i + 1, '%'))
        if (! (isHexDigit (link[i + 1]) && isHexDigit (link[i + 2])))
            return false;

    juce::String rest;

    if (link.startsWithIgnoreCase ("https://"))
        rest = link.substring (8);
    else if (link.startsWithIgnoreCase ("http://"))
        rest = link.substring (7);
    else
        return false;

    const auto authorityEnd = rest.indexOfAnyOf ("/?#");
    const auto authority = authorityEnd < 0 ? rest : rest.substring (0, authorityEnd);

    // Square brackets belong to an IPv6 host only.
    if (authorityEnd >= 0 && rest.substring (authorityEnd).containsAnyOf ("[]"))
        return false;

    return isValidHost (authority.fromLastOccurrenceOf ("@", false, false));
}

bool LinkOpener::openWebLink (const juce::String& link)
{
    if (! isSafeWebLink (link))
        return false;

#if JUCE_LINUX || JUCE_BSD
    return launchWithXdgOpen (link);
#elif JUCE_MAC
    // JUCE hands a URL to NSWorkspace's openURL here; no shell is involved.
    return juce::Process::openDocument (link, {});
#else
    return false;
#endif
}

bool LinkOpener::openFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;

#if JUCE_LINUX || JUCE_BSD
    // JUCE's revealToUser goes through /bin/sh; a folder name must never reach a shell
    return launchWithXdgOpen (folder.getFullPathName());
#else
    // the Finder or Explorer, asked through the system's own call
    folder.revealToUser();
    return true;
#endif
}

} // namespace VennacordeTorvex
