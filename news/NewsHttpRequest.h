#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace VennacordeTorvex
{

/** One form-encoded HTTP POST to the news endpoint, done with libcurl's multi interface so that
    it can be abandoned within a few tens of milliseconds whenever the caller asks.

    Only https addresses are contacted, plus plain http to a loopback host (for local servers).
    Redirects are followed up to five times and only to https. The reply is capped at
    `maxReplyBytes`; a longer one is a failure, as is a connection that cannot be made within
    `connectTimeoutMs` or that then delivers less than 100 bytes a second for as long.
*/
class NewsHttpRequest
{
public:
    static constexpr int maxReplyBytes = 256 * 1024;
    static constexpr int connectTimeoutMs = 5000;
    static constexpr int maxRedirects = 5;

    enum class Outcome
    {
        notStarted,
        refusedAddress, // not https, nor http to a loopback host
        refusedRedirect, // a redirect to anything but https
        connectionFailed, // no connection, timeouts, TLS failures, too many redirects
        replyTooLarge,
        aborted, // the caller asked to stop
        replied
    };

    struct Result
    {
        Outcome outcome = Outcome::notStarted;
        int statusCode = 0;
        juce::MemoryBlock body;
    };

    /** True for an absolute https URL with a host, or an http URL whose host is 127.x.x.x,
        [::1] or localhost. */
    static bool isAllowedAddress (const juce::String& address);

    /** Posts the URL's parameters (in their order) form-encoded to the URL's address.
        `shouldAbort` is polled often on the calling thread; when it returns true the transfer
        is dropped and the outcome is `aborted`. */
    static Result post (const juce::URL& urlWithParameters, const std::function<bool()>& shouldAbort);

    /** The form body for the URL's parameters: name=value pairs joined by '&', each part
        escaped as a URL parameter. */
    static juce::String createFormBody (const juce::URL& urlWithParameters);
};

} // namespace VennacordeTorvex
