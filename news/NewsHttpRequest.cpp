/*
 * Sends a form-encoded POST with libcurl and returns its outcome, status code and body. post
 * checks the address with isAllowedAddress and encodes the URL's parameters with createFormBody.
 * It then configures one easy handle and drives it through a multi handle in a polling loop, so
 * shouldAbort is checked between short waits. Transfer collects the body under a size limit, and
 * its progress callback can abort the transfer. The outcome is chosen from the abort flag, the
 * size flag and libcurl's result code, in that order of precedence.
 */
#include "NewsHttpRequest.h"

#include <curl/curl.h>

#include <memory>

#if LIBCURL_VERSION_NUM < 0x075700
    #error "libcurl 7.87 or later is needed (protocol lists as strings and quick exit)"
#endif

namespace VennacordeTorvex
{

namespace
{
    // The deleters release each libcurl handle on every return path of post and isAllowedAddress.
    struct EasyDeleter
    {
        void operator() (CURL* handle) const noexcept { curl_easy_cleanup (handle); }
    };
    struct MultiDeleter
    {
        void operator() (CURLM* handle) const noexcept { curl_multi_cleanup (handle); }
    };
    struct UrlDeleter
    {
        void operator() (CURLU* handle) const noexcept { curl_url_cleanup (handle); }
    };

    using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
    using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
    using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

    // A URL part as libcurl itself reads it, so the checks below see exactly the scheme and host
    // that libcurl will connect to.
    juce::String getUrlPart (CURLU* url, CURLUPart part)
    {
        char* text = nullptr;

        // A part that cannot be read, such as a missing host, comes back empty, and
        // isAllowedAddress treats an empty host as a refusal.
        if (curl_url_get (url, part, &text, 0) != CURLUE_OK || text == nullptr)
            return {};

        const auto result = juce::String (juce::CharPointer_UTF8 (text));
        curl_free (text);
        return result;
    }

    bool isLoopbackHost (const juce::String& host)
    {
        if (host.equalsIgnoreCase ("localhost") || host == "[::1]")
            return true;

        juce::StringArray parts;
        parts.addTokens (host, ".", {});

        if (parts.size() != 4)
            return false;

        for (const auto& part : parts)
            if (part.isEmpty() || part.length() > 3 || ! part.containsOnly ("0123456789") || part.getIntValue() > 255)
                return false;

        return parts[0].getIntValue() == 127;
    }

    struct Transfer
    {
        const std::function<bool()>& shouldAbort;
        juce::MemoryBlock body;
        bool tooLarge = false;

        static size_t write (char* data, size_t size, size_t count, void* user)
        {
            auto& transfer = *static_cast<Transfer*> (user);
            const auto bytes = size * count;

            // A chunk that would cross the limit is refused whole rather than partly appended, so
            // body never exceeds maxReplyBytes.
            if (transfer.body.getSize() + bytes > (size_t) NewsHttpRequest::maxReplyBytes)
            {
                transfer.tooLarge = true;
                return 0; // anything but `bytes` makes libcurl stop with a write error
            }

            transfer.body.append (data, bytes);
            return bytes;
        }

        // A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which post reports
        // as aborted.
        static int progress (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
        {
            const auto& transfer = *static_cast<Transfer*> (user);
            return transfer.shouldAbort() ? 1 : 0;
        }
    };
} // namespace

bool NewsHttpRequest::isAllowedAddress (const juce::String& address)
{
    if (address.isEmpty())
        return false;

    const UrlHandle url (curl_url());

    if (url == nullptr || curl_url_set (url.get(), CURLUPART_URL, address.toRawUTF8(), 0) != CURLUE_OK)
        return false;

    const auto scheme = getUrlPart (url.get(), CURLUPART_SCHEME);
    const auto host = getUrlPart (url.get(), CURLUPART_HOST);

    if (host.isEmpty())
        return false;

    return scheme == "https" || (scheme == "http" && isLoopbackHost (host));
}

juce::String NewsHttpRequest::createFormBody (const juce::URL& urlWithParameters)
{
    const auto& names = urlWithParameters.getParameterNames();
    const auto& values = urlWithParameters.getParameterValues();
    juce::StringArray pairs;

    // Each name and value is escaped separately, so an "&" or "=" inside a value cannot split or
    // end a pair.
    for (int i = 0; i < names.size(); ++i)
        pairs.add (juce::URL::addEscapeChars (names[i], true) + "=" + juce::URL::addEscapeChars (values[i], true));

    return pairs.joinIntoString ("&");
}

NewsHttpRequest::Result NewsHttpRequest::post (const juce::URL& urlWithParameters, const std::function<bool()>& shouldAbort)
{
    Result result;
    // The address is taken without its parameters, so they travel only in the body.
    const auto address = urlWithParameters.toString (false);

    if (! isAllowedAddress (address))
    {
        result.outcome = Outcome::refusedAddress;
        return result;
    }

    const auto form = createFormBody (urlWithParameters);
    const auto userAgent = juce::String ("curl/") + curl_version_info (CURLVERSION_NOW)->version;

    Transfer transfer { shouldAbort, {}, false };
    const EasyHandle easy (curl_easy_init());
    const MultiHandle multi (curl_multi_init());

    if (easy == nullptr || multi == nullptr)
    {
        result.outcome = Outcome::connectionFailed;
        return result;
    }

    auto* e = easy.get();
    // The size is set before COPYPOSTFIELDS so that libcurl copies exactly this many bytes of the
    // form.
    const auto formSize = (long) form.getNumBytesAsUTF8();

    // The chain stops at the first option that fails, and any failure is reported as
    // connectionFailed.
    const bool configured =
        curl_easy_setopt (e, CURLOPT_URL, address.toRawUTF8()) == CURLE_OK
        // The first address was checked above; what follows a redirect may only be https.
        && curl_easy_setopt (e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
        && curl_easy_setopt (e, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK
        && curl_easy_setopt (e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK
        && curl_easy_setopt (e, CURLOPT_MAXREDIRS, (long) maxRedirects) == CURLE_OK
        && curl_easy_setopt (e, CURLOPT_POSTFIELDSIZE, formSize) == CURLE_OK
        && curl_easy_setopt (e, CURLOPT_COPYPOSTFIELDS, form.toRawUTF8()) == CURLE_OK
        && curl_easy_setopt (e, CURLOPT_USERAGENT, userAgent.toRawUTF8()) == CURLE_OK
        && curl_easy_setopt (e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
        && curl_easy_setopt (e, CURLOPT_CONNECTTIMEOUT_MS, (long) connectTimeoutMs) == CURLE_OK
        // A connection that stalls after connecting is given up on just like one that cannot
        // be made.
        && curl_easy_setopt (e, CURLOPT_LOW_SPEED_LIMIT, 100L) == CURLE_OK
        && curl_easy_setopt (e, CURLOPT_LOW_SPEED_TIME, (long) (connectTimeoutMs / 1000)) == CURLE_OK
        && curl_easy_setopt (e, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) maxReplyBytes) == CURLE_OK
        && curl_easy_setopt (e, CURLOPT_WRITEFUNCTION, &Transfer::write) == CURLE_OK
        && curl_easy_setopt (e, CURLOPT_WRITEDATA, &transfer) == CURLE_OK
        && curl_easy_setopt (e, CURLOPT_NOPROGRESS, 0L) == CURLE_OK
        && curl_easy_setopt (e, CURLOPT_XFERINFOFUNCTION, &Transfer::progress) == CURLE_OK
        && curl_easy_setopt (e, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK
        // Without this, cleaning up during a name lookup waits for the resolver thread.
        && curl_easy_setopt (e, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;

    if (! configured || curl_multi_add_handle (multi.get(), e) != CURLM_OK)
    {
        result.outcome = Outcome::connectionFailed;
        return result;
    }

    // Short waits keep the reaction to `shouldAbort` prompt whatever libcurl is waiting for
    // (name lookup, connection, TLS, a silent server).
    constexpr int pollIntervalMs = 20;
    CURLcode code = CURLE_OK;
    bool aborted = false;

    for (;;)
    {
        // Checking here as well returns promptly even in phases where libcurl does not call the
        // progress callback.
        if (shouldAbort())
        {
            aborted = true;
            break;
        }

        int running = 0;

        // A failure of the multi interface is folded into a result code that maps to
        // connectionFailed below.
        if (curl_multi_perform (multi.get(), &running) != CURLM_OK)
        {
            code = CURLE_FAILED_INIT;
            break;
        }

        if (running == 0)
        {
            int queued = 0;

            // The result comes from the DONE message for this handle; code stays CURLE_OK if no
            // such message is queued.
            while (auto* message = curl_multi_info_read (multi.get(), &queued))
                if (message->msg == CURLMSG_DONE && message->easy_handle == e)
                    code = message->data.result;

            break;
        }

        // Waits at most pollIntervalMs, or less when a socket becomes active.
        if (curl_multi_poll (multi.get(), nullptr, 0, pollIntervalMs, nullptr) != CURLM_OK)
        {
            code = CURLE_FAILED_INIT;
            break;
        }
    }

    long status = 0;
    // The status is read for every outcome and stays 0 when no response arrived.
    curl_easy_getinfo (e, CURLINFO_RESPONSE_CODE, &status);
    // The easy handle is detached before the unique_ptrs clean up both handles on return.
    curl_multi_remove_handle (multi.get(), e);

    result.statusCode = (int) status;

    // A too-large reply needs the flag, because the write callback's refusal surfaces as a write
    // error rather than CURLE_FILESIZE_EXCEEDED.
    if (aborted || code == CURLE_ABORTED_BY_CALLBACK)
        result.outcome = Outcome::aborted;
    else if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        result.outcome = Outcome::replyTooLarge;
    else if (code == CURLE_UNSUPPORTED_PROTOCOL)
        result.outcome = Outcome::refusedRedirect; // the first address's protocol was checked above
    else if (code != CURLE_OK)
        result.outcome = Outcome::connectionFailed;
    else
    {
        result.outcome = Outcome::replied;
        // The body is handed over only for a completed reply; every other outcome returns an empty
        // body.
        result.body = std::move (transfer.body);
    }

    return result;
}

} // namespace VennacordeTorvex
