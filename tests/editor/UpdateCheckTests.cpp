// The update check against a loopback server: what it asks, and what each answer does to the flag.
#include "ChildProcess.h"
#include "LoopbackHttpServer.h"
#include "editor/ModuleReference.h"
#include "editor/UpdateCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace casmira::test
{

namespace
{
    using Reply = LoopbackHttpServer::Reply;

    SharedUpdateFlag flagHolding (bool value)
    {
        auto flag = std::make_shared<UpdateFlag>();
        flag->isSet = value;
        return flag;
    }

    LoopbackHttpServer::Responder always (int status)
    {
        return [status] (const LoopbackHttpServer::Request&) { return Reply { status, {}, 0 }; };
    }

    /** Sends /hop/1 on to /hop/2 and so on; the last hop answers 202. Each answer takes delayMs. */
    LoopbackHttpServer::Responder redirectChain (int hops, int delayMs = 0)
    {
        return [hops, delayMs] (const LoopbackHttpServer::Request& request) {
            const auto at = request.target.rfind ("/hop/", 0) == 0 ? std::stoi (request.target.substr (5)) : 0;
            return at >= hops ? Reply { 202, {}, delayMs } : Reply { 302, "/hop/" + std::to_string (at + 1), delayMs };
        };
    }

    bool waitUntilNoCheckIsInFlight (int timeoutMs)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        while (UpdateCheck::checksInFlight() > 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        return UpdateCheck::checksInFlight() == 0;
    }
}

//==============================================================================
TEST (UpdateCheck, OnlyStatus202MeansANewerVersion)
{
    struct Case
    {
        int status;
        bool before;
        bool after;
    };

    const Case cases[] = {
        { 202, false, true },
        { 200, false, false },
        { 204, false, false },
        { 404, false, false },
        { 500, false, false },
        // An answer other than 202 clears a flag that was somehow set.
        { 200, true, false },
        { 404, true, false },
        // A redirect that names no address is the last reply.
        { 302, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        LoopbackHttpServer server (always (c.status));
        ASSERT_TRUE (server.isListening());

        auto flag = flagHolding (c.before);
        UpdateCheck::checkForUpdate (flag, server.root());

        EXPECT_EQ (flag->isSet.load(), c.after);
        EXPECT_EQ (server.requests().size(), 1u) << "one request, no retry";
    }
}

TEST (UpdateCheck, AsksOnceWithAPlainGetOfTheScriptAndTheVersion)
{
    LoopbackHttpServer server (always (200));
    auto flag = flagHolding (false);

    UpdateCheck::checkForUpdate (flag, server.root());

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    const auto& request = requests.front();

    EXPECT_EQ (request.method, "GET");
    EXPECT_EQ (request.target, "/casmira_update.php?v=2.5.4");
    EXPECT_TRUE (request.body.empty()) << request.body;

    // Only what the HTTP client sends on its own: no headers of ours, nothing announcing a body.
    for (const auto& header : request.headerLines)
    {
        const auto name = juce::String (header).upToFirstOccurrenceOf (":", false, false).trim().toLowerCase();
        EXPECT_TRUE (name == "host" || name == "user-agent" || name == "accept") << header;
    }
}

TEST (UpdateCheck, TheRootMayEndInASlashOrNot)
{
    EXPECT_EQ (UpdateCheck::requestAddress ("https://a.example/"), "https://a.example/casmira_update.php?v=2.5.4");
    EXPECT_EQ (UpdateCheck::requestAddress ("https://a.example/up"), "https://a.example/up/casmira_update.php?v=2.5.4");
}

TEST (UpdateCheck, FollowsUpToFiveRedirectsToTheFinalAnswer)
{
    struct Case
    {
        int hops;
        bool before;
        bool after;
    };

    // Six hops need a sixth redirect, which the client refuses: that gives no stream at all,
    // so the flag stays as it was.
    for (const auto& c : { Case { 3, false, true }, Case { 5, false, true }, Case { 6, false, false }, Case { 6, true, true } })
    {
        SCOPED_TRACE (c.hops);
        LoopbackHttpServer server (redirectChain (c.hops));
        auto flag = flagHolding (c.before);

        UpdateCheck::checkForUpdate (flag, server.root());

        EXPECT_EQ (flag->isSet.load(), c.after);
        EXPECT_EQ (server.requests().size(), (size_t) std::min (c.hops, 5) + 1);
    }
}

TEST (UpdateCheck, RedirectsResolveAgainstTheAddressAndLeadOnlyToTheWeb)
{
    const juce::String from = "http://127.0.0.1:8080/up/casmira_update.php?v=2.5.4";

    struct Case
    {
        const char* location;
        const char* target;
    };

    const Case cases[] = {
        { "https://b.example/x?y=1", "https://b.example/x?y=1" },
        { "HTTP://b.example/", "HTTP://b.example/" },
        { "//b.example/x", "http://b.example/x" },
        { "/hop/1", "http://127.0.0.1:8080/hop/1" },
        { "next.php?v=1", "http://127.0.0.1:8080/up/next.php?v=1" },
        { "?v=9", "http://127.0.0.1:8080/up/casmira_update.php?v=9" },
        { " /padded\r", "http://127.0.0.1:8080/padded" },
        // Every other scheme is refused, whatever it would do.
        { "ftp://127.0.0.1/x", "" },
        { "FTP://127.0.0.1/x", "" },
        { "file:///etc/passwd", "" },
        { "dict://127.0.0.1:11211/", "" },
        { "gopher://127.0.0.1/", "" },
        { "ldap://127.0.0.1/", "" },
        { "scp://127.0.0.1/x", "" },
        { "mailto:a@b.example", "" },
        { "http:no-authority", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UpdateCheck::redirectTarget (from, c.location), juce::String (c.target)) << c.location;

    EXPECT_EQ (UpdateCheck::redirectTarget ("https://a.example", "x"), "https://a.example/x");
}

TEST (UpdateCheck, ARedirectIsFollowedToAnotherServerButNeverToAnotherScheme)
{
    LoopbackHttpServer elsewhere (always (202));
    const auto port = std::to_string (elsewhere.port());

    struct Case
    {
        std::string location;
        bool before;
        bool after;
        size_t connectionsElsewhere;
    };

    const Case cases[] = {
        { "http://127.0.0.1:" + port + "/x", false, true, 1 },
        { "//127.0.0.1:" + port + "/x", false, true, 1 },
        // Refused before any connection, like a request that got no reply.
        { "ftp://127.0.0.1:" + port + "/x", false, false, 0 },
        { "ftp://127.0.0.1:" + port + "/x", true, true, 0 },
        { "gopher://127.0.0.1:" + port + "/x", false, false, 0 },
        { "dict://127.0.0.1:" + port + "/x", false, false, 0 },
        { "telnet://127.0.0.1:" + port, false, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.location);
        LoopbackHttpServer first ([&c] (const LoopbackHttpServer::Request&) { return Reply { 302, c.location, 0 }; });
        const auto connectionsBefore = elsewhere.connections();
        auto flag = flagHolding (c.before);

        UpdateCheck::checkForUpdate (flag, first.root());

        EXPECT_EQ (flag->isSet.load(), c.after);
        EXPECT_EQ (first.requests().size(), 1u);
        EXPECT_EQ (elsewhere.connections() - connectionsBefore, c.connectionsElsewhere);
    }
}

TEST (UpdateCheck, ASilentServerIsGivenUpAfterTheConnectionTimeOut)
{
    // Takes the request and says nothing for as long as the test lasts.
    LoopbackHttpServer silent ([] (const LoopbackHttpServer::Request&) { return Reply { 202, {}, 120000 }; });
    LoopbackHttpServer redirecting ([&silent] (const LoopbackHttpServer::Request&) { return Reply { 302, silent.root() + "later", 0 }; });

    auto asked = flagHolding (true);
    auto redirected = flagHolding (false);
    UpdateCheck::startInBackground (asked, silent.root());
    UpdateCheck::startInBackground (redirected, redirecting.root());
    ASSERT_TRUE (silent.waitForRequests (1, 5000));

    // The time-out is 3000 ms, and after a redirect the same. The slack here is generous for a
    // loaded machine, yet a time-out ten times as long would still be waiting.
    EXPECT_TRUE (waitUntilNoCheckIsInFlight (3000 + 5000)) << "a check still waits for the silent server";
    EXPECT_EQ (redirecting.requests().size(), 1u);

    // No reply, so neither flag was touched.
    EXPECT_TRUE (asked->isSet.load());
    EXPECT_FALSE (redirected->isSet.load());
}

TEST (UpdateCheck, TheProcessEndsAtOnceAndCleanlyWhileAChecksAnswerIsOnItsWay)
{
    // The answer would come long after the check's own time-out: the end of the process must
    // call the request off rather than wait for the time-out, and must wait until the check has
    // let go before the rest of the process is torn down (the probe's own exit handler checks
    // that, status 3).
    LoopbackHttpServer server ([] (const LoopbackHttpServer::Request&) { return Reply { 202, {}, 60000 }; });

    ChildProcess probe ({ CASMIRA_EXIT_PROBE, server.root() });
    ASSERT_TRUE (probe.isRunning()) << CASMIRA_EXIT_PROBE;
    ASSERT_TRUE (server.waitForRequests (1, 10000));

    // Closing its input lets the probe return from main, the check still waiting.
    const auto exitStarted = std::chrono::steady_clock::now();
    probe.closeInput();
    const auto outcome = probe.waitForEnd (30);
    const auto exitTookMs = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - exitStarted).count();

    ASSERT_TRUE (outcome.ended && ! outcome.signalled) << outcome.describe();
    EXPECT_NE (outcome.status, 3) << "the check still ran after the plug-in's exit handlers";
    EXPECT_EQ (outcome.status, 0) << "a sanitizer reported a fault at exit";

    // Called off, the check ends within the second its HTTP client may sleep between looks at
    // the connection (about 0.3 s measured); left to run, it would end only at its time-out,
    // 3000 ms after it asked, which is about when the exit began. The end of the process never
    // waits longer than that time-out either.
    EXPECT_LT (exitTookMs, 2000) << "the end waited for the check instead of calling it off";
    EXPECT_EQ (server.requests().size(), 1u);
}

TEST (UpdateCheck, NoConnectionLeavesTheFlagAlone)
{
    const auto port = LoopbackHttpServer::refusedPort();

    for (const bool before : { false, true })
    {
        auto flag = flagHolding (before);
        UpdateCheck::checkForUpdate (flag, "http://127.0.0.1:" + juce::String (port) + "/");
        EXPECT_EQ (flag->isSet.load(), before);
    }
}

TEST (UpdateCheck, TheBackgroundCheckOutlivesItsStarterAndFreesTheRecordWhenDone)
{
    LoopbackHttpServer server ([] (const LoopbackHttpServer::Request&) { return Reply { 202, {}, 800 }; });
    auto flag = flagHolding (false);
    std::weak_ptr<UpdateFlag> watched = flag;

    UpdateCheck::startInBackground (flag, server.root());
    ASSERT_TRUE (server.waitForRequests (1, 5000));

    // The starter lets go while the answer is still on its way; the thread holds the record.
    EXPECT_FALSE (flag->isSet.load());
    flag.reset();
    EXPECT_FALSE (watched.expired());

    ASSERT_TRUE (server.waitForFinishedExchanges (1, 10000));

    for (int i = 0; i < 500 && ! watched.expired(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    EXPECT_TRUE (watched.expired()) << "the thread let go of the record when it ended";

    // Its hold on the plug-in's code went with the thread itself.
    for (int i = 0; i < 500 && ModuleReference::threadsHolding() > 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    EXPECT_EQ (ModuleReference::threadsHolding(), 0);

    // Kept by the starter, the record carries the answer back.
    auto kept = flagHolding (false);
    UpdateCheck::startInBackground (kept, server.root());

    for (int i = 0; i < 1000 && kept.use_count() > 1; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    EXPECT_EQ (kept.use_count(), 1);
    EXPECT_TRUE (kept->isSet.load());
}

} // namespace casmira::test
