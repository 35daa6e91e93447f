#pragma once

#include "NewsHttpRequest.h"
#include "NewsReply.h"
#include "TorvexSettings.h"

namespace VennacordeTorvex
{

/** Fetches the maker's news once, in the background, for one processor.

    The processor calls `start` while it is being constructed; the thread posts the three form
    fields to the news endpoint, reads the reply and counts the unread items, then ends. The
    results are published in one piece when the fetch ends: until then the getters return
    empty results, and they may be called from any thread at any moment.

    Destroying the fetcher (or `stopThread`) abandons a request in flight within a few tens of
    milliseconds, so a silent server never holds up the host.
*/
class PluginNotifications : public juce::Thread
{
public:
    PluginNotifications();
    ~PluginNotifications() override;

    /** Reads the news settings through `settings`: the last-seen identifiers ("VC-pn2" from the
        global file, "VC-pn3" from the product file) and any endpoint or handshake given in the
        global file ("NewsEndpoint", "NewsHandshake"). Then starts the fetch at low priority
        when "VC-pn1" is true or missing and an endpoint is set. Message thread, once. */
    void start();

    /** Starts the fetch with the current members, ignoring the settings files; does nothing
        when it was started before. Returns whether a fetch was started. */
    bool startFetch();

    //==============================================================================
    /** The results so far: empty until the fetch has ended. */
    NewsResults getResults() const;
    int getUnreadCount() const;
    juce::Array<NewsItem> getNewsItems() const;
    juce::String getNewestNewsUid() const;
    juce::String getNewestUpdateUid() const;

    /** True once a fetch has ended (with or without news). */
    bool hasFetched() const noexcept { return fetched.load(); }

    /** How the request went; `notStarted` until the fetch has ended. */
    NewsHttpRequest::Outcome getOutcome() const;

    /** The news panel's "everything is seen": the unread count becomes 0, an empty newest
        identifier takes the last-seen one, and the two are stored as "VC-pn2" (global) and
        "VC-pn3" (product) through `settings`. Message thread. */
    void markAllSeen();

    //==============================================================================
    /** The product identifier, sent letter-rotated as "plugin". */
    const juce::String productId;

    /** Set before the thread starts (by `start`) and left alone while it runs. */
    juce::String lastSeenNewsUid;
    juce::String lastSeenUpdateUid;

    /** The news endpoint (https, or http to a loopback host); empty means no fetch. Set
        before the thread starts. */
    juce::String endpoint;

    /** The fetcher's own access to the settings files; message thread only. */
    TorvexSettings settings;

    /** The token sent as "handshake"; it is never logged or shown. Set before the thread
        starts. */
    void setHandshake (const juce::String& token) { handshake = token; }

private:
    void run() override;
    void publish (NewsResults newResults, NewsHttpRequest::Outcome outcome);

    juce::String handshake;
    juce::URL request;
    bool started = false;

    mutable juce::CriticalSection resultsLock;
    NewsResults results;
    NewsHttpRequest::Outcome lastOutcome = NewsHttpRequest::Outcome::notStarted;
    std::atomic<bool> fetched { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNotifications)
};

} // namespace VennacordeTorvex
