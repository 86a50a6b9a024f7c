// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace bf {

/// The unit in which cores share memory. Buffers that the pass reads with wide loads, or fills
/// with wide stores, start on a line (CPassBuffer), so that those split across two lines no more
/// often than they must.
inline constexpr std::size_t kCacheLineBytes = 64;

} // namespace bf
