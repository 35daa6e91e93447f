#include "NewsReply.h"

#include "TorvexSafeXml.h"

namespace VennacordeTorvex
{

namespace
{
    bool containsErrorWord (const char* bytes, size_t size) noexcept
    {
        constexpr char word[] = "error";
        constexpr size_t length = sizeof (word) - 1;

        for (size_t start = 0; start + length <= size; ++start)
        {
            size_t i = 0;

            while (i < length && (bytes[start + i] | 0x20) == word[i])
                ++i;

            if (i == length)
                return true;
        }

        return false;
    }

    NewsItem readItem (const juce::XmlElement& element)
    {
        // Attribute names are matched exactly: "Head" is not "head".
        return { element.getStringAttribute ("head"),
                 element.getStringAttribute ("message"),
                 element.getStringAttribute ("url"),
                 element.getStringAttribute ("uid") };
    }
} // namespace

NewsResults NewsReply::read (const juce::MemoryBlock& replyBytes,
                             const juce::String& lastSeenNewsUid,
                             const juce::String& lastSeenUpdateUid)
{
    // "error" is plain ASCII, and UTF-8 never uses ASCII bytes inside other characters, so the
    // bytes can be searched before anything is decoded.
    const auto* bytes = static_cast<const char*> (replyBytes.getData());

    if (containsErrorWord (bytes, replyBytes.getSize()))
        return {};

    const auto root = parseXmlBytesSafely (bytes, replyBytes.getSize());
    return root != nullptr ? read (*root, lastSeenNewsUid, lastSeenUpdateUid) : NewsResults {};
}

NewsResults NewsReply::read (const juce::XmlElement& root,
                             const juce::String& lastSeenNewsUid,
                             const juce::String& lastSeenUpdateUid)
{
    NewsResults results;

    if (! root.getTagName().equalsIgnoreCase ("pluginnotification"))
        return results;

    bool seenReached = false;
    bool firstNews = true;

    for (auto* child : root.getChildIterator())
    {
        const auto& tag = child->getTagName();

        if (tag.equalsIgnoreCase ("notification"))
        {
            results.otherNotifications.add (readItem (*child));
            continue;
        }

        if (! tag.equalsIgnoreCase ("news"))
            continue;

        const auto item = readItem (*child);
        results.newsItems.add (item);

        if (item.uid.contains ("update"))
        {
            if (! item.uid.equalsIgnoreCase (lastSeenUpdateUid))
            {
                ++results.unreadCount;
                results.newestUpdateUid = item.uid;
            }

            continue;
        }

        if (item.uid.equalsIgnoreCase (lastSeenNewsUid))
            seenReached = true;
        else if (! seenReached)
            ++results.unreadCount;

        if (firstNews)
        {
            results.newestNewsUid = item.uid;
            firstNews = false;
        }
    }

    return results;
}

} // namespace VennacordeTorvex
