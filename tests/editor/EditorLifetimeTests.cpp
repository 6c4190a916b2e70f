// Opening and closing the window, many times and while audio runs, leaves nothing behind: whether
// the update server refuses the connection or answers. The server is on the loopback port this
// build asks, so these tests run with the others that own that port.
#include "EditorDriving.h"
#include "LoopbackHttpServer.h"
#include "editor/UpdateCheck.h"

#include "../processor/ProcessorFixture.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace casmira::test
{

namespace
{

    /** What the program holds on the heap, in the arenas or in blocks mapped on their own: a
        block that moves between the two as the allocator adapts its threshold counts the same.
    */
    std::size_t heapInUse()
    {
        // Each thread keeps a few freed blocks of every small size for reuse, counted as in use,
        // so what this thread last freed would sway the count. Emptied and then filled with as
        // many blocks of each size as it keeps, its cache holds the same at every measurement.
        constexpr int moreThanCachedPerSize = 16;

        for (std::size_t size = 24; size <= 1032; size += 16)
        {
            // Volatile, so that the pairs of malloc and free are not folded away.
            void* volatile blocks[moreThanCachedPerSize];

            for (auto& block : blocks)
                block = std::malloc (size);

            for (auto& block : blocks)
                std::free (block);
        }

        const auto info = mallinfo2();
        return info.uordblks + info.hblkhd;
    }

    /** Threads that carry the program's own name, as threads not named by the framework do. */
    int unnamedThreads()
    {
        const auto ownName = juce::File ("/proc/self/comm").loadFileAsString().trim();
        int count = 0;

        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
            if (entry.getFile().getChildFile ("comm").loadFileAsString().trim() == ownName)
                ++count;

        return count;
    }

    /** The update server's answer to every check; 0 for none, the connection refused. */
    class EditorLifetime : public ::testing::TestWithParam<int>
    {
    protected:
        void SetUp() override
        {
            // Every thread shares one arena: a new arena's own bookkeeping counts as heap in use, and
            // how many the checks' threads create depends on how many run at once. Set before any
            // thread here allocates, which fixes the limit for the process.
            mallopt (M_ARENA_MAX, 1);

            // The cache keeps the face's pictures until they have gone unused for a while, and drops
            // them on a timer: when that fires would decide what the heap holds.
            juce::ImageCache::setCacheTimeout (60 * 60 * 1000);

            if (GetParam() == 0)
                return;

            ASSERT_NE (loopbackUpdatePort(), 0) << "configure test builds with -DCASMIRA_UPDATE_ROOT=http://127.0.0.1:<port>/";

            // Keeps no record of the requests, so that its own heap does not grow with them.
            server = std::make_unique<LoopbackHttpServer> ([status = GetParam()] (const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Reply { status, {}, 0 }; },
                                                           loopbackUpdatePort(),
                                                           LoopbackHttpServer::Records::countOnly);
            ASSERT_TRUE (server->isListening()) << "port " << loopbackUpdatePort() << " is taken";
        }

        void TearDown() override
        {
            juce::ImageCache::setCacheTimeout (5000); // the framework's own
        }

        std::unique_ptr<LoopbackHttpServer> server;
    };
}

INSTANTIATE_TEST_SUITE_P (UpdateServer, EditorLifetime, ::testing::Values (0, 202, 404),
                          [] (const ::testing::TestParamInfo<int>& status) {
                              return status.param == 0 ? std::string ("Refused") : "Answers" + std::to_string (status.param);
                          });

TEST_P (EditorLifetime, OpeningAndClosingRepeatedlyWhileProcessingLeavesNothingBehind)
{
    PreparedProcessor prepared (48000.0, 256);
    EditorOnProcessor face;
    face.processor = std::move (prepared.processor);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        const auto signal = speechLike (48000.0, 256, 0.5, 7);

        while (running.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    block.setSample (c, i, (float) signal[(size_t) i]);

            face.processor->processBlock (block, midi);
            ++blocks;
            std::this_thread::yield();
        }
    });

    const auto openPaintAndClose = [&face] {
        face.open();
        const auto image = face.snapshot();
        face.close();
        pumpMessages (0);
        return image.isValid();
    };

    // Every opening starts an update check on a thread of its own, which holds a little heap
    // until its request has failed or been answered, and its thread's allocator cache until the
    // thread has ended, a little later: measure once every thread the rounds started is gone and
    // everything they posted has been handled.
    const auto threadsThroughout = unnamedThreads();

    const auto letUpdateChecksEnd = [threadsThroughout] {
        const auto deadline = juce::Time::getMillisecondCounter() + 120000;

        while ((UpdateCheck::checksInFlight() > 0 || unnamedThreads() > threadsThroughout)
               && juce::Time::getMillisecondCounter() < deadline)
            pumpMessages (10);

        pumpMessages (0);
        ASSERT_EQ (UpdateCheck::checksInFlight(), 0);
        ASSERT_EQ (unnamedThreads(), threadsThroughout);
    };

    // The first rounds fill the framework's caches (pictures, cursors, glyphs, the HTTP client)
    // and the C library's pools for threads, which grow with the number of checks in flight
    // at once: so they come as fast as the measured rounds.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE (openPaintAndClose());

    letUpdateChecksEnd();
    const auto before = heapInUse();

    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE (openPaintAndClose());

    letUpdateChecksEnd();
    const auto after = heapInUse();
    running = false;
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (face.processor->getActiveEditor(), nullptr);

    if (server != nullptr)
    {
        EXPECT_EQ (server->requestCount(), 600u) << "every opening asked once";
    }

    // One editor with its controls and looks takes several kilobytes, so a leak of any of them
    // would grow the heap by far more than this over 300 rounds.
    EXPECT_LT (after, before + 64 * 1024) << "heap grew from " << before << " to " << after << " bytes";
}

} // namespace casmira::test
