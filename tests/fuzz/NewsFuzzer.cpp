// Feeds arbitrary bytes to the news reply reader, as the server, or anything between it and the
// plug-in, might send them. Crashes, sanitizer reports and the checks below end the run.

#include "NewsReply.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
    void check (bool condition, const char* what)
    {
        if (! condition)
        {
            std::fprintf (stderr, "check failed: %s\n", what);
            std::abort();
        }
    }

    bool isUpdateNotice (const VennacordeTorvex::NewsItem& item)
    {
        return item.uid.contains ("update");
    }

    /** Whether one of the items has the uid and is (or is not) an update notice. */
    bool hasItem (const juce::Array<VennacordeTorvex::NewsItem>& items, const juce::String& uid, bool updateNotice)
    {
        for (const auto& item : items)
            if (item.uid == uid && isUpdateNotice (item) == updateNotice)
                return true;

        return false;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using VennacordeTorvex::NewsReply;

    const juce::MemoryBlock reply (data, size);
    const auto results = NewsReply::read (reply, "news-2", "update-6");
    const auto& items = results.newsItems;

    // Nothing is counted that is not listed, and the marks name listed items of their kind.
    check (results.unreadCount >= 0 && results.unreadCount <= items.size(), "unread count beyond the items");
    check (results.newestNewsUid.isEmpty() || hasItem (items, results.newestNewsUid, false),
           "newest news mark names no news item");
    check (results.newestUpdateUid.isEmpty() || hasItem (items, results.newestUpdateUid, true),
           "newest update mark names no update notice");

    // A reply that mentions an error in any case is not read at all.
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) juce::jmin (size, (std::size_t) 1 << 30));

    if (text.containsIgnoreCase ("error"))
        check (items.isEmpty() && results.otherNotifications.isEmpty() && results.unreadCount == 0,
               "a reply mentioning an error was read");

    return 0;
}
