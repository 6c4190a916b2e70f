// The built VST2 binary as a host without any framework sees it: the binary may be unloaded
// right after its editor has closed, while that editor's update check still waits for the answer.
#include "EditorDriving.h"
#include "LoopbackHttpServer.h"
#include "RawVstPlugin.h"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace
{
    using Reply = LoopbackHttpServer::Reply;

    /** A plain top-level X window for the plug-in to put its editor in. */
    struct HostWindow
    {
        HostWindow()
        {
            display = XOpenDisplay (nullptr);

            if (display == nullptr)
                return;

            window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 256, 480, 0, 0, 0);
            XMapRaised (display, window);
            XSync (display, False);
        }

        ~HostWindow()
        {
            if (display != nullptr)
            {
                XDestroyWindow (display, window);
                XCloseDisplay (display);
            }
        }

        void* handle() const    { return reinterpret_cast<void*> ((uintptr_t) window); }

        Display* display = nullptr;
        Window window {};
    };

    class EditorThroughBinary  : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! editortest::haveDisplay())
                GTEST_SKIP() << "needs an X display: run under scripts/with-display.sh";

            ASSERT_NE (editortest::loopbackUpdatePort(), 0) << "configure test builds with -DCASMIRA_UPDATE_ROOT=http://127.0.0.1:<port>/";
            ASSERT_NE (host.display, nullptr);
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
                               editortest::loopbackUpdatePort());
    ASSERT_TRUE (server.isListening());

    {
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        plugin->dispatch (Vst2::effOpen);
        ASSERT_EQ (plugin->dispatch (Vst2::effEditOpen, 0, 0, host.handle()), 1);
        ASSERT_TRUE (server.waitForRequests (1, 5000));
        plugin->dispatch (Vst2::effEditClose);
    }   // effClose, then dlclose: the host is done with the binary

    EXPECT_FALSE (server.waitForFinishedExchanges (1, 0)) << "the answer is still on its way";
    ASSERT_TRUE (server.waitForFinishedExchanges (1, 10000));

    // The check thread stores its answer, ends and lets go of the library; this process must
    // still be alive afterwards.
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    EXPECT_EQ (server.requests().size(), 1u);
}
