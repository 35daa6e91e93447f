#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace NewsTest
{

namespace
{
    std::string lowerCase (std::string text)
    {
        // Passing each byte through unsigned char keeps std::tolower defined for bytes above 127.
        std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c)
                        { return (char) std::tolower (c); });
        return text;
    }

    // Waits for the socket to become readable; false on timeout or when the server stops.
    bool waitReadable (int fd, const std::atomic<bool>& stopping, int timeoutMs)
    {
        // Short 20 ms polls, rather than one long one, let a stop end the wait within about one
        // slice. A 5000 ms timeout is at most 250 slices.
        for (int waited = 0; waited < timeoutMs && ! stopping.load(); waited += 20)
        {
            pollfd p { fd, POLLIN, 0 };

            if (poll (&p, 1, 20) > 0)
                return true;
        }

        return false;
    }

    void sendAll (int fd, const std::string& data)
    {
        size_t sent = 0;

        while (sent < data.size())
        {
            // MSG_NOSIGNAL makes a write to a peer that has hung up return an error instead of
            // raising SIGPIPE, which would end the test process.
            const auto n = send (fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);

            if (n <= 0)
                return;

            sent += (size_t) n;
        }
    }

    const char* reasonFor (int status)
    {
        switch (status)
        {
            case 200: return "OK";
            case 301: return "Moved Permanently";
            case 302: return "Found";
            case 307: return "Temporary Redirect";
            case 404: return "Not Found";
            case 500: return "Internal Server Error";
            default: return "Status";
        }
    }
} // namespace

std::string LoopbackHttpServer::Request::header (const std::string& name) const
{
    // The name is matched with its colon at the start of each CRLF line, after both are
    // case-folded. So "Content-Length" finds "content-length: 12", but a header whose name merely
    // begins with the wanted name does not match.
    const auto wanted = lowerCase (name) + ":";
    size_t start = 0;

    while (start < headers.size())
    {
        auto end = headers.find ("\r\n", start);

        if (end == std::string::npos)
            end = headers.size();

        const auto line = headers.substr (start, end - start);

        if (lowerCase (line.substr (0, wanted.size())) == wanted)
        {
            auto value = line.substr (wanted.size());
            // Spaces and tabs after the colon are dropped; trailing ones are kept.
            value.erase (0, value.find_first_not_of (" \t"));
            return value;
        }

        // This skips the CRLF. On a last line without one, end is headers.size(), so start moves
        // past the end and the loop stops.
        start = end + 2;
    }

    return {};
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::text (std::string body, int status)
{
    Response response;
    response.status = status;
    // No Content-Length is set here; handleConnection adds it from the body when sendContentLength
    // is true.
    response.headers.emplace_back ("Content-Type", "text/xml; charset=utf-8");
    response.body = std::move (body);
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::redirect (const std::string& location, int status)
{
    Response response;
    response.status = status;
    response.headers.emplace_back ("Location", location);
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::stall()
{
    Response response;
    // handleConnection writes nothing for this reply and keeps the socket open until the server is
    // destroyed.
    response.stallBeforeReply = true;
    return response;
}

LoopbackHttpServer::LoopbackHttpServer (Handler handlerToUse)
    : handler (std::move (handlerToUse))
{
    listenFd = socket (AF_INET, SOCK_STREAM, 0);

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below reads back which one.
    address.sin_port = 0;
    socklen_t length = sizeof (address);

    if (listenFd < 0
        || bind (listenFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || listen (listenFd, 16) != 0
        || getsockname (listenFd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
        throw std::runtime_error ("cannot listen on 127.0.0.1");

    port = ntohs (address.sin_port);
    // The thread starts only after port is known and the socket is listening, since serve polls
    // listenFd and url() uses port.
    thread = std::thread ([this]
                          { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // join comes before any close because serve may still be inside handleConnection. A blocked
    // read sees stopping within one 20 ms slice of waitReadable.
    stopping.store (true);
    thread.join();

    // Stalled replies are closed only here, which lets a test keep a client waiting for as long as
    // the server lives.
    for (auto fd : heldConnections)
        close (fd);

    close (listenFd);
}

void LoopbackHttpServer::setHandler (Handler newHandler)
{
    const std::lock_guard<std::mutex> lock (mutex);
    handler = std::move (newHandler);
}

std::string LoopbackHttpServer::url (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (port) + path;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::getRequests() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return requests;
}

int LoopbackHttpServer::getTlsHandshakeCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return tlsHandshakes;
}

// Checks every 5 ms and holds the lock only for each check, so the server thread can keep
// appending requests in between.
bool LoopbackHttpServer::waitForRequests (size_t count, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (std::chrono::steady_clock::now() < deadline)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);

            if (requests.size() >= count)
                return true;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    return false;
}

void LoopbackHttpServer::serve()
{
    while (! stopping.load())
    {
        pollfd p { listenFd, POLLIN, 0 };

        if (poll (&p, 1, 20) <= 0)
            continue;

        const auto fd = accept (listenFd, nullptr, nullptr);

        // Connections are served one after another on this thread, so a slow handler delays later
        // ones. A stalled reply does not, because its socket is parked and this loop moves on.
        if (fd >= 0)
            handleConnection (fd);
    }
}

bool LoopbackHttpServer::readRequest (int fd, Request& request, bool& isTls)
{
    std::string data;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    size_t contentLength = 0;

    for (;;)
    {
        // The request is complete when the buffer holds headerEnd + 4 bytes plus the body. For
        // example, a blank line found at offset 100 with Content-Length 12 needs 116 bytes.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength)
            break;

        // If the client is silent for 5 seconds, or the server is stopping, the request is
        // abandoned and not recorded.
        if (! waitReadable (fd, stopping, 5000))
            return false;

        const auto n = recv (fd, buffer, sizeof (buffer), 0);

        if (n <= 0)
            return false;

        data.append (buffer, (size_t) n);

        // 0x16 is the TLS handshake record type, a byte no HTTP request line starts with. Since
        // the buffer only grows, data[0] is the first byte received.
        if (data[0] == 0x16) // a TLS ClientHello, not HTTP
        {
            isTls = true;
            return false;
        }

        // The headers are parsed once, when the blank line first appears; later reads only wait
        // for the rest of the body.
        if (headerEnd == std::string::npos && (headerEnd = data.find ("\r\n\r\n")) != std::string::npos)
        {
            const auto requestLine = data.substr (0, data.find ("\r\n"));
            request.method = requestLine.substr (0, requestLine.find (' '));
            // The target lies between the first and last spaces, so "POST /news HTTP/1.1" gives
            // "/news".
            request.target = requestLine.substr (request.method.size() + 1,
                                                 requestLine.rfind (' ') - request.method.size() - 1);
            request.headers = data.substr (requestLine.size() + 2, headerEnd - requestLine.size());

            const auto length = request.header ("Content-Length");
            contentLength = length.empty() ? 0 : std::stoul (length);
        }
    }

    request.body = data.substr (headerEnd + 4, contentLength);
    return true;
}

void LoopbackHttpServer::handleConnection (int fd)
{
    Request request;
    bool isTls = false;

    if (! readRequest (fd, request, isTls))
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Only connections that opened with TLS are counted. Timeouts and early closes leave no
        // trace at all.
        tlsHandshakes += isTls ? 1 : 0;
        close (fd);
        return;
    }

    // The handler is copied under the lock and called after the lock is released. A slow handler
    // therefore does not block setHandler or the tests' reads, and a handler replaced meanwhile
    // takes effect from the next connection.
    Handler currentHandler;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        requests.push_back (request);
        currentHandler = handler;
    }

    const auto response = currentHandler (request);

    if (! response.stallBeforeReply)
    {
        std::string head = "HTTP/1.1 " + std::to_string (response.status) + " " + reasonFor (response.status) + "\r\n";

        for (const auto& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";

        // Without Content-Length, the client can only find the end of the body when the socket
        // closes.
        if (response.sendContentLength)
            head += "Content-Length: " + std::to_string (response.body.size()) + "\r\n";

        head += "Connection: close\r\n\r\n";
        sendAll (fd, head);

        if (response.stallAfterBodyBytes < 0)
        {
            sendAll (fd, response.body);
            close (fd);
            return;
        }

        // Only the first stallAfterBodyBytes bytes of the body go out, while the header promised
        // the full length. The socket then falls through to be held.
        sendAll (fd, response.body.substr (0, (size_t) response.stallAfterBodyBytes));
    }

    // Held open and silent until the server goes away.
    const std::lock_guard<std::mutex> lock (mutex);
    heldConnections.push_back (fd);
}

} // namespace NewsTest
