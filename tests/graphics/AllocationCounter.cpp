// Counts every allocation of this test program through operator new, so that a test can
// see that a piece of code makes none.
#include <atomic>
#include <cstdlib>
#include <new>

#include "GraphicsTestUtil.h"

namespace {
std::atomic<long> Allocations{0};
}

long testutil::AllocationCount()
{
    return Allocations.load();
}

void* operator new(std::size_t size)
{
    ++Allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
