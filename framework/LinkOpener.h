#pragma once

#include <juce_core/juce_core.h>

namespace VennacordeTorvex
{

/** Opens web links in the user's browser, and folders in the file manager, without ever
    handing them to a shell.

    Links come from the news server as well as from the program, so each one is checked first:
    only an absolute http or https URL with a host, made of URL characters only and at most
    `maxLinkLength` long, is opened. On Linux the address goes to `xdg-open` (looked up on the
    PATH) as its only argument, started with fork and exec; on macOS it goes to the workspace's
    open call. Anything else is ignored.
*/
class LinkOpener
{
public:
    static constexpr int maxLinkLength = 2048;

    /** True when `link` may be opened (see the class description). */
    static bool isSafeWebLink (const juce::String& link);

    /** Opens the link when it is safe; returns whether a browser was asked to open it (not
        whether the browser managed to). */
    static bool openWebLink (const juce::String& link);

    /** Shows a local folder in the desktop's file manager, launched the same way (on Linux
        xdg-open with the folder's path as its only argument, left to init when it ends).
        Returns whether the file manager was asked. */
    static bool openFolder (const juce::File& folder);
};

} // namespace VennacordeTorvex
