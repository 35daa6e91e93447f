/*
 * Runs the news fetcher, and the processor that owns one, against a LoopbackHttpServer on
 * 127.0.0.1. The first group drives PluginNotifications directly: fetch builds one, points it at
 * the server, starts it, and waits up to 20 seconds for its thread to end. Those tests then check
 * what was posted and how replies were read, counted or refused. The ProcessorNews group stores
 * settings first and lets a newly constructed QuillmereEQ decide whether to fetch. It then checks
 * what the processor read from and wrote back to those settings. Two tests time destruction
 * against a server that never finishes its reply.
 */
#include "LoopbackHttpServer.h"
#include "PluginNotifications.h"
#include "QuillmereEQ.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace VennacordeTorvex;
using NewsTest::LoopbackHttpServer;
using Outcome = NewsHttpRequest::Outcome;

namespace
{
// A fixed 64-character value, so the posted body can be compared exactly.
const juce::String token = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";

LoopbackHttpServer::Handler replyWith (std::string body)
{
    // body is captured by value, so the handler stays valid after replyWith returns and answers
    // every connection the same way.
    return [body] (const LoopbackHttpServer::Request&)
    { return LoopbackHttpServer::Response::text (body); };
}

// Builds one news element per uid, in the order given, with title, message and link taken from the
// uid. root lets a test vary only the root element's name.
std::string newsReply (std::initializer_list<const char*> uids, const char* root = "pluginnotification")
{
    std::string xml = std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + root + ">\n";

    for (auto* uid : uids)
        xml += std::string ("  <news head=\"Title ") + uid + "\" message=\"Text " + uid
               + "\" url=\"https://vennacorde.example/" + uid + "\" uid=\"" + uid + "\"/>\n";

    return xml + "</" + root + ">\n";
}

/** A fetcher aimed at the server, run to the end. */
std::unique_ptr<PluginNotifications> fetch (const LoopbackHttpServer& server,
                                            const juce::String& lastSeenNews = {},
                                            const juce::String& lastSeenUpdate = {})
{
    auto fetcher = std::make_unique<PluginNotifications>();
    fetcher->endpoint = server.url();
    fetcher->setHandshake (token);
    fetcher->lastSeenNewsUid = lastSeenNews;
    fetcher->lastSeenUpdateUid = lastSeenUpdate;

    // These are EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns
    // a value. A failure is still reported, and the fetcher is returned for the caller's own
    // checks.
    EXPECT_TRUE (fetcher->startFetch());
    EXPECT_TRUE (fetcher->waitForThreadToExit (20000));
    EXPECT_TRUE (fetcher->hasFetched());
    return fetcher;
}

juce::StringArray uidsOf (const juce::Array<NewsItem>& items)
{
    juce::StringArray uids;

    for (const auto& item : items)
        uids.add (item.uid);

    return uids;
}

// Times only the call itself; used to measure how long destruction takes.
double millisecondsToDestroy (std::function<void()> destroy)
{
    const auto start = std::chrono::steady_clock::now();
    destroy();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

//==============================================================================
TEST (NewsFetcher, PostsExactlyTheThreeFormFieldsWithTheRotatedProductId)
{
    LoopbackHttpServer server (replyWith (newsReply ({ "news-1" })));
    const auto fetcher = fetch (server);

    // Exactly one request, so the fetch is sent once and not repeated.
    ASSERT_EQ (server.getRequests().size(), 1u);
    const auto request = server.getRequests().front();

    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.target, "/news");
    EXPECT_EQ (request.header ("Content-Type"), "application/x-www-form-urlencoded");
    // The body must match exactly: three fields in this order, with the plugin field carrying this
    // literal value, which differs from the productId checked below.
    EXPECT_EQ (request.body, "handshake=" + token.toStdString() + "&plugin=DhvyyzrerRD&version=1.0.0");
    EXPECT_EQ (fetcher->productId, "QuillmereEQ");
    EXPECT_EQ (fetcher->getOutcome(), Outcome::replied);
}

TEST (NewsFetcher, CountsUnreadItemsAndFindsTheNewestIdentifiers)
{
    struct Case
    {
        const char* name;
        std::string reply;
        const char* lastSeenNews;
        const char* lastSeenUpdate;
        int unread;
        const char* newestNews;
        const char* newestUpdate;
        int items;
    };

    // Items are listed newest first. In the first case, news-2 seen leaves only news-3 unread, and
    // news-3 is the newest mark.
    const auto threeNews = newsReply ({ "news-3", "news-2", "news-1" });
    const auto twoUpdates = newsReply ({ "update-7", "update-6" });

    // A last-seen uid that is not in the list leaves every item unread, and uids compare without
    // regard to case. For updates, the table expects update-6 as the newest mark except when
    // update-6 itself was seen. A root other than pluginnotification, in any case, yields nothing.
    for (const auto& c : { Case { "seen the middle one", threeNews, "news-2", "", 1, "news-3", "", 3 },
                           Case { "seen none", threeNews, "", "", 3, "news-3", "", 3 },
                           Case { "seen one not listed", threeNews, "news-9", "", 3, "news-3", "", 3 },
                           Case { "seen the newest", threeNews, "news-3", "", 0, "news-3", "", 3 },
                           Case { "seen compared without case", threeNews, "NEWS-2", "", 1, "news-3", "", 3 },
                           Case { "older update seen", twoUpdates, "", "update-6", 1, "", "update-7", 2 },
                           Case { "newer update seen", twoUpdates, "", "update-7", 1, "", "update-6", 2 },
                           Case { "no update seen", twoUpdates, "", "", 2, "", "update-6", 2 },
                           // "Update" in another case is a news item, not an update notice.
                           Case { "mixed", newsReply ({ "news-5", "update-3", "Update-2", "news-4" }), "news-4", "update-3", 2, "news-5", "", 4 },
                           Case { "root in another case", newsReply ({ "news-1" }, "PluginNotification"), "", "", 1, "news-1", "", 1 },
                           Case { "another root", newsReply ({ "news-1" }, "notifications"), "", "", 0, "", "", 0 },
                           Case { "empty list", newsReply ({}), "news-1", "", 0, "", "", 0 } })
    {
        LoopbackHttpServer server (replyWith (c.reply));
        const auto fetcher = fetch (server, c.lastSeenNews, c.lastSeenUpdate);

        EXPECT_EQ (fetcher->getUnreadCount(), c.unread) << c.name;
        EXPECT_EQ (fetcher->getNewestNewsUid(), c.newestNews) << c.name;
        EXPECT_EQ (fetcher->getNewestUpdateUid(), c.newestUpdate) << c.name;
        EXPECT_EQ (fetcher->getNewsItems().size(), c.items) << c.name;
    }
}

TEST (NewsFetcher, ReadsItemFieldsByExactAttributeNamesAndSortsTheTwoKinds)
{
    // Element names match without regard to case ("News", "NOTIFICATION"), but attribute names
    // must match exactly, so "Head" and "MESSAGE" come back empty. An unknown element such as
    // banner is dropped, and &amp; is decoded.
    LoopbackHttpServer server (replyWith (
        "<PluginNotification>"
        "<news head=\"Hello\" message=\"A &amp; B\" url=\"https://vennacorde.example/a\" uid=\"news-2\"/>"
        "<NOTIFICATION head=\"Other\" uid=\"note-1\"/>"
        "<banner uid=\"news-9\"/>"
        "<News Head=\"Wrong case\" MESSAGE=\"x\" url=\"#\" uid=\"news-1\"/>"
        "</PluginNotification>"));

    const auto fetcher = fetch (server);
    const auto results = fetcher->getResults();

    ASSERT_EQ (results.newsItems.size(), 2);
    EXPECT_EQ (results.newsItems[0], (NewsItem { "Hello", "A & B", "https://vennacorde.example/a", "news-2" }));
    EXPECT_EQ (results.newsItems[1], (NewsItem { "", "", "#", "news-1" }));

    ASSERT_EQ (results.otherNotifications.size(), 1);
    EXPECT_EQ (results.otherNotifications[0], (NewsItem { "Other", "", "", "note-1" }));
    // Only the two news items count as unread; the other notification does not.
    EXPECT_EQ (results.unreadCount, 2);
}

TEST (NewsFetcher, IgnoresErrorsOversizeAndHostileReplies)
{
    std::string deep;

    // Forty open elements inside the root; the case below expects a document this deep to be
    // refused.
    for (int i = 0; i < 40; ++i)
        deep += "<news uid=\"news-" + std::to_string (i) + "\">";

    const auto valid = newsReply ({ "news-1" });

    struct Case
    {
        const char* name;
        std::string body;
        Outcome outcome;
    };

    // Every case except oversize still ends as replied, because it is the body that is refused,
    // not the exchange. "error" in any case, even inside a uid, empties the results. The oversize
    // body is valid XML padded with a 256 KiB comment, so only its size can explain the refusal.
    for (const auto& c : { Case { "error text", "Internal Error", Outcome::replied },
                           Case { "error inside the XML", newsReply ({ "news-ERROR-1" }), Outcome::replied },
                           Case { "doctype", "<!DOCTYPE pluginnotification>" + valid.substr (valid.find ("<plugin")), Outcome::replied },
                           Case { "entity", "<!DOCTYPE p [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                            "<pluginnotification><news uid=\"&x;\"/></pluginnotification>",
                                  Outcome::replied },
                           Case { "nested too deeply", "<pluginnotification>" + deep + "</pluginnotification>", Outcome::replied },
                           Case { "not closed", "<pluginnotification><news uid=\"news-1\"/>", Outcome::replied },
                           Case { "broken UTF-8", "<pluginnotification><news uid=\"n\xc3\"/></pluginnotification>", Outcome::replied },
                           Case { "empty", "", Outcome::replied },
                           Case { "oversize", valid + "<!--" + std::string (256 * 1024, ' ') + "-->", Outcome::replyTooLarge } })
    {
        LoopbackHttpServer server (replyWith (c.body));
        const auto fetcher = fetch (server);

        EXPECT_EQ (fetcher->getOutcome(), c.outcome) << c.name;
        EXPECT_EQ (fetcher->getNewsItems().size(), 0) << c.name;
        EXPECT_EQ (fetcher->getUnreadCount(), 0) << c.name;
    }
}

TEST (NewsFetcher, RefusesARedirectToHttp)
{
    LoopbackHttpServer server (replyWith (newsReply ({ "news-1" })));
    const auto target = server.url ("/plain");

    // The handler is replaced once url() can supply the target, since the target needs the port
    // chosen at construction.
    server.setHandler ([target] (const LoopbackHttpServer::Request& request)
                       {
        if (request.target == "/news")
            return LoopbackHttpServer::Response::redirect (target);

        return LoopbackHttpServer::Response::text (newsReply ({ "news-1" })); });

    const auto fetcher = fetch (server);

    EXPECT_EQ (fetcher->getOutcome(), Outcome::refusedRedirect);
    // A single request shows the redirect to the http address was never followed.
    EXPECT_EQ (server.getRequests().size(), 1u);
    EXPECT_EQ (fetcher->getNewsItems().size(), 0);
}

TEST (NewsFetcher, ResultsCanBeReadWhileTheFetchRuns)
{
    // The reply comes late, so the reads below overlap the fetch; ThreadSanitizer checks them.
    LoopbackHttpServer server ([] (const LoopbackHttpServer::Request&)
                               {
        // The 200 ms delay keeps the fetch running long enough for the loop below to read results
        // alongside it.
        juce::Thread::sleep (200);
        return LoopbackHttpServer::Response::text (newsReply ({ "news-2", "news-1" })); });

    PluginNotifications fetcher;
    fetcher.endpoint = server.url();
    ASSERT_TRUE (fetcher.startFetch());
    EXPECT_FALSE (fetcher.startFetch()) << "a fetcher fetches once";

    fetcher.markAllSeen(); // the news panel opened before the reply: the reply still counts
    int readsBeforeTheEnd = 0;

    while (! fetcher.hasFetched())
    {
        const auto results = fetcher.getResults();
        // A read sees either no items or both of them, never a list that is half filled.
        EXPECT_TRUE (results.newsItems.isEmpty() || results.newsItems.size() == 2);
        // Only reads that finished before hasFetched turned true are counted, so a positive count
        // proves the reads overlapped the fetch.
        readsBeforeTheEnd += fetcher.hasFetched() ? 0 : 1;
        juce::Thread::sleep (1);
    }

    EXPECT_GT (readsBeforeTheEnd, 0);
    EXPECT_EQ (fetcher.getUnreadCount(), 2);
    EXPECT_EQ (uidsOf (fetcher.getNewsItems()), juce::StringArray ({ "news-2", "news-1" }));
}

TEST (NewsFetcher, DestructionDoesNotWaitForAStalledServer)
{
    // The header promises the whole body but only 20 bytes arrive, so the client waits in the
    // middle of the body.
    auto stallMidBody = LoopbackHttpServer::Response::text (newsReply ({ "news-1" }));
    stallMidBody.stallAfterBodyBytes = 20;

    for (const auto& stall : { LoopbackHttpServer::Response::stall(), stallMidBody })
    {
        LoopbackHttpServer server ([stall] (const LoopbackHttpServer::Request&)
                                   { return stall; });

        auto fetcher = std::make_unique<PluginNotifications>();
        fetcher->endpoint = server.url();
        ASSERT_TRUE (fetcher->startFetch());
        // Waiting for the request means the client has connected and is blocked in its read when
        // destruction starts.
        ASSERT_TRUE (server.waitForRequests (1));
        juce::Thread::sleep (100); // let the client settle into waiting

        // Abandoning takes a few tens of milliseconds; waiting for the server would take the
        // whole request timeout. The bound sits between the two, far from both, so a loaded
        // machine does not fail it.
        EXPECT_LT (millisecondsToDestroy ([&]
                                          { fetcher.reset(); }),
                   NewsHttpRequest::connectTimeoutMs / 2.0)
            << (stall.stallBeforeReply ? "before the reply" : "in the middle of the body");
    }
}

//==============================================================================
/** Each test starts without settings files, whatever ran before it in the same process. */
class ProcessorNews : public ::testing::Test
{
protected:
    void SetUp() override { removeSettingsFiles(); }
    void TearDown() override { removeSettingsFiles(); }

    static void removeSettingsFiles()
    {
        // Deleting the files both before and after each test keeps a stored endpoint from starting
        // fetches in unrelated tests.
        TorvexSettings settings;
        settings.getGlobalSettingsFile().deleteFile();
        settings.getProductSettingsFile().deleteFile();
    }
};

TEST_F (ProcessorNews, StartsFromTheSettingsAndMarksEverythingSeen)
{
    LoopbackHttpServer server (replyWith (newsReply ({ "news-3", "news-2", "news-1", "update-7", "update-6" })));

    {
        TorvexSettings settings;
        settings.storeGlobalSetting ("NewsEndpoint", server.url());
        settings.storeGlobalSetting ("NewsHandshake", token);
        settings.storeGlobalSetting ("VC-pn2", "news-2");
        settings.storeProductSetting ("VC-pn3", "update-6");
    }

    // Constructing the processor is enough to start the fetch, using the endpoint, handshake and
    // last-seen uids stored above.
    QuillmereEQ processor;
    auto& fetcher = processor.newsFetcher;
    ASSERT_TRUE (fetcher.waitForThreadToExit (20000));

    EXPECT_EQ (fetcher.lastSeenNewsUid, "news-2");
    EXPECT_EQ (fetcher.lastSeenUpdateUid, "update-6");
    // news-3 and update-7 are the two items newer than the stored marks.
    EXPECT_EQ (fetcher.getUnreadCount(), 2);
    ASSERT_EQ (server.getRequests().size(), 1u);
    EXPECT_EQ (server.getRequests().front().body, "handshake=" + token.toStdString() + "&plugin=DhvyyzrerRD&version=1.0.0");

    // markAllSeen writes the newest uids back: news to the global file, updates to the product
    // file. The check below shows other keys in the global file are kept.
    fetcher.markAllSeen();
    EXPECT_EQ (fetcher.getUnreadCount(), 0);

    TorvexSettings reader;
    reader.loadGlobalSettings();
    reader.loadProductSettings();
    EXPECT_EQ (reader.globalSettings->getStringAttribute ("VC-pn2"), "news-3");
    EXPECT_EQ (reader.productSettings->getStringAttribute ("VC-pn3"), "update-7");
    EXPECT_EQ (reader.globalSettings->getStringAttribute ("NewsHandshake"), token) << "other keys survive";
}

TEST_F (ProcessorNews, MarkingSeenWithoutNewsKeepsTheLastSeenIdentifiers)
{
    {
        TorvexSettings settings;
        settings.storeGlobalSetting ("VC-pn2", "news-2");
        settings.storeProductSetting ("VC-pn3", "update-6");
    }

    QuillmereEQ processor; // no endpoint: no fetch
    EXPECT_FALSE (processor.newsFetcher.isThreadRunning());
    // Nothing was fetched, so there are no newest uids; the stored marks must survive rather than
    // be cleared.
    processor.newsFetcher.markAllSeen();

    TorvexSettings reader;
    reader.loadGlobalSettings();
    reader.loadProductSettings();
    EXPECT_EQ (reader.globalSettings->getStringAttribute ("VC-pn2"), "news-2");
    EXPECT_EQ (reader.productSettings->getStringAttribute ("VC-pn3"), "update-6");
}

TEST_F (ProcessorNews, AnInstanceWithoutStartupServicesAsksForNothing)
{
    LoopbackHttpServer server (replyWith (newsReply ({ "news-1" })));

    {
        TorvexSettings settings;
        settings.storeGlobalSetting ("NewsEndpoint", server.url());
    }

    {
        // skip builds the processor without starting the fetch, even though an endpoint is stored.
        QuillmereEQ processor (QuillmereEQ::StartupServices::skip);
        EXPECT_FALSE (processor.newsFetcher.isThreadRunning());
        EXPECT_EQ (processor.newsFetcher.getOutcome(), Outcome::notStarted);
    }

    EXPECT_TRUE (server.getRequests().empty());
}

TEST_F (ProcessorNews, TheFirstGlobalSettingDecidesWhetherARequestIsMade)
{
    struct Case
    {
        const char* value;
        bool fetches;
    };

    // A missing VC-pn1 and the values "true", "1" and "yes" allow the fetch. "false", "no", "0"
    // and an empty value prevent it.
    for (auto c : { Case { nullptr, true }, Case { "true", true }, Case { "1", true }, Case { "yes", true }, Case { "false", false }, Case { "no", false }, Case { "0", false }, Case { "", false } })
    {
        const auto name = juce::String (c.value == nullptr ? "(missing)" : c.value);
        LoopbackHttpServer server (replyWith (newsReply ({ "news-1" })));

        {
            TorvexSettings settings;
            // The file is loaded first so its other keys are kept when it is saved again.
            settings.loadGlobalSettings();

            if (c.value == nullptr)
                settings.globalSettings->removeAttribute ("VC-pn1");
            else
                settings.globalSettings->setAttribute ("VC-pn1", c.value);

            settings.globalSettings->setAttribute ("NewsEndpoint", juce::String (server.url()));
            settings.saveGlobalSettings();
        }

        {
            QuillmereEQ processor;

            if (c.fetches)
            {
                EXPECT_TRUE (processor.newsFetcher.waitForThreadToExit (20000)) << name;
                EXPECT_EQ (processor.newsFetcher.getUnreadCount(), 1) << name;
            }
            else
            {
                EXPECT_FALSE (processor.newsFetcher.isThreadRunning()) << name;
                EXPECT_EQ (processor.newsFetcher.getOutcome(), Outcome::notStarted) << name;
            }
        }

        // Checked after the processor is gone, so a request made late in its life would still be
        // counted.
        EXPECT_EQ (server.getRequests().size(), c.fetches ? 1u : 0u) << name;
    }
}

TEST_F (ProcessorNews, DestroyingAProcessorReturnsWithinHalfASecondWhileTheServerStalls)
{
    LoopbackHttpServer server ([] (const LoopbackHttpServer::Request&)
                               { return LoopbackHttpServer::Response::stall(); });

    {
        TorvexSettings settings;
        settings.storeGlobalSetting ("NewsEndpoint", server.url());
    }

    auto processor = std::make_unique<QuillmereEQ>();
    ASSERT_TRUE (server.waitForRequests (1));
    // Gives the fetch thread time to settle into waiting on the silent socket.
    juce::Thread::sleep (100);

    // The whole processor, fetch thread included, must be destroyed within 500 ms while the server
    // never replies.
    EXPECT_LT (millisecondsToDestroy ([&]
                                      { processor.reset(); }),
               500.0);
}
