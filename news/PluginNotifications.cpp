#include "PluginNotifications.h"

namespace VennacordeTorvex
{

PluginNotifications::PluginNotifications()
    : juce::Thread ("VennacordePN"),
      productId (TorvexSettings::getBuildProductId()),
      endpoint (QM_NEWS_ENDPOINT),
      handshake (QM_NEWS_HANDSHAKE)
{
}

PluginNotifications::~PluginNotifications()
{
    stopThread (-1);
}

void PluginNotifications::start()
{
    settings.loadGlobalSettings();
    settings.loadProductSettings();

    const auto& global = *settings.globalSettings;
    lastSeenNewsUid = global.getStringAttribute ("VC-pn2");
    lastSeenUpdateUid = settings.productSettings->getStringAttribute ("VC-pn3");
    endpoint = global.getStringAttribute ("NewsEndpoint", endpoint);
    handshake = global.getStringAttribute ("NewsHandshake", handshake);

    if (global.getBoolAttribute ("VC-pn1", true))
        startFetch();
}

bool PluginNotifications::startFetch()
{
    if (started || endpoint.isEmpty())
        return false;

    started = true;

    // Built here, on the starting thread, so that the fetch thread reads nothing that anyone
    // else touches. The address is taken verbatim: the only parameters are the three fields.
    request = juce::URL::createWithoutParsing (endpoint)
                  .withParameter ("handshake", handshake)
                  .withParameter ("plugin", settings.rotateLetters (productId))
                  .withParameter ("version", QM_NEWS_VERSION);

    return startThread (juce::Thread::Priority::low);
}

void PluginNotifications::run()
{
    const auto reply = NewsHttpRequest::post (request, [this]
                                              { return threadShouldExit(); });

    NewsResults found;

    if (reply.outcome == NewsHttpRequest::Outcome::replied)
        found = NewsReply::read (reply.body, lastSeenNewsUid, lastSeenUpdateUid);

    publish (std::move (found), reply.outcome);
}

void PluginNotifications::publish (NewsResults newResults, NewsHttpRequest::Outcome outcome)
{
    const juce::ScopedLock lock (resultsLock);
    results = std::move (newResults);
    lastOutcome = outcome;
    fetched.store (true);
}

//==============================================================================
NewsResults PluginNotifications::getResults() const
{
    const juce::ScopedLock lock (resultsLock);
    return results;
}

int PluginNotifications::getUnreadCount() const
{
    const juce::ScopedLock lock (resultsLock);
    return results.unreadCount;
}

juce::Array<NewsItem> PluginNotifications::getNewsItems() const
{
    const juce::ScopedLock lock (resultsLock);
    return results.newsItems;
}

juce::String PluginNotifications::getNewestNewsUid() const
{
    const juce::ScopedLock lock (resultsLock);
    return results.newestNewsUid;
}

juce::String PluginNotifications::getNewestUpdateUid() const
{
    const juce::ScopedLock lock (resultsLock);
    return results.newestUpdateUid;
}

NewsHttpRequest::Outcome PluginNotifications::getOutcome() const
{
    const juce::ScopedLock lock (resultsLock);
    return lastOutcome;
}

void PluginNotifications::markAllSeen()
{
    juce::String newsUid, updateUid;

    {
        const juce::ScopedLock lock (resultsLock);
        results.unreadCount = 0;

        if (results.newestNewsUid.isEmpty())
            results.newestNewsUid = lastSeenNewsUid;

        if (results.newestUpdateUid.isEmpty())
            results.newestUpdateUid = lastSeenUpdateUid;

        newsUid = results.newestNewsUid;
        updateUid = results.newestUpdateUid;
    }

    settings.storeGlobalSetting ("VC-pn2", newsUid);
    settings.storeProductSetting ("VC-pn3", updateUid);
}

} // namespace VennacordeTorvex
