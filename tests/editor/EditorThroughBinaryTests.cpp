// The built VST2 binary as a host without any framework sees it: the binary may be unloaded
// right after its editor has closed, while that editor's update check still waits for the answer.
#include "ChildProcess.h"
#include "EditorDriving.h"
#include "LoopbackHttpServer.h"
#include "RawVstPlugin.h"

#include "XHostWindow.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>

#include <dlfcn.h>

namespace casmira::test
{

namespace
{
    using Reply = LoopbackHttpServer::Reply;

    class EditorThroughBinary : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! haveDisplay())
                GTEST_SKIP() << "needs an X display: run under scripts/with-display.sh";

            ASSERT_NE (loopbackUpdatePort(), 0) << "configure test builds with -DCASMIRA_UPDATE_ROOT=http://127.0.0.1:<port>/";
            ASSERT_NE (host.display, nullptr);
        }

        /** Whether the binary is in this process; asking takes no hold on it. */
        static bool isLoaded()
        {
            auto* handle = dlopen (CASMIRA_PLUGIN_BINARY, RTLD_NOW | RTLD_NOLOAD);

            if (handle != nullptr)
                dlclose (handle);

            return handle != nullptr;
        }

        std::unique_ptr<RawVstPlugin> load (RawVstPlugin::HostCallback callback = {})
        {
            std::string error;
            auto plugin = RawVstPlugin::load (CASMIRA_PLUGIN_BINARY, error, std::move (callback));
            EXPECT_NE (plugin, nullptr) << error;
            return plugin;
        }

        HostWindow host;
    };
}

//==============================================================================
TEST_F (EditorThroughBinary, UnloadingTheBinaryWhileItsCheckAwaitsTheAnswerIsSafe)
{
    LoopbackHttpServer server ([] (const LoopbackHttpServer::Request&) { return Reply { 202, {}, 1500 }; },
                               loopbackUpdatePort());
    ASSERT_TRUE (server.isListening());

    {
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        plugin->dispatch (Vst2::effOpen);
        ASSERT_EQ (plugin->dispatch (Vst2::effEditOpen, 0, 0, host.handle()), 1);
        ASSERT_TRUE (server.waitForRequests (1, 5000));
        plugin->dispatch (Vst2::effEditClose);
    } // effClose, then dlclose: the host is done with the binary

    EXPECT_FALSE (server.waitForFinishedExchanges (1, 0)) << "the answer is still on its way";
    EXPECT_TRUE (isLoaded()) << "the waiting check holds the library";
    ASSERT_TRUE (server.waitForFinishedExchanges (1, 10000));

    // The check thread stores its answer and ends; the library goes at the next unload after
    // that (asking whether it is loaded makes one), and this process must still be alive.
    for (int i = 0; i < 500 && isLoaded(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    EXPECT_FALSE (isLoaded()) << "the library stayed loaded after its check had ended";
    EXPECT_EQ (server.requests().size(), 1u);
}

//==============================================================================
namespace
{
    /** What a VST2 host hears through its callback: gestures and automated values, in order. */
    struct HostCallbackRecord
    {
        std::vector<HostRecorder::Event> events;

        RawVstPlugin::HostCallback callback()
        {
            return [this] (Vst2::AEffect*, Vst2::VstInt32 opcode, Vst2::VstInt32 index, Vst2::VstIntPtr, void*, float opt) -> Vst2::VstIntPtr {
                if (opcode == Vst2::audioMasterBeginEdit)
                    events.push_back ({ 'b', index, 0.0f });
                if (opcode == Vst2::audioMasterAutomate)
                    events.push_back ({ 'v', index, opt });
                if (opcode == Vst2::audioMasterEndEdit)
                    events.push_back ({ 'e', index, 0.0f });

                return RawVstPlugin::defaultAnswer (opcode);
            };
        }

        /** Whether the last event heard so far is of this kind, as a gesture's end is. */
        bool endsWith (char kind) const { return ! events.empty() && events.back().kind == kind; }
    };

    constexpr int thumbColumn = 207, trackTop = 62, trackHeight = 275;

    /** The row of the host's window at which the face shows the level slider's thumb, or -1
        while it shows none: the middle of the bright rows in the slider's dark track, with dark
        rows of the track above and below them. Only a tick moves the thumb to a level the host
        has set.
    */
    int thumbRow (const HostWindow& host)
    {
        constexpr int longestThumb = 100;

        // The track is near black and the face around it a dim grey; the thumb's metal is brighter.
        constexpr int thumbBrightness = 80;

        const auto column = host.brightnessDown (thumbColumn, trackTop, trackHeight);
        int first = -1, last = -1;

        for (int i = 0; i < (int) column.size(); ++i)
        {
            if (column[(size_t) i] >= thumbBrightness)
            {
                first = first < 0 ? i : first;
                last = i;
            }
        }

        const auto inTheTrack = first > 0 && last < trackHeight - 1 && last - first < longestThumb;
        return inTheTrack ? trackTop + (first + last) / 2 : -1;
    }

    /** Where the thumb is seen, and the slider's column as read, for a failure's message. */
    std::string thumbSeen (const HostWindow& host)
    {
        std::string column;

        for (const auto brightness : host.brightnessDown (thumbColumn, trackTop, trackHeight))
            column += " " + std::to_string (brightness);

        return "the thumb is seen at row " + std::to_string (thumbRow (host)) + "; from row " + std::to_string (trackTop)
               + " down the slider's column reads" + (column.empty() ? " nothing: no window on screen" : column);
    }
}

TEST_F (EditorThroughBinary, TheHostHearsEachControlGestureAndNothingOfItsOwnChanges)
{
    LoopbackHttpServer server ([] (const LoopbackHttpServer::Request&) { return Reply { 200, {}, 0 }; },
                               loopbackUpdatePort());

    HostCallbackRecord record;
    auto plugin = load (record.callback());
    ASSERT_NE (plugin, nullptr);
    plugin->dispatch (Vst2::effOpen);
    ASSERT_EQ (plugin->dispatch (Vst2::effEditOpen, 0, 0, host.handle()), 1);

    // On screen, and ticked: the thumb stands at the level, 0.5, in the middle of its track
    // rather than at the bottom, where it is drawn until the first tick. The middle of its bright
    // rows is then on row 198; a tenth of the range further up is some ten rows away.
    constexpr int middleRow = 198;
    const auto thumbInTheMiddle = [&] { return std::abs (thumbRow (host) - middleRow) <= 2; };
    ASSERT_TRUE (plugin->idleEditorUntil (thumbInTheMiddle))
        << thumbSeen (host);

    using Event = HostRecorder::Event;
    FakePointer pointer { host.display, host.window };

    // A click on the enable switch: its new state inside one gesture.
    pointer.moveTo (34, 34);
    pointer.press();
    pointer.release();
    ASSERT_TRUE (plugin->idleEditorUntil ([&] { return record.endsWith ('e'); }));
    EXPECT_EQ (record.events, (std::vector<Event> { { 'b', 0, 0.0f }, { 'v', 0, 0.0f }, { 'e', 0, 0.0f } }));
    EXPECT_EQ (plugin->getParameter (0), 0.0f);

    // A drag of the level slider 50 pixels up, from 0.5 to 0.6: every step inside one gesture.
    record.events.clear();
    pointer.moveTo (207, 199);
    pointer.press();
    plugin->idleEditorFor (50);

    for (int dy = 5; dy <= 50; dy += 5)
    {
        pointer.moveTo (207, 199 - dy);
        plugin->idleEditorFor (20);
    }

    pointer.release();
    ASSERT_TRUE (plugin->idleEditorUntil ([&] { return record.endsWith ('e'); }));

    ASSERT_GE (record.events.size(), 3u);
    EXPECT_EQ (record.events.front(), (Event { 'b', 1, 0.0f }));
    EXPECT_EQ (record.events.back(), (Event { 'e', 1, 0.0f }));

    for (size_t i = 1; i + 1 < record.events.size(); ++i)
        EXPECT_EQ (record.events[i].kind, 'v') << record.events[i];

    EXPECT_FLOAT_EQ (record.events[record.events.size() - 2].value, 0.6f);
    EXPECT_FLOAT_EQ (plugin->getParameter (1), 0.6f);

    // A double-click returns the slider to the middle: two empty gestures, then the value.
    record.events.clear();
    pointer.press();
    pointer.release();
    pointer.press();
    pointer.release();
    ASSERT_TRUE (plugin->idleEditorUntil ([&] { return record.events.size() >= 7 && record.endsWith ('e'); }));
    EXPECT_EQ (record.events, (std::vector<Event> { { 'b', 1, 0.0f }, { 'e', 1, 0.0f }, { 'b', 1, 0.0f }, { 'e', 1, 0.0f }, { 'b', 1, 0.0f }, { 'v', 1, 0.5f }, { 'e', 1, 0.0f } }));
    EXPECT_FLOAT_EQ (plugin->getParameter (1), 0.5f);

    // Automation from the host reaches the controls at the next tick, and nothing comes back:
    // once the thumb, drawn back in the middle, is seen to rise, that tick has run.
    ASSERT_TRUE (plugin->idleEditorUntil (thumbInTheMiddle)) << thumbSeen (host);
    record.events.clear();
    plugin->setParameter (0, 1.0f);
    plugin->setParameter (1, 0.75f);
    plugin->setParameter (2, 1.0f);
    ASSERT_TRUE (plugin->idleEditorUntil ([&] { return thumbRow (host) >= 0 && thumbRow (host) < middleRow - 10; }))
        << thumbSeen (host);
    plugin->idleEditorFor (100);
    EXPECT_TRUE (record.events.empty());

    // The enable switch now shows on, so the next click turns it off again.
    pointer.moveTo (34, 34);
    pointer.press();
    pointer.release();
    ASSERT_TRUE (plugin->idleEditorUntil ([&] { return record.endsWith ('e'); }));
    EXPECT_EQ (record.events, (std::vector<Event> { { 'b', 0, 0.0f }, { 'v', 0, 0.0f }, { 'e', 0, 0.0f } }));

    plugin->dispatch (Vst2::effEditClose);
}

//==============================================================================
namespace
{
    /** Ends the process with a message if the host's thread does not come back in time: an
        editor that spins inside an idle call would otherwise hang the test for good.
    */
    class Watchdog
    {
    public:
        Watchdog (const char* what, int seconds)
            : thread ([this, what, seconds] {
                  std::unique_lock<std::mutex> lock (mutex);

                  if (! finished.wait_for (lock, std::chrono::seconds (seconds), [this] { return done; }))
                  {
                      std::fprintf (stderr, "%s did not return within %d s\n", what, seconds);
                      std::abort();
                  }
              })
        {
        }

        ~Watchdog()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                done = true;
            }

            finished.notify_one();
            thread.join();
        }

    private:
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::thread thread;
    };
}

// Whatever value a host sends, the plug-in keeps answering: with its editor open or opened
// afterwards, the host's idle calls return, the value read back lies within 0..1 (a NaN leaves
// it as it was) and the audio stays finite.
TEST_F (EditorThroughBinary, AnyValueFromTheHostLeavesTheEditorAnsweringAndTheAudioFinite)
{
    LoopbackHttpServer server ([] (const LoopbackHttpServer::Request&) { return Reply { 404, {}, 0 }; },
                               loopbackUpdatePort());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = { nan, inf, -inf, 1.0e30f, -3.0f };

    for (const bool editorOpenFirst : { true, false })
    {
        for (int index = 0; index < 3; ++index)
        {
            for (const auto value : values)
            {
                SCOPED_TRACE (testing::Message() << "parameter " << index << " given " << value
                                                 << (editorOpenFirst ? ", editor open" : ", editor opened afterwards"));
                auto plugin = load();
                ASSERT_NE (plugin, nullptr);
                plugin->startProcessing (48000.0, 256, false);
                plugin->setParameter (index, 0.3f);
                const auto before = plugin->getParameter (index);

                {
                    Watchdog watchdog ("an idle call after a hostile parameter value", 30);

                    if (editorOpenFirst)
                    {
                        ASSERT_EQ (plugin->dispatch (Vst2::effEditOpen, 0, 0, host.handle()), 1);
                        plugin->idleEditorFor (60);
                    }

                    plugin->setParameter (index, value);

                    if (! editorOpenFirst)
                    {
                        ASSERT_EQ (plugin->dispatch (Vst2::effEditOpen, 0, 0, host.handle()), 1);
                    }

                    plugin->idleEditorFor (150);
                    plugin->dispatch (Vst2::effEditClose);
                }

                const auto after = plugin->getParameter (index);
                EXPECT_TRUE (after >= 0.0f && after <= 1.0f) << after;

                EXPECT_EQ (after, std::isnan (value) ? before : (value > 0.5f ? 1.0f : 0.0f));

                std::vector<float> left (256, 0.25f), right (256, -0.25f), outLeft (256), outRight (256);
                float* inputs[] = { left.data(), right.data() };
                float* outputs[] = { outLeft.data(), outRight.data() };
                plugin->process (inputs, outputs, 256);

                for (size_t i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (outLeft[i]) && std::isfinite (outRight[i])) << "sample " << i;
            }
        }
    }
}

//==============================================================================
namespace
{
    /** Runs the teardown host once, in a process of its own, and describes how it ended. */
    std::string endPlugInUnderTheAboutBox (const char* order)
    {
        ChildProcess host ({ CASMIRA_DIALOG_TEARDOWN_HOST, CASMIRA_PLUGIN_BINARY, order });

        if (! host.isRunning())
            return "could not start";

        host.closeInput();
        const auto outcome = host.waitForEnd();

        if (! outcome.ended || outcome.signalled)
            return outcome.describe();

        switch (outcome.status)
        {
            case 0: return "clean";
            case 3: return "no about box after the click";
            case 4: return "the about box outlived the plug-in";
            case 5: return "the about box closed with the editor";
            default: return outcome.describe();
        }
    }
}

TEST_F (EditorThroughBinary, EndingThePlugInUnderAnOpenAboutBoxIsSafeInEveryOrder)
{
    // Each order as a host may take it: the editor first or with the instance, with or without
    // time between the steps. The about box outlives the editor and goes with the instance.
    const char* const orders[] = { "editor-wait-instance-library", "editor-instance-library",
                                   "editor-instance-wait-library", "instance-library" };

    for (const auto* order : orders)
        for (int cycle = 1; cycle <= 10; ++cycle)
            EXPECT_EQ (endPlugInUnderTheAboutBox (order), "clean") << order << ", cycle " << cycle;
}

} // namespace casmira::test
