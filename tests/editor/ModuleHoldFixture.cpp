// A library that leaves a thread running, held the way the plug-in holds itself for its
// update check. Small and built without unique symbols, so that it unloads as soon as it may.
#include "editor/ModuleReference.h"

#include <atomic>
#include <chrono>
#include <thread>

extern "C" __attribute__ ((visibility ("default"))) bool startHeldThread (std::atomic<int>* gate)
{
    auto module = casmira::ModuleReference::toThisModule();

    if (! module.isHeld())
        return false;

    std::thread ([gate, module = std::move (module)]() mutable {
        module.keepLoadedUntilThreadEnds();

        while (gate->load() == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        gate->store (2);
    }).detach();

    return true;
}
