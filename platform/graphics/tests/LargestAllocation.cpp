/*
 * Replaces the global operator new and delete, so a TLargestAllocation in scope records the
 * largest single request while its flag is on.
 */
#include "platform/graphics/tests/LargestAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};

} // namespace

// Kept in a file of its own, so no caller's delete is seen beside it.
void* operator new(size_t size)
{
    if (g_watching.load(std::memory_order_relaxed)) {
        size_t seen = g_largest.load();
        // A failed compare-and-swap reloads seen, and the loop ends once size no longer exceeds
        // the recorded maximum.
        while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
        }
    }
    // A zero-byte request still gets a distinct non-null block.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace orv::platform::graphics::test {

TLargestAllocation::TLargestAllocation()
{
    // The maximum is cleared before watching starts, so each watcher sees only its own
    // allocations.
    g_largest = 0;
    g_watching = true;
}

TLargestAllocation::~TLargestAllocation() { g_watching = false; }

size_t TLargestAllocation::Bytes() const { return g_largest; }

} // namespace orv::platform::graphics::test
