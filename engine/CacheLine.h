// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace bf {

/// The unit in which cores share memory.
inline constexpr std::size_t kCacheLineBytes = 64;

/// The first place in `storage` that starts a cache line; `storage` needs kCacheLineBytes - 1
/// bytes more than what is to be put there. Buffers that the pass reads with wide loads, or fills
/// with wide stores, start on a line so that those split across two lines no more often than
/// they must.
template <typename T>
T* CacheLineStart(T* storage)
{
    return storage + (-reinterpret_cast<std::uintptr_t>(storage) & (kCacheLineBytes - 1));
}

} // namespace bf
