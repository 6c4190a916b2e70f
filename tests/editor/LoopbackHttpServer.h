#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace casmira::test
{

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
        std::string body; // whatever followed the headers
    };

    struct Reply
    {
        int status = 200;
        std::string location; // sent as a Location header when not empty
        int delayMs = 0;      // waited before the reply goes out
    };

    using Responder = std::function<Reply (const Request&)>;

    enum class Records
    {
        everyRequest, // kept whole for requests(), and a body sent late is waited for
        countOnly     // nothing kept, so that the server's own heap stays flat, and no waiting
    };

    /** Listens on the given port, or on a free one for 0. isListening() tells whether it could. */
    explicit LoopbackHttpServer (Responder, int port = 0, Records = Records::everyRequest);
    ~LoopbackHttpServer();

    bool isListening() const { return listener >= 0; }
    int port() const { return boundPort; }
    std::string root() const { return "http://127.0.0.1:" + std::to_string (boundPort) + "/"; }

    std::vector<Request> requests() const;

    /** Requests received so far, kept or not. */
    size_t requestCount() const;

    /** Connections accepted so far, whether or not a request came over them. */
    size_t connections() const;

    /** Waits until the client has closed the connections of this many requests, after their
        replies or while the replies were held back.
    */
    bool waitForFinishedExchanges (size_t count, int timeoutMs) const;
    bool waitForRequests (size_t count, int timeoutMs) const;

    /** A port on 127.0.0.1 that refuses connections, as far as one can be sure. */
    static int refusedPort();

private:
    void serve();
    void handle (int connection);

    Responder responder;
    const Records records;
    int listener = -1, boundPort = 0;
    std::atomic<bool> stopping { false };

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<Request> received;
    size_t seen = 0, finished = 0, accepted = 0;

    std::thread worker;
};

} // namespace casmira::test
