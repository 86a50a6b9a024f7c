// SPDX-License-Identifier: MIT
#pragma once

#include "engine/TagKey.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace bf {

/// The TagBit sets of short names by their folded keys, in one probe and without a branch. The
/// hash's multiplier is chosen when the table is built so that no two names share a cell: a name
/// then sits in the very cell its key points to, or is not in the table.
class CTagKeyTable
{
public:
    /// Names as keys of at most kMaxBytes bytes, none twice, with nonzero bits.
    static constexpr std::size_t kMaxBytes = 15;

    void Build(const std::vector<std::pair<TagKey, std::uint8_t>>& names);

    std::uint8_t Find(const TagKey& key) const
    {
        const Cell& cell = m_cells[Index(key.lo, key.hi)];
        // The bits sit in the key's last byte, which no name of kMaxBytes bytes reaches; a free
        // cell holds zero words, and no key is zero.
        const std::uint64_t bitsByte = cell.hi & kLastByte;
        const bool same = ((cell.lo ^ key.lo) | (cell.hi ^ bitsByte ^ key.hi)) == 0;
        return static_cast<std::uint8_t>((bitsByte >> kLastByteShift) & (same ? 0xFF : 0));
    }

private:
    struct Cell
    {
        std::uint64_t lo = 0;
        std::uint64_t hi = 0;
    };

    /// Byte 15 of a key, as a mask of its second word and the shift that brings it down.
    static constexpr unsigned kLastByteShift = std::endian::native == std::endian::little ? 56 : 0;
    static constexpr std::uint64_t kLastByte = std::uint64_t{0xFF} << kLastByteShift;

    std::size_t Index(std::uint64_t lo, std::uint64_t hi) const
    {
        return static_cast<std::size_t>(((lo ^ (hi * 0xC2B2AE3D27D4EB4Full)) * m_multiplier) >> m_shift);
    }

    std::vector<Cell> m_cells = std::vector<Cell>(1);
    std::uint64_t m_multiplier = 0;
    unsigned m_shift = 63;
};

} // namespace bf
