#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace NewsTest
{

/** A small HTTP/1.1 server on 127.0.0.1 with its own thread, for tests only. Each connection
    carries one request; the handler decides the reply, which can also stall (hold the
    connection open without answering, or after part of the body) until the server is
    destroyed. Connections that open with a TLS handshake are counted and closed. */
class LoopbackHttpServer
{
public:
    struct Request
    {
        std::string method, target, headers, body;

        /** The value of a header (name compared without regard to case), or empty. */
        std::string header (const std::string& name) const;
    };

    struct Response
    {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        bool sendContentLength = true;
        bool stallBeforeReply = false;
        long stallAfterBodyBytes = -1; // >= 0: send headers and this much body, then hold

        static Response text (std::string body, int status = 200);
        static Response redirect (const std::string& location, int status = 302);
        static Response stall();
    };

    using Handler = std::function<Response (const Request&)>;

    explicit LoopbackHttpServer (Handler handler);
    ~LoopbackHttpServer();

    /** Replaces the handler for the requests that follow. */
    void setHandler (Handler newHandler);

    int getPort() const noexcept { return port; }
    std::string url (const std::string& path = "/news") const;

    std::vector<Request> getRequests() const;
    int getTlsHandshakeCount() const;

    /** Waits (generously) until at least `count` requests have been received. */
    bool waitForRequests (size_t count, int timeoutMs = 10000) const;

private:
    void serve();
    void handleConnection (int fd);
    bool readRequest (int fd, Request& request, bool& isTls);

    Handler handler;
    int listenFd = -1;
    int port = 0;
    std::atomic<bool> stopping { false };

    mutable std::mutex mutex;
    std::vector<Request> requests;
    std::vector<int> heldConnections;
    int tlsHandshakes = 0;

    std::thread thread;
};

} // namespace NewsTest
