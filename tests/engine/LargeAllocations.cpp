// SPDX-License-Identifier: MIT
// Every form of the global operator new and delete, replaced to count the large allocations of
// the process. All of them go through malloc and free, so that a sanitizer sees allocations and
// frees that match.
#include "tests/engine/LargeAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace bf::test {
namespace {

// Constant-initialised, so it is ready before any static constructor in the program allocates.
// Atomic because threads allocate at the same time.
std::atomic<std::size_t> g_largeAllocations{0};

// Behind every form of operator new. An `alignment` of 0, which the plain forms pass, takes the
// malloc branch.
void* Allocate(std::size_t bytes, std::size_t alignment)
{
    // Counts the size asked for, before any rounding: 65536 bytes count, 65535 do not. Relaxed is
    // enough, as the counter orders no other memory.
    if (bytes >= kLargeAllocationBytes)
        g_largeAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for a failure below; operator new owes a
    // non-null pointer even for no bytes.
    bytes = bytes ? bytes : 1;
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 100
    // bytes at 64 become (100 + 63) / 64 * 64 = 128.
    void* const data = alignment <= alignof(std::max_align_t)
                           ? std::malloc(bytes)
                           : std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
    if (!data)
        throw std::bad_alloc();
    return data;
}

// Turns the throw into null for the nothrow forms: an exception leaving a noexcept function would
// end the program.
void* AllocateOrNull(std::size_t bytes, std::size_t alignment) noexcept
{
    try {
        return Allocate(bytes, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

// A running total that never goes down on a free, so callers compare two readings.
std::size_t LargeAllocations()
{
    return g_largeAllocations.load(std::memory_order_relaxed);
}

} // namespace bf::test

using bf::test::Allocate;
using bf::test::AllocateOrNull;

void* operator new(std::size_t bytes)
{
    return Allocate(bytes, 0);
}
void* operator new[](std::size_t bytes)
{
    return Allocate(bytes, 0);
}
void* operator new(std::size_t bytes, std::align_val_t alignment)
{
    return Allocate(bytes, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment)
{
    return Allocate(bytes, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(bytes, 0);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(bytes, 0);
}
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(bytes, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(bytes, static_cast<std::size_t>(alignment));
}

// free takes blocks of malloc and aligned_alloc alike, so every delete below can ignore the size
// and alignment it is given.
void operator delete(void* data) noexcept
{
    std::free(data);
}
void operator delete[](void* data) noexcept
{
    std::free(data);
}
void operator delete(void* data, std::size_t) noexcept
{
    std::free(data);
}
void operator delete[](void* data, std::size_t) noexcept
{
    std::free(data);
}
void operator delete(void* data, std::align_val_t) noexcept
{
    std::free(data);
}
void operator delete[](void* data, std::align_val_t) noexcept
{
    std::free(data);
}
void operator delete(void* data, std::size_t, std::align_val_t) noexcept
{
    std::free(data);
}
void operator delete[](void* data, std::size_t, std::align_val_t) noexcept
{
    std::free(data);
}
void operator delete(void* data, const std::nothrow_t&) noexcept
{
    std::free(data);
}
void operator delete[](void* data, const std::nothrow_t&) noexcept
{
    std::free(data);
}
void operator delete(void* data, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(data);
}
void operator delete[](void* data, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(data);
}
