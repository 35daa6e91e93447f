#pragma once

#include "NewsItem.h"

namespace VennacordeTorvex
{

/** What one fetch found: the items in reply order, the unread count and the newest identifiers
    (empty when the reply had none). */
struct NewsResults
{
    juce::Array<NewsItem> newsItems;
    juce::Array<NewsItem> otherNotifications;
    int unreadCount = 0;
    juce::String newestNewsUid;
    juce::String newestUpdateUid;
};

/** Reads the news server's reply and counts what the user has not seen yet. */
class NewsReply
{
public:
    /** The reply as received. Empty results when it contains "error" in any case, or is not
        acceptable XML (see parseXmlBytesSafely: no DOCTYPE, bounded nesting, valid UTF-8), or
        its root is not "pluginnotification" (compared without regard to case). */
    static NewsResults read (const juce::MemoryBlock& replyBytes,
                             const juce::String& lastSeenNewsUid,
                             const juce::String& lastSeenUpdateUid);

    /** Collects the root's "news" and "notification" children (element names compared without
        regard to case) and counts them.

        The server lists news newest first: news items before the one seen last are unread and
        the first becomes the newest. Every update notice (a "news" item whose uid contains
        "update", in that case) that differs from the one seen last is unread, and the last of
        these becomes the newest. */
    static NewsResults read (const juce::XmlElement& root,
                             const juce::String& lastSeenNewsUid,
                             const juce::String& lastSeenUpdateUid);
};

} // namespace VennacordeTorvex
