// A thread's hold keeps its library mapped after the host has closed it, for as long as the
// thread runs; once the thread has ended, the library goes at the next unload in the process.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
bool isLoaded (const char* path)
{
    if (auto* handle = dlopen (path, RTLD_NOW | RTLD_NOLOAD))
    {
        dlclose (handle);
        return true;
    }

    return false;
}
}

TEST (ModuleReference, ARunningThreadKeepsItsLibraryUntilItEnds)
{
    const char* path = CASMIRA_MODULE_HOLD_FIXTURE;

    for (int round = 0; round < 3; ++round)
    {
        auto* library = dlopen (path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (library, nullptr) << dlerror();

        auto* start = reinterpret_cast<bool (*) (std::atomic<int>*)> (dlsym (library, "startHeldThread"));
        ASSERT_NE (start, nullptr);

        std::atomic<int> gate { 0 };
        ASSERT_TRUE (start (&gate));

        dlclose (library);
        EXPECT_TRUE (isLoaded (path)) << "the thread's reference keeps the code mapped";

        gate = 1;

        for (int i = 0; i < 2000 && (gate.load() != 2 || isLoaded (path)); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        EXPECT_EQ (gate.load(), 2);
        EXPECT_FALSE (isLoaded (path)) << "the thread let go when it ended, and the library unloaded at the next unload";
    }
}
