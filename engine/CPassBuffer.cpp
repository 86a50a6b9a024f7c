// SPDX-License-Identifier: MIT
#include "engine/CPassBuffer.h"

#include <array>
#include <atomic>
#include <new>
#include <utility>

namespace bf {

namespace {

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
        return;
    }
    m_data = Allocate(kBytes);
    g_live.fetch_add(1, std::memory_order_relaxed);
    g_made.fetch_add(1, std::memory_order_relaxed);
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
