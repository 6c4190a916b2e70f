#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

//==============================================================================
/**
    A tiny HTTP/1.1 server on 127.0.0.1 for the update-check tests: one connection at a
    time, every reply closes its connection, and it stops with its owner.
*/
class LoopbackHttpServer
{
public:
    struct Request
    {
        std::string method, target, version;
        std::vector<std::string> headerLines;
        std::string body;   // whatever followed the headers
    };

    struct Reply
    {
        int status = 200;
        std::string location;   // sent as a Location header when not empty
        int delayMs = 0;        // waited before the reply goes out
    };

    using Responder = std::function<Reply (const Request&)>;

    /** Listens on the given port, or on a free one for 0. isListening() tells whether it could. */
    explicit LoopbackHttpServer (Responder, int port = 0);
    ~LoopbackHttpServer();

    bool isListening() const        { return listener >= 0; }
    int port() const                { return boundPort; }
    std::string root() const        { return "http://127.0.0.1:" + std::to_string (boundPort) + "/"; }

    std::vector<Request> requests() const;

    /** Waits until the client has closed the connections of this many requests after their replies. */
    bool waitForFinishedExchanges (size_t count, int timeoutMs) const;
    bool waitForRequests (size_t count, int timeoutMs) const;

    /** A port on 127.0.0.1 that refuses connections, as far as one can be sure. */
    static int refusedPort();

private:
    void serve();
    void handle (int connection);

    Responder responder;
    int listener = -1, boundPort = 0;
    std::atomic<bool> stopping { false };

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<Request> received;
    size_t finished = 0;

    std::thread worker;
};
