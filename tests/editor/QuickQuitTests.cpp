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

    // The host quits once its check has asked; the answer comes from about then to well after
    // the quit has begun, so that the check's end falls on every step of the way out.
    for (int delayMs = 0; delayMs <= 600; delayMs += 40)
    {
        SCOPED_TRACE (testing::Message() << "answer after " << delayMs << " ms");
        answerDelayMs = delayMs;
        const auto asked = server.requestCount();

        ChildProcess host ({ CASMIRA_QUICK_QUIT_HOST, CASMIRA_PLUGIN_BINARY });
        ASSERT_TRUE (host.isRunning());
        EXPECT_TRUE (server.waitForRequests (asked + 1, 30000)) << "the editor's check never asked";
        host.closeInput();

        const auto outcome = host.waitForEnd();
        EXPECT_TRUE (outcome.isClean()) << outcome.describe();

        // The next host asks a server that is done with this one, so it hears its own delay.
        EXPECT_TRUE (server.waitForFinishedExchanges (asked + 1, 30000));
    }
}

} // namespace casmira::test
