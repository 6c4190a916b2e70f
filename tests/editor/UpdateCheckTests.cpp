// The update check against a loopback server: what it asks, and what each answer does to the flag.
#include "LoopbackHttpServer.h"
#include "editor/UpdateCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

    /** Sends /hop/1 on to /hop/2 and so on; the last hop answers 202. */
    LoopbackHttpServer::Responder redirectChain (int hops)
    {
        return [hops] (const LoopbackHttpServer::Request& request)
        {
            const auto at = request.target.rfind ("/hop/", 0) == 0 ? std::stoi (request.target.substr (5)) : 0;
            return at >= hops ? Reply { 202, {}, 0 } : Reply { 302, "/hop/" + std::to_string (at + 1), 0 };
        };
    }
}

//==============================================================================
TEST (UpdateCheck, OnlyStatus202MeansANewerVersion)
{
    struct Case { int status; bool before; bool after; };

    const Case cases[] =
    {
        { 202, false, true },
        { 200, false, false },
        { 204, false, false },
        { 404, false, false },
        { 500, false, false },
        // An answer other than 202 clears a flag that was somehow set.
        { 200, true,  false },
        { 404, true,  false },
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

TEST (UpdateCheck, ThisBuildAsksTheServerItWasConfiguredWith)
{
    EXPECT_EQ (UpdateCheck::serverRoot(), CASMIRA_UPDATE_ROOT);
}

TEST (UpdateCheck, FollowsUpToFiveRedirectsToTheFinalAnswer)
{
    struct Case { int hops; bool before; bool after; };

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

    // Kept by the starter, the record carries the answer back.
    auto kept = flagHolding (false);
    UpdateCheck::startInBackground (kept, server.root());

    for (int i = 0; i < 1000 && kept.use_count() > 1; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    EXPECT_EQ (kept.use_count(), 1);
    EXPECT_TRUE (kept->isSet.load());
}
