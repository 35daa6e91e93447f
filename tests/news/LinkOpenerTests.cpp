/*
 * Checks the link opener in two ways. isSafeWebLink is tested against a list it must reject and a
 * list it must accept. openWebLink is tested with a FakeXdgOpen object, whose log of the arguments
 * it received is read back. The rejected list is also fed to openWebLink, so refusals are tested
 * both where links are checked and where they would be launched. The last test points PATH at an
 * empty folder so no launcher can be found.
 */
#include "FakeXdgOpen.h"
#include "LinkOpener.h"

#include <gtest/gtest.h>

#include <cstdlib>

using VennacordeTorvex::LinkOpener;

namespace
{
const juce::String longLink = "https://vennacorde.example/" + juce::String::repeatedString ("a", LinkOpener::maxLinkLength);

// Each entry breaks one rule: shell substitution or quoting characters, whitespace, a backslash or
// pipe, angle brackets, a malformed percent escape, non-ASCII text, brackets in a path, a scheme
// other than http or https, no scheme, a leading dash, no "//", a missing or empty host, an
// underscore in the host, a non-numeric port, an empty string, or too much length.
const juce::StringArray hostileLinks {
    "https://vennacorde.example/$(touch MARKER)",
    "https://vennacorde.example/`touch MARKER`",
    "https://vennacorde.example/${IFS}x",
    "https://vennacorde.example/a'b",
    "https://vennacorde.example/a\"b",
    "https://vennacorde.example/a b",
    " https://vennacorde.example/",
    "https://vennacorde.example/\n",
    "https://vennacorde.example/a\\b",
    "https://vennacorde.example/a|b",
    "https://vennacorde.example/<a>",
    "https://vennacorde.example/%zz",
    "https://vennacorde.example/%4",
    juce::String (juce::CharPointer_UTF8 ("https://vennacorde.example/caf\xc3\xa9")),
    "https://vennacorde.example/a[1]",
    "file:///etc/passwd",
    "javascript:alert(1)",
    "data:text/html,<script>alert(1)</script>",
    "ftp://vennacorde.example/",
    "/usr/bin/xterm",
    "xterm",
    "-https://vennacorde.example/",
    "https:vennacorde.example",
    "https://",
    "https:///path",
    "https://:443/",
    "https://bad_host.example/",
    "https://vennacorde.example:http/",
    "",
    longLink,
};

// These stay allowed: no path at all, an upper-case scheme and host, a port with percent escapes,
// a query with ';' and a fragment, user info with '~', a bracketed IPv6 host, and a link exactly
// maxLinkLength long.
const juce::StringArray safeLinks {
    "https://vennacorde.example",
    "http://vennacorde.example/",
    "HTTPS://VENNACORDE.EXAMPLE/Plugins",
    "https://vennacorde.example:8443/a/b%20c?x=1&y=2;z=3#top",
    "https://user@vennacorde.example/~me/",
    "https://[::1]:8080/x",
    "https://vennacorde.example/" + juce::String::repeatedString ("a", LinkOpener::maxLinkLength - 27),
};

} // namespace

TEST (LinkOpener, AcceptsOnlyAbsoluteWebAddressesMadeOfUrlCharacters)
{
    // Messages are cut to 80 characters so the over-long entry does not flood the output.
    for (const auto& link : hostileLinks)
        EXPECT_FALSE (LinkOpener::isSafeWebLink (link)) << link.substring (0, 80);

    for (const auto& link : safeLinks)
        EXPECT_TRUE (LinkOpener::isSafeWebLink (link)) << link.substring (0, 80);
}

TEST (LinkOpener, HandsASafeLinkToXdgOpenAsItsOnlyArgumentAndNothingElse)
{
    // While fake exists, the launches openWebLink makes are expected to reach it and be logged;
    // waitForLog reads that log back.
    const FakeXdgOpen fake;
    // Entries such as "$(touch MARKER)" would create this file if any part of a link were run by a
    // shell in this folder.
    const auto marker = juce::File::getCurrentWorkingDirectory().getChildFile ("MARKER");

    for (const auto& link : hostileLinks)
        EXPECT_FALSE (LinkOpener::openWebLink (link)) << link.substring (0, 80);

    // Characters a shell would act on (&, ;, #) arrive unchanged in one argument.
    const juce::String link = "https://vennacorde.example/news?id=3&x=y;z#top";
    EXPECT_TRUE (LinkOpener::openWebLink (link));

    // The log must show exactly one argument, byte for byte. A shell would have cut the text at
    // ';' or '#', or started a second command at '&'.
    const auto expected = "argc=1\narg=" + link + "\n";
    EXPECT_EQ (fake.waitForLog (expected), expected);
    EXPECT_FALSE (marker.exists());
}

TEST (LinkOpener, ReportsFailureWithoutXdgOpen)
{
    // EXPECT_FALSE does not return early, so the PATH restore and the folder removal below always
    // run.
    const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    const auto emptyFolder = juce::File::createTempFile ("no-xdg-open");
    emptyFolder.createDirectory();
    setenv ("PATH", emptyFolder.getFullPathName().toRawUTF8(), 1);

    EXPECT_FALSE (LinkOpener::openWebLink ("https://vennacorde.example/"));

    setenv ("PATH", oldPath.toRawUTF8(), 1);
    emptyFolder.deleteRecursively();
}
