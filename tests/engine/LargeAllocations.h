// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace bf::test {

/// From this size up an allocation counts as large: the C library maps such a block afresh, or
/// grows its heap for it, and gives the memory back when it is freed.
inline constexpr std::size_t kLargeAllocationBytes = 64 * 1024;

/// How many large allocations through operator new the process has made. The program that links
/// LargeAllocations.cpp replaces the global operator new and delete to count them.
std::size_t LargeAllocations();

} // namespace bf::test
