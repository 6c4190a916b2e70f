#include "editor/ModuleReference.h"

#include <atomic>
#include <utility>

#if defined(__linux__)
#include <dlfcn.h>
#define CASMIRA_HOLDS_MODULE 1
#else
#define CASMIRA_HOLDS_MODULE 0
#endif

namespace casmira
{

namespace
{
    std::atomic<int> holdingThreads { 0 };

    /** One per holding thread. Its destructor is a thread_local destructor of this library, and
        the C library does not unload a library while any thread still has one of those to run:
        it counts them when they are registered, and counts one off only after it has returned.
    */
    struct ThreadHold
    {
        bool holding = false;

        ~ThreadHold()
        {
            if (holding)
                holdingThreads.fetch_sub (1);
        }
    };

    thread_local ThreadHold threadHold;
}

ModuleReference ModuleReference::toThisModule()
{
#if CASMIRA_HOLDS_MODULE
    Dl_info info {};

    if (dladdr (reinterpret_cast<void*> (&ModuleReference::toThisModule), &info) != 0 && info.dli_fname != nullptr)
        return ModuleReference (dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD));
#endif

    return {};
}

ModuleReference::ModuleReference (ModuleReference&& other) noexcept
    : handle (std::exchange (other.handle, nullptr))
{
}

ModuleReference& ModuleReference::operator= (ModuleReference&& other) noexcept
{
    if (this != &other)
    {
        ModuleReference released (std::move (*this));
        handle = std::exchange (other.handle, nullptr);
    }

    return *this;
}

ModuleReference::~ModuleReference()
{
#if CASMIRA_HOLDS_MODULE
    if (handle != nullptr)
        dlclose (handle);
#endif
}

void ModuleReference::keepLoadedUntilThreadEnds()
{
#if CASMIRA_HOLDS_MODULE
    if (handle == nullptr)
        return;

    // Why this cannot race with the host's dlclose, nor with the process's exit:
    // - The first touch of threadHold registers its destructor with the C library, which from
    //   then on keeps this library loaded until that destructor has run and returned. It runs
    //   at the thread's very end, after the thread's function and everything of ours on its
    //   stack have returned.
    // - The reference taken on the starting thread covers the moment before, and is let go
    //   only once the hold is in place, so this dlclose never unloads the code it returns to.
    // - Nothing of ours ever calls dlclose after that. Once the host has closed the library,
    //   it is unloaded by the C library's next unload after the thread has ended, or stays
    //   with the process to its end: never while the main thread runs this library's exit
    //   handlers, which a dlclose at the thread's end would do if the process were quitting.
    threadHold.holding = true;
    holdingThreads.fetch_add (1);
    dlclose (std::exchange (handle, nullptr));
#endif
}

int ModuleReference::threadsHolding() noexcept
{
    return holdingThreads.load();
}

} // namespace casmira
