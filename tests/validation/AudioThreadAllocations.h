#pragma once

#include <cstddef>

namespace casmira::test
{

/** Counts every heap allocation the current thread makes while a scope is open, from any code
    in the process, the loaded plug-in included: malloc and its relatives are replaced in this
    executable (operator new ends there too), or, under AddressSanitizer, its allocator reports
    each allocation.
*/
class AudioThreadAllocations
{
public:
    AudioThreadAllocations();
    ~AudioThreadAllocations();

    std::size_t count() const;

    /** All allocations counted so far inside scopes, on any thread. */
    static std::size_t total();

private:
    std::size_t startCount;
};

} // namespace casmira::test
