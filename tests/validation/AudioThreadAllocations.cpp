/*
 * Counts heap allocations made by each thread while it has an AudioThreadAllocations scope open,
 * plus a process-wide total. Under ASan or TSan the sanitizer's malloc hook does the counting;
 * otherwise malloc and its relatives are replaced here and forward to glibc's internal entry
 * points. Scopes may nest, since openScopes is a counter and each scope reports the difference
 * from its own start.
 */
#include "AudioThreadAllocations.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CASMIRA_SANITIZER_OWNS_MALLOC 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CASMIRA_SANITIZER_OWNS_MALLOC 1
#endif

namespace
{
// Plain thread-locals of the executable: reachable from inside malloc without allocating.
thread_local std::size_t allocations = 0;
thread_local int openScopes = 0;
std::atomic<std::size_t> allCounted { 0 };

inline void noteAllocation() noexcept
{
    if (openScopes > 0)
    {
        ++allocations;
        // Relaxed suffices: total only needs an eventual count, not ordering with other memory.
        allCounted.fetch_add (1, std::memory_order_relaxed);
    }
}
}

#if CASMIRA_SANITIZER_OWNS_MALLOC

// The sanitizer owns malloc; its allocator calls this hook for every allocation instead.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));

namespace
{
void onAllocation (const volatile void*, std::size_t) { noteAllocation(); }
void onRelease (const volatile void*) {}

// Installed during static initialisation, before any scope can open.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease);
}

#else

// glibc's own allocator under its exported internal names; freeing stays with glibc's free.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }
    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }
    void* realloc (void* p, std::size_t size)
    {
        noteAllocation();
        // Counted on every call, shrinking or growing alike.
        return __libc_realloc (p, size);
    }
    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }
    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        // Forwarded to memalign.
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        // Counted before the checks, so a rejected request is counted too.
        noteAllocation();

        // Alignment must be a power of two and a multiple of sizeof(void*): with 8-byte pointers,
        // 24 passes the first test but 24 & 23 is 16, so EINVAL.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        auto* p = __libc_memalign (alignment, size);

        if (p == nullptr)
            return ENOMEM;

        *result = p;
        return 0;
    }
}

#endif

// startCount is read before the scope opens, so only later allocations are reported.
casmira::test::AudioThreadAllocations::AudioThreadAllocations() : startCount (allocations)
{
    ++openScopes;
}
casmira::test::AudioThreadAllocations::~AudioThreadAllocations() { --openScopes; }
std::size_t casmira::test::AudioThreadAllocations::count() const { return allocations - startCount; }
// Summed over all threads since the program started; never reset.
std::size_t casmira::test::AudioThreadAllocations::total() { return allCounted.load(); }
