// SPDX-License-Identifier: MIT
#include "engine/CPassBuffer.h"

#include <array>
#include <atomic>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define BF_POISONS_BUFFERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BF_POISONS_BUFFERS 1
#endif
#endif
#if defined(BF_POISONS_BUFFERS)
#include <sanitizer/asan_interface.h>
#endif

namespace bf {

namespace {

/// Under the address sanitizer a kept buffer handed out for fewer bytes than it has is poisoned
/// past them: a write past what its user asked for (a block's slack) shows, as it would in a
/// buffer of that size.
void PoisonPast(void* data, std::size_t bytes, std::size_t size)
{
#if defined(BF_POISONS_BUFFERS)
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(data) + bytes, size - bytes);
#else
    (void)data, (void)bytes, (void)size;
#endif
}

void Unpoison(void* data, std::size_t size)
{
#if defined(BF_POISONS_BUFFERS)
    ASAN_UNPOISON_MEMORY_REGION(data, size);
#else
    (void)data, (void)size;
#endif
}

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_made{0};

void* Allocate(std::size_t bytes)
{
    return ::operator new (bytes, std::align_val_t{kCacheLineBytes});
}

void Free(void* data)
{
    ::operator delete (data, std::align_val_t{kCacheLineBytes});
}

/// The buffers a thread keeps, freed when the thread ends.
struct KeptBuffers
{
    std::array<void*, CPassBuffer::kMostKept> data{};
    std::size_t count = 0;

    ~KeptBuffers();
};

/// Set once the thread's kept buffers are gone (the thread is ending): a buffer let go later
/// still, by another object that ends with the thread, is freed.
thread_local bool t_keptGone = false;
thread_local KeptBuffers t_kept;

KeptBuffers::~KeptBuffers()
{
    while (count > 0) {
        Free(data[--count]);
        g_live.fetch_sub(1, std::memory_order_relaxed);
    }
    t_keptGone = true;
}

} // namespace

CPassBuffer::CPassBuffer(std::size_t bytes)
{
    if (bytes > kBytes) {
        m_data = Allocate(bytes);
        m_nBytes = bytes;
        return;
    }
    m_nBytes = kBytes;
    if (!t_keptGone && t_kept.count > 0) {
        m_data = t_kept.data[--t_kept.count];
    } else {
        m_data = Allocate(kBytes);
        g_live.fetch_add(1, std::memory_order_relaxed);
        g_made.fetch_add(1, std::memory_order_relaxed);
    }
    PoisonPast(m_data, bytes, kBytes);
}

CPassBuffer::CPassBuffer(CPassBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_nBytes(std::exchange(other.m_nBytes, 0))
{}

CPassBuffer& CPassBuffer::operator=(CPassBuffer&& other) noexcept
{
    if (this != &other) {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_nBytes = std::exchange(other.m_nBytes, 0);
    }
    return *this;
}

CPassBuffer::~CPassBuffer()
{
    Release();
}

void CPassBuffer::Release() noexcept
{
    if (!m_data)
        return;
    Unpoison(m_data, m_nBytes);
    if (m_nBytes == kBytes && !t_keptGone && t_kept.count < kMostKept) {
        t_kept.data[t_kept.count++] = m_data;
    } else {
        Free(m_data);
        if (m_nBytes == kBytes)
            g_live.fetch_sub(1, std::memory_order_relaxed);
    }
    m_data = nullptr;
    m_nBytes = 0;
}

std::size_t CPassBuffer::Live()
{
    return g_live.load(std::memory_order_relaxed);
}

std::size_t CPassBuffer::Made()
{
    return g_made.load(std::memory_order_relaxed);
}

std::size_t CPassBuffer::KeptByThisThread()
{
    return t_keptGone ? 0 : t_kept.count;
}

} // namespace bf
