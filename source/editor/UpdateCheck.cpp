#include "editor/UpdateCheck.h"

#include "editor/ModuleReference.h"

#include <chrono>
#include <system_error>
#include <thread>

#if JUCE_USE_CURL
 #include <curl/curl.h>
#endif

#ifndef CASMIRA_UPDATE_ROOT
 #error "CASMIRA_UPDATE_ROOT must name the update server's root address"
#endif

namespace UpdateCheck
{
    namespace
    {
        constexpr int connectionTimeoutMs = 3000;
        constexpr int maximumRedirects = 5;
        constexpr int newerVersionStatus = 202;

        /** Holds up the end of the process while checks still run: a check cut off by the
            exit handlers of the HTTP and TLS libraries would crash the host as it quits.
            Made after those libraries have set up, so that it is torn down before them.
        */
        class RunningChecks
        {
        public:
            static RunningChecks& get()
            {
                static RunningChecks instance;
                return instance;
            }

            void begin()            { ++count; }
            void end()              { --count; }
            int inFlight() const    { return count.load(); }

            ~RunningChecks()
            {
                // Longer than a check can take: its connection and silence limits are 3 s each.
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);

                while (count.load() > 0 && std::chrono::steady_clock::now() < giveUp)
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }

        private:
            RunningChecks() = default;

            std::atomic<int> count { 0 };
        };

        RunningChecks& runningChecksAfterHttpSetUp()
        {
            static auto& checks = []() -> RunningChecks&
            {
               #if JUCE_USE_CURL
                curl_global_init (CURL_GLOBAL_DEFAULT);
               #endif
                return RunningChecks::get();
            }();

            return checks;
        }
    }

    juce::String serverRoot()
    {
        return CASMIRA_UPDATE_ROOT;
    }

    juce::String requestAddress (const juce::String& root)
    {
        const auto separator = root.endsWithChar ('/') ? "" : "/";
        return root + separator + "casmira_update.php?v=" + JucePlugin_VersionString;
    }

    void checkForUpdate (const SharedUpdateFlag& flag, const juce::String& root)
    {
        juce::StringPairArray replyHeaders;
        int statusCode = 0;

        const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                 .withConnectionTimeoutMs (connectionTimeoutMs)
                                 .withResponseHeaders (&replyHeaders)
                                 .withStatusCode (&statusCode)
                                 .withNumRedirectsToFollow (maximumRedirects);

        const auto reply = juce::URL (requestAddress (root)).createInputStream (options);

        if (reply == nullptr)
            return;

        flag->isSet.store (statusCode == newerVersionStatus);
    }

    int checksInFlight()
    {
        return RunningChecks::get().inFlight();
    }

    void startInBackground (SharedUpdateFlag flag, const juce::String& root)
    {
        auto& running = runningChecksAfterHttpSetUp();

        // Taken here, while the host certainly holds the library, and handed to the thread.
        auto module = ModuleReference::toThisModule();
        running.begin();

        try
        {
            std::thread ([flag = std::move (flag), root, module = std::move (module), &running]() mutable
            {
                module.releaseWhenThreadEnds();
                checkForUpdate (flag, root);
                running.end();
            }).detach();
        }
        catch (const std::system_error&)
        {
            // No thread, no check: the badge simply never shows.
            running.end();
        }
    }
}
