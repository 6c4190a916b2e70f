/*
 * A loopback HTTP server for tests, serving on one worker thread. The constructor binds a
 * listening socket and starts that thread, which accepts connections one after another. For each
 * one it reads the request head, asks the responder for a reply, may hold the reply back, then
 * sends a fixed body and waits for the client to hang up. Counters of accepted connections,
 * handled requests and finished exchanges, and any recorded requests, are shared with the test's
 * thread under one mutex. A condition variable wakes waiters each time a request is handled or an
 * exchange ends.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

namespace casmira::test
{

namespace
{
    // Returns the listening socket, or -1 when socket, bind or listen fails. Port 0 lets the
    // system choose, and getsockname reads the chosen port back into boundPort. SO_REUSEADDR lets
    // a port be bound again right after an earlier server on it closed.
    int listenOn (int port, int& boundPort)
    {
        const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (fd < 0)
            return -1;

        const int yes = 1;
        ::setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        address.sin_port = htons ((uint16_t) port);

        // Room for every check of a burst of editor openings, which all connect at once.
        if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || ::listen (fd, 1024) != 0)
        {
            ::close (fd);
            return -1;
        }

        socklen_t length = sizeof (address);
        ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
        boundPort = ntohs (address.sin_port);
        return fd;
    }

    // True when poll reports any event on the descriptor within the time, which includes a
    // hang-up. A timeout or a failed poll gives false.
    bool readable (int fd, int timeoutMs)
    {
        pollfd p { fd, POLLIN, 0 };
        return ::poll (&p, 1, timeoutMs) > 0;
    }

    // Status codes not listed get a generic phrase.
    const char* reasonFor (int status)
    {
        switch (status)
        {
            case 200: return "OK";
            case 202: return "Accepted";
            case 204: return "No Content";
            case 302: return "Found";
            case 404: return "Not Found";
            case 500: return "Internal Server Error";
            default: return "Status";
        }
    }
}

LoopbackHttpServer::LoopbackHttpServer (Responder r, int port, Records recordsToKeep)
    : responder (std::move (r)), records (recordsToKeep)
{
    // When listening fails, no worker starts and listener stays negative, so nothing is ever
    // answered.
    listener = listenOn (port, boundPort);

    if (listener >= 0)
        worker = std::thread ([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The worker's poll loops check this flag between waits of at most 100 ms, so the join below
    // does not wait on an idle or slow client for long.
    stopping = true;

    if (worker.joinable())
        worker.join();

    if (listener >= 0)
        ::close (listener);
}

void LoopbackHttpServer::serve()
{
    // Connections are handled one at a time on this thread, so a delayed reply holds later clients
    // in the listen backlog.
    while (! stopping)
    {
        if (! readable (listener, 20))
            continue;

        // accepted is counted before anything is read, so connections() can exceed requestCount()
        // when a client sends nothing usable.
        const int connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);

        if (connection >= 0)
        {
            {
                std::lock_guard<std::mutex> guard (lock);
                ++accepted;
            }

            handle (connection);
            ::close (connection);
        }
    }
}

void LoopbackHttpServer::handle (int connection)
{
    std::string data;
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

    // Reads until the blank line that ends the headers, for at most 5 seconds. A client that
    // closes first, or never ends its head, gets no reply and is not counted as seen or finished.
    while (data.find ("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline && ! stopping)
    {
        if (! readable (connection, 20))
            continue;

        const auto n = ::recv (connection, buffer, sizeof (buffer), 0);

        if (n <= 0)
            return;

        data.append (buffer, (size_t) n);
    }

    const auto headerEnd = data.find ("\r\n\r\n");

    if (headerEnd == std::string::npos)
        return;

    Request request;
    std::istringstream head (data.substr (0, headerEnd));
    std::string line;
    std::getline (head, line);
    std::istringstream requestLine (line);
    // The request line is split on whitespace, so a short line leaves the later fields empty.
    requestLine >> request.method >> request.target >> request.version;

    while (std::getline (head, line))
        request.headerLines.push_back (line.substr (0, line.find_last_not_of ('\r') + 1));

    // A body, sent or not announced, would arrive right behind the headers.
    request.body = data.substr (headerEnd + 4);

    // Only when every request is recorded does the server read further body bytes. It stops after
    // 100 ms of silence or when the client closes its side.
    while (records == Records::everyRequest && readable (connection, 100))
    {
        const auto n = ::recv (connection, buffer, sizeof (buffer), 0);

        if (n <= 0)
            break;

        request.body.append (buffer, (size_t) n);
    }

    const auto reply = responder (request);

    {
        std::lock_guard<std::mutex> guard (lock);
        // seen rises only after the responder has chosen the reply, so waitForRequests wakes for a
        // request whose answer is already decided.
        ++seen;

        if (records == Records::everyRequest)
            received.push_back (request);
    }

    changed.notify_all();

    // A client that hangs up while the answer is held back is answered no more.
    bool hungUp = false;

    // The reply is held for delayMs in steps of about 10 ms. The socket is only peeked, so any
    // data stays queued, and a peek of zero bytes means the client hung up. When data is waiting,
    // poll returns at once, so the extra sleep keeps the step from spinning.
    for (int waited = 0; waited < reply.delayMs && ! stopping && ! hungUp; waited += 10)
    {
        char next;

        if (readable (connection, 10))
        {
            hungUp = ::recv (connection, &next, 1, MSG_PEEK) <= 0;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    // The same short body goes out whatever the status, and Connection: close tells the client the
    // socket ends after it.
    const std::string body = "answer body\n";
    std::string response = "HTTP/1.1 " + std::to_string (reply.status) + " " + reasonFor (reply.status) + "\r\n"
                           + "Content-Length: " + std::to_string (body.size()) + "\r\n"
                           + "Connection: close\r\n";

    if (! reply.location.empty())
        response += "Location: " + reply.location + "\r\n";

    response += "\r\n" + body;

    if (! hungUp)
        ::send (connection, response.data(), response.size(), MSG_NOSIGNAL);

    // The exchange is over once the client has hung up.
    for (int waited = 0; waited < 5000 && ! stopping && ! hungUp; waited += 20)
    {
        // Anything the client sends is drained until it closes the connection or 5 seconds pass.
        if (readable (connection, 20))
        {
            if (::recv (connection, buffer, sizeof (buffer), 0) <= 0)
                break;
        }
    }

    {
        std::lock_guard<std::mutex> guard (lock);
        // finished counts every exchange that got past its headers, whether it was answered or the
        // client hung up during the delay.
        ++finished;
    }

    changed.notify_all();
}

// The recorded requests are copied under the lock, so the caller can read them while the worker
// appends. The copy is empty unless every request is recorded.
std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    std::lock_guard<std::mutex> guard (lock);
    return received;
}

size_t LoopbackHttpServer::requestCount() const
{
    std::lock_guard<std::mutex> guard (lock);
    return seen;
}

size_t LoopbackHttpServer::connections() const
{
    std::lock_guard<std::mutex> guard (lock);
    return accepted;
}

// The predicate is rechecked on each notification. The result is false when the timeout passes
// with fewer than count requests seen.
bool LoopbackHttpServer::waitForRequests (size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard (lock);
    return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return seen >= count; });
}

bool LoopbackHttpServer::waitForFinishedExchanges (size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard (lock);
    return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return finished >= count; });
}

// Gives a port that was free a moment ago, or 0 when listening failed. Another socket may still
// take that port before it is used.
int LoopbackHttpServer::refusedPort()
{
    // Bound and closed again at once: nothing listens there for the moment after.
    int port = 0;
    const int fd = listenOn (0, port);

    if (fd >= 0)
        ::close (fd);

    return port;
}

} // namespace casmira::test
