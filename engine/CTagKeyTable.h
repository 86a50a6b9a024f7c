// SPDX-License-Identifier: MIT
#pragma once

#include "engine/TagKey.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace bf {

/// The TagBit sets of short names by their folded keys, in one probe and without a branch. For the
/// lists people keep (some dozens of names) the hash's multiplier is chosen when the table is built
/// so that no two names share a cell: a name then sits in the very cell its key points to, or is
/// not in the table. Such a multiplier needs a table that grows as the square of the names'
/// number, so a list of more than a few hundred names gets a table twice their number instead, in
/// which a name whose cell is taken sits in the next free one, and a lookup walks on from its cell.
class CTagKeyTable
{
    struct Cell
    {
        std::uint64_t lo = 0;
        std::uint64_t hi = 0;
    };

public:
    /// Names as keys of at most kMaxBytes bytes, none twice, with nonzero bits.
    static constexpr std::size_t kMaxBytes = 15;

    void Build(const std::vector<std::pair<TagKey, std::uint8_t>>& names);

    /// The table's fields for a loop to keep at hand; valid while the table is unchanged.
    class Finder
    {
    public:
        std::uint8_t Find(const TagKey& key) const
        {
            const Cell& cell = m_cells[Index(key.lo, key.hi, m_multiplier, m_shift)];
            // The bits sit in the key's last byte, which no name of kMaxBytes bytes reaches; a
            // free cell holds zero words, and no key is zero. A mask, not a branch: whether a name
            // is listed follows no pattern.
            const std::uint64_t bitsByte = cell.hi & kLastByte;
            const std::uint64_t same = ((cell.lo ^ key.lo) | (cell.hi ^ bitsByte ^ key.hi)) == 0;
            const auto found = static_cast<std::uint8_t>((bitsByte >> kLastByteShift) & (0 - same));
            if (m_bShared) [[unlikely]] // the same for every lookup: the branch is always foreseen
                return same ? found : FindPast(key);
            return found;
        }

    private:
        friend class CTagKeyTable;
        explicit Finder(const CTagKeyTable& table)
            : m_cells(table.m_cells.data()), m_multiplier(table.m_multiplier), m_shift(table.m_shift),
              m_bShared(table.m_bShared)
        {}

        /// The walk from the key's own cell of a table with shared cells, up to the first free one.
        std::uint8_t FindPast(const TagKey& key) const;

        const Cell* m_cells;
        std::uint64_t m_multiplier;
        unsigned m_shift;
        bool m_bShared;
    };

    Finder MakeFinder() const { return Finder(*this); }
    std::uint8_t Find(const TagKey& key) const { return MakeFinder().Find(key); }

private:
    /// Byte 15 of a key, as a mask of its second word and the shift that brings it down.
    static constexpr unsigned kLastByteShift = std::endian::native == std::endian::little ? 56 : 0;
    static constexpr std::uint64_t kLastByte = std::uint64_t{0xFF} << kLastByteShift;

    /// The most cells searched for a multiplier that gives every name a cell of its own: 1 MiB.
    static constexpr std::size_t kMaxPrivateCells = std::size_t{1} << 16;

    static std::size_t Index(std::uint64_t lo, std::uint64_t hi, std::uint64_t multiplier, unsigned shift)
    {
        return static_cast<std::size_t>(((lo ^ (hi * 0xC2B2AE3D27D4EB4Full)) * multiplier) >> shift);
    }

    bool BuildPrivate(const std::vector<std::pair<TagKey, std::uint8_t>>& names);
    void BuildShared(const std::vector<std::pair<TagKey, std::uint8_t>>& names);

    std::vector<Cell> m_cells = std::vector<Cell>(2); // what a shift of 63 can reach
    std::uint64_t m_multiplier = 0;
    unsigned m_shift = 63;
    bool m_bShared = false; ///< names may sit past their own cell
};

} // namespace bf
