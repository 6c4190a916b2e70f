#pragma once

#include <cstddef>

namespace casmira::test
{

/** Counts heap allocations made by the current thread while a scope is open. Link
    AllocationCounter.cpp into the test executable: it replaces the global operator new.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    std::size_t count() const;

private:
    std::size_t startCount;
};

} // namespace casmira::test
