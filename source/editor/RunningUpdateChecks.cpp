#include "editor/RunningUpdateChecks.h"

#include <algorithm>
#include <chrono>
#include <thread>

#if JUCE_USE_CURL
#include <curl/curl.h>
#endif

namespace casmira
{

RunningUpdateChecks& RunningUpdateChecks::get()
{
    // Statics are torn down in the reverse order of their making. The libraries' exit handlers
    // are registered as they set up, and juce::WebInputStream's curl backend makes its own statics (its
    // libcurl lock among them) with its first request: all of that happens here, before the
    // instance, so that the instance's end runs first and finds everything a check uses intact.
    static auto& instance = []() -> RunningUpdateChecks& {
#if JUCE_USE_CURL
        curl_global_init (CURL_GLOBAL_DEFAULT);
#endif
        juce::WebInputStream neverConnected (juce::URL ("http://127.0.0.1/"), false);

        static RunningUpdateChecks checks;
        return checks;
    }();

    return instance;
}

bool RunningUpdateChecks::adopt (juce::WebInputStream& request)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (ending)
        return false;

    requests.push_back (&request);
    return true;
}

void RunningUpdateChecks::release (juce::WebInputStream& request)
{
    const std::lock_guard<std::mutex> guard (lock);
    requests.erase (std::remove (requests.begin(), requests.end(), &request), requests.end());
}

RunningUpdateChecks::~RunningUpdateChecks()
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds (longestWaitAtExitMs);

    {
        // An answer that comes now would be thrown away with the process: waiting for it only
        // keeps the host from quitting.
        const std::lock_guard<std::mutex> guard (lock);
        ending = true;

        for (auto* request : requests)
            request->cancel();
    }

    while (count.load() > 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
}

} // namespace casmira
