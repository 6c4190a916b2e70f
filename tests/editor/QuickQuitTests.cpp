// A host that quits right after it is done with the plug-in: the editor's update check may be
// connecting, waiting for its answer or ending at that moment, and the process must end
// normally in every case. Each run is a fresh process, as a real quit is.
#include "ChildProcess.h"
#include "EditorDriving.h"
#include "LoopbackHttpServer.h"

#include <atomic>

namespace casmira::test
{

TEST (QuickQuit, AHostThatQuitsRightAfterClosingThePlugInEndsNormallyWhateverTheCheckIsDoing)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display: run under scripts/with-display.sh";

    ASSERT_NE (loopbackUpdatePort(), 0);

    std::atomic<int> answerDelayMs { 0 };
    LoopbackHttpServer server ([&answerDelayMs] (const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply { 404, {}, answerDelayMs.load() };
    },
                               loopbackUpdatePort());
    ASSERT_TRUE (server.isListening());

    // The editor stays open 100 ms; the answer comes from before the editor closes to well after
    // the host has begun to quit, so the check's end falls on every step of the way out.
    for (int delayMs = 0; delayMs <= 600; delayMs += 40)
    {
        answerDelayMs = delayMs;
        const auto outcome = runToEnd ({ CASMIRA_QUICK_QUIT_HOST, CASMIRA_PLUGIN_BINARY, "100" });
        EXPECT_TRUE (outcome.isClean()) << "answer after " << delayMs << " ms: " << outcome.describe();

        // The next host asks a server that is done with this one, so it hears its own delay.
        EXPECT_TRUE (server.waitForFinishedExchanges (server.requestCount(), 30000));
    }

    EXPECT_EQ (server.requestCount(), 16u) << "one check per host";
}

} // namespace casmira::test
