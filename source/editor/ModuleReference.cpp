#include "editor/ModuleReference.h"

#include <utility>

#if defined(__linux__) || defined(__FreeBSD__)
#include <cxxabi.h>
#include <dlfcn.h>
#define CASMIRA_HOLDS_MODULE 1
#else
#define CASMIRA_HOLDS_MODULE 0
#endif

namespace casmira
{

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

void ModuleReference::releaseWhenThreadEnds()
{
#if CASMIRA_HOLDS_MODULE
    if (handle == nullptr)
        return;

    // dlclose itself is registered as the thread's exit handler: the C library calls it after
    // the thread's function and everything of ours on its stack have returned, and it returns
    // into the C library, so unmapping this code can never pull the ground from under it.
    // The handler is filed under the library dlclose comes from, not this one, so the C
    // library does not also pin this library on its own account.
    // dlclose's int result is discarded through the void signature on every Unix ABI.
    using ExitHandler = void (*) (void*);
    auto* release = reinterpret_cast<void (*)()> (&dlclose);

    // Should no handler be accepted, the reference is never let go: the library then stays
    // loaded for good, which wastes memory but never crashes.
    abi::__cxa_thread_atexit (reinterpret_cast<ExitHandler> (release), handle, reinterpret_cast<void*> (release));
    handle = nullptr;
#endif
}

} // namespace casmira
