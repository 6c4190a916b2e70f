#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace casmira
{

//==============================================================================
/**
    The update checks of this process that have not ended yet, and the requests they
    are waiting on.

    When the process ends, every request still waiting is called off, and the end waits
    for the checks to let go, for no longer than a check's own connection time-out: a
    check cut off by the exit handlers of the HTTP client and its libraries would crash
    the host as it quits.
*/
class RunningUpdateChecks
{
public:
    /** The one instance, made after the HTTP client and its libraries have set up, so that
        the end of the process tears it down before them.
    */
    static RunningUpdateChecks& get();

    /** A check thread is about to start. */
    void begin() { count.fetch_add (1); }

    /** A check thread has let go of everything; the last thing it does. */
    void end() { count.fetch_sub (1); }

    int inFlight() const { return count.load(); }

    /** Lets the end of the process call the request off while it connects. Gives false once
        the process is ending, and the request must then not be made.
    */
    bool adopt (juce::WebInputStream& request);

    /** Called once the request's connect has returned: from then on only its check touches it. */
    void release (juce::WebInputStream& request);

    /** Longest the end of the process waits for the checks: their connection time-out. */
    static constexpr int longestWaitAtExitMs = 3000;

    ~RunningUpdateChecks();

private:
    RunningUpdateChecks() = default;

    std::atomic<int> count { 0 };

    std::mutex lock;
    std::vector<juce::WebInputStream*> requests;
    bool ending = false;

    JUCE_DECLARE_NON_COPYABLE (RunningUpdateChecks)
};

} // namespace casmira
