/*
 * Tests NewsHttpRequest against a LoopbackHttpServer on this machine: which addresses it may
 * contact, which redirects it follows, how large a reply may be, and how it stops. Each request
 * goes through postTo or the same URL build. Tests that reuse one server swap its handler for each
 * case and read its request and TLS-handshake counters before and after, so every case is judged
 * only on its own traffic.
 */
#include "LoopbackHttpServer.h"
#include "NewsHttpRequest.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace VennacordeTorvex;
using NewsTest::LoopbackHttpServer;
using Outcome = NewsHttpRequest::Outcome;

namespace
{
// Never asks to stop, so only the request's own rules and timeouts end a transfer.
const std::function<bool()> neverAbort = []
{ return false; };

// createWithoutParsing takes the address exactly as written, so odd or malformed addresses reach
// NewsHttpRequest unchanged; every request carries the one parameter a=b.
NewsHttpRequest::Result postTo (const std::string& address)
{
    const auto url = juce::URL::createWithoutParsing (address).withParameter ("a", "b");
    return NewsHttpRequest::post (url, neverAbort);
}

// A reply body of exactly `size` bytes; for example, pad (3) gives "xxx".
std::string pad (size_t size)
{
    return std::string (size, 'x');
}
} // namespace

// HTTPS is allowed to any host, but plain HTTP only to loopback. Hosts that only start with a
// loopback address or carry it before '@' are refused, and so are other schemes, an empty host and
// a missing scheme.
TEST (NewsHttpRequest, ContactsOnlyHttpsOrLoopbackHttp)
{
    struct Case
    {
        const char* address;
        bool allowed;
    };

    for (auto c : { Case { "https://news.vennacorde.example/pn.php", true },
                    Case { "HTTPS://news.vennacorde.example", true },
                    Case { "https://10.1.2.3:8443/x", true },
                    Case { "http://127.0.0.1:8080/news", true },
                    Case { "http://127.45.0.9/news", true },
                    Case { "http://localhost/news", true },
                    Case { "http://[::1]:81/news", true },
                    Case { "http://news.vennacorde.example/pn.php", false },
                    Case { "http://10.0.0.1/news", false },
                    Case { "http://127.0.0.1.attacker.example/news", false },
                    Case { "http://127.0.0.1@attacker.example/news", false },
                    Case { "http://127.1/news", true }, // libcurl reads it as 127.0.0.1
                    Case { "http://0x7f000001/news", true },
                    Case { "http://0x0a000001/news", false },
                    Case { "ftp://127.0.0.1/news", false },
                    Case { "file:///etc/passwd", false },
                    Case { "https://", false },
                    Case { "news.vennacorde.example/pn.php", false },
                    Case { "", false } })
    {
        // Streams the address so a failing case names itself.
        EXPECT_EQ (NewsHttpRequest::isAllowedAddress (c.address), c.allowed) << c.address;
    }

    // A refused address is never contacted.
    EXPECT_EQ (postTo ("http://192.0.2.1/news").outcome, Outcome::refusedAddress);
}

// A non-HTTPS location, relative ones included, is refused without a second request. An HTTPS
// location is followed, and that attempt fails because the loopback server does not speak TLS.
TEST (NewsHttpRequest, FollowsRedirectsOnlyToHttps)
{
    struct Case
    {
        std::string location;
        int status;
        Outcome expected;
        bool tlsAttempted;
    };

    // A placeholder handler; each case installs its own.
    LoopbackHttpServer server ([] (const LoopbackHttpServer::Request&)
                               { return LoopbackHttpServer::Response::text ({}); });
    const auto port = std::to_string (server.getPort());

    for (const auto& c : { Case { "http://127.0.0.1:" + port + "/other", 302, Outcome::refusedRedirect, false },
                           Case { "http://127.0.0.1:" + port + "/other", 307, Outcome::refusedRedirect, false },
                           Case { "/other", 301, Outcome::refusedRedirect, false },
                           Case { "ftp://127.0.0.1:" + port + "/other", 302, Outcome::refusedRedirect, false },
                           Case { "file:///etc/passwd", 302, Outcome::refusedRedirect, false },
                           // Allowed: the request goes on to the same port, which does not speak TLS.
                           Case { "https://127.0.0.1:" + port + "/secure", 302, Outcome::connectionFailed, true } })
    {
        // The case is captured by value. The first target, /news, gets the redirect, and any other
        // target gets a notification body, so a followed redirect would leave a non-empty body.
        server.setHandler ([c] (const LoopbackHttpServer::Request& request)
                           {
            if (request.target == "/news")
                return LoopbackHttpServer::Response::redirect (c.location, c.status);

            return LoopbackHttpServer::Response::text ("<pluginnotification/>"); });

        // Read before the request, so the checks below count only this case's traffic.
        const auto requestsBefore = server.getRequests().size();
        const auto handshakesBefore = server.getTlsHandshakeCount();

        const auto result = postTo (server.url());

        EXPECT_EQ (result.outcome, c.expected) << c.location;
        EXPECT_TRUE (result.body.isEmpty()) << c.location;
        // Exactly one request: a refused or TLS-failed redirect target is never fetched over plain
        // HTTP.
        EXPECT_EQ (server.getRequests().size(), requestsBefore + 1) << c.location << ": only the first address was asked";
        // The handshake count rises only in the HTTPS case, which shows the redirect was really
        // followed.
        EXPECT_EQ (server.getTlsHandshakeCount() > handshakesBefore, c.tlsAttempted) << c.location;
    }
}

// The limit is 262144 bytes. Exactly that many is accepted and one byte more is refused, with or
// without a Content-Length header, so the cap holds whether the size is announced or the body just
// keeps coming.
TEST (NewsHttpRequest, RepliesLongerThan256KiBAreErrors)
{
    constexpr size_t limit = 256 * 1024;
    struct Case
    {
        size_t size;
        bool withLength;
        Outcome expected;
    };

    LoopbackHttpServer server ([] (const LoopbackHttpServer::Request&)
                               { return LoopbackHttpServer::Response::text ({}); });

    for (auto c : { Case { limit, true, Outcome::replied },
                    Case { limit, false, Outcome::replied },
                    Case { limit + 1, true, Outcome::replyTooLarge },
                    Case { limit + 1, false, Outcome::replyTooLarge },
                    Case { 16 * limit, false, Outcome::replyTooLarge } })
    {
        server.setHandler ([c] (const LoopbackHttpServer::Request&)
                           {
            auto response = LoopbackHttpServer::Response::text (pad (c.size));
            response.sendContentLength = c.withLength;
            return response; });

        const auto result = postTo (server.url());

        EXPECT_EQ (result.outcome, c.expected) << c.size << (c.withLength ? " with" : " without") << " length";

        // A refused reply hands back no partial body.
        if (c.expected == Outcome::replied)
            EXPECT_EQ (result.body.getSize(), c.size);
        else
            EXPECT_TRUE (result.body.isEmpty());
    }
}

// The stall response never answers, so only an abort or the request's own timeout can end the
// transfer.
TEST (NewsHttpRequest, StopsPromptlyWhenAskedAndGivesUpOnASilentServerByItself)
{
    LoopbackHttpServer server ([] (const LoopbackHttpServer::Request&)
                               { return LoopbackHttpServer::Response::stall(); });

    // Asked to stop once the server holds the request.
    {
        const auto url = juce::URL::createWithoutParsing (server.url()).withParameter ("a", "b");
        // Becomes true once the server has recorded the request, so the stop is asked for while
        // the transfer is under way.
        const auto result = NewsHttpRequest::post (url, [&]
                                                   { return ! server.getRequests().empty(); });
        EXPECT_EQ (result.outcome, Outcome::aborted);
    }

    // Left alone, the transfer ends on its own after the stall timeout; the deadline only keeps
    // a broken timeout from hanging the suite.
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (120);
        const auto url = juce::URL::createWithoutParsing (server.url()).withParameter ("a", "b");
        const auto result = NewsHttpRequest::post (url, [&]
                                                   { return std::chrono::steady_clock::now() > deadline; });
        // connectionFailed rather than aborted shows that the request gave up by itself before the
        // deadline fired.
        EXPECT_EQ (result.outcome, Outcome::connectionFailed);
    }
}
